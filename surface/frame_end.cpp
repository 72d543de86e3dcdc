/*
 * Flushes the drawing commands and swaps the buffers of the device context current on the calling
 * thread.
 */
#include "frame.h"
#include "winapi.h"

#include <GL/gl.h>

void end_frame()
{
    glFlush();
    SwapBuffers(wglGetCurrentDC());
}
