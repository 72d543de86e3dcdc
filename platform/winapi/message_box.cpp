// MessageBoxA: a small modal window of its own with the text, the caption as
// its title and an OK button. Text is drawn with Xft in a font that covers
// the Japanese of code page 932.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace winapi {
namespace {

// Shows a message in a modal X window and blocks the caller until the box is dismissed.
// MessageBoxA splits and measures the text, sizes and places the window, then runs its own event
// loop, passing the box's events to handle_box_event and the rest to the program's usual handler.
// One Box record on its stack carries the display, windows, font, colours and flags through
// measuring, drawing and event handling. Nothing is painted up front: drawing follows Expose
// events and button changes, and the loop runs until the done flag is set.
const int margin = 18;
const int button_width = 88;
const int button_height = 28;

// State of one call. It has no destructor, so the windows, font, draws and colours it refers to
// are released by hand at the end of MessageBoxA.
struct Box {
    Display *d = nullptr;
    int screen = 0;
    Window window = 0;
    Window button = 0;
    int width = 0, height = 0;
    XftFont *font = nullptr;
    XftDraw *draw = nullptr;
    XftDraw *button_draw = nullptr;
    XftColor text_colour{};
    unsigned long background = 0, button_face = 0, button_pressed_face = 0;
    std::vector<std::string> lines;
    int line_height = 0;
    bool pressed = false;
    bool done = false;
};

// Channels are 16-bit, so an 8-bit level is written twice: 0xF0 becomes 0xF0F0. The fallback pixel
// is returned when the colour map cannot supply the colour.
unsigned long pixel_of(Display *d, int screen, unsigned short r, unsigned short g,
                       unsigned short b, unsigned long fallback) {
    XColor c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(d, DefaultColormap(d, screen), &c))
        return c.pixel;
    return fallback;
}

int text_width(Box &box, const std::string &text) {
    XGlyphInfo extents{};
    XftTextExtentsUtf8(box.d, box.font, reinterpret_cast<const FcChar8 *>(text.data()),
                       static_cast<int>(text.size()), &extents);
    // xOff is the pen advance rather than the width of the ink, so leading and trailing spaces
    // count too.
    return extents.xOff;
}

void draw_box(Box &box) {
    XClearWindow(box.d, box.window);
    // Xft places text by its baseline, so the first line starts one ascent below the top margin.
    int y = margin + box.font->ascent;
    for (const std::string &line : box.lines) {
        XftDrawStringUtf8(box.draw, &box.text_colour, box.font, margin, y,
                          reinterpret_cast<const FcChar8 *>(line.data()),
                          static_cast<int>(line.size()));
        y += box.line_height;
    }
}

void draw_button(Box &box) {
    // Changing the background paints nothing by itself; the clear that follows fills the button
    // with the new face, and the label must be drawn after it.
    XSetWindowBackground(box.d, box.button, box.pressed ? box.button_pressed_face : box.button_face);
    XClearWindow(box.d, box.button);
    const std::string label = "OK";
    int w = text_width(box, label);
    int x = (button_width - w) / 2;
    // Centres the font's full height, then steps down to the baseline. With ascent 12 and descent
    // 4, y is (28 - 16) / 2 + 12 = 18.
    int y = (button_height - (box.font->ascent + box.font->descent)) / 2 + box.font->ascent;
    XftDrawStringUtf8(box.button_draw, &box.text_colour, box.font, x, y,
                      reinterpret_cast<const FcChar8 *>(label.data()), static_cast<int>(label.size()));
}

