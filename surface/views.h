// Each surface viewer's one-time set-up and display handler. The set-ups run
// once the window is open, while the model-view matrix is still the identity;
// every display begins with start_frame and ends with end_frame.
#ifndef SURFACE_VIEWS_H
#define SURFACE_VIEWS_H

// Hoskwind and Lunwhistle: depth test, automatic normals, the two lights and
// the NURBS renderer.
void init_lit_surface();
// Hoskwind: the lit patch with the light marker.
void display_surface();
// Lunwhistle: the lit patch with its hole, and the light marker.
void display_trimmed_surface();

// Pashtillo: the lit set-up with the checker image modulating the patch.
void init_modulated_surface();
// Sefaroon: the lit set-up with the luminance image blending towards red.
void init_blended_surface();
// Pashtillo and Sefaroon: the textured lit patch with the untextured marker.
void display_textured_surface();

// Gorvetta: depth test, the checker image as a decal, flat shading and the
// NURBS renderer, created last; no lighting.
void init_decal_surface();
// Gorvetta: the decal-textured patch with its hole.
void display_trimmed_textured_surface();

// Wilparo: the evaluator map of the patch on a 10 x 10 grid, automatic
// normals, and the two lights.
void init_bezier_surface();
// Wilparo: the lit evaluator mesh with the light marker.
void display_bezier_surface();

// Jorvantle: the texture-coordinate map over surface_texcoord_points.
extern const float surface_texcoord_points[2][2][2];
// Jorvantle: vertex and texture-coordinate maps, the grid, and the checker
// image as a decal; no lighting.
void init_textured_bezier_surface();
// Jorvantle: the decal-textured evaluator mesh.
void display_textured_bezier_surface();

// Ezmorrin: depth test with less-or-equal, the repeating checker image as a
// decal, flat shading.
void init_tiled_texture();
// Ezmorrin: the floor, which repeats the image twice each way, and the wall,
// which carries it once.
void display_textured_quads();

#endif
