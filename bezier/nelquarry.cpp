// Nelquarry: the bicubic Bezier patch of surface_control_points as a grid of
// iso-parameter curves, with its control points in red and its control net in
// green, in a single-buffered window.
#include "camera.h"
#include "control_points.h"
#include "patch.h"
#include "toolkit.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

const float (*const bezier_patch_table)[4][3] = surface_control_points;

void display_surface_with_controls()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    draw_iso_curve_grid();

    glPointSize(5.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    for (const auto &row : surface_control_points)
        for (const auto &point : row)
            glVertex3fv(point);
    glEnd();

    glColor3f(0.0f, 1.0f, 0.0f);
    draw_control_net();

    glFlush();
}

int main()
{
    toolkit_set_display_mode(TOOLKIT_RGBA);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Nelquarry");
    load_bezier_map();
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_surface_with_controls);
}
