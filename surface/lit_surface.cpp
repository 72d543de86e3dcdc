#include "lighting.h"
#include "nurbs.h"
#include "views.h"

#include <GL/gl.h>

void init_lit_surface()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    // The patch has no normals of its own: the renderer derives them.
    glEnable(GL_AUTO_NORMAL);
    init_surface_lighting();
    create_nurbs_renderer();
}
