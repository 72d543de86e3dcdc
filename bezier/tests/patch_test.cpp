// The shared patch drawings read back through feedback: the evaluator map
// loaded from the program's table, the iso-curve grid it turns into, the net.
#include "control_points.h"
#include "feedback.h"
#include "harness/harness.h"
#include "parameters.h"
#include "patch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

const float (*const bezier_patch_table)[4][3] = surface_control_points;

namespace {

constexpr double tolerance = 1e-3;

TEST(BezierParameters, RunFromExactlyZeroToExactlyOne)
{
    EXPECT_EQ(iso_curve_parameter(0), 0.0f);
    EXPECT_EQ(iso_curve_parameter(6), 1.0f);
    EXPECT_EQ(curve_sample_parameter(0), 0.0f);
    EXPECT_EQ(curve_sample_parameter(20), 1.0f);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(iso_curve_parameter(i), static_cast<float>(i / 6.0)) << "i = " << i;
    for (int j = 0; j <= 20; ++j)
        EXPECT_EQ(curve_sample_parameter(j), static_cast<float>(j / 20.0)) << "j = " << j;
}

TEST(BezierPatch, LoadDefinesTheBicubicMapFromTheTable)
{
    harness::GlTestContext context;
    glClearColor(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    load_bezier_map();

    EXPECT_TRUE(glIsEnabled(GL_MAP2_VERTEX_3));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);

    GLint order[2] = {0, 0};
    glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
    EXPECT_EQ(order[0], 4);
    EXPECT_EQ(order[1], 4);
    GLfloat domain[4] = {-1, -1, -1, -1};
    glGetMapfv(GL_MAP2_VERTEX_3, GL_DOMAIN, domain);
    EXPECT_EQ(domain[0], 0.0f);
    EXPECT_EQ(domain[1], 1.0f);
    EXPECT_EQ(domain[2], 0.0f);
    EXPECT_EQ(domain[3], 1.0f);
    const auto loaded = feedback::loaded_map2_points();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(loaded[r][c][k], surface_control_points[r][c][k])
                    << "row " << r << " column " << c << " coordinate " << k;
}

TEST(BezierPatch, GridIsFourteenAlternatingStripsOfTwentyOnePoints)
{
    harness::GlTestContext context;
    load_bezier_map();
    const auto strips = feedback::capture(draw_iso_curve_grid);
    ASSERT_EQ(strips.size(), 14u);
    for (size_t n = 0; n < strips.size(); ++n) {
        EXPECT_EQ(strips[n].mode, static_cast<GLenum>(GL_LINE_STRIP)) << "strip " << n;
        ASSERT_EQ(strips[n].vertices.size(), 21u) << "strip " << n;
    }

    // Strip 2i runs along v at u = i/6, strip 2i + 1 along u at v = i/6: the
    // first u-curve is the patch's edge through column 0, the first v-curve
    // the edge through row 0, the last ones the edges through column 3, row 3.
    const auto &p = surface_control_points;
    struct Case {
        int strip;
        const float *first;
        const float *last;
    } cases[] = {
        {0, p[0][0], p[3][0]},
        {1, p[0][0], p[0][3]},
        {12, p[0][3], p[3][3]},
        {13, p[3][0], p[3][3]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("strip " + std::to_string(c.strip));
        const auto &v = strips[c.strip].vertices;
        EXPECT_LT(feedback::distance(v.front(), feedback::position(c.first)), tolerance) << v.front();
        EXPECT_LT(feedback::distance(v.back(), feedback::position(c.last)), tolerance) << v.back();
    }

    // Both curves for t = 1/2 pass the patch's centre at their eleventh point;
    // the raised inner control points lie above it.
    for (int strip : {6, 7}) {
        const auto &centre = strips[strip].vertices[10];
        EXPECT_LT(feedback::distance(centre, {0.0f, 0.0f, 10.46875f}), tolerance)
            << "strip " << strip << ": " << centre;
    }

    // Along a u-curve x stays put and y climbs; along a v-curve the reverse.
    for (int i = 0; i < 7; ++i) {
        const auto &along_v = strips[2 * i].vertices;
        const auto &along_u = strips[2 * i + 1].vertices;
        EXPECT_NEAR(along_v.front().x, along_v.back().x, tolerance) << "strip " << 2 * i;
        EXPECT_LT(along_v.front().y, along_v.back().y) << "strip " << 2 * i;
        EXPECT_NEAR(along_u.front().y, along_u.back().y, tolerance) << "strip " << 2 * i + 1;
        EXPECT_LT(along_u.front().x, along_u.back().x) << "strip " << 2 * i + 1;
    }
}

TEST(BezierPatch, NetIsEightStripsThroughRowsAndColumns)
{
    harness::GlTestContext context;
    const auto strips = feedback::capture(draw_control_net);
    ASSERT_EQ(strips.size(), 8u);
    feedback::expect_control_net(strips, 0, surface_control_points, tolerance);
}

} // namespace
