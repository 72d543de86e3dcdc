// Logical palettes, their selection into device contexts, and their
// realisation in the colour map of a window's client area.
#include "winapi_native.h"
#include "winapi_internal.h"

#include <vector>

struct HPALETTE__ {
    std::vector<PALETTEENTRY> entries;
    // Where the entries have been realised: the colour table, and each
    // entry's cell in it.
    Colormap realised_in = 0;
    std::vector<unsigned long> cells;
};

namespace {

// The default palette: the twenty static colours, the first ten and the
// last ten of the system palette.
HPALETTE__ &default_palette()
{
    static HPALETTE__ palette = [] {
        HPALETTE__ p;
        p.entries = {
            {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
            {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
            {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
            {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
            {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
        };
        return p;
    }();
    return palette;
}

} // namespace

HPALETTE CreatePalette(const LOGPALETTE *description)
{
    if (description == nullptr || description->palVersion != 0x300 ||
        description->palNumEntries == 0)
        return nullptr;
    HPALETTE palette = new HPALETTE__;
    palette->entries.assign(description->palPalEntry,
                            description->palPalEntry + description->palNumEntries);
    // No call deletes a logical palette: it lives until the process ends.
    winapi::keep_for_the_run(palette);
    return palette;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries)
{
    if (palette == nullptr)
        return 0;
    const UINT size = static_cast<UINT>(palette->entries.size());
    if (entries == nullptr)
        return size;
    if (start >= size)
        return 0;
    if (count > size - start)
        count = size - start;
    for (UINT i = 0; i < count; ++i)
        entries[i] = palette->entries[start + i];
    return count;
}

HPALETTE winapi_selected_palette(HDC dc)
{
    winapi::DcRecord *record = winapi::dc_record(dc);
    if (record == nullptr)
        return nullptr;
    return record->palette != nullptr ? record->palette : &default_palette();
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    winapi::DcRecord *record = winapi::dc_record(dc);
    if (record == nullptr || palette == nullptr)
        return nullptr;
    HPALETTE before = record->palette != nullptr ? record->palette : &default_palette();
    record->palette = palette;
    return before;
}

UINT RealizePalette(HDC dc)
{
    winapi::DcRecord *record = winapi::dc_record(dc);
    if (record == nullptr)
        return 0;
    winapi::WindowRef w = winapi::window_of_dc(dc);
    HPALETTE palette = winapi_selected_palette(dc);
    // True-colour pixels carry their colours: nothing needs mapping there.
    if (w == nullptr || palette == nullptr || w->client_visual == nullptr ||
        (w->client_visual->c_class != PseudoColor && w->client_visual->c_class != GrayScale))
        return 0;
    Display *d = winapi::display();
    const Colormap colormap =
        w->client_colormap ? w->client_colormap : DefaultColormap(d, winapi::default_screen());
    if (palette->realised_in == colormap)
        return 0; // mapped already: no entry changes
    // The entries go into the screen's colour table, each into a cell of its
    // colour (an existing one where the table holds it already).
    palette->realised_in = colormap;
    palette->cells.assign(palette->entries.size(), 0);
    // A colour that finds no free cell is mapped to the nearest colour the
    // table holds.
    std::vector<XColor> table;
    UINT mapped = 0;
    for (std::size_t i = 0; i < palette->entries.size(); ++i) {
        XColor c{};
        c.red = static_cast<unsigned short>(palette->entries[i].peRed * 0x101);
        c.green = static_cast<unsigned short>(palette->entries[i].peGreen * 0x101);
        c.blue = static_cast<unsigned short>(palette->entries[i].peBlue * 0x101);
        c.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(d, colormap, &c)) {
            palette->cells[i] = c.pixel;
            ++mapped;
            continue;
        }
        if (table.empty()) {
            table.resize(static_cast<std::size_t>(w->client_visual->map_entries));
            for (std::size_t k = 0; k < table.size(); ++k)
                table[k].pixel = k;
            XQueryColors(d, colormap, table.data(), static_cast<int>(table.size()));
        }
        long best = -1;
        for (const XColor &t : table) {
            const long dr = (t.red >> 8) - palette->entries[i].peRed;
            const long dg = (t.green >> 8) - palette->entries[i].peGreen;
            const long db = (t.blue >> 8) - palette->entries[i].peBlue;
            const long distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                palette->cells[i] = t.pixel;
            }
        }
        ++mapped;
    }
    // The screen's colours changed: every window hears which window did it.
    const HWND changed_by = record->window;
    for (HWND other : winapi::thread_windows())
        SendMessageA(other, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(changed_by), 0);
    return mapped;
}

BOOL UpdateColors(HDC dc)
{
    // The client area's pixels are indexes into the window's colour table,
    // which realising changed in place: they show the new colours already.
    return winapi::dc_record(dc) != nullptr;
}
