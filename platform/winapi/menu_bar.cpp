// The menu bar that a window of a class with a menu shows above its client
// area, and the menu loop that opens its pop-ups with the mouse or from the
// keyboard and posts WM_COMMAND for the item chosen. The loop gives way, with
// its grabs, as soon as its window loses the focus or is minimised or hidden,
// and hands a click on another window back to the server for that window.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <cctype>

namespace winapi {

namespace {

const int bar_padding = 7;    // left and right of a label in the bar
const int popup_margin = 20;  // left and right of a label in a pop-up
const int popup_border = 2;

struct Colours {
    unsigned long face = 0, text = 0, highlight = 0, highlight_text = 0, shadow = 0, light = 0;
};

unsigned long allocate(unsigned short r, unsigned short g, unsigned short b, unsigned long fallback)
{
    Display *d = display();
    XColor c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(d, DefaultColormap(d, default_screen()), &c))
        return c.pixel;
    return fallback;
}

// The system's menu colours: a grey face, black text, white on dark blue
// for the item under selection.
const Colours &colours()
{
    static Colours c = [] {
        Display *d = display();
        const unsigned long black = BlackPixel(d, default_screen());
        const unsigned long white = WhitePixel(d, default_screen());
        Colours k;
        k.face = allocate(0xc0c0, 0xc0c0, 0xc0c0, white);
        k.text = black;
        k.highlight = allocate(0x0000, 0x0000, 0x8080, black);
        k.highlight_text = white;
        k.shadow = allocate(0x8080, 0x8080, 0x8080, black);
        k.light = white;
        return k;
    }();
    return c;
}

int text_width(const std::string &text)
{
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display(), ui_font(), reinterpret_cast<const FcChar8 *>(text.data()),
                       static_cast<int>(text.size()), &extents);
    return extents.xOff;
}

int line_height()
{
    XftFont *font = ui_font();
    return font->ascent + font->descent;
}

// Draws text in one colour: the glyphs go into a bitmap that then masks a
// fill, so that on palette screens too only the glyphs' pixels change.
void draw_text(Drawable target, GC gc, int x, int baseline, const std::string &text,
               unsigned long pixel)
{
    if (text.empty())
        return;
    Display *d = display();
    XftFont *font = ui_font();
    XGlyphInfo extents{};
    XftTextExtentsUtf8(d, font, reinterpret_cast<const FcChar8 *>(text.data()),
                       static_cast<int>(text.size()), &extents);
    // Room for glyphs that reach left of their origin or past their advance.
    const int margin = 4;
    const int width = std::max(1, extents.xOff + extents.width + 2 * margin);
    const int height = font->ascent + font->descent;
    Pixmap bitmap = XCreatePixmap(d, target, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 1);
    GC bitmap_gc = XCreateGC(d, bitmap, 0, nullptr);
    XSetForeground(d, bitmap_gc, 0);
    XFillRectangle(d, bitmap, bitmap_gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XftDraw *draw = XftDrawCreateBitmap(d, bitmap);
    XftColor set{};
    set.pixel = 1;
    set.color = XRenderColor{0xffff, 0xffff, 0xffff, 0xffff};
    XftDrawStringUtf8(draw, &set, font, margin, font->ascent,
                      reinterpret_cast<const FcChar8 *>(text.data()),
                      static_cast<int>(text.size()));
    XftDrawDestroy(draw);
    XFreeGC(d, bitmap_gc);

    const int top = baseline - font->ascent;
    XSetForeground(d, gc, pixel);
    XSetClipMask(d, gc, bitmap);
    XSetClipOrigin(d, gc, x - margin, top);
    XFillRectangle(d, target, gc, x - margin, top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XSetClipMask(d, gc, None);
    XFreePixmap(d, bitmap);
}

// Draws a label without its '&' marks at (x, baseline), the access key
// underlined.
void draw_label(GC gc, Drawable target, const std::string &text, int x, int baseline,
                unsigned long pixel)
{
    Display *d = display();
    draw_text(target, gc, x, baseline, menu_label(text), pixel);
    // The underline under the access key: the label's text before it gives
    // its place.
    std::string before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') {
            const unsigned char lead = static_cast<unsigned char>(text[i + 1]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            const int start = text_width(before);
            const int width = text_width(text.substr(i + 1, length));
            XSetForeground(d, gc, pixel);
            XFillRectangle(d, target, gc, x + start, baseline + 1,
                           static_cast<unsigned>(std::max(1, width)), 1);
            break;
        }
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        before += text[i];
    }
}

struct Popup {
    Window window = 0;
    HMENU menu = nullptr;
    int bar_item = -1;
    int x = 0, y = 0, width = 0, height = 0;
    int item_height = 0;
    int selected = -1;
};

// The places of the bar's items, from the frame's left edge.
std::vector<std::pair<int, int>> bar_layout(HMENU menu)
{
    std::vector<std::pair<int, int>> places;
    int x = 0;
    for (const MenuItem &item : menu->items) {
        const int width = text_width(menu_label(item.text)) + 2 * bar_padding;
        places.emplace_back(x, x + width);
        x += width;
    }
    return places;
}

void draw_bar(WindowRecord *w, int selected)
{
    if (w->menu == nullptr || w->client_top <= 0)
        return;
    Display *d = display();
    const Colours &k = colours();
    GC gc = XCreateGC(d, w->frame, 0, nullptr);
    XSetForeground(d, gc, k.face);
    XFillRectangle(d, w->frame, gc, 0, 0, static_cast<unsigned>(std::max(1, w->frame_width)),
                   static_cast<unsigned>(w->client_top));
    const auto places = bar_layout(w->menu);
    const int baseline = (w->client_top - line_height()) / 2 + ui_font()->ascent;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const bool lit = static_cast<int>(i) == selected;
        if (lit) {
            XSetForeground(d, gc, k.highlight);
            XFillRectangle(d, w->frame, gc, places[i].first, 1,
                           static_cast<unsigned>(places[i].second - places[i].first),
                           static_cast<unsigned>(std::max(1, w->client_top - 2)));
        }
        draw_label(gc, w->frame, w->menu->items[i].text, places[i].first + bar_padding,
                   baseline, lit ? k.highlight_text : k.text);
    }
    XFreeGC(d, gc);
    XFlush(d);
}

