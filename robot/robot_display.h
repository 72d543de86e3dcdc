// Drawing the jointed robot: its materials and the steps of a frame, in the
// order a frame runs them. Talvimore's display_robot runs them all; the other
// robot viewers run the same steps, some left out or recorded into lists.
//
// A whole frame is:
//   clear_robot_frame         clear colour and depth
//   set_robot_specular        grey front specular
//   begin_robot_base          push; joint 1 about +z; red, shininess; part 0
//   begin_robot_upper_arm     push; joint 2 about -y; blue; part 1
//   begin_robot_forearm       joint 3 about -y through (40, 0, 0); green; part 2
//   draw_robot_hand           red; parts 3, 4, 5, 6
//   end_robot_joints          pop twice
//   glFlush                   (draw_robot ends here)
//   SwapBuffers(wglGetCurrentDC())   (display_robot ends here)
#ifndef ROBOT_ROBOT_DISPLAY_H
#define ROBOT_ROBOT_DISPLAY_H

// Front material colours (RGBA) and shininess.
extern const float robot_red[4];
extern const float robot_green[4];
extern const float robot_blue[4];
extern const float robot_grey[4];
constexpr float robot_shininess = 10.0f;

// Single steps.
void clear_robot_frame();
void set_robot_specular();                      // front specular grey
void set_robot_diffuse(const float colour[4]);  // front diffuse colour
void set_robot_shininess();                     // front shininess 10
void draw_robot_part(int slot);                 // draw_face_list(part_faces[slot])
void turn_joint1();                             // joint1_angle about (0, 0, 1)
void turn_joint2();                             // joint2_angle about (0, -1, 0)
void turn_joint3();                             // joint3_angle about (0, -1, 0) through (40, 0, 0)

// The steps grouped as a frame runs them (see above).
void begin_robot_base();
void begin_robot_upper_arm();
void begin_robot_forearm();
void draw_robot_hand();
void end_robot_joints();

// The whole robot: every step but the buffer swap, ending with a flush. The
// model-view matrix holds the camera again when it returns.
void draw_robot();

// Talvimore's display handler: draw_robot, then the buffer swap.
void display_robot();

#endif
