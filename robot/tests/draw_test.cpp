// draw_face_list seen through OpenGL's feedback mode: which polygons it
// sends, with which vertices in which order, and with which normal.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "model.h"
#include "model_fixtures.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

using namespace fixtures;

namespace {

using Point = std::array<float, 3>;

struct Polygon {
    std::vector<Point> vertices; // model coordinates
    Point normal;
};

// Feedback with lighting: three directional white-on-black lights along the
// axes (red from +x, green from +y, blue from +z, or from -x, -y, -z) and a
// white material make each vertex's colour the positive parts of the normal
// it was given; two passes give the whole normal. An orthographic box of
// half-size 2 keeps the fixtures unclipped and maps model x to window
// x = (x + 2) * 100 on the 400 x 400 viewport.
std::vector<float> feedback(const ModelFace *face, float sign) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float none[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    for (int axis = 0; axis < 3; ++axis) {
        float position[4] = {0, 0, 0, 0}, colour[4] = {0, 0, 0, 1};
        position[axis] = sign;
        colour[axis] = 1;
        glLightfv(GL_LIGHT0 + axis, GL_POSITION, position);
        glLightfv(GL_LIGHT0 + axis, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0 + axis, GL_SPECULAR, none);
        glEnable(GL_LIGHT0 + axis);
    }
    glEnable(GL_LIGHTING);
    std::vector<float> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw_face_list(face);
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    buffer.resize(static_cast<size_t>(std::max(used, 0)));
    return buffer;
}

struct Primitive {
    std::vector<Point> vertices; // back in model coordinates
    std::vector<Point> normals;  // decoded from the two passes' colours
};

std::vector<Primitive> primitives_drawn(const ModelFace *face) {
    const std::vector<float> plus = feedback(face, 1), minus = feedback(face, -1);
    EXPECT_EQ(plus.size(), minus.size());
    std::vector<Primitive> drawn;
    size_t i = 0;
    while (i < plus.size() && plus.size() == minus.size()) {
        if (plus[i] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << plus[i];
            break;
        }
        const int count = static_cast<int>(plus[i + 1]);
        i += 2;
        Primitive p;
        for (int k = 0; k < count; ++k, i += 7) {
            // x, y, z in window coordinates, then r, g, b, a.
            p.vertices.push_back(
                {plus[i] / 100 - 2, plus[i + 1] / 100 - 2, (plus[i + 2] * 2 - 1) * -2});
            p.normals.push_back({plus[i + 3] - minus[i + 3], plus[i + 4] - minus[i + 4],
                                 plus[i + 5] - minus[i + 5]});
        }
        drawn.push_back(p);
    }
    return drawn;
}

bool near(const Point &a, const Point &b) {
    for (int c = 0; c < 3; ++c)
        if (std::fabs(a[c] - b[c]) > 1e-5f)
            return false;
    return true;
}

std::string text(const Point &p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
           std::to_string(p[2]) + ")";
}

// The feedback of a polygon is either that polygon or, as Mesa gives it, the
// fan of triangles (v0, vi, vi+1) in turn; either may start at any corner.
// The corners, their order around the polygon and the normal at every corner
// must be those expected.
void expect_polygons(const std::vector<Primitive> &drawn, const std::vector<Polygon> &expected) {
    size_t next = 0;
    for (size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE("polygon " + std::to_string(p));
        const std::vector<Point> &ring = expected[p].vertices;
        const bool whole = next < drawn.size() && drawn[next].vertices.size() == ring.size();
        std::vector<std::vector<Point>> pieces;
        if (whole)
            pieces.push_back(ring);
        else
            for (size_t k = 1; k + 1 < ring.size(); ++k)
                pieces.push_back({ring[0], ring[k], ring[k + 1]});
        for (const auto &piece : pieces) {
            ASSERT_LT(next, drawn.size()) << "too few primitives";
            const Primitive &got = drawn[next++];
            ASSERT_EQ(got.vertices.size(), piece.size());
            bool matches = false;
            for (size_t shift = 0; shift < piece.size() && !matches; ++shift) {
                matches = true;
                for (size_t v = 0; v < piece.size() && matches; ++v)
                    matches = near(got.vertices[(v + shift) % piece.size()], piece[v]);
            }
            std::string corners;
            for (const Point &v : got.vertices)
                corners += text(v) + " ";
            EXPECT_TRUE(matches) << "drawn corners " << corners;
            for (const Point &n : got.normals)
                EXPECT_TRUE(near(n, expected[p].normal))
                    << "normal " << text(n) << ", expected " << text(expected[p].normal);
        }
    }
    EXPECT_EQ(next, drawn.size()) << "more primitives than faces";
}

const float third = 1.0f / std::sqrt(3.0f);

struct DrawCase {
    const char *name;
    std::string text;
    int slot;
    std::vector<Polygon> expected;
};

void PrintTo(const DrawCase &c, std::ostream *out) { *out << c.name; }

class DrawFaceList : public ::testing::TestWithParam<DrawCase> {
protected:
    harness::GlTestContext gl;
};

TEST_P(DrawFaceList, SendsOnePolygonPerFaceWithTheNormalOfItsFirstThreeVertices) {
    ASSERT_EQ(load_text(GetParam().text), nullptr);
    expect_polygons(primitives_drawn(part_faces[GetParam().slot]), GetParam().expected);
}

const DrawCase draw_cases[] = {
    {"CounterClockwiseTriangleFacesUp", model({two_sided_triangle()}), 0,
     {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1}},
      {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}}}},
    {"NormalIsOfUnitLength",
     model({with(with(with(two_sided_triangle(), triangle_coordinate(1, 0), "1.5"),
                      triangle_coordinate(2, 0), "1.5"),
                 triangle_coordinate(2, 1), "0.25")}),
     0,
     {{{{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0.25f, 0}}, {0, 0, 1}},
      {{{0, 0, 0}, {1.5f, 0.25f, 0}, {1.5f, 0, 0}}, {0, 0, -1}}}},
    // The fourth corner lies off the plane; only the first three count.
    {"QuadGivesFourVerticesAndTheNormalOfTheFirstThree", model({two_sided_quad()}), 0,
     {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}}, {0, 0, 1}},
      {{{0, 0, 0}, {0, 1, 0.5f}, {1, 1, 0}, {1, 0, 0}},
       {-0.4082483f, 0.4082483f, -0.8164966f}}}},
    {"TetrahedronFacesPointOutwards", model({tetrahedron()}), 0,
     {{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 0}},
      {{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {-1, 0, 0}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {third, third, third}}}},
    {"ListStartsAtTheHeadFaceAndEndsAtMinusOne",
     model({with(with(tetrahedron(), head, "2"), face_next(0), "-1")}), 0,
     {{{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {-1, 0, 0}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {third, third, third}}}},
    {"FaceAValuesChangeNothing",
     model({with(with(tetrahedron(), edge_field(0, face_a), "3"), edge_field(3, face_a), "2")}),
     0,
     {{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 0}},
      {{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {-1, 0, 0}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {third, third, third}}}},
    {"SecondPartDrawsItsOwnRecords", model({tetrahedron(), two_sided_triangle()}), 1,
     {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1}},
      {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}}}},
    {"EmptySlotDrawsNothing", model({tetrahedron()}), 1, {}},
};

INSTANTIATE_TEST_SUITE_P(RobotDraw, DrawFaceList, ::testing::ValuesIn(draw_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Drawing issues nothing but polygons, so that it also records into a list,
// and leaves no begin/end pair open.
TEST(RobotDraw, RecordsIntoADisplayListLikeDirectDrawing) {
    harness::GlTestContext gl;
    ASSERT_EQ(load_text(model({tetrahedron()})), nullptr);
    glNewList(1, GL_COMPILE);
    draw_face_list(part_faces[0]);
    glEndList();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Nothing in the tables is read when the list is played.
    ASSERT_EQ(load_text("0"), nullptr);
    std::vector<float> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(1);
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_EQ(used, 4 * (2 + 3 * 3)); // four triangles
}

} // namespace
