/*
 * Hands four fixed control points to OpenGL's one-dimensional evaluator, which then computes the
 * curve's vertices at draw time. The display handler evaluates whatever map is enabled in the
 * current context, so init_bezier_curve has to run first.
 */
#include "curve.h"

#include "parameters.h"

#include <GL/gl.h>

const float bezier_curve_points[4][3] = {
    {0, 0, 0},
    {50, 0, 0},
    {50, 50, 0},
    {50, 50, 50},
};

void init_bezier_curve()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The stride 3 counts floats from one point to the next.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, 4, &bezier_curve_points[0][0]);
    glEnable(GL_MAP1_VERTEX_3);
    glShadeModel(GL_FLAT);
}

void display_curve_with_controls()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < curve_sample_count; ++j)
        glEvalCoord1f(curve_sample_parameter(j));
    glEnd();

    glPointSize(5.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    for (const auto &point : bezier_curve_points)
        glVertex3fv(point);
    glEnd();

    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    for (const auto &point : bezier_curve_points)
        glVertex3fv(point);
    glEnd();

    glFlush();
}
