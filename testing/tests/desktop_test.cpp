// Finding, reading and driving windows, checked on plain Xlib windows that
// the test makes itself, with and without a window manager.
#include <gtest/gtest.h>

#include <unistd.h>

#include "harness/harness.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <chrono>
#include <functional>

namespace {

// A window of our own: a frame 200 x 150 at (30, 40) holding a small "menu"
// child at the top and the client child below it, 200 x 130, which holds a
// 20 x 20 square at (50, 50) of its own.
class TestWindow {
public:
    // The colours as the server granted them, not as they were asked for, so a test can compare
    // captured pixels with them at any depth.
    struct Colours {
        XColor frame, menu, client, square;
    };

    // Builds the whole window tree and, with map true, returns after the server has reported the
    // top window mapped. With map false the top window exists but stays unmapped, while its
    // children are already marked as mapped. Throws std::runtime_error when the display cannot be
    // opened or a colour cannot be had.
    explicit TestWindow(const harness::Xvfb &server, bool map = true) {
        d = XOpenDisplay(server.display_name().c_str());
        if (!d)
            throw std::runtime_error("no display");
        int screen = DefaultScreen(d);
        Colormap cmap = DefaultColormap(d, screen);
        // XAllocColor writes the pixel value and the nearest colour the visual can show back into
        // c. Returning that c matters at depth 16: a red of 0x8000 comes back as 16/31 of full
        // scale, about 0x8421.
        auto alloc = [&](unsigned short r, unsigned short g, unsigned short b) {
            XColor c{};
            c.red = r;
            c.green = g;
            c.blue = b;
            if (!XAllocColor(d, cmap, &c))
                throw std::runtime_error("no colour");
            return c;
        };
        colours.frame = alloc(0xFFFF, 0xFFFF, 0xFFFF);
        colours.menu = alloc(0xFFFF, 0xFFFF, 0);
        colours.client = alloc(0x8000, 0x4000, 0x2000);
        colours.square = alloc(0, 0, 0xFFFF);
        top = XCreateSimpleWindow(d, RootWindow(d, screen), 30, 40, 200, 150, 0, 0,
                                  colours.frame.pixel);
        // The menu takes rows 2 to 11 of the frame and the client starts at row 20, so the two
        // never overlap. With the frame at (30, 40), the client's corner is at (30, 60) on the
        // screen.
        menu = XCreateSimpleWindow(d, top, 5, 2, 10, 10, 0, 0, colours.menu.pixel);
        client = XCreateSimpleWindow(d, top, 0, 20, 200, 130, 0, 0, colours.client.pixel);
        square = XCreateSimpleWindow(d, client, 50, 50, 20, 20, 0, 0, colours.square.pixel);
        // The US flags mark position and size as the user's own choice, which asks a window
        // manager to keep them instead of placing the window itself.
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = 30;
        hints.y = 40;
        hints.width = 200;
        hints.height = 150;
        XSetWMNormalHints(d, top, &hints);
        // Both atoms are kept as members because the close tests compare them with the message
        // type and the first data word of the ClientMessage they receive.
        wm_protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        wm_delete = XInternAtom(d, "WM_DELETE_WINDOW", False);
        // Announces that this client handles close requests itself. A window manager then sends a
        // message instead of cutting the connection, which would end the test's Display.
        XSetWMProtocols(d, top, &wm_delete, 1);
        // Keys are selected on the top window, which is the one given the focus, and
        // StructureNotifyMask reports its mapping, unmapping and resizing. Pointer events are
        // selected on the client instead, so their coordinates count from the client's corner.
        // ClientMessage events need no mask.
        XSelectInput(d, top, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XSelectInput(d, client, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
        // Children are mapped from the inside out before the top window, so the complete picture
        // appears in one go when the top is mapped.
        XMapSubwindows(d, client);
        XMapSubwindows(d, top);
        if (map) {
            XMapWindow(d, top);
            // Under a window manager the map request is redirected and takes effect later, hence
            // the wait. It also removes this MapNotify from the queue, so a later wait for one
            // after restore() cannot be satisfied by the first mapping.
            wait_for([](const XEvent &e) { return e.type == MapNotify; });
        }
        XSync(d, False);
    }
    // Closing the connection also destroys the windows made through it, so they need no calls of
    // their own.
    ~TestWindow() { XCloseDisplay(d); }

    // A null argument leaves that property untouched, which lets a test give a window one kind of
    // title and not the other.
    void set_title(const char *wm_name, const char *net_wm_name) {
        if (wm_name)
            XStoreName(d, top, wm_name);
        if (net_wm_name)
            XChangeProperty(d, top, XInternAtom(d, "_NET_WM_NAME", False),
                            XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(net_wm_name),
                            static_cast<int>(strlen(net_wm_name)));
        // The round trip makes sure the server has stored the titles before another connection
        // looks for them.
        XSync(d, False);
    }

    // The next event that matches, within the timeout (of the clock: the
    // events that do not match take none of it).
    std::optional<XEvent> wait_for(const std::function<bool(const XEvent &)> &matches,
                                   int timeout_ms = 10000) {
        // The deadline is fixed once on a monotonic clock, so neither a stream of other events nor
        // a change of the system time can stretch the wait.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            // XPending also flushes the output buffer, so requests still waiting there reach the
            // server. Events that do not match are dropped for good: waits must be written in the
            // order in which the events arrive, and one wait may swallow what a later one needs.
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (matches(e))
                    return e;
            }
            // The clock is checked after the queue has been drained, so an event that is already
            // there is found even when the time is up.
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            // Sleeps until the connection has data, for 10 ms at most. The result can be ignored,
            // because the loop looks at the queue and the clock again either way.
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 10);
        }
    }

