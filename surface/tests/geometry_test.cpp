// The shapes the viewers hand to OpenGL, read back through feedback: the NURBS
// patch and its texture coordinates, the hole its trim loops cut, and the
// evaluator meshes with theirs.
#include "feedback.h"
#include "harness/harness.h"
#include "nurbs.h"
#include "patch.h"
#include "views.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace {

using patch::height;

// At (0.5, 0.5) the cubic weights are 1/8, 3/8, 3/8, 1/8. The four rows of control heights come to
// -2.5, 15, 15 and -3.75, and weighting those the same way gives 10.46875. (1, 0) is the corner
// whose control point has z = -20.
TEST(SurfaceGeometry, PatchHeightsAsTheControlPointsGiveThem)
{
    EXPECT_DOUBLE_EQ(height(0.5, 0.5), 10.46875);
    EXPECT_NEAR(height(1.0 / 3, 1.0 / 3), 7.668, 5e-4);
    EXPECT_DOUBLE_EQ(height(1, 0), -20);
}

std::vector<feedback::Polygon> nurbs_polygons(bool textured, bool trimmed)
{
    // A fresh renderer for each picture; the one of an earlier picture goes.
    if (nurbs_object)
        gluDeleteNurbsRenderer(nurbs_object);
    create_nurbs_renderer();
    return feedback::capture([&] {
        // The surfaces and trims have to sit inside one begin and end pair, with the patch first
        // and the trims last, in the same order as the viewers use.
        gluBeginSurface(nurbs_object);
        draw_nurbs_patch();
        if (textured)
            draw_nurbs_texcoords();
        if (trimmed)
            draw_trim_loops();
        gluEndSurface(nurbs_object);
    });
}

// The control points are evenly spaced at -30, -10, 10 and 30, which makes x and y linear in the
// parameters, so the inverse is this simple: -30 gives 0, 0 gives 0.5 and 30 gives 1.
double parameter_of(double coordinate)
{
    return (coordinate + 30) / 60;
}

TEST(SurfaceGeometry, NurbsPatchSpansTheSquareOnTheBicubicSurface)
{
    harness::GlTestContext context;
    const auto polygons = nurbs_polygons(true, false);
    // Without this an empty capture would skip the loops and with them every check on a vertex.
    ASSERT_FALSE(polygons.empty());
    // Neighbouring polygons repeat their shared vertices; rounding to whole numbers and storing in
    // a set counts each corner once.
    std::set<std::pair<long, long>> corners;
    // The limits start far outside the patch on the wrong side, so the first vertex replaces them.
    double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
    for (const auto &polygon : polygons) {
        for (const auto &v : polygon) {
            const double u = parameter_of(v.x), w = parameter_of(v.y);
            ASSERT_NEAR(v.z, height(u, w), 0.01) << "at (" << v.x << ", " << v.y << ")";
            // The texture coordinates are the patch's parameters themselves.
            ASSERT_NEAR(v.s, u, 1e-4) << "at (" << v.x << ", " << v.y << ")";
            ASSERT_NEAR(v.t, w, 1e-4) << "at (" << v.x << ", " << v.y << ")";
            min_x = std::min(min_x, v.x);
            max_x = std::max(max_x, v.x);
            min_y = std::min(min_y, v.y);
            max_y = std::max(max_y, v.y);
            // Only a vertex with both |x| and |y| close to 30 is a corner; one that meets a single
            // condition lies on an edge.
            if (std::abs(std::abs(v.x) - 30) < 0.01 && std::abs(std::abs(v.y) - 30) < 0.01)
                corners.insert({std::lround(v.x), std::lround(v.y)});
        }
    }
    EXPECT_NEAR(min_x, -30, 0.01);
    EXPECT_NEAR(max_x, 30, 0.01);
    EXPECT_NEAR(min_y, -30, 0.01);
    EXPECT_NEAR(max_y, 30, 0.01);
    EXPECT_EQ(corners.size(), 4u) << "the rim passes through the four corners";
}

// Returns a count, not a yes or no, so that a spot drawn twice shows up as 2 and fails a check for
// 1.
int covering(const std::vector<feedback::Polygon> &polygons, double x, double y)
{
    int count = 0;
    for (const auto &polygon : polygons)
        count += feedback::covers(polygon, x, y) ? 1 : 0;
    return count;
}

