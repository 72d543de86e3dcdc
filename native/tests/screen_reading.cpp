// What the end-to-end tests read from a server beyond the harness.
#include "screen_reading.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

namespace screen {

namespace {

// Reads windows, events and rendered text back from an X server and turns pixels into plain RGB
// for comparison. The watcher keeps one connection for its whole life, because events queue up on
// the connection that asked for them, while a capture or a text search opens its own and closes it
// again. Captured and freshly drawn pixels pass through the same conversion, so the text search
// can apply one dark-or-light test to both. A server that cannot be reached raises an exception.
Display *open(const harness::Xvfb &server)
{
    Display *d = XOpenDisplay(server.display_name().c_str());
    if (d == nullptr)
        throw std::runtime_error("cannot open " + server.display_name());
    return d;
}

// Counts the zero bits below the lowest set one: 0xff00 gives 8. A mask of 0 gives 0, as the test
// for it keeps the loop from running forever.
int low_bit(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// An image of a drawable in RGB, through the colormap on palette screens.
harness::Image to_rgb(Display *d, XImage *xi, Visual *visual, Colormap colormap, int width,
                      int height)
{
    harness::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const bool true_colour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    std::vector<XColor> table;
    // On palette screens a pixel is only an index, so the whole colormap is fetched in one request
    // instead of one per pixel. XQueryColors reads the pixel fields set here and fills in the
    // colours.
    if (!true_colour) {
        table.resize(static_cast<size_t>(visual->map_entries));
        for (size_t i = 0; i < table.size(); ++i)
            table[i].pixel = i;
        XQueryColors(d, colormap, table.data(), static_cast<int>(table.size()));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(xi, x, y);
            harness::Rgb &out = image.pixels[static_cast<size_t>(y) * width + x];
            // With a red mask of 0xff0000, pixel 0x123456 gives 0x123456 & 0xff0000 = 0x120000,
            // shifted right by 16 to 0x12.
            if (true_colour) {
                // 8 bits a channel on the screens the tests use.
                out.r = static_cast<std::uint8_t>((p & visual->red_mask) >> low_bit(visual->red_mask));
                out.g = static_cast<std::uint8_t>((p & visual->green_mask) >> low_bit(visual->green_mask));
                out.b = static_cast<std::uint8_t>((p & visual->blue_mask) >> low_bit(visual->blue_mask));
            } else if (p < table.size()) {
                // X colours have 16 bits a channel; the high byte is kept, so 0xffff becomes 255.
                // A pixel beyond the table keeps the value it got from resize.
                out.r = static_cast<std::uint8_t>(table[p].red >> 8);
                out.g = static_cast<std::uint8_t>(table[p].green >> 8);
                out.b = static_cast<std::uint8_t>(table[p].blue >> 8);
            }
        }
    }
    return image;
}

bool dark(const harness::Rgb &c)
{
    // The channel average must be below 128: a grey of 127 sums to 381 and is dark, one of 128
    // sums to 384 and is not. Pure red, at 255, counts as dark too.
    return c.r + c.g + c.b < 3 * 128;
}

} // namespace

MapWatcher::MapWatcher(const harness::Xvfb &server)
{
    Display *d = open(server);
    // On the root window this mask reports its direct children only, which are the top-level
    // windows.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // Waits until the server has handled the selection, so a window created after the constructor
    // returns cannot be missed.
    XSync(d, False);
    display_ = d;
}

MapWatcher::~MapWatcher()
{
    XCloseDisplay(static_cast<Display *>(display_));
}

void MapWatcher::update()
{
    Display *d = static_cast<Display *>(display_);
    // The round trip brings in the events the server has already sent; False keeps them in the
    // queue for the loop below.
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        // Other substructure events, such as moves and unmaps, are read and dropped. A window
        // mapped again is appended again.
        if (e.type == CreateNotify)
            created_.push_back(e.xcreatewindow.window);
        else if (e.type == MapNotify)
            mapped_.push_back(e.xmap.window);
    }
}

int MapWatcher::map_order(unsigned long window) const
{
    // Gives the first mapping when there are several: with 7, 9, 7 recorded, window 7 is at 0 and
    // 9 at 1. Only what update() has taken in counts.
    auto found = std::find(mapped_.begin(), mapped_.end(), window);
    return found == mapped_.end() ? -1 : static_cast<int>(found - mapped_.begin());
}

