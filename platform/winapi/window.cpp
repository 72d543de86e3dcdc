// Window classes and windows (created, shown, placed, minimised, destroyed),
// the default window procedure, painting and device contexts, the mouse
// capture and the keyboard focus.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace winapi {
namespace {

// Guards the class list, the window tables, the device context set and the two counters below. It
// is not recursive, so window_record, dc_record, thread_windows and the like must not be called
// with it held. A queue's own lock is taken after it, as post_to_window and hand_to_owner do;
// taking the two the other way round could deadlock.
std::mutex registry_lock;
std::vector<std::unique_ptr<ClassRecord>> classes;
// The first class registered gets 0xC000, the next 0xC001. UnregisterClassA does not hand a number
// back for reuse.
ATOM next_atom = 0xC000;
// The live windows and device contexts. A program may end with some still
// open, as it may on Windows; so these tables are never destroyed, and what
// they hold stays theirs (and reachable) until the process is gone.
std::unordered_map<HWND, WindowRef> &live_windows = *new std::unordered_map<HWND, WindowRef>;
// The hash table above has no order of its own, so this list supplies it: destroy_thread_windows
// walks it backwards to take the newest window first. Both change under one hold of registry_lock,
// so a handle in one is also in the other.
std::vector<HWND> &windows = *new std::vector<HWND>; // the live ones, in creation order
// A window has two entries here, its frame and its client, both leading to the same handle.
// recreate_client swaps the client's entry when it replaces that X window.
std::unordered_map<Window, HWND> &by_x_window = *new std::unordered_map<Window, HWND>;
// An HDC is the address of its DcRecord. Handles that callers pass in are looked up in this set
// before the record is read, so a null or released one is refused rather than followed.
std::unordered_set<DcRecord *> &live_dcs = *new std::unordered_set<DcRecord *>;
// Window handles are counted, never addresses, and the count only goes up:
// a handle names one window for the life of the process. Even numbers from
// 0x10000 on keep clear of the values that stand for no window or for a
// place in the stacking order.
std::uintptr_t last_handle = 0x10000;
// The window that holds the mouse by SetCapture, and below it the one GetFocus reports. Both are
// cleared before their window is freed, so that neither goes on naming a dead handle.
HWND capture_window = nullptr;
HWND focus_window = nullptr;

// The live window under the handle, or null; the caller holds the lock.
WindowRecord *live_window(HWND handle) {
    // The raw pointer carries no share of the record, so it is good while registry_lock stays
    // held. Code that needs the record for longer takes a WindowRef from window_record.
    auto it = live_windows.find(handle);
    return it == live_windows.end() ? nullptr : it->second.get();
}

// Compares without regard to case, byte by byte: "Button" equals "BUTTON". The lengths are
// compared first, so the loop cannot run past the end of b.
bool same_name(const std::string &a, const char *b) {
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // tolower is defined for unsigned char values and EOF, so the bytes of Japanese names, which
    // are negative where char is signed, need the cast.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes a class name or an atom; the caller holds registry_lock. The records sit behind
// unique_ptr, so the pointer returned survives growth of the vector, but not UnregisterClassA of
// that class.
ClassRecord *find_class(LPCSTR name) {
    if (!name)
        return nullptr;
    for (auto &c : classes) {
        // This test has to come before the name comparison: an atom is a small number in a
        // pointer's place, and same_name would read memory at that address.
        if (IS_INTRESOURCE(name)) {
            if (c->atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name)))
                return c.get();
        } else if (same_name(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

// Rows that the frame keeps above the client area for the window's menu bar.
int menu_bar_height(const WindowRecord *w) { return menu_bar_rows(w); }

// The frame takes presses on its own parts (the menu bar); presses in the
// client area go to the client window. The keyboard's state comes with each
// focus the frame gets, for the keys released while it had none. Keys are
// taken on both: X carries a key no further up than the focus window, and a
// window manager or another tool may give the focus to the client window.
const long frame_events = StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                          KeymapStateMask | ExposureMask | PropertyChangeMask | ButtonPressMask;
// Button releases and pointer motion are asked for here and not on the frame. SetCapture also
// grabs on the client, so captured mouse events are reported relative to the same window.
const long client_events = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask;

// The colours of the system colour indexes that class brushes name
// (COLOR_WINDOW + 1 and so on), in the standard scheme.
bool system_colour(int index, unsigned short &r, unsigned short &g, unsigned short &b) {
    // Channels are 16 bits wide, as XColor takes them, so a usual 0x80 is written 0x8080. An index
    // missing from the table gives false and leaves r, g and b as they were.
    struct Entry {
        int index;
        unsigned short r, g, b;
    };
    static const Entry table[] = {
        {COLOR_BACKGROUND, 0x0000, 0x8080, 0x8080}, {COLOR_MENU, 0xc0c0, 0xc0c0, 0xc0c0},
        {COLOR_WINDOW, 0xffff, 0xffff, 0xffff},     {COLOR_MENUTEXT, 0, 0, 0},
        {COLOR_WINDOWTEXT, 0, 0, 0},                {COLOR_HIGHLIGHT, 0x0000, 0x0000, 0x8080},
        {COLOR_HIGHLIGHTTEXT, 0xffff, 0xffff, 0xffff}, {COLOR_BTNFACE, 0xc0c0, 0xc0c0, 0xc0c0},
    };
    for (const Entry &e : table) {
        if (e.index == index) {
            r = e.r;
            g = e.g;
            b = e.b;
            return true;
        }
    }
    return false;
}

// Fills the part of the client area that the paint covers with the class
// brush, a system colour index plus one; false when the class has none.
bool erase_background(HWND window, HDC dc) {
    // Reached from DefWindowProcA on WM_ERASEBKGND. The result travels back through that message
    // to BeginPaint, which sets fErase when nothing was erased here.
    WindowRef w = window_record(window);
    DcRecord *r = dc_record(dc);
    if (!w || !r)
        return false;
    // The plus one keeps index 0 apart from "no brush". A class brush of COLOR_WINDOW + 1 is 6;
    // taking one off gives 5, which the table turns into white.
    const UINT_PTR brush = reinterpret_cast<UINT_PTR>(w->window_class->fields.hbrBackground);
    unsigned short red = 0, green = 0, blue = 0;
    if (brush == 0 || !system_colour(static_cast<int>(brush) - 1, red, green, blue))
        return false;
    Display *d = display();
    // client_colormap is 0 while the client uses the default visual; its pixels then belong to the
    // screen's default colour table.
    Colormap colormap = w->client_colormap ? w->client_colormap : DefaultColormap(d, default_screen());
    // One colour cell for each colour and colour table, kept for the run.
    static std::map<std::pair<Colormap, UINT_PTR>, unsigned long> cells;
    // A pixel number has meaning in its own colour table alone, so the table is part of the key.
    // Without the cache each erase would allocate the colour again at the server. A failed
    // allocation is not stored, so the next erase tries once more.
    auto cell = cells.find({colormap, brush});
    if (cell == cells.end()) {
        XColor c{};
        c.red = red;
        c.green = green;
        c.blue = blue;
        c.flags = DoRed | DoGreen | DoBlue;
        if (!XAllocColor(d, colormap, &c))
            return false;
        cell = cells.emplace(std::make_pair(colormap, brush), c.pixel).first;
    }
    // BeginPaint stores the paint rectangle in the record before it sends WM_ERASEBKGND. An empty
    // rectangle is taken to mean the whole client area.
    RECT area = r->paint_rect;
    if (area.right <= area.left || area.bottom <= area.top)
        area = RECT{0, 0, w->client_width, w->client_height};
    GC gc = XCreateGC(d, w->client, 0, nullptr);
    XSetForeground(d, gc, cell->second);
    // The client's X window is at least 1 x 1 even when the client area counts as 0 wide or high,
    // so the fill is also kept to at least one pixel.
    XFillRectangle(d, w->client, gc, area.left, area.top,
                   static_cast<unsigned>(std::max(1L, static_cast<long>(area.right - area.left))),
                   static_cast<unsigned>(std::max(1L, static_cast<long>(area.bottom - area.top))));
    XFreeGC(d, gc);
    return true;
}

// The class cursor over the client area (the system's arrow).
void set_client_cursor(WindowRecord *w) {
    // Without a class cursor, or with a record that holds an image instead of a shape number,
    // nothing is defined and the X window goes on using its parent's cursor.
    HCURSOR cursor = w->window_class->fields.hCursor;
    if (!cursor || !cursor->cursor_shape)
        return;
    // One X cursor is made for each shape and kept for the run, as windows with the same shape
    // share it. Freeing it along with one window would take it from later ones.
    static std::unordered_map<unsigned, Cursor> made;
    auto found = made.find(cursor->cursor_shape);
    if (found == made.end())
        found = made.emplace(cursor->cursor_shape,
                             XCreateFontCursor(display(), cursor->cursor_shape)).first;
    XDefineCursor(display(), w->client, found->second);
}

// Creates the client inside the frame, below the menu bar, and does no more: the caller maps it,
// enters it in by_x_window and stores the colormap. A colormap of 0 means that the client inherits
// the frame's.
Window make_client_window(WindowRecord *w, Visual *visual, int depth, Colormap colormap) {
    Display *d = display();
    XSetWindowAttributes attrs{};
    // With no background the server does not paint newly exposed areas itself; what appears there
    // comes from WM_ERASEBKGND and WM_PAINT.
    attrs.background_pixmap = None;
    // The border pixel is given although the border is 0 wide: a window whose depth differs from
    // its parent's cannot inherit the parent's border, and X refuses to create it with BadMatch.
    attrs.border_pixel = 0;
    attrs.event_mask = client_events;
    // ForgetGravity drops the contents when the size changes, so the server exposes the whole
    // client and it is painted for its new size.
    attrs.bit_gravity = ForgetGravity;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity;
    if (colormap) {
        attrs.colormap = colormap;
        mask |= CWColormap;
    }
    Window c = XCreateWindow(d, w->frame, 0, w->client_top,
                             static_cast<unsigned>(std::max(1, w->client_width)),
                             static_cast<unsigned>(std::max(1, w->client_height)), 0, depth,
                             InputOutput, visual, mask, &attrs);
    return c;
}

// Window managers that follow the EWMH convention set this property on the root window. ShowWindow
// asks, because without a window manager it has to give the focus itself.
bool window_manager_running() {
    Display *d = display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool running = false;
    if (XGetWindowProperty(d, root_window(), atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        // A property of zero length can still come back with a non-null buffer, so the item count
        // decides, and the buffer is freed in either case.
        running = count == 1;
    }
    if (data)
        XFree(data);
    return running;
}

// The user-given flags ask the window manager to keep the position and size the program chose
// rather than place the window itself. NorthWestGravity makes x and y the corner of the decorated
// window, title bar included. Sizes are raised to 1, as X has no empty windows.
void set_size_hints(WindowRecord *w) {
    XSizeHints *hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = w->x;
    hints->y = w->y;
    hints->width = std::max(1, w->frame_width);
    hints->height = std::max(1, w->frame_height);
    hints->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display(), w->frame, hints);
    XFree(hints);
}

// The class icon, as window managers read it: width, height, then the
// pixels row by row as 0xAARRGGBB.
void set_window_icon(WindowRecord *w) {
    HICON icon = w->window_class->fields.hIcon;
    if (!icon || icon->argb.empty())
        return;
    // Xlib takes properties of format 32 as an array of long, which has 64 bits on 64-bit Linux,
    // so the 32-bit pixels cannot be passed as they lie. A 32 x 32 icon becomes 2 + 1024 = 1026
    // items.
    std::vector<unsigned long> data;
    data.reserve(2 + icon->argb.size());
    data.push_back(static_cast<unsigned long>(icon->width));
    data.push_back(static_cast<unsigned long>(icon->height));
    for (std::uint32_t pixel : icon->argb)
        data.push_back(pixel);
    XChangeProperty(display(), w->frame, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(data.data()), static_cast<int>(data.size()));
}

// Run once, before the frame is first mapped, because a window manager reads these properties when
// it takes the window on. The title and the class must already be in the record.
void set_frame_properties(WindowRecord *w) {
    Display *d = display();
    set_size_hints(w);

    // The input hint lets the window manager focus the frame. ShowWindow replaces this hint with
    // IconicState when a hidden window is to appear minimised.
    XWMHints *wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(d, w->frame, wm);
    XFree(wm);

    XClassHint *class_hint = XAllocClassHint();
    // Both strings are locals that outlive XSetClassHint, which copies them into the property.
    // XFree below releases the structure alone, not the strings it points to.
    std::string instance = program_invocation_short_name;
    std::string class_name = w->window_class->name;
    class_hint->res_name = const_cast<char *>(instance.c_str());
    class_hint->res_class = const_cast<char *>(class_name.c_str());
    XSetClassHint(d, w->frame, class_hint);
    XFree(class_hint);

    // Announcing this protocol makes the window manager send a message when the user closes the
    // window. Without it, closing would commonly cut the program's X connection.
    Atom protocols[1] = {atom("WM_DELETE_WINDOW")};
    XSetWMProtocols(d, w->frame, protocols, 1);

    // Held in a long because format 32 data is read as long; a plain pid_t would be too short on
    // 64-bit systems.
    long pid = static_cast<long>(getpid());
    XChangeProperty(d, w->frame, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    // The process number means something only together with the machine it runs on. The zeroed
    // buffer and the size less one keep the name terminated even when it is cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(d, w->frame, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char *>(host),
                        static_cast<int>(std::strlen(host)));
    }
    set_window_title(w->frame, w->title.c_str());
    set_window_icon(w);
}

// Reports the size to the window's procedure. A client of 640 x 480 gives lParam 0x01E00280, the
// height in the high word. The handler may destroy the window, so the caller must hold a WindowRef
// and look the window up again afterwards.
void send_size(WindowRecord *w) {
    HWND h = handle_of(w);
    // Set before the message goes out, so that a ShowWindow from within the WM_SIZE handler does
    // not report the first size a second time.
    w->size_sent = true;
    if (w->iconic)
        SendMessageA(h, WM_SIZE, SIZE_MINIMIZED, 0);
    else
        SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client_width, w->client_height));
}

// Whether the window is shown and minimised, as other threads read it.
void set_showing(WindowRecord *w, bool visible, bool iconic) {
    std::lock_guard<std::mutex> guard(w->lock);
    w->visible = visible;
    w->iconic = iconic;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
}

// Takes the window out of the tables, with its device contexts and whatever
// waits for it in its queue, then lets its X windows and menu go. Run by
// the window's own thread, once the window's procedure has heard what it
// is to hear; the record itself goes when the last share of it does.
void free_window(WindowRecord *w) {
    // Read at the start, since the tables, device contexts, queue and rendering state are all
    // cleared by handle rather than by record.
    HWND window = handle_of(w);
    forget_window_gl(window);
    WindowRef kept; // the table's share, let go of outside the lock
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        by_x_window.erase(w->frame);
        by_x_window.erase(w->client);
        auto it = live_windows.find(window);
        if (it != live_windows.end()) {
            // Moving the share out puts off the record's destruction until this function returns,
            // so its destructor does not run under registry_lock.
            kept = std::move(it->second);
            live_windows.erase(it);
        }
        windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
        // Device contexts the program did not release go with their window. Erasing invalidates
        // the iterator, so the loop continues from the one that erase returns.
        for (auto dc = live_dcs.begin(); dc != live_dcs.end();) {
            if ((*dc)->window == window) {
                delete *dc;
                dc = live_dcs.erase(dc);
            } else {
                ++dc;
            }
        }
        // Under the table's lock, as every post looks the window up: what
        // was posted before is dropped here, and no post comes after.
        purge_window_messages(*w->queue, window);
    }
    Display *d = display();
    // Destroying the frame destroys the client inside it as well. The colormap is freed after
    // that, once no window of ours uses it.
    XDestroyWindow(d, w->frame);
    if (w->client_colormap)
        XFreeColormap(d, w->client_colormap);
    XFlush(d);
    // A menu loaded from the class belongs to this window and goes with it. A menu the program
    // passed to CreateWindowExA stays the program's to destroy.
    if (w->owns_menu)
        DestroyMenu(w->menu);
    w->menu = nullptr;
}