void handle_box_event(Box &box, XEvent &e) {
    switch (e.type) {
    case Expose:
        // Exposures come in series, with count telling how many are still to follow. Each drawing
        // routine repaints its whole window, so only the last one needs an answer.
        if (e.xexpose.count == 0) {
            if (e.xexpose.window == box.window)
                draw_box(box);
            else
                draw_button(box);
        }
        break;
    case MapNotify:
        // X refuses the focus to a window that is not viewable, so the request waits until the map
        // is reported.
        if (e.xmap.window == box.window)
            XSetInputFocus(box.d, box.window, RevertToParent, CurrentTime);
        break;
    case KeyPress: {
        // Index 0 takes the key's unshifted symbol, so Shift or Caps Lock makes no difference.
        KeySym sym = XLookupKeysym(&e.xkey, 0);
        if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space)
            box.done = true;
        break;
    }
    case ButtonPress:
        if (e.xbutton.window == box.button && e.xbutton.button == Button1) {
            box.pressed = true;
            draw_button(box);
        }
        break;
    case ButtonRelease:
        if (e.xbutton.button == Button1 && box.pressed) {
            box.pressed = false;
            // The press grabs the pointer for the button window, so a release elsewhere is still
            // reported there, with coordinates relative to it. The range check is therefore what
            // tells a click from a drag off the button; the latter only restores the raised face.
            bool inside = e.xbutton.window == box.button && e.xbutton.x >= 0 &&
                          e.xbutton.y >= 0 && e.xbutton.x < button_width &&
                          e.xbutton.y < button_height;
            if (inside)
                box.done = true;
            else
                draw_button(box);
        }
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == box.window)
            box.done = true; // taken away from outside: nothing left to wait for
        break;
    case ClientMessage:
        if (e.xclient.message_type == atom("WM_PROTOCOLS") &&
            static_cast<Atom>(e.xclient.data.l[0]) == atom("WM_DELETE_WINDOW"))
            box.done = true; // the close box of a box with only OK means OK
        break;
    default:
        break;
    }
}

// Splits at line feeds and drops carriage returns, so "a\r\nb" gives "a" and "b". The last piece
// is always added: empty text yields one empty line, and a trailing line feed adds one. Working by
// bytes suits UTF-8, whose multi-byte characters never contain these two values.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace
} // namespace winapi

using namespace winapi;

