/*
 * Loads one viewer's image as level 0 of the bound texture and sets how it is sampled and
 * combined.
 */
#include "textures.h"

void set_up_texture(const TextureSetup &setup)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, setup.components, texture_size, texture_size, 0, setup.format,
                 GL_UNSIGNED_BYTE, setup.image);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setup.wrap);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setup.wrap);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_NEAREST));
    // The default minifying filter expects mipmaps; with only level 0 loaded the texture would be
    // incomplete and texturing would have no effect.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<float>(GL_NEAREST));
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, setup.environment_mode);
    if (setup.environment_colour)
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, setup.environment_colour);
    glEnable(GL_TEXTURE_2D);
}
