// What each viewer's set-up leaves in OpenGL and GLU, read back: clear colour,
// depth, normals, shading, lights and material, texture, evaluator maps and
// the NURBS renderer's properties.
#include "control_points.h"
#include "harness/harness.h"
#include "lighting.h"
#include "nurbs.h"
#include "views.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<float, 4>;

enum class Image { none, checker, luminance };
// Which two-dimensional evaluators are enabled; texture coordinates come only together with
// vertices.
enum class Maps { none, vertex, vertex_and_texcoord };

// The state one set-up function must leave behind. The fields wrap, environment_mode and
// red_environment are read only when image is not none, so rows without a texture hold 0 and false
// there.
struct Expected {
    const char *init_name;
    void (*init)();
    GLenum depth_function;
    bool auto_normal;
    bool normalize;
    bool lit;
    GLenum shade_model;
    Image image;
    GLenum wrap;
    GLenum environment_mode;
    bool red_environment;
    Maps maps;
    // True asks for a renderer with the expected properties; false skips the check and does not
    // demand that there is none.
    bool nurbs;
};

// One test runs for each row. The name also becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
const Expected expectations[] = {
    {"init_lit_surface", init_lit_surface, GL_LESS, true, false, true, GL_SMOOTH, Image::none, 0,
     0, false, Maps::none, true},
    {"init_modulated_surface", init_modulated_surface, GL_LESS, true, true, true, GL_SMOOTH,
     Image::checker, GL_CLAMP, GL_MODULATE, false, Maps::none, true},
    {"init_blended_surface", init_blended_surface, GL_LESS, true, true, true, GL_SMOOTH,
     Image::luminance, GL_CLAMP, GL_BLEND, true, Maps::none, true},
    {"init_decal_surface", init_decal_surface, GL_LESS, false, true, false, GL_FLAT,
     Image::checker, GL_CLAMP, GL_DECAL, false, Maps::none, true},
    {"init_bezier_surface", init_bezier_surface, GL_LESS, true, false, true, GL_SMOOTH,
     Image::none, 0, 0, false, Maps::vertex, false},
    {"init_textured_bezier_surface", init_textured_bezier_surface, GL_LESS, true, true, false,
     GL_FLAT, Image::checker, GL_CLAMP, GL_DECAL, false, Maps::vertex_and_texcoord, false},
    {"init_tiled_texture", init_tiled_texture, GL_LEQUAL, false, false, false, GL_FLAT,
     Image::checker, GL_REPEAT, GL_DECAL, false, Maps::none, false},
};

// For names with four components only. The array starts as zeros, and a query that OpenGL rejects
// leaves it so; the error flag then fails the test at its end.
Rgba light_value(GLenum light, GLenum name)
{
    Rgba v{};
    glGetLightfv(light, name, v.data());
    return v;
}

// The face must be GL_FRONT or GL_BACK, because OpenGL does not answer this query for both at
// once. Shininess is a single value and is read separately.
Rgba material_value(GLenum face, GLenum name)
{
    Rgba v{};
    glGetMaterialfv(face, name, v.data());
    return v;
}

GLint integer(GLenum name)
{
    // A rejected query leaves -1, which equals none of the values this is compared with.
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

// The image as the cell rule gives it, built here without the program's code.
std::vector<GLubyte> expected_texels(Image image)
{
    std::vector<GLubyte> texels;
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            // Texel (10, 20) lies in cell row 1, column 2: (1 + 2) % 3 = 0, so it is red in the
            // checker image and 255 in the luminance image.
            const int k = (r / 8 + c / 8) % 3;
            // The checker image takes three bytes a texel, 12288 in all, the luminance image one,
            // 4096. The bytes lie in the order in which glGetTexImage returns them, so the two can
            // be compared directly.
            if (image == Image::checker) {
                texels.push_back(k == 0 ? 255 : 0);
                texels.push_back(k == 1 ? 255 : 0);
                texels.push_back(k == 2 ? 255 : 0);
            } else {
                texels.push_back(k == 0 ? 255 : k == 1 ? 128 : 0);
            }
        }
    }
    return texels;
}