// Waits (handling X events meanwhile) until the server reports the frame
// mapped, so that what is drawn right after ShowWindow reaches the screen.
void wait_until_mapped(HWND h) {
    // The wait ends after 3000 ms even if no mapping is reported. The elapsed time is an unsigned
    // difference, so it stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    DWORD start = now_milliseconds();
    for (;;) {
        pump_x_events();
        // Looked up anew on each pass, because handling X events can run the program's handlers,
        // which may hide or destroy the window.
        WindowRef w = window_record(h);
        if (!w || w->mapped || !w->visible)
            return;
        DWORD waited = now_milliseconds() - start;
        if (waited >= 3000)
            return;
        wait_for_events(static_cast<int>(3000 - waited));
    }
}

} // namespace

// Returns a share of the record, so it stays readable after the lock is dropped and even after
// DestroyWindow. Holding it does not mean the window still lives; that is why callers ask again
// after sending a message.
WindowRef window_record(HWND window) {
    if (!window)
        return nullptr;
    std::lock_guard<std::mutex> guard(registry_lock);
    auto it = live_windows.find(window);
    return it == live_windows.end() ? nullptr : it->second;
}

bool owned_here(const WindowRecord &w) { return w.owner == std::this_thread::get_id(); }

DcRecord *dc_record(HDC dc) {
    if (!dc)
        return nullptr;
    // The cast alone reads nothing; the address is merely compared with the set. A handle that is
    // not in it yields null.
    DcRecord *r = reinterpret_cast<DcRecord *>(dc);
    std::lock_guard<std::mutex> guard(registry_lock);
    return live_dcs.count(r) ? r : nullptr;
}

