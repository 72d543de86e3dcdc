// What a drawing routine hands to OpenGL, read back through feedback mode in
// the routine's own coordinates: model space from -100 to 100 on every axis is
// mapped onto the window and the depth range, and turned back afterwards.
#ifndef ARM_TESTS_GL_FEEDBACK_H
#define ARM_TESTS_GL_FEEDBACK_H

#include <GL/gl.h>

#include <array>
#include <functional>
#include <ostream>
#include <stdexcept>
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

    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    if (used < 0)
        throw std::runtime_error("feedback buffer overflow");

    auto vertex_at = [&](GLint &i) {
        FeedbackVertex v;
        const float wx = buffer[i], wy = buffer[i + 1], wz = buffer[i + 2];
        v.position[0] = (wx - viewport[0]) / viewport[2] * 2 * feedback_extent - feedback_extent;
        v.position[1] = (wy - viewport[1]) / viewport[3] * 2 * feedback_extent - feedback_extent;
        // The orthographic matrix folds z: depth 0 is +extent, depth 1 is -extent.
        v.position[2] = feedback_extent - wz * 2 * feedback_extent;
        v.colour = {buffer[i + 3], buffer[i + 4], buffer[i + 5]};
        i += 7; // x, y, z, r, g, b, a
        return v;
    };

    Feedback result;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint count = static_cast<GLint>(buffer[i++]);
            std::vector<FeedbackVertex> polygon;
            for (GLint k = 0; k < count; ++k)
                polygon.push_back(vertex_at(i));
            result.polygons.push_back(polygon);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            std::array<FeedbackVertex, 2> segment;
            segment[0] = vertex_at(i);
            segment[1] = vertex_at(i);
            result.segments.push_back(segment);
        } else if (token == GL_POINT_TOKEN) {
            vertex_at(i);
            ++result.other_tokens;
        } else {
            ++result.other_tokens;
            break;
        }
    }
    return result;
}

} // namespace arm_test

#endif
