// The bicubic Bezier patch as the control-net programs draw it: the evaluator
// map loaded from the program's patch table, the grid of iso-parameter curves
// that the evaluator turns it into, and the net through its control points.
#ifndef BEZIER_PATCH_H
#define BEZIER_PATCH_H

// The program's patch table: four rows of four points (x, y, z), stored row
// by row, the column along u and the row along v. Every program that links
// these routines defines it, pointing at its own table.
extern const float (*const bezier_patch_table)[4][3];

// Defines and enables the bicubic evaluator map from the program's patch
// table, with a black clear colour and flat shading. The evaluator keeps its
// own copy of the points: call again after the table changed.
void load_bezier_map();

// Seven u-curves and seven v-curves through the loaded map, alternating, each
// one line strip of 21 evaluated points.
void draw_iso_curve_grid();

// For each k = 0..3 a line strip through row k, then one through column k.
void draw_control_net();

#endif
