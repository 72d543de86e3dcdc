// Brenquist's display lists: the robot below joint 1 recorded into three
// lists, recorded again after every change of joint 2 or joint 3.
#ifndef ROBOT_BRENQUIST_LISTS_H
#define ROBOT_BRENQUIST_LISTS_H

#include "toolkit.h"

// Fixed list names, never generated and never deleted.
extern const int robot_list; // 1: part 0, then the two links under one push
extern const int link1_list; // 2: joint 2 and part 1
extern const int link2_list; // 3: joint 3, part 2 and parts 3 to 6

// 1 while the lists must be recorded again before the next drawing.
extern unsigned char lists_dirty;

// Joint 2 and joint 3 handlers that also mark the lists stale.
void increase_joint2_mark_lists();
void decrease_joint2_mark_lists();
void increase_joint3_mark_lists(ToolkitMouseEvent *event);
void decrease_joint3_mark_lists(ToolkitMouseEvent *event);

// Records the three lists with the joint angles of this moment.
void build_robot_lists();

// Brenquist's display handler: records the lists if they are stale, then
// replays them under the joint-1 turn and swaps buffers.
void display_robot_lists();

#endif
