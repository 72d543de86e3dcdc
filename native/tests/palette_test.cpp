// Yulvenar's colour ramps and logical palette, checked against described
// pixel formats of several layouts and against the formats of real screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "harness/harness.h"
#include "screen_reading.h"
#include "yulvenar.h"

namespace {

// The ramp value that a field of `width` bits gives its value `k`, computed
// here from the definition: k * 255 / (2^n - 1), rounded.
int ramp(int k, int width)
{
    // Widths outside 1 to 3 have no ramp and give 0. Returning early also keeps the division below
    // from meeting a top of 0 when the width is 0.
    if (width < 1 || width > 3)
        return 0;
    // The largest value the field can hold. With width 3 it is 7, so k = 5 gives 5 * 255 / 7 =
    // 182.14, rounded to 182; with width 2 it is 3 and the steps are 0, 85, 170, 255.
    const int top = (1 << width) - 1;
    return static_cast<int>(std::lround(k * 255.0 / top));
}

int field(int index, int width, int shift)
{
    // The width is tested before it is used as a shift count, so a negative or oversized one gives
    // 0. Otherwise the field is moved down to bit 0 and masked: index 0x3d, width 3, shift 3 gives
    // 0x3d >> 3 = 7.
    return width < 1 || width > 3 ? 0 : (index >> shift) & ((1 << width) - 1);
}

// The brace lists in the tests follow this order. {8, 3, 0, 3, 3, 2, 6} means 8 bits in all, red
// in bits 0 to 2, green in bits 3 to 5 and blue in bits 6 and 7.
struct Layout {
    int colour_bits;
    int red_bits, red_shift, green_bits, green_shift, blue_bits, blue_shift;
};

// Builds a description by hand, so a layout can be tested whether or not the server's screen
// offers it. Members not set here, such as the alpha bits, stay 0 from the initialisation.
PIXELFORMATDESCRIPTOR described_format(const Layout &layout, DWORD flags)
{
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    format.nVersion = 1;
    format.dwFlags = flags;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = static_cast<BYTE>(layout.colour_bits);
    format.cRedBits = static_cast<BYTE>(layout.red_bits);
    format.cRedShift = static_cast<BYTE>(layout.red_shift);
    format.cGreenBits = static_cast<BYTE>(layout.green_bits);
    format.cGreenShift = static_cast<BYTE>(layout.green_shift);
    format.cBlueBits = static_cast<BYTE>(layout.blue_bits);
    format.cBlueShift = static_cast<BYTE>(layout.blue_shift);
    format.cDepthBits = 32;
    return format;
}

// PFD_NEED_PALETTE is the flag that matters here: FormatsWithoutPaletteNeedGetNone passes the same
// set without it and expects no palette.
const DWORD palette_flags =
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE;

std::vector<PALETTEENTRY> entries_of(HPALETTE palette)
{
    // With no buffer the call returns the number of entries, which sizes the vector for the second
    // call. A count of 0 skips that call and gives an empty vector.
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    if (!entries.empty())
        GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    return entries;
}

struct Colour {
    int r, g, b;
};

// The ASSERT stops a read past the end of the entries, but it leaves this helper alone: the
// calling test goes on to its next check.
void expect_entry(const std::vector<PALETTEENTRY> &entries, int index, Colour want)
{
    ASSERT_LT(static_cast<size_t>(index), entries.size());
    const PALETTEENTRY &e = entries[index];
    EXPECT_EQ(e.peRed, want.r) << "entry " << index;
    EXPECT_EQ(e.peGreen, want.g) << "entry " << index;
    EXPECT_EQ(e.peBlue, want.b) << "entry " << index;
    EXPECT_EQ(e.peFlags, 0) << "entry " << index;
}

Colour ramp_colour(int index, const Layout &l)
{
    // Cuts the index into its three fields and expands each by its own width. In the 3-3-2 layout
    // 173 is binary 10 101 101, so blue is 2, green 5 and red 5, which gives (182, 182, 170).
    return {ramp(field(index, l.red_bits, l.red_shift), l.red_bits),
            ramp(field(index, l.green_bits, l.green_shift), l.green_bits),
            ramp(field(index, l.blue_bits, l.blue_shift), l.blue_bits)};
}

// A hidden window on a private server with a device context to select
// palettes into; the palette state starts empty in every test.
class YulvenarPalette : public ::testing::Test {
protected:
    // The server is a member, so it is already built when the body asks for its display name.
    // DISPLAY has to be replaced before SetUp makes the first window calls.
    explicit YulvenarPalette(int depth = 24) : server_(options(depth))
    {
        setenv("DISPLAY", server_.display_name().c_str(), 1);
    }

