// Brenquist's marking handlers and its display: when the lists are recorded
// again, and what the recorded lists hold.
#include "brenquist_lists.h"
#include "gl_feedback.h"
#include "harness/harness.h"
#include "joints.h"
#include "model.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using arm_test::Feedback;
using arm_test::run_feedback;

namespace {

using Point = std::array<double, 3>;

// Seven parts, each a triangle seen from both sides. Part k's corners are
// (10, 2k, 0), (20, 2k, 0) and (10, 2k, 10), moved out to x 45 for parts 2 to
// 6 so that joint 3's turn about x = 40 shows.
std::string seven_triangles()
{
    std::string text = "7\n";
    for (int k = 0; k < 7; ++k) {
        const double x = k >= 2 ? 45 : 10;
        char part[256];
        std::snprintf(part, sizeof part,
                      "0 2  0 1  2 -1\n"
                      "3  0 1 1 2 0 1  1 2 2 0 0 1  2 0 0 1 0 1\n"
                      "3  %g %d 0  %g %d 0  %g %d 10\n",
                      x, 2 * k, x + 10, 2 * k, x, 2 * k);
        text += part;
    }
    return text;
}

Point rotate_about_minus_y(const Point &p, double degrees)
{
    const double t = degrees * std::acos(-1.0) / 180.0;
    return {p[0] * std::cos(t) - p[2] * std::sin(t), p[1], p[0] * std::sin(t) + p[2] * std::cos(t)};
}

struct BrenquistLists : ::testing::Test {
    harness::GlTestContext context;

    void SetUp() override
    {
        const std::string text = seven_triangles();
        std::FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        ASSERT_NE(file, nullptr);
        const char *error = load_robot_model(file);
        std::fclose(file);
        ASSERT_EQ(error, nullptr) << error;
        joint1_angle = joint2_angle = joint3_angle = 0;
        lists_dirty = 1;
    }

    // A mark left in part 1's first corner before a display: the mark that a
    // replay of link1_list shows is the one in force at the last recording.
    static void set_mark(float mark) { part_faces[1]->first_edge->start->z = mark; }

    // The corners a list draws, as replayed under the identity.
    static std::vector<Point> corners_of(int list)
    {
        const Feedback drawn = run_feedback([list] { glCallList(list); });
        std::vector<Point> corners;
        for (const auto &polygon : drawn.polygons)
            for (const auto &v : polygon)
                corners.push_back({v.position[0], v.position[1], v.position[2]});
        return corners;
    }

    static bool holds(const std::vector<Point> &corners, const Point &p)
    {
        for (const Point &c : corners)
            if (std::fabs(c[0] - p[0]) < 0.02 && std::fabs(c[1] - p[1]) < 0.02 &&
                std::fabs(c[2] - p[2]) < 0.02)
                return true;
        return false;
    }

