// The eight surface viewers as a user meets them: each started in its own
// private X server, driven with real key and button events, its picture read
// from the screen and checked at points projected here.
#include "harness/harness.h"
#include "patch.h"
#include "pictures.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using harness::Image;
using harness::Rgb;
using pictures::at;
using scene::Angles;

constexpr int left_button = 1;
constexpr int middle_button = 2;
constexpr int right_button = 3; // X numbering

// A viewer running on its own server, with its first picture settled; a
// window manager runs there when asked for.
struct Viewer : harness::Running {
    explicit Viewer(const std::string &name, bool with_window_manager = false)
        : Running(name, options_for(with_window_manager))
    {
        if (!window)
            throw std::runtime_error(name + ": no window");
        const harness::Geometry g = desktop.geometry(window);
        if (g.width != 400 || g.height != 400)
            throw std::runtime_error(name + ": client area is not 400 x 400");
    }

    static harness::RunOptions options_for(bool with_window_manager)
    {
        harness::RunOptions options;
        options.window_manager = with_window_manager;
        return options;
    }

    // Runs the action and returns the settled picture once it has changed.
    Image after(const std::function<void()> &action)
    {
        action();
        if (!picture_changes())
            throw std::runtime_error("the picture did not change");
        return picture;
    }

    // A click on the background in the window's lower left corner.
    void click(int button) { desktop.click(window, 10, 390, button); }

    void key(const std::string &keysym, const std::vector<std::string> &modifiers = {})
    {
        desktop.focus(window);
        desktop.key(keysym, modifiers);
    }
};

int differing(const std::vector<bool> &a, const std::vector<bool> &b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

TEST(SurfaceViewer, HoskwindShowsTheLitPatchAndTheWhiteLightMarker)
{
    Viewer v("Hoskwind");
    pictures::expect_marker(v.picture, {});
    pictures::expect_lit_patch(v.picture, {});
    for (const scene::Spot corner : {scene::Spot{2, 2}, {397, 2}, {2, 397}, {397, 397}})
        EXPECT_EQ(at(v.picture, corner), pictures::black) << pictures::describe(corner, {});
}

// The five lit viewers bind the same controls: the left button turns the
// light and its marker about z, the right button the scene about z, the
// letter u the scene about y, and Shift+u nothing.
class LitViewer : public testing::TestWithParam<const char *> {};

TEST_P(LitViewer, LeftTurnsTheLightRightAndUTurnTheScene)
{
    Viewer v(GetParam());
    const Image start = v.picture;
    const scene::Spot first_marker = scene::marker({});
    pictures::expect_marker(start, {});

    // Left: the marker moves 15 degrees about z, the objects stay where they
    // were, and the light they get from it changes.
    const Image lit = v.after([&] { v.click(left_button); });
    const Angles light_turned{0, 0, 15};
    pictures::expect_marker(lit, light_turned);
    EXPECT_NE(at(lit, first_marker), pictures::white) << "the marker left its first place";
    const std::vector<scene::Spot> markers = {first_marker, scene::marker(light_turned)};
    const auto objects_before = pictures::covered(start, markers);
    const auto objects_after = pictures::covered(lit, markers);
    EXPECT_EQ(differing(objects_before, objects_after), 0) << "the objects moved";
    int shaded_differently = 0;
    for (size_t i = 0; i < start.pixels.size(); ++i)
        shaded_differently += objects_before[i] && start.pixels[i] != lit.pixels[i] ? 1 : 0;
    EXPECT_GT(shaded_differently, 100) << "light 1 casts its light from elsewhere";

    // Right: objects and marker turn together about z.
    const Image turned = v.after([&] { v.click(right_button); });
    const Angles scene_turned{15, 0, 15};
    pictures::expect_marker(turned, scene_turned);
    EXPECT_GT(differing(objects_after, pictures::covered(turned, {scene::marker(scene_turned)})),
              300)
        << "the objects turned";

    // Shift+u, u under Caps Lock and the middle button do nothing; u turns
    // about y.
    v.key("u", {"Shift_L"});
    EXPECT_TRUE(v.stays(0.5)) << "Shift+u changed the picture";
    v.key("Caps_Lock");
    v.key("u");
    v.key("Caps_Lock");
    v.click(middle_button);
    EXPECT_TRUE(v.stays(0.5)) << "u under Caps Lock or the middle button changed it";
    const Image tilted = v.after([&] { v.key("u"); });
    pictures::expect_marker(tilted, {15, 15, 15});
}

INSTANTIATE_TEST_SUITE_P(EveryLitViewer, LitViewer,
                         testing::Values("Hoskwind", "Lunwhistle", "Pashtillo", "Sefaroon",
                                         "Wilparo"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// Closing the window ends the main loop, and main returns what it returns;
// Escape ends the program at once. Either way the status is 0.
TEST(SurfaceViewer, ClosingOrEscapeEndsEveryViewerWithStatusZero)
{
    const struct {
        const char *name;
        bool escape;
    } cases[] = {{"Hoskwind", false},  {"Lunwhistle", true}, {"Pashtillo", false},
                 {"Sefaroon", true},   {"Wilparo", false},   {"Gorvetta", false},
                 {"Jorvantle", true},  {"Ezmorrin", false}};
    harness::Xvfb server;
    harness::Desktop desktop(server);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.escape ? ", Escape" : ", closed"));
        harness::Program program(server, c.name);
        const harness::WindowId window = desktop.find_window(c.name);
        ASSERT_NE(window, 0u);
        desktop.settled(window);
        if (c.escape) {
            desktop.focus(window);
            desktop.key("Escape");
        } else {
            desktop.request_close(window);
        }
        EXPECT_EQ(program.wait_exit(10), 0);
    }
}