    // Static because it runs in the constructor's initialiser list, before the fixture's own
    // members exist.
    static harness::Xvfb::Options options(int depth)
    {
        harness::Xvfb::Options o;
        o.width = 640;
        o.height = 480;
        o.depth = depth;
        return o;
    }

    void SetUp() override
    {
        // These two variables live outside the fixture, so a value left by an earlier test in the
        // same process would otherwise still be there.
        window_palette = nullptr;
        previous_palette = nullptr;
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "PaletteTest";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_ = CreateWindowExA(0, "PaletteTest", "palette test", WS_OVERLAPPEDWINDOW, 0, 0,
                                  200, 200, nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        dc_ = GetDC(window_);
        ASSERT_NE(dc_, nullptr);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT in SetUp failed, so the window or the
        // context may still be null. The context is released first because it belongs to the
        // window.
        if (dc_ != nullptr)
            ReleaseDC(window_, dc_);
        if (window_ != nullptr)
            DestroyWindow(window_);
    }

    // The server outlives the window: TearDown destroys the window before the fixture's members
    // are destroyed.
    harness::Xvfb server_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// A window that notes the palette messages it gets.
std::vector<std::pair<HWND, WPARAM>> palette_changes;
// A window procedure has no link to the running test, so it notes messages in these globals. A
// test clears the list it reads just before the step it watches.
std::vector<HWND> palette_queries;

// Stores the receiving window first and the message's wparam second, which for WM_PALETTECHANGED
// is the window whose palette caused the change. Noted messages still go on to the default
// handling.
LRESULT CALLBACK listening_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PALETTECHANGED)
        palette_changes.emplace_back(window, wparam);
    if (message == WM_QUERYNEWPALETTE)
        palette_queries.push_back(window);
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_listener(const char *title)
{
    // A class name can be registered once per process, while one test makes two listeners. A
    // failed registration leaves the flag false, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = listening_proc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "Listener";
        registered = RegisterClassA(&window_class) != 0;
    }
    return CreateWindowExA(0, "Listener", title, WS_OVERLAPPEDWINDOW, 0, 0, 120, 100, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

} // namespace

// Compares the tables with values worked out by ramp. The 3-bit table, for instance, has to hold
// 0, 36, 73, 109, 146, 182, 219 and 255.
TEST(YulvenarColourRamps, FollowTheirDefinition)
{
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(expand_1bit[k], ramp(k, 1)) << k;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(expand_2bit[k], ramp(k, 2)) << k;
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(expand_3bit[k], ramp(k, 3)) << k;
}

TEST(YulvenarExpandColourComponent, TakesTheFieldAndItsRamp)
{
    struct Case {
        int index, width, shift, want;
    };
    // The wanted values are written out rather than computed by ramp and field, so they also stand
    // apart from those helpers. For example 0x80 >> 6 is 2, and 2 * 255 / 3 is 170.
    const Case cases[] = {
        {1, 1, 0, 255},   {2, 1, 0, 0},        // a 1-bit field reads bit 0 only
        {0x0c, 2, 2, 255}, {0x04, 2, 2, 85},   // a 2-bit field above two others
        {0x40, 2, 6, 85}, {0x80, 2, 6, 170}, {0xff, 2, 6, 255},
        {5, 3, 0, 182},   {0x3d, 3, 3, 255}, {0x1f, 3, 3, 109}, // 0x1f >> 3 is 3
        {0xff, 0, 0, 0},  {0xff, 4, 0, 0},  {0xff, 5, 2, 0}, {0xff, 8, 0, 0},
        {0xff, -1, 0, 0}, // nonsense widths give 0 too
    };
    for (const Case &c : cases) {
        EXPECT_EQ(expand_colour_component(c.index, c.width, c.shift), c.want)
            << "index " << c.index << " width " << c.width << " shift " << c.shift;
    }
}

TEST(YulvenarPixelFormatRequest, AsksForWhatTheViewerDraws)
{
    const PIXELFORMATDESCRIPTOR &f = window_pixel_format;
    EXPECT_EQ(sizeof(PIXELFORMATDESCRIPTOR), 40u);
    EXPECT_EQ(f.nSize, 40);
    EXPECT_EQ(f.nVersion, 1);
    // The sum of PFD_DOUBLEBUFFER (0x01), PFD_DRAW_TO_WINDOW (0x04) and PFD_SUPPORT_OPENGL (0x20).
    EXPECT_EQ(f.dwFlags, 0x25u);
    EXPECT_EQ(f.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(f.cColorBits, 24);
    EXPECT_EQ(f.cDepthBits, 32);
    // The four members are unsigned bytes added as int, so the sum is 0 exactly when each of them
    // is 0.
    EXPECT_EQ(f.cAlphaBits + f.cAccumBits + f.cStencilBits + f.cAuxBuffers, 0);
    EXPECT_EQ(f.iLayerType, PFD_MAIN_PLANE);
}

TEST_F(YulvenarPalette, ThreeThreeTwoFormatGetsRampsAndReservedColours)
{
    const Layout layout = {8, 3, 0, 3, 3, 2, 6};
    // Has to be read before the call, which selects the new palette; previous_palette must then
    // hold this handle, so that the old selection can be put back.
    HPALETTE before = winapi_selected_palette(dc_);
    create_described_palette(dc_, described_format(layout, palette_flags));
    ASSERT_NE(window_palette, nullptr);
    EXPECT_EQ(previous_palette, before);
    EXPECT_EQ(winapi_selected_palette(dc_), window_palette);

    const std::vector<PALETTEENTRY> entries = entries_of(window_palette);
    ASSERT_EQ(entries.size(), 256u);
    // Full fields give the pure colours: 7 is red 7, 56 is 7 << 3 for green, and 192 is 3 << 6 for
    // blue. Entry 173 differs from its ramp colour because its slot is reserved.
    expect_entry(entries, 0, {0, 0, 0});
    expect_entry(entries, 7, {255, 0, 0});
    expect_entry(entries, 56, {0, 255, 0});
    expect_entry(entries, 192, {0, 0, 255});
    expect_entry(entries, 255, {255, 255, 255});
    expect_entry(entries, 173, {192, 192, 192});

    // The twelve slots where a fixed colour replaces a ramp colour close to it. Slot 3 would be
    // (109, 0, 0) by the ramps and holds (128, 0, 0); slot 91 would be (109, 109, 85) and holds
    // (128, 128, 128).
    const struct {
        int slot;
        Colour colour;
    } reserved[] = {
        {3, {128, 0, 0}},       {24, {0, 128, 0}},      {27, {128, 128, 0}},
        {64, {0, 0, 128}},      {67, {128, 0, 128}},    {88, {0, 128, 128}},
        {173, {192, 192, 192}}, {181, {192, 220, 192}}, {236, {166, 202, 240}},
        {247, {255, 251, 240}}, {164, {160, 160, 164}}, {91, {128, 128, 128}},
    };
    std::vector<bool> is_reserved(256, false);
    for (const auto &r : reserved) {
        expect_entry(entries, r.slot, r.colour);
        is_reserved[r.slot] = true;
    }
    // The other 244 entries must keep their ramp colours, so a reserved colour written to a wrong
    // slot shows up here.
    for (int i = 0; i < 256; ++i) {
        if (!is_reserved[i])
            expect_entry(entries, i, ramp_colour(i, layout));
    }
}

TEST_F(YulvenarPalette, OtherLayoutsKeepPureRamps)
{
    // One of the seven conditions of the 3-3-2 layout broken at a time, and
    // an 8-bit layout with the fields the other way round.
    const Layout layouts[] = {
        {8, 3, 5, 3, 2, 2, 0}, // blue low, red high
        {8, 3, 1, 3, 3, 2, 6}, {8, 3, 0, 3, 2, 2, 6}, {8, 3, 0, 3, 3, 2, 5},
        {8, 2, 0, 3, 3, 2, 6}, {8, 3, 0, 2, 3, 2, 6}, {8, 3, 0, 3, 3, 3, 6},
        {7, 3, 0, 3, 3, 1, 6},
    };
    for (const Layout &layout : layouts) {
        // Cleared so that a call which makes nothing cannot pass with the palette of the layout
        // before.
        window_palette = nullptr;
        create_described_palette(dc_, described_format(layout, palette_flags));
        ASSERT_NE(window_palette, nullptr);
        const std::vector<PALETTEENTRY> entries = entries_of(window_palette);
        // The size follows the colour bits and not the sum of the fields: 256 entries for 8 bits,
        // 128 for the 7-bit layout.
        ASSERT_EQ(entries.size(), static_cast<size_t>(1) << layout.colour_bits);
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "layout bits " << layout.colour_bits << " red "
                                            << layout.red_bits << "@" << layout.red_shift
                                            << " blue " << layout.blue_bits << "@"
                                            << layout.blue_shift);
            // No entry may take a reserved colour here. With red high and blue low, entry 173 has
            // red 5, green 3 and blue 1, so it must be (182, 109, 85) and not the grey (192, 192,
            // 192).
            expect_entry(entries, static_cast<int>(i), ramp_colour(static_cast<int>(i), layout));
        }
    }
}

TEST_F(YulvenarPalette, FieldWidthsPickTheirRampOrGiveZero)
{
    struct Case {
        Layout layout;
        const char *what;
    };
    const Case cases[] = {
        {{6, 1, 0, 2, 1, 3, 3}, "fields of 1, 2 and 3 bits"},
        {{8, 4, 0, 0, 4, 4, 4}, "fields of 4, 0 and 4 bits"},
        {{8, 0, 0, 8, 0, 5, 3}, "fields of 0, 8 and 5 bits"},
    };
    // In the first case entry 43 (binary 101 01 1) has red 1, green 1 and blue 5, giving (255, 85,
    // 182). In the other two no field is 1 to 3 bits wide, so the palette still has 256 entries
    // but they are black.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window_palette = nullptr;
        create_described_palette(dc_, described_format(c.layout, palette_flags));
        const std::vector<PALETTEENTRY> entries = entries_of(window_palette);
        ASSERT_EQ(entries.size(), static_cast<size_t>(1) << c.layout.colour_bits);
        for (size_t i = 0; i < entries.size(); ++i)
            expect_entry(entries, static_cast<int>(i), ramp_colour(static_cast<int>(i), c.layout));
    }
}

