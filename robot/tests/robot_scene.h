// The robot as the tests expect to see it: where the camera looks from, where
// each part lies for given joint angles, and what colour a pixel shows.
#ifndef ROBOT_TESTS_ROBOT_SCENE_H
#define ROBOT_TESTS_ROBOT_SCENE_H

#include "harness/harness.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace robot_scene {

using Point = std::array<double, 3>;

struct Pose {
    int joint1 = 0, joint2 = 0, joint3 = 0;
};

// The camera of the robot viewers for a client area: 30 degrees in y, near
// 10, far 1000, from (200, 200, 100) at the origin with +z kept upright.
inline harness::Matrix projection(int width, int height) {
    return harness::perspective(30, static_cast<double>(width) / height, 10, 1000);
}
inline harness::Matrix view() {
    const double s = std::sqrt(18.0);
    return harness::look_at({200, 200, 100}, {0, 0, 0}, {-1 / s, -1 / s, 4 / s});
}

// Where a point of part `part` goes for the pose: joint 1 turns every part
// about +z, joint 2 parts 1 to 6 about -y, joint 3 parts 2 to 6 about -y
// through (40, 0, 0).
inline harness::Matrix placement(const Pose &pose, int part) {
    harness::Matrix m = harness::rotation(pose.joint1, 0, 0, 1);
    if (part >= 1)
        m = harness::multiply(m, harness::rotation(pose.joint2, 0, -1, 0));
    if (part >= 2) {
        m = harness::multiply(m, harness::translation(40, 0, 0));
        m = harness::multiply(m, harness::rotation(pose.joint3, 0, -1, 0));
        m = harness::multiply(m, harness::translation(-40, 0, 0));
    }
    return m;
}

inline harness::Pixel project(const Pose &pose, int part, const Point &p, int width = 400,
                              int height = 400) {
    return harness::project(projection(width, height),
                            harness::multiply(view(), placement(pose, part)), width, height,
                            p[0], p[1], p[2]);
}

inline harness::Pixel project_world(const Point &p, int width = 400, int height = 400) {
    return harness::project(projection(width, height), view(), width, height, p[0], p[1],
                            p[2]);
}

// Points inside the parts of robot.dat whose pixels show that part from the
// camera: the middle of the base, of the upper arm, of the forearm's visible
// stretch between the upper arm and the wrist, and of the wrist.
const Point base_middle{0, 0, -23.5};
const Point upper_arm_middle{17, 0, 0};
const Point forearm_middle{50, 0, 0};
const Point wrist_middle{61, 0, 0};

// Turned poses and points that show where the parts went. A probe names a
// part and a point of it before the turns; part -1 is a point of the world
// where nothing may be seen any more ('k', the background).
struct PoseProbe {
    int part;
    Point point;
    char hue;
};
struct PoseView {
    const char *name;
    Pose pose;
    std::vector<PoseProbe> probes;
};

inline const std::vector<PoseProbe> &all_parts() {
    static const std::vector<PoseProbe> list = {
        {0, base_middle, 'r'}, {1, upper_arm_middle, 'b'}, {2, forearm_middle, 'g'},
        {3, wrist_middle, 'r'}};
    return list;
}

inline std::vector<PoseProbe> all_parts_and(const std::vector<PoseProbe> &more) {
    std::vector<PoseProbe> list = all_parts();
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// Where the probes lie in the window for the pose.
inline harness::Pixel project(const Pose &pose, const PoseProbe &probe, int width = 400,
                              int height = 400) {
    if (probe.part < 0)
        return project_world(probe.point, width, height);
    return project(pose, probe.part, probe.point, width, height);
}

// The forearm turned up (joint 3 at 90) or down (-90) hides the usual forearm
// probe behind the hand, or the wrist behind the forearm: those poses look at
// the forearm's face towards +x and at the palm instead.
inline const std::vector<PoseView> &turned_poses() {
    static const std::vector<PoseView> list = {
        {"Joint1At90", {90, 0, 0}, all_parts_and({{-1, {30, 0, 3}, 'k'}})},
        {"Joint1AtMinus50", {-50, 0, 0}, all_parts_and({{-1, forearm_middle, 'k'}})},
        {"Joint2At90", {0, 90, 0}, all_parts_and({{-1, forearm_middle, 'k'}})},
        {"Joint2AtMinus30", {0, -30, 0}, all_parts_and({{-1, forearm_middle, 'k'}})},
        {"Joint3At90",
         {0, 0, 90},
         {{0, base_middle, 'r'}, {1, upper_arm_middle, 'b'}, {2, {50, 0, -4.5}, 'g'},
          {3, wrist_middle, 'r'}, {-1, forearm_middle, 'k'}}},
        {"Joint3AtMinus90",
         {0, 0, -90},
         {{0, base_middle, 'r'}, {1, upper_arm_middle, 'b'}, {2, {50, 0, 4.5}, 'g'},
          {4, {65, 8, 0}, 'r'}, {-1, forearm_middle, 'k'}}},
    };
    return list;
}

// The lit colour's hue: 'r', 'g' or 'b' when one channel is bright and the
// others dim (the grey highlights add a little to all three), 'k' for the
// black background, '?' for anything else.
inline char hue(const harness::Rgb &c) {
    const int r = c.r, g = c.g, b = c.b;
    if (r < 16 && g < 16 && b < 16)
        return 'k';
    if (r > 60 && g * 2 < r && b * 2 < r)
        return 'r';
    if (g > 60 && r * 2 < g && b * 2 < g)
        return 'g';
    if (b > 60 && r * 2 < b && g * 2 < b)
        return 'b';
    return '?';
}

inline char hue_at(const harness::Image &image, const harness::Pixel &p) {
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return '-';
    return hue(image.at(x, y));
}

inline std::string describe(const harness::Pixel &p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

inline std::string describe(const Pose &pose) {
    return "joints " + std::to_string(pose.joint1) + ", " + std::to_string(pose.joint2) + ", " +
           std::to_string(pose.joint3);
}

} // namespace robot_scene

#endif
