// The frame shared by the eight surface viewers: the scene angles and their
// turn handlers, the reshape handler with the camera's up vector, the steps
// that begin and end every display, and the main routine every viewer runs.
#ifndef SURFACE_FRAME_H
#define SURFACE_FRAME_H

#include "toolkit.h"

// The camera pair; every program defines its own, (200, 100, 100) looking at
// the origin in all the surface viewers.
extern const double camera_eye[3];
extern const double camera_centre[3];

// Degrees that every turn handler adds.
constexpr int angle_step = 15;

// The scene's turn about z (first rotation after the look-at) and about y
// (second rotation); always 0, 15, ..., 345.
extern int scene_z_angle;
extern int scene_y_angle;

// Up vector of the look-at: zero until the first reshape, then the world's +z
// made perpendicular to the line of sight, of unit length.
extern double camera_up[3];

// Mouse handler (right button): scene_z_angle + angle_step, modulo 360.
void turn_scene_z(ToolkitMouseEvent *event);
// Mouse handler (left button of the unlit viewers): scene_y_angle + angle_step,
// modulo 360.
void turn_scene_y_by_mouse(ToolkitMouseEvent *event);

// Reshape handler of every surface viewer: viewport over the client area,
// perspective of 30 degrees between 10 and 1000, identity model-view, and
// camera_up computed again.
void reshape_view(int width, int height);

// First steps of every display: clear colour and depth, look-at with
// camera_up, then the scene turns about z and about y.
void start_frame();

// Last steps of every display: flush and swap the current device context.
void end_frame();

// One viewer's row of the main routine. key_u is null in the unlit viewers,
// which bind no key.
struct SurfaceViewer {
    const char *title;
    void (*init)();
    ToolkitMouseHandler left_press;
    ToolkitMouseHandler right_press;
    ToolkitKeyHandler key_u;
    ToolkitDisplayHandler display;
};

// Opens the 400 x 400 double-buffered window with a depth buffer, runs the
// init, binds the handlers of the row and reshape_view, and runs the main
// loop with the row's display; returns what the loop returns.
int run_surface_viewer(const SurfaceViewer &viewer);

#endif