TEST_F(YulvenarPalette, FormatsWithoutPaletteNeedGetNone)
{
    const Layout layouts[] = {
        {16, 5, 11, 6, 5, 5, 0},
        {24, 8, 16, 8, 8, 8, 0},
        {32, 8, 16, 8, 8, 8, 0},
        {8, 3, 0, 3, 3, 2, 6}, // even a 3-3-2 layout, when the flag is absent
    };
    HPALETTE before = winapi_selected_palette(dc_);
    // window_palette is null from SetUp and is not reset between layouts, so a palette made for
    // one of them would fail the checks from that layout on.
    for (const Layout &layout : layouts) {
        create_described_palette(dc_, described_format(
                                          layout, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                                                      PFD_DOUBLEBUFFER));
        EXPECT_EQ(window_palette, nullptr) << layout.colour_bits << " bits";
        EXPECT_EQ(previous_palette, nullptr) << layout.colour_bits << " bits";
        EXPECT_EQ(winapi_selected_palette(dc_), before) << layout.colour_bits << " bits";
    }
}

TEST_F(YulvenarPalette, FormatTooWideForAPaletteGetsNone)
{
    // palNumEntries cannot count 2^16 entries or more.
    const Layout layouts[] = {{16, 3, 0, 3, 3, 2, 6}, {24, 3, 0, 3, 3, 2, 6}, {255, 3, 0, 3, 3, 2, 6}};
    // 255 is the largest count cColorBits can hold. Shifting a 32-bit integer that far is
    // undefined, so the width has to be judged before a size is computed from it.
    for (const Layout &layout : layouts) {
        create_described_palette(dc_, described_format(layout, palette_flags));
        EXPECT_EQ(window_palette, nullptr) << layout.colour_bits << " bits";
    }
}

