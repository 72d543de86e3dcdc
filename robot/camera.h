// The perspective camera of the robot viewers, the box arms and the Bezier
// programs.
#ifndef ROBOT_CAMERA_H
#define ROBOT_CAMERA_H

// The eye point and the point looked at; each program defines its own pair.
extern const double camera_eye[3];
extern const double camera_centre[3];

// Viewport over the whole client area, a 30-degree perspective with the
// client's aspect (near 10, far 1000), and a look-at from camera_eye to
// camera_centre with world +z, made perpendicular to the line of sight, as up.
// Leaves the model-view matrix current, holding exactly the look-at.
void reshape_camera(int width, int height);

#endif
