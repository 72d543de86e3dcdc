// A toolkit program for the tests: it prints one line for every call that
// its handlers receive, so that a test can see what the toolkit did.
//
// TOOLKIT_PROBE_MODE sets the display mode (default 34). The window is opened
// at (0, 0) with a 400 x 400 client area, or where TOOLKIT_PROBE_PLACE
// ("x y width height") says, with the title "ToolkitProbe". Every
// paint clears to a colour that tells how many key and mouse handlers have
// run (red while none has, then green, then blue, cycling), so a test can
// also see the paints on the screen.
#include "toolkit.h"
#include "winapi.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

int mode = TOOLKIT_DOUBLE | TOOLKIT_DEPTH;
int handled = 0;
int paints = 0;

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

void key_u_first() { ++handled; say("key 117 first"); }
void key_u_second() { ++handled; say("key 117 second"); }
void key_y() { ++handled; say("key 121"); }
void key_upper_u() { ++handled; say("key 85"); }
void key_left() { ++handled; say("key 37"); }
void key_up() { ++handled; say("key 38"); }
void key_right() { ++handled; say("key 39"); }
void key_down() { ++handled; say("key 40"); }

void mouse(ToolkitMouseEvent *e) {
    ++handled;
    say("mouse button %d event %d x %d y %d", e->button, e->kind, e->x, e->y);
}

void reshape(int width, int height) { say("reshape %d %d", width, height); }

void display() {
    ++paints;
    say("display %d", paints);
    static const float colours[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const float *c = handled == 0 ? colours[1] : colours[handled % 3];
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    if (mode & TOOLKIT_DOUBLE)
        SwapBuffers(wglGetCurrentDC());
}

void at_exit() { say("exit processing ran"); }

} // namespace

int main() {
    if (const char *m = std::getenv("TOOLKIT_PROBE_MODE"))
        mode = std::atoi(m);
    std::atexit(at_exit);

    toolkit_set_display_mode(mode);
    int x = 0, y = 0, width = 400, height = 400;
    if (const char *p = std::getenv("TOOLKIT_PROBE_PLACE"))
        std::sscanf(p, "%d %d %d %d", &x, &y, &width, &height);
    toolkit_set_window_position(x, y, width, height);
    int opened = toolkit_open_window("ToolkitProbe");
    GLfloat clear[4] = {-1, -1, -1, -1};
    GLint matrix_mode = 0;
    GLfloat modelview[16] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    bool identity = true;
    for (int i = 0; i < 16; ++i)
        if (modelview[i] != ((i % 5 == 0) ? 1.0f : 0.0f))
            identity = false;
    say("open %d context %d clear %g %g %g %g modelview %s identity %s", opened,
        wglGetCurrentContext() != nullptr, clear[0], clear[1], clear[2], clear[3],
        matrix_mode == GL_MODELVIEW ? "current" : "not current", identity ? "yes" : "no");

    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_DOWN, mouse);
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_UP, mouse);
    toolkit_register_mouse(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_MOVE, mouse);
    toolkit_register_mouse(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_DOWN, mouse);
    toolkit_register_key(117, key_u_first);
    toolkit_register_key(TOOLKIT_KEY_LEFT, key_left);
    toolkit_register_key(TOOLKIT_KEY_RIGHT, key_right);
    toolkit_register_key(TOOLKIT_KEY_UP, key_up);
    toolkit_register_key(TOOLKIT_KEY_DOWN, key_down);
    toolkit_register_key(121, key_y);
    toolkit_register_key(85, key_upper_u);
    toolkit_register_key(117, key_u_second);
    toolkit_register_reshape(reshape);
    say("main loop");
    int result = toolkit_main_loop(display);
    say("main loop returned %d", result);
    return result;
}
