// Reads back what a drawing routine hands to OpenGL, through feedback mode,
// in model coordinates: model space is mapped onto the window one to one (x
// and y shifted by 100, z folded into the depth range), so every vertex turns
// back into the point that was drawn. Every glBegin of the code under test
// leaves a pass-through marker with its mode (the test binaries link with
// --wrap=glBegin), so primitives come back whole, strip by strip.
#ifndef BEZIER_TESTS_FEEDBACK_H
#define BEZIER_TESTS_FEEDBACK_H

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <vector>

namespace feedback {

struct Vertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
};
std::ostream &operator<<(std::ostream &out, const Vertex &v);

struct Primitive {
    GLenum mode = 0; // as given to glBegin
    std::vector<Vertex> vertices;
};

// Runs `draw` in feedback mode and returns its primitives in order.
std::vector<Primitive> capture(const std::function<void()> &draw);

double distance(const Vertex &v, const std::array<float, 3> &p);
inline std::array<float, 3> position(const float p[3]) { return {p[0], p[1], p[2]}; }
bool has_colour(const Vertex &v, float r, float g, float b);

// Expects primitives first to first + 7 to be the control net of the 4 x 4
// points: row k, then column k, for k from 0 to 3, each a line strip through
// its four points to within the tolerance.
void expect_control_net(const std::vector<Primitive> &primitives, size_t first,
                        const float (&points)[4][4][3], double tolerance);

// The points of the loaded bicubic map, indexed [row (v)][column (u)][xyz].
// Mesa hands them back with the u index outermost.
std::array<std::array<std::array<float, 3>, 4>, 4> loaded_map2_points();

} // namespace feedback

#endif
