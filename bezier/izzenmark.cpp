// Izzenmark: a cubic Bezier curve in white with its control points in red and
// its control polygon in green, in a single-buffered window.
#include "camera.h"
#include "curve.h"
#include "toolkit.h"

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main()
{
    toolkit_set_display_mode(TOOLKIT_RGBA);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Izzenmark");
    init_bezier_curve();
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_curve_with_controls);
}