// A window whose format was set before cannot take another: the choice
// reports that in its own box, waits for OK and makes no palette.
TEST_F(YulvenarPalette, FormatThatCannotBeSetIsReportedAndGivesNoPalette)
{
    // Asking without double buffering is meant to lead to another format than the viewer's own
    // request. The ASSERTs make sure the two numbers differ, since the test rests on a conflict
    // between them.
    PIXELFORMATDESCRIPTOR single = window_pixel_format;
    single.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    const int taken = ChoosePixelFormat(dc_, &single);
    ASSERT_NE(taken, 0);
    ASSERT_NE(taken, ChoosePixelFormat(dc_, &window_pixel_format));
    ASSERT_TRUE(SetPixelFormat(dc_, taken, &single));

    bool box_found = false, text_shown = false;
    // choose_window_pixel_format does not return until its box is answered, so the key press has
    // to come from a second thread, which opens its own Desktop.
    std::thread user([&] {
        harness::Desktop desktop(server_);
        const harness::WindowId box = desktop.find_window("Error");
        box_found = box != 0;
        if (!box_found)
            return;
        // The box paints itself once it is shown: look until the text is there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The assignment inside the condition keeps the last result in text_shown. The loop ends
        // when the text is found or after five seconds, and Return is pressed in both cases so
        // that the main thread is not left waiting.
        while (!(text_shown = screen::contains_text(server_, screen::capture_whole(server_, box),
                                                    "SetPixelFormat failed",
                                                    "IPAGothic:pixelsize=14:antialias=false")) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        desktop.focus(box);
        desktop.key("Return");
    });
    EXPECT_EQ(choose_window_pixel_format(dc_), 0);
    // The thread writes box_found and text_shown without a lock; they may be read only after this
    // join.
    user.join();
    EXPECT_TRUE(box_found) << "no box titled \"Error\"";
    EXPECT_TRUE(text_shown);
    // The refused request must leave the format set earlier in place.
    EXPECT_EQ(GetPixelFormat(dc_), taken);
    EXPECT_EQ(window_palette, nullptr);
    EXPECT_EQ(previous_palette, nullptr);
}

// The formats that real screens of 16 and 24 bits offer need no palette: the
// whole choice sets the format and makes none.
class YulvenarTrueColourScreen : public YulvenarPalette, public ::testing::WithParamInterface<int> {
protected:
    // GetParam is static and GoogleTest sets the parameter before it builds the fixture, so the
    // value can already serve as the base class's screen depth.
    YulvenarTrueColourScreen() : YulvenarPalette(GetParam()) {}
};

TEST_P(YulvenarTrueColourScreen, ChoiceSetsTheFormatAndMakesNoPalette)
{
    EXPECT_EQ(choose_window_pixel_format(dc_), 1);
    EXPECT_NE(GetPixelFormat(dc_), 0);
    PIXELFORMATDESCRIPTOR format = {};
    // Reads back the format that was really set, to show that the missing palette comes from the
    // absent flag and not from a choice that failed.
    ASSERT_NE(DescribePixelFormat(dc_, GetPixelFormat(dc_), sizeof format, &format), 0);
    EXPECT_EQ(format.dwFlags & PFD_NEED_PALETTE, 0u);
    EXPECT_EQ(window_palette, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, YulvenarTrueColourScreen, ::testing::Values(16, 24));

// A real 8-bit palette screen: the format that the layer describes for the
// window is a 3-3-2 palette format (it has no OpenGL), and the palette made
// from that description is the 3-3-2 one.
class YulvenarPaletteScreen : public YulvenarPalette {
protected:
    YulvenarPaletteScreen() : YulvenarPalette(8) {}
};

TEST_F(YulvenarPaletteScreen, WindowPaletteFollowsTheDescribedFormat)
{
    EXPECT_EQ(ChoosePixelFormat(dc_, &window_pixel_format), 0) << "no OpenGL on this screen";

    PIXELFORMATDESCRIPTOR format = {};
    // Without a buffer the call returns the highest format number. Formats count from 1, which
    // leaves 0 free to mean that none was found.
    const int count = DescribePixelFormat(dc_, 1, sizeof format, nullptr);
    int palette_format = 0;
    // The loop stops at the first palette format, so `format` still holds its description for the
    // checks below and for SetPixelFormat.
    for (int i = 1; i <= count && palette_format == 0; ++i) {
        ASSERT_EQ(DescribePixelFormat(dc_, i, sizeof format, &format), count);
        if (format.dwFlags & PFD_NEED_PALETTE)
            palette_format = i;
    }
    ASSERT_NE(palette_format, 0) << "no palette format described";
    EXPECT_TRUE(format.dwFlags & PFD_DRAW_TO_WINDOW);
    EXPECT_FALSE(format.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(format.cColorBits, 8);
    EXPECT_EQ(format.cRedBits, 3);
    EXPECT_EQ(format.cRedShift, 0);
    EXPECT_EQ(format.cGreenBits, 3);
    EXPECT_EQ(format.cGreenShift, 3);
    EXPECT_EQ(format.cBlueBits, 2);
    EXPECT_EQ(format.cBlueShift, 6);

    ASSERT_TRUE(SetPixelFormat(dc_, palette_format, &format));
    EXPECT_EQ(wglCreateContext(dc_), nullptr) << "a palette format has no OpenGL";
    HPALETTE before = winapi_selected_palette(dc_);
    // This call gets the device context and no description, so the format has to be set on the
    // context beforehand.
    create_window_palette(dc_);
    ASSERT_NE(window_palette, nullptr);
    EXPECT_EQ(previous_palette, before);
    EXPECT_EQ(winapi_selected_palette(dc_), window_palette);
    const std::vector<PALETTEENTRY> entries = entries_of(window_palette);
    ASSERT_EQ(entries.size(), 256u);
    expect_entry(entries, 7, {255, 0, 0});
    expect_entry(entries, 173, {192, 192, 192});
    expect_entry(entries, 255, {255, 255, 255});
    EXPECT_EQ(RealizePalette(dc_), 0u) << "realised already: nothing more changes";

    // Realised: the screen's colour table, which held hardly more than black
    // and white, now holds the palette's colours, reserved ones among them
    // (the last few entries may find the table full and take the nearest).
    Display *display = XOpenDisplay(server_.display_name().c_str());
    // A separate connection reads the colour table from the X server itself, independent of what
    // the window layer reports.
    ASSERT_NE(display, nullptr);
    std::vector<XColor> table(256);
    // XQueryColors looks up the pixel number found in each element, so the numbers must be filled
    // in before the call.
    for (size_t i = 0; i < table.size(); ++i)
        table[i].pixel = i;
    XQueryColors(display, DefaultColormap(display, DefaultScreen(display)), table.data(), 256);
    XCloseDisplay(display);
    auto in_table = [&](Colour c) {
        for (const XColor &x : table) {
            // X colour channels have 16 bits and palette channels 8, so the high bytes are
            // compared: 0xc0c0 >> 8 is 0xc0, which is 192.
            if (x.red >> 8 == c.r && x.green >> 8 == c.g && x.blue >> 8 == c.b)
                return true;
        }
        return false;
    };
    // Three reserved colours and one from the ramps: (36, 73, 170) is red 1, green 2 and blue 2,
    // which is entry 1 + 16 + 128 = 145.
    for (Colour c : {Colour{192, 192, 192}, Colour{160, 160, 164}, Colour{192, 220, 192},
                     Colour{36, 73, 170}})
        EXPECT_TRUE(in_table(c)) << c.r << ", " << c.g << ", " << c.b;
}

TEST_F(YulvenarPaletteScreen, ANewlyRealisedPaletteIsAnnouncedToEveryWindow)
{
    HWND first = make_listener("first");
    HWND second = make_listener("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HDC dc = GetDC(first);
    PIXELFORMATDESCRIPTOR format = {};
    int palette_format = 0;
    const int count = DescribePixelFormat(dc, 1, sizeof format, nullptr);
    for (int i = 1; i <= count && palette_format == 0; ++i) {
        DescribePixelFormat(dc, i, sizeof format, &format);
        if (format.dwFlags & PFD_NEED_PALETTE)
            palette_format = i;
    }
    ASSERT_NE(palette_format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, palette_format, &format));

    // Drops what the listeners noted while they were being made, so that the entries found below
    // come from this palette.
    palette_changes.clear();
    create_window_palette(dc);
    ASSERT_NE(window_palette, nullptr);
    // Both pairs carry `first` as the cause, since the palette is realised on its context; the
    // receivers differ. The list is searched because the order of delivery is not part of the
    // check.
    const std::pair<HWND, WPARAM> told_first{first, reinterpret_cast<WPARAM>(first)};
    const std::pair<HWND, WPARAM> told_second{second, reinterpret_cast<WPARAM>(first)};
    EXPECT_NE(std::find(palette_changes.begin(), palette_changes.end(), told_first),
              palette_changes.end());
    EXPECT_NE(std::find(palette_changes.begin(), palette_changes.end(), told_second),
              palette_changes.end());

    // Realised again, nothing changes and nobody hears of it.
    palette_changes.clear();
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_TRUE(palette_changes.empty());
    ReleaseDC(first, dc);
}

TEST_F(YulvenarPalette, AWindowComingToTheFrontIsAskedToRealiseItsPalette)
{
    HWND listener = make_listener("listener");
    ASSERT_NE(listener, nullptr);
    // Emptied before the window is shown, so that a query noted earlier cannot satisfy the test.
    palette_queries.clear();
    ShowWindow(listener, SW_SHOW);
    // Up to 100 rounds with a 10 ms sleep allow about a second for the query to arrive. The
    // messages have to be dispatched here, as nothing else in the test runs a message loop for the
    // listener.
    for (int i = 0; i < 100 && palette_queries.empty(); ++i) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (palette_queries.empty())
            Sleep(10);
    }
    // Must be an ASSERT: calling front() on an empty vector is undefined.
    ASSERT_FALSE(palette_queries.empty());
    EXPECT_EQ(palette_queries.front(), listener);
}
