/*
 * Sets up two lights and a material once, then places light 1 anew in each frame. Its position
 * depends on the matrix current at the call, so the marker functions belong after start_frame and
 * before the lit geometry.
 */
#include "lighting.h"

#include "frame.h"

#include <GL/gl.h>

int light_angle = 0;

const float light0_position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const float light1_position[4] = {50.0f, 0.0f, 50.0f, 1.0f};

const float light_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const float light_diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float material_diffuse[4] = {0.1f, 0.8f, 0.8f, 1.0f};
const float material_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float material_shininess[1] = {50.0f};

void turn_light(ToolkitMouseEvent *)
{
    light_angle = (light_angle + angle_step) % 360;
}

void turn_scene_y()
{
    scene_y_angle = (scene_y_angle + angle_step) % 360;
}

void init_surface_lighting()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
    // OpenGL transforms a light position by the model-view matrix at the time of the call and
    // stores the result, so later scene turns leave light 0 where it is.
    glLightfv(GL_LIGHT0, GL_POSITION, light0_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light_diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material_diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material_specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, material_shininess);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

namespace {

void place_light_and_draw_marker(bool textured)
{
    glPushMatrix();
    glRotated(static_cast<double>(light_angle), 0.0, 0.0, 1.0);
    // The turn applies to the light as well as to the point below: at light_angle 90, (50, 0, 50)
    // becomes (0, 50, 50) in the scene.
    glLightfv(GL_LIGHT1, GL_POSITION, light1_position);
    // With lighting on, the point would take its colour from the material and not from glColor3f.
    glDisable(GL_LIGHTING);
    if (textured)
        glDisable(GL_TEXTURE_2D);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3f(light1_position[0], light1_position[1], light1_position[2]);
    glEnd();
    glPopMatrix();
    // Lighting is switched on whatever its state was before the call.
    glEnable(GL_LIGHTING);
    if (textured)
        glEnable(GL_TEXTURE_2D);
}

} // namespace

void draw_light_marker()
{
    place_light_and_draw_marker(false);
}

void draw_textured_light_marker()
{
    place_light_and_draw_marker(true);
}