TEST(SurfaceGeometry, TrimLoopsCutOnlyTheHole)
{
    harness::GlTestContext context;
    // Runs with and without the texture surface, since adding it must not change what the trims
    // cut away.
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "with texture coordinates" : "plain");
        const auto polygons = nurbs_polygons(textured, true);
        // (s, t) in the parameter square, x = -30 + 60 s, y = -30 + 60 t.
        const struct {
            // Probes lie clear of the trim edges, where the renderer's straight segments only
            // approximate the curve.
            double s, t;
            bool in_hole;
        } probes[] = {
            {0.55, 0.4, true},   {0.65, 0.45, true},  {0.5, 0.35, true},  {0.8, 0.55, true},
            {0.65, 0.6, true},   {0.1, 0.1, false},   {0.95, 0.95, false}, {0.05, 0.9, false},
            {0.9, 0.1, false},   {0.3, 0.5, false},   {0.55, 0.25, false}, {0.65, 0.8, false},
            {0.97, 0.5, false},  {0.5, 0.03, false},
        };
        for (const auto &p : probes) {
            // Probe (0.55, 0.4), for example, tests the point (3, -6).
            const int count = covering(polygons, -30 + 60 * p.s, -30 + 60 * p.t);
            EXPECT_EQ(count, p.in_hole ? 0 : 1) << "at (s, t) = (" << p.s << ", " << p.t << ")";
        }
    }
}

TEST(SurfaceGeometry, UntrimmedPatchCoversTheHoleToo)
{
    harness::GlTestContext context;
    const auto polygons = nurbs_polygons(false, false);
    // This is the first in-hole probe of the trimmed test; being covered here shows that the trim
    // loops make the hole, not the patch.
    EXPECT_EQ(covering(polygons, -30 + 60 * 0.55, -30 + 60 * 0.4), 1);
}

// One viewer's init, with a flag for whether it also maps texture coordinates; without them the s
// and t checks are skipped.
struct MeshCase {
    const char *name;
    void (*init)();
    bool textured;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// MeshCase; it prints the viewer's name in failure messages.
void PrintTo(const MeshCase &c, std::ostream *out)
{
    *out << c.name;
}

class SurfaceMesh : public testing::TestWithParam<MeshCase> {};

TEST_P(SurfaceMesh, ElevenByElevenGridPointsOnThePatch)
{
    harness::GlTestContext context;
    // The init loads the evaluator maps and the grid that the mesh call below reads, so it has to
    // come first.
    GetParam().init();
    // Calls the mesh directly, because a display function would start with start_frame and replace
    // the plain model-view matrix that capture sets up.
    const auto polygons = feedback::capture([] { glEvalMesh2(GL_FILL, 0, 10, 0, 10); });
    std::set<std::pair<long, long>> grid_points;
    for (const auto &polygon : polygons) {
        for (const auto &v : polygon) {
            // Grid point (i, j) lies at u = i / 10, v = j / 10, x = -30 + 6 i.
            const double i = (v.x + 30) / 6, j = (v.y + 30) / 6;
            // Filled mesh polygons have their corners on grid points, so i and j must be whole
            // numbers: x = -12 gives i = 3, while a finer or coarser grid would give fractions.
            ASSERT_NEAR(i, std::round(i), 1e-3) << "x " << v.x;
            ASSERT_NEAR(j, std::round(j), 1e-3) << "y " << v.y;
            ASSERT_NEAR(v.z, height(i / 10, j / 10), 0.01)
                << "grid point " << i << ", " << j;
            if (GetParam().textured) {
                ASSERT_NEAR(v.s, i / 10, 1e-5) << "grid point " << i << ", " << j;
                ASSERT_NEAR(v.t, j / 10, 1e-5) << "grid point " << i << ", " << j;
            }
            grid_points.insert({std::lround(i), std::lround(j)});
        }
    }
    // 11 x 11 grid points; corners shared by neighbouring polygons collapse in the set.
    EXPECT_EQ(grid_points.size(), 121u);
    // Pairs sort by i and then j, so the first and last entries are the opposite corners of the
    // grid. Together with the count of 121 they confirm the range 0 to 10.
    EXPECT_EQ(*grid_points.begin(), std::make_pair(0L, 0L));
    EXPECT_EQ(*grid_points.rbegin(), std::make_pair(10L, 10L));
}

INSTANTIATE_TEST_SUITE_P(BothMeshViewers, SurfaceMesh,
                         testing::Values(MeshCase{"Wilparo", init_bezier_surface, false},
                                         MeshCase{"Jorvantle", init_textured_bezier_surface,
                                                  true}),
                         [](const testing::TestParamInfo<MeshCase> &info) {
                             // The name becomes part of the test's own name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