    // The mark that link1_list holds, if its corner (10, 2, mark) turned by
    // the given joint-2 angle is among the drawn corners.
    static bool link1_shows(float mark, double joint2)
    {
        return holds(corners_of(link1_list), rotate_about_minus_y({10, 2, mark}, joint2));
    }
};

TEST_F(BrenquistLists, MarkingHandlersMarkTheListsAndTurnLikeTheJointHandlers)
{
    ToolkitMouseEvent event{TOOLKIT_MOUSE_DOWN, 5, 5, 0, TOOLKIT_LEFT_BUTTON};
    struct Case {
        const char *name;
        std::function<void()> handler;
        int *angle;
        int before, after;
    } cases[] = {
        {"up arrow", increase_joint2_mark_lists, &joint2_angle, 0, 10},
        {"up arrow at 350", increase_joint2_mark_lists, &joint2_angle, 350, 0},
        {"down arrow", decrease_joint2_mark_lists, &joint2_angle, 0, -10},
        {"down arrow at -350", decrease_joint2_mark_lists, &joint2_angle, -350, 0},
        {"left button", [&] { increase_joint3_mark_lists(&event); }, &joint3_angle, 340, 350},
        {"left button at 350", [&] { increase_joint3_mark_lists(&event); }, &joint3_angle, 350, 0},
        {"right button", [&] { decrease_joint3_mark_lists(&event); }, &joint3_angle, 10, 0},
        {"right button at -350", [&] { decrease_joint3_mark_lists(&event); }, &joint3_angle, -350, 0},
    };
    for (const Case &c : cases) {
        joint1_angle = joint2_angle = joint3_angle = 0;
        *c.angle = c.before;
        lists_dirty = 0;
        c.handler();
        EXPECT_EQ(lists_dirty, 1) << c.name;
        EXPECT_EQ(*c.angle, c.after) << c.name;
        EXPECT_EQ(joint1_angle, 0) << c.name;
        EXPECT_EQ(joint2_angle + joint3_angle, c.after) << c.name << ": the other joint moved";
    }
}

TEST_F(BrenquistLists, DisplayRecordsOnlyAfterJoint2OrJoint3Changed)
{
    ToolkitMouseEvent event{TOOLKIT_MOUSE_DOWN, 5, 5, 0, TOOLKIT_LEFT_BUTTON};
    // Each step: what happens between two repaints (with a fresh mark left in
    // part 1 before each handler and before the display), whether that
    // repaint records the lists, and joint 2 and 3 as the lists then hold.
    struct Step {
        const char *what;
        std::vector<std::function<void()>> handlers;
        bool records;
        int joint2, joint3;
    } steps[] = {
        {"the first display", {}, true, 0, 0},
        {"a plain repaint", {}, false, 0, 0},
        {"three right arrows", {increase_joint1, increase_joint1, increase_joint1}, false, 0, 0},
        {"a left arrow", {decrease_joint1}, false, 0, 0},
        {"up then down", {increase_joint2_mark_lists, decrease_joint2_mark_lists}, true, 0, 0},
        {"up", {increase_joint2_mark_lists}, true, 10, 0},
        {"a right arrow", {increase_joint1}, false, 10, 0},
        {"left button twice", {[&] { increase_joint3_mark_lists(&event); },
                               [&] { increase_joint3_mark_lists(&event); }}, true, 10, 20},
        {"right button, down", {[&] { decrease_joint3_mark_lists(&event); },
                                decrease_joint2_mark_lists}, true, 0, 10},
    };

    float mark = 0;
    float recorded_mark = -1;
    int recordings = 0, expected_recordings = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto &handler : step.handlers) {
            set_mark(++mark);
            handler();
        }
        set_mark(++mark);
        display_robot_lists();
        EXPECT_EQ(lists_dirty, 0);

        if (link1_shows(mark, step.joint2)) {
            recorded_mark = mark;
            ++recordings;
        } else {
            EXPECT_TRUE(link1_shows(recorded_mark, step.joint2))
                << "link1_list holds neither this display's mark nor the last one";
        }
        expected_recordings += step.records ? 1 : 0;
        EXPECT_EQ(recordings, expected_recordings);

        // link2_list: joint 3 about the axis through (40, 0, 0), under no
        // turn of joint 2 of its own; part 2's first corner is (45, 4, 0).
        const Point turned = rotate_about_minus_y({5, 4, 0}, step.joint3);
        EXPECT_TRUE(holds(corners_of(link2_list), {turned[0] + 40, turned[1], turned[2]}))
            << "link2_list does not hold joint 3 at " << step.joint3;
    }
}

TEST_F(BrenquistLists, RobotListDrawsEveryPartWithTheLinksUnderOnePush)
{
    joint2_angle = 30;
    joint3_angle = -20;
    display_robot_lists();
    const std::vector<Point> corners = corners_of(robot_list);
    // Part 0 unturned; part 1 turned by joint 2; parts 2 to 6 by joint 2 and
    // joint 3 together.
    EXPECT_TRUE(holds(corners, {20, 0, 0}));
    EXPECT_TRUE(holds(corners, rotate_about_minus_y({20, 2, 0}, 30)));
    for (int k = 2; k <= 6; ++k) {
        const Point local = rotate_about_minus_y({15, 2.0 * k, 0}, -20);
        EXPECT_TRUE(holds(corners, rotate_about_minus_y({local[0] + 40, local[1], local[2]}, 30)))
            << "part " << k;
    }
    EXPECT_EQ(corners.size(), 7u * 2u * 3u);

    // The replay leaves the matrix as it found it.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

} // namespace
