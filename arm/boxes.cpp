// The arm's box tables and the solid box drawers.
#include "boxes.h"

#include <GL/gl.h>

#include <cmath>

// Holds the two boxes as corner tables and fills them through one shared face table, so both
// drawers visit the same corners in the same winding. The lit drawer derives a normal from that
// winding, while the coloured one sets a single colour and leaves the current normal alone.
const float upper_arm_vertices[8][3] = {
    {-6.0f, -8.0f, -5.0f}, {-6.0f, 8.0f, -5.0f}, {45.0f, 8.0f, -5.0f}, {45.0f, -8.0f, -5.0f},
    {-6.0f, -8.0f, 5.0f},  {-6.0f, 8.0f, 5.0f},  {45.0f, 8.0f, 5.0f},  {45.0f, -8.0f, 5.0f},
};

// The top at z = 4 ends inside the upper arm, whose top is z = 5, so no faces coincide and tie in
// the depth test.
const float lower_arm_vertices[8][3] = {
    {37.0f, -6.0f, -44.0f}, {37.0f, 6.0f, -44.0f}, {43.0f, 6.0f, -44.0f}, {43.0f, -6.0f, -44.0f},
    {37.0f, -6.0f, 4.0f},   {37.0f, 6.0f, 4.0f},   {43.0f, 6.0f, 4.0f},   {43.0f, -6.0f, 4.0f},
};

const int box_face_indices[6][4] = {
    {0, 1, 2, 3}, // smaller z
    {4, 7, 6, 5}, // larger z
    {0, 3, 7, 4}, // smaller y
    {2, 6, 7, 3}, // larger x
    {1, 5, 6, 2}, // larger y
    {0, 4, 5, 1}, // smaller x
};

void draw_lit_box(const float vertices[8][3])
{
    for (const auto &face : box_face_indices) {
        const float *p0 = vertices[face[0]];
        const float *p1 = vertices[face[1]];
        const float *p2 = vertices[face[2]];
        const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
        // Upper arm, face 0: a = (51, 0, 0), b = (0, -16, 0), so n = (0, 0, -816), which becomes
        // (0, 0, -1). Reversing a face's order would turn its normal inwards.
        float n[3] = {
            a[1] * b[2] - a[2] * b[1],
            a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0],
        };
        // No face of the tables is degenerate, so the length is never 0.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;

        glBegin(GL_POLYGON);
        // Must precede the vertices, since each takes the current normal.
        glNormal3f(n[0], n[1], n[2]);
        for (int corner : face)
            glVertex3f(vertices[corner][0], vertices[corner][1], vertices[corner][2]);
        glEnd();
    }
}

void draw_coloured_box(const float vertices[8][3], const float colour[3])
{
    glColor3f(colour[0], colour[1], colour[2]);
    for (const auto &face : box_face_indices) {
        glBegin(GL_POLYGON);
        for (int corner : face)
            glVertex3f(vertices[corner][0], vertices[corner][1], vertices[corner][2]);
        glEnd();
    }
}