void draw_popup(const Popup &p)
{
    if (p.window == 0)
        return;
    Display *d = display();
    const Colours &k = colours();
    GC gc = XCreateGC(d, p.window, 0, nullptr);
    XSetForeground(d, gc, k.face);
    XFillRectangle(d, p.window, gc, 0, 0, static_cast<unsigned>(p.width),
                   static_cast<unsigned>(p.height));
    // A raised edge: light above and left, shadow below and right.
    XSetForeground(d, gc, k.light);
    XDrawLine(d, p.window, gc, 0, 0, p.width - 1, 0);
    XDrawLine(d, p.window, gc, 0, 0, 0, p.height - 1);
    XSetForeground(d, gc, k.shadow);
    XDrawLine(d, p.window, gc, 1, p.height - 2, p.width - 2, p.height - 2);
    XDrawLine(d, p.window, gc, p.width - 2, 1, p.width - 2, p.height - 2);
    XSetForeground(d, gc, k.text);
    XDrawLine(d, p.window, gc, 0, p.height - 1, p.width - 1, p.height - 1);
    XDrawLine(d, p.window, gc, p.width - 1, 0, p.width - 1, p.height - 1);

    for (std::size_t i = 0; i < p.menu->items.size(); ++i) {
        const int top = popup_border + static_cast<int>(i) * p.item_height;
        const bool lit = static_cast<int>(i) == p.selected;
        if (lit) {
            XSetForeground(d, gc, k.highlight);
            XFillRectangle(d, p.window, gc, popup_border, top,
                           static_cast<unsigned>(p.width - 2 * popup_border),
                           static_cast<unsigned>(p.item_height));
        }
        const int baseline = top + (p.item_height - line_height()) / 2 + ui_font()->ascent;
        draw_label(gc, p.window, p.menu->items[i].text, popup_margin, baseline,
                   lit ? k.highlight_text : k.text);
    }
    XFreeGC(d, gc);
    XFlush(d);
}

struct MenuLoop {
    HWND window = nullptr;
    int bar_item = -1;
    Popup popup;
    bool done = false;
    bool chosen = false;
    WORD command = 0;
};

WindowRef loop_window(MenuLoop &loop)
{
    return window_record(loop.window);
}

void close_popup(MenuLoop &loop)
{
    if (loop.popup.window != 0) {
        XDestroyWindow(display(), loop.popup.window);
        XFlush(display());
    }
    loop.popup = Popup{};
}