void check_lighting(bool lit)
{
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0), lit);
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), lit);
    if (!lit) {
        // This is OpenGL's initial diffuse colour, so another value would mean that the set-up
        // touched the material.
        EXPECT_EQ(material_value(GL_FRONT, GL_DIFFUSE), (Rgba{0.8f, 0.8f, 0.8f, 1.0f}))
            << "no material is set";
        return;
    }
    EXPECT_EQ(light_value(GL_LIGHT0, GL_AMBIENT), (Rgba{0.2f, 0.2f, 0.2f, 1.0f}));
    EXPECT_EQ(light_value(GL_LIGHT0, GL_DIFFUSE), (Rgba{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(light_value(GL_LIGHT0, GL_SPECULAR), (Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
    // Given while the model-view matrix was the identity: stored as given, in
    // eye coordinates.
    EXPECT_EQ(light_value(GL_LIGHT0, GL_POSITION), (Rgba{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(light_value(GL_LIGHT1, GL_AMBIENT), (Rgba{0.0f, 0.0f, 0.0f, 1.0f}));
    // OpenGL starts every light but light 0 with black diffuse and specular colours, so these two
    // values can only come from the set-up.
    EXPECT_EQ(light_value(GL_LIGHT1, GL_DIFFUSE), (Rgba{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(light_value(GL_LIGHT1, GL_SPECULAR), (Rgba{0.5f, 0.5f, 0.5f, 1.0f}));
    // OpenGL keeps a material for each face, so a set-up that gave only the front one would fail
    // in the second round.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        SCOPED_TRACE(face == GL_FRONT ? "front" : "back");
        EXPECT_EQ(material_value(face, GL_DIFFUSE), (Rgba{0.1f, 0.8f, 0.8f, 1.0f}));
        EXPECT_EQ(material_value(face, GL_SPECULAR), (Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
        // Ambient and emission here equal OpenGL's initial values: the set-up must leave the
        // material with them, whether it sets them or not.
        EXPECT_EQ(material_value(face, GL_AMBIENT), (Rgba{0.2f, 0.2f, 0.2f, 1.0f}));
        EXPECT_EQ(material_value(face, GL_EMISSION), (Rgba{0.0f, 0.0f, 0.0f, 1.0f}));
        GLfloat shininess = 0;
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, 50.0f);
    }
    // Zero means one-sided lighting: back faces are lit with the front material and the normal as
    // it is. Starting from -1 keeps a rejected query from passing as zero.
    GLint two_sided = -1;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
    EXPECT_EQ(two_sided, 0);
    Rgba model_ambient{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model_ambient.data());
    EXPECT_EQ(model_ambient, (Rgba{0.2f, 0.2f, 0.2f, 1.0f}));
}

void check_texture(const Expected &e)
{
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), e.image != Image::none);
    if (e.image == Image::none)
        return;
    // Rows of 64 texels take 192 or 64 bytes, both multiples of OpenGL's default alignment of 4,
    // so the uploaded texels would be the same under either setting and this query is what tells
    // them apart.
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 1);

    // Width, height, border and alpha size start from values that fail their checks, so a query
    // that writes nothing cannot pass for them.
    GLint width = 0, height = 0, border = -1, red_size = 0, luminance_size = 0, alpha_size = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BORDER, &border);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red_size);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminance_size);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_size);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(border, 0);
    EXPECT_EQ(alpha_size, 0) << "no alpha component";
    // OpenGL chooses how many bits a component gets, so only their presence is checked: red
    // without luminance for an RGB texture, the reverse for a luminance one.
    if (e.image == Image::checker) {
        EXPECT_GT(red_size, 0);
        EXPECT_EQ(luminance_size, 0);
    } else {
        EXPECT_EQ(red_size, 0);
        EXPECT_GT(luminance_size, 0);
    }

    // The texels themselves, row 0 first: a wrong format, size or alignment
    // shows here.
    const auto expected = expected_texels(e.image);
    // The filler 0x77 is 119, a value no expected texel has, so a byte that is not read back shows
    // as a difference.
    std::vector<GLubyte> texels(expected.size(), 0x77);
    // With pack alignment 1 the rows follow one another without padding, as they do in the
    // expected vector, whose size the buffer takes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, e.image == Image::checker ? GL_RGB : GL_LUMINANCE,
                  GL_UNSIGNED_BYTE, texels.data());
    // Compared as a truth value, so that a failure prints the message and not the contents of the
    // vectors.
    EXPECT_TRUE(texels == expected) << "uploaded texels differ from the cell rule";

    // The minifying filter matters most: OpenGL's initial one needs mipmaps, and with level 0
    // alone such a texture would be incomplete and not applied.
    const struct {
        GLenum name;
        GLenum value;
    } parameters[] = {{GL_TEXTURE_WRAP_S, e.wrap},
                      {GL_TEXTURE_WRAP_T, e.wrap},
                      {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                      {GL_TEXTURE_MIN_FILTER, GL_NEAREST}};
    for (const auto &p : parameters) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
        EXPECT_EQ(static_cast<GLenum>(value), p.value) << "texture parameter 0x" << std::hex
                                                       << p.name;
    }
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(static_cast<GLenum>(mode), e.environment_mode);
    Rgba colour{};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour.data());
    // Red is the colour that the GL_BLEND environment mixes in by luminance; elsewhere the initial
    // transparent black must remain.
    EXPECT_EQ(colour, e.red_environment ? (Rgba{1, 0, 0, 1}) : (Rgba{0, 0, 0, 0}));
}

void check_maps(Maps maps)
{
    EXPECT_EQ(glIsEnabled(GL_MAP2_VERTEX_3), maps != Maps::none);
    EXPECT_EQ(glIsEnabled(GL_MAP2_TEXTURE_COORD_2), maps == Maps::vertex_and_texcoord);
    if (maps == Maps::none)
        return;

    // For a two-dimensional map OpenGL returns the order as u, v and the domain as u1, u2, v1, v2.
    // Order 4 means four control points, a cubic, in each direction.
    GLint order[2] = {};
    GLfloat domain[4] = {};
    glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, order);
    glGetMapfv(GL_MAP2_VERTEX_3, GL_DOMAIN, domain);
    EXPECT_EQ(order[0], 4);
    EXPECT_EQ(order[1], 4);
    EXPECT_EQ((std::array<float, 4>{domain[0], domain[1], domain[2], domain[3]}),
              (std::array<float, 4>{0, 1, 0, 1}));
    // Read back with u the outer index: point (u index i, v index j) is the
    // table's row j, column i.
    GLfloat points[4][4][3] = {};
    // OpenGL writes order u x order v x 3 values, here 48, which just fills the array. For
    // example, points[1][0] must equal surface_control_points[0][1].
    glGetMapfv(GL_MAP2_VERTEX_3, GL_COEFF, &points[0][0][0]);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(0, std::memcmp(points[i][j], surface_control_points[j][i],
                                     sizeof points[i][j]))
                << "u index " << i << ", v index " << j;

    // The grid that mesh evaluation steps through: 10 segments each way over the whole domain,
    // which makes 11 x 11 points.
    GLint segments[2] = {};
    GLfloat grid[4] = {};
    glGetIntegerv(GL_MAP2_GRID_SEGMENTS, segments);
    glGetFloatv(GL_MAP2_GRID_DOMAIN, grid);
    EXPECT_EQ(segments[0], 10);
    EXPECT_EQ(segments[1], 10);
    EXPECT_EQ((std::array<float, 4>{grid[0], grid[1], grid[2], grid[3]}),
              (std::array<float, 4>{0, 1, 0, 1}));

    if (maps == Maps::vertex_and_texcoord) {
        // The arrays are used again and still hold the vertex map's answers; a rejected order
        // query would leave 4, which fails against 2. Order 2 makes the texture coordinates linear
        // in u and in v.
        glGetMapiv(GL_MAP2_TEXTURE_COORD_2, GL_ORDER, order);
        glGetMapfv(GL_MAP2_TEXTURE_COORD_2, GL_DOMAIN, domain);
        EXPECT_EQ(order[0], 2);
        EXPECT_EQ(order[1], 2);
        EXPECT_EQ((std::array<float, 4>{domain[0], domain[1], domain[2], domain[3]}),
                  (std::array<float, 4>{0, 1, 0, 1}));
    }
}

