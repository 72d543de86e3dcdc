// Finding, driving and reading windows on a test's server, as a user would:
// XTest for the keyboard and mouse, XGetImage for the pixels.
#include "harness.h"
#include "process_util.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

namespace harness {

namespace {

// Windows come and go under the harness's feet (a program ends while we look
// at it); Xlib's default handler would end the test process, so errors are
// counted instead and each request that may fail checks the count.
int g_x_errors = 0;
// Xlib ignores a handler's return value; returning at all is what keeps the process alive. The
// handler holds for the whole process, so all Desktops in one process share this counter.
int count_error(Display *, XErrorEvent *) {
    ++g_x_errors;
    return 0;
}

// Every call of the desktop ends in a round trip (a trap's check or XSync),
// so no earlier request's error can still be on its way when a trap starts.
class ErrorTrap {
public:
    // Only notes the count, without a round trip, so errors already counted before the trap starts
    // are not charged to it.
    explicit ErrorTrap(Display *d) : display_(d), before_(g_x_errors) {}
    // Errors arrive asynchronously, even for requests that seemed to succeed. The sync makes the
    // server answer everything sent so far, so the count is final when compared. Callers that only
    // want that round trip drop the result.
    bool failed() {
        XSync(display_, False);
        return g_x_errors != before_;
    }

private:
    Display *display_;
    int before_;
};

// The shift that brings a channel mask down to bit 0: 0xF800 gives 11. A mask of 0 gives 0 instead
// of looping for ever.
int low_bit(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of `bits` bits scaled to 0..255 the usual way (full scale to 255).
std::uint8_t scale_channel(unsigned long value, int bits) {
    // A mask without bits has no channel to read, and would make max 0 and the division below
    // fail.
    if (bits <= 0)
        return 0;
    // Wider channels keep their top eight bits: 1023 in 10 bits is shifted by 2 and gives 255.
    if (bits >= 8)
        return static_cast<std::uint8_t>(value >> (bits - 8));
    // Adding max / 2 rounds to nearest. With 5 bits max is 31: the value 31 gives (7905 + 15) / 31
    // = 255, and 16 gives (4080 + 15) / 31 = 132.
    unsigned long max = (1ul << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// The width of a channel from its mask, 5 for 0xF800; with low_bit it describes a contiguous mask
// completely.
int bit_count(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1)
        n += static_cast<int>(mask & 1);
    return n;
}

} // namespace

// One connection to the server and all that is remembered between calls. The helpers below treat a
// window that has vanished as an ordinary result: they trap the error and return an empty value, 0
// or false.
struct Desktop::State {
    Display *display = nullptr;
    Window root = 0;
    int screen = 0;
    // The window wait_for found last; ensure_focus gives it the keyboard when no window has been
    // focused yet.
    Window last_found = 0;
    // The last window passed to focus, not necessarily the one the server has the focus on now;
    // input_focus asks the server.
    Window focused = 0;
    // Atoms stay the same for the life of the server, so each name costs one round trip per
    // connection.
    std::map<std::string, Atom> atoms;

    // Reading pixels through shared memory spares the copy through the
    // socket; one image is kept for the size and visual read last.
    bool shm_usable = false;
    // Must outlive shm_image: Xlib's image refers to this structure, and the detach needs it
    // again.
    XShmSegmentInfo shm{};
    XImage *shm_image = nullptr;
    // The key of the kept image; a difference in any of the four makes shm_image_for build a new
    // one.
    int shm_width = 0, shm_height = 0, shm_depth = 0;
    Visual *shm_visual = nullptr;

    // Needs the display still open, so the destructor calls it before XCloseDisplay.
    void drop_shm_image() {
        if (!shm_image)
            return;
        // The server lets go first, and the sync makes sure it has done so before this side unmaps
        // the segment. For a shared-memory image XDestroyImage frees the image structure but not
        // the pixels, which leaves them to shmdt.
        XShmDetach(display, &shm);
        XSync(display, False);
        XDestroyImage(shm_image);
        shmdt(shm.shmaddr);
        shm_image = nullptr;
    }

    // Returns the kept image when it fits the window, otherwise builds one. Null sends capture to
    // XGetImage. State owns the result, so the caller must not destroy it, and its pixels are
    // overwritten by the next capture that uses it.
    XImage *shm_image_for(const XWindowAttributes &a) {
        if (!shm_usable)
            return nullptr;
        if (shm_image && shm_width == a.width && shm_height == a.height &&
            shm_depth == a.depth && shm_visual == a.visual)
            return shm_image;
        // The old image has to go before XShmCreateImage, which is handed the same shm structure
        // that the detach still needs.
        drop_shm_image();
        XImage *xi = XShmCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap,
                                     nullptr, &shm, static_cast<unsigned>(a.width),
                                     static_cast<unsigned>(a.height));
        // Only this capture goes without shared memory here; shm_usable stays set, so the next one
        // tries again.
        if (!xi)
            return nullptr;
        // The size comes from the stride Xlib chose, since rows may be padded beyond width times
        // pixel size. Only this user may open the segment.
        shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(xi->bytes_per_line) * xi->height,
                           IPC_CREAT | 0600);
        if (shm.shmid < 0) {
            XDestroyImage(xi);
            // No segment now means no further attempts: every later capture goes through the
            // socket.
            shm_usable = false;
            return nullptr;
        }
        shm.shmaddr = xi->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
        // The server has to write the pixels into the segment, so it may not attach it read-only.
        shm.readOnly = False;
        // XShmAttach returns before the server has tried to attach; a refusal shows up only as an
        // X error, which the trap's sync brings in.
        ErrorTrap trap(display);
        Bool attached = XShmAttach(display, &shm);
        bool failed = trap.failed(); // synced: the server holds the segment now
        // Marked for removal at once, so it goes with the last user even if
        // the process is killed.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (!attached || failed) {
            // The pixels belong to the segment, so the image is parted from them before it is
            // destroyed, and shmdt releases them.
            xi->data = nullptr;
            XDestroyImage(xi);
            shmdt(shm.shmaddr);
            shm_usable = false; // e.g. a server on another machine
            return nullptr;
        }
        // Stored only after the attach has succeeded, so a non-null shm_image always means a
        // segment that drop_shm_image must detach.
        shm_image = xi;
        shm_width = a.width;
        shm_height = a.height;
        shm_depth = a.depth;
        shm_visual = a.visual;
        return shm_image;
    }

