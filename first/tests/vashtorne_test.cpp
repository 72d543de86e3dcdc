// Vashtorne as a user sees it: the picture it draws once, a pause that no
// input ends, and the end by itself. Each test has its own server, so the
// fifteen-second one runs beside the others.
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

using harness::Image;
using harness::Rgb;

namespace {

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};

using Corner = std::array<double, 2>;

// Signed distance of (x, y) inside a convex polygon given in client pixels
// (y downwards): positive inside, negative outside, by the nearest edge line.
double inside_by(const std::array<Corner, 4> &polygon, double x, double y)
{
    // Orientation of the corners as listed, to know which side is inside.
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Corner &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        area += a[0] * b[1] - b[0] * a[1];
    }
    double nearest = 1e9;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Corner &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double cross = ex * (y - a[1]) - ey * (x - a[0]);
        const double distance = (area > 0 ? cross : -cross) / std::hypot(ex, ey);
        nearest = std::min(nearest, distance);
    }
    return nearest;
}

using harness::Running;

TEST(Vashtorne, CoversExactlyTheTwoPolygonsPixels)
{
    Running vashtorne{"Vashtorne"};
    ASSERT_NE(vashtorne.window, 0u) << vashtorne.program.error_output();
    const Image image = vashtorne.desktop.settled(vashtorne.window);
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 400);

    // The rectangle's edges fall between pixel centres: its pixels are exact.
    const std::array<Corner, 4> rectangle = {{{120, 200}, {120, 240}, {190, 240}, {190, 200}}};
    const std::array<Corner, 4> turned = {{{220, 220}, {200, 200}, {260, 140}, {280, 160}}};
    int checked = 0, whites = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const Rgb seen = image.at(x, y);
            whites += seen == white ? 1 : 0;
            const bool in_rectangle = inside_by(rectangle, cx, cy) > 0;
            const double turned_by = inside_by(turned, cx, cy);
            if (in_rectangle || turned_by > 0.75) {
                ASSERT_EQ(seen, white) << "pixel (" << x << ", " << y << ")";
                ++checked;
            } else if (turned_by < -0.75) {
                ASSERT_EQ(seen, black) << "pixel (" << x << ", " << y << ")";
                ++checked;
            }
        }
    // Only pixels on the turned square's slanted edges, a band of about 340
    // pixels, are left unchecked; half of them at most may be white without
    // the area changing: 70 x 40 for the rectangle, 20 sqrt 2 x 60 sqrt 2 for
    // the square.
    EXPECT_GT(checked, 400 * 400 - 600);
    EXPECT_NEAR(whites, 70 * 40 + 20 * 60 * 2, 60);
}

TEST(Vashtorne, NeitherEscapeNorACloseRequestEndsThePause)
{
    Running vashtorne{"Vashtorne"};
    ASSERT_NE(vashtorne.window, 0u) << vashtorne.program.error_output();
    const Image before = vashtorne.desktop.settled(vashtorne.window);
    vashtorne.desktop.focus(vashtorne.window);
    vashtorne.desktop.key("Escape");
    vashtorne.desktop.request_close(vashtorne.window);
    vashtorne.desktop.click(vashtorne.window, 200, 200, 1);
    vashtorne.desktop.sync();

    EXPECT_FALSE(vashtorne.program.wait_exit(3.0).has_value())
        << "the program ended during its pause";
    EXPECT_TRUE(vashtorne.desktop.exists(vashtorne.window));
    EXPECT_TRUE(vashtorne.desktop.capture(vashtorne.window) == before);
}

TEST(Vashtorne, EndsByItselfAfterFifteenSeconds)
{
    Running vashtorne{"Vashtorne"};
    ASSERT_NE(vashtorne.window, 0u) << vashtorne.program.error_output();
    const auto shown = std::chrono::steady_clock::now();
    const auto status = vashtorne.program.wait_exit(30.0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    ASSERT_TRUE(status.has_value()) << "still running after 30 s";
    EXPECT_EQ(*status, 0);
    EXPECT_GT(seconds, 13.5);
    EXPECT_LT(seconds, 18.0);
}

} // namespace
