// Vashtorne: two white polygons on black, drawn once, left on the screen for
// fifteen seconds, then the program ends by itself. No handlers and no main
// loop: while it sleeps, the window answers nothing.
#include "toolkit.h"
#include "winapi.h"

#include <GL/gl.h>

int main(int, char **)
{
    toolkit_set_display_mode(TOOLKIT_RGBA);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Vashtorne");

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Applied to the model-view matrix: x and y stay as they are and z is
    // negated, so the square from -1 to 1 covers the whole client area.
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);

    glBegin(GL_POLYGON);
    glVertex2f(-0.4f, -0.2f);
    glVertex2f(-0.4f, 0.0f);
    glVertex2f(-0.05f, 0.0f);
    glVertex2f(-0.05f, -0.2f);
    glEnd();

    glBegin(GL_POLYGON);
    glVertex2f(0.1f, -0.1f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.3f, 0.3f);
    glVertex2f(0.4f, 0.2f);
    glEnd();

    glFlush();
    Sleep(15000);
    return 0;
}
