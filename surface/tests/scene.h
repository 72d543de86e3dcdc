// Where the surface viewers' camera puts a point of the scene on the screen:
// the eye at (200, 100, 100) looking at the origin with the world's z up,
// 30 degrees of view, then the scene turned about z and about y.
#ifndef SURFACE_TESTS_SCENE_H
#define SURFACE_TESTS_SCENE_H

#include "harness/harness.h"

#include <cmath>

namespace scene {

struct Angles {
    int z = 0;      // scene_z_angle
    int y = 0;      // scene_y_angle
    int light = 0;  // light_angle
};

inline harness::Matrix modelview(const Angles &a)
{
    const double root30 = std::sqrt(30.0);
    const harness::Matrix camera =
        harness::look_at({200, 100, 100}, {0, 0, 0}, {-2 / root30, -1 / root30, 5 / root30});
    return harness::multiply(harness::multiply(camera, harness::rotation(a.z, 0, 0, 1)),
                             harness::rotation(a.y, 0, 1, 0));
}

struct Spot {
    int x, y; // pixel of the client area, from the top-left corner
};

struct Size {
    int width = 400, height = 400;
};

inline Spot project(const Angles &a, double x, double y, double z, Size size = {})
{
    const double aspect = static_cast<double>(size.width) / size.height;
    const harness::Pixel p = harness::project(harness::perspective(30, aspect, 10, 1000),
                                              modelview(a), size.width, size.height, x, y, z);
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

// Light 1 and its marker: (50, 0, 50) turned by the light angle about the
// scene's z axis.
inline Spot marker(const Angles &a, Size size = {})
{
    const double r = a.light * M_PI / 180;
    return project(a, 50 * std::cos(r), 50 * std::sin(r), 50, size);
}

} // namespace scene

#endif