WindowRef window_of_dc(HDC dc) {
    if (!dc)
        return nullptr;
    // Both lookups happen under one hold of the lock, so the device context cannot be deleted
    // between finding it and reading its window.
    std::lock_guard<std::mutex> guard(registry_lock);
    auto r = live_dcs.find(reinterpret_cast<DcRecord *>(dc));
    if (r == live_dcs.end())
        return nullptr;
    auto it = live_windows.find((*r)->window);
    return it == live_windows.end() ? nullptr : it->second;
}

HWND window_from_x(Window window) {
    std::lock_guard<std::mutex> guard(registry_lock);
    auto it = by_x_window.find(window);
    return it == by_x_window.end() ? nullptr : it->second;
}

bool post_to_window(HWND window, const QueuedMessage &message) {
    // A share of the queue, so that it can still be woken after the lock is dropped, even if the
    // window or its thread has gone by then.
    std::shared_ptr<ThreadQueue> q;
    {
        // The message is pushed with registry_lock still held. free_window removes the window and
        // purges its messages under the same lock, so a post lands before the purge and is
        // dropped, or finds no window and returns false.
        std::lock_guard<std::mutex> guard(registry_lock);
        WindowRecord *w = live_window(window);
        if (!w)
            return false;
        q = w->queue;
        std::lock_guard<std::mutex> queue_guard(q->lock);
        push_message(*q, message);
    }
    // The calling thread is plainly not asleep waiting on its own queue, so a wake is needed for
    // other threads alone.
    if (q.get() != &thread_queue())
        wake_queue(*q);
    return true;
}

