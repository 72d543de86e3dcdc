// Nelquarry, Izzenmark and Dravellis as a user sees them: each started from
// the build on its own private server, driven with real key and button events,
// its picture probed at points the test projects itself.
#include "scene.h"

#include "harness/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

using harness::Image;
using harness::Pixel;
using harness::Rgb;
using scene::Patch;
using scene::Point;

namespace {

// The projection the free helpers below work with. It does not follow a resize; only the Dravellis
// fixture's own view can be replaced, so after a resize the helpers that project through this
// constant no longer fit the picture.
const scene::Camera camera = scene::camera();

std::string describe(const Pixel &p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

using harness::Running;

void expect_only_colours(const Image &image, const std::set<std::array<int, 3>> &allowed)
{
    // Collecting the distinct colours first reports a stray colour once instead of once per pixel.
    // The match is exact, so a blended shade at the edge of a line would fail too.
    std::set<std::array<int, 3>> seen;
    for (const Rgb &c : image.pixels)
        seen.insert({c.r, c.g, c.b});
    for (const auto &c : seen)
        EXPECT_TRUE(allowed.count(c)) << "unexpected colour " << c[0] << ", " << c[1] << ", " << c[2];
}

// Control points are squares of 5 pixels round their projection.
void expect_point(const Image &image, const Point &p, const Rgb &colour, const std::string &what)
{
    // The net or polygon is drawn over the points and may cover the centre pixel itself, hence the
    // look at its surroundings as well.
    const Pixel at = camera.project(p);
    EXPECT_TRUE(scene::colour_near(image, at, colour, 2))
        << what << " at " << describe(at) << " lacks " << harness::to_string(colour);
}

// Every pixel of the colour lies on one of the points.
void expect_colour_only_on_points(const Image &image, const Rgb &colour,
                                  const std::vector<Point> &points)
{
    for (const Pixel &p : scene::pixels_of(image, colour)) {
        bool on_a_point = false;
        // A 5 pixel square reaches 2.5 pixels from its centre; 3.5 leaves one more pixel for
        // rounding.
        for (const Point &q : points)
            on_a_point = on_a_point || (std::abs(camera.project(q).x - p.x) < 3.5 &&
                                        std::abs(camera.project(q).y - p.y) < 3.5);
        EXPECT_TRUE(on_a_point) << harness::to_string(colour) << " pixel at " << describe(p)
                                << " off every control point";
    }
}

// The net's or polygon's segments are green half way along.
void expect_green_segments(const Image &image, const std::vector<std::array<Point, 2>> &segments)
{
    for (const auto &s : segments) {
        // The middle is taken in model space and then projected. A straight line stays straight
        // under the projection, so the result lies on the drawn segment even where perspective
        // moves it away from the middle in pixels.
        const Point middle{(s[0][0] + s[1][0]) / 2, (s[0][1] + s[1][1]) / 2,
                           (s[0][2] + s[1][2]) / 2};
        const Pixel at = camera.project(middle);
        EXPECT_TRUE(scene::colour_near(image, at, scene::green, 1))
            << "no green at " << describe(at) << ", the middle of a segment";
    }
}

// The curve samples clear of the green lines and of the points, which are
// drawn over the curves, are white. Returns how many were probed.
int expect_white_samples(const Image &image, const std::vector<Point> &samples,
                         const std::vector<std::array<Point, 2>> &lines,
                         const std::vector<Point> &points)
{
    int probed = 0;
    for (const Point &sample : samples) {
        const Pixel at = camera.project(sample);
        // A sample counts only if it is more than 4 pixels from every line and more than 6 from
        // every point, because nearer ones may be painted over.
        bool clear = true;
        for (const auto &line : lines)
            clear = clear && scene::distance_to_segment(camera, at, line) > 4;
        for (const Point &p : points)
            clear = clear && scene::pixel_distance(at, camera.project(p)) > 6;
        if (!clear)
            continue;
        ++probed;
        EXPECT_TRUE(scene::colour_near(image, at, scene::white, 1))
            << "no white at " << describe(at) << ", a curve sample";
    }
    // Callers require a minimum count; without it a picture whose samples were all skipped would
    // pass without a single probe.
    return probed;
}

// Blue is absent because only Dravellis draws with it; its start test lists its own five colours.
const std::set<std::array<int, 3>> four_colours{
    {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};

// ---------------------------------------------------------------- Nelquarry

const Patch surface{{
    {{{-30, -30, -10}, {-10, -30, 0}, {10, -30, 0}, {30, -30, -20}}},
    {{{-30, -10, 0}, {-10, -10, 20}, {10, -10, 20}, {30, -10, 0}}},
    {{{-30, 10, 0}, {-10, 10, 20}, {10, 10, 20}, {30, 10, 0}}},
    {{{-30, 30, -10}, {-10, 30, 0}, {10, 30, 0}, {30, 30, -10}}},
}};

std::vector<Point> points_of(const Patch &patch)
{
    // Flattened row by row, so index n is row n / 4, column n % 4: control point 6 in a message is
    // row 1, column 2.
    std::vector<Point> points;
    for (const auto &row : patch)
        for (const auto &p : row)
            points.push_back(p);
    return points;
}

// Red is checked both ways: present at each control point and nowhere else. The centre probed at
// the end follows from the weights 1/8, 3/8, 3/8, 1/8: the rows give z = -3.75, 15, 15 and -2.5,
// and weighting those the same way gives 83.75 / 8 = 10.46875.
TEST(Nelquarry, ShowsThePatchGridWithRedPointsAndGreenNet)
{
    Running nelquarry("Nelquarry");
    // Window 0 means there is nothing to measure or probe, so the test stops here and shows what
    // the program printed.
    ASSERT_NE(nelquarry.window, 0u)
        << nelquarry.program.output() << nelquarry.program.error_output();
    const auto size = nelquarry.desktop.geometry(nelquarry.window);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 400);
    const Image &image = nelquarry.picture;

    expect_only_colours(image, four_colours);
    EXPECT_EQ(image.at(3, 3), scene::black);
    EXPECT_EQ(image.at(396, 396), scene::black);
    const auto points = points_of(surface);
    for (size_t n = 0; n < points.size(); ++n)
        expect_point(image, points[n], scene::red, "control point " + std::to_string(n));
    expect_colour_only_on_points(image, scene::red, points);
    expect_green_segments(image, scene::net_segments(surface));
    // The net is drawn last and runs through the middle of every red point.
    for (size_t n = 0; n < points.size(); ++n)
        EXPECT_TRUE(scene::colour_near(image, camera.project(points[n]), scene::green, 1))
            << "the net does not cross control point " << n;
    EXPECT_GE(expect_white_samples(image, scene::grid_samples(surface),
                                   scene::net_segments(surface), points),
              60);
    // The patch's centre lies below the raised inner points, off the net.
    EXPECT_TRUE(scene::colour_near(image, camera.project({0, 0, 10.46875}), scene::white, 1));
}

// ---------------------------------------------------------------- Izzenmark

const std::array<Point, 4> curve_points{{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {50, 50, 50}}};

// The last probe is the curve at t = 1/2, where the weights are again 1/8, 3/8, 3/8, 1/8: x = (150
// + 150 + 50) / 8 = 43.75, y = (150 + 50) / 8 = 25 and z = 50 / 8 = 6.25.
TEST(Izzenmark, ShowsTheWhiteCurveWithRedPointsAndGreenPolygon)
{
    Running izzenmark("Izzenmark");
    ASSERT_NE(izzenmark.window, 0u)
        << izzenmark.program.output() << izzenmark.program.error_output();
    const auto size = izzenmark.desktop.geometry(izzenmark.window);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 400);
    const Image &image = izzenmark.picture;

    expect_only_colours(image, four_colours);
    EXPECT_EQ(image.at(3, 396), scene::black);
    const std::vector<Point> points(curve_points.begin(), curve_points.end());
    for (size_t n = 0; n < points.size(); ++n)
        expect_point(image, points[n], scene::red, "control point " + std::to_string(n));
    expect_colour_only_on_points(image, scene::red, points);
    const std::vector<std::array<Point, 2>> polygon{
        {curve_points[0], curve_points[1]},
        {curve_points[1], curve_points[2]},
        {curve_points[2], curve_points[3]}};
    expect_green_segments(image, polygon);

    std::vector<Point> samples;
    // The same 21 parameters as the program's own samples, so each probe falls on a vertex of the
    // drawn strip and not beside one of its chords.
    for (int j = 0; j <= 20; ++j)
        samples.push_back(scene::curve_point(curve_points, j / 20.0));
    EXPECT_GE(expect_white_samples(image, samples, polygon, points), 8);
    EXPECT_TRUE(scene::colour_near(image, camera.project({43.75, 25, 6.25}), scene::white, 1));
}

// ---------------------------------------------------------------- Dravellis

Patch flat_patch()
{
    // Has to agree with the editor's starting grid, since the fixture predicts every position from
    // it; point (2, 1), for example, is (-10, 10, 0).
    Patch patch{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            patch[r][c] = {-30.0 + 20 * c, -30.0 + 20 * r, 0};
    return patch;
}

// Runs one editor per test and keeps a model of its state beside it: the patch, the selected point
// and the camera. Positions are predicted from the model and compared with the picture, so the
// model must be kept in step. A move updates the patch by itself, but after a pick the test sets
// the selection, and after a resize the view.
struct Dravellis : ::testing::Test {
    Running editor{"Dravellis"};
    Patch patch = flat_patch();
    // Presses do not change this. A test that picks another point and then moves it must set it
    // first, or the move is booked on the wrong point of the model.
    std::array<int, 2> selected{0, 0};
    scene::Camera view = camera;

    Pixel pixel_of(int r, int c) const { return view.project(patch[r][c]); }

    void press_on(int x, int y)
    {
        // Button 1 is the left button, the one that picks.
        editor.desktop.click(editor.window, x, y, 1);
    }
    void press_on_point(int r, int c)
    {
        // Rounding to whole pixels shifts the press by at most half a pixel on each axis, well
        // within the 3 pixels of a pick.
        const Pixel p = pixel_of(r, c);
        press_on(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }

    // The selected point red, the fifteen others blue.
    void expect_selection(int r, int c)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const std::string what =
                    "point (" + std::to_string(row) + ", " + std::to_string(column) + ")";
                // Each point is tested for its own colour and against the other one, so a second
                // red point or a selected point still showing blue fails as well.
                const bool is_selected = row == r && column == c;
                const Pixel at = pixel_of(row, column);
                EXPECT_TRUE(scene::colour_near(editor.picture, at,
                                               is_selected ? scene::red : scene::blue, 2))
                    << what << " at " << describe(at) << " should be "
                    << (is_selected ? "red" : "blue");
                EXPECT_FALSE(scene::colour_near(editor.picture, at,
                                                is_selected ? scene::blue : scene::red, 2))
                    << what << " at " << describe(at) << " should not be "
                    << (is_selected ? "blue" : "red");
            }
    }

    // One move of the selected point, then the picture shows it.
    void move(const std::string &key, int axis, double change)
    {
        // Button 3 is the right button. It moves the selected point wherever it is pressed, so the
        // position need not be near that point.
        if (key == "right button")
            editor.desktop.click(editor.window, 380, 20, 3);
        else
            editor.desktop.key(key);
        // The model is changed only after the picture has. On failure just this function returns:
        // the test goes on with the old position.
        ASSERT_TRUE(editor.picture_changes()) << key << " changed nothing";
        patch[selected[0]][selected[1]][axis] += change;
    }
};

// The flat patch leaves fewer curve samples clear of the net and the points than a raised one
// needs to show, so 20 probes are enough here.
TEST_F(Dravellis, StartsFlatWithTheFirstPointRed)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    const auto size = editor.desktop.geometry(editor.window);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 400);
    expect_only_colours(editor.picture, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0},
                                         {0, 0, 255}});
    expect_selection(0, 0);
    expect_green_segments(editor.picture, scene::net_segments(patch));
    EXPECT_GE(expect_white_samples(editor.picture, scene::grid_samples(patch),
                                   scene::net_segments(patch), points_of(patch)),
              20);
}