    Display *d = nullptr;
    Window top = 0, menu = 0, client = 0, square = 0;
    Atom wm_protocols = 0, wm_delete = 0;
    Colours colours;
};

// XColor channels have 16 bits and Rgb has 8, so the high byte is kept: 0x8421 becomes 0x84, which
// is 132.
harness::Rgb rgb(const XColor &c) {
    return {static_cast<std::uint8_t>(c.red >> 8), static_cast<std::uint8_t>(c.green >> 8),
            static_cast<std::uint8_t>(c.blue >> 8)};
}

// Three windows cover the cases: one with WM_NAME alone, one with _NET_WM_NAME alone and one with
// both that is never mapped. Searches expected to fail get a short timeout, since they have to run
// it out.
TEST(DesktopTest, FindsWindowsByEitherTitleOnlyWhenMapped) {
    harness::Xvfb server;
    TestWindow plain(server), utf8(server), hidden(server, false);
    plain.set_title("Plain title", nullptr);
    utf8.set_title(nullptr, "Fen\xc3\xaatre \xe7\x89\x88");
    hidden.set_title("Hidden", "Hidden");
    XClassHint hint{const_cast<char *>("plain"), const_cast<char *>("Plain")};
    XSetClassHint(plain.d, plain.top, &hint);
    // Xlib takes property data of format 32 as an array of long, even where long has 64 bits, so
    // the variable must be an unsigned long and not a 32-bit type.
    unsigned long pid = 4242;
    XChangeProperty(plain.d, plain.top, XInternAtom(plain.d, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char *>(&pid), 1);
    XSync(plain.d, False);

    harness::Desktop desktop(server);
    EXPECT_EQ(desktop.find_window("Plain title"), plain.top);
    EXPECT_EQ(desktop.find_window("Fen\xc3\xaatre \xe7\x89\x88"), utf8.top);
    EXPECT_EQ(desktop.find_window_containing("\xc3\xaatre"), utf8.top);
    EXPECT_EQ(desktop.find_window("Plain", 0.3), 0u) << "the whole title must match";
    EXPECT_EQ(desktop.find_window("Hidden", 0.3), 0u);
    EXPECT_TRUE(desktop.exists(hidden.top));
    EXPECT_FALSE(desktop.viewable(hidden.top));
    EXPECT_TRUE(desktop.viewable(plain.top));
    // An id that this test never created stands for a missing window, in contrast to the hidden
    // one, which exists without being viewable.
    EXPECT_FALSE(desktop.exists(0x7ffffff0));
    EXPECT_FALSE(desktop.gone(hidden.top, 0.1)) << "an unmapped window is not gone";
    EXPECT_TRUE(desktop.gone(0x7ffffff0, 0.1));

    EXPECT_EQ(desktop.text_property(plain.top, "WM_NAME"), "Plain title");
    // A property that was never set reads as an empty string, which also shows that set_title left
    // it alone.
    EXPECT_EQ(desktop.text_property(plain.top, "_NET_WM_NAME"), "");
    EXPECT_EQ(desktop.window_class(plain.top), (std::array<std::string, 2>{"plain", "Plain"}));
    EXPECT_EQ(desktop.cardinal_property(plain.top, "_NET_WM_PID"),
              std::vector<unsigned long>{4242});
    EXPECT_FALSE(desktop.window_manager_running());
}

// Runs the same checks on a fresh server for each depth, because the layout of the pixels in a
// captured image depends on the visual.
TEST(DesktopTest, ClientAreaIsTheLargeChildAndCaptureReadsItOnEveryVisual) {
    for (int depth : {24, 16, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        harness::Xvfb server({640, 480, depth});
        TestWindow w(server);
        w.set_title("Picture", nullptr);
        harness::Desktop desktop(server);
        harness::WindowId found = desktop.find_window("Picture");
        ASSERT_EQ(found, w.top);
        EXPECT_EQ(desktop.client_window(found), w.client);
        // geometry() is that of the client area in screen coordinates: y is 40 for the frame plus
        // 20 for the menu's room, and the height is 150 - 20 = 130. window_geometry() below gives
        // the whole frame.
        harness::Geometry g = desktop.geometry(found);
        EXPECT_EQ(g.x, 30);
        EXPECT_EQ(g.y, 60);
        EXPECT_EQ(g.width, 200);
        EXPECT_EQ(g.height, 130);
        harness::Geometry whole = desktop.window_geometry(found);
        EXPECT_EQ(whole.x, 30);
        EXPECT_EQ(whole.y, 40);
        EXPECT_EQ(whole.height, 150);
        // A window whose children are all small is its own client area.
        EXPECT_EQ(desktop.client_window(w.client), w.client);

        harness::Image img = desktop.settled(found);
        ASSERT_EQ(img.width, 200);
        ASSERT_EQ(img.height, 130);
        // Picture coordinates count from the client's corner. (199, 129) is the last pixel of a
        // 200 x 130 area, and (60, 60) lies in the square, which covers 50 to 69 both ways.
        EXPECT_EQ(img.at(5, 5), rgb(w.colours.client));
        EXPECT_EQ(img.at(199, 129), rgb(w.colours.client));
        EXPECT_EQ(img.at(60, 60), rgb(w.colours.square)) << "children are part of the picture";
        if (depth == 24) {
            EXPECT_EQ(img.at(5, 5), (harness::Rgb{0x80, 0x40, 0x20}));
        }
        if (depth == 16) { // 5-6-5: 16/31, 16/63 and 4/31 of full scale
            // Scaled to 255 and rounded, 16/31 gives 132, 16/63 gives 65 and 4/31 gives 33. The
            // fixed numbers check the conversion independently of the colours the server reported.
            EXPECT_EQ(img.at(5, 5), (harness::Rgb{132, 65, 33}));
        }

        // Partly off the screen: nothing trustworthy to read.
        XMoveWindow(w.d, w.top, 600, 400);
        XSync(w.d, False);
        // At (600, 400) the client would reach x = 800 and y = 550 on a 640 x 480 screen, so the
        // capture comes back empty rather than cut.
        EXPECT_TRUE(desktop.capture(found).empty());
        XMoveWindow(w.d, w.top, 30, 40);
        XSync(w.d, False);
        // The picture can be read at once after the move back, because the server itself paints
        // window backgrounds and no redraw by the test is needed.
        EXPECT_EQ(desktop.capture(found).at(60, 60), rgb(w.colours.square));
    }
}

TEST(DesktopTest, KeysWithModifiersReachTheFocusedWindow) {
    harness::Xvfb server;
    TestWindow w(server);
    w.set_title("Keys", nullptr);
    harness::Desktop desktop(server);
    harness::WindowId found = desktop.find_window("Keys");
    desktop.focus(found);
    // expected is the keysym of the key's unshifted level, and state holds the Shift and Control
    // bits the event must carry. That is why "U" expects XK_u together with ShiftMask.
    struct Case {
        std::string keysym;
        std::vector<std::string> modifiers;
        KeySym expected;
        unsigned state;
    } cases[] = {
        {"Left", {}, XK_Left, 0},
        {"Right", {"Shift_L"}, XK_Right, ShiftMask},
        {"Up", {"Control_L", "Shift_R"}, XK_Up, ControlMask | ShiftMask},
        {"u", {}, XK_u, 0},
        {"U", {}, XK_u, ShiftMask}, // the shifted level brings Shift along
        {"Escape", {}, XK_Escape, 0},
    };
    for (const auto &c : cases) {
        desktop.key(c.keysym, c.modifiers);
        // Modifier keys send KeyPress events of their own before the key proper, so they are
        // skipped here. For "Up" with Control_L and Shift_R, the third press is the one examined.
        auto press = w.wait_for([](const XEvent &e) {
            if (e.type != KeyPress)
                return false;
            KeySym s = XLookupKeysym(const_cast<XKeyEvent *>(&e.xkey), 0);
            return !IsModifierKey(s);
        });
        ASSERT_TRUE(press) << c.keysym;
        XKeyEvent k = press->xkey;
        EXPECT_EQ(XLookupKeysym(&k, 0), c.expected) << c.keysym;
        // The mask leaves out the other state bits, such as those of lock keys, which the case
        // says nothing about.
        EXPECT_EQ(k.state & (ShiftMask | ControlMask), c.state) << c.keysym;
        // Matching by key code keeps the release of a modifier from being taken for that of the
        // key itself.
        auto release = w.wait_for([&](const XEvent &e) {
            return e.type == KeyRelease && e.xkey.keycode == k.keycode;
        });
        EXPECT_TRUE(release) << c.keysym;
    }
    // Modifiers are all up again.
    desktop.key("a");
    // Looks for the "a" key in particular, so that a left-over event of the cases above cannot be
    // mistaken for it.
    auto last = w.wait_for([](const XEvent &e) {
        return e.type == KeyPress && XLookupKeysym(const_cast<XKeyEvent *>(&e.xkey), 0) == XK_a;
    });
    ASSERT_TRUE(last);
    EXPECT_EQ(last->xkey.state & (ShiftMask | ControlMask), 0u);
    EXPECT_THROW(desktop.key("NoSuchKeyName"), std::runtime_error);
}

// A layout switch has the options it names and no others: an option of an
// earlier switch does not stay on.
TEST(DesktopTest, KeyboardLayoutHasTheOptionsGivenAndNoOthers) {
    harness::Xvfb server;
    harness::Desktop desktop(server);
    // The right Alt key, X key code 108, read afresh from the server.
    auto right_alt = [&] {
        // Xlib keeps a copy of the keymap per connection, so a new connection is opened for each
        // reading to get the map now in force.
        Display *d = XOpenDisplay(server.display_name().c_str());
        KeySym sym = XkbKeycodeToKeysym(d, 108, 0, 0);
        XCloseDisplay(d);
        return sym;
    };
    // The order of the rows is part of the test: each "us" row without options follows one where
    // right Alt was the level-3 key, and so fails if that setting lingers. The "de" row has the
    // level-3 key from the layout itself, with no option given.
    struct Case {
        const char *layout;
        std::vector<std::string> options;
        KeySym right_alt;
    } cases[] = {
        {"us", {}, XK_Alt_R},
        {"us", {"lv3:ralt_switch"}, XK_ISO_Level3_Shift},
        {"us", {}, XK_Alt_R},
        {"de", {}, XK_ISO_Level3_Shift},
        {"us", {"lv3:ralt_switch", "caps:none"}, XK_ISO_Level3_Shift},
        {"us", {}, XK_Alt_R},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " with " + std::to_string(c.options.size()) +
                     " options");
        desktop.keyboard_layout(c.layout, c.options);
        EXPECT_EQ(right_alt(), c.right_alt);
    }
}

// There is no focus() call on purpose: find_window() alone must be enough for key() to reach the
// window.
TEST(DesktopTest, KeysGoToTheWindowFoundLastWhenNoneWasFocused) {
    harness::Xvfb server;
    TestWindow w(server);
    w.set_title("Found", nullptr);
    harness::Desktop desktop(server);
    ASSERT_EQ(desktop.find_window("Found"), w.top);
    desktop.key("y");
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == KeyPress; }));
}

