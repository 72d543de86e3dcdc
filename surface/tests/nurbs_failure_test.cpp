// A NURBS renderer that cannot be created ends the viewer with one line on
// standard error and status 1, instead of drawing through a null renderer.
#include "nurbs.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

// Stands in for GLU's own: no renderer can be had, as when memory runs out.
GLUnurbs *gluNewNurbsRenderer()
{
    return nullptr;
}

namespace {

TEST(SurfaceNurbsFailure, EndsWithOneLineAndStatusOne)
{
    EXPECT_EXIT(create_nurbs_renderer(), testing::ExitedWithCode(1),
                "^cannot create the GLU NURBS renderer\n$");
}

} // namespace