TEST_F(Dravellis, PressOnAPointMakesItTheRedOne)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    // Each entry differs from the selection before it, beginning with (0, 0) at the start. Picking
    // the selected point again would redraw the same picture, and the wait for a change would
    // fail.
    for (auto [r, c] : {std::array<int, 2>{2, 1}, {3, 3}, {0, 2}, {0, 0}}) {
        press_on_point(r, c);
        ASSERT_TRUE(editor.picture_changes()) << "press on (" << r << ", " << c << ")";
        expect_selection(r, c);
    }
}

TEST_F(Dravellis, PressHitsWithinThreePixelsAndMissesFromFour)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    // Computed once for all presses: only point (0, 0) is ever moved here, so point (2, 1) stays
    // at this pixel.
    const Pixel p = pixel_of(2, 1);
    const std::vector<scene::Press> cases = scene::presses_around(p);
    for (const auto &c : cases) {
        SCOPED_TRACE("press at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                     ") for a point at " + describe(p));
        press_on(c.x, c.y);
        if (c.hits) {
            ASSERT_TRUE(editor.picture_changes());
            expect_selection(2, 1);
            // Back to the first point, so that every case begins with the same selection and a
            // later hit changes the picture again.
            press_on_point(0, 0);
            ASSERT_TRUE(editor.picture_changes());
        } else {
            // The selection shows in which point the next move lifts.
            move("Up", 2, 5);
            expect_selection(0, 0);
            // Undoes the lift, so the next case starts from the flat patch.
            move("Down", 2, -5);
        }
    }
}