TEST(DesktopTest, MouseEventsArriveAtClientCoordinates) {
    harness::Xvfb server;
    TestWindow w(server);
    w.set_title("Mouse", nullptr);
    harness::Desktop desktop(server);
    harness::WindowId found = desktop.find_window("Mouse");
    // Besides an inner point, the cases use the first and the last pixel of the 200 x 130 client,
    // where an offset wrong by one would miss it or give other coordinates.
    struct Case {
        int x, y, button;
    } cases[] = {{15, 25, 1}, {0, 0, 3}, {199, 129, 2}};
    for (const auto &c : cases) {
        desktop.click(found, c.x, c.y, c.button);
        auto press = w.wait_for([](const XEvent &e) { return e.type == ButtonPress; });
        ASSERT_TRUE(press);
        EXPECT_EQ(press->xbutton.window, w.client);
        EXPECT_EQ(press->xbutton.x, c.x);
        EXPECT_EQ(press->xbutton.y, c.y);
        EXPECT_EQ(press->xbutton.button, unsigned(c.button));
        auto release = w.wait_for([](const XEvent &e) { return e.type == ButtonRelease; });
        ASSERT_TRUE(release);
        EXPECT_EQ(release->xbutton.button, unsigned(c.button));
    }
    desktop.move_mouse(found, 100, 10);
    // Waits for the exact position, since moves made for the clicks above may have left motion
    // events in the queue.
    auto motion = w.wait_for([](const XEvent &e) {
        return e.type == MotionNotify && e.xmotion.x == 100 && e.xmotion.y == 10;
    });
    EXPECT_TRUE(motion);
    // Held buttons: down and up separately.
    desktop.button_down(1);
    auto down = w.wait_for([](const XEvent &e) { return e.type == ButtonPress; });
    ASSERT_TRUE(down);
    // button_down() takes no position, so the press lands where move_mouse() left the pointer, at
    // x = 100.
    EXPECT_EQ(down->xbutton.x, 100);
    desktop.button_up(1);
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == ButtonRelease; }));
}

