// Ezmorrin: a floor that repeats the checker image twice each way and a wall that carries it once.
#include "frame.h"
#include "views.h"

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main()
{
    return run_surface_viewer({"Ezmorrin", init_tiled_texture, turn_scene_y_by_mouse,
                               turn_scene_z, nullptr, display_textured_quads});
}