// Routes an X event to the thread that owns its window. True means that the owner has it and the
// reader must leave it alone; false leaves it to the reader, as for the reader's own windows and
// for X windows not in the table.
bool hand_to_owner(const XEvent &event) {
    // Events that name no window of ours (the keyboard's mapping and state
    // among them) are the reader's.
    if (event.type == MappingNotify || event.type == KeymapNotify || event.type == GenericEvent ||
        event.type >= LASTEvent)
        return false;
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        auto it = by_x_window.find(event.xany.window);
        if (it == by_x_window.end())
            return false;
        WindowRecord *w = live_window(it->second);
        if (!w || owned_here(*w))
            return false;
        q = w->queue;
        std::lock_guard<std::mutex> queue_guard(q->lock);
        q->x_events.push_back(event);
    }
    wake_queue(*q);
    return true;
}

void destroy_thread_windows() {
    // A copy, since free_window removes entries from the list while this loop runs.
    std::vector<HWND> mine = thread_windows();
    // The newest first, as the windows were made.
    for (auto h = mine.rbegin(); h != mine.rend(); ++h) {
        WindowRef w = window_record(*h);
        if (!w || w->destroying)
            continue;
        // Marks the window as going, so that a DestroyWindow for it returns at once. Unlike
        // DestroyWindow, this path sends no WM_DESTROY; for the same reason the pointer is let go
        // directly, as ReleaseCapture would send WM_CAPTURECHANGED.
        w->destroying = true;
        if (capture_window == *h) {
            capture_window = nullptr;
            XUngrabPointer(display(), CurrentTime);
        }
        if (focus_window == *h)
            focus_window = nullptr;
        free_window(w.get());
    }
}

// Fits the client below the menu bar. With a frame 300 high and a bar of 20 rows the client starts
// at 20 and is 280 high. The result tells whether the client's size changed; a move of its top
// edge alone does not count.
bool layout_client(WindowRecord *w) {
    int top = menu_bar_height(w);
    int width = std::max(0, w->frame_width);
    int height = std::max(0, w->frame_height - top);
    bool changed = width != w->client_width || height != w->client_height;
    if (changed || top != w->client_top) {
        {
            // GetClientRect may read these from another thread, so the three change together under
            // the window's lock.
            std::lock_guard<std::mutex> guard(w->lock);
            w->client_top = top;
            w->client_width = width;
            w->client_height = height;
        }
        XMoveResizeWindow(display(), w->client, 0, top, static_cast<unsigned>(std::max(1, width)),
                          static_cast<unsigned>(std::max(1, height)));
    }
    return changed;
}