TEST(DesktopTest, CloseRequestResizeAndIconifyWithoutWindowManager) {
    harness::Xvfb server;
    TestWindow w(server);
    w.set_title("Life", nullptr);
    harness::Desktop desktop(server);
    harness::WindowId found = desktop.find_window("Life");

    desktop.request_close(found);
    auto close = w.wait_for([&](const XEvent &e) { return e.type == ClientMessage; });
    ASSERT_TRUE(close);
    EXPECT_EQ(close->xclient.message_type, w.wm_protocols);
    // In a WM_PROTOCOLS message the first data word names the protocol, here the request to close.
    // The window stays open, as the test merely receives the message.
    EXPECT_EQ(static_cast<Atom>(close->xclient.data.l[0]), w.wm_delete);

    // The client area grows to the size asked for; the menu keeps its room.
    desktop.resize(found, 300, 200);
    auto configure = w.wait_for([&](const XEvent &e) {
        return e.type == ConfigureNotify && e.xconfigure.window == w.top;
    });
    ASSERT_TRUE(configure);
    EXPECT_EQ(configure->xconfigure.width, 300);
    // resize() speaks of the client area: 200 rows for it plus the 20 above it make a top window
    // of 220.
    EXPECT_EQ(configure->xconfigure.height, 220);

    desktop.iconify(found);
    EXPECT_TRUE(w.wait_for([&](const XEvent &e) { return e.type == UnmapNotify; }));
    EXPECT_FALSE(desktop.viewable(found));
    desktop.restore(found);
    EXPECT_TRUE(w.wait_for([&](const XEvent &e) { return e.type == MapNotify; }));
    EXPECT_TRUE(desktop.viewable(found));
}

