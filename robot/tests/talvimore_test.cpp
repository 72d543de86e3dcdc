// Talvimore as a user meets it: started from the build on its own private X
// server in the folder that holds robot.dat, driven with real key and button
// events, its window's pixels probed at points the test projects itself.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "robot_scene.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using harness::Image;
using robot_scene::Pose;

namespace {

// X buttons: 1 left, 2 middle, 3 right.
constexpr int left_button = 1, middle_button = 2, right_button = 3;

struct Talvimore : harness::Running {
    Image first; // the settled picture at all joints 0

    Talvimore() : Running("Talvimore", focused()), first(picture) {
        if (window == 0)
            ADD_FAILURE() << "no window; output: " << program.output() << program.error_output();
    }

    static harness::RunOptions focused() {
        harness::RunOptions options;
        options.focus = true;
        return options;
    }

    // True when nothing changes on screen for a second after an input.
    bool stays(const Image &shown) { return !desktop.changed(window, shown, 1.0); }
};

bool probes_hold(const Image &image, const Pose &pose,
                 const std::vector<robot_scene::PoseProbe> &probes, int width = 400,
                 int height = 400) {
    for (const auto &probe : probes)
        if (robot_scene::hue_at(image, robot_scene::project(pose, probe, width, height)) !=
            probe.hue)
            return false;
    return true;
}

void expect_probes(const Image &image, const Pose &pose,
                   const std::vector<robot_scene::PoseProbe> &probes, int width = 400,
                   int height = 400) {
    for (const auto &probe : probes) {
        const harness::Pixel at = robot_scene::project(pose, probe, width, height);
        EXPECT_EQ(robot_scene::hue_at(image, at), probe.hue)
            << robot_scene::describe(pose) << ", part " << probe.part << " at "
            << robot_scene::describe(at);
    }
}

TEST(Talvimore, OpensAtTheTopLeftAt400By400WithThePartsInTheirColours) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    const harness::Geometry g = t.desktop.geometry(t.window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 400);
    EXPECT_EQ(g.height, 400);
    ASSERT_EQ(t.first.width, 400);
    expect_probes(t.first, {}, robot_scene::all_parts());
    EXPECT_EQ(robot_scene::hue(t.first.at(5, 5)), 'k');
    EXPECT_EQ(robot_scene::hue(t.first.at(394, 394)), 'k');
}

// One joint input, pressed until the joint reaches the pose, then its
// opposite as often, which must bring back the very first picture.
struct JointInput {
    const char *name;
    std::function<void(Talvimore &)> press, reverse;
    int presses;
    const char *pose; // a turned pose of robot_scene
};

void PrintTo(const JointInput &input, std::ostream *out) { *out << input.name; }

void key(Talvimore &t, const char *name) { t.desktop.key(name); }
void click(Talvimore &t, int button) { t.desktop.click(t.window, 300, 80, button); }

const JointInput joint_inputs[] = {
    {"RightArrowTurnsJoint1", [](Talvimore &t) { key(t, "Right"); },
     [](Talvimore &t) { key(t, "Left"); }, 9, "Joint1At90"},
    {"LeftArrowTurnsJoint1Back", [](Talvimore &t) { key(t, "Left"); },
     [](Talvimore &t) { key(t, "Right"); }, 5, "Joint1AtMinus50"},
    {"UpArrowRaisesJoint2", [](Talvimore &t) { key(t, "Up"); },
     [](Talvimore &t) { key(t, "Down"); }, 9, "Joint2At90"},
    {"DownArrowLowersJoint2", [](Talvimore &t) { key(t, "Down"); },
     [](Talvimore &t) { key(t, "Up"); }, 3, "Joint2AtMinus30"},
    {"LeftButtonRaisesJoint3", [](Talvimore &t) { click(t, left_button); },
     [](Talvimore &t) { click(t, right_button); }, 9, "Joint3At90"},
    {"RightButtonLowersJoint3", [](Talvimore &t) { click(t, right_button); },
     [](Talvimore &t) { click(t, left_button); }, 9, "Joint3AtMinus90"},
};

class TalvimoreJoint : public ::testing::TestWithParam<JointInput> {};

TEST_P(TalvimoreJoint, TurnsItsPartsAndTheReverseBringsThePictureBack) {
    const JointInput &input = GetParam();
    const robot_scene::PoseView *view = nullptr;
    for (const auto &v : robot_scene::turned_poses())
        if (std::string(v.name) == input.pose)
            view = &v;
    ASSERT_NE(view, nullptr);

    Talvimore t;
    ASSERT_NE(t.window, 0u);
    for (int i = 0; i < input.presses; ++i)
        input.press(t);
    const Image turned = t.wait_for(
        [&](const Image &image) { return probes_hold(image, view->pose, view->probes); });
    expect_probes(turned, view->pose, view->probes);

    for (int i = 0; i < input.presses; ++i)
        input.reverse(t);
    const Image back = t.wait_for([&](const Image &image) { return image == t.first; });
    EXPECT_TRUE(back == t.first) << "the reverse input does not restore the first picture";
}

INSTANTIATE_TEST_SUITE_P(Robot, TalvimoreJoint, ::testing::ValuesIn(joint_inputs),
                         [](const auto &info) { return std::string(info.param.name); });

