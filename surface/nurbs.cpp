/*
 * Creates the GLU renderer and feeds it the bicubic patch. create_nurbs_renderer has to succeed
 * before draw_nurbs_patch can use nurbs_object.
 */
#include "nurbs.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

GLUnurbsObj *nurbs_object = nullptr;

// The corner at (30, -30) lies at z = -20 and the other three at -10, so the patch is not
// symmetric.
const float nurbs_control_points[4][4][3] = {
    {{-30, -30, -10}, {-30, -10, 0}, {-30, 10, 0}, {-30, 30, -10}},
    {{-10, -30, 0}, {-10, -10, 20}, {-10, 10, 20}, {-10, 30, 0}},
    {{10, -30, 0}, {10, -10, 20}, {10, 10, 20}, {10, 30, 0}},
    {{30, -30, -20}, {30, -10, 0}, {30, 10, 0}, {30, 30, -10}},
};

// Four equal knots at each end make the patch a single Bezier piece that passes through its corner
// points.
const float cubic_knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};

void create_nurbs_renderer()
{
    // A second call overwrites the pointer without deleting the earlier renderer; the caller has
    // to do that first.
    nurbs_object = gluNewNurbsRenderer();
    if (!nurbs_object) {
        std::fputs("cannot create the GLU NURBS renderer\n", stderr);
        std::exit(1);
    }
    // The property call takes its value as a float, enumerants included.
    gluNurbsProperty(nurbs_object, GLU_SAMPLING_TOLERANCE, 30.0f);
    gluNurbsProperty(nurbs_object, GLU_DISPLAY_MODE, static_cast<float>(GLU_FILL));
}

void draw_nurbs_patch()
{
    gluNurbsSurface(nurbs_object, 8, const_cast<float *>(cubic_knots), 8,
                    const_cast<float *>(cubic_knots), 12, 3,
                    const_cast<float *>(&nurbs_control_points[0][0][0]), 4, 4, GL_MAP2_VERTEX_3);
}
