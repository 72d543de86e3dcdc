/*
 * Compares images by size and pixels, tests them for blackness and formats colours as text, next
 * to two directories fixed at build time.
 */
#include "harness.h"

#include <cstdio>

namespace harness {

std::string program_dir() { return HARNESS_PROGRAM_DIR; }
std::string source_dir() { return HARNESS_SOURCE_DIR; }

std::string to_string(const Rgb &c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", unsigned(c.r), unsigned(c.g),
                  unsigned(c.b));
    return text;
}

bool Image::operator==(const Image &o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
}

} // namespace harness

namespace harness {

// An image with no pixels counts as black.
bool Image::all_black() const {
    for (const Rgb &p : pixels)
        if (p.r || p.g || p.b)
            return false;
    return true;
}

} // namespace harness
