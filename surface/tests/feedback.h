// Reads back the polygons that a drawing routine hands to OpenGL, through
// feedback mode, in model coordinates with their texture coordinates. Model
// space from -50 to 50 in x and y maps onto a 400 x 400 viewport (4 pixels a
// unit, which sets how finely the NURBS renderer samples) and z from -100 to
// 100 onto the depth range.
#ifndef SURFACE_TESTS_FEEDBACK_H
#define SURFACE_TESTS_FEEDBACK_H

#include <GL/gl.h>

#include "harness/feedback.h"

#include <functional>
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

    const auto records = harness::record_feedback(GL_3D_COLOR_TEXTURE, draw, 1 << 20);

    // x, y, z, four colour components, four texture coordinates.
    const double scale = viewport_size / (2 * half_extent);
    auto vertex_of = [&](const std::vector<GLfloat> &w) {
        Vertex v;
        v.x = w[0] / scale - half_extent;
        v.y = w[1] / scale - half_extent;
        // Window depth 0 is the near plane, at model z = +depth_extent.
        v.z = depth_extent - 2 * depth_extent * w[2];
        v.s = w[7] / w[10];
        v.t = w[8] / w[10];
        return v;
    };

    std::vector<Polygon> polygons;
    for (const harness::FeedbackRecord &record : records) {
        if (record.token != GL_POLYGON_TOKEN)
            continue;
        Polygon polygon;
        for (const auto &w : record.vertices)
            polygon.push_back(vertex_of(w));
        polygons.push_back(polygon);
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
