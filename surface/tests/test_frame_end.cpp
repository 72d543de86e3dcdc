// The frame end of the unit tests: the test context has no device context of
// the window layer, so a display only flushes and its picture stays in the
// back buffer, where the test reads it. Each test binary also supplies the
// viewers' camera pair.
#include "frame.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int frames_ended = 0;

void end_frame()
{
    glFlush();
    ++frames_ended;
}
