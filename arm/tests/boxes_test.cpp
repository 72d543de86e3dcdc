// The arm's box tables and its three drawers, read back through feedback mode.
#include "boxes.h"
#include "gl_feedback.h"
#include "harness/harness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using arm_test::Feedback;
using arm_test::FeedbackVertex;
using arm_test::run_feedback;

namespace {

constexpr float tolerance = 0.01f;

struct Box {
    const char *name;
    const float (*vertices)[3];
    std::array<float, 3> low, high;
};

const Box boxes[] = {
    {"upper arm", upper_arm_vertices, {-6, -8, -5}, {45, 8, 5}},
    {"lower arm", lower_arm_vertices, {37, -6, -44}, {43, 6, 4}},
};

// The corner of the box that a recovered position stands for, or -1.
int corner_of(const Box &box, const std::array<float, 3> &p)
{
    for (int i = 0; i < 8; ++i)
        if (std::fabs(box.vertices[i][0] - p[0]) < tolerance &&
            std::fabs(box.vertices[i][1] - p[1]) < tolerance &&
            std::fabs(box.vertices[i][2] - p[2]) < tolerance)
            return i;
    return -1;
}

// The six outward unit normals of an axis-aligned box, in no particular order,
// with the plane each one belongs to: axis, sign, and the plane's coordinate.
struct Side {
    int axis;
    int sign;
    float at;
};

std::vector<Side> sides(const Box &box)
{
    std::vector<Side> result;
    for (int axis = 0; axis < 3; ++axis) {
        result.push_back({axis, -1, box.low[axis]});
        result.push_back({axis, +1, box.high[axis]});
    }
    return result;
}

std::string side_name(const Side &side)
{
    return std::string(side.sign < 0 ? "-" : "+") + "xyz"[side.axis];
}

// The side whose plane holds every vertex of the triangle, or -1.
int side_of(const Box &box, const std::vector<FeedbackVertex> &triangle)
{
    const auto all = sides(box);
    for (size_t s = 0; s < all.size(); ++s) {
        const bool inside = std::all_of(triangle.begin(), triangle.end(), [&](const auto &v) {
            return std::fabs(v.position[all[s].axis] - all[s].at) < tolerance;
        });
        if (inside)
            return static_cast<int>(s);
    }
    return -1;
}

// Checks that the filled triangles cover each of the six faces of the box with
// exactly its four corners, and returns the triangles grouped by side.
std::vector<std::vector<std::vector<FeedbackVertex>>> expect_six_faces(const Box &box,
                                                                      const Feedback &drawn)
{
    std::vector<std::vector<std::vector<FeedbackVertex>>> by_side(6);
    for (const auto &polygon : drawn.polygons) {
        const int side = side_of(box, polygon);
        EXPECT_GE(side, 0) << box.name << ": a polygon off every face, first vertex "
                           << polygon.front();
        if (side >= 0)
            by_side[side].push_back(polygon);
    }
    const auto all = sides(box);
    for (int s = 0; s < 6; ++s) {
        std::set<int> corners;
        for (const auto &polygon : by_side[s])
            for (const auto &v : polygon) {
                const int corner = corner_of(box, v.position);
                EXPECT_GE(corner, 0) << box.name << ": " << v << " is no corner";
                corners.insert(corner);
            }
        EXPECT_EQ(corners.size(), 4u) << box.name << ": face " << side_name(all[s])
                                      << " is not drawn with its four corners";
        // Two triangles: one quadrilateral per face, not several overlapping ones.
        EXPECT_EQ(by_side[s].size(), 2u) << box.name << ": face " << side_name(all[s]);
    }
    EXPECT_EQ(drawn.segments.size(), 0u);
    return by_side;
}

// Three directional lights of half strength, one per axis and colour channel,
// so that a lit vertex's colour reads back half of max(n.x, 0), max(n.y, 0),
// max(n.z, 0) for sign +1 and the same of -n for sign -1. Half strength keeps
// a normal longer than one from hiding behind the clamp at full colour.
constexpr float light_strength = 0.5f;
void light_along_axes(float sign)
{
    glEnable(GL_LIGHTING);
    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int axis = 0; axis < 3; ++axis) {
        const GLenum light = GL_LIGHT0 + axis;
        GLfloat direction[4] = {0, 0, 0, 0};
        direction[axis] = sign;
        GLfloat colour[4] = {0, 0, 0, 1};
        colour[axis] = light_strength;
        glLightfv(light, GL_POSITION, direction);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, none);
        glLightfv(light, GL_AMBIENT, none);
        glEnable(light);
    }
}

