// The robot's display steps drawn off screen with the shipped model: each
// part in its colour where its joints put it.
#include <gtest/gtest.h>

#include "camera.h"
#include "harness/harness.h"
#include "joints.h"
#include "lighting.h"
#include "model.h"
#include "robot_display.h"
#include "robot_scene.h"

#include <GL/gl.h>

#include <cstdio>

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

namespace {

using robot_scene::Pose;

harness::Image read_back(int width, int height) {
    harness::Image image;
    image.width = width;
    image.height = height;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            image.pixels.push_back({p[0], p[1], p[2]});
        }
    return image;
}

class RobotDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = harness::source_dir() + "/robot.dat";
        std::FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(load_robot_model(file), nullptr);
        std::fclose(file);
        init_lighting();
        reshape_camera(400, 400);
    }
    harness::Image draw(const Pose &pose) {
        joint1_angle = pose.joint1;
        joint2_angle = pose.joint2;
        joint3_angle = pose.joint3;
        draw_robot();
        return read_back(400, 400);
    }
    harness::GlTestContext gl;
};

// Every part where its joints put it, for poses whose places are worked out
// by hand: +x turns to +y under joint 1 at 90, to +z under joint 2 at 90; the
// forearm turns up about x = 40 under joint 3 at 90.
TEST_F(RobotDisplay, DrawsEachPartInItsColourWhereItsJointsPutIt) {
    struct Case {
        Pose pose;
        robot_scene::Point world;
        char hue;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -23.5}, 'r'},     {{0, 0, 0}, {17, 0, 0}, 'b'},
        {{0, 0, 0}, {50, 0, 0}, 'g'},        {{0, 0, 0}, {61, 0, 0}, 'r'},
        {{90, 0, 0}, {0, 17, 0}, 'b'},       {{90, 0, 0}, {0, 50, 0}, 'g'},
        {{90, 0, 0}, {0, 61, 0}, 'r'},     {{90, 0, 0}, {30, 0, 3}, 'k'},
        {{0, 90, 0}, {0, 0, 17}, 'b'},       {{0, 90, 0}, {0, 0, 50}, 'g'},
        {{0, 90, 0}, {0, 0, 61}, 'r'},     {{0, 90, 0}, {0, 0, -23.5}, 'r'},
        {{0, 0, 90}, {17, 0, 0}, 'b'},       {{0, 0, 90}, {44.5, 0, 10}, 'g'},
        {{0, 0, 90}, {40, 0, 21}, 'r'},      {{0, 0, 90}, {50, 0, 0}, 'k'},
        {{0, 0, -90}, {40, 0, -18}, 'g'},    {{-90, 0, 0}, {0, -17, 0}, 'b'},
        {{180, 0, 0}, {-17, 0, 0}, 'b'},     {{180, 0, 0}, {-56, 0, 0}, 'g'},
    };
    for (const Case &c : cases) {
        const harness::Image image = draw(c.pose);
        const harness::Pixel at = robot_scene::project_world(c.world);
        EXPECT_EQ(robot_scene::hue_at(image, at), c.hue)
            << robot_scene::describe(c.pose) << ", point (" << c.world[0] << ", " << c.world[1]
            << ", " << c.world[2] << ") at " << robot_scene::describe(at);
    }
}

// Mixed poses, the arm held across the line of sight so that no part hides
// another's probe: every part through the test's own chain of turns.
TEST_F(RobotDisplay, FollowsTheChainOfJointsInMixedPoses) {
    for (const Pose &pose : {Pose{-40, 30, -40}, Pose{130, -20, 50}, Pose{-70, 20, 40}}) {
        const harness::Image image = draw(pose);
        for (const auto &probe : robot_scene::all_parts()) {
            const harness::Pixel at = robot_scene::project(pose, probe);
            EXPECT_EQ(robot_scene::hue_at(image, at), probe.hue)
                << robot_scene::describe(pose) << ", part " << probe.part << " at "
                << robot_scene::describe(at);
        }
    }
}

// The poses that the end-to-end tests reach with keys and buttons.
TEST_F(RobotDisplay, ShowsTheTurnedPosesAsTheirProbesSay) {
    for (const auto &view : robot_scene::turned_poses()) {
        const harness::Image image = draw(view.pose);
        for (const auto &probe : view.probes) {
            const harness::Pixel at = robot_scene::project(view.pose, probe);
            EXPECT_EQ(robot_scene::hue_at(image, at), probe.hue)
                << view.name << ", part " << probe.part << " at " << robot_scene::describe(at);
        }
    }
}

// The frame leaves the camera's matrix in place and nothing pushed, and
// clears what the last frame drew.
TEST_F(RobotDisplay, LeavesTheCameraAndClearsEachFrame) {
    double before[16], after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    GLint depth_before = 0, depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    const harness::Image first = draw({0, 0, 0});
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]);
    draw({90, 30, 30});
    EXPECT_EQ(draw({0, 0, 0}), first);
}

// The front material of every part: grey highlights, shininess 10, and the
// diffuse colour last set being the hand's red.
TEST_F(RobotDisplay, SetsTheFrontMaterials) {
    draw({0, 0, 0});
    float specular[4], diffuse[4], shininess = 0, back_diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back_diffuse);
    EXPECT_EQ(std::vector<float>(specular, specular + 4),
              (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(shininess, 10.0f);
    // The back keeps OpenGL's initial diffuse colour.
    EXPECT_EQ(std::vector<float>(back_diffuse, back_diffuse + 4),
              (std::vector<float>{0.8f, 0.8f, 0.8f, 1}));
}

// A model without parts leaves only the cleared background.
TEST_F(RobotDisplay, EmptyModelDrawsNothing) {
    std::FILE *file = fmemopen(const_cast<char *>("0"), 1, "r");
    ASSERT_EQ(load_robot_model(file), nullptr);
    std::fclose(file);
    EXPECT_TRUE(draw({0, 0, 0}).all_black());
}

} // namespace
