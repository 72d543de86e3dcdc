// Dravellis' control-point editor: sixteen writable control points, the one
// selected by a pick in selection mode, and the handlers that move it.
#ifndef BEZIER_EDITOR_H
#define BEZIER_EDITOR_H

#include "toolkit.h"

#include <cstdint>

// The patch being edited, in the layout of surface_control_points; at start a
// flat grid, point (r, c) = (-30 + 20c, -30 + 20r, 0). It is this program's
// patch table for load_bezier_map.
extern float editable_bezier_points[4][4][3];

// The selected control point, (0, 0) at start; changed only by a pick.
extern std::int32_t selected_row;
extern std::int32_t selected_column;

// What one move adds to or takes from a coordinate.
constexpr double move_step = 5.0;

// Words of the pick's selection buffer.
constexpr int selection_buffer_size = 512;

// The display handler, also called by the pick and the moves: the white grid,
// the points in blue with the selected one in red, the green net, then a flush
// and a swap of the buffers.
void display_editable_surface();

// Left button press: picks the control point within 3 pixels of the cursor.
void pick_control_point(ToolkitMouseEvent *event);

// Reads `hits` five-word hit records (names row and column) from the buffer and
// selects the one with the smallest minimum depth; an earlier record wins a tie
// and no hit (or -1, an overflow) keeps the selection. Then reloads the map and
// draws.
void select_nearest_hit(std::int32_t hits, const std::uint32_t *buffer);

// The moves of the selected point by move_step; each reloads the map and draws.
void move_selected_x_plus();                             // left arrow
void move_selected_x_minus();                            // right arrow
void move_selected_y_plus();                             // y
void move_selected_y_minus(ToolkitMouseEvent *event);    // right button
void move_selected_z_plus();                             // up arrow
void move_selected_z_minus();                            // down arrow

#endif
