// Ulbrisset: the two-box arm as green wire outlines in perspective, every edge
// drawn, in a single-buffered window without a depth buffer.
#include "boxes.h"
#include "camera.h"
#include "toolkit.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

void display_wire_arm()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    draw_wire_box(upper_arm_vertices);
    draw_wire_box(lower_arm_vertices);
    glFlush();
}

int main(int, char **)
{
    toolkit_set_display_mode(TOOLKIT_RGBA);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Ulbrisset");
    init_flat_shading();
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_wire_arm);
}