    // Creates the atom if the server does not know it, so asking for a property nobody has set
    // finds it missing instead of raising an error.
    Atom atom(const std::string &name) {
        auto it = atoms.find(name);
        if (it != atoms.end())
            return it->second;
        Atom a = XInternAtom(display, name.c_str(), False);
        atoms[name] = a;
        return a;
    }

    // The text of a property in 8-bit format, whatever its type. A missing property, another
    // format and a vanished window all give an empty string. The length is counted in 32-bit
    // units, so at most 4 MiB are read.
    std::string property_bytes(Window w, Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::string value;
        ErrorTrap trap(display);
        if (XGetWindowProperty(display, w, property, 0, 1 << 20, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (format == 8)
                value.assign(reinterpret_cast<char *>(data), count);
            XFree(data);
        }
        if (trap.failed())
            return "";
        return value;
    }

    // The counterpart of property_bytes for 32-bit items, such as window ids, atoms and cardinals;
    // anything else gives an empty list.
    std::vector<unsigned long> property_longs(Window w, Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::vector<unsigned long> value;
        ErrorTrap trap(display);
        if (XGetWindowProperty(display, w, property, 0, 1 << 22, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (format == 32) {
                // Xlib hands 32-bit items over as longs.
                auto *items = reinterpret_cast<unsigned long *>(data);
                // Stepping by unsigned long is essential: where a long has 8 bytes, each 32-bit
                // item still takes up 8 bytes in this buffer.
                value.assign(items, items + count);
            }
            XFree(data);
        }
        if (trap.failed())
            return {};
        return value;
    }

    // Children in stacking order, bottom first, as XQueryTree lists them. No children and a
    // vanished window look alike: an empty list.
    std::vector<Window> children(Window w) {
        Window root_return = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        std::vector<Window> result;
        ErrorTrap trap(display);
        if (XQueryTree(display, w, &root_return, &parent, &kids, &n) && kids) {
            result.assign(kids, kids + n);
            XFree(kids);
        }
        if (trap.failed())
            return {};
        return result;
    }

    // 0 for the root, which has no parent, and for a window that has vanished; outermost stops at
    // either.
    Window parent_of(Window w) {
        Window root_return = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        ErrorTrap trap(display);
        Status ok = XQueryTree(display, w, &root_return, &parent, &kids, &n);
        if (kids)
            XFree(kids);
        if (trap.failed() || !ok)
            return 0;
        return parent;
    }

    // The basis of most checks here: false means the window is gone, and then the contents of `a`
    // must not be used.
    bool attributes(Window w, XWindowAttributes &a) {
        ErrorTrap trap(display);
        Status ok = XGetWindowAttributes(display, w, &a);
        return !trap.failed() && ok;
    }

    // _NET_WM_NAME holds the title in UTF-8, WM_NAME is the older property. A program may set just
    // one of them, so find tries both.
    std::string title(Window w, bool utf8) {
        return property_bytes(w, utf8 ? atom("_NET_WM_NAME") : XA_WM_NAME);
    }

    // Depth-first from the root; the outermost viewable window that matches.
    Window find(const std::function<bool(const std::string &)> &matches) {
        // The stack is popped from its end, so lists go in reversed: siblings are visited from the
        // bottom of the stacking order upwards, and a window's children before its next sibling.
        std::vector<Window> stack = children(root);
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty()) {
            Window w = stack.back();
            stack.pop_back();
            XWindowAttributes a{};
            // Skipping the whole subtree loses nothing, because no descendant of a window that is
            // not viewable can be viewable itself.
            if (!attributes(w, a) || a.map_state != IsViewable)
                continue;
            if (matches(title(w, true)) || matches(title(w, false)))
                return w;
            auto kids = children(w);
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
        return 0;
    }

    // Looks at least once, even with a timeout of 0, and checks the deadline only after a failed
    // look. Returns 0 on timeout and leaves last_found as it was.
    Window wait_for(const std::function<bool(const std::string &)> &matches, double timeout) {
        double deadline = detail::now_seconds() + timeout;
        for (;;) {
            Window w = find(matches);
            if (w) {
                last_found = w;
                return w;
            }
            if (detail::now_seconds() >= deadline)
                return 0;
            detail::sleep_seconds(0.02);
        }
    }

    // The part of a window that shows its picture. Toolkits may put it in a child window, so the
    // largest viewable child counts if it covers at least half the window; otherwise the window
    // itself does. Only direct children are considered.
    Window client(Window w) {
        XWindowAttributes a{};
        if (!attributes(w, a))
            return w;
        long area = static_cast<long>(a.width) * a.height;
        Window best = 0;
        long best_area = 0;
        for (Window c : children(w)) {
            XWindowAttributes ca{};
            // InputOnly windows have no pixels, so they cannot be the picture however large they
            // are.
            if (!attributes(c, ca) || ca.map_state != IsViewable || ca.c_class != InputOutput)
                continue;
            long ca_area = static_cast<long>(ca.width) * ca.height;
            if (ca_area > best_area) {
                best = c;
                best_area = ca_area;
            }
        }
        // In a 400 x 300 window (120000) a 400 x 280 child (112000) is taken, since 224000 >=
        // 120000; a lone 100 x 30 button (3000) is not, and the window itself is returned.
        if (best && best_area * 2 >= area)
            return best;
        return w;
    }

    // Position in root coordinates and size, both without the border. A window's own x and y are
    // relative to its parent, perhaps a frame, hence the translation.
    Geometry rect(Window w) {
        XWindowAttributes a{};
        if (!attributes(w, a))
            return {};
        int x = 0, y = 0;
        Window child = 0;
        ErrorTrap trap(display);
        XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child);
        if (trap.failed())
            return {};
        return {x, y, a.width, a.height};
    }

    // The ancestor just below the root: the window manager's frame, or the
    // window itself without one.
    Window outermost(Window w) {
        // If the window vanishes during the climb, parent_of gives 0 and the last window reached
        // is returned.
        for (;;) {
            Window p = parent_of(w);
            if (!p || p == root)
                return w;
            w = p;
        }
    }

    // Throws for a name Xlib does not know and for a symbol no key of the current layout gives.
    // needs_shift may be null when the caller wants the bare key.
    KeyCode keycode(const std::string &name, bool *needs_shift) {
        KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol)
            throw std::runtime_error("Desktop: unknown keysym name \"" + name + "\"");
        KeyCode code = XKeysymToKeycode(display, sym);
        if (!code)
            throw std::runtime_error("Desktop: no key gives \"" + name + "\"");
        // For "A" the key's plain level gives "a" and its shifted level "A", so shift is needed;
        // for "a" the plain level matches and it is not. A symbol on neither of these two levels
        // leaves it false.
        if (needs_shift)
            *needs_shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym &&
                           XkbKeycodeToKeysym(display, code, 0, 1) == sym;
        return code;
    }

