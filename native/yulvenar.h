// Yulvenar: the robot viewer that makes its own window class, menu, pixel
// format, palette and message loop with the Windows interfaces.
#ifndef NATIVE_YULVENAR_H
#define NATIVE_YULVENAR_H

#include "winapi_native.h"

// Menu command of the "E&xit" item.
enum : int { IDM_EXIT = 40001 };

// ---- Window frame and message loop (yulvenar_window.cpp, yulvenar.cpp) ----

// Entry point, called by the start-up code; its result is the exit status.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line,
                   int show_command);

// Registers the class, creates the window hidden, sets up the scene, shows the
// window; null when the class or the window cannot be made.
HWND create_main_window(HINSTANCE instance, int show_command);

LRESULT CALLBACK robot_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// 1 when the command was handled (the exit item), else 0.
int on_menu_command(HWND window, WPARAM wparam, LPARAM lparam);

void init_scene(HWND window);
void resize_scene(HWND window);
void paint_scene();
// The scene drawing, draw_robot, is the robot viewers' shared one
// (robot_display.h).

// Makes no context current, deletes the current one and releases its device
// context; run by WM_CLOSE and again by WM_DESTROY.
void release_rendering_context(HWND window);

// ---- Pixel format and logical palette (yulvenar_palette.cpp) ----

extern const PIXELFORMATDESCRIPTOR window_pixel_format;

// Colour ramps k * 255 / (2^n - 1), rounded, for fields of 1, 2 and 3 bits.
extern const BYTE expand_1bit[2];
extern const BYTE expand_2bit[4];
extern const BYTE expand_3bit[8];

// The twelve slots of a 3-3-2 palette that get fixed colours, and the colours.
extern const int system_colour_slots[12];
extern const PALETTEENTRY system_colours[12];

// The logical palette (null when the display needs none) and the palette that
// the device context held before the last selection of it.
extern HPALETTE window_palette;
extern HPALETTE previous_palette;

// 1 when the format is set (and the palette made where one is needed), 0 after
// a reported failure.
int choose_window_pixel_format(HDC dc);

// Makes, selects and realises the palette when the format set on dc needs one.
void create_window_palette(HDC dc);

// The steps of create_window_palette after the description: for a format that
// needs a palette, the ramps for its colour fields (and for the 3-3-2 layout
// the reserved colours on top) made into `window_palette`, selected into dc
// and realised.
void create_described_palette(HDC dc, const PIXELFORMATDESCRIPTOR &format);

// The 8-bit colour component of a palette index for a field of `width` bits at
// `shift`; 0 for widths other than 1, 2 and 3.
BYTE expand_colour_component(int index, int width, int shift);

// WM_QUERYNEWPALETTE: 0 without a palette, else 1 after realising and
// repainting.
LRESULT realise_palette_foreground(HWND window);

// WM_PALETTECHANGED: realises the palette in the background and remaps the
// client area, unless the change came from this window or there is no palette.
LRESULT realise_palette_background(HWND window, WPARAM changed_by);

#endif
