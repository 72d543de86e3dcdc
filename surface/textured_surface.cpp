/*
 * Draws one frame, with the patch and its texture coordinates inside one begin/end pair so that
 * they form a single surface.
 */
#include "frame.h"
#include "lighting.h"
#include "nurbs.h"
#include "views.h"

void display_textured_surface()
{
    start_frame();
    draw_textured_light_marker();
    gluBeginSurface(nurbs_object);
    draw_nurbs_patch();
    draw_nurbs_texcoords();
    gluEndSurface(nurbs_object);
    end_frame();
}