TEST(DesktopTest, SettledAndChangedFollowThePicture) {
    harness::Xvfb server;
    TestWindow w(server);
    w.set_title("Change", nullptr);
    harness::Desktop desktop(server);
    harness::WindowId found = desktop.find_window("Change");
    harness::Image before = desktop.settled(found);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(desktop.changed(found, before, 0.3), std::nullopt);

    // Setting the background changes nothing on the screen by itself; XClearWindow paints it.
    // Clearing leaves child windows alone, so the square keeps its colour.
    XSetWindowBackground(w.d, w.client, w.colours.menu.pixel);
    XClearWindow(w.d, w.client);
    XSync(w.d, False);
    auto after = desktop.changed(found, before);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->at(5, 5), rgb(w.colours.menu));
    EXPECT_EQ(after->at(60, 60), rgb(w.colours.square));

    // An all-black picture never counts as settled: the latest one comes
    // back when the time is up.
    XSetWindowBackground(w.d, w.client, BlackPixel(w.d, 0));
    XClearWindow(w.d, w.client);
    // With the square gone, the server fills the uncovered area with the client's new background,
    // which makes the whole picture black.
    XUnmapWindow(w.d, w.square);
    XSync(w.d, False);
    harness::Image black = desktop.settled(found, 0.3);
    EXPECT_EQ(black.width, 200);
    EXPECT_TRUE(black.all_black());
    XDestroyWindow(w.d, w.top);
    XSync(w.d, False);
    EXPECT_TRUE(desktop.capture(found).empty());
    EXPECT_FALSE(desktop.exists(found));
}

