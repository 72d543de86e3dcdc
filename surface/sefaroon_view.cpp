#include "textures.h"
#include "views.h"

const float blend_colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};

void init_blended_surface()
{
    init_lit_surface();
    make_luminance_image();
    // Only the texture environment blends: fragment blending stays off.
    set_up_texture({1, GL_LUMINANCE, luminance_image, static_cast<float>(GL_CLAMP),
                    static_cast<float>(GL_BLEND), blend_colour});
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
}
