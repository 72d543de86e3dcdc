/*
 * Captures what a drawing routine sends to OpenGL and turns the feedback records back into
 * primitives in model coordinates. The wrapped glBegin writes a marker ahead of each primitive;
 * capture opens a new Primitive at each marker and files the vertices that follow under it. The
 * conversion holds only under the viewport and matrices that capture sets, so the drawing must
 * leave them alone. The comparison helpers work on the captured vertices, while loaded_map2_points
 * asks the evaluator directly.
 */
#include "feedback.h"

#include "harness/feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

// The linker's wrap option binds this name to the library's glBegin; C linkage keeps both names
// unmangled so that they match.
extern "C" void __real_glBegin(GLenum mode);

// Every glBegin of the code under test lands here first: a pass-through token
// in front of the primitive tells the reader where it starts and what it is.
// Outside feedback mode the marker is ignored.
extern "C" void __wrap_glBegin(GLenum mode)
{
    // The marker has to precede the real call, since glPassThrough between glBegin and glEnd is an
    // error.
    glPassThrough(static_cast<GLfloat>(mode));
    __real_glBegin(mode);
}

namespace feedback {

namespace {
// Vertices beyond -100 to 100 on any axis are clipped and do not come back as drawn.
constexpr double half_extent = 100.0;
}

std::ostream &operator<<(std::ostream &out, const Vertex &v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ") colour (" << v.r << ", "
               << v.g << ", " << v.b << ")";
}

std::vector<Primitive> capture(const std::function<void()> &draw)
{
    glViewport(0, 0, 2 * static_cast<int>(half_extent), 2 * static_cast<int>(half_extent));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half_extent, half_extent, -half_extent, half_extent, -half_extent, half_extent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const auto records = harness::record_feedback(GL_3D_COLOR, draw);

    std::vector<Primitive> primitives;
    const auto vertex_of = [](const std::vector<GLfloat> &w) {
        Vertex v;
        v.x = static_cast<float>(w[0] - half_extent);
        v.y = static_cast<float>(w[1] - half_extent);
        // The near plane z = 100 has depth 0, so depth falls as z grows: z = 10 arrives as 0.45,
        // and (0.5 - 0.45) x 200 gives 10 again.
        v.z = static_cast<float>((0.5 - w[2]) * 2.0 * half_extent);
        v.r = w[3];
        v.g = w[4];
        v.b = w[5];
        return v;
    };
    // Records before the first marker (none are expected) start a primitive
    // of mode 0, which no test accepts.
    const auto current = [&]() -> Primitive & {
        if (primitives.empty())
            primitives.push_back({});
        return primitives.back();
    };
    for (const harness::FeedbackRecord &record : records) {
        if (record.token == GL_PASS_THROUGH_TOKEN) {
            primitives.push_back({static_cast<GLenum>(record.pass_through), {}});
        } else if (record.token == GL_LINE_TOKEN || record.token == GL_LINE_RESET_TOKEN) {
            const Vertex a = vertex_of(record.vertices[0]);
            const Vertex b = vertex_of(record.vertices[1]);
            // A strip hands over each segment with its shared start again.
            auto &vertices = current().vertices;
            // The start is added only where it differs from the last vertex, so segments A-B and
            // B-C yield A, B, C.
            if (vertices.empty() || vertices.back().x != a.x || vertices.back().y != a.y ||
                vertices.back().z != a.z)
                vertices.push_back(a);
            vertices.push_back(b);
        } else {
            // Points, polygons and the pixel tokens: their vertices in order.
            for (const auto &w : record.vertices)
                current().vertices.push_back(vertex_of(w));
        }
    }
    return primitives;
}

double distance(const Vertex &v, const std::array<float, 3> &p)
{
    const double dx = v.x - p[0], dy = v.y - p[1], dz = v.z - p[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool has_colour(const Vertex &v, float r, float g, float b)
{
    return v.r == r && v.g == g && v.b == b;
}

void expect_control_net(const std::vector<Primitive> &primitives, size_t first,
                        const float (&points)[4][4][3], double tolerance)
{
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_GE(primitives.size(), first + 8);
    for (int k = 0; k < 4; ++k) {
        const Primitive &row = primitives[first + 2 * k];
        const Primitive &column = primitives[first + 2 * k + 1];
        EXPECT_EQ(row.mode, static_cast<GLenum>(GL_LINE_STRIP));
        EXPECT_EQ(column.mode, static_cast<GLenum>(GL_LINE_STRIP));
        ASSERT_EQ(row.vertices.size(), 4u) << "row " << k;
        ASSERT_EQ(column.vertices.size(), 4u) << "column " << k;
        for (int n = 0; n < 4; ++n) {
            EXPECT_LT(distance(row.vertices[n], position(points[k][n])), tolerance)
                << "row " << k << " point " << n << ": " << row.vertices[n];
            EXPECT_LT(distance(column.vertices[n], position(points[n][k])), tolerance)
                << "column " << k << " point " << n << ": " << column.vertices[n];
        }
    }
}

std::array<std::array<std::array<float, 3>, 4>, 4> loaded_map2_points()
{
    GLfloat coefficients[48] = {};
    glGetMapfv(GL_MAP2_VERTEX_3, GL_COEFF, coefficients);
    std::array<std::array<std::array<float, 3>, 4>, 4> points{};
    // Each u step skips four points of three floats: u = 1, v = 2 starts at (1 x 4 + 2) x 3 = 18
    // and lands in points[2][1].
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                points[v][u][k] = coefficients[(u * 4 + v) * 3 + k];
    return points;
}

} // namespace feedback
