/*
 * Prepares and draws the trimmed patch with the checker image as a decal. The init has to run
 * before the display, because it creates the nurbs_object that every GLU call here uses.
 */
#include "frame.h"
#include "nurbs.h"
#include "textures.h"
#include "views.h"

void init_decal_surface()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    make_checker_image();
    // The image must be filled by now, as it is handed over here.
    set_up_texture({3, GL_RGB, checker_image, static_cast<float>(GL_CLAMP),
                    static_cast<float>(GL_DECAL), nullptr});
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_FLAT);
    create_nurbs_renderer();
}

void display_trimmed_textured_surface()
{
    start_frame();
    gluBeginSurface(nurbs_object);
    draw_nurbs_patch();
    draw_nurbs_texcoords();
    draw_trim_loops();
    gluEndSurface(nurbs_object);
    end_frame();
}
