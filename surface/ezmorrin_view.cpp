#include "frame.h"
#include "textures.h"
#include "views.h"

#include <GL/gl.h>

void init_tiled_texture()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    make_checker_image();
    set_up_texture({3, GL_RGB, checker_image, static_cast<float>(GL_REPEAT),
                    static_cast<float>(GL_DECAL), nullptr});
    glShadeModel(GL_FLAT);
}

namespace {

void textured_vertex(float s, float t, float x, float y, float z)
{
    glTexCoord2f(s, t);
    glVertex3f(x, y, z);
}

} // namespace

void display_textured_quads()
{
    start_frame();

    // The floor in z = 0: s = x / 15, t = y / 15, so the image repeats twice
    // each way.
    glBegin(GL_QUADS);
    textured_vertex(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    textured_vertex(0.0f, 2.0f, 0.0f, 30.0f, 0.0f);
    textured_vertex(2.0f, 2.0f, 30.0f, 30.0f, 0.0f);
    textured_vertex(2.0f, 0.0f, 30.0f, 0.0f, 0.0f);
    glEnd();

    // The wall in x = 0, 30 high at y = 0 and 10 high at y = 30, its middle
    // row level at z = 20; each strip carries one half of the image's width.
    glBegin(GL_QUAD_STRIP);
    textured_vertex(0.0f, 0.0f, 0.0f, 0.0f, 5.0f);
    textured_vertex(0.5f, 0.0f, 0.0f, 15.0f, 10.0f);
    textured_vertex(0.0f, 0.5f, 0.0f, 0.0f, 20.0f);
    textured_vertex(0.5f, 0.5f, 0.0f, 15.0f, 20.0f);
    textured_vertex(0.0f, 1.0f, 0.0f, 0.0f, 35.0f);
    textured_vertex(0.5f, 1.0f, 0.0f, 15.0f, 30.0f);
    glEnd();

    glBegin(GL_QUAD_STRIP);
    textured_vertex(0.5f, 0.0f, 0.0f, 15.0f, 10.0f);
    textured_vertex(1.0f, 0.0f, 0.0f, 30.0f, 15.0f);
    textured_vertex(0.5f, 0.5f, 0.0f, 15.0f, 20.0f);
    textured_vertex(1.0f, 0.5f, 0.0f, 30.0f, 20.0f);
    textured_vertex(0.5f, 1.0f, 0.0f, 15.0f, 30.0f);
    textured_vertex(1.0f, 1.0f, 0.0f, 30.0f, 25.0f);
    glEnd();

    end_frame();
}
