/*
 * Opens one viewer's window, runs its set-up once the window exists, binds its handlers and hands
 * control to the toolkit's main loop, whose result it returns.
 */
#include "frame.h"

int run_surface_viewer(const SurfaceViewer &viewer)
{
    toolkit_set_display_mode(TOOLKIT_DOUBLE | TOOLKIT_DEPTH);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window(viewer.title);
    viewer.init();
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, viewer.left_press);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, viewer.right_press);
    if (viewer.key_u)
        toolkit_register_key('u', viewer.key_u);
    toolkit_register_reshape(reshape_view);
    return toolkit_main_loop(viewer.display);
}
