// Pomberlain: the two-box arm as white wire outlines in a fixed frustum,
// moved 150 units away and stretched by 1.1 along z. No GLU here.
#include "boxes.h"
#include "toolkit.h"

#include <GL/gl.h>

void display_scaled_wire_arm()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Start from the identity on every repaint so nothing accumulates.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -150.0f);
    glScalef(1.0f, 1.0f, 1.1f);
    draw_wire_box(upper_arm_vertices);
    draw_wire_box(lower_arm_vertices);
    glFlush();
}

// The frustum ignores the window's shape: a window that is not square shows
// the picture stretched to fit.
void reshape_frustum(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-20.0, 20.0, -20.0, 20.0, 50.0, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

int main(int, char **)
{
    toolkit_set_display_mode(TOOLKIT_RGBA);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Pomberlain");
    init_flat_shading();
    toolkit_register_reshape(reshape_frustum);
    return toolkit_main_loop(display_scaled_wire_arm);
}
