// Yulvenar's window procedure taken message by message, on a window of its
// own class made on a private server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "harness/harness.h"
#include "joints.h"
#include "yulvenar.h"

#include <GL/gl.h>

namespace {

class YulvenarWindowProcedure : public ::testing::Test {
protected:
    YulvenarWindowProcedure()
    {
        setenv("DISPLAY", server_.display_name().c_str(), 1);
        // The scene set-up reads robot.dat from the working folder.
        EXPECT_EQ(chdir(harness::source_dir().c_str()), 0);
    }

    void SetUp() override
    {
        window_palette = nullptr;
        previous_palette = nullptr;
        window_ = create_main_window(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(wglGetCurrentContext(), nullptr);
    }

    void TearDown() override
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
    }

    // Takes every message waiting, as the loop would, but keeps back the
    // given message; whether it was among them for the window.
    bool drain_for(UINT wanted)
    {
        bool seen = false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == wanted && message.hwnd == window_)
                seen = true;
            else
                DispatchMessageA(&message);
        }
        return seen;
    }

    // The palette a 3-3-2 display would have made for the window.
    static void make_palette_of_a_332_display()
    {
        PIXELFORMATDESCRIPTOR format = {};
        format.dwFlags = PFD_NEED_PALETTE;
        format.cColorBits = 8;
        format.cRedBits = 3;
        format.cGreenBits = 3;
        format.cGreenShift = 3;
        format.cBlueBits = 2;
        format.cBlueShift = 6;
        create_described_palette(wglGetCurrentDC(), format);
    }

    harness::Xvfb server_;
    HWND window_ = nullptr;
};

} // namespace

TEST_F(YulvenarWindowProcedure, LeftArrowTurnsJointOneDownToZeroAgain)
{
    drain_for(WM_NULL);
    for (int press = 1; press <= 36; ++press) {
        EXPECT_EQ(robot_window_proc(window_, WM_KEYDOWN, VK_LEFT, 1), 1);
        const int expected = press < 36 ? -10 * press : 0;
        EXPECT_EQ(joint1_angle, expected) << "press " << press;
        EXPECT_LE(joint1_angle, 0);
        EXPECT_EQ(joint2_angle, 0);
        EXPECT_EQ(joint3_angle, 0);
    }
}

TEST_F(YulvenarWindowProcedure, OtherKeysAreSwallowedAndChangeNothing)
{
    for (WPARAM key : {WPARAM(VK_RIGHT), WPARAM(VK_UP), WPARAM(VK_DOWN), WPARAM(VK_ESCAPE),
                       WPARAM('A'), WPARAM('Y'), WPARAM(VK_SPACE), WPARAM(VK_F4)}) {
        EXPECT_EQ(robot_window_proc(window_, WM_KEYDOWN, key, 1), 1) << key;
        EXPECT_EQ(joint1_angle, 0) << key;
        EXPECT_EQ(joint2_angle, 0) << key;
        EXPECT_EQ(joint3_angle, 0) << key;
    }
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(YulvenarWindowProcedure, MenuCommandExitPostsACloseAndOthersDoNothing)
{
    const struct {
        WPARAM wparam;
        int result;
    } cases[] = {
        {MAKEWPARAM(40001, 0), 1},
        {MAKEWPARAM(40001, 1), 1}, // the notification code is not read
        {MAKEWPARAM(40002, 0), 0},
        {MAKEWPARAM(0, 40001), 0},
        {0, 0},
    };
    for (const auto &c : cases) {
        drain_for(WM_NULL);
        EXPECT_EQ(on_menu_command(window_, c.wparam, 12345), c.result) << c.wparam;
        EXPECT_EQ(drain_for(WM_CLOSE), c.result == 1) << c.wparam;
        EXPECT_TRUE(IsWindow(window_)) << "the close waits for the loop";
    }
    // Through the window procedure the same.
    drain_for(WM_NULL);
    EXPECT_EQ(robot_window_proc(window_, WM_COMMAND, MAKEWPARAM(40002, 0), 0), 0);
    EXPECT_FALSE(drain_for(WM_CLOSE));
    EXPECT_EQ(robot_window_proc(window_, WM_COMMAND, MAKEWPARAM(40001, 0), 0), 1);
    EXPECT_TRUE(drain_for(WM_CLOSE));
}

TEST_F(YulvenarWindowProcedure, CloseReleasesTheContextAndQuits)
{
    drain_for(WM_NULL);
    EXPECT_EQ(robot_window_proc(window_, WM_CLOSE, 0, 0), 1);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(YulvenarWindowProcedure, ReleasingTheContextDeletesItAndGivesBackItsDeviceContext)
{
    const HGLRC context = wglGetCurrentContext();
    const HDC dc = wglGetCurrentDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(WindowFromDC(dc), window_);
    release_rendering_context(window_);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // Both handles are gone, not merely unbound: neither can be used again.
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(ReleaseDC(window_, dc), 0);
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    // The window itself stays, and its destruction then has nothing left to free.
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(DestroyWindow(window_));
}

TEST_F(YulvenarWindowProcedure, NoPaletteOnATrueColourScreen)
{
    EXPECT_EQ(window_palette, nullptr);
    EXPECT_EQ(robot_window_proc(window_, WM_QUERYNEWPALETTE, 0, 0), 0);
    EXPECT_EQ(robot_window_proc(window_, WM_PALETTECHANGED, 0, 0), 1);
    EXPECT_EQ(previous_palette, nullptr);
}

TEST_F(YulvenarWindowProcedure, PaletteChangedByThisWindowIsIgnored)
{
    make_palette_of_a_332_display();
    ASSERT_NE(window_palette, nullptr);

    previous_palette = nullptr;
    EXPECT_EQ(robot_window_proc(window_, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window_), 0), 1);
    EXPECT_EQ(previous_palette, nullptr) << "nothing was selected";

    // Another window's change realises the palette in the background.
    WNDCLASSA plain = {};
    plain.lpfnWndProc = DefWindowProcA;
    plain.hInstance = GetModuleHandleA(nullptr);
    plain.lpszClassName = "Other";
    ASSERT_NE(RegisterClassA(&plain), 0);
    HWND other = CreateWindowExA(0, "Other", "other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                 nullptr, plain.hInstance, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(robot_window_proc(window_, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), 0), 1);
    EXPECT_NE(previous_palette, nullptr);

    previous_palette = nullptr;
    EXPECT_EQ(robot_window_proc(window_, WM_QUERYNEWPALETTE, 0, 0), 1);
    EXPECT_NE(previous_palette, nullptr);
}

TEST_F(YulvenarWindowProcedure, LightsArePlacedBeforeTheCameraIsSet)
{
    // The scene set-up ran on the new context before any size handling, so
    // the lights stand where they were given, in eye coordinates; the camera
    // came after them, for the client area.
    const struct {
        GLenum light;
        float position[4];
    } lights[] = {
        {GL_LIGHT0, {0.0f, 0.0f, 1.0f, 0.0f}},
        {GL_LIGHT1, {100.0f, 100.0f, 0.0f, 1.0f}},
    };
    for (const auto &l : lights) {
        float position[4] = {};
        glGetLightfv(l.light, GL_POSITION, position);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(position[i], l.position[i]) << "light " << l.light - GL_LIGHT0
                                                        << " coordinate " << i;
    }
    RECT client;
    ASSERT_TRUE(GetClientRect(window_, &client));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], client.right);
    EXPECT_EQ(viewport[3], client.bottom);
    float modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_NE(modelview[14], 0.0f) << "the camera is set";
}

