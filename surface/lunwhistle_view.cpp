/*
 * Draws one frame of the trimmed patch, with the light marker first so that light 1 is placed
 * before the patch is lit.
 */
#include "frame.h"
#include "lighting.h"
#include "nurbs.h"
#include "views.h"

void display_trimmed_surface()
{
    start_frame();
    draw_light_marker();
    gluBeginSurface(nurbs_object);
    draw_nurbs_patch();
    draw_trim_loops();
    gluEndSurface(nurbs_object);
    end_frame();
}
