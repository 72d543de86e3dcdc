// Wilparo: the bicubic patch as a lit evaluator mesh, with the movable light.
#include "frame.h"
#include "lighting.h"
#include "views.h"

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main()
{
    return run_surface_viewer({"Wilparo", init_bezier_surface, turn_light, turn_scene_z,
                               turn_scene_y, display_bezier_surface});
}