// The foreground realisation paints the scene before it returns; the
// background one only remaps the pixels already there.
TEST_F(YulvenarWindowProcedure, OnlyTheForegroundRealisationRepaints)
{
    make_palette_of_a_332_display();
    ASSERT_NE(window_palette, nullptr);
    drain_for(WM_NULL);

    const HWND other = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));
    const struct {
        UINT message;
        WPARAM wparam;
        float clear[3];
        bool repainted;
    } cases[] = {
        {WM_QUERYNEWPALETTE, 0, {0.0f, 0.0f, 1.0f}, true},
        {WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other), {1.0f, 0.0f, 0.0f}, false},
        {WM_QUERYNEWPALETTE, 0, {0.0f, 1.0f, 0.0f}, true},
    };
    // A corner of the client area, as the screen shows it, holds the clear
    // colour of the last paint.
    harness::Desktop desktop(server_);
    const harness::WindowId shown_window =
        desktop.find_window("OpenGL Ambrevoth Windows NT \xe7\x89\x88");
    ASSERT_NE(shown_window, 0u);
    for (const auto &c : cases) {
        const harness::Rgb before = desktop.settled(shown_window).at(1, 1);
        glClearColor(c.clear[0], c.clear[1], c.clear[2], 1.0f);
        EXPECT_EQ(robot_window_proc(window_, c.message, c.wparam, 0), 1) << c.message;
        const harness::Rgb painted = {static_cast<std::uint8_t>(c.clear[0] * 255),
                                      static_cast<std::uint8_t>(c.clear[1] * 255),
                                      static_cast<std::uint8_t>(c.clear[2] * 255)};
        // The paint went out on this process's own connection: the server
        // may answer the desktop's reads before it has drawn it.
        const harness::Image seen =
            c.repainted ? desktop.wait_for(shown_window,
                                           [&](const harness::Image &image) {
                                               return !image.empty() && image.at(1, 1) == painted;
                                           },
                                           5.0)
                        : desktop.settled(shown_window);
        ASSERT_FALSE(seen.empty());
        const harness::Rgb after = seen.at(1, 1);
        EXPECT_EQ(after, c.repainted ? painted : before)
            << "message " << c.message << ": " << harness::to_string(after);
        RECT update;
        EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE)) << "nothing left to paint";
    }
}

// When the class cannot be registered (its name is taken), no window is made
// and the entry point ends with 0 at once.
TEST(YulvenarEntryPoint, ClassThatCannotBeRegisteredEndsWithZero)
{
    harness::Xvfb server;
    setenv("DISPLAY", server.display_name().c_str(), 1);
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "YULVENAR";
    ASSERT_NE(RegisterClassA(&taken), 0);
    char command_line[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "no window, no context";
}
