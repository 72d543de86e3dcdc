// Pixel format of Yulvenar's window and, on displays that need one, its
// logical palette built from colour ramps.
#include "yulvenar.h"

#include <cstddef>

// RGBA, 24 colour bits, double buffer, 32 depth bits, drawing to a window with
// OpenGL.
const PIXELFORMATDESCRIPTOR window_pixel_format = {
    sizeof(PIXELFORMATDESCRIPTOR), // nSize: 40
    1,                             // nVersion
    PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL,
    PFD_TYPE_RGBA,
    24,                 // cColorBits
    0, 0, 0, 0, 0, 0,   // red, green, blue bits and shifts
    0, 0,               // no alpha
    0, 0, 0, 0, 0,      // no accumulation buffer
    32,                 // cDepthBits
    0,                  // cStencilBits
    0,                  // cAuxBuffers
    PFD_MAIN_PLANE,
    0,                  // bReserved
    0, 0, 0,            // layer, visible and damage masks
};

const BYTE expand_1bit[2] = {0, 255};
const BYTE expand_2bit[4] = {0, 85, 170, 255};
const BYTE expand_3bit[8] = {0, 36, 73, 109, 146, 182, 219, 255};

const int system_colour_slots[12] = {3, 24, 27, 64, 67, 88, 173, 181, 236, 247, 164, 91};

const PALETTEENTRY system_colours[12] = {
    {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0},
    {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0},
};

HPALETTE window_palette = nullptr;
HPALETTE previous_palette = nullptr;

int choose_window_pixel_format(HDC dc)
{
    int format = ChoosePixelFormat(dc, &window_pixel_format);
    if (format == 0) {
        // "ChoosePixelFormat" and the word for failure, in code page 932.
        MessageBoxA(nullptr, "ChoosePixelFormat \x8e\xb8\x94\x73", "Error", MB_OK);
        return 0;
    }
    if (!SetPixelFormat(dc, format, &window_pixel_format)) {
        MessageBoxA(nullptr, "SetPixelFormat failed", "Error", MB_OK);
        return 0;
    }
    create_window_palette(dc);
    return 1;
}

BYTE expand_colour_component(int index, int width, int shift)
{
    // Shift the index as an unsigned value so that no index or shift can make
    // the shift undefined.
    unsigned value = static_cast<unsigned>(index);
    value = (shift >= 0 && shift < 32) ? value >> shift : 0;
    switch (width) {
    case 1:
        return expand_1bit[value & 1];
    case 2:
        return expand_2bit[value & 3];
    case 3:
        return expand_3bit[value & 7];
    default:
        return 0;
    }
}

static bool is_332_layout(const PIXELFORMATDESCRIPTOR &format)
{
    return format.cColorBits == 8 && format.cRedBits == 3 && format.cRedShift == 0 &&
           format.cGreenBits == 3 && format.cGreenShift == 3 && format.cBlueBits == 2 &&
           format.cBlueShift == 6;
}

void create_window_palette(HDC dc)
{
    // A failed description leaves the record zero, without PFD_NEED_PALETTE.
    PIXELFORMATDESCRIPTOR format = {};
    DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(PIXELFORMATDESCRIPTOR), &format);
    create_described_palette(dc, format);
}

void create_described_palette(HDC dc, const PIXELFORMATDESCRIPTOR &format)
{
    if (!(format.dwFlags & PFD_NEED_PALETTE))
        return;
    // palNumEntries is 16 bits wide: a format claiming more colour bits than
    // that can describe gets no palette rather than a truncated one.
    if (format.cColorBits > 15)
        return;
    const int count = 1 << format.cColorBits;

    const std::size_t size = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count - 1);
    LOGPALETTE *block = static_cast<LOGPALETTE *>(LocalAlloc(LMEM_FIXED, size));
    if (block == nullptr)
        return;
    block->palVersion = 0x300;
    block->palNumEntries = static_cast<WORD>(count);

    PALETTEENTRY *entries = block->palPalEntry;
    for (int i = 0; i < count; ++i) {
        entries[i].peRed = expand_colour_component(i, format.cRedBits, format.cRedShift);
        entries[i].peGreen = expand_colour_component(i, format.cGreenBits, format.cGreenShift);
        entries[i].peBlue = expand_colour_component(i, format.cBlueBits, format.cBlueShift);
        entries[i].peFlags = 0;
    }
    if (is_332_layout(format)) {
        for (int k = 0; k < 12; ++k)
            entries[system_colour_slots[k]] = system_colours[k];
    }

    window_palette = CreatePalette(block);
    LocalFree(block);

    // The palette stays selected in the device context that the rendering
    // context draws on.
    previous_palette = SelectPalette(dc, window_palette, FALSE);
    RealizePalette(dc);
}

LRESULT realise_palette_foreground(HWND window)
{
    if (window_palette == nullptr)
        return 0;
    HDC dc = GetDC(window);
    previous_palette = SelectPalette(dc, window_palette, FALSE);
    RealizePalette(dc);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    if (previous_palette != nullptr)
        SelectPalette(dc, previous_palette, FALSE);
    ReleaseDC(window, dc);
    return 1;
}

LRESULT realise_palette_background(HWND window, WPARAM changed_by)
{
    if (window_palette == nullptr || reinterpret_cast<HWND>(changed_by) == window)
        return 1;
    HDC dc = GetDC(window);
    previous_palette = SelectPalette(dc, window_palette, FALSE);
    RealizePalette(dc);
    UpdateColors(dc);
    if (previous_palette != nullptr)
        SelectPalette(dc, previous_palette, FALSE);
    ReleaseDC(window, dc);
    return 1;
}
