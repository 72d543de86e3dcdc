// Ostravel: the first three parts of the robot, single-buffered; the same
// keys and buttons as Talvimore turn the same three joints.
#include "camera.h"
#include "robot_display.h"
#include "robot_viewer.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

// The robot's frame up to part 2: no hand, and a flush instead of a swap.
void display_robot_three_parts()
{
    clear_robot_frame();
    set_robot_specular();
    begin_robot_base();
    begin_robot_upper_arm();
    begin_robot_forearm();
    end_robot_joints();
    glFlush();
}

int main(int, char **)
{
    return run_robot_viewer({TOOLKIT_RGBA | TOOLKIT_DEPTH, "Ostravel", display_robot_three_parts});
}
