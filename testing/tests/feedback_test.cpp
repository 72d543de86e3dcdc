/*
 * Checks the reading of OpenGL feedback buffers at two levels. Hand-written float arrays go
 * straight to read_feedback(), which must split them into records by token and vertex size and
 * throw on data that does not add up. Real drawing then goes through record_feedback() in a test
 * context, where positions, colours and depth are compared with values worked out from the
 * projection. The context object has to exist before any GL call, and recording must leave the
 * render mode as it found it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "harness/feedback.h"
#include "harness/harness.h"

namespace {

using harness::FeedbackRecord;
using harness::read_feedback;

// Tokens of different lengths follow one another, so a wrong length for one would make the next
// read start in the middle of a vertex. The polygon is the one that carries its own vertex count,
// and 0 is a valid count.
TEST(ReadFeedbackTest, EveryTokenTakesItsOwnNumberOfVertices)
{
    // GL_3D: three floats a vertex.
    const std::vector<GLfloat> buffer = {
        GL_PASS_THROUGH_TOKEN, 7,
        GL_POINT_TOKEN, 1, 2, 3,
        GL_LINE_RESET_TOKEN, 1, 1, 1, 2, 2, 2,
        GL_LINE_TOKEN, 2, 2, 2, 3, 3, 3,
        GL_POLYGON_TOKEN, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0,
        GL_POLYGON_TOKEN, 0,
        GL_BITMAP_TOKEN, 4, 5, 6,
        GL_DRAW_PIXEL_TOKEN, 4, 5, 6,
        GL_COPY_PIXEL_TOKEN, 4, 5, 6,
    };
    const auto records =
        read_feedback(buffer.data(), static_cast<GLint>(buffer.size()), GL_3D);
    struct Expected {
        GLenum token;
        size_t vertices;
    } expected[] = {
        {GL_PASS_THROUGH_TOKEN, 0}, {GL_POINT_TOKEN, 1},   {GL_LINE_RESET_TOKEN, 2},
        {GL_LINE_TOKEN, 2},         {GL_POLYGON_TOKEN, 3}, {GL_POLYGON_TOKEN, 0},
        {GL_BITMAP_TOKEN, 1},       {GL_DRAW_PIXEL_TOKEN, 1}, {GL_COPY_PIXEL_TOKEN, 1},
    };
    // The size is asserted first because the loop and the checks after it index into the records.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].token, expected[i].token);
        ASSERT_EQ(records[i].vertices.size(), expected[i].vertices);
        for (const auto &v : records[i].vertices)
            EXPECT_EQ(v.size(), 3u);
    }
    EXPECT_EQ(records[0].pass_through, 7);
    EXPECT_EQ(records[3].vertices[1], (std::vector<GLfloat>{3, 3, 3}));
    EXPECT_EQ(records[4].vertices[2], (std::vector<GLfloat>{0, 1, 0}));
}

TEST(ReadFeedbackTest, OnlyTheUsedPartIsRead)
{
    // The first four floats make one complete point. The value 12345 after them is no token, so
    // reading beyond the given length would throw, as the next test shows with the same data.
    const std::vector<GLfloat> buffer = {GL_POINT_TOKEN, 1, 2, 3, 12345, 0, 0};
    const auto records = read_feedback(buffer.data(), 4, GL_3D);
    ASSERT_EQ(records.size(), 1u);
}

TEST(ReadFeedbackTest, UnreadableBuffersAreRefusedRatherThanReadOutOfStep)
{
    // Each buffer breaks one rule: a known token, or enough floats for what the token promises.
    // The count of 1e30 does not fit an integer, so it has to be checked as a float before any
    // conversion.
    struct Case {
        const char *name;
        std::vector<GLfloat> buffer;
    } cases[] = {
        {"unknown token", {GL_POINT_TOKEN, 1, 2, 3, 12345, 0, 0}},
        {"point cut short", {GL_POINT_TOKEN, 1, 2}},
        {"line with one vertex", {GL_LINE_TOKEN, 1, 2, 3}},
        {"pass-through without its value", {GL_PASS_THROUGH_TOKEN}},
        {"polygon without its count", {GL_POLYGON_TOKEN}},
        {"polygon with more vertices than the buffer", {GL_POLYGON_TOKEN, 2, 0, 0, 0}},
        {"polygon with a negative count", {GL_POLYGON_TOKEN, -1}},
        {"polygon with a count past any buffer", {GL_POLYGON_TOKEN, 1e30f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(read_feedback(c.buffer.data(), static_cast<GLint>(c.buffer.size()), GL_3D),
                     std::runtime_error);
    }
}

TEST(ReadFeedbackTest, VertexSizeFollowsTheType)
{
    EXPECT_EQ(harness::feedback_vertex_floats(GL_2D), 2);
    EXPECT_EQ(harness::feedback_vertex_floats(GL_3D), 3);
    // Position, colour and texture coordinates add up: 3 + 4 = 7 here, 3 + 4 + 4 = 11 and 4 + 4 +
    // 4 = 12 below. GL_RGBA is a valid GL constant but no feedback type, so it is refused.
    EXPECT_EQ(harness::feedback_vertex_floats(GL_3D_COLOR), 7);
    EXPECT_EQ(harness::feedback_vertex_floats(GL_3D_COLOR_TEXTURE), 11);
    EXPECT_EQ(harness::feedback_vertex_floats(GL_4D_COLOR_TEXTURE), 12);
    EXPECT_THROW(harness::feedback_vertex_floats(GL_RGBA), std::invalid_argument);
}

TEST(RecordFeedbackTest, DrawnPrimitivesComeBackInWindowCoordinatesWithTheirColour)
{
    harness::GlTestContext gl(200, 100);
    glViewport(0, 0, 200, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection has the same size as the viewport, so window coordinates equal those drawn: x
    // = 10 maps to -0.9 and then to (-0.9 + 1) * 100 = 10.
    glOrtho(0, 200, 0, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const auto records = harness::record_feedback(GL_3D_COLOR, [] {
        glPassThrough(42);
        glColor3f(1, 0, 0);
        glBegin(GL_LINES);
        glVertex2f(10, 20);
        glVertex2f(30, 40);
        glEnd();
        glColor3f(0, 0, 1);
        glBegin(GL_POINTS);
        glVertex3f(50, 60, 0);
        glEnd();
    });
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].token, static_cast<GLenum>(GL_PASS_THROUGH_TOKEN));
    EXPECT_EQ(records[0].pass_through, 42);
    // GL may report a segment that restarts the line stipple with the reset token, so either is
    // accepted.
    ASSERT_TRUE(records[1].token == GL_LINE_TOKEN || records[1].token == GL_LINE_RESET_TOKEN);
    // A GL_3D_COLOR vertex is x, y, z, then red, green, blue, alpha, which puts red at index 3 and
    // blue at index 5.
    const auto &a = records[1].vertices[0], &b = records[1].vertices[1];
    EXPECT_FLOAT_EQ(a[0], 10);
    EXPECT_FLOAT_EQ(a[1], 20);
    EXPECT_FLOAT_EQ(b[0], 30);
    EXPECT_FLOAT_EQ(b[1], 40);
    EXPECT_FLOAT_EQ(a[3], 1); // red
    EXPECT_FLOAT_EQ(a[5], 0);
    EXPECT_EQ(records[2].token, static_cast<GLenum>(GL_POINT_TOKEN));
    EXPECT_FLOAT_EQ(records[2].vertices[0][0], 50);
    // The projection maps z = 0 to the middle of the range from -1 to 1, and the default depth
    // range turns that into 0.5.
    EXPECT_FLOAT_EQ(records[2].vertices[0][2], 0.5f); // depth of z = 0
    EXPECT_FLOAT_EQ(records[2].vertices[0][5], 1);    // blue
}

TEST(RecordFeedbackTest, TooSmallABufferIsAnErrorNotAnEmptyPicture)
{
    harness::GlTestContext gl;
    const auto draw = [] {
        glBegin(GL_POINTS);
        for (int i = 0; i < 10; ++i)
            glVertex2f(0, 0);
        glEnd();
    };
    // A GL_3D point takes 4 floats, its token and three coordinates. Ten points need 40, so 8
    // overflows after two of them, while 40 is an exact fit.
    EXPECT_THROW(harness::record_feedback(GL_3D, draw, 8), std::runtime_error);
    EXPECT_EQ(harness::record_feedback(GL_3D, draw, 40).size(), 10u);
    // The context is back in render mode either way, even when the drawing
    // itself fails.
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
    // The exception from the drawing must come through with its own type, and the mode is queried
    // again to show that it was restored on that path too.
    EXPECT_THROW(harness::record_feedback(GL_3D, [] { throw std::logic_error("drawing failed"); }),
                 std::logic_error);
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
}

} // namespace
