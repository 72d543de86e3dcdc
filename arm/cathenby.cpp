// Cathenby: the two-box arm as lit solid faces, red upper arm and blue lower
// arm, in a single-buffered window with a depth buffer.
#include "boxes.h"
#include "camera.h"
#include "lighting.h"
#include "toolkit.h"

#include <GL/gl.h>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

void display_lit_arm()
{
    static const GLfloat grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMaterialfv(GL_FRONT, GL_SPECULAR, grey);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
    draw_lit_box(upper_arm_vertices);
    // The lower arm keeps the upper arm's specular colour and shininess.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, blue);
    draw_lit_box(lower_arm_vertices);
    glFlush();
}

int main(int, char **)
{
    toolkit_set_display_mode(TOOLKIT_RGBA | TOOLKIT_DEPTH);
    toolkit_set_window_position(0, 0, 400, 400);
    toolkit_open_window("Cathenby");
    // The model-view matrix is still the identity: the lights stay in eye space.
    init_lighting();
    toolkit_register_reshape(reshape_camera);
    return toolkit_main_loop(display_lit_arm);
}
