// Yulvenar's window procedure taken message by message, on a window of its
// own class made on a private server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "harness/harness.h"
#include "joints.h"
#include "yulvenar.h"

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
    // A palette as a 3-3-2 display would have made it.
    PIXELFORMATDESCRIPTOR format = {};
    format.dwFlags = PFD_NEED_PALETTE;
    format.cColorBits = 8;
    format.cRedBits = 3;
    format.cGreenBits = 3;
    format.cGreenShift = 3;
    format.cBlueBits = 2;
    format.cBlueShift = 6;
    create_described_palette(wglGetCurrentDC(), format);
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