// An X window's visual and depth are fixed when it is created, so another visual needs a new
// client window. If the client already has that visual it is kept, with its contents.
void recreate_client(WindowRecord *w, XVisualInfo *visual) {
    Display *d = display();
    if (w->client_visual && XVisualIDFromVisual(w->client_visual) == visual->visualid)
        return;
    Colormap colormap = 0;
    // A window cannot use a colormap made for another visual, so a visual other than the default
    // gets one of its own. 0 stands for the default one.
    if (visual->visual != DefaultVisual(d, default_screen()))
        colormap = XCreateColormap(d, root_window(), visual->visual, AllocNone);
    Window fresh = make_client_window(w, visual->visual, visual->depth, colormap);
    {
        // The table changes to the new window before the old one is destroyed. Events still under
        // way for the old window then find no entry.
        std::lock_guard<std::mutex> guard(registry_lock);
        by_x_window.erase(w->client);
        by_x_window[fresh] = handle_of(w);
    }
    XDestroyWindow(d, w->client);
    if (w->client_colormap)
        XFreeColormap(d, w->client_colormap);
    w->client = fresh;
    // The cursor belongs to the X window, not to the record, so the new client needs it defined
    // again. w->client must already name the new window here.
    set_client_cursor(w);
    w->client_visual = visual->visual;
    w->client_depth = visual->depth;
    w->client_colormap = colormap;
    XMapWindow(d, fresh);
    if (colormap) {
        // A window manager by default installs the colormap of the top-level window. This list
        // names the client first, so that its colours are the ones to be installed.
        Window list[2] = {fresh, w->frame};
        XSetWMColormapWindows(d, w->frame, list, 2);
    }
    if (w->visible)
        InvalidateRect(handle_of(w), nullptr, TRUE);
}

void release_capture_of(HWND window) {
    if (capture_window == window)
        ReleaseCapture();
}

} // namespace winapi

using namespace winapi;

// ---------------------------------------------------------------------------
// Classes.

ATOM WINAPI RegisterClassA(const WNDCLASSA *wndClass) {
    // The number test comes before the first character is read, since an atom in the name's place
    // is no address. A name already in use, compared without regard to case, is refused with 0
    // too.
    if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc ||
        IS_INTRESOURCE(wndClass->lpszClassName) || !*wndClass->lpszClassName)
        return 0;
    std::lock_guard<std::mutex> guard(registry_lock);
    if (find_class(wndClass->lpszClassName))
        return 0;
    auto c = std::make_unique<ClassRecord>();
    c->name = wndClass->lpszClassName;
    c->fields = *wndClass;
    // These pointers belong to the caller and may not last, so the names are kept as strings in
    // the record. A menu given by number has no string and stays in fields; CreateWindowExA picks
    // whichever of the two is set.
    c->fields.lpszClassName = nullptr;
    c->fields.lpszMenuName = nullptr;
    if (wndClass->lpszMenuName) {
        if (IS_INTRESOURCE(wndClass->lpszMenuName))
            c->fields.lpszMenuName = wndClass->lpszMenuName; // a resource number
        else
            c->menu_name = wndClass->lpszMenuName;
    }
    c->atom = next_atom++;
    ATOM result = c->atom;
    classes.push_back(std::move(c));
    return result;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard<std::mutex> guard(registry_lock);
    ClassRecord *c = find_class(className);
    if (!c)
        return FALSE;
    // Window records point at their class without owning it, so a class stays while a live window
    // uses it.
    for (const auto &live : live_windows)
        if (live.second->window_class == c)
            return FALSE;
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [c](const std::unique_ptr<ClassRecord> &p) { return p.get() == c; }),
                  classes.end());
    return TRUE;
}

