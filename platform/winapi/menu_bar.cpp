// The menu bar that a window of a class with a menu shows above its client
// area, and the menu loop that opens its pop-ups with the mouse or from the
// keyboard and posts WM_COMMAND for the item chosen.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/Xft/Xft.h>
#include <X11/keysym.h>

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

XRenderColor render_colour(unsigned long pixel)
{
    Display *d = display();
    XColor c{};
    c.pixel = pixel;
    XQueryColor(d, DefaultColormap(d, default_screen()), &c);
    return XRenderColor{c.red, c.green, c.blue, 0xffff};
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

// Draws a label without its '&' marks at (x, baseline), the access key
// underlined.
void draw_label(XftDraw *draw, GC gc, Drawable target, const std::string &text, int x,
                int baseline, unsigned long pixel)
{
    Display *d = display();
    XRenderColor value = render_colour(pixel);
    XftColor colour;
    XftColorAllocValue(d, DefaultVisual(d, default_screen()), DefaultColormap(d, default_screen()),
                       &value, &colour);
    const std::string label = menu_label(text);
    XftDrawStringUtf8(draw, &colour, ui_font(), x, baseline,
                      reinterpret_cast<const FcChar8 *>(label.data()),
                      static_cast<int>(label.size()));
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
            XFillRectangle(d, target, gc, x + start, baseline + 1, static_cast<unsigned>(std::max(1, width)), 1);
            break;
        }
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        before += text[i];
    }
    XftColorFree(d, DefaultVisual(d, default_screen()), DefaultColormap(d, default_screen()),
                 &colour);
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
    XftDraw *draw = XftDrawCreate(d, w->frame, DefaultVisual(d, default_screen()),
                                  DefaultColormap(d, default_screen()));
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
        draw_label(draw, gc, w->frame, w->menu->items[i].text, places[i].first + bar_padding,
                   baseline, lit ? k.highlight_text : k.text);
    }
    XftDrawDestroy(draw);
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

    XftDraw *draw = XftDrawCreate(d, p.window, DefaultVisual(d, default_screen()),
                                  DefaultColormap(d, default_screen()));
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
        draw_label(draw, gc, p.window, p.menu->items[i].text, popup_margin, baseline,
                   lit ? k.highlight_text : k.text);
    }
    XftDrawDestroy(draw);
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

WindowRecord *loop_window(MenuLoop &loop)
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
    WindowRecord *w = loop_window(loop);
    if (w == nullptr || item < 0 || item >= static_cast<int>(w->menu->items.size()))
        return;
    close_popup(loop);
    loop.bar_item = item;
    draw_bar(w, item);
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
    WindowRecord *w = loop_window(loop);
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

