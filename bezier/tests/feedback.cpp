#include "feedback.h"

#include <cmath>
#include <cstddef>

extern "C" void __real_glBegin(GLenum mode);

// Every glBegin of the code under test lands here first: a pass-through token
// in front of the primitive tells the reader where it starts and what it is.
// Outside feedback mode the marker is ignored.
extern "C" void __wrap_glBegin(GLenum mode)
{
    glPassThrough(static_cast<GLfloat>(mode));
    __real_glBegin(mode);
}

namespace feedback {

namespace {
constexpr double half_extent = 100.0;
}

std::ostream &operator<<(std::ostream &out, const Vertex &v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ") colour (" << v.r << ", "
               << v.g << ", " << v.b << ")";
}

std::vector<Primitive> capture(const std::function<void()> &draw)
{
    glViewport(0, 0, 2 * static_cast<int>(half_extent), 2 * static_cast<int>(half_extent));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half_extent, half_extent, -half_extent, half_extent, -half_extent, half_extent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);

    std::vector<Primitive> primitives;
    const auto read_vertex = [&](GLint &at) {
        Vertex v;
        v.x = static_cast<float>(buffer[at] - half_extent);
        v.y = static_cast<float>(buffer[at + 1] - half_extent);
        v.z = static_cast<float>((0.5 - buffer[at + 2]) * 2.0 * half_extent);
        v.r = buffer[at + 3];
        v.g = buffer[at + 4];
        v.b = buffer[at + 5];
        at += 7;
        return v;
    };
    // Tokens before the first marker (none are expected) start a primitive of
    // mode 0, which no test accepts.
    const auto current = [&]() -> Primitive & {
        if (primitives.empty())
            primitives.push_back({});
        return primitives.back();
    };
    for (GLint at = 0; at < used;) {
        const auto token = static_cast<GLenum>(buffer[at++]);
        if (token == GL_PASS_THROUGH_TOKEN) {
            primitives.push_back({static_cast<GLenum>(buffer[at++]), {}});
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            current().vertices.push_back(read_vertex(at));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            const Vertex a = read_vertex(at);
            const Vertex b = read_vertex(at);
            // A strip hands over each segment with its shared start again.
            auto &vertices = current().vertices;
            if (vertices.empty() || vertices.back().x != a.x || vertices.back().y != a.y ||
                vertices.back().z != a.z)
                vertices.push_back(a);
            vertices.push_back(b);
        } else if (token == GL_POLYGON_TOKEN) {
            const auto count = static_cast<GLint>(buffer[at++]);
            for (GLint i = 0; i < count; ++i)
                current().vertices.push_back(read_vertex(at));
        } else {
            break; // unknown token: the rest cannot be read
        }
    }
    return primitives;
}

double distance(const Vertex &v, const std::array<float, 3> &p)
{
    const double dx = v.x - p[0], dy = v.y - p[1], dz = v.z - p[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool has_colour(const Vertex &v, float r, float g, float b)
{
    return v.r == r && v.g == g && v.b == b;
}

std::array<std::array<std::array<float, 3>, 4>, 4> loaded_map2_points()
{
    GLfloat coefficients[48] = {};
    glGetMapfv(GL_MAP2_VERTEX_3, GL_COEFF, coefficients);
    std::array<std::array<std::array<float, 3>, 4>, 4> points{};
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                points[v][u][k] = coefficients[(u * 4 + v) * 3 + k];
    return points;
}

} // namespace feedback
