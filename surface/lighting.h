// The movable light of the five lit surface viewers: the two lights and the
// material, the handlers that turn the light and (by key) the scene about y,
// and the marker that places light 1 in every frame and shows it as a point.
#ifndef SURFACE_LIGHTING_H
#define SURFACE_LIGHTING_H

#include "toolkit.h"

// Turn of light 1 and its marker about the scene's z axis: 0, 15, ..., 345.
extern int light_angle;

// Light 0: a direction, given once in eye coordinates. Light 1: a point,
// given in every frame under the light turn; also where its marker is drawn.
extern const float light0_position[4];
extern const float light1_position[4];

extern const float light_ambient[4];
extern const float light_diffuse[4];
extern const float material_diffuse[4];
extern const float material_specular[4];
extern const float material_shininess[1];

// Mouse handler (left button): light_angle + angle_step, modulo 360.
void turn_light(ToolkitMouseEvent *event);
// Key handler (u): scene_y_angle + angle_step, modulo 360.
void turn_scene_y();

// Lights 0 and 1, the front-and-back material, lighting and both lights on.
// Call while the model-view matrix is the identity, so that light 0 shines
// along the line of sight.
void init_surface_lighting();

// Places light 1 turned by light_angle and draws it as a white point of size
// 5 with lighting off; lighting is on again afterwards.
void draw_light_marker();
// The same for the textured viewers: texturing is off for the point too, and
// on again afterwards.
void draw_textured_light_marker();

#endif
