// Gorvetta: the trimmed NURBS patch, unlit, with the checker image as a decal.
#include "frame.h"
#include "views.h"

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main()
{
    return run_surface_viewer({"Gorvetta", init_decal_surface, turn_scene_y_by_mouse, turn_scene_z,
                               nullptr, display_trimmed_textured_surface});
}
