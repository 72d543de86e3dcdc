// An OpenGL context for unit tests: its own server, an unmapped window as
// drawable (its back buffer is private to the client, so drawing into it and
// reading it back works without ever showing it), and a compatibility context
// current on the calling thread.
#include "harness.h"
#include "process_util.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <stdexcept>

namespace harness {

// Zero or null in a field means that resource was not created, which lets tear_down handle a
// half-built state.
struct GlTestContext::State {
    Display *display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXWindow glx_window = 0;
    GLXContext context = nullptr;
};

namespace {

// Releases whatever exists, roughly in reverse order of creation. The context is unbound first,
// because GLX puts off destroying a context that is still current. The GLX window goes before the
// X window it wraps, and the connection closes last since every other call needs it.
void tear_down(Display *display, Window window, Colormap colormap,
               GLXWindow glx_window, GLXContext context) {
    if (!display)
        return;
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context)
        glXDestroyContext(display, context);
    if (glx_window)
        glXDestroyWindow(display, glx_window);
    if (window)
        XDestroyWindow(display, window);
    if (colormap)
        XFreeColormap(display, colormap);
    XCloseDisplay(display);
}

} // namespace

// The server member is constructed before this body runs, so its display name is ready to open.
// Each step stores its result in the state at once, so that a later failure can release it.
GlTestContext::GlTestContext(int width, int height) : state_(new State) {
    State &s = *state_;
    // A constructor that throws gets no destructor call, so the cleanup happens here. It always
    // throws, so the code after each check can rely on the resource being there.
    auto fail = [&](const char *what) {
        tear_down(s.display, s.window, s.colormap, s.glx_window, s.context);
        delete state_;
        state_ = nullptr;
        throw std::runtime_error(std::string("GlTestContext: ") + what);
    };
    s.display = XOpenDisplay(server_.display_name().c_str());
    if (!s.display)
        fail("cannot open the test display");
    const int attributes[] = {GLX_X_RENDERABLE, True,
                              GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                              GLX_RED_SIZE, 8,
                              GLX_GREEN_SIZE, 8,
                              GLX_BLUE_SIZE, 8,
                              GLX_DEPTH_SIZE, 24,
                              GLX_DOUBLEBUFFER, True,
                              None};
    int count = 0;
    GLXFBConfig *configs =
        glXChooseFBConfig(s.display, DefaultScreen(s.display), attributes, &count);
    if (!configs || count == 0)
        fail("no RGBA double-buffered configuration with a depth buffer");
    // GLX sorts the matches by its own preference rules, so the first is taken. The sizes asked
    // for are minimums. Freeing the array leaves the copied handle valid.
    GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo *visual = glXGetVisualFromFBConfig(s.display, config);
    if (!visual)
        fail("configuration without a visual");
    Window root = RootWindow(s.display, visual->screen);
    s.colormap = XCreateColormap(s.display, root, visual->visual, AllocNone);
    XSetWindowAttributes wa{};
    // The chosen visual may differ from the root window's. X then refuses the window with BadMatch
    // unless it gets a colormap of that visual and an explicit border pixel instead of the
    // inherited ones.
    wa.colormap = s.colormap;
    wa.border_pixel = 0;
    s.window = XCreateWindow(s.display, root, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, visual->depth, InputOutput,
                             visual->visual, CWColormap | CWBorderPixel, &wa);
    XFree(visual);
    if (!s.window)
        fail("cannot create the window");
    s.glx_window = glXCreateWindow(s.display, config, s.window, nullptr);
    if (!s.glx_window)
        fail("cannot create the GLX window");
    s.context = glXCreateNewContext(s.display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!s.context)
        fail("cannot create a rendering context");
    // The same GLX window serves for drawing and for reading, so glReadPixels sees what a test has
    // drawn.
    if (!glXMakeContextCurrent(s.display, s.glx_window, s.glx_window, s.context))
        fail("cannot make the context current");
    detail::keep_dri_driver_loaded();
    glViewport(0, 0, width, height);
}

// Runs before the server member is destroyed, so the connection closes while the server is still
// up. Destroy the object on the thread that created it: unbinding affects only the calling
// thread's context.
GlTestContext::~GlTestContext() {
    if (!state_)
        return;
    tear_down(state_->display, state_->window, state_->colormap, state_->glx_window,
              state_->context);
    delete state_;
}

} // namespace harness
