// The auxiliary window toolkit: one OpenGL window per program, its handlers and
// its main loop, written on top of the Windows layer in platform/winapi.
#ifndef TOOLKIT_TOOLKIT_H
#define TOOLKIT_TOOLKIT_H

#include <cstdint>

// Display mode bits, combined with |.
enum : int {
    TOOLKIT_RGBA = 0,     // RGBA, single-buffered, no depth buffer
    TOOLKIT_DOUBLE = 2,   // adds the back buffer
    TOOLKIT_DEPTH = 32,   // adds a depth buffer
};

// Mouse buttons and mouse events for toolkit_register_mouse.
enum : int {
    TOOLKIT_LEFT_BUTTON = 1,
    TOOLKIT_RIGHT_BUTTON = 2,
    TOOLKIT_MIDDLE_BUTTON = 4,
    TOOLKIT_MOUSE_DOWN = 16,
    TOOLKIT_MOUSE_UP = 32,
    TOOLKIT_MOUSE_MOVE = 64,
};

// Key codes: the arrows whatever Shift or Control says, Escape, and letters and
// digits as the code of the typed character (case kept).
enum : int {
    TOOLKIT_KEY_ESCAPE = 27,
    TOOLKIT_KEY_LEFT = 37,
    TOOLKIT_KEY_UP = 38,
    TOOLKIT_KEY_RIGHT = 39,
    TOOLKIT_KEY_DOWN = 40,
};

// What a mouse handler receives: five 32-bit ints. x and y are client pixels
// counted from the top-left corner; `reserved` is left unset by mouse events.
struct ToolkitMouseEvent {
    std::int32_t kind;   // TOOLKIT_MOUSE_DOWN, _UP or _MOVE
    std::int32_t x;
    std::int32_t y;
    std::int32_t reserved;
    std::int32_t button; // TOOLKIT_LEFT_BUTTON, _RIGHT_BUTTON or _MIDDLE_BUTTON
};
static_assert(sizeof(ToolkitMouseEvent) == 5 * sizeof(std::int32_t), "five 32-bit ints");

using ToolkitKeyHandler = void (*)();
using ToolkitMouseHandler = void (*)(ToolkitMouseEvent *event);
using ToolkitReshapeHandler = void (*)(int width, int height);
using ToolkitDisplayHandler = void (*)();

// Set the display mode: the window opened next gets a pixel format of that kind.
void toolkit_set_display_mode(int mode);

// Set the window position (top-left corner on the screen) and client size.
void toolkit_set_window_position(int x, int y, int width, int height);

// Open the window with the given title. On return the window is shown, a
// rendering context for it is current, the clear colour is black, the current
// matrix is the model-view matrix holding the identity, and Escape is bound as
// the first key entry. Failures are reported in message boxes titled "Error";
// the result is nonzero when the window opened.
int toolkit_open_window(const char *title);

// Register a handler for a key code; several entries for one key all run, in
// the order of registration, for every press and every automatic repeat.
void toolkit_register_key(int key, ToolkitKeyHandler handler);

// Register a handler for one button and one event.
void toolkit_register_mouse(int button, int event, ToolkitMouseHandler handler);

// Register the reshape handler: called with the client size once before the
// main loop takes its first message, and after every size change.
void toolkit_register_reshape(ToolkitReshapeHandler handler);

// Run the main loop with the display handler; returns 0 once the window has
// been closed.
int toolkit_main_loop(ToolkitDisplayHandler display);

#endif