// ---------------------------------------------------------------------------
// Windows.

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    ClassRecord *c;
    {
        std::lock_guard<std::mutex> guard(registry_lock);
        c = find_class(className);
    }
    if (!c || (style & WS_CHILD))
        return nullptr;
    Display *d = display();
    int screen = default_screen();

    // CW_USEDEFAULT in x makes y meaningless, and in width it does the same for height. The
    // default size is three quarters of the screen: 1440 x 810 on one of 1920 x 1080.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = std::max(1, DisplayWidth(d, screen) * 3 / 4);
        height = std::max(1, DisplayHeight(d, screen) * 3 / 4);
    }

    auto record = std::make_shared<WindowRecord>();
    WindowRecord *w = record.get();
    w->owner = std::this_thread::get_id();
    w->window_class = c;
    w->procedure = c->fields.lpfnWndProc;
    // The window is tied to the thread that creates it: messages for it go to this queue, and
    // DestroyWindow refuses other threads.
    w->queue = shared_thread_queue();
    w->instance = instance;
    w->menu = menu;
    // A menu passed by the caller wins over the class's. A class menu that fails to load leaves
    // the window without one and does not stop its creation.
    if (!menu && (c->fields.lpszMenuName || !c->menu_name.empty())) {
        // The class's menu, loaded for this window and destroyed with it.
        w->menu = LoadMenuA(instance, c->menu_name.empty() ? c->fields.lpszMenuName
                                                           : c->menu_name.c_str());
        w->owns_menu = w->menu != nullptr;
    }
    w->parent = parent;
    // WS_VISIBLE is held back until set_showing adds it. Otherwise GetWindowLongPtrA would call
    // the window visible before ShowWindow has run.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = exStyle;
    w->title = windowName ? windowName : "";
    w->x = x;
    w->y = y;
    w->frame_width = std::max(0, width);
    w->frame_height = std::max(0, height);
    // Depends on w->menu being set above: the bar's rows come out of the given height, so a window
    // with a menu has a smaller client area.
    w->client_top = menu_bar_height(w);
    w->client_width = w->frame_width;
    w->client_height = std::max(0, w->frame_height - w->client_top);

    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    attrs.border_pixel = 0;
    attrs.event_mask = frame_events;
    attrs.bit_gravity = NorthWestGravity;
    w->frame = XCreateWindow(d, root_window(), x, y, static_cast<unsigned>(std::max(1, width)),
                             static_cast<unsigned>(std::max(1, height)), 0, CopyFromParent,
                             InputOutput, CopyFromParent,
                             CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity, &attrs);
    w->client_visual = DefaultVisual(d, screen);
    w->client_depth = DefaultDepth(d, screen);
    // CopyFromParent gives the client the frame's visual and depth, which come from the root
    // window; the default ones recorded above are the same. recreate_client compares against that
    // record.
    w->client = make_client_window(w, CopyFromParent, CopyFromParent, 0);
    // Mapped now, the client still shows nothing until its frame is mapped; ShowWindow then has to
    // deal with the frame alone.
    XMapWindow(d, w->client);
    set_frame_properties(w);
    set_client_cursor(w);

    HWND h;
    {
        // The window enters the tables before its first message, because SendMessageA and the
        // calls a handler makes find it by handle. The first handle given out is 0x10002.
        std::lock_guard<std::mutex> guard(registry_lock);
        last_handle += 2;
        h = reinterpret_cast<HWND>(last_handle);
        w->handle = h;
        windows.push_back(h);
        live_windows.emplace(h, std::move(record));
        by_x_window[w->frame] = h;
        by_x_window[w->client] = h;
    }

    // Carries the position and size after the defaults were filled in, and the style as the caller
    // gave it, WS_VISIBLE included. It lives on this stack frame, so a handler must copy what it
    // wants to keep.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    LPARAM lp = reinterpret_cast<LPARAM>(&cs);

    if (!SendMessageA(h, WM_NCCREATE, 0, lp)) {
        DestroyWindow(h);
        return nullptr;
    }
    // The handler may have destroyed the window and still answered with success, so the handle is
    // checked again after each message.
    if (!window_record(h))
        return nullptr;
    if (SendMessageA(h, WM_CREATE, 0, lp) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!window_record(h))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return window_record(h) ? h : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window) {
    WindowRef w = window_record(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!owned_here(*w)) {
        // Only the window's own thread may take it away.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A handler of the messages below may call DestroyWindow again; the flag ends that inner call
    // before the window is freed twice.
    if (w->destroying)
        return FALSE;
    w->destroying = true;
    // Capture and focus go first, while the window can still receive WM_CAPTURECHANGED. The tables
    // are cleared last, so the handle works in the handlers of WM_DESTROY and WM_NCDESTROY.
    release_capture_of(window);
    if (focus_window == window)
        focus_window = nullptr;
    if (w->visible)
        SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    free_window(w.get());
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return window_record(window) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND window) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    return w->visible ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND window) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    return w->iconic ? TRUE : FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        // CreateWindowExA takes 0 here as a refusal, so a window whose procedure passes this
        // message on depends on TRUE.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair draws nothing beyond the background, but BeginPaint marks the area valid.
        // Without that, the window would go on needing a paint.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return erase_background(window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU)
            SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits may carry a hit code. SC_MOUSEMENU | HTMENU is 0xF090 | 5 = 0xF095,
        // and the mask brings it back to 0xF090.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_KEYMENU:
            track_menu_with_keyboard(window, static_cast<char>(lParam & 0xFF));
            break;
        case SC_MOUSEMENU:
            track_menu_with_mouse(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 goes through WM_SYSCOMMAND and WM_CLOSE rather than straight to DestroyWindow, so
        // a program can step in at either message.
        if (wParam == static_cast<WPARAM>(VK_F4) && (GetKeyState(VK_MENU) & 0x8000))
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt (or F10) pressed and released alone opens the menu bar.
        if ((wParam == static_cast<WPARAM>(VK_MENU) || wParam == static_cast<WPARAM>(VK_F10)) &&
            take_menu_key_alone()) {
            WindowRef w = window_record(window);
            if (w && w->menu)
                SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR: {
        // Alt with a letter opens the pop-up whose access key it is.
        WindowRef w = window_record(window);
        // Printable ASCII without the space: such a code fits the single char that SC_KEYMENU
        // passes to the menu loop, and it cannot be 0, which would light the first item of the bar
        // instead.
        if (w && w->menu && wParam > ' ' && wParam < 0x7F)
            SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    }
    default:
        return 0;
    }
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    Display *d = display();
    // The return value is the visibility before the call. Handlers run in between may destroy the
    // window, so w is looked up again after each message, and a null result ends the work.
    BOOL was_visible = w->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        if (w->visible) {
            SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
            if (!(w = window_record(window)))
                return was_visible;
            set_showing(w.get(), false, w->iconic);
            // Unmapping a frame that is not mapped produces no event, so the flag is set only when
            // one is to come.
            if (w->mapped)
                w->hiding = true;
            XUnmapWindow(d, w->frame);
            XFlush(d);
        }
        return was_visible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!w->visible) {
            // A window manager reads the initial state when a withdrawn window is mapped, so the
            // hint must be in place before XMapWindow below.
            XWMHints *wm = XAllocWMHints();
            wm->flags = InputHint | StateHint;
            wm->input = True;
            wm->initial_state = IconicState;
            XSetWMHints(d, w->frame, wm);
            XFree(wm);
            set_showing(w.get(), true, true);
            SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
            if ((w = window_record(window)))
                send_size(w.get());
            if ((w = window_record(window)))
                XMapWindow(d, w->frame);
        } else {
            // For a window already shown this is a request to the window manager; the iconic flag
            // is not touched here.
            XIconifyWindow(d, w->frame, default_screen());
        }
        XFlush(d);
        return was_visible;
    default:
        break;
    }
    if (!w->visible) {
        set_showing(w.get(), true, w->iconic);
        SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = window_record(window)))
            return was_visible;
        // WM_SIZE goes out with the first showing; later showings skip it because size_sent stays
        // set.
        if (!w->size_sent)
            send_size(w.get());
        if (!(w = window_record(window)))
            return was_visible;
        InvalidateRect(window, nullptr, TRUE);
        XMapRaised(d, w->frame);
        XFlush(d);
        wait_until_mapped(window);
        w = window_record(window);
        // With no window manager nobody else would give the new window the focus. The frame must
        // be mapped, as X answers XSetInputFocus on a window that cannot be seen with an error.
        // The two commands that show without activating leave the focus where it is.
        if (w && w->mapped && !window_manager_running() && command != SW_SHOWNA &&
            command != SW_SHOWNOACTIVATE) {
            XSetInputFocus(d, w->frame, RevertToParent, CurrentTime);
            XSync(d, False);
        }
    } else if (w->iconic && command != SW_SHOWNA) {
        // Mapping an iconic frame asks the window manager to restore it.
        XMapRaised(d, w->frame);
        XFlush(d);
    }
    return was_visible;
}

