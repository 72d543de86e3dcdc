/*
 * Keeps the scene angles and the camera's up vector, and builds each frame's model-view matrix
 * from them. reshape_view has to run before the first start_frame, since camera_up is zero until
 * then. An angle changed by a handler shows only when start_frame next runs.
 */
#include "frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

int scene_z_angle = 0;
int scene_y_angle = 0;
double camera_up[3] = {0.0, 0.0, 0.0};

void turn_scene_z(ToolkitMouseEvent *)
{
    scene_z_angle = (scene_z_angle + angle_step) % 360;
}

void reshape_view(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window reports 0 x 0; any finite aspect will do there, and
    // the next size change after restoring sets the right one.
    const double aspect =
        height > 0 && width > 0 ? static_cast<double>(width) / static_cast<double>(height) : 1.0;
    gluPerspective(30.0, aspect, 10.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const double dx = camera_centre[0] - camera_eye[0];
    const double dy = camera_centre[1] - camera_eye[1];
    const double dz = camera_centre[2] - camera_eye[2];
    // This is +z less its part along the sight line d, scaled by |d| squared. For d = (-200, -100,
    // -100) it gives (-20000, -10000, 50000), which normalises to (-2, -1, 5) / sqrt(30). dx and
    // dy must not both be zero, or the length is zero too.
    camera_up[0] = -dz * dx;
    camera_up[1] = -dy * dz;
    camera_up[2] = dx * dx + dy * dy;
    const double length = std::sqrt(camera_up[1] * camera_up[1] + camera_up[2] * camera_up[2] +
                                    camera_up[0] * camera_up[0]);
    camera_up[0] /= length;
    camera_up[1] /= length;
    camera_up[2] /= length;
}

void start_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera_eye[0], camera_eye[1], camera_eye[2], camera_centre[0], camera_centre[1],
              camera_centre[2], camera_up[0], camera_up[1], camera_up[2]);
    // The call nearest the drawing acts on vertices first, so the scene turns about its own y
    // before it turns about z.
    glRotated(static_cast<double>(scene_z_angle), 0.0, 0.0, 1.0);
    glRotated(static_cast<double>(scene_y_angle), 0.0, 1.0, 0.0);
}
