// Dravellis: an editor for the sixteen control points of a Bezier patch. The
// left button picks a point, the arrows, y and the right button move it.
#include "camera.h"
#include "editor.h"
#include "patch.h"
#include "toolkit.h"

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main()
{
    toolkit_set_display_mode(TOOLKIT_DOUBLE);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Dravellis");
    load_bezier_map();
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, pick_control_point);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, move_selected_y_minus);
    toolkit_register_key(TOOLKIT_KEY_LEFT, move_selected_x_plus);
    toolkit_register_key(TOOLKIT_KEY_RIGHT, move_selected_x_minus);
    toolkit_register_key('y', move_selected_y_plus);
    toolkit_register_key(TOOLKIT_KEY_UP, move_selected_z_plus);
    toolkit_register_key(TOOLKIT_KEY_DOWN, move_selected_z_minus);
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_editable_surface);
}
