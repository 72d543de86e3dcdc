// The fixed two-light set-up shared by the robot viewers and the box arms.
#ifndef ROBOT_LIGHTING_H
#define ROBOT_LIGHTING_H

// Two white lights, a dim ambient light and the depth test. Call once, while
// the model-view matrix holds the identity, so that the lights stay where they
// are relative to the viewer.
void init_lighting();

#endif
