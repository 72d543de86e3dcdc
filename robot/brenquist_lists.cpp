// Brenquist's display lists and the handlers that keep them up to date.
#include "brenquist_lists.h"

#include "joints.h"
#include "robot_display.h"
#include "winapi.h"

#include <GL/gl.h>

const int robot_list = 1;
const int link1_list = 2;
const int link2_list = 3;

unsigned char lists_dirty = 1;

void increase_joint2_mark_lists()
{
    lists_dirty = 1;
    increase_joint2();
}

void decrease_joint2_mark_lists()
{
    lists_dirty = 1;
    decrease_joint2();
}

void increase_joint3_mark_lists(ToolkitMouseEvent *event)
{
    lists_dirty = 1;
    increase_joint3(event);
}

void decrease_joint3_mark_lists(ToolkitMouseEvent *event)
{
    lists_dirty = 1;
    decrease_joint3(event);
}

void build_robot_lists()
{
    // The links push and pop nothing: joint 2's turn stays in force while
    // link2_list runs, until robot_list's pop.
    glNewList(link1_list, GL_COMPILE);
    turn_joint2();
    set_robot_diffuse(robot_blue);
    draw_robot_part(1);
    glEndList();

    glNewList(link2_list, GL_COMPILE);
    begin_robot_forearm();
    draw_robot_hand();
    glEndList();

    glNewList(robot_list, GL_COMPILE);
    set_robot_specular();
    set_robot_diffuse(robot_red);
    set_robot_shininess();
    draw_robot_part(0);
    glPushMatrix();
    glCallList(link1_list);
    glCallList(link2_list);
    glPopMatrix();
    glEndList();
}

void display_robot_lists()
{
    if (lists_dirty == 1) {
        build_robot_lists();
        lists_dirty = 0;
    }
    clear_robot_frame();
    // Joint 1 stays outside the lists, so turning it never records them.
    glPushMatrix();
    turn_joint1();
    glCallList(robot_list);
    glPopMatrix();
    glFlush();
    SwapBuffers(wglGetCurrentDC());
}