TEST(SurfaceViewer, HoskwindPatchTurnsAboutZAndY)
{
    Viewer v("Hoskwind");
    const Image turned = v.after([&] { v.click(right_button); });
    pictures::expect_lit_patch(turned, {15, 0, 0});
    pictures::expect_marker(turned, {15, 0, 0});
    const Image tilted = v.after([&] { v.key("u"); });
    pictures::expect_lit_patch(tilted, {15, 15, 0});
    pictures::expect_marker(tilted, {15, 15, 0});
}

// What another layout makes of keys around u: a dead key before it makes it
// another letter, and AltGr with it types nothing. Either leaves the scene
// as it was; u alone then turns it about y.
TEST(SurfaceViewer, HoskwindTurnsForTheLetterUAloneOnEveryLayout)
{
    struct Key {
        std::string name;
        std::vector<std::string> modifiers;
    };
    const struct {
        std::string what;
        std::string layout;
        std::vector<std::string> options;
        std::vector<Key> keys;
    } cases[] = {
        {"a dead acute, then u", "de", {}, {{"dead_acute", {}}, {"u", {}}}},
        {"a dead circumflex, then u", "de", {}, {{"dead_circumflex", {}}, {"u", {}}}},
        {"AltGr with u", "us", {"lv3:ralt_switch"}, {{"u", {"ISO_Level3_Shift"}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what + " on " + c.layout);
        Viewer v("Hoskwind");
        v.desktop.keyboard_layout(c.layout, c.options);
        for (const Key &k : c.keys)
            v.key(k.name, k.modifiers);
        EXPECT_TRUE(v.stays(0.5)) << "the scene turned";
        const Image tilted = v.after([&] { v.key("u"); });
        pictures::expect_lit_patch(tilted, {0, 15, 0});
        pictures::expect_marker(tilted, {0, 15, 0});
    }
}

TEST(SurfaceViewer, HoskwindKeepsItsProportionsWhenResizedAndRestored)
{
    Viewer v("Hoskwind", true);
    const Image square = v.picture;
    const scene::Size wide{400, 200};
    const Image resized = v.after([&] { v.desktop.resize(v.window, wide.width, wide.height); });
    ASSERT_EQ(resized.width, wide.width);
    ASSERT_EQ(resized.height, wide.height);
    pictures::expect_marker(resized, {}, wide);
    pictures::expect_lit_patch(resized, {}, wide);

    // Minimised, the client area measures 0 x 0; restored, the picture is
    // as it was.
    EXPECT_EQ(v.after([&] { v.desktop.resize(v.window, 400, 400); }), square);
    v.desktop.iconify(v.window);
    for (int wait = 0; wait < 100 && v.desktop.viewable(v.window); ++wait)
        usleep(20000);
    ASSERT_FALSE(v.desktop.viewable(v.window)) << "not minimised";
    v.desktop.restore(v.window);
    for (int wait = 0; wait < 100 && !v.desktop.viewable(v.window); ++wait)
        usleep(20000);
    // Shown again, the window repaints when the program gets round to it.
    EXPECT_EQ(v.wait_for([&](const Image &restored) { return restored == square; }), square);
    EXPECT_TRUE(v.program.running());
}

// Points inside the hole, its middle first.
const pictures::Parameter hole_probes[] = {{0.65, 0.5}, {0.6, 0.4}, {0.65, 0.6}, {0.8, 0.55}};

TEST(SurfaceViewer, LunwhistleHoleShowsWhatLiesBehindIt)
{
    Viewer v("Lunwhistle");
    auto expect_hole = [](const Image &image, const Angles &angles) {
        for (const auto &p : hole_probes) {
            const patch::Point point = patch::at(p.s, p.t);
            const scene::Spot spot = scene::project(angles, point.x, point.y, point.z);
            const Rgb c = at(image, spot);
            EXPECT_TRUE(pictures::dark_grey(c)) << "hole at (s, t) = (" << p.s << ", " << p.t
                                                << "): " << pictures::describe(spot, c);
        }
    };
    const patch::Point middle = patch::at(0.65, 0.5);
    EXPECT_EQ(at(v.picture, scene::project({}, middle.x, middle.y, middle.z)), pictures::black)
        << "the background shows through the middle of the hole";
    expect_hole(v.picture, {});
    pictures::expect_lit_patch(v.picture, {});

    // The light turn leaves the hole in place; the scene turns move it along.
    expect_hole(v.after([&] { v.click(left_button); }), {0, 0, 15});
    const Image turned = v.after([&] { v.click(right_button); });
    expect_hole(turned, {15, 0, 15});
    pictures::expect_lit_patch(turned, {15, 0, 15});
}

TEST(SurfaceViewer, PashtilloCellsShowOneChannelOfTheLitColour)
{
    Viewer v("Pashtillo");
    auto cells = pictures::corner_cells;
    cells.insert(cells.end(), pictures::near_cells.begin(), pictures::near_cells.end());
    pictures::for_each_cell(v.picture, {}, cells, [](int k, Rgb c, const std::string &what) {
        const int channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            if (i == k)
                EXPECT_GT(channels[i], 0) << what;
            else
                EXPECT_EQ(channels[i], 0) << what;
        }
    });
    // The marker is neither lit nor textured.
    pictures::expect_marker(v.picture, {});
}

TEST(SurfaceViewer, SefaroonFullLuminanceCellsArePureRedWhateverTheLight)
{
    Viewer v("Sefaroon");
    auto check = [](int k, Rgb c, const std::string &what) {
        if (k == 0) {
            EXPECT_EQ(c, pictures::pure[0]) << what;
        } else if (k == 1) {
            // 127/255 of the lit colour and 128/255 of red.
            EXPECT_GE(c.r, 128) << what;
            EXPECT_EQ(c.g, c.b) << what;
            EXPECT_LT(c.g, 128) << what;
        } else {
            EXPECT_TRUE(pictures::lit_front(c)) << "the lit colour unchanged: " << what;
        }
    };
    auto cells = pictures::corner_cells;
    cells.insert(cells.end(), pictures::near_cells.begin(), pictures::near_cells.end());
    pictures::for_each_cell(v.picture, {}, cells, check);
    pictures::expect_marker(v.picture, {});

    const Image lit = v.after([&] { v.click(left_button); });
    pictures::for_each_cell(lit, {0, 0, 15}, pictures::near_cells, check);
    pictures::expect_marker(lit, {0, 0, 15});
}

TEST(SurfaceViewer, GorvettaShowsOnlyTexelColoursAndNothingInTheHole)
{
    Viewer v("Gorvetta");
    pictures::expect_only_texel_colours(v.picture);
    pictures::expect_decal_cells(v.picture, {}, pictures::corner_cells);
    pictures::expect_decal_cells(v.picture, {}, pictures::near_cells);
    for (const auto &p : hole_probes) {
        const patch::Point point = patch::at(p.s, p.t);
        const scene::Spot spot = scene::project({}, point.x, point.y, point.z);
        const Rgb c = at(v.picture, spot);
        const Rgb near_side =
            pictures::pure[patch::cell_index(static_cast<int>(p.t * 8), static_cast<int>(p.s * 8))];
        EXPECT_NE(c, near_side) << "hole at (s, t) = (" << p.s << ", " << p.t
                                << "): " << pictures::describe(spot, c);
    }
    const patch::Point middle = patch::at(0.65, 0.5);
    EXPECT_EQ(at(v.picture, scene::project({}, middle.x, middle.y, middle.z)), pictures::black);
}

TEST(SurfaceViewer, JorvantleShowsPureTexelColoursWithTheCornerCells)
{
    Viewer v("Jorvantle");
    pictures::expect_only_texel_colours(v.picture);
    pictures::expect_decal_cells(v.picture, {}, pictures::corner_cells);
    pictures::expect_decal_cells(v.picture, {}, pictures::near_cells);
}

TEST(SurfaceViewer, WilparoMeshReachesExactlyToItsCornerPoints)
{
    Viewer v("Wilparo");
    pictures::expect_marker(v.picture, {});
    pictures::expect_lit_patch(v.picture, {});

    // Seen from the camera the corner (30, -30, -20) is the mesh's leftmost
    // point, (-30, 30, -10) its rightmost and (30, 30, -10) its lowest.
    const auto mask = pictures::covered(v.picture, {scene::marker({})});
    int left = 400, right = -1, bottom = -1;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (!mask[static_cast<size_t>(y) * 400 + x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_NEAR(left, scene::project({}, 30, -30, -20).x, 2);
    EXPECT_NEAR(right, scene::project({}, -30, 30, -10).x, 2);
    EXPECT_NEAR(bottom, scene::project({}, 30, 30, -10).y, 2);
}

TEST(SurfaceViewer, EzmorrinFloorShowsTheImageTwiceEachWayAndTheWallOnce)
{
    Viewer v("Ezmorrin");
    pictures::expect_only_texel_colours(v.picture);
    pictures::expect_floor_and_wall(v.picture, {});
}

// The three unlit viewers turn the scene about y with the left button and
// about z with the right one, and bind no key.
struct UnlitCase {
    const char *name;
    void (*expect)(const Image &, const Angles &);
};

void expect_decal_patch(const Image &image, const Angles &angles)
{
    pictures::expect_decal_cells(image, angles, pictures::near_cells);
    pictures::expect_only_texel_colours(image);
}

void expect_floor_and_wall(const Image &image, const Angles &angles)
{
    pictures::expect_floor_and_wall(image, angles);
    pictures::expect_only_texel_colours(image);
}

void PrintTo(const UnlitCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnlitViewer : public testing::TestWithParam<UnlitCase> {};

TEST_P(UnlitViewer, LeftTurnsAboutYRightAboutZAndKeysDoNothing)
{
    Viewer v(GetParam().name);
    for (const char *key : {"u", "y", "Left", "Right", "Up", "Down"})
        v.key(key);
    v.click(middle_button);
    EXPECT_TRUE(v.stays(0.5));

    const Image tilted = v.after([&] { v.click(left_button); });
    GetParam().expect(tilted, {0, 15, 0});
    const Image turned = v.after([&] { v.click(right_button); });
    GetParam().expect(turned, {15, 15, 0});
    const Image again = v.after([&] { v.click(left_button); });
    GetParam().expect(again, {15, 30, 0});
}

INSTANTIATE_TEST_SUITE_P(EveryUnlitViewer, UnlitViewer,
                         testing::Values(UnlitCase{"Gorvetta", expect_decal_patch},
                                         UnlitCase{"Jorvantle", expect_decal_patch},
                                         UnlitCase{"Ezmorrin", expect_floor_and_wall}),
                         [](const testing::TestParamInfo<UnlitCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
