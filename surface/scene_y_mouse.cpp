// The unlit viewers' left button; the lit viewers turn y with a key instead
// and do not link this.
#include "frame.h"

void turn_scene_y_by_mouse(ToolkitMouseEvent *)
{
    scene_y_angle = (scene_y_angle + angle_step) % 360;
}
