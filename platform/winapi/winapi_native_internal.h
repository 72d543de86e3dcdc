// Inside the Windows-named layer: the records behind icons, cursors and menus,
// and what the window code asks of them.
#ifndef WINAPI_WINAPI_NATIVE_INTERNAL_H
#define WINAPI_WINAPI_NATIVE_INTERNAL_H

#include "winapi_native.h"

#include <cstdint>
#include <string>
#include <vector>

struct _XftFont;
union _XEvent;

// An icon as window managers take it: rows from the top, each pixel
// 0xAARRGGBB, alpha 0 where the mask makes it transparent. A cursor is an icon
// record that names one of the system's cursor shapes instead.
struct HICON__ {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    unsigned cursor_shape = 0; // X cursor font shape of a system cursor, else 0
};

struct MenuItem {
    std::string text; // UTF-8, '&' marking the access key ("&&" a plain '&')
    WORD id = 0;
    WORD flags = 0;
    HMENU popup = nullptr; // the pop-up this item opens, or null for a command
};

struct HMENU__ {
    std::vector<MenuItem> items;
};

namespace winapi {

// Parses an icon image resource (a device-independent bitmap of twice the
// icon's height: colours, then the AND mask); false when it is malformed.
bool decode_icon_image(const BYTE *data, std::size_t size, HICON__ &icon);
// Parses a menu template into a menu; null when it is malformed.
HMENU decode_menu_template(const BYTE *data, std::size_t size);

struct WindowRecord;

// The font of menus and message boxes: one that has the Japanese glyphs,
// drawn without grey edges so that it looks the same on palette screens.
constexpr const char *ui_font_pattern = "IPAGothic:pixelsize=14:antialias=false";
_XftFont *ui_font();

// Rows that a window's menu bar takes above the client area; 0 without a
// menu.
int menu_bar_rows(const WindowRecord *w);
// Draws the menu bar into the frame (after an exposure of the frame).
void paint_menu_bar(WindowRecord *w);
// Whether a point of the frame lies on the menu bar.
bool menu_bar_hit(const WindowRecord *w, int frame_x, int frame_y);
// The menu loop, from a press on the bar at a point of the screen, or from
// the keyboard: `key` 0 lights the first item of the bar, an access key opens
// the pop-up it names. When an item is chosen the loop ends and WM_COMMAND
// with the item's identifier is posted to the window.
void track_menu_with_mouse(HWND window, int root_x, int root_y);
void track_menu_with_keyboard(HWND window, char key);
// While a menu loop runs, the X events that belong to it (its pop-up, the menu
// bar, the pointer, key presses); true when the menu took the event.
bool menu_takes_event(union _XEvent &event);
// Alt (or F10) pressed and released with no other key or button in between
// opens the menu bar: the keyboard and mouse input tells these what came, in
// the order it comes, with whether it came as a system key (a loss of focus
// forgets the key), and the handling of the release message asks whether
// that release ended a key alone.
void note_key_for_menu(int virtual_key, bool press, bool repeat, bool system, DWORD time);
void forget_menu_key();
bool take_menu_key_alone();

// The text of a menu item without its '&' marks, and its access key in lower
// case (0 when it has none).
std::string menu_label(const std::string &text);
char menu_access_key(const std::string &text);

} // namespace winapi

#endif
