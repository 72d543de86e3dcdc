// Ostravel: the first three parts of the robot, single-buffered; the same
// keys and buttons as Talvimore turn the same three joints.
#include "camera.h"
#include "joints.h"
#include "lighting.h"
#include "model.h"
#include "robot_display.h"
#include "toolkit.h"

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
    read_robot_model("robot.dat");
    toolkit_set_display_mode(TOOLKIT_RGBA | TOOLKIT_DEPTH);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Ostravel");
    init_lighting();
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, increase_joint3);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, decrease_joint3);
    toolkit_register_key(TOOLKIT_KEY_LEFT, decrease_joint1);
    toolkit_register_key(TOOLKIT_KEY_RIGHT, increase_joint1);
    toolkit_register_key(TOOLKIT_KEY_UP, increase_joint2);
    toolkit_register_key(TOOLKIT_KEY_DOWN, decrease_joint2);
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_robot_three_parts);
}
