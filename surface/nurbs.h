// The bicubic patch as the NURBS viewers hand it to the GLU NURBS renderer:
// the renderer object, the control points and knots, the patch itself, its
// texture-coordinate surface and the two trim loops that cut a hole into it.
#ifndef SURFACE_NURBS_H
#define SURFACE_NURBS_H

#include <GL/glu.h>

// Created once by create_nurbs_renderer, never deleted.
extern GLUnurbsObj *nurbs_object;

// 4 x 4 points (x, y, z): the first index along s and x, the second along t
// and y (s stride 12 floats, t stride 3).
extern const float nurbs_control_points[4][4][3];
// Order-4 knot vector of the patch in both directions and of the cubic trims.
extern const float cubic_knots[8];

// Texture coordinates (s, t) at the patch's parameters (s, t): 2 x 2 points,
// s stride 4 floats, t stride 2, with the order-2 knots linear_knots.
extern const float nurbs_texcoord_points[2][2][2];
extern const float linear_knots[4];

// The trim loops in the parameter square: the outer one, four straight cubic
// pieces counter-clockwise along the square's edges, keeps the whole patch;
// the inner one, a cubic arc and a polyline running clockwise, cuts the hole.
extern const float outer_trim_points[4][4][2];
extern const float inner_trim_curve_points[4][2];
extern const float inner_trim_polyline_points[4][2];

// Creates nurbs_object with a sampling tolerance of 30 pixels and filled
// display. When no renderer can be had, says so on standard error and ends
// the program with status 1.
void create_nurbs_renderer();

// The patch: one gluNurbsSurface of order 4 in s and t. Call between
// gluBeginSurface and gluEndSurface.
void draw_nurbs_patch();
// The texture-coordinate surface, linear in both directions; after the patch.
void draw_nurbs_texcoords();
// Both trim loops, outer first; after the surfaces.
void draw_trim_loops();

#endif