// Opens the pop-up of a bar item below it; `select_first` lights its first
// item (as the keyboard opens it).
void open_popup(MenuLoop &loop, int item, bool select_first)
{
    WindowRef w = loop_window(loop);
    if (w == nullptr || item < 0 || item >= static_cast<int>(w->menu->items.size()))
        return;
    close_popup(loop);
    loop.bar_item = item;
    draw_bar(w.get(), item);
    HMENU menu = w->menu->items[static_cast<std::size_t>(item)].popup;
    if (menu == nullptr || menu->items.empty())
        return;
    Display *d = display();
    const auto places = bar_layout(w->menu);
    Popup p;
    p.menu = menu;
    p.bar_item = item;
    p.item_height = line_height() + 6;
    int widest = 0;
    for (const MenuItem &entry : menu->items)
        widest = std::max(widest, text_width(menu_label(entry.text)));
    p.width = std::max(widest + 2 * popup_margin, 100) + 2 * popup_border;
    p.height = static_cast<int>(menu->items.size()) * p.item_height + 2 * popup_border;
    int fx = 0, fy = 0;
    Window child;
    XTranslateCoordinates(d, w->frame, root_window(), 0, 0, &fx, &fy, &child);
    p.x = fx + places[static_cast<std::size_t>(item)].first;
    p.y = fy + w->client_top;
    p.selected = select_first ? 0 : -1;

    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.save_under = True;
    attrs.background_pixel = colours().face;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    p.window = XCreateWindow(d, root_window(), p.x, p.y, static_cast<unsigned>(p.width),
                             static_cast<unsigned>(p.height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask,
                             &attrs);
    XMapRaised(d, p.window);
    XFlush(d);
    loop.popup = p;
}

void choose(MenuLoop &loop, int index)
{
    const Popup &p = loop.popup;
    if (p.menu == nullptr || index < 0 || index >= static_cast<int>(p.menu->items.size()))
        return;
    const MenuItem &item = p.menu->items[static_cast<std::size_t>(index)];
    if (item.popup != nullptr || (item.flags & (MF_GRAYED | MF_DISABLED)))
        return;
    loop.chosen = true;
    loop.command = item.id;
    loop.done = true;
}

// What lies under a point of the screen: a bar item (>= 0) or -1; and a
// pop-up item (>= 0) or -1; `in_popup` tells whether the point is inside
// the pop-up at all.
int bar_item_at(MenuLoop &loop, int root_x, int root_y)
{
    WindowRef w = loop_window(loop);
    if (w == nullptr)
        return -1;
    Display *d = display();
    int fx = 0, fy = 0;
    Window child;
    XTranslateCoordinates(d, w->frame, root_window(), 0, 0, &fx, &fy, &child);
    const int x = root_x - fx, y = root_y - fy;
    if (y < 0 || y >= w->client_top || x < 0 || x >= w->frame_width)
        return -1;
    const auto places = bar_layout(w->menu);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (x >= places[i].first && x < places[i].second)
            return static_cast<int>(i);
    }
    return -1;
}

bool in_popup(const Popup &p, int root_x, int root_y)
{
    return p.window != 0 && root_x >= p.x && root_x < p.x + p.width && root_y >= p.y &&
           root_y < p.y + p.height;
}

int popup_item_at(const Popup &p, int root_x, int root_y)
{
    if (!in_popup(p, root_x, root_y))
        return -1;
    const int y = root_y - p.y - popup_border;
    if (y < 0 || root_x - p.x < popup_border || root_x - p.x >= p.width - popup_border)
        return -1;
    const int index = y / p.item_height;
    return index < static_cast<int>(p.menu->items.size()) ? index : -1;
}

void select_in_popup(MenuLoop &loop, int index)
{
    if (loop.popup.selected != index) {
        loop.popup.selected = index;
        draw_popup(loop.popup);
    }
}

int find_access_key(HMENU menu, char key)
{
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        if (menu_access_key(menu->items[i].text) == key)
            return static_cast<int>(i);
    }
    return -1;
}

