// The robot's three joint angles and the handlers that turn them.
#ifndef ROBOT_JOINTS_H
#define ROBOT_JOINTS_H

#include "toolkit.h"

// Degrees; each stays between -350 and 350.
extern int joint1_angle; // the whole robot about world z
extern int joint2_angle; // parts 1 to 6 about -y through the origin
extern int joint3_angle; // parts 2 to 6 about -y through (40, 0, 0)

// Degrees that one press adds or takes away.
constexpr int joint_step = 10;

// Key handlers: right and left arrow turn joint 1, up and down arrow joint 2.
void increase_joint1();
void decrease_joint1();
void increase_joint2();
void decrease_joint2();
// Mouse handlers (the event is ignored): left and right button turn joint 3.
void increase_joint3(ToolkitMouseEvent *event);
void decrease_joint3(ToolkitMouseEvent *event);

#endif
