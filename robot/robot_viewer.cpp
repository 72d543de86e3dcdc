/*
 * Joins the steps common to the viewers with the display and handlers each one supplies, then
 * hands control to the toolkit's loop.
 */
#include "robot_viewer.h"

#include "camera.h"
#include "lighting.h"
#include "model.h"

int run_robot_viewer(const RobotViewer &viewer)
{
    // An unusable file ends the program here, before a window opens.
    read_robot_model("robot.dat");
    toolkit_set_display_mode(viewer.display_mode);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window(viewer.title);
    // The model-view matrix is still the identity: the lights stay in eye space.
    init_lighting();
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, viewer.joint3_up);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, viewer.joint3_down);
    // Fixed for every viewer, since turning joint 1 leaves recorded lists valid.
    toolkit_register_key(TOOLKIT_KEY_LEFT, decrease_joint1);
    toolkit_register_key(TOOLKIT_KEY_RIGHT, increase_joint1);
    toolkit_register_key(TOOLKIT_KEY_UP, viewer.joint2_up);
    toolkit_register_key(TOOLKIT_KEY_DOWN, viewer.joint2_down);
    // Loads the camera matrix that draw_robot later restores after each frame.
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(viewer.display);
}