// A key pressed while the menu is open: its virtual-key code; letters and
// digits are access keys.
void handle_key(MenuLoop &loop, int vk)
{
    WindowRef w = loop_window(loop);
    if (w == nullptr) {
        loop.done = true;
        return;
    }
    const int items = static_cast<int>(w->menu->items.size());
    const bool open = loop.popup.window != 0;
    switch (vk) {
    case VK_ESCAPE:
        if (open) {
            close_popup(loop);
            draw_bar(w.get(), loop.bar_item);
        } else {
            loop.done = true;
        }
        return;
    case VK_MENU:
    case VK_F10:
        loop.done = true;
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = vk == VK_LEFT ? items - 1 : 1;
        const int next = (std::max(loop.bar_item, 0) + step) % items;
        if (open) {
            open_popup(loop, next, true);
        } else {
            loop.bar_item = next;
            draw_bar(w.get(), next);
        }
        return;
    }
    case VK_DOWN:
    case VK_UP:
        if (!open) {
            open_popup(loop, std::max(loop.bar_item, 0), true);
        } else if (!loop.popup.menu->items.empty()) {
            const int count = static_cast<int>(loop.popup.menu->items.size());
            const int step = vk == VK_UP ? count - 1 : 1;
            select_in_popup(loop, (std::max(loop.popup.selected, 0) + step) % count);
        }
        return;
    case VK_RETURN:
        if (!open)
            open_popup(loop, std::max(loop.bar_item, 0), true);
        else
            choose(loop, loop.popup.selected);
        return;
    default:
        break;
    }
    char key = 0;
    if (vk >= 'A' && vk <= 'Z')
        key = static_cast<char>(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
        key = static_cast<char>(vk);
    if (key == 0)
        return;
    if (open) {
        const int index = find_access_key(loop.popup.menu, key);
        if (index >= 0) {
            select_in_popup(loop, index);
            choose(loop, index);
        }
    } else {
        const int index = find_access_key(w->menu, key);
        if (index >= 0)
            open_popup(loop, index, true);
    }
}

enum class Pointer { press, release, motion };

void handle_pointer(MenuLoop &loop, Pointer kind, int root_x, int root_y)
{
    const int bar = bar_item_at(loop, root_x, root_y);
    const int item = popup_item_at(loop.popup, root_x, root_y);
    switch (kind) {
    case Pointer::press:
        if (bar >= 0) {
            if (loop.popup.window != 0 && bar == loop.popup.bar_item)
                loop.done = true; // the open item clicked again closes the menu
            else
                open_popup(loop, bar, false);
        } else if (in_popup(loop.popup, root_x, root_y)) {
            select_in_popup(loop, item);
        } else {
            loop.done = true; // a click elsewhere ends the menu
        }
        break;
    case Pointer::release:
        if (item >= 0)
            choose(loop, item);
        break;
    case Pointer::motion:
        if (bar >= 0 && loop.popup.window != 0 && bar != loop.popup.bar_item)
            open_popup(loop, bar, false);
        else if (in_popup(loop.popup, root_x, root_y))
            select_in_popup(loop, item);
        break;
    }
}

// Whether a button event that the menu's grab brought was made on the
// menu's own window (its bar or client area) or pop-up, rather than on
// another window, of this program or another: the grab reports those on the
// root window.
bool on_menu_window(MenuLoop &loop, const XButtonEvent &e)
{
    WindowRef w = loop_window(loop);
    return w != nullptr && (e.window == w->frame || e.window == w->client ||
                            (loop.popup.window != 0 && e.window == loop.popup.window));
}

// Returns whether the event belongs where it was made: a click on another
// window ends the menu and goes on to that window.
bool handle_pointer_event(MenuLoop &loop, XEvent &e)
{
    if (e.type == MotionNotify) {
        handle_pointer(loop, Pointer::motion, e.xmotion.x_root, e.xmotion.y_root);
        return false;
    }
    if (e.type == ButtonPress && e.xbutton.button <= Button3 && !on_menu_window(loop, e.xbutton)) {
        loop.done = true;
        return true;
    }
    if (e.xbutton.button != Button1)
        return false;
    handle_pointer(loop, e.type == ButtonPress ? Pointer::press : Pointer::release,
                   e.xbutton.x_root, e.xbutton.y_root);
    return false;
}