    // A client message about `window`, of the type with its first value and
    // the current time, sent to `target` with the event mask.
    void send_client_message(Window target, Window window, const char *type, long first,
                             long mask) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = first;
        e.xclient.data.l[1] = CurrentTime;
        ErrorTrap trap(display);
        XSendEvent(display, target, False, mask, &e);
        // Called for its round trip alone: the message has reached the server on return, and an
        // error from a vanished window is dropped.
        trap.failed();
    }

    // Acts only until some window has been focused; after that, keys go wherever the server's
    // focus is.
    void ensure_focus() {
        if (!focused && last_found)
            focus(last_found);
    }

    void focus(Window w) {
        ErrorTrap trap(display);
        // Under a window manager the stacking among top-level windows is decided by the frames, so
        // the frame is raised, not the window inside it.
        XRaiseWindow(display, outermost(w));
        // The server refuses the focus to a window that is not viewable; the trap swallows that
        // error, and the window is recorded as focused all the same.
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
        trap.failed();
        focused = w;
    }
};

// Throws if the display cannot be opened or lacks XTEST. The destructor does not run for a
// constructor that throws, so each failing path releases what it has acquired itself.
Desktop::Desktop(const Xvfb &server) : state_(new State) {
    state_->display = XOpenDisplay(server.display_name().c_str());
    if (!state_->display) {
        delete state_;
        throw std::runtime_error("Desktop: cannot open " + server.display_name());
    }
    // In place before any window is touched, since from then on requests may name windows that
    // have just gone.
    XSetErrorHandler(count_error);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(state_->display, &event_base, &error_base, &major, &minor)) {
        XCloseDisplay(state_->display);
        delete state_;
        throw std::runtime_error("Desktop: the server has no XTEST extension");
    }
    state_->screen = DefaultScreen(state_->display);
    state_->root = RootWindow(state_->display, state_->screen);
    // Says only that the extension exists; whether the server can really attach a segment shows at
    // the first capture.
    state_->shm_usable = XShmQueryExtension(state_->display);
}