// The type argument is ignored: there is only an OK button. Returns IDOK however the box was
// closed, or 0 when no font could be opened.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    Box box;
    box.d = display();
    box.screen = default_screen();
    Display *d = box.d;
    Visual *visual = DefaultVisual(d, box.screen);
    Colormap colormap = DefaultColormap(d, box.screen);

    bool true_colour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    // The font of menus and boxes, which has the Japanese glyphs of texts in
    // code page 932.
    box.font = XftFontOpenName(d, box.screen, ui_font_pattern);
    if (!box.font)
        box.font = XftFontOpenName(d, box.screen, "fixed");
    if (!box.font)
        return 0;
    box.line_height = box.font->ascent + box.font->descent + 2;
    box.lines = split_lines(ansi_to_utf8(text ? text : ""));
    int widest = 0;
    for (const std::string &line : box.lines)
        widest = std::max(widest, text_width(box, line));
    // The 240 minimum holds until the widest line passes 204 pixels; a line of 300 gives 336.
    box.width = std::max({widest + 2 * margin, button_width + 2 * margin, 240});
    // Margins lie above the text, between text and button, and below the button. Two lines of
    // height 18 give 18 + 36 + 18 + 28 + 18 = 118.
    box.height = margin + static_cast<int>(box.lines.size()) * box.line_height + margin +
                 button_height + margin;

    int x = (DisplayWidth(d, box.screen) - box.width) / 2;
    int y = (DisplayHeight(d, box.screen) - box.height) / 2;
    WindowRef owner_record = window_record(owner);
    RECT owner_place{};
    if (IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &owner_place)) {
        // Centres over the owner: edges at 100 and 740 with a box 240 wide give 100 + (640 - 240)
        // / 2 = 300.
        x = static_cast<int>(owner_place.left + (owner_place.right - owner_place.left - box.width) / 2);
        y = static_cast<int>(owner_place.top + (owner_place.bottom - owner_place.top - box.height) / 2);
    }
    // A box larger than the owner or screen could start at a negative position; this keeps its top
    // left corner reachable.
    x = std::max(0, x);
    y = std::max(0, y);

    if (true_colour) {
        box.background = pixel_of(d, box.screen, 0xF0F0, 0xF0F0, 0xF0F0, WhitePixel(d, box.screen));
        box.button_face = pixel_of(d, box.screen, 0xE1E1, 0xE1E1, 0xE1E1, WhitePixel(d, box.screen));
        box.button_pressed_face =
            pixel_of(d, box.screen, 0xCCCC, 0xCCCC, 0xCCCC, WhitePixel(d, box.screen));
    } else {
        // On a palette screen glyphs show cleanly only on white.
        box.background = box.button_face = box.button_pressed_face = WhitePixel(d, box.screen);
    }

    XSetWindowAttributes attrs{};
    attrs.background_pixel = box.background;
    attrs.border_pixel = BlackPixel(d, box.screen);
    attrs.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask | ButtonReleaseMask;
    box.window = XCreateWindow(d, root_window(), x, y, static_cast<unsigned>(box.width),
                               static_cast<unsigned>(box.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attrs);
    // The attributes are reused for the button, so the black border pixel carries over and shows
    // in its one-pixel border.
    attrs.background_pixel = box.button_face;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    box.button = XCreateWindow(d, box.window, (box.width - button_width) / 2,
                               box.height - margin - button_height, button_width, button_height, 1,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWBorderPixel | CWEventMask, &attrs);

    XSizeHints *hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    // Equal minimum and maximum sizes ask the window manager to keep the box from being resized,
    // as the layout is computed only once.
    hints->min_width = hints->max_width = box.width;
    hints->min_height = hints->max_height = box.height;
    XSetWMNormalHints(d, box.window, hints);
    XFree(hints);
    XWMHints *wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(d, box.window, wm);
    XFree(wm);
    XClassHint *class_hint = XAllocClassHint();
    std::string instance = program_invocation_short_name;
    std::string class_name = "MessageBox";
    // The hint only borrows these strings, which must outlive XSetClassHint. XFree below releases
    // the structure, not the names.
    class_hint->res_name = const_cast<char *>(instance.c_str());
    class_hint->res_class = const_cast<char *>(class_name.c_str());
    XSetClassHint(d, box.window, class_hint);
    XFree(class_hint);
    // With this protocol announced, the window manager's close button arrives as a ClientMessage
    // that the loop can handle.
    Atom protocols[1] = {atom("WM_DELETE_WINDOW")};
    XSetWMProtocols(d, box.window, protocols, 1);
    Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(d, box.window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&dialog), 1);
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits, so the
    // pid is widened first.
    long pid = static_cast<long>(getpid());
    XChangeProperty(d, box.window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    if (owner_record)
        XSetTransientForHint(d, box.window, owner_record->frame);
    set_window_title(box.window, caption ? caption : "Error");

    box.draw = XftDrawCreate(d, box.window, visual, colormap);
    box.button_draw = XftDrawCreate(d, box.button, visual, colormap);
    XRenderColor black{0, 0, 0, 0xFFFF};
    XftColorAllocValue(d, visual, colormap, &black, &box.text_colour);

    // The button is mapped first but stays unseen until its parent is mapped, so both appear
    // together.
    XMapWindow(d, box.button);
    XMapRaised(d, box.window);
    XFlush(d);

    // The box's own loop: its events are handled here; those of the
    // program's windows are taken in as usual and wait in the queue.
    while (!box.done) {
        XEvent e;
        // Queued events are drained before waiting. The flag is checked before each fetch, so
        // events behind the one that closed the box stay queued.
        while (!box.done && next_x_event(e)) {
            if (e.xany.window == box.window || e.xany.window == box.button)
                handle_box_event(box, e);
            else
                handle_x_event(e);
        }
        if (!box.done)
            wait_for_events(-1);
    }

    // The draws refer to the windows, so they go first. Destroying the box then takes the button,
    // its child, with it.
    XftDrawDestroy(box.button_draw);
    XftDrawDestroy(box.draw);
    XftColorFree(d, visual, colormap, &box.text_colour);
    XftFontClose(d, box.font);
    XDestroyWindow(d, box.window);
    // Only the true-colour branch asked for colours of its own; otherwise all three are the
    // screen's white pixel.
    if (true_colour) {
        unsigned long pixels[3] = {box.background, box.button_face, box.button_pressed_face};
        XFreeColors(d, colormap, pixels, 3, 0);
    }
    XFlush(d);
    return IDOK;
}
