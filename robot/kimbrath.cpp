// Kimbrath: parts 0 and 1 of the robot, single-buffered, with part 1 turned
// about the joint-2 axis as joint 1 has turned it, computed from the sine and
// cosine of the joint-1 angle instead of nesting the two turns.
#include "camera.h"
#include "joints.h"
#include "robot_display.h"
#include "robot_viewer.h"

#include <GL/gl.h>

#include <cmath>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

// Degrees to radians with pi cut to eight digits, 3.1415926 / 180.
constexpr double degrees_to_radians = 0.017453292222222222;

void display_robot_turned_axis()
{
    clear_robot_frame();
    set_robot_specular();
    begin_robot_base();
    glPopMatrix();

    const double r = joint1_angle * degrees_to_radians;
    const double s = std::sin(r);
    const double c = std::cos(r);

    // Issued axis turn first: part 1 is turned by joint 1 about +z, then by
    // joint 2 about (0, -1, 0) as joint 1 has turned it.
    glPushMatrix();
    glRotatef(static_cast<float>(joint2_angle), static_cast<float>(s), static_cast<float>(-c),
              0.0f);
    turn_joint1();
    set_robot_diffuse(robot_blue);
    draw_robot_part(1);
    glPopMatrix();
    glFlush();
}

int main(int, char **)
{
    // Joint 3 turns as everywhere, but this display never reads it.
    return run_robot_viewer({TOOLKIT_RGBA | TOOLKIT_DEPTH, "Kimbrath", display_robot_turned_axis});
}