// Keys and left-button input for the window that reached its queue before
// the menu opened belong to the menu: taken out of the queue, in order.
void take_queued_input(MenuLoop &loop)
{
    std::vector<MSG> taken;
    {
        ThreadQueue &q = thread_queue();
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end();) {
            const UINT m = it->msg.message;
            if (it->msg.hwnd == loop.window &&
                (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_LBUTTONDOWN ||
                 m == WM_LBUTTONUP || m == WM_MOUSEMOVE || m == WM_NCLBUTTONDOWN)) {
                taken.push_back(it->msg);
                it = q.messages.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const MSG &m : taken) {
        if (loop.done)
            break;
        WindowRef w = loop_window(loop);
        if (w == nullptr)
            break;
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            handle_key(loop, static_cast<int>(m.wParam));
            continue;
        }
        if (m.message == WM_NCLBUTTONDOWN) {
            handle_pointer(loop, Pointer::press, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
            continue;
        }
        // Client coordinates, from the client area's place on the screen.
        int cx = 0, cy = 0;
        Window child;
        XTranslateCoordinates(display(), w->client, root_window(), 0, 0, &cx, &cy, &child);
        const int x = cx + GET_X_LPARAM(m.lParam), y = cy + GET_Y_LPARAM(m.lParam);
        const Pointer kind = m.message == WM_LBUTTONDOWN ? Pointer::press
                             : m.message == WM_LBUTTONUP ? Pointer::release
                                                         : Pointer::motion;
        handle_pointer(loop, kind, x, y);
    }
}

// The menu ends when its window goes, is hidden or is minimised (and, as the
// events tell, when it loses the keyboard focus).
bool window_keeps_menu(MenuLoop &loop)
{
    WindowRef w = loop_window(loop);
    return w != nullptr && w->visible && !w->iconic;
}

// Messages posted meanwhile, other than input, are handled while the menu
// runs: a paint, or a close from the window manager.
void dispatch_posted(MenuLoop &loop)
{
    const UINT ranges[3][2] = {
        {0, WM_KEYFIRST - 1}, {WM_KEYLAST + 1, WM_MOUSEFIRST - 1}, {WM_MOUSELAST + 1, 0xFFFF}};
    for (const auto &range : ranges) {
        MSG m;
        while (!loop.done && PeekMessageA(&m, nullptr, range[0], range[1], PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // The quit belongs to the message loop: the menu gives way.
                PostQuitMessage(static_cast<int>(m.wParam));
                loop.done = true;
                break;
            }
            DispatchMessageA(&m);
            if (!window_keeps_menu(loop))
                loop.done = true;
        }
    }
}

// The menu loop that runs, if any: while it runs, the X events of its
// pop-up, the frame's menu bar, the pointer and the keyboard are its own,
// whoever reads them from the connection.
MenuLoop *running_loop = nullptr;

// The menu holds the pointer and the keyboard in grabs that stop each device
// after every button or key event it is given, until it lets the device go
// on: so an event that is not the menu's (a click on another window, a key
// that comes once the focus has gone elsewhere) can be handed back to the
// server, which then delivers it as if the menu had never held the device.
void go_on(int mode)
{
    XAllowEvents(display(), mode, CurrentTime);
}

bool take_event(MenuLoop &loop, XEvent &e)
{
    WindowRef w = loop_window(loop);
    if (w == nullptr)
        return false;
    const Window target = e.xany.window;
    if (loop.done) {
        // The menu has ended and its grabs are about to go: a button or key
        // stopped meanwhile goes where it would have gone without them.
        switch (e.type) {
        case ButtonPress:
        case ButtonRelease:
            go_on(ReplayPointer);
            return true;
        case KeyPress:
        case KeyRelease:
            go_on(ReplayKeyboard);
            return true;
        default:
            return false;
        }
    }
    switch (e.type) {
    case Expose:
        if (loop.popup.window != 0 && target == loop.popup.window) {
            if (e.xexpose.count == 0)
                draw_popup(loop.popup);
            return true;
        }
        if (target == w->frame) {
            if (e.xexpose.count == 0)
                draw_bar(w.get(), loop.bar_item);
            return true;
        }
        return false;
    case MotionNotify:
        handle_pointer_event(loop, e);
        return true;
    case ButtonPress:
    case ButtonRelease:
        if (handle_pointer_event(loop, e))
            go_on(ReplayPointer);
        else if (!loop.done)
            go_on(SyncPointer);
        // Once the menu has ended the pointer stays stopped until its grab
        // goes, and then goes on with what comes next.
        return true;
    case KeyPress: {
        bool extended = false;
        const int vk = virtual_key_for(e.xkey, &extended);
        if (vk != 0)
            handle_key(loop, vk);
        if (!loop.done)
            go_on(SyncKeyboard);
        return true;
    }
    case KeyRelease:
        // The window's usual handling, as without the menu.
        go_on(SyncKeyboard);
        return false;
    case FocusOut:
        if (target == w->frame && focus_moves_window(e.xfocus))
            loop.done = true;
        return false;
    default:
        // Releases, exposures of the client area, size changes, a close from
        // the window manager: the window's usual handling.
        return false;
    }
}

// The menu takes the mouse and the keyboard before anything of it shows, and
// holds them at the server once this returns: a click that another client
// makes as soon as the pop-up is seen is already the menu's. The pointer's
// grab lies on the root window, so that a click handed back goes through the
// grabs that others hold on the windows under it, as a window manager's
// click to focus.
void grab_for_menu(WindowRecord *w)
{
    if (w == nullptr || running_loop != nullptr)
        return;
    Display *d = display();
    XGrabPointer(d, root_window(), True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeSync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(d, w->frame, True, GrabModeAsync, GrabModeSync, CurrentTime);
    go_on(SyncPointer);
    go_on(SyncKeyboard);
    XSync(d, False);
}

void run_menu_loop(MenuLoop &loop)
{
    Display *d = display();
    WindowRef w = loop_window(loop);
    if (w == nullptr || running_loop != nullptr)
        return;
    running_loop = &loop;
    take_queued_input(loop);

    while (!loop.done) {
        pump_x_events();
        if (!window_keeps_menu(loop))
            loop.done = true;
        dispatch_posted(loop);
        if (!loop.done)
            wait_for_events(-1);
    }

    running_loop = nullptr;
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    close_popup(loop);
    if ((w = loop_window(loop)) != nullptr)
        draw_bar(w.get(), -1);
    // As with ReleaseCapture: the grabs are gone at the server before the
    // program goes on, so the next click lands where it is made.
    XSync(d, False);
    if (loop.chosen && loop_window(loop) != nullptr)
        PostMessageA(loop.window, WM_COMMAND, MAKEWPARAM(loop.command, 0), 0);
}

// Whether the last key pressed was Alt (or F10) with nothing pressed since,
// and the time of the last release that ended such a press.
bool menu_key_alone = false;
bool alone_release_noted = false;
DWORD alone_release_time = 0;

} // namespace

void note_key_for_menu(int virtual_key, bool press, bool repeat, bool system, DWORD time)
{
    const bool menu_key = virtual_key == VK_MENU || virtual_key == VK_F10;
    if (press) {
        // Alt with Control held (AltGr among them) is no menu key.
        if (!menu_key || !system)
            menu_key_alone = false;
        else if (!repeat)
            menu_key_alone = true;
        return;
    }
    if (menu_key && menu_key_alone) {
        alone_release_noted = true;
        alone_release_time = time;
    }
    menu_key_alone = false;
}

bool menu_takes_event(XEvent &event)
{
    return running_loop != nullptr && take_event(*running_loop, event);
}

void forget_menu_key()
{
    menu_key_alone = false;
}

bool take_menu_key_alone()
{
    // Asked while the release is being handled: it is the message taken
    // last, whatever came into the queue after it.
    const bool alone = alone_release_noted && alone_release_time == GetMessageTime();
    alone_release_noted = false;
    return alone;
}

XftFont *ui_font()
{
    static XftFont *font = [] {
        XftFont *f = XftFontOpenName(display(), default_screen(), ui_font_pattern);
        if (f == nullptr)
            f = XftFontOpenName(display(), default_screen(), "fixed");
        return f;
    }();
    return font;
}

int menu_bar_rows(const WindowRecord *w)
{
    if (w == nullptr || w->menu == nullptr)
        return 0;
    return line_height() + 6;
}

void paint_menu_bar(WindowRecord *w)
{
    draw_bar(w, -1);
}

bool menu_bar_hit(const WindowRecord *w, int frame_x, int frame_y)
{
    return w != nullptr && w->menu != nullptr && frame_y >= 0 && frame_y < w->client_top &&
           frame_x >= 0 && frame_x < w->frame_width;
}

void track_menu_with_mouse(HWND window, int root_x, int root_y)
{
    WindowRef w = window_record(window);
    if (w == nullptr || w->menu == nullptr)
        return;
    MenuLoop loop;
    loop.window = window;
    const int item = bar_item_at(loop, root_x, root_y);
    if (item < 0)
        return;
    grab_for_menu(w.get());
    open_popup(loop, item, false);
    run_menu_loop(loop);
}

void track_menu_with_keyboard(HWND window, char key)
{
    WindowRef w = window_record(window);
    if (w == nullptr || w->menu == nullptr || w->menu->items.empty())
        return;
    MenuLoop loop;
    loop.window = window;
    if (key != 0) {
        const int item = find_access_key(w->menu, static_cast<char>(std::tolower(static_cast<unsigned char>(key))));
        if (item < 0)
            return;
        grab_for_menu(w.get());
        open_popup(loop, item, true);
    } else {
        grab_for_menu(w.get());
        loop.bar_item = 0;
        draw_bar(w.get(), 0);
    }
    run_menu_loop(loop);
}

} // namespace winapi
