/*
 * Loads the patch into a bicubic evaluator map once, then draws it as a filled mesh in every
 * frame.
 */
#include "control_points.h"
#include "frame.h"
#include "lighting.h"
#include "views.h"

#include <GL/gl.h>

void init_bezier_surface()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    // Strides count floats: 3 to the next point in u, 12 to the next row of four in v.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, 4, 0.0f, 1.0f, 12, 4,
            &surface_control_points[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    glEnable(GL_AUTO_NORMAL);
    glMapGrid2f(10, 0.0f, 1.0f, 10, 0.0f, 1.0f);
    init_surface_lighting();
}

void display_bezier_surface()
{
    start_frame();
    draw_light_marker();
    glEvalMesh2(GL_FILL, 0, 10, 0, 10);
    end_frame();
}
