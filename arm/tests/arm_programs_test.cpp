// The four arm programs as a user sees them: started from the build, each on
// its own private server, their pictures read back and probed at points that
// the test projects itself.
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using harness::Image;
using harness::Rgb;

namespace {

using Point = std::array<double, 3>;

const Rgb black{0, 0, 0};
const Rgb pure_red{255, 0, 0};
const Rgb pure_blue{0, 0, 255};
const Rgb pure_green{0, 255, 0};
const Rgb white{255, 255, 255};

// The perspective camera of the robot viewers and arm programs: eye at
// (200, 200, 100) looking at the origin, up being +z made perpendicular to
// the line of sight.
struct Camera {
    harness::Matrix projection, modelview;
    int width, height;
};

Camera robot_camera(int width, int height)
{
    const double root18 = std::sqrt(18.0);
    return {harness::perspective(30.0, double(width) / height, 10.0, 1000.0),
            harness::look_at({200, 200, 100}, {0, 0, 0}, {-1 / root18, -1 / root18, 4 / root18}),
            width, height};
}

// Pomberlain's fixed frustum and its model-view: translation (0, 0, -150),
// then a stretch by 1.1 along z.
Camera frustum_camera(int width, int height)
{
    const double l = -20, r = 20, b = -20, t = 20, n = 50, f = 200;
    harness::Matrix frustum{};
    frustum[0] = 2 * n / (r - l);
    frustum[5] = 2 * n / (t - b);
    frustum[8] = (r + l) / (r - l);
    frustum[9] = (t + b) / (t - b);
    frustum[10] = -(f + n) / (f - n);
    frustum[11] = -1;
    frustum[14] = -2 * f * n / (f - n);
    harness::Matrix stretch = harness::identity();
    stretch[10] = 1.1;
    return {frustum, harness::multiply(harness::translation(0, 0, -150), stretch), width, height};
}

harness::Pixel project(const Camera &camera, const Point &p)
{
    return harness::project(camera.projection, camera.modelview, camera.width, camera.height,
                            p[0], p[1], p[2]);
}

Rgb pixel_at(const Image &image, const harness::Pixel &p)
{
    return image.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

bool reddish(const Rgb &c) { return c.r > 80 && c.g < c.r / 3 && c.b < c.r / 3; }
bool bluish(const Rgb &c) { return c.b > 80 && c.r < c.b / 3 && c.g < c.b / 3; }

// True when some pixel within `radius` of p has the colour: a thin line's
// pixels may lie a pixel to either side of the ideal line.
bool colour_near(const Image &image, const harness::Pixel &p, const Rgb &colour, int radius = 2)
{
    const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                image.at(x, y) == colour)
                return true;
    return false;
}

std::set<std::array<int, 3>> colours_of(const Image &image)
{
    std::set<std::array<int, 3>> result;
    for (const Rgb &c : image.pixels)
        result.insert({c.r, c.g, c.b});
    return result;
}

using harness::Running;

const std::array<double, 3> upper_low{-6, -8, -5}, upper_high{45, 8, 5};
const std::array<double, 3> lower_low{37, -6, -44}, lower_high{43, 6, 4};

// The twelve edges of an axis-aligned box, by their two corners.
std::vector<std::array<Point, 2>> box_edges(const std::array<double, 3> &lo,
                                            const std::array<double, 3> &hi)
{
    std::vector<std::array<Point, 2>> edges;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 4; ++i) {
            Point a, b;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            a[axis] = lo[axis];
            b[axis] = hi[axis];
            a[u] = b[u] = (i & 1) ? hi[u] : lo[u];
            a[v] = b[v] = (i & 2) ? hi[v] : lo[v];
            edges.push_back({a, b});
        }
    return edges;
}

// Every edge of both boxes shows in the colour at a quarter, half and three
// quarters of its length; edges too short on the screen to tell are skipped.
void expect_all_edges(const Image &image, const Camera &camera, const Rgb &colour)
{
    for (const auto &box : {box_edges(upper_low, upper_high), box_edges(lower_low, lower_high)})
        for (const auto &edge : box) {
            const auto a = project(camera, edge[0]), b = project(camera, edge[1]);
            if (std::hypot(a.x - b.x, a.y - b.y) < 12)
                continue;
            for (double t : {0.25, 0.5, 0.75}) {
                const Point p{edge[0][0] + t * (edge[1][0] - edge[0][0]),
                              edge[0][1] + t * (edge[1][1] - edge[0][1]),
                              edge[0][2] + t * (edge[1][2] - edge[0][2])};
                EXPECT_TRUE(colour_near(image, project(camera, p), colour))
                    << "no line at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
            }
        }
}