Desktop::~Desktop() {
    state_->drop_shm_image();
    XCloseDisplay(state_->display);
    delete state_;
}

// The title must match in full, and 0 comes back if no viewable window has it in time. The window
// found also becomes the one that keys are sent to by default.
WindowId Desktop::find_window(const std::string &title, double timeout_seconds) {
    return state_->wait_for([&](const std::string &t) { return t == title; }, timeout_seconds);
}

WindowId Desktop::find_window_containing(const std::string &text, double timeout_seconds) {
    return state_->wait_for(
        [&](const std::string &t) { return !t.empty() && t.find(text) != std::string::npos; },
        timeout_seconds);
}

// A window id of 0 is answered without asking the server; it stands for no window throughout this
// class.
bool Desktop::exists(WindowId window) {
    XWindowAttributes a{};
    return window && state_->attributes(window, a);
}

// Waits for the window to be destroyed; one that is merely unmapped still exists. An id of 0
// counts as gone at once.
bool Desktop::gone(WindowId window, double timeout_seconds) {
    const double deadline = detail::now_seconds() + timeout_seconds;
    while (exists(window)) {
        if (detail::now_seconds() >= deadline)
            return false;
        detail::sleep_seconds(0.02);
    }
    return true;
}

// Viewable means that the window and all its ancestors are mapped; it may still be covered by
// others.
bool Desktop::viewable(WindowId window) {
    XWindowAttributes a{};
    return window && state_->attributes(window, a) && a.map_state == IsViewable;
}

// Measures the client area, the same window that capture reads, so pixel positions in a picture
// serve directly as coordinates for move_mouse and click.
Geometry Desktop::geometry(WindowId window) {
    if (!window)
        return {};
    return state_->rect(state_->client(window));
}

Geometry Desktop::window_geometry(WindowId window) {
    if (!window)
        return {};
    return state_->rect(window);
}

WindowId Desktop::client_window(WindowId window) {
    return window ? state_->client(window) : 0;
}

