// The surface viewer frame: the turn handlers, reshape_view's projection and
// up vector, the turns of the frame start and where the light marker puts
// light 1.
#include "frame.h"
#include "harness/harness.h"
#include "lighting.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace {

using Vec4 = std::array<double, 4>;

// OpenGL stores matrices by column, so m[k * 4 + row] is the entry in the given row and column k;
// m[12] to m[14] hold the translation.
Vec4 transform(const double m[16], const Vec4 &p)
{
    Vec4 r{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            r[row] += m[k * 4 + row] * p[k];
    return r;
}

// Compares all four components, w included, so a direction (w = 0) cannot pass for a point (w =
// 1).
void expect_near(const Vec4 &actual, const Vec4 &expected, double tolerance,
                 const std::string &what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

// The angles are globals that outlive a test, so tests that change them put them back to zero for
// the next one.
void reset_angles()
{
    scene_z_angle = 0;
    scene_y_angle = 0;
    light_angle = 0;
}

// Pairs a handler with the one angle it may change; the function wrapper hides that turn_scene_y
// takes no event while the others do.
struct TurnControl {
    const char *name;
    std::function<void()> press;
    int *angle;
};

TEST(SurfaceFrame, EveryTurnControlStepsFifteenAndWrapsToZero)
{
    // The handlers ignore the event's contents, so one event serves them all.
    ToolkitMouseEvent event{TOOLKIT_MOUSE_DOWN, 12, 34, 0, TOOLKIT_LEFT_BUTTON};
    const TurnControl controls[] = {
        {"turn_light", [&] { turn_light(&event); }, &light_angle},
        {"turn_scene_z", [&] { turn_scene_z(&event); }, &scene_z_angle},
        {"turn_scene_y", [] { turn_scene_y(); }, &scene_y_angle},
        {"turn_scene_y_by_mouse", [&] { turn_scene_y_by_mouse(&event); }, &scene_y_angle},
    };
    // Two controls share scene_y_angle, so the list holds three angles for four controls, and the
    // check below compares addresses.
    int *const all_angles[] = {&light_angle, &scene_z_angle, &scene_y_angle};
    for (const TurnControl &control : controls) {
        SCOPED_TRACE(control.name);
        reset_angles();
        // 24 steps of 15 make a full turn, so 48 presses go round twice: press 23 gives 345, press
        // 24 gives 0 and press 25 gives 15.
        for (int press = 1; press <= 48; ++press) {
            control.press();
            ASSERT_EQ(*control.angle, (press % 24) * 15) << "press " << press;
            for (int *other : all_angles) {
                if (other != control.angle) {
                    ASSERT_EQ(*other, 0) << "press " << press << " moved another angle";
                }
            }
        }
    }
    reset_angles();
}

TEST(SurfaceFrame, ReshapeGivesTheUpVectorPerpendicularToTheLineOfSight)
{
    // reshape_view makes OpenGL calls, so a context has to exist before it runs.
    harness::GlTestContext context;
    reshape_view(400, 400);
    const double root30 = std::sqrt(30.0);
    EXPECT_NEAR(camera_up[0], -2.0 / root30, 1e-15);
    EXPECT_NEAR(camera_up[1], -1.0 / root30, 1e-15);
    EXPECT_NEAR(camera_up[2], 5.0 / root30, 1e-15);

    const double d[3] = {camera_centre[0] - camera_eye[0], camera_centre[1] - camera_eye[1],
                         camera_centre[2] - camera_eye[2]};
    // The products are around a hundred in size, so rounding leaves more error here than in the
    // unit-length components above, hence the wider tolerance.
    EXPECT_NEAR(camera_up[0] * d[0] + camera_up[1] * d[1] + camera_up[2] * d[2], 0.0, 1e-12);

    // The size does not enter it.
    const double first[3] = {camera_up[0], camera_up[1], camera_up[2]};
    reshape_view(400, 200);
    // Exact equality is right here: the same camera constants go through the same arithmetic,
    // whatever the window size.
    EXPECT_EQ(camera_up[0], first[0]);
    EXPECT_EQ(camera_up[1], first[1]);
    EXPECT_EQ(camera_up[2], first[2]);
}

TEST(SurfaceFrame, ProjectionForAWideWindowHasAspectTwo)
{
    harness::GlTestContext context;
    glMatrixMode(GL_PROJECTION);
    glTranslated(5, 5, 5); // left over from before; the reshape starts afresh
    glMatrixMode(GL_MODELVIEW);
    glTranslated(7, 7, 7);
    reshape_view(400, 200);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 200);

    // 30 degrees, aspect 2, near 10, far 1000: f = 1 / tan(15 degrees).
    const double f = 3.7320508075688772;
    // Entries are stored by column. Entry 0 is f divided by the aspect, entry 10 is (far + near) /
    // (near - far) = 1010 / -990, and entry 14 is 2 * far * near / (near - far) = 20000 / -990.
    // Entry 11 copies -z into w for the perspective divide.
    double expected[16] = {};
    expected[0] = f / 2;
    expected[5] = f;
    expected[10] = -1010.0 / 990.0;
    expected[11] = -1.0;
    expected[14] = -20000.0 / 990.0;
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-5) << "projection entry " << i;

    // Drawing code relies on the reshape leaving the model-view matrix selected, not the
    // projection it has just set.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // In a 4 x 4 array the multiples of 5 (0, 5, 10, 15) are the diagonal, so this demands an
    // exact identity and shows that the translation by 7 is gone.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0) << "model-view entry " << i;
}

