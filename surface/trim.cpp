/*
 * Trims the NURBS surface being defined to the unit square less a hole, using two closed loops in
 * parameter space; it belongs between gluBeginSurface and gluEndSurface.
 */
#include "nurbs.h"

// Counter-clockwise, which keeps the inside; each piece starts where the one before ended.
const float outer_trim_points[4][4][2] = {
    {{0.0f, 0.0f}, {0.3333f, 0.0f}, {0.6667f, 0.0f}, {1.0f, 0.0f}},
    {{1.0f, 0.0f}, {1.0f, 0.3333f}, {1.0f, 0.6667f}, {1.0f, 1.0f}},
    {{1.0f, 1.0f}, {0.6667f, 1.0f}, {0.3333f, 1.0f}, {0.0f, 1.0f}},
    {{0.0f, 1.0f}, {0.0f, 0.6667f}, {0.0f, 0.3333f}, {0.0f, 0.0f}},
};

const float inner_trim_curve_points[4][2] = {
    {0.4f, 0.5f}, {0.4f, 0.8f}, {0.9f, 0.8f}, {0.9f, 0.5f}};

// Runs from the curve's end (0.9, 0.5) back to its start (0.4, 0.5), closing a clockwise loop,
// which cuts the hole.
const float inner_trim_polyline_points[4][2] = {
    {0.9f, 0.5f}, {0.6f, 0.3f}, {0.5f, 0.3f}, {0.4f, 0.5f}};

void draw_trim_loops()
{
    float *knots = const_cast<float *>(cubic_knots);

    gluBeginTrim(nurbs_object);
    for (const auto &piece : outer_trim_points)
        gluNurbsCurve(nurbs_object, 8, knots, 2, const_cast<float *>(&piece[0][0]), 4,
                      GLU_MAP1_TRIM_2);
    gluEndTrim(nurbs_object);

    gluBeginTrim(nurbs_object);
    gluNurbsCurve(nurbs_object, 8, knots, 2, const_cast<float *>(&inner_trim_curve_points[0][0]),
                  4, GLU_MAP1_TRIM_2);
    gluPwlCurve(nurbs_object, 4, const_cast<float *>(&inner_trim_polyline_points[0][0]), 2,
                GLU_MAP1_TRIM_2);
    gluEndTrim(nurbs_object);
}