// Describes the buffers behind the visual of the client area. With no window or no matching
// configuration, matches keeps its initial value.
BufferConfig Desktop::buffer_config(WindowId window) {
    BufferConfig config;
    XWindowAttributes a{};
    if (!window || !state_->attributes(state_->client(window), a) || !a.visual)
        return config;
    config.visual = XVisualIDFromVisual(a.visual);
    int count = 0;
    GLXFBConfig *all = glXGetFBConfigs(state_->display, state_->screen, &count);
    detail::keep_dri_driver_loaded();
    for (int i = 0; i < count; ++i) {
        int visual = 0, double_buffer = 0, depth = 0;
        if (glXGetFBConfigAttrib(state_->display, all[i], GLX_VISUAL_ID, &visual) != Success ||
            static_cast<unsigned long>(visual) != config.visual)
            continue;
        glXGetFBConfigAttrib(state_->display, all[i], GLX_DOUBLEBUFFER, &double_buffer);
        glXGetFBConfigAttrib(state_->display, all[i], GLX_DEPTH_SIZE, &depth);
        // Several configurations can share one visual. Each is counted, and the values of the last
        // one remain.
        ++config.matches;
        config.double_buffer = double_buffer != 0;
        config.depth_bits = depth;
    }
    if (all)
        XFree(all);
    return config;
}

// By the EWMH convention the root names a helper window that carries the same property pointing to
// itself. Checking both ends rules out a property left by a window manager that has ended: its
// window is gone, so the second read is empty.
bool Desktop::window_manager_running() {
    Atom check = state_->atom("_NET_SUPPORTING_WM_CHECK");
    auto on_root = state_->property_longs(state_->root, check);
    if (on_root.size() != 1)
        return false;
    auto on_child = state_->property_longs(on_root[0], check);
    return on_child.size() == 1 && on_child[0] == on_root[0];
}

std::string Desktop::text_property(WindowId window, const std::string &property) {
    return state_->property_bytes(window, state_->atom(property));
}

std::array<std::string, 2> Desktop::window_class(WindowId window) {
    // WM_CLASS holds two strings, each ended by a zero byte: "demo\0Demo\0" gives "demo" and
    // "Demo". Without any zero byte the whole text becomes the first part and the second stays
    // empty.
    std::string raw = state_->property_bytes(window, XA_WM_CLASS);
    std::array<std::string, 2> parts;
    auto zero = raw.find('\0');
    parts[0] = raw.substr(0, zero);
    if (zero != std::string::npos) {
        std::string rest = raw.substr(zero + 1);
        parts[1] = rest.substr(0, rest.find('\0'));
    }
    return parts;
}

std::vector<unsigned long> Desktop::cardinal_property(WindowId window,
                                                      const std::string &property) {
    return state_->property_longs(window, state_->atom(property));
}

void Desktop::focus(WindowId window) {
    state_->focus(window);
}

// Only a request to the window manager, sent to the root where it listens; without one nothing
// happens. focus, in contrast, sets the focus directly.
void Desktop::activate(WindowId window) {
    // The source 2 says the request comes from a pager or task bar, on the
    // user's behalf.
    state_->send_client_message(state_->root, window, "_NET_ACTIVE_WINDOW", 2,
                                SubstructureRedirectMask | SubstructureNotifyMask);
}

// May also be 0 or PointerRoot (1), which are not windows: no focus, or focus following the
// pointer.
WindowId Desktop::input_focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(state_->display, &focus, &revert);
    return focus;
}

WindowId Desktop::topmost_at(int root_x, int root_y) {
    int x = 0, y = 0;
    Window child = 0;
    // Translating from the root to itself leaves the point unchanged; the call is made for
    // `child`, the topmost mapped child of the root there. That may be a window manager's frame,
    // and is 0 over the bare root.
    XTranslateCoordinates(state_->display, state_->root, state_->root, root_x, root_y, &x, &y,
                          &child);
    return child;
}

// True for a visible window that bypasses the window manager, as menus and tooltips usually do.
bool Desktop::override_redirect(WindowId window) {
    XWindowAttributes a{};
    return window && state_->attributes(window, a) && a.map_state == IsViewable &&
           a.override_redirect;
}

