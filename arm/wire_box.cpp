// The box as wire outlines, for the wire arm programs.
#include "boxes.h"

#include <GL/gl.h>

#include <initializer_list>

namespace {

// Outlines a box with two closed strips and four separate uprights, in whatever colour and
// matrices the caller has set.
void vertex(const float vertices[8][3], int corner)
{
    glVertex3f(vertices[corner][0], vertices[corner][1], vertices[corner][2]);
}

} // namespace

void draw_wire_box(const float vertices[8][3])
{
    glBegin(GL_LINE_STRIP);
    // Corner 0 comes twice to close the loop: five vertices give four segments.
    for (int corner : {0, 1, 2, 3, 0})
        vertex(vertices, corner);
    glEnd();

    glBegin(GL_LINE_STRIP);
    for (int corner : {4, 5, 6, 7, 4})
        vertex(vertices, corner);
    glEnd();

    glBegin(GL_LINES);
    for (int corner = 0; corner < 4; ++corner) {
        vertex(vertices, corner);
        // GL_LINES joins vertices in pairs, here 0-4 up to 3-7.
        vertex(vertices, corner + 4);
    }
    glEnd();
}

void init_flat_shading()
{
    glShadeModel(GL_FLAT);
}
