// What the Bezier programs' pictures should hold, computed by the tests on
// their own: the camera from (200, 100, 100) to the origin, Bezier curves and
// patches evaluated from their control points, and pixel probes.
#ifndef BEZIER_TESTS_SCENE_H
#define BEZIER_TESTS_SCENE_H

#include "harness/harness.h"

#include <array>
#include <cmath>
#include <vector>

namespace scene {

using Point = std::array<double, 3>;
using Patch = std::array<std::array<Point, 4>, 4>; // [row (v)][column (u)]

const harness::Rgb black{0, 0, 0};
const harness::Rgb red{255, 0, 0};
const harness::Rgb green{0, 255, 0};
const harness::Rgb blue{0, 0, 255};
const harness::Rgb white{255, 255, 255};

struct Camera {
    harness::Matrix projection, modelview;
    int width = 400, height = 400;

    harness::Pixel project(const Point &p) const
    {
        return harness::project(projection, modelview, width, height, p[0], p[1], p[2]);
    }
};

// Presses around a point whose exact projection is p, along x, along y and
// diagonally: floor + 3 and ceil - 3 lie at most 3 pixels from it in each
// direction and hit; floor + 4 and ceil - 4 lie more than 3 away and miss.
struct Press {
    int x, y;
    bool hits;
};
inline std::vector<Press> presses_around(const harness::Pixel &p)
{
    const int fx = static_cast<int>(std::floor(p.x)), cx = static_cast<int>(std::ceil(p.x));
    const int fy = static_cast<int>(std::floor(p.y)), cy = static_cast<int>(std::ceil(p.y));
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    return {
        {fx + 3, y, true},  {cx - 3, y, true},  {x, fy + 3, true},  {x, cy - 3, true},
        {fx + 3, fy + 3, true},
        {fx + 4, y, false}, {cx - 4, y, false}, {x, fy + 4, false}, {x, cy - 4, false},
        {fx + 4, fy + 4, false},
    };
}

// Up is world +z made perpendicular to the line of sight: (-2, -1, 5) / sqrt 30.
inline Camera camera(int width = 400, int height = 400)
{
    const double l = std::sqrt(30.0);
    return {harness::perspective(30.0, static_cast<double>(width) / height, 10.0, 1000.0),
            harness::look_at({200, 100, 100}, {0, 0, 0}, {-2 / l, -1 / l, 5 / l}), width, height};
}

inline std::array<double, 4> bernstein(double t)
{
    const double s = 1 - t;
    return {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
}

inline Point curve_point(const std::array<Point, 4> &points, double t)
{
    const auto b = bernstein(t);
    Point p{0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            p[k] += b[i] * points[i][k];
    return p;
}

inline Point patch_point(const Patch &patch, double u, double v)
{
    const auto bu = bernstein(u), bv = bernstein(v);
    Point p{0, 0, 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                p[k] += bv[r] * bu[c] * patch[r][c][k];
    return p;
}

// The samples of the iso-curve grid: u = i/6 with v = j/20, and the reverse.
inline std::vector<Point> grid_samples(const Patch &patch)
{
    std::vector<Point> samples;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 20; ++j) {
            samples.push_back(patch_point(patch, i / 6.0, j / 20.0));
            samples.push_back(patch_point(patch, j / 20.0, i / 6.0));
        }
    return samples;
}

// The segments of a control net: three along each row, three along each column.
inline std::vector<std::array<Point, 2>> net_segments(const Patch &patch)
{
    std::vector<std::array<Point, 2>> segments;
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 3; ++n) {
            segments.push_back({patch[k][n], patch[k][n + 1]});
            segments.push_back({patch[n][k], patch[n + 1][k]});
        }
    return segments;
}

inline double pixel_distance(const harness::Pixel &a, const harness::Pixel &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance on the screen from a pixel to a projected segment.
inline double distance_to_segment(const Camera &camera, const harness::Pixel &p,
                                  const std::array<Point, 2> &segment)
{
    const auto a = camera.project(segment[0]), b = camera.project(segment[1]);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// True when a pixel of the colour lies within `radius` pixels (a square) of p.
inline bool colour_near(const harness::Image &image, const harness::Pixel &p,
                        const harness::Rgb &colour, int radius)
{
    const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && image.at(x, y) == colour)
                return true;
    return false;
}

// The pixels of one colour.
inline std::vector<harness::Pixel> pixels_of(const harness::Image &image, const harness::Rgb &colour)
{
    std::vector<harness::Pixel> found;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour)
                found.push_back({x + 0.5, y + 0.5});
    return found;
}

} // namespace scene

#endif