TEST(DesktopTest, UnderAWindowManagerTheReparentedWindowIsStillFoundAndDriven) {
    // The window manager is started before the window is made, so that it handles the window's
    // first mapping.
    harness::Xvfb server;
    harness::WindowManager wm(server);
    harness::Desktop desktop(server);
    EXPECT_TRUE(desktop.window_manager_running());
    TestWindow w(server);
    w.set_title("Managed", nullptr);
    harness::WindowId found = desktop.find_window("Managed");
    ASSERT_EQ(found, w.top);
    // openbox puts a frame of its own around it.
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    // Asks for the parent to see whether the window was moved into a frame. The list of children
    // is not used but belongs to the caller, and it may be null when there are none.
    XQueryTree(w.d, w.top, &root, &parent, &kids, &n);
    if (kids)
        XFree(kids);
    EXPECT_NE(parent, root);
    // The window manager's decorations must not count: the size is still that of the client child,
    // not of the frame around the window.
    harness::Geometry g = desktop.geometry(found);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 130);
    EXPECT_EQ(desktop.settled(found).at(60, 60), rgb(w.colours.square));

    desktop.click(found, 7, 9, 1);
    auto press = w.wait_for([](const XEvent &e) { return e.type == ButtonPress; });
    ASSERT_TRUE(press);
    EXPECT_EQ(press->xbutton.x, 7);
    EXPECT_EQ(press->xbutton.y, 9);

    desktop.focus(found);
    desktop.key("Down");
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == KeyPress; }));

    desktop.iconify(found);
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == UnmapNotify; }));
    // The window manager may unmap the window before it records the new state.
    std::vector<unsigned long> state;
    // Polls for up to 500 x 20 ms, about 10 seconds. The first value of WM_STATE is the state; the
    // checks after the loop report a time-out as a failure.
    for (int tries = 0; tries < 500; ++tries) {
        state = desktop.cardinal_property(found, "WM_STATE");
        if (!state.empty() && state[0] == static_cast<unsigned long>(IconicState))
            break;
        usleep(20 * 1000);
    }
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[0], static_cast<unsigned long>(IconicState));
    desktop.restore(found);
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == MapNotify; }));
    EXPECT_EQ(desktop.find_window("Managed"), w.top);

    desktop.request_close(found);
    // The test does not act on the request, so the same window is still there for the close key
    // below.
    EXPECT_TRUE(w.wait_for([](const XEvent &e) { return e.type == ClientMessage; }));

    // The window manager's own close key asks the same.
    desktop.focus(found);
    desktop.key("F4", {"Alt_L"});
    auto close = w.wait_for([](const XEvent &e) { return e.type == ClientMessage; });
    ASSERT_TRUE(close) << "Alt+F4 did not reach the window manager";
    EXPECT_EQ(static_cast<Atom>(close->xclient.data.l[0]), w.wm_delete);
}

