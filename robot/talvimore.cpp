// Talvimore: the robot read from robot.dat, lit and seen in perspective in a
// double-buffered window; the arrow keys turn joints 1 and 2, the left and
// right mouse buttons joint 3.
#include "camera.h"
#include "robot_display.h"
#include "robot_viewer.h"

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int main(int, char **) {
    return run_robot_viewer({TOOLKIT_RGBA | TOOLKIT_DOUBLE | TOOLKIT_DEPTH, "Talvimore", display_robot});
}
