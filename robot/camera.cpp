#include "camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

void reshape_camera(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window reports 0 x 0, which has no aspect: it gets 1 until
    // the next real size puts the camera right again.
    const double aspect =
        height > 0 ? static_cast<double>(width) / static_cast<double>(height) : 1.0;
    gluPerspective(30.0, aspect, 10.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const double dx = camera_centre[0] - camera_eye[0];
    const double dy = camera_centre[1] - camera_eye[1];
    const double dz = camera_centre[2] - camera_eye[2];
    // World +z with its part along the line of sight taken away.
    double up_x = -(dz * dx);
    double up_y = -(dy * dz);
    double up_z = dx * dx + dy * dy;
    const double length = std::sqrt(up_x * up_x + up_y * up_y + up_z * up_z);
    up_x /= length;
    up_y /= length;
    up_z /= length;
    gluLookAt(camera_eye[0], camera_eye[1], camera_eye[2], camera_centre[0], camera_centre[1],
              camera_centre[2], up_x, up_y, up_z);
}
