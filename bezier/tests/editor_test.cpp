// Dravellis' editor: choosing among hit records, moving the selected point,
// the picture it draws, and picks through real selection mode.
#include "camera.h"
#include "editor.h"
#include "feedback.h"
#include "harness/harness.h"
#include "parameters.h"
#include "patch.h"
#include "scene.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pick::SetUp repeats this eye and centre in its look_at call; change them together, or the
// computed pixels no longer match the camera.
const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

namespace {

// For vertices read back through feedback; the stored control points are compared exactly instead.
constexpr double tolerance = 1e-3;

// The start of every test: the flat grid, (0, 0) selected.
struct EditorState : ::testing::Test {
    float initial[4][4][3];
    void SetUp() override
    {
        // The points and the selection are globals that outlive a test. The copy taken here lets
        // TearDown undo the moves, so one test's edits do not become the next one's start.
        std::memcpy(initial, editable_bezier_points, sizeof initial);
        selected_row = 0;
        selected_column = 0;
    }
    void TearDown() override
    {
        std::memcpy(editable_bezier_points, initial, sizeof initial);
        selected_row = 0;
        selected_column = 0;
    }
    // Reads the control points back from the evaluator and compares them exactly with the table,
    // which catches a handler that changes a point without calling load_bezier_map. Needs a
    // current GL context.
    void expect_map_holds_table()
    {
        const auto loaded = feedback::loaded_map2_points();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(loaded[r][c][k], editable_bezier_points[r][c][k])
                        << "the map holds a stale (" << r << ", " << c << ")";
    }
};

using Record = std::array<std::uint32_t, 5>;

// Builds a record as selection mode lays it out: hit(100, 2, 3) is {2, 100, 110, 2, 3}. The name
// count and the maximum depth only fill their places, since select_nearest_hit reads neither.
Record hit(std::uint32_t min_depth, std::uint32_t row, std::uint32_t column)
{
    return {2u, min_depth, min_depth + 10u, row, column};
}

TEST_F(EditorState, StartsFlatWithTheFirstPointSelected)
{
    EXPECT_EQ(selected_row, 0);
    EXPECT_EQ(selected_column, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Point (1, 2), for example, is at x = -30 + 40 = 10 and y = -30 + 20 = -10.
            EXPECT_EQ(editable_bezier_points[r][c][0], -30.0f + 20 * c);
            EXPECT_EQ(editable_bezier_points[r][c][1], -30.0f + 20 * r);
            EXPECT_EQ(editable_bezier_points[r][c][2], 0.0f);
        }
}

TEST_F(EditorState, SelectNearestHitChoosesTheSmallestMinimumDepth)
{
    // select_nearest_hit also reloads the map and draws, so even this test of plain numbers needs
    // a context.
    harness::GlTestContext context;
    // The records after the count, as in the "only the counted records" and "no hit" cases, have
    // the smallest depth on purpose: reading one too many would change the result. In the unsigned
    // case 0x80000000 would be negative, and so nearer, if depths were compared as signed numbers.
    struct Case {
        const char *what;
        std::array<int, 2> before;
        std::int32_t hits;
        std::vector<Record> records;
        std::array<int, 2> after;
    } cases[] = {
        {"a single hit", {0, 0}, 1, {hit(100, 2, 3)}, {2, 3}},
        {"the nearer record last", {0, 0}, 2, {hit(500, 1, 1), hit(400, 3, 2)}, {3, 2}},
        {"the nearer record first", {0, 0}, 2, {hit(400, 1, 1), hit(500, 3, 2)}, {1, 1}},
        {"the nearest of three in the middle", {0, 0}, 3,
         {hit(900, 3, 3), hit(20, 1, 2), hit(300, 2, 1)}, {1, 2}},
        {"equal depths keep the first", {3, 3}, 2, {hit(400, 2, 0), hit(400, 0, 2)}, {2, 0}},
        {"depths compared unsigned", {0, 0}, 2,
         {hit(0x80000000u, 0, 1), hit(0x7fffffffu, 1, 0)}, {1, 0}},
        {"depth zero is nearest", {0, 0}, 2, {hit(1, 3, 1), hit(0, 1, 3)}, {1, 3}},
        {"only the counted records are read", {0, 0}, 1, {hit(500, 2, 2), hit(1, 3, 3)}, {2, 2}},
        {"no hit keeps the selection", {2, 1}, 0, {hit(1, 3, 3)}, {2, 1}},
        {"an overflow keeps the selection", {2, 1}, -1, {hit(1, 3, 3)}, {2, 1}},
        {"names off the grid are ignored", {2, 1}, 2, {hit(1, 7, 0), hit(2, 0, 4)}, {2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The zero fill reads as a hit on (0, 0) at depth 0, nearer than almost any record here,
        // so a read past the given records tends to show up as a wrong selection.
        std::vector<std::uint32_t> buffer(selection_buffer_size, 0u);
        for (size_t i = 0; i < c.records.size(); ++i)
            std::copy(c.records[i].begin(), c.records[i].end(), buffer.begin() + 5 * i);
        selected_row = c.before[0];
        selected_column = c.before[1];
        select_nearest_hit(c.hits, buffer.data());
        EXPECT_EQ(selected_row, c.after[0]);
        EXPECT_EQ(selected_column, c.after[1]);
    }
}

TEST_F(EditorState, EachMoveChangesOneCoordinateOfTheSelectedPoint)
{
    harness::GlTestContext context;
    // Arbitrary values: the y-minus handler takes an event only to fit the mouse callback and must
    // move the point the same way whatever it holds.
    ToolkitMouseEvent unread{-7, 12345, -999, 42, 9};
    struct Case {
        const char *what;
        // Null for y minus, whose handler takes an event and so does not fit this pointer type;
        // the loop calls it directly.
        void (*move)();
        int axis;
        float change;
    } cases[] = {
        {"x plus", move_selected_x_plus, 0, 5},
        {"x minus", move_selected_x_minus, 0, -5},
        {"y plus", move_selected_y_plus, 1, 5},
        {"y minus", nullptr, 1, -5},
        {"z plus", move_selected_z_plus, 2, 5},
        {"z minus", move_selected_z_minus, 2, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the flat grid, so the expected table differs from it in one
        // float only.
        std::memcpy(editable_bezier_points, initial, sizeof initial);
        selected_row = 1;
        selected_column = 2;
        if (c.move)
            c.move();
        else
            move_selected_y_minus(&unread);

        float expected[4][4][3];
        std::memcpy(expected, initial, sizeof expected);
        expected[1][2][c.axis] += c.change;
        // Comparing all 48 floats also catches a move that touches another point or another axis.
        EXPECT_EQ(0, std::memcmp(expected, editable_bezier_points, sizeof expected));
        EXPECT_EQ(selected_row, 1);
        EXPECT_EQ(selected_column, 2);
        expect_map_holds_table();
    }
}

TEST_F(EditorState, OppositeMovesReturnExactly)
{
    harness::GlTestContext context;
    // A lambda without captures converts to a plain function pointer, which lets y minus stand in
    // the pairs table beside the handlers without an event.
    const auto y_minus = [] {
        ToolkitMouseEvent e{};
        move_selected_y_minus(&e);
    };
    // Indexed by axis below, so the order must stay x, y, z.
    struct Pair {
        void (*plus)();
        void (*minus)();
    } pairs[] = {
        {move_selected_x_plus, move_selected_x_minus},
        {move_selected_y_plus, y_minus},
        {move_selected_z_plus, move_selected_z_minus},
    };
    // A float holds every integer up to 2^24 = 16777216. From 16777210 one plus gives 16777215,
    // still exact, so the single steps below can be compared without a tolerance.
    for (float start : {-30.0f, 0.0f, 12345.0f, 16777210.0f, -16777210.0f}) {
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE("axis " + std::to_string(axis) + " from " + std::to_string(start));
            editable_bezier_points[0][0][axis] = start;
            pairs[axis].plus();
            EXPECT_EQ(editable_bezier_points[0][0][axis], start + 5.0f);
            pairs[axis].minus();
            EXPECT_EQ(editable_bezier_points[0][0][axis], start);
            // From -16777210 this run passes -2^24, where floats lie two apart: -16777225 is
            // stored as -16777224, and the seventh step ends at -16777240.
            for (int n = 0; n < 7; ++n)
                pairs[axis].minus();
            // On the way back -16777235 rounds to -16777236, and the later steps round in the same
            // manner through -16777220 and -16777215 to the start.
            for (int n = 0; n < 7; ++n)
                pairs[axis].plus();
            EXPECT_EQ(editable_bezier_points[0][0][axis], start);
        }
    }
}

// Every pick and every move draws the whole picture at once, from the map it
// has just reloaded: what the handler draws is what the next repaint draws.
TEST_F(EditorState, PickAndMovesDrawTheNewPictureThemselves)
{
    harness::GlTestContext context;
    // Stands for a pick without a camera: one made-up record that selects (2, 3), passed to the
    // function that a real pick ends in.
    const auto pick_two_three = [] {
        std::vector<std::uint32_t> buffer(selection_buffer_size, 0u);
        const Record record = hit(100, 2, 3);
        std::copy(record.begin(), record.end(), buffer.begin());
        select_nearest_hit(1, buffer.data());
    };
    const auto y_minus = [] {
        ToolkitMouseEvent e{};
        move_selected_y_minus(&e);
    };
    struct Case {
        const char *what;
        std::function<void()> handler;
    } cases[] = {
        {"pick", pick_two_three},
        {"x plus", move_selected_x_plus},
        {"x minus", move_selected_x_minus},
        {"y plus", move_selected_y_plus},
        {"y minus", y_minus},
        {"z plus", move_selected_z_plus},
        {"z minus", move_selected_z_minus},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(editable_bezier_points, initial, sizeof initial);
        // Neither the fixture's (0, 0) nor the pick's (2, 3), so the pick case has to change which
        // point is red.
        selected_row = 1;
        selected_column = 1;
        // The map still holds the start: a drawing from it would show the old patch.
        load_bezier_map();
        // The handler is captured before the plain repaint; in the other order the first picture
        // would show the state before the move.
        const auto drawn = feedback::capture(c.handler);
        const auto repaint = feedback::capture(display_editable_surface);
        // 7 * 2 grid strips, one primitive for all the points, 4 * 2 net strips: 23 in all.
        ASSERT_EQ(drawn.size(), 14u + 1u + 8u) << "the handler did not draw the picture";
        ASSERT_EQ(repaint.size(), drawn.size());
        for (size_t n = 0; n < drawn.size(); ++n) {
            EXPECT_EQ(drawn[n].mode, repaint[n].mode) << "primitive " << n;
            ASSERT_EQ(drawn[n].vertices.size(), repaint[n].vertices.size()) << "primitive " << n;
            for (size_t m = 0; m < drawn[n].vertices.size(); ++m) {
                const auto &a = drawn[n].vertices[m];
                const auto &b = repaint[n].vertices[m];
                EXPECT_LT(feedback::distance(a, {b.x, b.y, b.z}), tolerance)
                    << "primitive " << n << " vertex " << m << ": " << a << " against " << b;
                EXPECT_TRUE(feedback::has_colour(a, b.r, b.g, b.b))
                    << "primitive " << n << " vertex " << m << ": " << a << " against " << b;
            }
        }
        // Primitive 14 follows the grid strips 0 to 13 and holds the points; the selected one is
        // drawn last, hence back().
        const auto &selected = drawn[14].vertices.back();
        EXPECT_LT(feedback::distance(selected, feedback::position(
                                                   editable_bezier_points[selected_row]
                                                                         [selected_column])),
                  tolerance)
            << selected;
        EXPECT_TRUE(feedback::has_colour(selected, 1, 0, 0)) << selected;
    }
}

TEST_F(EditorState, DisplayDrawsGridThenBlueAndRedPointsThenNet)
{
    harness::GlTestContext context;
    selected_row = 1;
    selected_column = 2;
    // Lifts one point off the plane and writes the table directly, so the map has to be reloaded
    // by hand: the display handler does not do it.
    editable_bezier_points[1][2][2] = 10;
    load_bezier_map();
    const auto all = feedback::capture(display_editable_surface);
    ASSERT_EQ(all.size(), 14u + 1u + 8u);

    for (int n = 0; n < 14; ++n) {
        EXPECT_EQ(all[n].mode, static_cast<GLenum>(GL_LINE_STRIP)) << "grid strip " << n;
        EXPECT_EQ(all[n].vertices.size(), 21u) << "grid strip " << n;
        for (const auto &v : all[n].vertices)
            EXPECT_TRUE(feedback::has_colour(v, 1, 1, 1)) << "grid strip " << n << ": " << v;
    }

    // One primitive: fifteen blue points in table order, the selected one
    // last in red.
    std::vector<std::array<int, 2>> order;
    // Mirrors the handler's loop. Leaving out (1, 2), the seventh point in table order, moves the
    // later ones up by one: (1, 3) is expected at index 6.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (r != 1 || c != 2)
                order.push_back({r, c});
    order.push_back({1, 2});
    const auto &points = all[14];
    EXPECT_EQ(points.mode, static_cast<GLenum>(GL_POINTS));
    ASSERT_EQ(points.vertices.size(), 16u);
    for (int n = 0; n < 16; ++n) {
        const auto [r, c] = order[n];
        const auto &v = points.vertices[n];
        EXPECT_LT(feedback::distance(v, feedback::position(editable_bezier_points[r][c])), tolerance)
            << "point " << n << " should be (" << r << ", " << c << "): " << v;
        if (n == 15)
            EXPECT_TRUE(feedback::has_colour(v, 1, 0, 0)) << "selected point: " << v;
        else
            EXPECT_TRUE(feedback::has_colour(v, 0, 0, 1)) << "point " << n << ": " << v;
    }
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 5.0f);

    // The net begins after the 14 grid strips and the one points primitive.
    feedback::expect_control_net(all, 15, editable_bezier_points, tolerance);
    for (size_t strip = 15; strip < 23 && strip < all.size(); ++strip)
        for (const auto &v : all[strip].vertices)
            EXPECT_TRUE(feedback::has_colour(v, 0, 1, 0)) << "net strip " << strip << ": " << v;
}

TEST_F(EditorState, FlatStartGridIsSquareTenUnitsApart)
{
    harness::GlTestContext context;
    load_bezier_map();
    const auto all = feedback::capture(display_editable_surface);
    ASSERT_GE(all.size(), 14u);
    for (int i = 0; i < 7; ++i) {
        // Evenly spaced control points make the patch linear: x = -30 + 60u. With u = i / 6 the
        // curves lie 10 apart, so i = 2 gives -10.
        const float t = -30.0f + 10.0f * i;
        ASSERT_EQ(all[2 * i].vertices.size(), 21u);
        ASSERT_EQ(all[2 * i + 1].vertices.size(), 21u);
        for (int j = 0; j < 21; ++j) {
            // Samples are 0.05 apart in parameter, which is 60 * 0.05 = 3 units; j = 10 gives 0,
            // the middle.
            const float s = -30.0f + 3.0f * j;
            // Even strips keep x fixed and run along y, odd ones the reverse, because the grid
            // alternates the two directions.
            EXPECT_LT(feedback::distance(all[2 * i].vertices[j], {t, s, 0}), tolerance)
                << "u-curve " << i << " sample " << j << ": " << all[2 * i].vertices[j];
            EXPECT_LT(feedback::distance(all[2 * i + 1].vertices[j], {s, t, 0}), tolerance)
                << "v-curve " << i << " sample " << j << ": " << all[2 * i + 1].vertices[j];
        }
    }
}

// Picks through selection mode under the program's own camera.
struct Pick : EditorState {
    // Held by pointer so that SetUp can create it after the base fixture's state is in place and
    // TearDown can destroy it before the base puts the points back.
    std::unique_ptr<harness::GlTestContext> context;
    harness::Matrix projection, modelview;
    void SetUp() override
    {
        EditorState::SetUp();
        // The 400 by 400 size is repeated in pixel_of, and it gives the aspect 1 used for the
        // projection; the three must agree.
        context = std::make_unique<harness::GlTestContext>(400, 400);
        reshape_camera(400, 400);
        load_bezier_map();
        // The up vector is (-2, -1, 5) divided by its length, sqrt(4 + 1 + 25). It is square to
        // the view direction (2, 1, 1), since -4 - 1 + 5 = 0.
        const double l = std::sqrt(30.0);
        // The same angle and depth range that pick_control_point passes to gluPerspective.
        projection = harness::perspective(30, 1, 10, 1000);
        modelview = harness::look_at({200, 100, 100}, {0, 0, 0}, {-2 / l, -1 / l, 5 / l});
    }
    void TearDown() override
    {
        context.reset();
        EditorState::TearDown();
    }
    // Projects from the table's current values, so it follows a point that a test has moved. The
    // result goes to click as it is; pick_control_point does the flip of y.
    harness::Pixel pixel_of(int row, int column)
    {
        const float *p = editable_bezier_points[row][column];
        return harness::project(projection, modelview, 400, 400, p[0], p[1], p[2]);
    }
    // Runs the whole pick, from selection mode to the redraw; of the event, pick_control_point
    // reads only x and y.
    void click(int x, int y)
    {
        ToolkitMouseEvent event{16, x, y, 0, 1};
        pick_control_point(&event);
    }
};

TEST_F(Pick, PressOnEveryPointSelectsIt)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const auto p = pixel_of(r, c);
            // Rounding shifts the press by at most half a pixel, well within the 3 pixels the pick
            // allows to each side.
            click(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            EXPECT_EQ(selected_row, r) << "press on (" << r << ", " << c << ")";
            EXPECT_EQ(selected_column, c) << "press on (" << r << ", " << c << ")";
        }
}

TEST_F(Pick, HitsWithinThreePixelsEitherWay)
{
    const auto p = pixel_of(2, 1);
    const std::vector<scene::Press> cases = scene::presses_around(p);
    for (const auto &c : cases) {
        SCOPED_TRACE("press at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                     ") for a point at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        // Reset for each press, so a miss shows as (0, 0) and a hit as (2, 1), whatever the press
        // before it did.
        selected_row = 0;
        selected_column = 0;
        click(c.x, c.y);
        EXPECT_EQ(selected_row, c.hits ? 2 : 0);
        EXPECT_EQ(selected_column, c.hits ? 1 : 0);
    }
}

TEST_F(Pick, PressOnBackgroundKeepsTheSelection)
{
    // Not the starting (0, 0), so a pick that resets the selection instead of keeping it would
    // fail.
    selected_row = 3;
    selected_column = 1;
    for (auto [x, y] : {std::array<int, 2>{5, 5}, {200, 40}, {395, 395}, {0, 399}}) {
        click(x, y);
        EXPECT_EQ(selected_row, 3) << x << ", " << y;
        EXPECT_EQ(selected_column, 1) << x << ", " << y;
    }
}

TEST_F(Pick, NearerOfTwoPointsUnderTheCursorWins)
{
    // (3, 3) moved half way along the line of sight from (-30, -30, 0) to the
    // eye: both project to one pixel, and the later-drawn one is nearer.
    const auto target = pixel_of(0, 0);
    selected_row = 3;
    selected_column = 3;
    // The midpoint of (-30, -30, 0) and the eye (200, 100, 100) is (85, 35, 50). From (30, 30, 0)
    // that takes 11 steps of 5 in x, 1 in y and 10 in z.
    for (int n = 0; n < 11; ++n)
        move_selected_x_plus();
    move_selected_y_plus();
    for (int n = 0; n < 10; ++n)
        move_selected_z_plus();
    ASSERT_EQ(editable_bezier_points[3][3][0], 85.0f);
    ASSERT_EQ(editable_bezier_points[3][3][1], 35.0f);
    ASSERT_EQ(editable_bezier_points[3][3][2], 50.0f);
    const auto moved = pixel_of(3, 3);
    ASSERT_NEAR(moved.x, target.x, 0.01);
    ASSERT_NEAR(moved.y, target.y, 0.01);

    // Selects a third point, so that (3, 3) below can only come from the pick. Taking the first
    // hit in draw order would give (0, 0).
    selected_row = 1;
    selected_column = 1;
    click(static_cast<int>(std::lround(target.x)), static_cast<int>(std::lround(target.y)));
    EXPECT_EQ(selected_row, 3);
    EXPECT_EQ(selected_column, 3);
}

// Coinciding points have equal depths, and select_nearest_hit replaces its choice only for a
// strictly smaller one. The first record therefore wins, and the pick draws row by row, then
// column by column.
TEST_F(Pick, AmongPointsAtOneDepthTheLowestRowAndColumnWins)
{
    struct Case {
        const char *what;
        std::array<int, 2> moved; // moved onto `onto` with x moves
        std::array<int, 2> onto;
        std::array<int, 2> wins;
    } cases[] = {
        {"a later point moved onto an earlier one", {0, 1}, {0, 0}, {0, 0}},
        {"an earlier point moved onto a later one", {0, 0}, {0, 1}, {0, 0}},
        {"a lower row moved onto a higher one", {1, 3}, {2, 3}, {1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(editable_bezier_points, initial, sizeof initial);
        selected_row = c.moved[0];
        selected_column = c.moved[1];
        // Points into the live table, so the loops below see each move. The moves act on the
        // selected point, which must be this one.
        float *from = editable_bezier_points[c.moved[0]][c.moved[1]];
        const float *to = editable_bezier_points[c.onto[0]][c.onto[1]];
        // Neighbours on the flat grid are 20 apart, four steps of 5, so the loops land exactly on
        // the target and end.
        while (from[0] < to[0])
            move_selected_x_plus();
        while (from[0] > to[0])
            move_selected_x_minus();
        while (from[1] < to[1])
            move_selected_y_plus();
        ToolkitMouseEvent e{};
        while (from[1] > to[1])
            move_selected_y_minus(&e);
        // Both points must match bit for bit, or their depths could differ and the case would no
        // longer test a tie.
        ASSERT_EQ(0, std::memcmp(from, to, 3 * sizeof(float)));

        const auto p = pixel_of(c.onto[0], c.onto[1]);
        // (3, 0) is neither of the two points in any case, so the pick has to change the
        // selection.
        selected_row = 3;
        selected_column = 0;
        click(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        EXPECT_EQ(selected_row, c.wins[0]);
        EXPECT_EQ(selected_column, c.wins[1]);
    }
}

} // namespace
