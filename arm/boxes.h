// The fixed two-box arm that all four arm programs draw, and the drawers they
// share: lit faces, flat-coloured faces and wire outlines.
#ifndef ARM_BOXES_H
#define ARM_BOXES_H

// Eight corners per box, (x, y, z) in world units. Corners 0 to 3 lie at the
// box's smaller z, in the order (smallest x, smallest y), (smallest x, largest y),
// (largest x, largest y), (largest x, smallest y); corner i + 4 lies straight
// above corner i. Every drawer relies on this order.
extern const float upper_arm_vertices[8][3];
extern const float lower_arm_vertices[8][3];

// The six faces of a box, each four corner indices counter-clockwise as seen
// from outside, so that (p2 - p1) x (p0 - p1) points outwards.
extern const int box_face_indices[6][4];

// The six faces as lit polygons, one outward unit normal per face.
void draw_lit_box(const float vertices[8][3]);

// The six faces in one colour (red, green, blue), without normals.
void draw_coloured_box(const float vertices[8][3], const float colour[3]);

// The twelve edges in the current colour: the bottom and top rectangles as
// closed line strips, then the four upright edges as one set of lines.
void draw_wire_box(const float vertices[8][3]);

// The wire programs' one-time set-up: flat shading, nothing else.
void init_flat_shading();

#endif
