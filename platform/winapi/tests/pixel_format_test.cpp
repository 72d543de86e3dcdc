// Pixel formats over the screen's GLX configurations, WGL contexts and the
// buffer swap.
#include "winapi_fixture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

using namespace winapi_test;

namespace {

// Checks how pixel formats are chosen, described and set, and how a WGL context lives, draws and
// dies. A small builder fills the request records; ChoosePixelFormat turns one into a 1-based
// index, which then goes to DescribePixelFormat or SetPixelFormat. Contexts come after that: the
// device context needs a pixel format before wglCreateContext gives a context, which is then made
// current for drawing. Each test makes its own window, because a format once set on a window
// cannot be swapped for another.
PIXELFORMATDESCRIPTOR request(DWORD flags, BYTE depth) {
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | flags;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = 24;
    p.cDepthBits = depth;
    return p;
}

TEST(PixelFormatTest, ChosenFormatsMatchTheRequestAndDescribeThemselves) {
    HWND w = make_window("formats");
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    struct Case {
        DWORD flags;
        // Any non-zero value is satisfied by 16 bits or more, so a request for 32 may be answered
        // with a 24-bit buffer.
        BYTE depth;
    } cases[] = {
        {0, 0},
        {PFD_DOUBLEBUFFER, 0},
        {0, 32},
        {PFD_DOUBLEBUFFER, 32},
        {PFD_DOUBLEBUFFER, 16},
    };
    // With no record to fill, the call just gives the number of formats, which is also the highest
    // valid index.
    int count = DescribePixelFormat(dc, 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr);
    ASSERT_GT(count, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + "/" + std::to_string(c.depth));
        PIXELFORMATDESCRIPTOR want = request(c.flags, c.depth);
        int f = ChoosePixelFormat(dc, &want);
        ASSERT_GE(f, 1);
        ASSERT_LE(f, count);
        PIXELFORMATDESCRIPTOR got;
        // Garbage goes in first so that a field left unwritten is noticed: an untouched cRedBits
        // would read 171 instead of 8.
        std::memset(&got, 0xAB, sizeof got);
        ASSERT_EQ(DescribePixelFormat(dc, f, sizeof got, &got), count);
        EXPECT_EQ(got.nSize, 40);
        EXPECT_EQ(got.nVersion, 1);
        EXPECT_EQ(got.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL),
                  PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL);
        // Buffering must agree both ways: a request without the flag must not be given a
        // double-buffered format.
        EXPECT_EQ((got.dwFlags & PFD_DOUBLEBUFFER) != 0, (c.flags & PFD_DOUBLEBUFFER) != 0);
        EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(got.iLayerType, PFD_MAIN_PLANE);
        EXPECT_EQ(got.dwFlags & PFD_NEED_PALETTE, 0u);
        // The true-colour screen: 8 bits each, red highest.
        EXPECT_EQ(got.cColorBits, 24);
        EXPECT_EQ(got.cRedBits, 8);
        EXPECT_EQ(got.cGreenBits, 8);
        EXPECT_EQ(got.cBlueBits, 8);
        EXPECT_EQ(got.cRedShift, 16);
        EXPECT_EQ(got.cGreenShift, 8);
        EXPECT_EQ(got.cBlueShift, 0);
        // A depth buffer where one was asked for, and none where none was:
        // this screen offers both kinds with either buffering, though not all
        // on its default visual.
        if (c.depth)
            EXPECT_GE(got.cDepthBits, 16);
        else
            EXPECT_EQ(got.cDepthBits, 0);
    }
    PIXELFORMATDESCRIPTOR any;
    // Valid indices run from 1 to count, so these two calls sit just past either end.
    EXPECT_EQ(DescribePixelFormat(dc, 0, sizeof any, &any), 0);
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof any, &any), 0);
    // One byte too few, 39 for a 40-byte record, fails even though format 1 exists.
    EXPECT_EQ(DescribePixelFormat(dc, 1, sizeof any - 1, &any), 0);
    PIXELFORMATDESCRIPTOR index_colour = request(0, 0);
    index_colour.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(dc, &index_colour), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &index_colour), 0);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

TEST(PixelFormatTest, FormatIsSetOnceAndAContextDrawsIntoTheWindow) {
    harness::Desktop desktop(server());
    HWND w = make_window("context", 0, 0, 120, 80);
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context without a pixel format";
    PIXELFORMATDESCRIPTOR want = request(PFD_DOUBLEBUFFER, 32);
    int f = ChoosePixelFormat(dc, &want);
    ASSERT_TRUE(SetPixelFormat(dc, f, &want));
    EXPECT_EQ(GetPixelFormat(dc), f);
    PIXELFORMATDESCRIPTOR single = request(0, 0);
    int other = ChoosePixelFormat(dc, &single);
    // The formats have to differ, or the refusal below would say nothing about changing a format
    // already set.
    ASSERT_NE(other, f);
    EXPECT_FALSE(SetPixelFormat(dc, other, &single));
    EXPECT_EQ(GetPixelFormat(dc), f);
    // Another device context of the window sees the same format.
    HDC second = GetDC(w);
    EXPECT_EQ(GetPixelFormat(second), f);
    ReleaseDC(w, second);

    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    // Creating a context does not make it current; that takes wglMakeCurrent.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    ShowWindow(w, SW_SHOW);
    harness::WindowId x = desktop.find_window("context");
    // The format is double-buffered, so the red goes to the back buffer and reaches the window at
    // SwapBuffers.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    harness::Image shot = desktop.settled(x);
    ASSERT_FALSE(shot.empty());
    // The middle of the 120 by 80 client area.
    EXPECT_EQ(shot.at(60, 40), (harness::Rgb{255, 0, 0}));
    EXPECT_EQ(shot.width, 120);

    // Refused while the context is current, so dc stays valid; the same call gives 1 further down,
    // once the context is gone.
    EXPECT_EQ(ReleaseDC(w, dc), 0) << "the current context still draws on it";
    // Deleting the current context also unbinds it, which clears the current device context too.
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(SwapBuffers(nullptr));
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    DestroyWindow(w);
}

TEST(PixelFormatTest, DestroyingTheWindowOfTheCurrentContextUnbindsIt) {
    HWND w = make_window("short-lived");
    HDC dc = GetDC(w);
    PIXELFORMATDESCRIPTOR want = request(PFD_DOUBLEBUFFER, 0);
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &want), &want));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    // Neither the context nor dc is released first: destroying the window has to clear both
    // bindings by itself.
    DestroyWindow(w);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(SwapBuffers(dc)) << "the window's device contexts went with it";
    // The context outlives the window, so its handle still has to be deleted.
    EXPECT_TRUE(wglDeleteContext(rc));
}

} // namespace