// Windows made with the visuals of chosen framebuffer configurations, one of
// each kind: the desktop tells each window's configuration from its visual.
TEST(DesktopTest, BufferConfigurationIsTheOneOfTheWindowsVisual) {
    harness::Xvfb server;
    Display *d = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(d, nullptr);
    const int screen = DefaultScreen(d);
    int count = 0;
    // The array belongs to the caller and is freed at the end of the test, after the last use of
    // its entries.
    GLXFBConfig *all = glXGetFBConfigs(d, screen, &count);
    ASSERT_GT(count, 0);
    auto attribute = [d](GLXFBConfig c, int name) {
        int value = 0;
        glXGetFBConfigAttrib(d, c, name, &value);
        return value;
    };
    harness::Desktop desktop(server);
    struct Kind {
        bool double_buffer, depth;
    } kinds[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(std::string(kind.double_buffer ? "double" : "single") +
                     (kind.depth ? " with depth" : " without depth"));
        GLXFBConfig chosen = nullptr;
        // Takes the first configuration that can draw RGBA to a window, has an X visual (an id of
        // 0 means none) and is of the kind wanted.
        for (int i = 0; i < count && !chosen; ++i)
            if ((attribute(all[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
                (attribute(all[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
                attribute(all[i], GLX_VISUAL_ID) != 0 &&
                (attribute(all[i], GLX_DOUBLEBUFFER) != 0) == kind.double_buffer &&
                (attribute(all[i], GLX_DEPTH_SIZE) > 0) == kind.depth)
                chosen = all[i];
        ASSERT_NE(chosen, nullptr) << "the server has no such configuration";
        XVisualInfo *vi = glXGetVisualFromFBConfig(d, chosen);
        ASSERT_NE(vi, nullptr);
        // The visual may differ from the root window's, so the window needs a colormap made for
        // it. The border pixel, zero here, must be given too: a border inherited from a parent of
        // another depth is a BadMatch error.
        XSetWindowAttributes wa{};
        wa.colormap = XCreateColormap(d, RootWindow(d, screen), vi->visual, AllocNone);
        Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, 50, 50, 0, vi->depth, InputOutput,
                                 vi->visual, CWColormap | CWBorderPixel, &wa);
        XMapWindow(d, w);
        XSync(d, False);
        harness::BufferConfig got = desktop.buffer_config(w);
        EXPECT_EQ(got.visual, vi->visualid);
        EXPECT_EQ(got.matches, 1) << "configurations share the visual";
        EXPECT_EQ(got.double_buffer, kind.double_buffer);
        // Compares the exact number of bits with that of the chosen configuration, not just
        // whether there is a depth buffer.
        EXPECT_EQ(got.depth_bits, attribute(chosen, GLX_DEPTH_SIZE));
        XDestroyWindow(d, w);
        XFreeColormap(d, wa.colormap);
        // The destruction must have reached the server before the next query, or the window could
        // still be found.
        XSync(d, False);
        // A window that is gone has none.
        EXPECT_EQ(desktop.buffer_config(w).matches, 0);
        XFree(vi);
    }
    XFree(all);
    XCloseDisplay(d);
}

} // namespace
