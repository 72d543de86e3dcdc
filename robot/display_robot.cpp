// Talvimore's display handler: the whole robot, then the buffer swap.
#include "robot_display.h"

#include "winapi.h"

void display_robot() {
    draw_robot();
    SwapBuffers(wglGetCurrentDC());
}
