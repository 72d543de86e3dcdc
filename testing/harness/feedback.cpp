/*
 * Turns what a callback draws in OpenGL feedback mode into a list of records. record_feedback puts
 * the current context into feedback mode around the callback, then hands the filled part of its
 * buffer to read_feedback. That function walks the floats from token to token, using the vertex
 * size from feedback_vertex_floats to know where each record ends. The type given to OpenGL and
 * the type used for reading must therefore agree.
 */
#include "harness/feedback.h"

#include <stdexcept>
#include <string>

namespace harness {

int feedback_vertex_floats(GLenum type)
{
    switch (type) {
    case GL_2D:
        return 2;
    case GL_3D:
        return 3;
    case GL_3D_COLOR:
        return 3 + 4;
    case GL_3D_COLOR_TEXTURE:
        return 3 + 4 + 4;
    case GL_4D_COLOR_TEXTURE:
        return 4 + 4 + 4;
    default:
        throw std::invalid_argument("unknown feedback type " + std::to_string(type));
    }
}

std::vector<FeedbackRecord> read_feedback(const GLfloat *buffer, GLint used, GLenum type)
{
    const int vertex_floats = feedback_vertex_floats(type);
    std::vector<FeedbackRecord> records;
    GLint at = 0;
    // Hands out the next count floats and moves the cursor past them. Comparing against used - at
    // keeps the sum at + count from overflowing, and at never passes used.
    const auto take = [&](GLint count) {
        if (count < 0 || used - at < count)
            throw std::runtime_error("feedback record cut short at float " + std::to_string(at));
        const GLfloat *start = buffer + at;
        at += count;
        return start;
    };
    const auto take_vertices = [&](FeedbackRecord &record, GLint count) {
        for (GLint k = 0; k < count; ++k) {
            const GLfloat *v = take(vertex_floats);
            record.vertices.emplace_back(v, v + vertex_floats);
        }
    };
    while (at < used) {
        FeedbackRecord record;
        record.token = static_cast<GLenum>(*take(1));
        switch (record.token) {
        case GL_PASS_THROUGH_TOKEN:
            record.pass_through = *take(1);
            break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            take_vertices(record, 1);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            take_vertices(record, 2);
            break;
        case GL_POLYGON_TOKEN: {
            const GLfloat count = *take(1);
            // Written as a negated test so that NaN fails it too; the upper bound keeps the cast
            // to GLint in range. With GL_3D, a triangle takes 1 + 1 + 3 * 3 = 11 floats.
            if (!(count >= 0 && count <= static_cast<GLfloat>(used)))
                throw std::runtime_error("feedback polygon with a vertex count of " +
                                         std::to_string(count));
            take_vertices(record, static_cast<GLint>(count));
            break;
        }
        default:
            // The token has already been taken, so its own position is at - 1.
            throw std::runtime_error("unknown feedback token " + std::to_string(record.token) +
                                     " at float " + std::to_string(at - 1));
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<FeedbackRecord> record_feedback(GLenum type, const std::function<void()> &draw,
                                            std::size_t capacity)
{
    std::vector<GLfloat> buffer(capacity);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    try {
        draw();
    } catch (...) {
        glRenderMode(GL_RENDER); // leave the context drawing for the next test
        throw;
    }
    // Leaving feedback mode returns the number of floats written, or a negative value when the
    // buffer overflowed.
    const GLint used = glRenderMode(GL_RENDER);
    if (used < 0)
        throw std::runtime_error("feedback buffer of " + std::to_string(capacity) +
                                 " floats too small");
    return read_feedback(buffer.data(), used, type);
}

} // namespace harness
