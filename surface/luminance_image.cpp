/*
 * Fills a one-byte-per-texel image, turning cell index 0 into 255, 1 into 128 and 2 into 0; the
 * index must stay within 0 to 2.
 */
#include "textures.h"

GLubyte luminance_image[texture_size][texture_size];

void make_luminance_image()
{
    static const GLubyte luminance_of_cell[3] = {255, 128, 0};
    for (int r = 0; r < texture_size; ++r)
        for (int c = 0; c < texture_size; ++c)
            luminance_image[r][c] = luminance_of_cell[checker_cell_index(r, c)];
}
