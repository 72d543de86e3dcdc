// Yulvenar's resources, laid out as the resource compiler lays them out and
// placed in the module's resource directory before WinMain runs: the menu bar
// and the icon, all in Japanese (language 1041). The directory keeps resource
// names in upper case; lookups by name ignore case.
#include "winapi_native.h"

#include <cstdint>
#include <vector>

#include "yulvenar.h"

namespace {

const WORD japanese = 1041;

// ---- Menu "YULVENAR": one pop-up, "&Execution", holding "E&xit" ----

void put_word(std::vector<BYTE> &bytes, unsigned value)
{
    bytes.push_back(static_cast<BYTE>(value & 0xff));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xff));
}

void put_dword(std::vector<BYTE> &bytes, std::uint32_t value)
{
    put_word(bytes, value & 0xffff);
    put_word(bytes, value >> 16);
}

// Menu texts are zero-terminated UTF-16 in a menu template.
void put_text(std::vector<BYTE> &bytes, const char *ascii)
{
    for (const char *c = ascii; *c != '\0'; ++c)
        put_word(bytes, static_cast<unsigned char>(*c));
    put_word(bytes, 0);
}

std::vector<BYTE> menu_template()
{
    std::vector<BYTE> bytes;
    put_word(bytes, 0); // template version
    put_word(bytes, 0); // header size beyond these two words
    put_word(bytes, MF_POPUP | MF_END);
    put_text(bytes, "&Execution");
    put_word(bytes, MF_END);
    put_word(bytes, IDM_EXIT);
    put_text(bytes, "E&xit");
    return bytes;
}

// ---- Icon group "YULVENAR" and icon 1: 32 x 32, 16 colours ----

// A blue beam across the top, a red square under its left end, and a post in
// a white-and-green checker under its right end; '.' is transparent.
const char *const icon_picture[32] = {
    "................................",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    ".BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.",
    "..RRRRRRRRRR.............WGWG...",
    "..RRRRRRRRRR.............GWGW...",
    "..RRRRRRRRRR.............WGWG...",
    "..RRRRRRRRRR.............GWGW...",
    "..RRRRRRRRRR.............WGWG...",
    "..RRRRRRRRRR.............GWGW...",
    "..RRRRRRRRRR.............WGWG...",
    "..RRRRRRRRRR.............GWGW...",
    "..RRRRRRRRRR.............WGWG...",
    "..RRRRRRRRRR.............GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    ".........................WGWG...",
    ".........................GWGW...",
    "................................",
    "................................",
    "................................",
};

// The 16 standard colours as (red, green, blue).
const BYTE standard_colours[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

int colour_index(char c)
{
    switch (c) {
    case 'B':
        return 12; // blue
    case 'R':
        return 9; // red
    case 'G':
        return 10; // green
    case 'W':
        return 15; // white
    default:
        return 0; // transparent pixels are black in the image, set in the mask
    }
}

// A device-independent bitmap of twice the icon's height: the colour image
// (4 bits a pixel) followed by the transparency mask (1 bit a pixel, set where
// transparent), both bottom-up, rows padded to four bytes.
std::vector<BYTE> icon_image()
{
    std::vector<BYTE> bytes;
    const int size = 32;
    const int colour_row = size / 2; // 16 bytes
    const int mask_row = size / 8;   // 4 bytes
    put_dword(bytes, 40);            // biSize
    put_dword(bytes, size);          // biWidth
    put_dword(bytes, 2 * size);      // biHeight: image and mask
    put_word(bytes, 1);              // biPlanes
    put_word(bytes, 4);              // biBitCount
    put_dword(bytes, 0);             // biCompression: BI_RGB
    put_dword(bytes, size * (colour_row + mask_row));
    put_dword(bytes, 0);
    put_dword(bytes, 0);
    put_dword(bytes, 0);             // biClrUsed: all 16
    put_dword(bytes, 0);
    for (const auto &colour : standard_colours) {
        bytes.push_back(colour[2]);
        bytes.push_back(colour[1]);
        bytes.push_back(colour[0]);
        bytes.push_back(0);
    }
    for (int row = size - 1; row >= 0; --row) {
        for (int x = 0; x < size; x += 2) {
            int high = colour_index(icon_picture[row][x]);
            int low = colour_index(icon_picture[row][x + 1]);
            bytes.push_back(static_cast<BYTE>((high << 4) | low));
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        for (int x = 0; x < size; x += 8) {
            unsigned bits = 0;
            for (int b = 0; b < 8; ++b) {
                if (icon_picture[row][x + b] == '.')
                    bits |= 0x80u >> b;
            }
            bytes.push_back(static_cast<BYTE>(bits));
        }
    }
    return bytes;
}

std::vector<BYTE> icon_group(std::uint32_t image_size)
{
    std::vector<BYTE> bytes;
    put_word(bytes, 0); // reserved
    put_word(bytes, 1); // type: icon
    put_word(bytes, 1); // one image
    bytes.push_back(32); // width
    bytes.push_back(32); // height
    bytes.push_back(16); // colours
    bytes.push_back(0);
    put_word(bytes, 1);  // planes
    put_word(bytes, 4);  // bits per pixel
    put_dword(bytes, image_size);
    put_word(bytes, 1);  // icon resource 1
    return bytes;
}

struct ModuleResources {
    std::vector<BYTE> menu = menu_template();
    std::vector<BYTE> image = icon_image();
    std::vector<BYTE> group = icon_group(static_cast<std::uint32_t>(image.size()));

    ModuleResources()
    {
        winapi_register_resource(RT_MENU, "YULVENAR", japanese, menu.data(),
                                 static_cast<DWORD>(menu.size()));
        winapi_register_resource(RT_GROUP_ICON, "YULVENAR", japanese, group.data(),
                                 static_cast<DWORD>(group.size()));
        winapi_register_resource(RT_ICON, MAKEINTRESOURCEA(1), japanese, image.data(),
                                 static_cast<DWORD>(image.size()));
    }
};

const ModuleResources module_resources;

} // namespace
