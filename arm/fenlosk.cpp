// Fenlosk: the two-box arm unlit, each box in one flat colour, in a
// single-buffered window with a depth buffer.
#include "boxes.h"
#include "camera.h"
#include "toolkit.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

void init_flat_depth()
{
    glShadeModel(GL_FLAT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

void display_coloured_arm()
{
    static const float red[3] = {1.0f, 0.0f, 0.0f};
    static const float blue[3] = {0.0f, 0.0f, 1.0f};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_coloured_box(upper_arm_vertices, red);
    draw_coloured_box(lower_arm_vertices, blue);
    glFlush();
}

int main(int, char **)
{
    toolkit_set_display_mode(TOOLKIT_RGBA | TOOLKIT_DEPTH);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Fenlosk");
    init_flat_depth();
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_coloured_arm);
}
