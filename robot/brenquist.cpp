// Brenquist: Talvimore's robot drawn through display lists, in a
// double-buffered window; the same keys and buttons turn the same joints.
#include "camera.h"
#include "joints.h"
#include "lighting.h"
#include "model.h"
#include "brenquist_lists.h"
#include "toolkit.h"

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main(int, char **)
{
    read_robot_model("robot.dat");
    toolkit_set_display_mode(TOOLKIT_RGBA | TOOLKIT_DOUBLE | TOOLKIT_DEPTH);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Brenquist");
    init_lighting();
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, increase_joint3_mark_lists);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, decrease_joint3_mark_lists);
    toolkit_register_key(TOOLKIT_KEY_LEFT, decrease_joint1);
    toolkit_register_key(TOOLKIT_KEY_RIGHT, increase_joint1);
    toolkit_register_key(TOOLKIT_KEY_UP, increase_joint2_mark_lists);
    toolkit_register_key(TOOLKIT_KEY_DOWN, decrease_joint2_mark_lists);
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_robot_lists);
}
