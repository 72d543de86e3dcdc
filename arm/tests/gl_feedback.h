// What a drawing routine hands to OpenGL, read back through feedback mode in
// the routine's own coordinates: model space from -100 to 100 on every axis is
// mapped onto the window and the depth range, and turned back afterwards.
#ifndef ARM_TESTS_GL_FEEDBACK_H
#define ARM_TESTS_GL_FEEDBACK_H

#include <GL/gl.h>

#include "harness/feedback.h"

#include <array>
#include <functional>
#include <ostream>
#include <vector>

namespace arm_test {

struct FeedbackVertex {
    std::array<float, 3> position{};
    std::array<float, 3> colour{};
};

inline std::ostream &operator<<(std::ostream &out, const FeedbackVertex &v)
{
    return out << "(" << v.position[0] << ", " << v.position[1] << ", " << v.position[2]
               << ") colour (" << v.colour[0] << ", " << v.colour[1] << ", " << v.colour[2]
               << ")";
}

// Filled polygons come back as the triangles the rasteriser would fill, lines
// as single segments.
struct Feedback {
    std::vector<std::vector<FeedbackVertex>> polygons;
    std::vector<std::array<FeedbackVertex, 2>> segments;
    int other_tokens = 0;
};

constexpr float feedback_extent = 100.0f;

inline Feedback run_feedback(const std::function<void()> &draw)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-feedback_extent, feedback_extent, -feedback_extent, feedback_extent,
            -feedback_extent, feedback_extent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const auto records = harness::record_feedback(GL_3D_COLOR, draw);

    auto vertex_of = [&](const std::vector<GLfloat> &w) {
        FeedbackVertex v;
        v.position[0] = (w[0] - viewport[0]) / viewport[2] * 2 * feedback_extent - feedback_extent;
        v.position[1] = (w[1] - viewport[1]) / viewport[3] * 2 * feedback_extent - feedback_extent;
        // The orthographic matrix folds z: depth 0 is +extent, depth 1 is -extent.
        v.position[2] = feedback_extent - w[2] * 2 * feedback_extent;
        v.colour = {w[3], w[4], w[5]};
        return v;
    };

    Feedback result;
    for (const harness::FeedbackRecord &record : records) {
        if (record.token == GL_POLYGON_TOKEN) {
            std::vector<FeedbackVertex> polygon;
            for (const auto &w : record.vertices)
                polygon.push_back(vertex_of(w));
            result.polygons.push_back(polygon);
        } else if (record.token == GL_LINE_TOKEN || record.token == GL_LINE_RESET_TOKEN) {
            result.segments.push_back({vertex_of(record.vertices[0]), vertex_of(record.vertices[1])});
        } else {
            ++result.other_tokens;
        }
    }
    return result;
}

} // namespace arm_test

#endif
