/*
 * Draws the robot through nested joint turns on the model-view matrix stack. Base, upper arm and
 * forearm are begun in that order, each adding its turn to the earlier ones. Together they leave
 * two pushes open, which end_robot_joints closes.
 */
#include "robot_display.h"

#include "joints.h"
#include "model.h"

#include <GL/gl.h>

const float robot_red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float robot_green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float robot_blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float robot_grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};

void clear_robot_frame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void set_robot_specular() { glMaterialfv(GL_FRONT, GL_SPECULAR, robot_grey); }

void set_robot_diffuse(const float colour[4]) { glMaterialfv(GL_FRONT, GL_DIFFUSE, colour); }

void set_robot_shininess() { glMaterialf(GL_FRONT, GL_SHININESS, robot_shininess); }

// A slot the model left null draws nothing.
void draw_robot_part(int slot) { draw_face_list(part_faces[slot]); }

void turn_joint1() { glRotatef(static_cast<float>(joint1_angle), 0.0f, 0.0f, 1.0f); }

void turn_joint2() { glRotatef(static_cast<float>(joint2_angle), 0.0f, -1.0f, 0.0f); }

void turn_joint3() {
    // The last call issued acts first on a vertex: at 90 degrees (50, 0, 0) becomes (10, 0, 0),
    // then (0, 0, 10), then (40, 0, 10).
    glTranslatef(40.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(joint3_angle), 0.0f, -1.0f, 0.0f);
    glTranslatef(-40.0f, 0.0f, 0.0f);
}

void begin_robot_base() {
    glPushMatrix();
    turn_joint1();
    set_robot_diffuse(robot_red);
    set_robot_shininess();
    draw_robot_part(0);
}

void begin_robot_upper_arm() {
    glPushMatrix();
    turn_joint2();
    set_robot_diffuse(robot_blue);
    draw_robot_part(1);
}

void begin_robot_forearm() {
    // No push here, so joint 3 also turns the hand drawn next.
    turn_joint3();
    set_robot_diffuse(robot_green);
    draw_robot_part(2);
}

void draw_robot_hand() {
    set_robot_diffuse(robot_red);
    for (int slot = 3; slot <= 6; ++slot)
        draw_robot_part(slot);
}

void end_robot_joints() {
    // This pop drops joints 2 and 3 together, the next one joint 1.
    glPopMatrix();
    glPopMatrix();
}

void draw_robot() {
    clear_robot_frame();
    set_robot_specular();
    begin_robot_base();
    begin_robot_upper_arm();
    begin_robot_forearm();
    draw_robot_hand();
    end_robot_joints();
    glFlush();
}