harness::Image capture_whole(const harness::Xvfb &server, unsigned long window)
{
    Display *d = open(server);
    XWindowAttributes a{};
    harness::Image image;
    // A window that is not viewable has no pixels on the screen, so the caller gets the image back
    // as it was default-made.
    if (XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable) {
        // Read through the root so that children show as on the screen.
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        // The rectangle must lie wholly on the screen, or the server answers with a BadMatch
        // error. Another window lying on top shows up in the picture.
        XImage *xi = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(a.width),
                               static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (xi != nullptr) {
            // The pixels come from the root, so its visual and colormap apply, not the window's
            // own.
            image = to_rgb(d, xi, DefaultVisual(d, DefaultScreen(d)),
                           DefaultColormap(d, DefaultScreen(d)), a.width, a.height);
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(d);
    return image;
}

bool contains_text(const harness::Xvfb &server, const harness::Image &picture,
                   const std::string &utf8_text, const std::string &font_pattern, int *found_x,
                   int *found_y)
{
    Display *d = open(server);
    const int screen_number = DefaultScreen(d);
    Visual *visual = DefaultVisual(d, screen_number);
    Colormap colormap = DefaultColormap(d, screen_number);
    XftFont *font = XftFontOpenName(d, screen_number, font_pattern.c_str());
    if (font == nullptr) {
        // Nothing closes the connection on its own, so it is closed before the throw.
        XCloseDisplay(d);
        throw std::runtime_error("no font for " + font_pattern);
    }
    XGlyphInfo extents{};
    XftTextExtentsUtf8(d, font, reinterpret_cast<const FcChar8 *>(utf8_text.data()),
                       static_cast<int>(utf8_text.size()), &extents);
    // The extra 8 leaves a margin of 4 pixels on each side.
    const int width = extents.width + 8, height = font->ascent + font->descent + 8;
    Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(width),
                                  static_cast<unsigned>(height),
                                  static_cast<unsigned>(DefaultDepth(d, screen_number)));
    XftDraw *draw = XftDrawCreate(d, pixmap, visual, colormap);
    XftColor white, black;
    XRenderColor white_value{0xffff, 0xffff, 0xffff, 0xffff}, black_value{0, 0, 0, 0xffff};
    XftColorAllocValue(d, visual, colormap, &white_value, &white);
    XftColorAllocValue(d, visual, colormap, &black_value, &black);
    // A new pixmap has undefined contents, so the ground must be painted before the text.
    XftDrawRect(draw, &white, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // extents.x is the distance from the ink's left edge to the pen origin, so adding it puts the
    // ink at column 4: with -1 the pen starts at 3.
    XftDrawStringUtf8(draw, &black, font, 4 + extents.x, 4 + font->ascent,
                      reinterpret_cast<const FcChar8 *>(utf8_text.data()),
                      static_cast<int>(utf8_text.size()));
    XImage *xi = XGetImage(d, pixmap, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
    harness::Image drawn = to_rgb(d, xi, visual, colormap, width, height);
    XDestroyImage(xi);
    XftColorFree(d, visual, colormap, &white);
    XftColorFree(d, visual, colormap, &black);
    XftDrawDestroy(draw);
    XFreePixmap(d, pixmap);
    XftFontClose(d, font);
    XCloseDisplay(d);

    // The ink box of the drawn text.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dark(drawn.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        throw std::runtime_error("the text draws no ink: " + utf8_text);
    // Both edges are inclusive: ink from column 4 to 13 is 10 wide.
    const int mask_width = right - left + 1, mask_height = bottom - top + 1;
    std::vector<char> mask(static_cast<size_t>(mask_width) * mask_height);
    for (int y = 0; y < mask_height; ++y)
        for (int x = 0; x < mask_width; ++x)
            mask[static_cast<size_t>(y) * mask_width + x] = dark(drawn.at(left + x, top + y));

    // Goes through the places row by row, so the topmost match wins, then the leftmost. The bounds
    // keep the mask inside: a picture 100 wide and a mask 10 wide give ox from 0 to 90. A picture
    // smaller than the mask is never searched.
    for (int oy = 0; oy + mask_height <= picture.height; ++oy) {
        for (int ox = 0; ox + mask_width <= picture.width; ++ox) {
            bool same = true;
            for (int y = 0; same && y < mask_height; ++y) {
                for (int x = 0; x < mask_width; ++x) {
                    // Both directions count: missing ink and a dark pixel in a gap each rule the
                    // place out. Pixels outside the box are not looked at, so a text is also found
                    // within a longer one.
                    if (dark(picture.at(ox + x, oy + y)) != (mask[static_cast<size_t>(y) * mask_width + x] != 0)) {
                        same = false;
                        break;
                    }
                }
            }
            if (same) {
                // Reports the corner of the ink box, not the pen origin. Without a match neither
                // output is written.
                if (found_x != nullptr)
                    *found_x = ox;
                if (found_y != nullptr)
                    *found_y = oy;
                return true;
            }
        }
    }
    return false;
}

} // namespace screen
