// The generated texture images of the textured surface viewers and the
// texture set-up they all perform.
#ifndef SURFACE_TEXTURES_H
#define SURFACE_TEXTURES_H

#include <GL/gl.h>

constexpr int texture_size = 64; // texels a side
constexpr int cell_size = 8;     // texels a side of one cell

// The cell index of row r, column c: the texel's value depends on it alone,
// and it runs in diagonal bands of cells, 0, 1, 2, 0, ...
inline int checker_cell_index(int row, int column)
{
    return ((row >> 3) + (column >> 3)) % 3;
}

// Red, green, blue cells for the index 0, 1, 2; three bytes a texel.
extern GLubyte checker_image[texture_size][texture_size][3];
// Luminance 255, 128, 0 for the index 0, 1, 2.
extern GLubyte luminance_image[texture_size][texture_size];

void make_checker_image();
void make_luminance_image();

// The texture environment colour of the blended viewer: opaque red.
extern const float blend_colour[4];

// What one viewer's texture looks like. Wrap and mode are enumerants as the
// float-taking entry points take them; environment_colour is null where it
// is not set.
struct TextureSetup {
    GLint components;
    GLenum format;
    const void *image;
    float wrap;
    float environment_mode;
    const float *environment_colour;
};

// Unpack alignment 1, the 64 x 64 upload at level 0 without a border, wrap in
// s and t, nearest filtering (magnification first), the environment, and
// GL_TEXTURE_2D enabled.
void set_up_texture(const TextureSetup &setup);

#endif
