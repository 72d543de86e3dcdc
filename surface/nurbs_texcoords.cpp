/*
 * Supplies texture coordinates equal to the patch parameters: order-2 knots over the four corners
 * interpolate linearly, so parameter (0.25, 0.5) gets texture coordinate (0.25, 0.5).
 */
#include "nurbs.h"

#include <GL/gl.h>

const float nurbs_texcoord_points[2][2][2] = {
    {{0, 0}, {0, 1}},
    {{1, 0}, {1, 1}},
};

const float linear_knots[4] = {0, 0, 1, 1};

void draw_nurbs_texcoords()
{
    gluNurbsSurface(nurbs_object, 4, const_cast<float *>(linear_knots), 4,
                    const_cast<float *>(linear_knots), 4, 2,
                    const_cast<float *>(&nurbs_texcoord_points[0][0][0]), 2, 2,
                    GL_MAP2_TEXTURE_COORD_2);
}
