// A small PNG writer: 8-bit RGB, no filtering, the image data deflated by zlib.
#include "harness.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace harness {

namespace {

// PNG stores integers with the highest byte first: 258 becomes 0, 0, 1, 2.
void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t> &out, const char type[4],
           const std::vector<std::uint8_t> &body) {
    // The length counts the body alone, while the checksum covers type and body, so those two are
    // joined in one buffer first.
    put32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

} // namespace

void Image::save_png(const std::string &path) const {
    // The size check keeps each at(x, y) below within the pixels; widening before the
    // multiplication keeps the product from overflowing an int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        throw std::runtime_error("save_png: empty or inconsistent image");
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        // Each row starts with its own filter byte, so a 2 by 2 image takes 2 * (1 + 6) = 14 bytes
        // before compression.
        raw.push_back(0); // filter type None
        for (int x = 0; x < width; ++x) {
            const Rgb &p = at(x, y);
            raw.push_back(p.r);
            raw.push_back(p.g);
            raw.push_back(p.b);
        }
    }
    // Enters compress2 as the room available and leaves it as the bytes used; the buffer is then
    // cut to that size.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("save_png: cannot compress the image");
    z.resize(packed);

    // The signature comes before the chunks, and their order is fixed too: IHDR first, IEND last.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});

    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("save_png: cannot write " + path);
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing flushes buffered data, so it can fail after a good fwrite. It stands before the &&
    // so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        throw std::runtime_error("save_png: cannot write " + path);
}

} // namespace harness
