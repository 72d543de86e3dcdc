// Logical palettes and their selection into device contexts.
#include "winapi_native.h"
#include "winapi_internal.h"

#include <vector>

struct HPALETTE__ {
    std::vector<PALETTEENTRY> entries;
};

namespace {

// The default palette: the twenty static colours, the first ten and the
// last ten of the system palette.
HPALETTE__ &default_palette()
{
    static HPALETTE__ palette{{
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    }};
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
    // The displays that OpenGL draws on here are true-colour: the pixels
    // carry their colours and no entry needs mapping.
    (void)dc;
    return 0;
}

BOOL UpdateColors(HDC dc)
{
    return winapi::dc_record(dc) != nullptr;
}
