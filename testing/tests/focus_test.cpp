// Keys reach a program whose drawing area has the keyboard focus itself, as a
// window manager or a tool may arrange, not only through the window around it.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <string>

namespace {

class FocusOnDrawingArea : public ::testing::TestWithParam<std::string> {};

TEST_P(FocusOnDrawingArea, LeftArrowTurnsTheRobot) {
    harness::Running running(GetParam());
    ASSERT_NE(running.window, 0u) << running.program.output() << running.program.error_output();
    const harness::WindowId drawing_area = running.desktop.client_window(running.window);
    ASSERT_NE(drawing_area, running.window) << "the window has no drawing area of its own";
    running.desktop.focus(drawing_area);
    running.desktop.key("Left");
    EXPECT_TRUE(running.picture_changes()) << "the left arrow did not reach the program";
}

INSTANTIATE_TEST_SUITE_P(ArrowPrograms, FocusOnDrawingArea,
                         ::testing::Values("Talvimore", "Yulvenar"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