// Types one key with the modifiers held. All names are turned into key codes before the first
// event is sent, so an unknown name throws without leaving a modifier pressed.
void Desktop::key(const std::string &keysym, const std::vector<std::string> &modifiers) {
    state_->ensure_focus();
    Display *d = state_->display;
    bool shift = false;
    KeyCode code = state_->keycode(keysym, &shift);
    std::vector<KeyCode> held;
    for (const auto &m : modifiers)
        held.push_back(state_->keycode(m, nullptr));
    if (shift) {
        KeyCode shift_code = state_->keycode("Shift_L", nullptr);
        // Shift may already be among the modifiers; it must not be pressed and released twice.
        if (std::find(held.begin(), held.end(), shift_code) == held.end())
            held.push_back(shift_code);
    }
    for (KeyCode m : held)
        XTestFakeKeyEvent(d, m, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Released in reverse order, as fingers would: Control, Shift, key down, then key, Shift,
    // Control up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XSync(d, False);
}

// Presses the bare key and leaves it down until key_up. No shift is added, so "A" presses the same
// key as "a"; a caller who wants the capital holds Shift_L first.
void Desktop::key_down(const std::string &keysym) {
    state_->ensure_focus();
    XTestFakeKeyEvent(state_->display, state_->keycode(keysym, nullptr), True, CurrentTime);
    XSync(state_->display, False);
}

void Desktop::key_up(const std::string &keysym) {
    state_->ensure_focus();
    XTestFakeKeyEvent(state_->display, state_->keycode(keysym, nullptr), False, CurrentTime);
    XSync(state_->display, False);
}

void Desktop::move_mouse(WindowId window, int x, int y) {
    // The pointer is placed on the screen, so the client area's origin is added: with the area at
    // (100, 80), the point (5, 7) becomes (105, 87).
    Geometry g = geometry(window);
    XTestFakeMotionEvent(state_->display, state_->screen, g.x + x, g.y + y, CurrentTime);
    XSync(state_->display, False);
}

// Acts wherever the pointer is, so a move has to come first; button_up must follow, or the button
// stays down for later calls.
void Desktop::button_down(int button) {
    XTestFakeButtonEvent(state_->display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(state_->display, False);
}

void Desktop::button_up(int button) {
    XTestFakeButtonEvent(state_->display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(state_->display, False);
}

void Desktop::click(WindowId window, int x, int y, int button) {
    move_mouse(window, x, y);
    button_down(button);
    button_up(button);
}

void Desktop::click_on_screen(int root_x, int root_y, int button) {
    XTestFakeMotionEvent(state_->display, state_->screen, root_x, root_y, CurrentTime);
    XSync(state_->display, False);
    button_down(button);
    button_up(button);
}

void Desktop::resize(WindowId window, int width, int height) {
    // The client area gets the size asked for; whatever the window holds
    // besides it (a menu bar) keeps its room.
    Geometry whole = window_geometry(window);
    // Both sizes are read before the change, and their difference is kept. With a 400 x 330 window
    // around a 400 x 300 client area, asking for 500 x 400 resizes the window to 500 x 430.
    Geometry inner = geometry(window);
    int w = width + (whole.width - inner.width);
    int h = height + (whole.height - inner.height);
    ErrorTrap trap(state_->display);
    // X rejects a width or height of 0, so each is at least 1. On return the program may not have
    // repainted yet; settled waits for that.
    XResizeWindow(state_->display, window, static_cast<unsigned>(std::max(1, w)),
                  static_cast<unsigned>(std::max(1, h)));
    trap.failed();
}

// Asks as a window manager's close button does, leaving the program to decide. The empty event
// mask delivers the message to the client that created the window.
void Desktop::request_close(WindowId window) {
    state_->send_client_message(window, window, "WM_PROTOCOLS",
                                static_cast<long>(state_->atom("WM_DELETE_WINDOW")), NoEventMask);
}

void Desktop::iconify(WindowId window) {
    ErrorTrap trap(state_->display);
    // Iconifying is a request to the window manager. Without one nobody would act on it, so the
    // window is unmapped instead.
    if (window_manager_running())
        XIconifyWindow(state_->display, window, state_->screen);
    else
        XUnmapWindow(state_->display, window);
    trap.failed();
}

void Desktop::restore(WindowId window) {
    ErrorTrap trap(state_->display);
    // Mapping undoes both forms of iconify: a window manager takes it as leaving the iconic state,
    // and without one it simply shows the window again.
    XMapRaised(state_->display, window);
    trap.failed();
}

// The pixels of the client area, or an empty image if there is no window, it is not viewable or
// the read fails. Callers that poll rely on an empty image, not an exception, for a window that
// has gone.
Image Desktop::capture(WindowId window) {
    if (!window)
        return {};
    Display *d = state_->display;
    Window c = state_->client(window);
    XWindowAttributes a{};
    if (!state_->attributes(c, a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0)
        return {};
    // Must come before the trap: a refused attach counts an X error of its own, which would
    // otherwise make the XGetImage fallback look failed.
    XImage *xi = state_->shm_image_for(a);
    bool shared = xi != nullptr;
    ErrorTrap trap(d);
    if (shared) {
        if (!XShmGetImage(d, c, xi, 0, 0, AllPlanes))
            xi = nullptr;
    } else {
        xi = XGetImage(d, c, 0, 0, static_cast<unsigned>(a.width),
                       static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    }
    // The window may have shrunk or gone since its attributes were read, which makes the read
    // fail. Only an image from XGetImage is destroyed here; the shared one stays with State.
    if (trap.failed() || !xi) {
        if (xi && !shared)
            XDestroyImage(xi);
        return {};
    }
    Image img;
    img.width = a.width;
    img.height = a.height;
    img.pixels.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    Visual *v = a.visual;
    int cls = v->c_class;
    if ((cls == TrueColor || cls == DirectColor) && xi->bits_per_pixel == 32 &&
        xi->byte_order == LSBFirst && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
        v->blue_mask == 0xFF) {
        // The usual 24-bit layout: bytes blue, green, red, unused.
        Rgb *out = img.pixels.data();
        for (int y = 0; y < img.height; ++y) {
            // Each row starts from the stride, not from the end of the previous row, because rows
            // may be padded.
            const auto *q = reinterpret_cast<const unsigned char *>(xi->data) +
                            static_cast<size_t>(y) * static_cast<size_t>(xi->bytes_per_line);
            for (int x = 0; x < img.width; ++x, q += 4, ++out) {
                out->r = q[2];
                out->g = q[1];
                out->b = q[0];
            }
        }
    } else if (cls == TrueColor || cls == DirectColor) {
        // Other layouts are taken apart by their masks. In a 16-bit pixel with the red mask
        // 0xF800, red is shifted by 11 and scaled from 5 bits.
        const unsigned long rm = v->red_mask, gm = v->green_mask, bm = v->blue_mask;
        const int rs = low_bit(rm), gs = low_bit(gm), bs = low_bit(bm);
        const int rb = bit_count(rm), gb = bit_count(gm), bb = bit_count(bm);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                unsigned long p = XGetPixel(xi, x, y);
                Rgb &out = img.pixels[static_cast<size_t>(y) * img.width + x];
                out.r = scale_channel((p & rm) >> rs, rb);
                out.g = scale_channel((p & gm) >> gs, gb);
                out.b = scale_channel((p & bm) >> bs, bb);
            }
    } else {
        // Colormapped (and grey) visuals: look each pixel value up once.
        Colormap cmap = a.colormap ? a.colormap : DefaultColormap(d, state_->screen);
        std::map<unsigned long, Rgb> colours;
        std::vector<unsigned long> values(img.pixels.size());
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                unsigned long p = XGetPixel(xi, x, y);
                values[static_cast<size_t>(y) * img.width + x] = p;
                // Indexing inserts the pixel value if it is new, so the map ends up with each
                // distinct value once and the colours can be fetched in one request.
                colours[p];
            }
        std::vector<XColor> query;
        for (auto &entry : colours) {
            XColor xc{};
            xc.pixel = entry.first;
            query.push_back(xc);
        }
        ErrorTrap colour_trap(d);
        XQueryColors(d, cmap, query.data(), static_cast<int>(query.size()));
        // If the query fails, every pixel becomes a default Rgb; the picture keeps its size.
        // Otherwise the 16-bit components keep their high byte, 0xFFFF giving 255.
        bool colour_failed = colour_trap.failed();
        for (auto &xc : query)
            colours[xc.pixel] =
                colour_failed ? Rgb{} : Rgb{static_cast<std::uint8_t>(xc.red >> 8),
                                            static_cast<std::uint8_t>(xc.green >> 8),
                                            static_cast<std::uint8_t>(xc.blue >> 8)};
        for (size_t i = 0; i < values.size(); ++i)
            img.pixels[i] = colours[values[i]];
    }
    if (!shared)
        XDestroyImage(xi);
    return img;
}

namespace {
// A picture counts as settled when this many captures in a row, 30 ms apart,
// are the same: long enough that a program still on its way to the next
// frame (a resize it has not yet answered, a repaint queued behind others on
// a busy machine) is not taken for finished.
constexpr int kSameCaptures = 3;
// With three equal captures needed, a still window is accepted after two gaps, about 60 ms plus
// the time of the captures.
constexpr double kCaptureGap = 0.03;
} // namespace

// Empty and entirely black pictures are never accepted as settled, since a window may be black
// before its first frame. A window that stays black therefore takes the full timeout and is then
// returned as it is; the result can also be empty, so callers check.
Image Desktop::settled(WindowId window, double timeout_seconds) {
    double deadline = detail::now_seconds() + timeout_seconds;
    Image previous = capture(window);
    int same = 1;
    for (;;) {
        detail::sleep_seconds(kCaptureGap);
        Image current = capture(window);
        // Any difference starts the count again at 1, the current capture being the first of a new
        // run: A, B, B, B settles on the fourth.
        same = current == previous ? same + 1 : 1;
        if (same >= kSameCaptures && !current.empty() && !current.all_black())
            return current;
        previous = std::move(current);
        if (detail::now_seconds() >= deadline)
            return previous;
    }
}

// Returns the last capture whether or not it passed, so the caller has to test it again to tell
// success from timeout. The check must cope with an empty image.
Image Desktop::wait_for(WindowId window, const std::function<bool(const Image &)> &check,
                        double timeout_seconds) {
    const double deadline = detail::now_seconds() + timeout_seconds;
    Image image = capture(window);
    while (!check(image) && detail::now_seconds() < deadline) {
        detail::sleep_seconds(kCaptureGap);
        image = capture(window);
    }
    return image;
}

// Waits first for a picture that differs from `before`, then for it to hold still. One deadline
// covers both steps: reached in the first it gives nullopt, in the second the latest picture.
// Unlike settled, it accepts a black picture.
std::optional<Image> Desktop::changed(WindowId window, const Image &before,
                                      double timeout_seconds) {
    double deadline = detail::now_seconds() + timeout_seconds;
    Image current;
    for (;;) {
        current = capture(window);
        if (!current.empty() && current != before)
            break;
        if (detail::now_seconds() >= deadline)
            return std::nullopt;
        // A shorter gap than between settling captures, so that the start of a change is noticed
        // early.
        detail::sleep_seconds(0.01);
    }
    int same = 1;
    for (;;) {
        detail::sleep_seconds(kCaptureGap);
        Image next = capture(window);
        same = next == current ? same + 1 : 1;
        // Should the last capture be empty, the one before it is returned instead.
        if (same >= kSameCaptures || detail::now_seconds() >= deadline)
            return next.empty() ? current : next;
        current = std::move(next);
    }
}

// Waits until the server has handled everything sent on this connection; it says nothing about
// whether a program has reacted. Events already queued are kept.
void Desktop::sync() {
    XSync(state_->display, False);
}

// Changes the layout of the whole server by running setxkbmap, and throws if that fails. Key codes
// are looked up anew at each key call, so later calls follow the new layout.
void Desktop::keyboard_layout(const std::string &layout, const std::vector<std::string> &options) {
    Display *d = state_->display;
    std::string name = DisplayString(d);
    // setxkbmap keeps the server's options unless told otherwise: an empty
    // option clears them, and each one after it is added.
    std::vector<std::string> args = {"setxkbmap", "-display", name, "-option", ""};
    for (const std::string &option : options) {
        args.push_back("-option");
        args.push_back(option);
    }
    args.push_back(layout);
    auto argv = detail::argv_of(args);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("Desktop: fork failed");
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // Reached only if the program could not be started. _exit skips the exit handlers and
        // buffered output inherited from the parent, and 127 makes the parent throw.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; it is repeated, so that the child is reaped and its status
    // is valid.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("Desktop: setxkbmap " + layout + " failed");
    // The server tells every client of the new mapping; this one reads its
    // keys' symbols anew from it.
    XSync(d, False);
    // Xlib caches the key table, so without the refresh keycode would go on answering for the old
    // layout. Other queued events are discarded, as nothing in this class reads them.
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MappingNotify)
            XRefreshKeyboardMapping(&e.xmapping);
    }
}

} // namespace harness