TEST_F(Dravellis, PressOnTheBackgroundKeepsTheSelection)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    press_on_point(1, 2);
    ASSERT_TRUE(editor.picture_changes());
    // Tells the model which point the move below lifts.
    selected = {1, 2};
    // Neither press should alter the picture, so there is no change to wait for; the move that
    // follows shows whether the selection survived both.
    press_on(10, 10);
    press_on(390, 380);
    move("Up", 2, 5);
    expect_selection(1, 2);
}

TEST_F(Dravellis, KeysAndRightButtonMoveTheSelectedPoint)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    // Before any pick the first point, (-30, -30, 0), is the one that moves.
    struct Case {
        // Left adds to x and right takes from it, as the editor registers them. The axis is 0, 1
        // or 2 for x, y or z, and each change is one move_step with its sign.
        const char *input;
        int axis;
        double change;
    } cases[] = {
        {"Up", 2, 5},    {"Up", 2, 5},     {"Down", 2, -5},
        {"Left", 0, 5},  {"Left", 0, 5},   {"Right", 0, -5},
        {"y", 1, 5},     {"y", 1, 5},      {"right button", 1, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const Pixel before = pixel_of(selected[0], selected[1]);
        move(c.input, c.axis, c.change);
        expect_selection(0, 0);
        const Pixel after = pixel_of(selected[0], selected[1]);
        // The old and new squares must lie far enough apart for the search for leftover red round
        // the old place not to meet the new one.
        EXPECT_GT(scene::pixel_distance(before, after), 5.0);
        EXPECT_FALSE(scene::colour_near(editor.picture, before, scene::red, 1))
            << "red left behind at " << describe(before);
    }
    // Two steps forward and one back on each axis: x and y go from -30 to -25, z from 0 to 5.
    EXPECT_EQ(patch[0][0], (Point{-25, -25, 5}));
}

