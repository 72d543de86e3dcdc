#include "joints.h"

int joint1_angle = 0;
int joint2_angle = 0;
int joint3_angle = 0;

// C++'s remainder truncates and keeps the dividend's sign: 350 + 10 gives 0,
// 0 - 10 gives -10 and -350 - 10 gives 0 again.
void increase_joint1() { joint1_angle = (joint1_angle + joint_step) % 360; }
void decrease_joint1() { joint1_angle = (joint1_angle - joint_step) % 360; }
void increase_joint2() { joint2_angle = (joint2_angle + joint_step) % 360; }
void decrease_joint2() { joint2_angle = (joint2_angle - joint_step) % 360; }
void increase_joint3(ToolkitMouseEvent *) { joint3_angle = (joint3_angle + joint_step) % 360; }
void decrease_joint3(ToolkitMouseEvent *) { joint3_angle = (joint3_angle - joint_step) % 360; }
