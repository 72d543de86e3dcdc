/*
 * Feeds the program's patch table to OpenGL's two-dimensional evaluator and draws from it. The
 * grid needs load_bezier_map first, while the net reads the table directly.
 */
#include "patch.h"

#include "parameters.h"

#include <GL/gl.h>

void load_bezier_map()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Strides count floats: 3 from column to column, 12 from row to row, so point (2, 1) starts at
    // float 2 * 12 + 3 = 27.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, 4, 0.0f, 1.0f, 12, 4, &bezier_patch_table[0][0][0]);
    glEnable(GL_MAP2_VERTEX_3);
    glShadeModel(GL_FLAT);
}

void draw_iso_curve_grid()
{
    for (int i = 0; i < iso_curve_count; ++i) {
        const float t = iso_curve_parameter(i);
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < curve_sample_count; ++j)
            glEvalCoord2f(t, curve_sample_parameter(j));
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < curve_sample_count; ++j)
            glEvalCoord2f(curve_sample_parameter(j), t);
        glEnd();
    }
}

void draw_control_net()
{
    for (int k = 0; k < 4; ++k) {
        glBegin(GL_LINE_STRIP);
        for (int column = 0; column < 4; ++column)
            glVertex3fv(bezier_patch_table[k][column]);
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int row = 0; row < 4; ++row)
            glVertex3fv(bezier_patch_table[row][k]);
        glEnd();
    }
}