void handle_key(MenuLoop &loop, XKeyEvent &e)
{
    WindowRecord *w = loop_window(loop);
    if (w == nullptr) {
        loop.done = true;
        return;
    }
    char typed[8] = {};
    KeySym sym = 0;
    const int length = XLookupString(&e, typed, sizeof typed - 1, &sym, nullptr);
    const int items = static_cast<int>(w->menu->items.size());
    const bool open = loop.popup.window != 0;
    switch (sym) {
    case XK_Escape:
        if (open) {
            close_popup(loop);
            draw_bar(w, loop.bar_item);
        } else {
            loop.done = true;
        }
        return;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_F10:
        loop.done = true;
        return;
    case XK_Left:
    case XK_Right: {
        const int step = sym == XK_Left ? items - 1 : 1;
        const int next = (std::max(loop.bar_item, 0) + step) % items;
        if (open)
            open_popup(loop, next, true);
        else {
            loop.bar_item = next;
            draw_bar(w, next);
        }
        return;
    }
    case XK_Down:
    case XK_Up:
        if (!open) {
            open_popup(loop, std::max(loop.bar_item, 0), true);
        } else if (!loop.popup.menu->items.empty()) {
            const int count = static_cast<int>(loop.popup.menu->items.size());
            const int step = sym == XK_Up ? count - 1 : 1;
            select_in_popup(loop, (std::max(loop.popup.selected, 0) + step) % count);
        }
        return;
    case XK_Return:
    case XK_KP_Enter:
        if (!open)
            open_popup(loop, std::max(loop.bar_item, 0), true);
        else
            choose(loop, loop.popup.selected);
        return;
    default:
        break;
    }
    if (length != 1)
        return;
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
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

void handle_pointer(MenuLoop &loop, XEvent &e)
{
    int root_x = 0, root_y = 0;
    if (e.type == MotionNotify) {
        root_x = e.xmotion.x_root;
        root_y = e.xmotion.y_root;
    } else {
        root_x = e.xbutton.x_root;
        root_y = e.xbutton.y_root;
    }
    if (e.type == ButtonPress && e.xbutton.button != Button1)
        return;
    const int bar = bar_item_at(loop, root_x, root_y);
    const int item = popup_item_at(loop.popup, root_x, root_y);
    switch (e.type) {
    case ButtonPress:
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
    case ButtonRelease:
        if (e.xbutton.button == Button1 && item >= 0)
            choose(loop, item);
        break;
    case MotionNotify:
        if (bar >= 0 && loop.popup.window != 0 && bar != loop.popup.bar_item)
            open_popup(loop, bar, false);
        else if (in_popup(loop.popup, root_x, root_y))
            select_in_popup(loop, item);
        break;
    default:
        break;
    }
}

void run_menu_loop(MenuLoop &loop)
{
    Display *d = display();
    WindowRecord *w = loop_window(loop);
    if (w == nullptr)
        return;
    const Window frame = w->frame;
    XGrabPointer(d, frame, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(d, frame, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(d);

    while (!loop.done) {
        while (!loop.done && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (loop_window(loop) == nullptr) {
                loop.done = true;
                handle_x_event(e);
                break;
            }
            const Window target = e.xany.window;
            if (loop.popup.window != 0 && target == loop.popup.window && e.type == Expose) {
                if (e.xexpose.count == 0)
                    draw_popup(loop.popup);
            } else if (target == frame && e.type == Expose) {
                if (e.xexpose.count == 0)
                    draw_bar(loop_window(loop), loop.bar_item);
            } else if (e.type == ButtonPress || e.type == ButtonRelease || e.type == MotionNotify) {
                handle_pointer(loop, e);
            } else if (e.type == KeyPress) {
                handle_key(loop, e.xkey);
            } else {
                // Releases, exposures of the client area, size changes: the
                // window's usual handling, queued for after the menu.
                handle_x_event(e);
            }
        }
        if (!loop.done)
            wait_for_events(-1);
    }

    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    close_popup(loop);
    if ((w = loop_window(loop)) != nullptr)
        draw_bar(w, -1);
    XFlush(d);
    if (loop.chosen && loop_window(loop) != nullptr)
        PostMessageA(loop.window, WM_COMMAND, MAKEWPARAM(loop.command, 0), 0);
}

} // namespace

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
    if (w == nullptr || w->menu == nullptr || w->menu->items.empty())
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
    WindowRecord *w = window_record(window);
    if (w == nullptr || w->menu == nullptr)
        return;
    MenuLoop loop;
    loop.window = window;
    const int item = bar_item_at(loop, root_x, root_y);
    if (item < 0)
        return;
    open_popup(loop, item, false);
    run_menu_loop(loop);
}

void track_menu_with_keyboard(HWND window, char key)
{
    WindowRecord *w = window_record(window);
    if (w == nullptr || w->menu == nullptr || w->menu->items.empty())
        return;
    MenuLoop loop;
    loop.window = window;
    if (key != 0) {
        const int item = find_access_key(w->menu, static_cast<char>(std::tolower(static_cast<unsigned char>(key))));
        if (item < 0)
            return;
        open_popup(loop, item, true);
    } else {
        loop.bar_item = 0;
        draw_bar(w, 0);
    }
    run_menu_loop(loop);
}

} // namespace winapi