TEST(SurfaceFrame, MinimisedSizeLeavesAUsableProjection)
{
    harness::GlTestContext context;
    // Covers both sides zero and each side zero alone; all three take the fallback aspect of 1.
    const int sizes[][2] = {{0, 0}, {400, 0}, {0, 400}};
    for (const auto &size : sizes) {
        reshape_view(size[0], size[1]);
        double projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(projection[i]))
                << size[0] << " x " << size[1] << ", entry " << i;
    }
    reshape_view(400, 400);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Entry 0 is entry 5 divided by the aspect, so the two agree only for a square view.
    EXPECT_NEAR(projection[0], projection[5], 1e-6) << "aspect 1 again after restoring";
}

// Model-view matrix that the frame start leaves for the given angles.
std::array<double, 16> frame_matrix(int z_angle, int y_angle)
{
    // Both angles stay set after the call, so its callers finish with reset_angles. reshape_view
    // has to have run, or start_frame would use a zero up vector.
    scene_z_angle = z_angle;
    scene_y_angle = y_angle;
    start_frame();
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

TEST(SurfaceFrame, StartLooksAtTheOriginWithZUpAndTurnsYFirst)
{
    harness::GlTestContext context;
    reshape_view(400, 400);
    glMatrixMode(GL_PROJECTION); // the frame start selects the model-view matrix itself

    // Serves as the reference: each turned frame below is compared with where this unturned one
    // puts the expected point.
    const auto level = frame_matrix(0, 0);
    // The origin lies straight ahead at the eye's distance; the world's z axis
    // points up the screen.
    expect_near(transform(level.data(), {0, 0, 0, 1}), {0, 0, -std::sqrt(60000.0), 1}, 1e-4,
                "origin");
    // With w = 0 the translation drops out and only the direction is turned. Its screen-up
    // component is 5 / sqrt(30), about 0.91, well above the 0.5 asked for.
    const Vec4 z_axis = transform(level.data(), {0, 0, 1, 0});
    EXPECT_NEAR(z_axis[0], 0.0, 1e-6);
    EXPECT_GT(z_axis[1], 0.5);

    // z by 90: +x goes where +y went. y by 90 then z by 90: +x goes to -z
    // first (turned about the object's own y), and z leaves that alone.
    const struct {
        // seen_as_level is the place in the unturned scene where the turned point should appear.
        // In the fourth case +y is untouched by the y turn, and z by 90 then takes it to -x. The
        // 345 case is a turn of -15 degrees, hence the negative sine.
        int z_angle, y_angle;
        Vec4 point, seen_as_level;
    } cases[] = {
        {90, 0, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {0, 90, {1, 0, 0, 0}, {0, 0, -1, 0}},
        {90, 90, {1, 0, 0, 0}, {0, 0, -1, 0}},
        {90, 90, {0, 1, 0, 0}, {-1, 0, 0, 0}},
        {180, 0, {10, 20, 30, 1}, {-10, -20, 30, 1}},
        {345, 0, {1, 0, 0, 0}, {std::cos(M_PI / 12), -std::sin(M_PI / 12), 0, 0}},
    };
    for (const auto &c : cases) {
        const auto turned = frame_matrix(c.z_angle, c.y_angle);
        expect_near(transform(turned.data(), c.point), transform(level.data(), c.seen_as_level),
                    1e-4, "z " + std::to_string(c.z_angle) + ", y " + std::to_string(c.y_angle));
    }
    reset_angles();
}

TEST(SurfaceFrame, StartClearsColourAndDepth)
{
    harness::GlTestContext context;
    reshape_view(400, 400);
    // Whatever the last frame left: white, and a near depth.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // start_frame sets no clear values itself, so black and depth 1 are chosen here, as a viewer's
    // init would choose its colour.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    start_frame();
    // Starts from values that the clear cannot produce, so a read that stores nothing fails the
    // checks.
    GLubyte pixel[3] = {9, 9, 9};
    GLfloat depth = 0;
    glReadPixels(200, 200, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    glReadPixels(200, 200, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // The bytes are added as ints and cannot wrap, so the sum is zero only when all three channels
    // are.
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0);
    EXPECT_EQ(depth, 1.0f);
}

TEST(SurfaceFrame, MarkerPlacesLightOneOnItsCircleAndRestoresTheState)
{
    harness::GlTestContext context;
    reshape_view(400, 400);
    // The reshape has just left the identity matrix, so light 0's direction is stored unchanged as
    // (0, 0, 1, 0).
    init_surface_lighting();
    // Texturing is on from the start because the plain marker leaves it alone and the textured one
    // turns it back on; the check at the end then holds for both.
    glEnable(GL_TEXTURE_2D);

    // light_in_scene leaves out the scene turn, which the frame matrix adds. That is why scene z
    // 90 with light 0 still expects (50, 0, 50), while light 15 expects about (48.3, 12.9, 50).
    const struct {
        int z_angle, light_angle;
        bool textured;
        Vec4 light_in_scene;
    } cases[] = {
        {0, 0, false, {50, 0, 50, 1}},
        {0, 90, false, {0, 50, 50, 1}},
        {90, 0, true, {50, 0, 50, 1}},
        {30, 15, true, {50 * std::cos(M_PI / 12), 50 * std::sin(M_PI / 12), 50, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("scene z " + std::to_string(c.z_angle) + ", light " +
                     std::to_string(c.light_angle));
        light_angle = c.light_angle;
        const auto frame = frame_matrix(c.z_angle, 0);
        if (c.textured)
            draw_textured_light_marker();
        else
            draw_light_marker();

        GLfloat stored[4];
        // OpenGL returns the position in eye coordinates, already multiplied by the matrix current
        // when it was set, so the expected value goes through the frame matrix as well.
        glGetLightfv(GL_LIGHT1, GL_POSITION, stored);
        expect_near({stored[0], stored[1], stored[2], stored[3]},
                    transform(frame.data(), c.light_in_scene), 1e-3, "light 1 in eye space");
        // Light 0 stays the direction it was given once, along the line of sight.
        glGetLightfv(GL_LIGHT0, GL_POSITION, stored);
        expect_near({stored[0], stored[1], stored[2], stored[3]}, {0, 0, 1, 0}, 0.0, "light 0");

        std::array<double, 16> after{};
        glGetDoublev(GL_MODELVIEW_MATRIX, after.data());
        // Popping the matrix restores the saved copy, so the entries must match exactly, without a
        // tolerance.
        EXPECT_EQ(after, frame) << "the marker keeps the frame's matrix";
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLfloat size = 0;
        glGetFloatv(GL_POINT_SIZE, &size);
        // The point size is not restored by the marker; it stays at 5 after the call.
        EXPECT_EQ(size, 5.0f);
    }
    reset_angles();
}

} // namespace