BOOL WINAPI UpdateWindow(HWND window) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    bool invalid;
    {
        // The lock is dropped before WM_PAINT is sent: BeginPaint takes the same lock in the
        // handler, and a second lock by the same thread would hang.
        std::lock_guard<std::mutex> guard(w->lock);
        invalid = w->invalid;
    }
    if (invalid && w->visible && !w->iconic)
        SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, RECT *rect) {
    WindowRef w = window_record(window);
    if (!w || !rect)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    rect->left = 0;
    rect->top = 0;
    // A minimised window reports an empty client area, though the record keeps the real size for
    // its return.
    rect->right = w->iconic ? 0 : w->client_width;
    rect->bottom = w->iconic ? 0 : w->client_height;
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, RECT *rect) {
    WindowRef w = window_record(window);
    if (!w || !rect)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    // This is our own frame, menu bar included. The title bar and border that a window manager
    // draws lie outside it and are not counted.
    rect->left = w->x;
    rect->top = w->y;
    rect->right = w->x + w->frame_width;
    rect->bottom = w->y + w->frame_height;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL WINAPI AdjustWindowRectEx(RECT *rect, DWORD, BOOL menu, DWORD) {
    if (!rect)
        return FALSE;
    // The window manager draws the title bar and border outside our frame, so
    // only a menu bar adds to the client rectangle.
    if (menu) {
        // A window without a menu has no bar rows, so the probe carries a non-null menu value that
        // names no real menu. With a bar of 20 rows, a rectangle from 0 to 480 becomes -20 to 480.
        WindowRecord probe;
        probe.menu = reinterpret_cast<HMENU>(1);
        rect->top -= menu_bar_height(&probe);
    }
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    w->title = text ? text : "";
    set_window_title(w->frame, w->title.c_str());
    XFlush(display());
    return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
    WindowRef w = window_record(window);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> guard(w->lock);
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE:
        // The shown and minimised states are kept as flags of their own, so they are merged into
        // the stored style on reading.
        return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0u) |
                                     (w->iconic ? WS_MINIMIZE : 0u));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA:
        return w->user_data;
    default:
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowRef w = window_record(window);
    if (!w)
        return 0;
    // Read before the lock is taken, since GetWindowLongPtrA takes the same one and it is not
    // recursive.
    LONG_PTR old = GetWindowLongPtrA(window, index);
    std::lock_guard<std::mutex> guard(w->lock);
    // The procedure and the user data are the two values that can be changed; other indexes return
    // 0 and change nothing. A null procedure is ignored, yet the present one is still returned.
    switch (index) {
    case GWLP_WNDPROC:
        if (value)
            w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        w->user_data = value;
        break;
    default:
        return 0;
    }
    return old;
}

// ---------------------------------------------------------------------------
// Painting.

BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase) {
    // A null handle stands for the calling thread's windows; the rectangle is then ignored and
    // each is invalidated whole.
    if (!window) {
        for (HWND h : thread_windows())
            InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    std::unique_lock<std::mutex> guard(w->lock);
    // The rectangle is clipped to the client area. One that lies outside it comes out empty, which
    // counts as success with nothing to paint.
    RECT r{0, 0, w->client_width, w->client_height};
    if (rect) {
        r.left = std::max(r.left, rect->left);
        r.top = std::max(r.top, rect->top);
        r.right = std::min(r.right, rect->right);
        r.bottom = std::min(r.bottom, rect->bottom);
    }
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    // One bounding rectangle is kept, not a region: {0,0,10,10} joined with {50,50,60,60} gives
    // {0,0,60,60}, so the area between them is painted as well.
    if (w->invalid) {
        w->invalid_rect.left = std::min(w->invalid_rect.left, r.left);
        w->invalid_rect.top = std::min(w->invalid_rect.top, r.top);
        w->invalid_rect.right = std::max(w->invalid_rect.right, r.right);
        w->invalid_rect.bottom = std::max(w->invalid_rect.bottom, r.bottom);
    } else {
        w->invalid_rect = r;
        w->invalid = true;
    }
    // An erase once asked for stays due until the paint; a later call without it does not take it
    // back.
    if (erase)
        w->erase = true;
    guard.unlock();
    if (!owned_here(*w))
        wake_queue(*w->queue); // its thread has something to paint now
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT *rect) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    // A part cannot be cut from the single rectangle. With {0,0,60,60} invalid, validating
    // {0,0,30,60} changes nothing; a rectangle that covers it, or null, clears the whole.
    if (!rect || (rect->left <= w->invalid_rect.left && rect->top <= w->invalid_rect.top &&
                  rect->right >= w->invalid_rect.right && rect->bottom >= w->invalid_rect.bottom)) {
        w->invalid = false;
        w->erase = false;
        w->invalid_rect = RECT{};
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, RECT *rect, BOOL) {
    WindowRef w = window_record(window);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(w->lock);
    if (rect)
        *rect = w->invalid ? w->invalid_rect : RECT{};
    return w->invalid ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT *paint) {
    WindowRef w = window_record(window);
    if (!w || !paint)
        return nullptr;
    std::memset(paint, 0, sizeof *paint);
    auto *dc = new DcRecord;
    dc->window = window;
    dc->from_paint = true;
    {
        // Must come before WM_ERASEBKGND below, as erase_background finds the device context
        // through this set.
        std::lock_guard<std::mutex> guard(registry_lock);
        live_dcs.insert(dc);
    }
    HDC h = reinterpret_cast<HDC>(dc);
    paint->hdc = h;
    bool erase;
    {
        std::lock_guard<std::mutex> guard(w->lock);
        paint->rcPaint = w->invalid ? w->invalid_rect : RECT{};
        // Taken out under the lock and acted on after it: the WM_ERASEBKGND handler may call
        // functions such as GetClientRect that lock the window again.
        erase = w->erase;
        // Validate first: what the paint itself invalidates gets a paint of
        // its own.
        w->invalid = false;
        w->erase = false;
        w->invalid_rect = RECT{};
    }
    dc->paint_rect = paint->rcPaint;
    paint->fErase = FALSE;
    // fErase tells the program whether it still has to clear the background itself: TRUE when the
    // handler returned 0, FALSE when it erased or no erase was due.
    if (erase)
        paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(h), 0) ? FALSE
                                                                                           : TRUE;
    return h;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT *paint) {
    if (!paint)
        return FALSE;
    // The handle alone identifies the paint, and the window argument is not used. A second
    // EndPaint with the same structure, or one with a GetDC handle, normally returns FALSE. The
    // area was already validated in BeginPaint.
    DcRecord *dc = dc_record(paint->hdc);
    if (!dc || !dc->from_paint)
        return FALSE;
    std::lock_guard<std::mutex> guard(registry_lock);
    live_dcs.erase(dc);
    delete dc;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Device contexts.

HDC WINAPI GetDC(HWND window) {
    // A window is required: a null handle gives null here, not a device context for the whole
    // screen.
    if (!window_record(window))
        return nullptr;
    auto *dc = new DcRecord;
    dc->window = window;
    std::lock_guard<std::mutex> guard(registry_lock);
    live_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    DcRecord *r = dc_record(dc);
    // Device contexts of BeginPaint are left to EndPaint; releasing one here returns 0 and keeps
    // it.
    if (!r || r->from_paint)
        return 0;
    if (wglGetCurrentDC() == dc)
        return 0; // still in use by the current rendering context
    std::lock_guard<std::mutex> guard(registry_lock);
    live_dcs.erase(r);
    delete r;
    return 1;
}

HWND WINAPI WindowFromDC(HDC dc) {
    WindowRef w = window_of_dc(dc);
    return w ? handle_of(w.get()) : nullptr;
}

// ---------------------------------------------------------------------------
// Capture and focus.

HWND WINAPI SetCapture(HWND window) {
    HWND previous = capture_window;
    WindowRef w = window_record(window);
    if (!w)
        return previous;
    // The old holder hears of the loss before capture_window changes, so GetCapture in its handler
    // still names the old holder.
    if (previous && previous != window)
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    capture_window = window;
    // Owner events are off, so the pointer is reported against the client even over other windows,
    // and coordinates may be negative or beyond its size.
    XGrabPointer(display(), w->client, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    // As in ReleaseCapture: the grab holds at the server once this returns,
    // so a move another client makes next is already captured.
    XSync(display(), False);
    return previous;
}

BOOL WINAPI ReleaseCapture() {
    HWND previous = capture_window;
    if (!previous)
        return TRUE;
    // Cleared before the message is sent, so a handler that calls ReleaseCapture in its turn
    // returns at once instead of repeating the notice.
    capture_window = nullptr;
    if (display_open()) {
        // Wait for the server to drop the grab: once this returns, the mouse
        // goes by position again, even for events another client makes next.
        XUngrabPointer(display(), CurrentTime);
        XSync(display(), False);
    }
    SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture() { return capture_window; }

HWND WINAPI SetFocus(HWND window) {
    HWND previous = focus_window;
    WindowRef w = window_record(window);
    if (!w)
        return previous;
    // X refuses the focus to a window that cannot be seen, so before mapping only the record and
    // the messages change.
    if (w->mapped) {
        // Keys typed next, from wherever they come, go to this window.
        XSetInputFocus(display(), w->frame, RevertToParent, CurrentTime);
        XSync(display(), False);
    }
    if (previous != window) {
        // Set before the messages, so GetFocus in either handler names the new window. When X
        // reports the same change later, note_focus finds the window already recorded and sends
        // nothing twice.
        focus_window = window;
        if (previous)
            SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND WINAPI GetFocus() { return focus_window; }

namespace winapi {

// Keeps GetFocus in step with the X focus, for the event handling.
void note_focus(HWND window, bool in) {
    if (in) {
        if (focus_window == window)
            return;
        HWND previous = focus_window;
        focus_window = window;
        // The window that had the focus may have gone since, so it is checked before it is told.
        if (previous && window_record(previous))
            SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        // The window that comes to the front may realise its palette.
        SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0);
        if (!window_record(window))
            return;
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    } else if (focus_window == window) {
        focus_window = nullptr;
        SendMessageA(window, WM_KILLFOCUS, 0, 0);
    }
}

// The live windows of the calling thread, in creation order.
std::vector<HWND> thread_windows() {
    // The result is a copy made under the lock, so callers can send messages to the windows or
    // destroy them while they walk it.
    std::vector<HWND> result;
    std::lock_guard<std::mutex> guard(registry_lock);
    for (HWND h : windows)
        if (owned_here(*live_windows.at(h)))
            result.push_back(h);
    return result;
}

} // namespace winapi
