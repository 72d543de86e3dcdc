// The matrix arithmetic of glRotate, glTranslate, gluPerspective and
// gluLookAt, in doubles, so that tests can say where a point must appear.
#include "harness.h"

#include <cmath>

namespace harness {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A zero vector has no direction and comes back unchanged, which avoids a division by zero.
std::array<double, 3> normalised(std::array<double, 3> v) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n == 0)
        return v;
    return {v[0] / n, v[1] / n, v[2] / n};
}

std::array<double, 3> cross(const std::array<double, 3> &a, const std::array<double, 3> &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
} // namespace

Matrix identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Element (row, col) lies at index col * 4 + row, the column order that OpenGL uses. For column
// vectors the product applies b first, then a.
Matrix multiply(const Matrix &a, const Matrix &b) {
    Matrix r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    return r;
}

// Axis and angle form, with the axis scaled to unit length first. For 90 degrees about z, c is 0
// and s is 1, so m[1] = 1 and m[4] = -1, and the point (1, 0, 0) goes to (0, 1, 0).
Matrix rotation(double degrees, double x, double y, double z) {
    auto axis = normalised({x, y, z});
    double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    double ux = axis[0], uy = axis[1], uz = axis[2];
    Matrix m = identity();
    m[0] = ux * ux * (1 - c) + c;
    m[1] = uy * ux * (1 - c) + uz * s;
    m[2] = ux * uz * (1 - c) - uy * s;
    m[4] = ux * uy * (1 - c) - uz * s;
    m[5] = uy * uy * (1 - c) + c;
    m[6] = uy * uz * (1 - c) + ux * s;
    m[8] = ux * uz * (1 - c) + uy * s;
    m[9] = uy * uz * (1 - c) - ux * s;
    m[10] = uz * uz * (1 - c) + c;
    return m;
}

Matrix translation(double x, double y, double z) {
    Matrix m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix perspective(double fovy_degrees, double aspect, double near_plane, double far_plane) {
    // Dividing by 360 rather than 180 halves the angle as it turns into radians: 90 degrees gives
    // tan(45 degrees), so f = 1.
    double f = 1.0 / std::tan(fovy_degrees * kPi / 360);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    // With m[14] this maps the near plane to depth -1 and the far plane to 1. For planes 1 and 3,
    // m[10] = -2 and m[14] = -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3.
    m[10] = (far_plane + near_plane) / (near_plane - far_plane);
    m[11] = -1;
    m[14] = 2 * far_plane * near_plane / (near_plane - far_plane);
    return m;
}

Matrix look_at(const std::array<double, 3> &eye, const std::array<double, 3> &centre,
               const std::array<double, 3> &up) {
    auto f = normalised({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    auto s = normalised(cross(f, up));
    // Already of unit length, because s and f are perpendicular unit vectors. That needs an up
    // vector that is not parallel to the line of sight.
    auto u = cross(s, f);
    Matrix m = identity();
    m[0] = s[0];
    m[4] = s[1];
    m[8] = s[2];
    m[1] = u[0];
    m[5] = u[1];
    m[9] = u[2];
    m[2] = -f[0];
    m[6] = -f[1];
    m[10] = -f[2];
    // The translation acts first, so the eye reaches the origin before the axes turn.
    return multiply(m, translation(-eye[0], -eye[1], -eye[2]));
}

Pixel project(const Matrix &projection, const Matrix &modelview, int width, int height,
              double x, double y, double z) {
    Matrix pm = multiply(projection, modelview);
    double v[4] = {x, y, z, 1};
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = 0;
        for (int k = 0; k < 4; ++k)
            clip[row] += pm[k * 4 + row] * v[k];
    }
    double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    Pixel p;
    p.x = (nx + 1) * 0.5 * width;
    // Window coordinates grow upwards in OpenGL but image rows grow downwards, hence the flip: at
    // height 100, ny = 0.5 gives 100 - 75 = 25.
    p.y = height - (ny + 1) * 0.5 * height;
    return p;
}

} // namespace harness