TEST(ArmBoxes, TablesHoldTheTwoBoxesInTheSharedCornerOrder)
{
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.name);
        // Corners 0 to 3 at the smaller z, going (low x, low y), (low x, high y),
        // (high x, high y), (high x, low y); corner i + 4 straight above corner i.
        const std::array<std::array<int, 2>, 4> around = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
        for (int i = 0; i < 8; ++i) {
            const auto &pick = around[i % 4];
            EXPECT_EQ(box.vertices[i][0], pick[0] ? box.high[0] : box.low[0]) << "corner " << i;
            EXPECT_EQ(box.vertices[i][1], pick[1] ? box.high[1] : box.low[1]) << "corner " << i;
            EXPECT_EQ(box.vertices[i][2], i < 4 ? box.low[2] : box.high[2]) << "corner " << i;
        }
    }
    // The lower arm's top end lies inside the upper arm, and no face of one box
    // shares a plane with a face of the other.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GT(boxes[1].high[axis], boxes[0].low[axis]);
        EXPECT_LT(boxes[1].high[axis], boxes[0].high[axis]);
        for (float a : {boxes[0].low[axis], boxes[0].high[axis]})
            for (float b : {boxes[1].low[axis], boxes[1].high[axis]})
                EXPECT_NE(a, b) << "axis " << axis;
    }
}

TEST(ArmBoxes, LitBoxGivesEachFaceItsOutwardUnitNormal)
{
    harness::GlTestContext context;
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.name);
        light_along_axes(+1);
        const Feedback positive = run_feedback([&] { draw_lit_box(box.vertices); });
        light_along_axes(-1);
        const Feedback negative = run_feedback([&] { draw_lit_box(box.vertices); });
        glDisable(GL_LIGHTING);

        const auto by_side = expect_six_faces(box, positive);
        expect_six_faces(box, negative);
        ASSERT_EQ(positive.polygons.size(), negative.polygons.size());

        const auto all = sides(box);
        for (size_t p = 0; p < positive.polygons.size(); ++p) {
            const auto &pos = positive.polygons[p];
            const auto &neg = negative.polygons[p];
            const int side = side_of(box, pos);
            if (side < 0)
                continue;
            std::array<float, 3> expected{0, 0, 0};
            expected[all[side].axis] = static_cast<float>(all[side].sign);
            for (size_t v = 0; v < pos.size(); ++v)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(pos[v].colour[c] - neg[v].colour[c],
                                light_strength * expected[c], tolerance)
                        << "face " << side_name(all[side]) << ", normal component " << c;
        }
    }
}

TEST(ArmBoxes, ColouredBoxIsOneColourAndLeavesTheNormalAlone)
{
    harness::GlTestContext context;
    const std::array<float, 3> colours[] = {{1, 0, 0}, {0, 0, 1}, {0.25f, 0.5f, 0.75f}};
    for (const Box &box : boxes)
        for (const auto &colour : colours) {
            SCOPED_TRACE(box.name);
            glNormal3f(0.6f, 0.0f, 0.8f);
            glColor3f(0, 1, 0);
            const Feedback drawn =
                run_feedback([&] { draw_coloured_box(box.vertices, colour.data()); });
            expect_six_faces(box, drawn);
            for (const auto &polygon : drawn.polygons)
                for (const auto &v : polygon)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(v.colour[c], colour[c], 1e-3) << v;
            GLfloat normal[3];
            glGetFloatv(GL_CURRENT_NORMAL, normal);
            EXPECT_FLOAT_EQ(normal[0], 0.6f);
            EXPECT_FLOAT_EQ(normal[1], 0.0f);
            EXPECT_FLOAT_EQ(normal[2], 0.8f);
        }
}

TEST(ArmBoxes, WireBoxDrawsEveryEdgeOnceInTheCurrentColour)
{
    harness::GlTestContext context;
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.name);
        glColor3f(0.25f, 0.5f, 0.75f);
        const Feedback drawn = run_feedback([&] { draw_wire_box(box.vertices); });
        EXPECT_TRUE(drawn.polygons.empty());
        EXPECT_EQ(drawn.other_tokens, 0);

        std::multiset<std::pair<int, int>> edges;
        for (const auto &segment : drawn.segments) {
            const int a = corner_of(box, segment[0].position);
            const int b = corner_of(box, segment[1].position);
            ASSERT_GE(a, 0) << segment[0];
            ASSERT_GE(b, 0) << segment[1];
            edges.insert(std::minmax(a, b));
            for (const auto &v : segment) {
                EXPECT_NEAR(v.colour[0], 0.25f, 1e-3);
                EXPECT_NEAR(v.colour[1], 0.5f, 1e-3);
                EXPECT_NEAR(v.colour[2], 0.75f, 1e-3);
            }
        }
        const std::multiset<std::pair<int, int>> twelve = {
            {0, 1}, {1, 2}, {2, 3}, {0, 3}, // bottom
            {4, 5}, {5, 6}, {6, 7}, {4, 7}, // top
            {0, 4}, {1, 5}, {2, 6}, {3, 7}, // uprights
        };
        EXPECT_EQ(edges, twelve);
    }
}

} // namespace
