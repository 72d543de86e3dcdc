// The start-up that every robot viewer on the toolkit runs: the model before
// any window, the window, the lights, the joint handlers, the camera as the
// reshape handler and the main loop with the viewer's display.
#ifndef ROBOT_ROBOT_VIEWER_H
#define ROBOT_ROBOT_VIEWER_H

#include "joints.h"
#include "toolkit.h"

struct RobotViewer {
    int display_mode;
    const char *title;
    ToolkitDisplayHandler display;
    // Joint 3 on the left and right button, joint 2 on the up and down arrow;
    // a viewer that must notice those turns puts its own handlers here.
    ToolkitMouseHandler joint3_up = increase_joint3;
    ToolkitMouseHandler joint3_down = decrease_joint3;
    ToolkitKeyHandler joint2_up = increase_joint2;
    ToolkitKeyHandler joint2_down = decrease_joint2;
};

// Reads robot.dat (ending the program when it cannot be used), opens the
// window and runs the main loop; returns the loop's result.
int run_robot_viewer(const RobotViewer &viewer);

#endif
