// The camera under the eye point of the Bezier programs, (200, 100, 100):
// unlike the robot viewers' (200, 200, 100) it is not the same in x and y, so
// it shows an up vector whose x and y parts are mixed up.
#include <gtest/gtest.h>

#include "camera.h"
#include "harness/harness.h"

#include <GL/gl.h>

#include <cmath>

const double camera_eye[3] = {200.0, 100.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

namespace {

TEST(RobotCamera, LooksFromAnUnevenEyeWithWorldZMadePerpendicularAsUp) {
    harness::GlTestContext gl;
    reshape_camera(400, 400);
    harness::Matrix modelview{}, projection{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());

    // Worked out by hand: +z times |d|^2 minus d times its z part, d being
    // the line of sight (-200, -100, -100), is a multiple of (-2, -1, 5).
    const double l = std::sqrt(30.0);
    const harness::Matrix expected =
        harness::look_at({200, 100, 100}, {0, 0, 0}, {-2 / l, -1 / l, 5 / l});
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(modelview[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])))
            << "column " << i / 4 << " row " << i % 4;

    // The eye-space up axis is the model-view's second row: perpendicular to
    // the line of sight and within the vertical plane through it (OpenGL
    // keeps the matrix in floats).
    const double up[3] = {modelview[1], modelview[5], modelview[9]};
    EXPECT_NEAR(up[0] * -200 + up[1] * -100 + up[2] * -100, 0, 1e-4);
    EXPECT_NEAR(up[0] * 100 - up[1] * 200, 0, 1e-4) << "leaves the vertical plane";
    EXPECT_GT(up[2], 0);

    // The origin sits in the middle; a point straight above it on the screen
    // straight above the middle.
    const harness::Pixel centre = harness::project(projection, modelview, 400, 400, 0, 0, 0);
    const harness::Pixel above = harness::project(projection, modelview, 400, 400, 0, 0, 50);
    EXPECT_NEAR(centre.x, 200, 1e-6);
    EXPECT_NEAR(centre.y, 200, 1e-6);
    EXPECT_NEAR(above.x, 200, 1e-6);
    EXPECT_LT(above.y, 150);
}

} // namespace
