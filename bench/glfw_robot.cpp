// The peer of the benchmark: the same robot, read from robot.dat the same
// way, lit and seen through the same camera, drawn in a 400 x 400 GLFW window
// at (0, 0) with GLFW's usual event-waiting loop and the same arrow keys.
#include <GLFW/glfw3.h>

#include "camera.h"
#include "joints.h"
#include "lighting.h"
#include "model.h"

#include <cstdio>

// Draws a jointed robot whose pose lives in three shared joint angles. GLFW callbacks change those
// angles or the camera while the loop waits for events, and the loop then redraws the whole scene
// from them. The model is read first, and lighting and camera are set up only once the window's
// context is current.
const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

namespace {

const float red[4] = {1, 0, 0, 1};
const float green[4] = {0, 1, 0, 1};
const float blue[4] = {0, 0, 1, 1};
const float grey[4] = {0.2f, 0.2f, 0.2f, 1};

void draw_robot() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Stays in force for every part, as does the shininess set below; only the diffuse colour
    // changes.
    glMaterialfv(GL_FRONT, GL_SPECULAR, grey);
    glPushMatrix();
    glRotatef(static_cast<float>(joint1_angle), 0, 0, 1);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialf(GL_FRONT, GL_SHININESS, 10);
    draw_face_list(part_faces[0]);
    glPushMatrix();
    glRotatef(static_cast<float>(joint2_angle), 0, -1, 0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, blue);
    draw_face_list(part_faces[1]);
    // Turns about the point x = 40, not the origin. Vertices meet these calls last to first: at 90
    // degrees (60, 0, 0) shifts to (20, 0, 0), turns to (0, 0, 20) and returns as (40, 0, 20).
    glTranslatef(40, 0, 0);
    glRotatef(static_cast<float>(joint3_angle), 0, -1, 0);
    glTranslatef(-40, 0, 0);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, green);
    draw_face_list(part_faces[2]);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    // These slots share part 2's matrix, so they follow all three joints.
    for (int slot = 3; slot <= 6; ++slot)
        draw_face_list(part_faces[slot]);
    // Both pops are needed to match the pushes; otherwise each frame's rotations would pile onto
    // the next.
    glPopMatrix();
    glPopMatrix();
    glFlush();
}

void on_key(GLFWwindow *window, int key, int, int action, int) {
    // Repeat events pass too, so a held arrow key keeps turning its joint.
    if (action == GLFW_RELEASE)
        return;
    switch (key) {
    case GLFW_KEY_LEFT: decrease_joint1(); break;
    case GLFW_KEY_RIGHT: increase_joint1(); break;
    case GLFW_KEY_UP: increase_joint2(); break;
    case GLFW_KEY_DOWN: decrease_joint2(); break;
    case GLFW_KEY_ESCAPE: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
    default: break;
    }
}

void on_button(GLFWwindow *, int button, int action, int) {
    if (action != GLFW_PRESS)
        return;
    if (button == GLFW_MOUSE_BUTTON_LEFT)
        increase_joint3(nullptr);
    else if (button == GLFW_MOUSE_BUTTON_RIGHT)
        decrease_joint3(nullptr);
}

void on_size(GLFWwindow *, int width, int height) {
    reshape_camera(width, height);
}

} // namespace

int main() {
    read_robot_model("robot.dat");
    if (!glfwInit()) {
        std::fprintf(stderr, "glfw_robot: cannot initialise GLFW\n");
        return 1;
    }
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow *window = glfwCreateWindow(400, 400, "GLFW robot", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "glfw_robot: cannot open the window\n");
        glfwTerminate();
        return 1;
    }
    glfwSetWindowPos(window, 0, 0);
    glfwShowWindow(window);
    glfwMakeContextCurrent(window);
    glClearColor(0, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Light positions are transformed by the model-view matrix current when they are set, hence
    // the identity just before.
    init_lighting();
    glfwSetKeyCallback(window, on_key);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetFramebufferSizeCallback(window, on_size);
    int width = 0, height = 0;
    // The size callback reports changes, so the first size is fetched and applied by hand.
    glfwGetFramebufferSize(window, &width, &height);
    reshape_camera(width, height);
    while (!glfwWindowShouldClose(window)) {
        draw_robot();
        glfwSwapBuffers(window);
        // Sleeps until an event arrives and runs the callbacks, so an idle window is not redrawn.
        glfwWaitEvents();
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
