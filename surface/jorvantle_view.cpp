/*
 * Loads two evaluator maps, one for positions and one for texture coordinates, and draws both
 * through one mesh call.
 */
#include "control_points.h"
#include "frame.h"
#include "textures.h"
#include "views.h"

#include <GL/gl.h>

// Row by row in v, u inside a row: s = u and t = v at every parameter point.
const float surface_texcoord_points[2][2][2] = {
    {{0, 0}, {1, 0}},
    {{0, 1}, {1, 1}},
};

void init_textured_bezier_surface()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    // u steps 3 floats to the next point in a row and v steps 12 to the next row; order 4 makes
    // both directions cubic.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, 4, 0.0f, 1.0f, 12, 4,
            &surface_control_points[0][0][0]);
    make_checker_image();
    glMap2f(GL_MAP2_TEXTURE_COORD_2, 0.0f, 1.0f, 2, 2, 0.0f, 1.0f, 4, 2,
            &surface_texcoord_points[0][0][0]);
    glEnable(GL_MAP2_TEXTURE_COORD_2);
    glEnable(GL_MAP2_VERTEX_3);
    // Ten steps each way give grid indices 0 to 10, the range that the display's glEvalMesh2
    // walks.
    glMapGrid2f(10, 0.0f, 1.0f, 10, 0.0f, 1.0f);
    set_up_texture({3, GL_RGB, checker_image, static_cast<float>(GL_CLAMP),
                    static_cast<float>(GL_DECAL), nullptr});
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_FLAT);
}

void display_textured_bezier_surface()
{
    start_frame();
    glEvalMesh2(GL_FILL, 0, 10, 0, 10);
    end_frame();
}
