// Reads back the polygons that a drawing routine hands to OpenGL, through
// feedback mode, in model coordinates with their texture coordinates. Model
// space from -50 to 50 in x and y maps onto a 400 x 400 viewport (4 pixels a
// unit, which sets how finely the NURBS renderer samples) and z from -100 to
// 100 onto the depth range.
#ifndef SURFACE_TESTS_FEEDBACK_H
#define SURFACE_TESTS_FEEDBACK_H

#include <GL/gl.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace feedback {

struct Vertex {
    double x = 0, y = 0, z = 0;
    double s = 0, t = 0;
};

using Polygon = std::vector<Vertex>;

constexpr double half_extent = 50.0;
constexpr double depth_extent = 100.0;
constexpr int viewport_size = 400;

inline std::vector<Polygon> capture(const std::function<void()> &draw)
{
    glViewport(0, 0, viewport_size, viewport_size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half_extent, half_extent, -half_extent, half_extent, -depth_extent, depth_extent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    if (used < 0)
        throw std::runtime_error("feedback buffer too small");

    // x, y, z, four colour components, four texture coordinates.
    constexpr int vertex_floats = 11;
    const double scale = viewport_size / (2 * half_extent);
    auto vertex_at = [&](int i) {
        Vertex v;
        v.x = buffer[i] / scale - half_extent;
        v.y = buffer[i + 1] / scale - half_extent;
        // Window depth 0 is the near plane, at model z = +depth_extent.
        v.z = depth_extent - 2 * depth_extent * buffer[i + 2];
        v.s = buffer[i + 7] / buffer[i + 10];
        v.t = buffer[i + 8] / buffer[i + 10];
        return v;
    };

    std::vector<Polygon> polygons;
    for (int i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        switch (token) {
        case GL_POLYGON_TOKEN: {
            const int count = static_cast<int>(buffer[i++]);
            Polygon polygon;
            for (int k = 0; k < count; ++k, i += vertex_floats)
                polygon.push_back(vertex_at(i));
            polygons.push_back(polygon);
            break;
        }
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            i += vertex_floats;
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            i += 2 * vertex_floats;
            break;
        case GL_PASS_THROUGH_TOKEN:
            i += 1;
            break;
        default:
            throw std::runtime_error("unknown feedback token");
        }
    }
    return polygons;
}

// Whether the point (x, y) lies inside the polygon seen from above (+z).
inline bool covers(const Polygon &polygon, double x, double y)
{
    bool inside = false;
    for (size_t a = 0, b = polygon.size() - 1; a < polygon.size(); b = a++) {
        const Vertex &p = polygon[a], &q = polygon[b];
        if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x)
            inside = !inside;
    }
    return inside;
}

} // namespace feedback

#endif