void check_nurbs(bool expected)
{
    if (!expected)
        return;
    // A fatal check, because the queries below need a real renderer. It leaves only this function;
    // the calling test goes on with its remaining checks.
    ASSERT_NE(nurbs_object, nullptr);
    // GLU returns every property as a float, even an enumerated one such as the display mode,
    // hence the cast of GLU_FILL below.
    GLfloat tolerance = 0, mode = 0;
    gluGetNurbsProperty(nurbs_object, GLU_SAMPLING_TOLERANCE, &tolerance);
    gluGetNurbsProperty(nurbs_object, GLU_DISPLAY_MODE, &mode);
    // GLU starts a renderer with a tolerance of 50, so 30 shows that the set-up changed it.
    EXPECT_EQ(tolerance, 30.0f);
    EXPECT_EQ(mode, static_cast<GLfloat>(GLU_FILL));
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const Expected &e, std::ostream *out)
{
    *out << e.init_name;
}

class SurfaceInit : public testing::TestWithParam<Expected> {};

TEST_P(SurfaceInit, LeavesItsState)
{
    const Expected &e = GetParam();
    // Made before the set-up runs, since OpenGL calls need a current context, and kept to the end
    // of the test for the queries.
    harness::GlTestContext context;
    // The pointer is global and outlives a test. Cleared here, a renderer left by an earlier row
    // cannot satisfy check_nurbs.
    nurbs_object = nullptr;
    e.init();

    Rgba clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    // OpenGL's initial clear colour has alpha 0, so alpha 1 shows that the set-up gave one.
    EXPECT_EQ(clear, (Rgba{0, 0, 0, 1}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(static_cast<GLenum>(integer(GL_DEPTH_FUNC)), e.depth_function);
    EXPECT_EQ(glIsEnabled(GL_AUTO_NORMAL), e.auto_normal);
    EXPECT_EQ(glIsEnabled(GL_NORMALIZE), e.normalize);
    EXPECT_EQ(static_cast<GLenum>(integer(GL_SHADE_MODEL)), e.shade_model);
    // "Blend" is a texture environment mode only.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    check_lighting(e.lit);
    check_texture(e);
    check_maps(e.maps);
    check_nurbs(e.nurbs);
    // A set-up that switches to another matrix stack must switch back, or later transformations
    // would go to the wrong one.
    EXPECT_EQ(static_cast<GLenum>(integer(GL_MATRIX_MODE)), static_cast<GLenum>(GL_MODELVIEW));
    // Comes last because an error flag stays set until it is read: this one check covers the
    // set-up and every query made above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(EveryViewer, SurfaceInit, testing::ValuesIn(expectations),
                         [](const testing::TestParamInfo<Expected> &info) {
                             // Replaces GoogleTest's default numbering, so a failing test names
                             // its set-up function.
                             return std::string(info.param.init_name);
                         });

} // namespace
