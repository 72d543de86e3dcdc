// Izzenmark's cubic Bezier curve, drawn from the one-dimensional evaluator
// with its control points and control polygon.
#ifndef BEZIER_CURVE_H
#define BEZIER_CURVE_H

// The four control points (x, y, z) of the curve, in order.
extern const float bezier_curve_points[4][3];

// Black clear colour, the curve's evaluator map defined and enabled, flat
// shading. Called once after the window is open.
void init_bezier_curve();

// The display handler: the white curve of 21 samples, the red control points,
// the green control polygon over them, then a flush (single buffer).
void display_curve_with_controls();

#endif
