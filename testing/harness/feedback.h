// Reads back what a drawing routine hands to OpenGL, through feedback mode:
// the buffer's tokens as records, each with its vertices in window
// coordinates followed by whatever the feedback type adds (colour, texture
// coordinates). Turning window coordinates back into model coordinates is the
// caller's part, since only the caller knows the projection it set.
#ifndef HARNESS_FEEDBACK_H
#define HARNESS_FEEDBACK_H

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace harness {

struct FeedbackRecord {
    // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POLYGON_TOKEN,
    // GL_BITMAP_TOKEN, GL_DRAW_PIXEL_TOKEN, GL_COPY_PIXEL_TOKEN or
    // GL_PASS_THROUGH_TOKEN.
    GLenum token = 0;
    GLfloat pass_through = 0; // the value a pass-through token carries
    std::vector<std::vector<GLfloat>> vertices;
};

// How many floats one vertex takes in an RGBA context for the feedback type
// (GL_2D, GL_3D, GL_3D_COLOR, GL_3D_COLOR_TEXTURE or GL_4D_COLOR_TEXTURE).
int feedback_vertex_floats(GLenum type);

// Reads the first `used` floats of a buffer filled in the given type. An
// unknown token or a record cut short throws std::runtime_error: the rest
// could not be read in step.
std::vector<FeedbackRecord> read_feedback(const GLfloat *buffer, GLint used, GLenum type);

// Runs `draw` in feedback mode with room for `capacity` floats and reads what
// it handed over. A buffer too small for it throws std::runtime_error.
std::vector<FeedbackRecord> record_feedback(GLenum type, const std::function<void()> &draw,
                                            std::size_t capacity = 1 << 16);

} // namespace harness

#endif