// Points on the faces that the camera sees, and points of the lower arm that
// lie inside the upper arm (its top face and the top of its sides).
const Point upper_visible[] = {{19.5, 0, 5}, {45, 0, 0}, {19.5, 8, 0}, {0, 4, 5}};
const Point lower_visible[] = {{43, 0, -25}, {40, 6, -25}, {43, 3, -38}};
const Point lower_hidden[] = {{40, 0, 4}, {43, 0, 0}, {40, 6, -2}, {38, 5, 4}};

TEST(ArmPrograms, CathenbyLightsTheOutsideOfBothBoxesAndHidesTheLowerTop)
{
    Running cathenby("Cathenby");
    ASSERT_NE(cathenby.window, 0u) << cathenby.program.output() << cathenby.program.error_output();
    const Image &image = cathenby.picture;
    ASSERT_EQ(image.width, 400);
    const Camera camera = robot_camera(400, 400);
    for (const Point &p : upper_visible)
        EXPECT_TRUE(reddish(pixel_at(image, project(camera, p))))
            << "upper arm at (" << p[0] << ", " << p[1] << ", " << p[2] << ") shows "
            << harness::to_string(pixel_at(image, project(camera, p)));
    for (const Point &p : lower_visible)
        EXPECT_TRUE(bluish(pixel_at(image, project(camera, p))))
            << "lower arm at (" << p[0] << ", " << p[1] << ", " << p[2] << ") shows "
            << harness::to_string(pixel_at(image, project(camera, p)));
    for (const Point &p : lower_hidden)
        EXPECT_TRUE(reddish(pixel_at(image, project(camera, p))))
            << "hidden lower arm at (" << p[0] << ", " << p[1] << ", " << p[2] << ") shows "
            << harness::to_string(pixel_at(image, project(camera, p)));
    EXPECT_EQ(image.at(5, 5), black);
    EXPECT_EQ(image.at(394, 394), black);
}

TEST(ArmPrograms, FenloskShowsEachBoxInOneUniformColour)
{
    Running fenlosk("Fenlosk");
    ASSERT_NE(fenlosk.window, 0u) << fenlosk.program.output() << fenlosk.program.error_output();
    const Image &image = fenlosk.picture;
    ASSERT_EQ(image.width, 400);
    const Camera camera = robot_camera(400, 400);
    for (const Point &p : upper_visible)
        EXPECT_EQ(pixel_at(image, project(camera, p)), pure_red);
    for (const Point &p : lower_visible)
        EXPECT_EQ(pixel_at(image, project(camera, p)), pure_blue);
    for (const Point &p : lower_hidden)
        EXPECT_EQ(pixel_at(image, project(camera, p)), pure_red);
    // No shading and no visible inner edges: nothing but the two colours on black.
    const std::set<std::array<int, 3>> expected = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    EXPECT_EQ(colours_of(image), expected);
}

TEST(ArmPrograms, UlbrissetDrawsEveryEdgeInGreenHiddenOnesIncluded)
{
    Running ulbrisset("Ulbrisset");
    ASSERT_NE(ulbrisset.window, 0u)
        << ulbrisset.program.output() << ulbrisset.program.error_output();
    const Image &image = ulbrisset.picture;
    ASSERT_EQ(image.width, 400);
    const Camera camera = robot_camera(400, 400);
    expect_all_edges(image, camera, pure_green);
    // Outlines only: the middle of a face stays black.
    EXPECT_EQ(pixel_at(image, project(camera, {19.5, 0, 5})), black);
    EXPECT_EQ(pixel_at(image, project(camera, {43, 0, -25})), black);
    const std::set<std::array<int, 3>> expected = {{0, 0, 0}, {0, 255, 0}};
    EXPECT_EQ(colours_of(image), expected);
}

TEST(ArmPrograms, PomberlainCentresTheOriginAndStretchesAWideWindow)
{
    Running pomberlain("Pomberlain");
    ASSERT_NE(pomberlain.window, 0u)
        << pomberlain.program.output() << pomberlain.program.error_output();
    const Image first = pomberlain.picture;
    ASSERT_EQ(first.width, 400);
    expect_all_edges(first, frustum_camera(400, 400), white);
    const std::set<std::array<int, 3>> expected = {{0, 0, 0}, {255, 255, 255}};
    EXPECT_EQ(colours_of(first), expected);

    // Twice as wide as tall: the same frustum, so the picture is stretched
    // sideways about the window's centre.
    pomberlain.desktop.resize(pomberlain.window, 800, 400);
    const auto wide = pomberlain.desktop.changed(pomberlain.window, first);
    ASSERT_TRUE(wide.has_value());
    ASSERT_EQ(wide->width, 800);
    ASSERT_EQ(wide->height, 400);
    expect_all_edges(*wide, frustum_camera(800, 400), white);

    // Back to square: exactly the first picture, nothing accumulated.
    pomberlain.desktop.resize(pomberlain.window, 400, 400);
    const auto again = pomberlain.desktop.changed(pomberlain.window, *wide);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == first);
}

} // namespace
