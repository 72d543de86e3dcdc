/*
 * Fills the RGB checker image: cell index 0 makes a texel red, 1 green and 2 blue, any other index
 * black.
 */
#include "textures.h"

GLubyte checker_image[texture_size][texture_size][3];

void make_checker_image()
{
    for (int r = 0; r < texture_size; ++r) {
        for (int c = 0; c < texture_size; ++c) {
            const int k = checker_cell_index(r, c);
            checker_image[r][c][0] = k == 0 ? 255 : 0;
            checker_image[r][c][1] = k == 1 ? 255 : 0;
            checker_image[r][c][2] = k == 2 ? 255 : 0;
        }
    }
}
