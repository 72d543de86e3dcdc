// The camera's viewport and matrices, and the light state, read back from
// OpenGL and compared with values worked out here.
#include <gtest/gtest.h>

#include "camera.h"
#include "harness/harness.h"
#include "lighting.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

// The robot viewers' pair.
const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

namespace {

using Matrix = std::array<double, 16>; // column-major, as OpenGL keeps it
using Vector = std::array<double, 3>;

Matrix read_matrix(GLenum which) {
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

void expect_matrix(const Matrix &actual, const Matrix &expected) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i])))
            << "column " << i / 4 << " row " << i % 4;
}

Vector normalised(const Vector &v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

Vector cross(const Vector &a, const Vector &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector &a, const Vector &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Size {
    int width, height;
};

void PrintTo(const Size &s, std::ostream *out) { *out << s.width << " x " << s.height; }

class ReshapeCamera : public ::testing::TestWithParam<Size> {
protected:
    harness::GlTestContext gl{GetParam().width, GetParam().height};
};

TEST_P(ReshapeCamera, SetsViewportPerspectiveAndLookAt) {
    const auto [width, height] = GetParam();
    reshape_camera(width, height);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // 30 degrees in y, the window's aspect, near 10, far 1000.
    const double f = 1.0 / std::tan(15.0 * M_PI / 180.0);
    const double aspect = static_cast<double>(width) / height, n = 10, far = 1000;
    Matrix projection{};
    projection[0] = f / aspect;
    projection[5] = f;
    projection[10] = (far + n) / (n - far);
    projection[11] = -1;
    projection[14] = 2 * far * n / (n - far);
    expect_matrix(read_matrix(GL_PROJECTION_MATRIX), projection);

    // Looking from (200, 200, 100) at the origin with world +z kept upright:
    // the up vector is (-1, -1, 4) / sqrt(18).
    const Vector eye = {200, 200, 100};
    const Vector forward = normalised({-200, -200, -100});
    const Vector up = normalised({-1, -1, 4});
    EXPECT_NEAR(dot(up, forward), 0, 1e-12);
    const Vector side = normalised(cross(forward, up));
    const Vector true_up = cross(side, forward);
    Matrix view{};
    for (int c = 0; c < 3; ++c) {
        view[c * 4 + 0] = side[c];
        view[c * 4 + 1] = true_up[c];
        view[c * 4 + 2] = -forward[c];
    }
    view[12] = -dot(side, eye);
    view[13] = -dot(true_up, eye);
    view[14] = dot(forward, eye);
    view[15] = 1;
    expect_matrix(read_matrix(GL_MODELVIEW_MATRIX), view);

    // The origin lands in the middle of the window and world +z points up
    // the screen.
    const harness::Matrix p = read_matrix(GL_PROJECTION_MATRIX);
    const harness::Matrix m = read_matrix(GL_MODELVIEW_MATRIX);
    const harness::Pixel centre = harness::project(p, m, width, height, 0, 0, 0);
    EXPECT_NEAR(centre.x, width / 2.0, 1e-6);
    EXPECT_NEAR(centre.y, height / 2.0, 1e-6);
    const harness::Pixel above = harness::project(p, m, width, height, 0, 0, 50);
    EXPECT_NEAR(above.x, width / 2.0, 1e-6);
    EXPECT_LT(above.y, centre.y - 50);
}

// A wider window shows more at the sides and keeps the vertical scale: a
// point lies as many pixels from the centre in either window.
TEST_P(ReshapeCamera, KeepsTheVerticalScaleWhateverTheWidth) {
    const auto [width, height] = GetParam();
    reshape_camera(width, height);
    const harness::Matrix p = read_matrix(GL_PROJECTION_MATRIX);
    const harness::Matrix m = read_matrix(GL_MODELVIEW_MATRIX);
    const harness::Pixel at = harness::project(p, m, width, height, 30, -20, 40);
    // Worked out for a 400 x 400 window; the same offsets from the centre.
    reshape_camera(400, 400);
    const harness::Pixel square = harness::project(read_matrix(GL_PROJECTION_MATRIX),
                                                   read_matrix(GL_MODELVIEW_MATRIX), 400, 400,
                                                   30, -20, 40);
    EXPECT_NEAR(at.x - width / 2.0, square.x - 200, 1e-3);
    EXPECT_NEAR(at.y - height / 2.0, square.y - 200, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Robot, ReshapeCamera,
                         ::testing::Values(Size{400, 400}, Size{800, 400}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A minimised window's 0 x 0 leaves no matrix undefined, and the next real
// size gives the same camera as ever.
TEST(RobotCamera, ZeroSizeThenRealSizeRestoresTheCamera) {
    harness::GlTestContext gl;
    reshape_camera(400, 400);
    const Matrix projection = read_matrix(GL_PROJECTION_MATRIX);
    const Matrix view = read_matrix(GL_MODELVIEW_MATRIX);
    reshape_camera(0, 0);
    for (double v : read_matrix(GL_PROJECTION_MATRIX))
        EXPECT_TRUE(std::isfinite(v));
    reshape_camera(400, 400);
    EXPECT_EQ(read_matrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(read_matrix(GL_MODELVIEW_MATRIX), view);
}

std::array<float, 4> light(GLenum which, GLenum what) {
    std::array<float, 4> v{-9, -9, -9, -9};
    glGetLightfv(which, what, v.data());
    return v;
}

TEST(RobotLighting, SetsTwoLightsAmbientAndTheDepthTest) {
    harness::GlTestContext gl;
    init_lighting();
    using V = std::array<float, 4>;
    // Given under the identity, so held in eye coordinates as written.
    EXPECT_EQ(light(GL_LIGHT0, GL_POSITION), (V{0, 0, 1, 0}));
    EXPECT_EQ(light(GL_LIGHT0, GL_DIFFUSE), (V{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(light(GL_LIGHT0, GL_SPECULAR), (V{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(light(GL_LIGHT0, GL_AMBIENT), (V{0, 0, 0, 1}));
    EXPECT_EQ(light(GL_LIGHT1, GL_POSITION), (V{100, 100, 0, 1}));
    EXPECT_EQ(light(GL_LIGHT1, GL_DIFFUSE), (V{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(light(GL_LIGHT1, GL_SPECULAR), (V{0.3f, 0.3f, 0.3f, 1}));
    EXPECT_EQ(light(GL_LIGHT1, GL_AMBIENT), (V{0, 0, 0, 1}));
    EXPECT_EQ(light(GL_LIGHT1, GL_CONSTANT_ATTENUATION)[0], 1.0f);
    EXPECT_EQ(light(GL_LIGHT1, GL_LINEAR_ATTENUATION)[0], 0.0f);
    EXPECT_EQ(light(GL_LIGHT1, GL_SPOT_CUTOFF)[0], 180.0f);
    V ambient{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient.data());
    EXPECT_EQ(ambient, (V{0.1f, 0.1f, 0.1f, 1}));
    GLboolean two_side = GL_TRUE, local_viewer = GL_TRUE;
    glGetBooleanv(GL_LIGHT_MODEL_TWO_SIDE, &two_side);
    glGetBooleanv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local_viewer);
    EXPECT_EQ(two_side, GL_FALSE);
    EXPECT_EQ(local_viewer, GL_FALSE);

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depth_func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    EXPECT_EQ(depth_func, GL_LEQUAL);

    // The lights stay put in eye space when the camera is set afterwards.
    reshape_camera(400, 400);
    EXPECT_EQ(light(GL_LIGHT1, GL_POSITION), (V{100, 100, 0, 1}));
}

} // namespace
