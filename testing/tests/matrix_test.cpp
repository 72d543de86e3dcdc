// The matrix helpers: hand-worked values, and the same results as OpenGL's
// and GLU's own matrix calls in a live context.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using harness::Matrix;

void expect_near(const Matrix &actual, const Matrix &expected, double tolerance,
                 const std::string &what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

std::array<double, 4> apply(const Matrix &m, double x, double y, double z) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return r;
}

TEST(MatrixTest, HandWorkedValues) {
    // A quarter turn about z takes +x to +y; about -y it takes +x to +z.
    auto a = apply(harness::rotation(90, 0, 0, 1), 1, 0, 0);
    EXPECT_NEAR(a[0], 0, 1e-12);
    EXPECT_NEAR(a[1], 1, 1e-12);
    auto b = apply(harness::rotation(90, 0, -1, 0), 1, 0, 0);
    EXPECT_NEAR(b[0], 0, 1e-12);
    EXPECT_NEAR(b[2], 1, 1e-12);
    // The axis need not be of unit length.
    expect_near(harness::rotation(30, 0, 0, 5), harness::rotation(30, 0, 0, 1), 1e-12, "axis");

    // Column-major, translation in elements 12 to 14; a * b applies b first.
    Matrix t = harness::translation(1, 2, 3);
    EXPECT_EQ(t[12], 1);
    EXPECT_EQ(t[13], 2);
    EXPECT_EQ(t[14], 3);
    auto c = apply(harness::multiply(harness::translation(10, 0, 0), harness::rotation(90, 0, 0, 1)),
                   1, 0, 0);
    EXPECT_NEAR(c[0], 10, 1e-12);
    EXPECT_NEAR(c[1], 1, 1e-12);

    // 90 degrees, aspect 2, near 1, far 3: f = 1.
    expect_near(harness::perspective(90, 2, 1, 3),
                Matrix{0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}, 1e-12, "perspective");

    // Looking down -z from (0, 0, 5) is a plain move by -5.
    expect_near(harness::look_at({0, 0, 5}, {0, 0, 0}, {0, 1, 0}), harness::translation(0, 0, -5),
                1e-12, "look_at");
    // From (200, 200, 100) at the origin with +z up: the origin lies at
    // distance 300 straight ahead and the eye's x axis is (-1, 1, 0) / sqrt 2.
    Matrix view = harness::look_at({200, 200, 100}, {0, 0, 0}, {0, 0, 1});
    auto o = apply(view, 0, 0, 0);
    EXPECT_NEAR(o[0], 0, 1e-9);
    EXPECT_NEAR(o[1], 0, 1e-9);
    EXPECT_NEAR(o[2], -300, 1e-9);
    EXPECT_NEAR(view[0], -1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(view[4], 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(view[8], 0, 1e-12);
}

TEST(MatrixTest, ProjectCountsWindowRowsFromTheTop) {
    Matrix proj = harness::perspective(90, 2, 1, 3);
    Matrix view = harness::look_at({0, 0, 2}, {0, 0, 0}, {0, 1, 0});
    struct Case {
        double x, y, z;
        double px, py;
    } cases[] = {
        {0, 0, 0, 400, 200},  // the centre of an 800 x 400 window
        {4, 2, 0, 800, 0},    // at distance 2: x 4 and y 2 reach the top-right corner
        {-4, -2, 0, 0, 400},  // and the bottom-left one
        {2, 1, 1, 800, 0},    // at distance 1 half of that is enough
        {1, 0.5, 1, 600, 100}, // and half of that again lies halfway out
    };
    for (const auto &c : cases) {
        harness::Pixel p = harness::project(proj, view, 800, 400, c.x, c.y, c.z);
        EXPECT_NEAR(p.x, c.px, 1e-9) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(p.y, c.py, 1e-9) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(MatrixTest, SameAsOpenGLAndGLU) {
    harness::GlTestContext gl;
    struct Case {
        double fovy, aspect, near_plane, far_plane;
        std::array<double, 3> eye, centre, up;
        double angle, ax, ay, az, tx, ty, tz;
    } cases[] = {
        {30, 1, 10, 1000, {200, 200, 100}, {0, 0, 0}, {0, 0, 1}, 40, 0, -1, 0, 40, 0, 0},
        {30, 2, 10, 1000, {200, 100, 100}, {0, 0, 0}, {0, 0, 1}, -130, 0, 0, 1, -40, 5, 0},
        {45, 0.75, 1, 50, {3, -4, 12}, {1, 1, 0}, {0, 1, 0}, 77, 1, 2, 3, 0.5, -2, 7},
    };
    for (const auto &c : cases) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(c.fovy, c.aspect, c.near_plane, c.far_plane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], c.up[0],
                  c.up[1], c.up[2]);
        glTranslated(c.tx, c.ty, c.tz);
        glRotated(c.angle, c.ax, c.ay, c.az);
        Matrix gl_projection{}, gl_modelview{};
        glGetDoublev(GL_PROJECTION_MATRIX, gl_projection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, gl_modelview.data());

        Matrix projection = harness::perspective(c.fovy, c.aspect, c.near_plane, c.far_plane);
        Matrix modelview = harness::multiply(
            harness::multiply(harness::look_at(c.eye, c.centre, c.up),
                              harness::translation(c.tx, c.ty, c.tz)),
            harness::rotation(c.angle, c.ax, c.ay, c.az));
        // OpenGL keeps its matrices in floats.
        expect_near(projection, gl_projection, 1e-5, "projection");
        expect_near(modelview, gl_modelview, 1e-4 * std::max(1.0, std::abs(c.eye[0])),
                    "modelview");

        int viewport[4] = {0, 0, 400, 300};
        double wx = 0, wy = 0, wz = 0;
        gluProject(5, -3, 2, gl_modelview.data(), gl_projection.data(), viewport, &wx, &wy, &wz);
        harness::Pixel p = harness::project(projection, modelview, 400, 300, 5, -3, 2);
        EXPECT_NEAR(p.x, wx, 1e-3);
        EXPECT_NEAR(p.y, 300 - wy, 1e-3);
    }
}

TEST(ImageTest, PngReadsBackThroughAnIndependentDecoder) {
    // Wide enough that the data needs several stored blocks.
    harness::Image img;
    img.width = 300;
    img.height = 100;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.pixels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 2),
                                  static_cast<std::uint8_t>((x * y) % 251)});
    char dir[] = "/tmp/harness-png-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string png = std::string(dir) + "/test.png", raw = std::string(dir) + "/test.rgb";
    img.save_png(png);
    // ImageMagick checks the chunk CRCs and the zlib stream as it decodes.
    std::string command = "convert " + png + " -depth 8 rgb:" + raw + " 2>" + dir + "/err";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), img.pixels.size() * 3);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        ASSERT_EQ(bytes[3 * i], img.pixels[i].r) << i;
        ASSERT_EQ(bytes[3 * i + 1], img.pixels[i].g) << i;
        ASSERT_EQ(bytes[3 * i + 2], img.pixels[i].b) << i;
    }
    std::system(("rm -rf " + std::string(dir)).c_str());
    EXPECT_THROW(img.save_png("/nonexistent-folder/x.png"), std::runtime_error);
    EXPECT_THROW(harness::Image{}.save_png(png), std::runtime_error);
}

} // namespace