TEST_F(Dravellis, ShiftYDoesNothing)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    // Two ways to ask for a capital: y with the left Shift held, and the key name Y itself. The
    // model takes no y step for either.
    editor.desktop.key("y", {"Shift_L"});
    editor.desktop.key("Y");
    // Up then lifts the point straight up: had either press moved it along y,
    // it would show elsewhere.
    move("Up", 2, 5);
    expect_selection(0, 0);
}

// On the German layout a dead acute before y makes it another letter, which
// moves nothing; y alone still moves the point.
TEST_F(Dravellis, AcuteAndYOnTheGermanLayoutDoesNothing)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    // The layout has to be in place before the keys are sent, as it decides what the dead key and
    // y combine to.
    editor.desktop.keyboard_layout("de");
    editor.desktop.key("dead_acute");
    editor.desktop.key("y");
    // Lifted at its old y, the point shows that the accented letter moved nothing; the plain y
    // after it shows that the key works again by itself.
    move("Up", 2, 5);
    expect_selection(0, 0);
    move("y", 1, 5);
    expect_selection(0, 0);
}

TEST_F(Dravellis, ThePatchFollowsItsMovedPoint)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    press_on_point(3, 3);
    ASSERT_TRUE(editor.picture_changes());
    selected = {3, 3};
    // A copy from before the moves, to tell which samples they shift.
    const Patch flat = patch;
    // Six steps raise the corner from z = 0 to 30, and the step to the left takes x from 30 to 35.
    // A corner's pull fades quickly: at u = v = 1/2 its weight is 1/64, which lifts the surface by
    // only about 0.47.
    for (int n = 0; n < 6; ++n)
        move("Up", 2, 5);
    move("Left", 0, 5);
    expect_selection(3, 3);

    // Grid samples that moved visibly, probed where they now are.
    std::vector<Point> moved;
    // Both lists are sampled in the same order, so index n is the same place on the patch before
    // and after the moves.
    const auto now = scene::grid_samples(patch), was = scene::grid_samples(flat);
    for (size_t n = 0; n < now.size(); ++n)
        if (scene::pixel_distance(camera.project(now[n]), camera.project(was[n])) > 4)
            moved.push_back(now[n]);
    EXPECT_GE(expect_white_samples(editor.picture, moved, scene::net_segments(patch),
                                   points_of(patch)),
              10);
    expect_green_segments(editor.picture, scene::net_segments(patch));
}

TEST_F(Dravellis, PicksThroughTheResizedWindowsCamera)
{
    ASSERT_NE(editor.window, 0u) << editor.program.output() << editor.program.error_output();
    editor.desktop.resize(editor.window, 600, 300);
    ASSERT_TRUE(editor.picture_changes());
    ASSERT_EQ(editor.picture.width, 600);
    ASSERT_EQ(editor.picture.height, 300);
    // Must be replaced before the next prediction: pixel_of projects through it, both for the
    // colour checks and for aiming the presses.
    view = scene::camera(600, 300);
    expect_selection(0, 0);
    for (auto [r, c] : {std::array<int, 2>{3, 2}, {1, 0}}) {
        press_on_point(r, c);
        ASSERT_TRUE(editor.picture_changes()) << "press on (" << r << ", " << c << ")";
        expect_selection(r, c);
    }
}

} // namespace