// Shift or Control held with an arrow turns the joint all the same.
TEST(Talvimore, ModifiersDoNotChangeWhatAnArrowDoes) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    t.desktop.key("Right");
    const auto right = t.desktop.changed(t.window, t.first);
    ASSERT_TRUE(right);
    t.desktop.key("Left");
    ASSERT_TRUE(t.wait_for([&](const Image &i) { return i == t.first; }) == t.first);

    for (const std::vector<std::string> &held :
         {std::vector<std::string>{"Shift_L"}, {"Control_L"}, {"Shift_R", "Control_R"}}) {
        t.desktop.key("Right", held);
        const Image turned = t.wait_for([&](const Image &i) { return i == *right; });
        EXPECT_TRUE(turned == *right) << "with " << held.front();
        t.desktop.key("Left", held);
        EXPECT_TRUE(t.wait_for([&](const Image &i) { return i == t.first; }) == t.first);
    }
}

// A release, the middle button, moving the mouse and keys without a handler
// leave the picture as it is.
TEST(Talvimore, InputsWithoutAHandlerChangeNothing) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    t.desktop.move_mouse(t.window, 200, 200);
    t.desktop.button_down(left_button);
    const auto pressed = t.desktop.changed(t.window, t.first);
    ASSERT_TRUE(pressed) << "the left button's press turns joint 3";
    t.desktop.move_mouse(t.window, 250, 220);
    t.desktop.button_up(left_button);
    EXPECT_TRUE(t.stays(*pressed)) << "moving and releasing";

    t.desktop.click(t.window, 100, 300, middle_button);
    EXPECT_TRUE(t.stays(*pressed)) << "the middle button";
    for (const char *k : {"a", "u", "y", "space", "Return", "F1", "Home"})
        t.desktop.key(k);
    EXPECT_TRUE(t.stays(*pressed)) << "keys without a handler";
}

// A wider window shows the same camera view with more room at the sides.
TEST(Talvimore, ResizingKeepsTheProportions) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    t.desktop.resize(t.window, 800, 400);
    const Image wide = t.wait_for([&](const Image &image) {
        return image.width == 800 && image.height == 400 &&
               probes_hold(image, {}, robot_scene::all_parts(), 800, 400);
    });
    ASSERT_EQ(wide.width, 800);
    expect_probes(wide, {}, robot_scene::all_parts(), 800, 400);
    // The middle of the wide picture is the square one shifted by 200
    // pixels; only pixels on the parts' outlines may round differently.
    int different = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            different += wide.at(x + 200, y) != t.first.at(x, y);
    EXPECT_LT(different, 100) << "pixels that differ";
    for (int y = 0; y < 400; y += 7)
        for (int x : {5, 150, 650, 794})
            EXPECT_EQ(robot_scene::hue(wide.at(x, y)), 'k') << "at " << x << ", " << y;
}

TEST(Talvimore, EscapeEndsWithStatusZero) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    t.desktop.key("Escape");
    EXPECT_EQ(t.program.wait_exit(10), 0);
    EXPECT_TRUE(t.desktop.gone(t.window));
}

TEST(Talvimore, CloseRequestEndsWithStatusZero) {
    Talvimore t;
    ASSERT_NE(t.window, 0u);
    t.desktop.request_close(t.window);
    EXPECT_EQ(t.program.wait_exit(10), 0);
}

// A working folder of its own, removed with the object.
struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/talvimore-test-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::remove((path + "/robot.dat").c_str());
        rmdir(path.c_str());
    }
};

TEST(Talvimore, WithoutRobotDatSaysSoAndEndsWithStatusOneBeforeAnyWindow) {
    harness::Xvfb server;
    Folder folder;
    harness::Program program(server, "Talvimore", folder.path);
    EXPECT_EQ(program.wait_exit(10), 1);
    EXPECT_EQ(program.output(), "Cannot open the model file robot.dat\n");
    harness::Desktop desktop(server);
    EXPECT_EQ(desktop.find_window_containing("", 0.5), 0u);
}

TEST(Talvimore, MalformedRobotDatIsRejectedBeforeAnyWindow) {
    harness::Xvfb server;
    Folder folder;
    // A triangle whose first face names a fourth edge that the part lacks.
    std::ofstream(folder.path + "/robot.dat")
        << "1  0 2  3 1  2 -1  3  0 1 1 2 0 1  1 2 2 0 0 1  2 0 0 1 0 1  3  0 0 0 1 0 0 1 1 0\n";
    harness::Program program(server, "Talvimore", folder.path);
    EXPECT_EQ(program.wait_exit(10), 1);
    EXPECT_EQ(program.output(),
              "Bad model file robot.dat: part 0, face 0: the face's edge 3 is outside the "
              "part's 3 edges\n");
    harness::Desktop desktop(server);
    EXPECT_EQ(desktop.find_window_containing("", 0.5), 0u);
}

// An 8-bit PseudoColor screen has no OpenGL format: the toolkit reports it in
// message boxes titled "Error", and after OK the program ends with status 0.
TEST(Talvimore, ScreenWithoutAnOpenGlFormatShowsErrorAndEndsWithStatusZero) {
    harness::Xvfb server({640, 480, 8});
    harness::Program program(server, "Talvimore");
    harness::Desktop desktop(server);
    const harness::WindowId box = desktop.find_window("Error");
    ASSERT_NE(box, 0u) << program.output() << program.error_output();
    int boxes = 0;
    for (harness::WindowId w = box; w != 0 && boxes < 5; ++boxes) {
        desktop.focus(w);
        desktop.key("Return");
        for (int i = 0; i < 100 && desktop.exists(w) && desktop.viewable(w); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(desktop.exists(w) && desktop.viewable(w)) << "OK closes the box";
        // The next box, or the end: either may take a while on a busy machine.
        w = 0;
        for (int i = 0; i < 50 && w == 0 && program.running(); ++i)
            w = desktop.find_window("Error", 0.2);
    }
    EXPECT_EQ(program.wait_exit(10), 0);
}

} // namespace
