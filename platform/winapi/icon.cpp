// Icons from the module's icon groups, and the system's arrow cursor.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/cursorfont.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace winapi {

namespace {

// Bytes are joined low byte first, so the result depends on neither the host's byte order nor the
// alignment of the data.
std::uint32_t read_u16(const BYTE *p) { return p[0] | (p[1] << 8); }
std::uint32_t read_u32(const BYTE *p)
{
    // The top byte is widened to unsigned before the shift: as a plain int, a value of 0x80 or
    // more would be shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Row sizes of bitmaps are padded to four bytes.
std::size_t row_bytes(std::size_t width, unsigned bits)
{
    // Rounds up to whole 32-bit units: 17 pixels of 24 bits are 408 bits, which take 13 units or
    // 52 bytes.
    return ((width * bits + 31) / 32) * 4;
}

} // namespace

// Turns one icon image, a bitmap header followed by palette, colours and mask, into ARGB pixels. A
// false result can come after the icon has been partly filled, so the caller must then discard it.
bool decode_icon_image(const BYTE *data, std::size_t size, HICON__ &icon)
{
    if (data == nullptr || size < 40)
        return false;
    const std::uint32_t header = read_u32(data);
    const std::int32_t width = static_cast<std::int32_t>(read_u32(data + 4));
    // The stored height counts image and mask together: a 32-pixel icon says 64.
    const std::int32_t double_height = static_cast<std::int32_t>(read_u32(data + 8));
    const unsigned planes = read_u16(data + 12);
    const unsigned bits = read_u16(data + 14);
    const std::uint32_t compression = read_u32(data + 16);
    std::uint32_t colours_used = read_u32(data + 32);
    if (header < 40 || header > size || planes != 1 || compression != 0)
        return false;
    // Icons are at most 256 pixels a side; the image and its mask stand one
    // above the other, bottom-up.
    if (width < 1 || width > 256 || double_height < 2 || double_height > 512 ||
        double_height % 2 != 0)
        return false;
    const int height = double_height / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;

    // A count of zero means a full palette, so 4 bits give 16 entries; deeper images are read
    // without one.
    const std::size_t table = bits <= 8 ? (colours_used ? colours_used : 1u << bits) : 0;
    if (table > (1u << 8))
        return false;
    const std::size_t colour_row = row_bytes(static_cast<std::size_t>(width), bits);
    const std::size_t mask_row = row_bytes(static_cast<std::size_t>(width), 1);
    const std::size_t colours_at = header;
    const std::size_t image_at = colours_at + table * 4;
    const std::size_t mask_at = image_at + colour_row * static_cast<std::size_t>(height);
    // For 32 x 32 at 4 bits with a 40-byte header and full palette, the image starts at 104, the
    // mask at 616, and the end is 744. Checking the end once here covers every row read below.
    const std::size_t end = mask_at + mask_row * static_cast<std::size_t>(height);
    if (end > size)
        return false;

    icon.width = width;
    icon.height = height;
    // Zero is fully transparent, and the loop writes only the opaque pixels.
    icon.argb.assign(static_cast<std::size_t>(width) * height, 0);
    for (int row = 0; row < height; ++row) {
        // Bottom-up: the first stored row is the icon's last.
        const BYTE *colours = data + image_at + colour_row * static_cast<std::size_t>(row);
        const BYTE *mask = data + mask_at + mask_row * static_cast<std::size_t>(row);
        std::uint32_t *out = &icon.argb[static_cast<std::size_t>(height - 1 - row) * width];
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its mask byte.
            if (mask[x / 8] & (0x80 >> (x % 8)))
                continue; // transparent
            std::uint32_t b, g, r;
            if (bits <= 8) {
                const unsigned per_byte = 8 / bits;
                // The leftmost pixel sits in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                const unsigned shift = (per_byte - 1 - x % per_byte) * bits;
                const unsigned index = (colours[x / per_byte] >> shift) & ((1u << bits) - 1);
                // A palette may be shorter than the depth allows, so an index can point past it
                // into the image data.
                if (index >= table)
                    return false;
                const BYTE *quad = data + colours_at + index * 4;
                b = quad[0];
                g = quad[1];
                r = quad[2];
            } else {
                // Pixels take 3 or 4 bytes, stored blue first. The fourth byte of a 32-bit pixel
                // is not used; the mask alone decides transparency.
                const BYTE *pixel = colours + static_cast<std::size_t>(x) * (bits / 8);
                b = pixel[0];
                g = pixel[1];
                r = pixel[2];
            }
            out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

} // namespace winapi

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (instance == nullptr || name == nullptr)
        return nullptr;
    HRSRC group_resource = FindResourceA(instance, name, RT_GROUP_ICON);
    if (group_resource == nullptr)
        return nullptr;
    // Icons loaded from resources are shared, as the system's are: every load
    // of one icon group gives the same handle, and no call destroys it. The
    // table is never destroyed, so that the icons stay held to the end.
    static std::mutex lock;
    static std::map<std::pair<HINSTANCE, HRSRC>, HICON> &shared =
        *new std::map<std::pair<HINSTANCE, HRSRC>, HICON>;
    // Held until return, so two threads asking for the same group cannot both decode it and hand
    // out different handles.
    std::lock_guard<std::mutex> guard(lock);
    const auto found = shared.find({instance, group_resource});
    if (found != shared.end())
        return found->second;

    const BYTE *group = static_cast<const BYTE *>(LockResource(LoadResource(instance, group_resource)));
    const DWORD group_size = SizeofResource(instance, group_resource);
    if (group == nullptr || group_size < 6)
        return nullptr;
    const unsigned count = group[4] | (group[5] << 8);
    // The directory is a 6-byte header and 14 bytes per image, so two images need at least 34
    // bytes.
    if (group[2] != 1 || group[3] != 0 || group_size < 6 + 14u * count)
        return nullptr;

    // The image nearest 32 x 32, and among those the one with most colours.
    int best = -1;
    long best_distance = 0;
    unsigned best_bits = 0;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE *entry = group + 6 + 14 * i;
        // A width of 256 does not fit the byte and is stored as 0.
        const int width = entry[0] ? entry[0] : 256;
        const unsigned bits = entry[6] | (entry[7] << 8);
        const long distance = std::labs(width - 32L);
        // Widths 16 and 48 are equally far from 32, so the deeper one wins; on a full tie the
        // earlier entry stays.
        if (best < 0 || distance < best_distance ||
            (distance == best_distance && bits > best_bits)) {
            best = static_cast<int>(i);
            best_distance = distance;
            best_bits = bits;
        }
    }
    // Reached with no choice made when the group lists no images.
    if (best < 0)
        return nullptr;
    const BYTE *entry = group + 6 + 14 * best;
    // The entry's last two bytes are the number of the RT_ICON resource that holds the image.
    const WORD id = static_cast<WORD>(entry[12] | (entry[13] << 8));

    HRSRC image_resource = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_ICON);
    if (image_resource == nullptr)
        return nullptr;
    const BYTE *image = static_cast<const BYTE *>(LockResource(LoadResource(instance, image_resource)));
    HICON icon = new HICON__;
    // A failed decode is not entered in the table, so a later call tries again.
    if (!winapi::decode_icon_image(image, SizeofResource(instance, image_resource), *icon)) {
        delete icon;
        return nullptr;
    }
    shared.emplace(std::make_pair(instance, group_resource), icon);
    return icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // IDC_ARROW is a small number cast to a pointer, so the pointers are compared and the name is
    // not read as text.
    if (instance != nullptr || name != IDC_ARROW)
        return nullptr;
    // Built once, on the first valid request; every later one gets the same address, which must
    // not be deleted.
    static HICON__ arrow = [] {
        HICON__ cursor;
        cursor.cursor_shape = XC_left_ptr;
        return cursor;
    }();
    return &arrow;
}
