// The joint handlers' arithmetic: steps of 10 with the truncating remainder.
#include <gtest/gtest.h>

#include "joints.h"

#include <functional>

namespace {

// Sets each joint's global angle, calls its handlers and compares the angle that results, running
// the same tests for all three joints. The table pairs an angle with its two handlers, and the
// fixture zeroes the angles before each test so that others() can count joints that moved without
// being asked. The event here only fills the pointer argument of the third joint's handlers.
ToolkitMouseEvent any_event{TOOLKIT_MOUSE_DOWN, 12, 34, 0, TOOLKIT_LEFT_BUTTON};

struct Joint {
    const char *name;
    int *angle;
    std::function<void()> increase, decrease;
};

void PrintTo(const Joint &c, std::ostream *out) { *out << c.name; }

// Must stay above the instantiation: ValuesIn copies the array during static initialisation, which
// follows the order of definition in the file.
const Joint joints[] = {
    {"Joint1", &joint1_angle, increase_joint1, decrease_joint1},
    {"Joint2", &joint2_angle, increase_joint2, decrease_joint2},
    {"Joint3", &joint3_angle, [] { increase_joint3(&any_event); },
     [] { decrease_joint3(&any_event); }},
};

class RobotJoint : public ::testing::TestWithParam<Joint> {
protected:
    void SetUp() override { joint1_angle = joint2_angle = joint3_angle = 0; }
    int others() const {
        int sum = 0;
        for (int *a : {&joint1_angle, &joint2_angle, &joint3_angle})
            if (a != GetParam().angle)
                sum += *a != 0;
        return sum;
    }
};

TEST_P(RobotJoint, StepsAndWrapsByTheTruncatingRemainder) {
    const Joint &j = GetParam();
    // The truncating remainder keeps the sign: -340 - 10 stays -350, where a floored one would
    // give 10, and -350 - 10 gives 0.
    struct Step {
        int from;
        bool up;
        int to;
    } steps[] = {
        {0, true, 10},     {0, false, -10},   {340, true, 350},  {350, true, 0},
        {-350, false, 0},  {-340, false, -350}, {-10, true, 0},  {10, false, 0},
        {-350, true, -340}, {350, false, 340},
    };
    for (const Step &s : steps) {
        *j.angle = s.from;
        (s.up ? j.increase : j.decrease)();
        EXPECT_EQ(*j.angle, s.to) << s.from << (s.up ? " + 10" : " - 10");
    }
    EXPECT_EQ(others(), 0) << "only its own joint turns";
}

TEST_P(RobotJoint, ThirtySixPressesComeRoundToZeroNeverThreeSixty) {
    const Joint &j = GetParam();
    for (const bool up : {true, false}) {
        *j.angle = 0;
        for (int press = 1; press <= 35; ++press) {
            (up ? j.increase : j.decrease)();
            EXPECT_EQ(*j.angle, (up ? 10 : -10) * press);
        }
        (up ? j.increase : j.decrease)();
        EXPECT_EQ(*j.angle, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Robot, RobotJoint, ::testing::ValuesIn(joints),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
