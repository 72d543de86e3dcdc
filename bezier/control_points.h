// The control points of the bicubic patch that the control-net programs and
// the evaluator mesh viewers draw.
#ifndef BEZIER_CONTROL_POINTS_H
#define BEZIER_CONTROL_POINTS_H

// Four rows of four points (x, y, z), stored row by row. The column runs along
// the evaluator's u direction and along x, the row along v and along y.
extern const float surface_control_points[4][4][3];

#endif
