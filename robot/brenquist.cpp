// Brenquist: Talvimore's robot drawn through display lists, in a
// double-buffered window; the same keys and buttons turn the same joints.
#include "camera.h"
#include "brenquist_lists.h"
#include "robot_viewer.h"

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main(int, char **)
{
    // Joints 2 and 3 are recorded in the lists: their handlers mark them stale.
    RobotViewer viewer{TOOLKIT_RGBA | TOOLKIT_DOUBLE | TOOLKIT_DEPTH, "Brenquist", display_robot_lists};
    viewer.joint3_up = increase_joint3_mark_lists;
    viewer.joint3_down = decrease_joint3_mark_lists;
    viewer.joint2_up = increase_joint2_mark_lists;
    viewer.joint2_down = decrease_joint2_mark_lists;
    return run_robot_viewer(viewer);
}
