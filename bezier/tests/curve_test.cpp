// Izzenmark's curve and its display read back through feedback.
#include "curve.h"
#include "feedback.h"
#include "harness/harness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Largest distance allowed between a vertex read back through feedback and its expected place.
constexpr double tolerance = 1e-3;

TEST(BezierCurve, InitDefinesTheCubicMap)
{
    harness::GlTestContext context;
    // White is set first, so the black read back below can only come from init_bezier_curve.
    glClearColor(1, 1, 1, 1);
    init_bezier_curve();
    EXPECT_TRUE(glIsEnabled(GL_MAP1_VERTEX_3));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    // A new context starts with GL_SMOOTH, so this fails if init leaves the shade model alone.
    EXPECT_EQ(shade, GL_FLAT);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_3, GL_ORDER, &order);
    // The order is the degree plus one: four control points make a cubic.
    EXPECT_EQ(order, 4);
    // Starts with values the map does not have, so a query that writes nothing fails the checks.
    GLfloat domain[2] = {-1, -1};
    glGetMapfv(GL_MAP1_VERTEX_3, GL_DOMAIN, domain);
    EXPECT_EQ(domain[0], 0.0f);
    EXPECT_EQ(domain[1], 1.0f);
}

TEST(BezierCurve, DisplayDrawsCurveThenPointsThenPolygon)
{
    harness::GlTestContext context;
    init_bezier_curve();
    // The map must be loaded by now, since the display handler only evaluates it.
    const auto all = feedback::capture(display_curve_with_controls);

    // One white strip of 21 samples, four red points, the green polygon.
    ASSERT_EQ(all.size(), 3u);
    const auto &curve = all[0];
    EXPECT_EQ(curve.mode, static_cast<GLenum>(GL_LINE_STRIP));
    ASSERT_EQ(curve.vertices.size(), 21u);
    for (const auto &v : curve.vertices)
        EXPECT_TRUE(feedback::has_colour(v, 1, 1, 1)) << v;
    // Sample 10 lies at s = 0.5, where the cubic weights are 1/8, 3/8, 3/8, 1/8: x = 50 * 7/8 =
    // 43.75, y = 50 * 4/8 = 25, z = 50 * 1/8 = 6.25. The end samples are the first and last
    // control points.
    struct Sample {
        int index;
        std::array<float, 3> at;
    } samples[] = {
        {0, {0, 0, 0}},
        {10, {43.75f, 25, 6.25f}},
        {20, {50, 50, 50}},
    };
    for (const auto &s : samples)
        EXPECT_LT(feedback::distance(curve.vertices[s.index], s.at), tolerance)
            << "sample " << s.index << ": " << curve.vertices[s.index];
    // Pulled towards the inner control points, it passes through neither.
    for (const auto &v : curve.vertices) {
        EXPECT_GT(feedback::distance(v, {50, 0, 0}), 1.0) << v;
        EXPECT_GT(feedback::distance(v, {50, 50, 0}), 1.0) << v;
    }

    const auto &points = all[1];
    EXPECT_EQ(points.mode, static_cast<GLenum>(GL_POINTS));
    ASSERT_EQ(points.vertices.size(), 4u);
    for (int n = 0; n < 4; ++n) {
        const auto &v = points.vertices[n];
        EXPECT_LT(feedback::distance(v, feedback::position(bezier_curve_points[n])), tolerance)
            << "point " << n << ": " << v;
        EXPECT_TRUE(feedback::has_colour(v, 1, 0, 0)) << "point " << n << ": " << v;
    }
    // The handler does not reset the point size, so it can still be read after drawing.
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 5.0f);

    const auto &polygon = all[2];
    EXPECT_EQ(polygon.mode, static_cast<GLenum>(GL_LINE_STRIP));
    ASSERT_EQ(polygon.vertices.size(), 4u);
    for (int n = 0; n < 4; ++n) {
        const auto &v = polygon.vertices[n];
        EXPECT_LT(feedback::distance(v, feedback::position(bezier_curve_points[n])), tolerance)
            << "polygon vertex " << n << ": " << v;
        EXPECT_TRUE(feedback::has_colour(v, 0, 1, 0)) << "polygon vertex " << n << ": " << v;
    }
}

} // namespace
