#include "lighting.h"

#include <GL/gl.h>

void init_lighting() {
    // Light 0 shines from the viewer into the scene; light 1 stands 100 units
    // right of the eye and 100 above it. Both are given in eye coordinates.
    static const float light0_position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    static const float light0_diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float light0_specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    static const float light1_position[4] = {100.0f, 100.0f, 0.0f, 1.0f};
    static const float light1_diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static const float light1_specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    static const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};

    glLightfv(GL_LIGHT0, GL_POSITION, light0_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0_specular);
    glLightfv(GL_LIGHT1, GL_POSITION, light1_position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light1_specular);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}
