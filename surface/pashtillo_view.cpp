/*
 * Puts the checker image on the lit patch; GL_MODULATE multiplies texture and lit colour, so the
 * shading stays visible.
 */
#include "textures.h"
#include "views.h"

void init_modulated_surface()
{
    init_lit_surface();
    make_checker_image();
    set_up_texture({3, GL_RGB, checker_image, static_cast<float>(GL_CLAMP),
                    static_cast<float>(GL_MODULATE), nullptr});
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
}
