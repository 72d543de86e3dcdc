// Windows on the X server as window managers and users see them: place,
// size, title and class; real key and button events through XTest arriving
// as key, character and mouse messages; size changes, minimising, exposure
// and close requests.
#include "winapi_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <X11/Xlib.h>
#include <unistd.h>

using namespace winapi_test;

namespace {

// Plays user and window manager against windows of the layer and checks the messages that come
// out. A Desktop object injects keys, buttons, focus changes and size changes into the X server;
// pump_until then dispatches until the expected message is in the shared log, and the test reads
// it back from there. Most tests begin with a helper that shows and focuses a window and empties
// the log, so that what follows stems from their own steps. That a message does not come is
// checked by pumping for a fixed time and finding none.
const DWORD previous_state_bit = 1u << 30;
// Clear in the lParam of a key press and set in that of a release.
const DWORD transition_bit = 1u << 31;
// Tells the separate navigation keys from those on the keypad: Left and KP_Left both give VK_LEFT,
// but the bit is expected for Left alone.
const DWORD extended_bit = 1u << 24;

struct Shown {
    HWND window = nullptr;
    harness::WindowId x_window = 0;
};

// The order matters: the window has to be shown before the desktop looks it up by title, and
// focusing needs the X window found there. The caller owns the window and destroys it.
Shown show(harness::Desktop &desktop, const char *title, int x = 0, int y = 0, int width = 200,
           int height = 150) {
    Shown s;
    s.window = make_window(title, x, y, width, height);
    ShowWindow(s.window, SW_SHOW);
    s.x_window = desktop.find_window(title);
    desktop.focus(s.x_window);
    // This condition never holds, so the pump runs its full 0.2 seconds and takes in the messages
    // of showing and focusing before the log is emptied.
    pump_until([] { return false; }, 0.2);
    clear_received();
    return s;
}

bool has(UINT message) { return !received_of(message).empty(); }

// The key flags fill the low 32 bits of the pointer-sized lParam; as an unsigned value, bit 31 can
// be tested without a sign getting in the way.
DWORD bits(const Received &r) { return static_cast<DWORD>(r.lParam); }

TEST(WindowPlaceTest, ShownWindowHasItsPlaceClientSizeTitleAndClass) {
    harness::Desktop desktop(server());
    // Earlier tests leave their messages in the log, and a stray WM_SIZE would spoil the count of
    // one below.
    clear_received();
    HWND w = make_window("Placed Window", 30, 40, 200, 150);
    ASSERT_NE(w, nullptr);
    // The result is the visibility before the call: false here, true when the same call is made
    // again below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    // The first show sends the client size before it returns.
    auto sizes = received_of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(sizes[0].lParam), 200);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 150);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));

    harness::WindowId x = desktop.find_window("Placed Window");
    ASSERT_NE(x, 0u);
    harness::Geometry g = desktop.geometry(x);
    EXPECT_EQ(g.x, 30);
    EXPECT_EQ(g.y, 40);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 150);
    EXPECT_EQ(desktop.text_property(x, "WM_NAME"), "Placed Window");
    EXPECT_EQ(desktop.text_property(x, "_NET_WM_NAME"), "Placed Window");
    auto cls = desktop.window_class(x);
    EXPECT_EQ(cls[0], "winapi_test");
    // The second string is the class name that make_window registers.
    EXPECT_EQ(cls[1], "WinapiTestWindow");
    RECT r;
    // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 150);

    // The server takes our requests and the desktop's in its own order, so
    // what the desktop sees is waited for, not read once.
    SetWindowTextA(w, "Renamed");
    EXPECT_TRUE(pump_until([&] { return desktop.text_property(x, "_NET_WM_NAME") == "Renamed"; }));
    DestroyWindow(w);
    EXPECT_TRUE(desktop.gone(x));
}

TEST(KeyboardTest, KeysGiveVirtualKeysAndTypedCharactersCaseKept) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "keys");
    const bool off = false, on = true;
    struct Case {
        const char *key;
        std::vector<std::string> modifiers;
        bool num_lock;
        int vk;
        int character; // -1: the key types none
        bool extended;
        unsigned scan; // the PC keyboard's code
    } cases[] = {
        {"Left", {}, off, VK_LEFT, -1, true, 0x4B},
        {"Left", {"Shift_L"}, off, VK_LEFT, -1, true, 0x4B},
        {"Up", {"Control_L"}, off, VK_UP, -1, true, 0x48},
        {"Right", {"Shift_L", "Control_L"}, off, VK_RIGHT, -1, true, 0x4D},
        {"Down", {"Shift_R"}, off, VK_DOWN, -1, true, 0x50},
        {"Left", {}, on, VK_LEFT, -1, true, 0x4B},
        {"u", {}, off, 'U', 'u', false, 0x16},
        {"u", {"Shift_L"}, off, 'U', 'U', false, 0x16},
        {"y", {}, off, 'Y', 'y', false, 0x15},
        {"5", {}, off, '5', '5', false, 0x06},
        {"Escape", {}, off, VK_ESCAPE, 27, false, 0x01},
        {"Return", {}, off, VK_RETURN, 13, false, 0x1C},
        {"Delete", {}, off, VK_DELETE, -1, true, 0x53},
        {"BackSpace", {}, off, VK_BACK, 8, false, 0x0E},
        {"BackSpace", {"Control_L"}, off, VK_BACK, 127, false, 0x0E},
        // The keypad (named by its keys' first symbols): digits under Num
        // Lock, the navigation keys without it or with Shift.
        {"KP_Left", {}, off, VK_LEFT, -1, false, 0x4B},
        {"KP_Left", {}, on, VK_NUMPAD0 + 4, '4', false, 0x4B},
        {"KP_Up", {}, on, VK_NUMPAD0 + 8, '8', false, 0x48},
        {"KP_Insert", {}, on, VK_NUMPAD0, '0', false, 0x52},
        {"KP_Left", {"Shift_L"}, on, VK_LEFT, -1, false, 0x4B},
        {"KP_Left", {"Shift_L"}, off, VK_LEFT, -1, false, 0x4B},
        {"KP_Begin", {}, off, VK_CLEAR, -1, false, 0x4C},
        {"KP_Begin", {}, on, VK_NUMPAD0 + 5, '5', false, 0x4C},
        {"KP_Delete", {}, off, VK_DELETE, -1, false, 0x53},
        {"KP_Delete", {}, on, VK_DECIMAL, '.', false, 0x53},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.modifiers.size()) +
                     " modifiers, Num Lock " + (c.num_lock ? "on" : "off"));
        if (c.num_lock)
            desktop.key("Num_Lock");
        clear_received();
        desktop.key(c.key, c.modifiers);
        ASSERT_TRUE(pump_until([&] {
            for (const Received &r : received_of(WM_KEYUP))
                if (static_cast<int>(r.wParam) == c.vk)
                    return true;
            return false;
        }));
        // The key's own messages, in order: down, its character, up.
        std::vector<Received> own;
        for (const Received &r : received())
            if (((r.message == WM_KEYDOWN || r.message == WM_KEYUP) &&
                 static_cast<int>(r.wParam) == c.vk) ||
                r.message == WM_CHAR)
                own.push_back(r);
        ASSERT_EQ(own.size(), c.character < 0 ? 2u : 3u);
        EXPECT_EQ(own.front().message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(bits(own.front()) & 0xFFFFu, 1u) << "repeat count";
        EXPECT_EQ(bits(own.front()) & (previous_state_bit | transition_bit), 0u);
        if (c.character >= 0) {
            EXPECT_EQ(own[1].message, static_cast<UINT>(WM_CHAR));
            EXPECT_EQ(static_cast<int>(own[1].wParam), c.character);
        }
        EXPECT_EQ(own.back().message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(bits(own.back()) & (previous_state_bit | transition_bit),
                  previous_state_bit | transition_bit);
        EXPECT_EQ((bits(own.front()) & extended_bit) != 0, c.extended);
        EXPECT_EQ((bits(own.front()) >> 16) & 0xFFu, c.scan) << "scan code";
        EXPECT_EQ((bits(own.back()) >> 16) & 0xFFu, c.scan) << "scan code of the release";
        if (c.num_lock)
            desktop.key("Num_Lock");
    }
    DestroyWindow(s.window);
}

// Key and character messages as text, for comparing whole sequences: the
// message, its key or character, the scan code, the extended and context
// bits, and which of Shift, Control and Alt GetKeyState read down meanwhile.
std::string describe(UINT message, WPARAM wParam, LPARAM lParam, bool shift, bool control,
                     bool alt) {
    const char *name = message == WM_KEYDOWN      ? "KEYDOWN"
                       : message == WM_KEYUP      ? "KEYUP"
                       : message == WM_SYSKEYDOWN ? "SYSKEYDOWN"
                       : message == WM_SYSKEYUP   ? "SYSKEYUP"
                       : message == WM_CHAR       ? "CHAR"
                       : message == WM_SYSCHAR    ? "SYSCHAR"
                       : message == WM_DEADCHAR   ? "DEADCHAR"
                                                  : "SYSDEADCHAR";
    char text[96];
    if (message == WM_CHAR || message == WM_SYSCHAR || message == WM_DEADCHAR ||
        message == WM_SYSDEADCHAR) {
        if (wParam > 0x20 && wParam < 0x7F)
            std::snprintf(text, sizeof text, "%s '%c'", name, static_cast<char>(wParam));
        else
            std::snprintf(text, sizeof text, "%s %#x", name, static_cast<unsigned>(wParam));
        return text;
    }
    DWORD b = static_cast<DWORD>(lParam);
    bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    std::snprintf(text, sizeof text, "%s vk %#x scan %#x%s%s%s held %s%s%s", name,
                  static_cast<unsigned>(wParam), (b >> 16) & 0xFFu,
                  (b & extended_bit) ? " extended" : "", (b & (1u << 29)) ? " context" : "",
                  ((b & (previous_state_bit | transition_bit)) ==
                   (up ? previous_state_bit | transition_bit : 0u))
                      ? ""
                      : " (wrong transition bits)",
                  shift ? "S" : "-", control ? "C" : "-", alt ? "A" : "-");
    return text;
}

bool is_key_or_character(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR ||
           message == WM_DEADCHAR || message == WM_SYSDEADCHAR;
}

// What Windows puts in key messages, key by key and on several layouts: scan
// codes (those of the extended keys with the extended bit), the context bit
// of Alt, the state of a modifier key during its own messages, the keypad's
// comma, Alt with a keypad digit, AltGr as Control and Alt together, the
// codes and characters of the punctuation and national keys, and dead keys,
// which wait for the next key to type.
TEST(KeyboardTest, KeyMessagesCarryWhatWindowsPutsInThem) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "key parameters");
    struct Expected {
        UINT message;
        int key; // virtual key, or the character
        unsigned scan = 0;
        bool extended = false;
        bool context = false;
        const char *held = ""; // any of S, C and A
    };
    const bool ext = true, ctx = true;
    auto down = [](int vk, unsigned scan, bool e = false, const char *held = "") {
        return Expected{WM_KEYDOWN, vk, scan, e, false, held};
    };
    auto up = [](int vk, unsigned scan, bool e = false, const char *held = "") {
        return Expected{WM_KEYUP, vk, scan, e, false, held};
    };
    auto sys_down = [](int vk, unsigned scan, bool e, bool c, const char *held) {
        return Expected{WM_SYSKEYDOWN, vk, scan, e, c, held};
    };
    auto sys_up = [](int vk, unsigned scan, bool e, bool c, const char *held) {
        return Expected{WM_SYSKEYUP, vk, scan, e, c, held};
    };
    auto typed = [](int c) { return Expected{WM_CHAR, c}; };
    auto accent = [](int c) { return Expected{WM_DEADCHAR, c}; };
    // A key of the main block that types a character: down, the character, up.
    auto key = [&](int vk, unsigned scan, int c) {
        return std::vector<Expected>{down(vk, scan), typed(c), up(vk, scan)};
    };
    const std::vector<Expected> altgr_down = {down(VK_CONTROL, 0x1D, false, "C"),
                                              down(VK_MENU, 0x38, ext, "CA")};
    const std::vector<Expected> altgr_up = {up(VK_MENU, 0x38, ext, "C"), up(VK_CONTROL, 0x1D)};
    auto joined = [](std::initializer_list<std::vector<Expected>> parts) {
        std::vector<Expected> all;
        for (const auto &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char *layout; // and its setxkbmap options after it, if any
        bool num_lock;
        std::vector<std::string> modifiers;
        const char *keys; // one after another, with the modifiers held around each
        std::vector<Expected> messages; // every key and character message, in order
    } cases[] = {
        {"us", false, {}, "Right", {down(VK_RIGHT, 0x4D, ext), up(VK_RIGHT, 0x4D, ext)}},
        {"us", false, {}, "Up", {down(VK_UP, 0x48, ext), up(VK_UP, 0x48, ext)}},
        {"us", false, {}, "Down", {down(VK_DOWN, 0x50, ext), up(VK_DOWN, 0x50, ext)}},
        {"us", false, {}, "Insert", {down(VK_INSERT, 0x52, ext), up(VK_INSERT, 0x52, ext)}},
        {"us", false, {}, "Home", {down(VK_HOME, 0x47, ext), up(VK_HOME, 0x47, ext)}},
        {"us", false, {}, "End", {down(VK_END, 0x4F, ext), up(VK_END, 0x4F, ext)}},
        {"us", false, {}, "Prior", {down(VK_PRIOR, 0x49, ext), up(VK_PRIOR, 0x49, ext)}},
        {"us", false, {}, "Next", {down(VK_NEXT, 0x51, ext), up(VK_NEXT, 0x51, ext)}},
        {"us", false, {}, "KP_Enter",
         {down(VK_RETURN, 0x1C, ext), typed('\r'), up(VK_RETURN, 0x1C, ext)}},
        {"us", false, {}, "KP_Divide",
         {down(VK_DIVIDE, 0x35, ext), typed('/'), up(VK_DIVIDE, 0x35, ext)}},
        // A modifier key is down during its own press, up during its release.
        {"us", false, {}, "Shift_L", {down(VK_SHIFT, 0x2A, false, "S"), up(VK_SHIFT, 0x2A)}},
        {"us", false, {}, "Control_L",
         {down(VK_CONTROL, 0x1D, false, "C"), up(VK_CONTROL, 0x1D)}},
        {"us", false, {}, "Control_R",
         {down(VK_CONTROL, 0x1D, ext, "C"), up(VK_CONTROL, 0x1D, ext)}},
        {"us", false, {}, "Alt_L",
         {sys_down(VK_MENU, 0x38, false, ctx, "A"), sys_up(VK_MENU, 0x38, false, false, "")}},
        {"us", false, {}, "Alt_R",
         {sys_down(VK_MENU, 0x38, ext, ctx, "A"), sys_up(VK_MENU, 0x38, ext, false, "")}},
        // Alt with a keypad digit types nothing.
        {"us", true, {"Alt_L"}, "KP_Left",
         {sys_down(VK_MENU, 0x38, false, ctx, "A"), sys_down(VK_NUMPAD0 + 4, 0x4B, false, ctx, "A"),
          sys_up(VK_NUMPAD0 + 4, 0x4B, false, ctx, "A"), sys_up(VK_MENU, 0x38, false, false, "")}},
        // A keypad with a comma: the decimal key types the comma.
        {"de", true, {}, "KP_Delete",
         {down(VK_DECIMAL, 0x53), typed(','), up(VK_DECIMAL, 0x53)}},
        {"de", false, {}, "KP_Delete", {down(VK_DELETE, 0x53), up(VK_DELETE, 0x53)}},
        // AltGr is Control and Alt, and types the layout's third level.
        {"de", false, {}, "ISO_Level3_Shift", joined({altgr_down, altgr_up})},
        {"de", false, {"ISO_Level3_Shift"}, "q",
         joined({altgr_down, {down('Q', 0x10, false, "CA"), typed('@'), up('Q', 0x10, false, "CA")},
                 altgr_up})},
        // Control and Alt together are AltGr: with a key that has no AltGr
        // character they type nothing, whichever keys make them.
        {"us lv3:ralt_switch", false, {}, "ISO_Level3_Shift", joined({altgr_down, altgr_up})},
        {"us lv3:ralt_switch", false, {"ISO_Level3_Shift"}, "u",
         joined({altgr_down, {down('U', 0x16, false, "CA"), up('U', 0x16, false, "CA")},
                 altgr_up})},
        {"us", false, {"Control_L", "Alt_L"}, "u",
         {down(VK_CONTROL, 0x1D, false, "C"), down(VK_MENU, 0x38, false, "CA"),
          down('U', 0x16, false, "CA"), up('U', 0x16, false, "CA"), up(VK_MENU, 0x38, false, "C"),
          up(VK_CONTROL, 0x1D)}},
        {"de", false, {"Control_L", "Alt_L"}, "q",
         {down(VK_CONTROL, 0x1D, false, "C"), down(VK_MENU, 0x38, false, "CA"),
          down('Q', 0x10, false, "CA"), typed('@'), up('Q', 0x10, false, "CA"),
          up(VK_MENU, 0x38, false, "C"), up(VK_CONTROL, 0x1D)}},
        {"de", false, {"ISO_Level3_Shift"}, "BackSpace",
         joined({altgr_down, {down(VK_BACK, 0x0E, false, "CA"), up(VK_BACK, 0x0E, false, "CA")},
                 altgr_up})},
        // The punctuation keys: on the US layout by their symbols, the 102nd
        // key VK_OEM_102; on the German one by their places.
        {"us", false, {}, "semicolon", key(VK_OEM_1, 0x27, ';')},
        {"us", false, {}, "apostrophe", key(VK_OEM_7, 0x28, '\'')},
        {"us", false, {}, "bracketright", key(VK_OEM_6, 0x1B, ']')},
        {"us", false, {}, "less", key(VK_OEM_102, 0x56, '<')},
        {"de", false, {}, "ssharp", key(VK_OEM_4, 0x0C, 0xDF)},
        {"de", false, {}, "udiaeresis", key(VK_OEM_1, 0x1A, 0xFC)},
        {"de", false, {}, "plus", key(VK_OEM_PLUS, 0x1B, '+')},
        {"de", false, {}, "odiaeresis", key(VK_OEM_3, 0x27, 0xF6)},
        {"de", false, {}, "adiaeresis", key(VK_OEM_7, 0x28, 0xE4)},
        {"de", false, {}, "numbersign", key(VK_OEM_2, 0x2B, '#')},
        {"de", false, {}, "less", key(VK_OEM_102, 0x56, '<')},
        {"de", false, {}, "comma", key(VK_OEM_COMMA, 0x33, ',')},
        {"de", false, {}, "period", key(VK_OEM_PERIOD, 0x34, '.')},
        {"de", false, {}, "minus", key(VK_OEM_MINUS, 0x35, '-')},
        {"de", false, {}, "z y", joined({key('Z', 0x15, 'z'), key('Y', 0x2C, 'y')})},
        // A dead key gives its accent as a dead character and types what it
        // makes of the next character: the composed one, the accent itself
        // before a space, and the accent and the character before one that
        // does not combine (nor before another dead key, nor when the two
        // make a character beyond Latin-1). A key that types nothing (Shift)
        // leaves it waiting.
        {"de", false, {}, "dead_acute u",
         joined({{down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D)}, key('U', 0x16, 0xFA)})},
        {"de", false, {}, "dead_circumflex u",
         joined({{down(VK_OEM_5, 0x29), accent('^'), up(VK_OEM_5, 0x29)}, key('U', 0x16, 0xFB)})},
        {"de", false, {}, "dead_acute y",
         joined({{down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D)}, key('Y', 0x2C, 0xFD)})},
        {"de", false, {}, "dead_acute U",
         {down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D), down(VK_SHIFT, 0x2A, false, "S"),
          down('U', 0x16, false, "S"), typed(0xDA), up('U', 0x16, false, "S"), up(VK_SHIFT, 0x2A)}},
        {"de", false, {}, "dead_circumflex space",
         joined({{down(VK_OEM_5, 0x29), accent('^'), up(VK_OEM_5, 0x29)},
                 key(VK_SPACE, 0x39, '^')})},
        {"de", false, {}, "dead_acute space",
         joined({{down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D)},
                 key(VK_SPACE, 0x39, 0xB4)})},
        {"de", false, {}, "dead_acute x",
         {down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D), down('X', 0x2D), typed(0xB4),
          typed('x'), up('X', 0x2D)}},
        {"de", false, {}, "dead_acute c",
         {down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D), down('C', 0x2E), typed(0xB4),
          typed('c'), up('C', 0x2E)}},
        {"de", false, {}, "dead_acute dead_circumflex",
         {down(VK_OEM_6, 0x0D), accent(0xB4), up(VK_OEM_6, 0x0D), down(VK_OEM_5, 0x29),
          typed(0xB4), typed('^'), up(VK_OEM_5, 0x29)}},
        // Elsewhere a key whose symbol has no code gets the US keyboard's
        // code for its place.
        {"ru", false, {}, "Cyrillic_ef Cyrillic_zhe",
         {down('A', 0x1E), up('A', 0x1E), down(VK_OEM_1, 0x27), up(VK_OEM_1, 0x27)}},
    };
    auto words = [](const std::string &text) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos)
                end = text.size();
            if (end > at)
                out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    std::string layout = "us";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " on the " + c.layout + " layout with " +
                     std::to_string(c.modifiers.size()) + " modifiers, Num Lock " +
                     (c.num_lock ? "on" : "off"));
        if (layout != c.layout) {
            std::vector<std::string> options = words(c.layout);
            std::string name = options.front();
            options.erase(options.begin());
            desktop.keyboard_layout(name, options);
            layout = c.layout;
        }
        if (c.num_lock)
            desktop.key("Num_Lock");
        pump_until([] { return false; }, 0.1);
        clear_received();
        for (const std::string &k : words(c.keys))
            desktop.key(k, c.modifiers);
        auto seen = [] {
            std::vector<std::string> out;
            for (const Received &r : received())
                if (is_key_or_character(r.message))
                    out.push_back(describe(r.message, r.wParam, r.lParam, r.shift_down,
                                           r.control_down, r.alt_down));
            return out;
        };
        pump_until([&] { return seen().size() >= c.messages.size(); });
        pump_until([] { return false; }, 0.1);
        std::vector<std::string> expected;
        for (const Expected &m : c.messages) {
            DWORD b = (m.scan << 16) | (m.extended ? extended_bit : 0u) |
                      (m.context ? 1u << 29 : 0u);
            if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP)
                b |= previous_state_bit | transition_bit;
            std::string held = m.held;
            expected.push_back(describe(m.message, static_cast<WPARAM>(m.key),
                                        static_cast<LPARAM>(b), held.find('S') != std::string::npos,
                                        held.find('C') != std::string::npos,
                                        held.find('A') != std::string::npos));
        }
        EXPECT_EQ(seen(), expected);
        if (c.num_lock)
            desktop.key("Num_Lock");
    }
    // The tests after this one type on the server's first layout.
    desktop.keyboard_layout("us");
    DestroyWindow(s.window);
}

// A key held down through XTest for a scope, released however the scope
// ends (a key left down repeats into later tests).
struct HeldKey {
    harness::Desktop &desktop;
    std::string name;
    HeldKey(harness::Desktop &d, std::string key) : desktop(d), name(std::move(key)) {
        desktop.key_down(name);
    }
    ~HeldKey() { desktop.key_up(name); }
};

// TranslateMessage types what the message's own key types (its virtual key
// and scan code, with the extended bit) with the key state of the last input
// message taken: a key-down message posted by the program, not only one that
// came from the keyboard.
TEST(KeyboardTest, PostedKeyDownTypesItsOwnKeysCharacter) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "posted keys");
    const LPARAM extended = static_cast<LPARAM>(extended_bit);
    struct Case {
        const char *layout;
        const char *held; // a key down meanwhile, or none
        int vk;
        LPARAM bits;
        std::vector<WPARAM> characters;
    } cases[] = {
        {"us", nullptr, 'A', 0x001E0001, {'a'}},
        {"us", "Shift_L", 'A', 0x001E0001, {'A'}},
        {"us", nullptr, 'A', 0, {'a'}}, // no scan code: the key of the virtual key
        {"us", nullptr, '5', 0x00060001, {'5'}},
        {"us", nullptr, VK_RETURN, extended | 0x001C0001, {'\r'}},
        {"us", nullptr, VK_DIVIDE, extended | 0x00350001, {'/'}},
        {"us", nullptr, VK_LEFT, extended | 0x004B0001, {}},
        {"us", nullptr, VK_OEM_102, 0x00560001, {'<'}},
        {"de", nullptr, VK_OEM_1, 0x001A0001, {0xFC}},
        {"de", "ISO_Level3_Shift", 'Q', 0x00100001, {'@'}},
    };
    std::string layout = "us";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("key ") + std::to_string(c.vk) + " on the " + c.layout +
                     " layout" + (c.held ? std::string(" with ") + c.held + " down" : ""));
        if (layout != c.layout) {
            desktop.keyboard_layout(c.layout);
            layout = c.layout;
        }
        std::unique_ptr<HeldKey> held;
        if (c.held) {
            held = std::make_unique<HeldKey>(desktop, c.held);
            ASSERT_TRUE(pump_until([] { return has(WM_KEYDOWN); }));
        }
        clear_received();
        ASSERT_TRUE(PostMessageA(s.window, WM_KEYDOWN, static_cast<WPARAM>(c.vk), c.bits));
        ASSERT_TRUE(PostMessageA(s.window, WM_USER, 0, 0));
        ASSERT_TRUE(pump_until([] { return has(WM_USER); }));
        std::vector<WPARAM> typed;
        for (const Received &r : received_of(WM_CHAR)) {
            typed.push_back(r.wParam);
            EXPECT_EQ(r.lParam, c.bits) << "the character carries its key's bits";
        }
        EXPECT_EQ(typed, c.characters);
        held.reset();
        pump_until([] { return false; }, 0.1);
    }
    desktop.keyboard_layout("us");
    DestroyWindow(s.window);
}

TEST(KeyboardTest, CapsLockTypesCapitalsAndAltKeysAreSystemKeys) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "caps");
    desktop.key("Caps_Lock");
    desktop.key("u");
    // Turns the lock off again, as the X server and its lock state are shared with the tests that
    // follow.
    desktop.key("Caps_Lock");
    // Three releases are due: two of Caps Lock and one of u.
    ASSERT_TRUE(pump_until([] { return received_of(WM_KEYUP).size() >= 3; }));
    auto chars = received_of(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('U'));

    clear_received();
    desktop.key("e", {"Alt_L"});
    // Alt is held around the e and let go last, so its release means that the messages of e are in
    // as well.
    ASSERT_TRUE(pump_until([] {
        for (const Received &r : received_of(WM_SYSKEYUP))
            if (r.wParam == static_cast<WPARAM>(VK_MENU))
                return true;
        return false;
    }));
    auto sys = received_of(WM_SYSKEYDOWN);
    ASSERT_FALSE(sys.empty());
    // The press of Alt is itself a WM_SYSKEYDOWN, so the one for E is the last. It carries the
    // virtual key 'E', while the WM_SYSCHAR below carries the typed 'e'.
    EXPECT_EQ(sys.back().wParam, static_cast<WPARAM>('E'));
    EXPECT_NE(bits(sys.back()) & (1u << 29), 0u) << "context code: Alt held";
    EXPECT_FALSE(has(WM_CHAR));
    ASSERT_EQ(received_of(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(received_of(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('e'));
    DestroyWindow(s.window);
}

TEST(KeyboardTest, HeldKeyRepeatsWithThePreviousStateBitAndOneRelease) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "repeat");
    desktop.key_down("y");
    // Three presses are the first one and two repeats. The X server sets the pace of the repeats,
    // hence the longer timeout.
    bool repeated = pump_until([] { return received_of(WM_KEYDOWN).size() >= 3; }, 10.0);
    // Let go before the assertion, so that a failure does not leave the key held on the shared
    // server.
    desktop.key_up("y");
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(pump_until([] { return has(WM_KEYUP); }));
    auto downs = received_of(WM_KEYDOWN);
    EXPECT_EQ(bits(downs[0]) & previous_state_bit, 0u);
    for (size_t i = 1; i < downs.size(); ++i) {
        EXPECT_EQ(downs[i].wParam, static_cast<WPARAM>('Y'));
        EXPECT_NE(bits(downs[i]) & previous_state_bit, 0u) << "repeat " << i;
        EXPECT_EQ(bits(downs[i]) & transition_bit, 0u);
    }
    EXPECT_EQ(received_of(WM_CHAR).size(), downs.size()) << "every repeat types again";
    // X by default reports a repeat as a release followed by a press; those releases must not come
    // through as WM_KEYUP.
    EXPECT_EQ(received_of(WM_KEYUP).size(), 1u);
    DestroyWindow(s.window);
}

// A plain window of another client on the test's server, to take the
// keyboard away from ours.
struct OtherClientWindow {
    // A connection of its own is what makes this window belong to another client.
    Display *display = nullptr;
    Window window = 0;
    explicit OtherClientWindow(harness::Desktop &desktop) {
        display = XOpenDisplay(server().display_name().c_str());
        // At 300, 300 it lies clear of the 200 by 150 window that the test shows at the origin.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 300, 100, 100, 0, 0,
                                     0);
        XStoreName(display, window, "elsewhere");
        XMapWindow(display, window);
        // The desktop looks for the window from elsewhere, so the server must have handled these
        // requests first.
        XSync(display, False);
        desktop.find_window("elsewhere");
    }
    // Closing the connection makes the server destroy the window too.
    ~OtherClientWindow() { XCloseDisplay(display); }
};

std::vector<Received> key_messages(UINT message, int vk) {
    std::vector<Received> out;
    for (const Received &r : received_of(message))
        if (static_cast<int>(r.wParam) == vk)
            out.push_back(r);
    return out;
}

TEST(KeyboardTest, KeyReleasedWhileAnotherClientHadTheKeyboardIsUpOnReturn) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "back and forth");
    OtherClientWindow other(desktop);

    // Alt goes down here and comes up while the other window has the keys.
    desktop.key_down("Alt_L");
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_SYSKEYDOWN, VK_MENU).empty(); }));
    desktop.focus(other.window);
    // This release goes to the other client, and our window gets no key-up for it. Unless the key
    // state is brought up to date when the focus returns, the next press of Alt would pass for a
    // repeat.
    desktop.key_up("Alt_L");
    desktop.focus(s.x_window);
    pump_until([] { return false; }, 0.2);
    clear_received();
    desktop.key("Alt_L");
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_SYSKEYUP, VK_MENU).empty(); }));
    auto alt = key_messages(WM_SYSKEYDOWN, VK_MENU);
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_EQ(bits(alt[0]) & previous_state_bit, 0u) << "the first press back is no repeat";

    // A key held all the while still repeats once the keyboard is back.
    clear_received();
    desktop.key_down("Left");
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_KEYDOWN, VK_LEFT).empty(); }));
    desktop.focus(other.window);
    desktop.focus(s.x_window);
    pump_until([] { return false; }, 0.2);
    // Drops the first press, whose previous state bit is clear, so that the wait below can end
    // only with a press made after the return.
    clear_received();
    bool repeated = pump_until([] { return !key_messages(WM_KEYDOWN, VK_LEFT).empty(); }, 10.0);
    desktop.key_up("Left");
    ASSERT_TRUE(repeated);
    EXPECT_NE(bits(key_messages(WM_KEYDOWN, VK_LEFT)[0]) & previous_state_bit, 0u);
    DestroyWindow(s.window);
}

// A window manager or another tool may give the X focus to the client area
// rather than to the window around it: the keys come all the same, and a key
// held across the change goes on repeating.
TEST(KeyboardTest, KeysComeWhenTheFocusIsOnTheClientArea) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "focus inside");
    const harness::WindowId client = desktop.client_window(s.x_window);
    ASSERT_NE(client, s.x_window) << "no client window inside the frame";

    desktop.key_down("Left");
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_KEYDOWN, VK_LEFT).empty(); }));
    desktop.focus(client);
    pump_until([] { return false; }, 0.2);
    clear_received();
    bool repeated = pump_until([] { return key_messages(WM_KEYDOWN, VK_LEFT).size() >= 2; }, 10.0);
    desktop.key_up("Left");
    ASSERT_TRUE(repeated) << "the held key stopped with the focus on the client area";
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_KEYUP, VK_LEFT).empty(); }));
    for (const Received &r : key_messages(WM_KEYDOWN, VK_LEFT))
        EXPECT_NE(bits(r) & previous_state_bit, 0u) << "a repeat counted as a new press";
    EXPECT_EQ(key_messages(WM_KEYUP, VK_LEFT).size(), 1u);

    clear_received();
    desktop.key("y");
    ASSERT_TRUE(pump_until([] { return !key_messages(WM_KEYUP, 'Y').empty(); }));
    ASSERT_EQ(key_messages(WM_KEYDOWN, 'Y').size(), 1u);
    EXPECT_EQ(bits(key_messages(WM_KEYDOWN, 'Y')[0]) & previous_state_bit, 0u);
    ASSERT_EQ(received_of(WM_CHAR).size(), 1u);
    EXPECT_EQ(received_of(WM_CHAR)[0].wParam, static_cast<WPARAM>('y'));
    DestroyWindow(s.window);
}

TEST(MouseTest, ButtonsAndMovesCarryClientCoordinatesAndAPressCapturesUntilRelease) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "mouse", 0, 0, 200, 150);
    struct Click {
        int x_button;
        UINT down, up;
        // The button's own bit, expected in wParam on the press and gone from it on the release.
        WPARAM held;
        // With a client area of 200 by 150, 199, 0 and 0, 149 are opposite corners, the last
        // column and the last row that still count as inside.
        int x, y;
    } clicks[] = {
        {1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 10, 20},
        {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 199, 0},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0, 149},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.x_button);
        clear_received();
        desktop.click(s.x_window, c.x, c.y, c.x_button);
        ASSERT_TRUE(pump_until([&] { return has(c.up); }));
        auto down = received_of(c.down), up = received_of(c.up);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(down[0].lParam), c.x);
        EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), c.y);
        EXPECT_EQ(down[0].wParam & c.held, c.held);
        EXPECT_EQ(GET_X_LPARAM(up[0].lParam), c.x);
        EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), c.y);
        EXPECT_EQ(up[0].wParam & c.held, 0u);
    }

    // A held button keeps the mouse: moves outside the client area still come,
    // in client coordinates, and so does the release.
    clear_received();
    desktop.move_mouse(s.x_window, 50, 60);
    desktop.button_down(1);
    desktop.move_mouse(s.x_window, 260, 190);
    // The move to 50, 60 is reported as well, so the wait looks for the x of the second move and
    // not for just any WM_MOUSEMOVE.
    ASSERT_TRUE(pump_until([] {
        auto moves = received_of(WM_MOUSEMOVE);
        return !moves.empty() && GET_X_LPARAM(moves.back().lParam) == 260;
    }));
    auto moves = received_of(WM_MOUSEMOVE);
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 190);
    EXPECT_EQ(moves.back().wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    desktop.button_up(1);
    ASSERT_TRUE(pump_until([] { return has(WM_LBUTTONUP); }));
    EXPECT_EQ(GET_X_LPARAM(received_of(WM_LBUTTONUP)[0].lParam), 260);
    // Released: moves outside no longer reach the window.
    clear_received();
    desktop.move_mouse(s.x_window, 300, 250);
    desktop.move_mouse(s.x_window, 320, 260);
    pump_until([] { return false; }, 0.3);
    EXPECT_FALSE(has(WM_MOUSEMOVE));

    // SetCapture takes the mouse without a button, until ReleaseCapture.
    EXPECT_EQ(SetCapture(s.window), nullptr);
    EXPECT_EQ(GetCapture(), s.window);
    desktop.move_mouse(s.x_window, 330, 270);
    ASSERT_TRUE(pump_until([] { return has(WM_MOUSEMOVE); }));
    EXPECT_EQ(GET_X_LPARAM(received_of(WM_MOUSEMOVE).back().lParam), 330);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // Nothing is pumped in between, so the message must have arrived by the time ReleaseCapture
    // returns.
    EXPECT_TRUE(has(WM_CAPTURECHANGED));
    clear_received();
    desktop.move_mouse(s.x_window, 340, 280);
    pump_until([] { return false; }, 0.3);
    EXPECT_FALSE(has(WM_MOUSEMOVE));
    DestroyWindow(s.window);
}

TEST(WindowSizeTest, ResizeMinimiseAndRestoreGiveSizeMessagesAndPaintsOnlyWhenShown) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "sizes");
    desktop.resize(s.x_window, 320, 240);
    ASSERT_TRUE(pump_until([] { return has(WM_SIZE); }));
    // A resize may be reported in more than one step; the last message has the final size.
    auto size = received_of(WM_SIZE).back();
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(size.lParam), 320);
    EXPECT_EQ(HIWORD(size.lParam), 240);
    RECT r;
    GetClientRect(s.window, &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(desktop.geometry(s.x_window).width, 320);

    clear_received();
    desktop.iconify(s.x_window);
    ASSERT_TRUE(pump_until([] { return has(WM_SIZE); }));
    size = received_of(WM_SIZE).back();
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // A minimised window has a client area of 0 by 0, in the message as in GetClientRect below.
    EXPECT_EQ(size.lParam, 0);
    EXPECT_TRUE(IsIconic(s.window));
    GetClientRect(s.window, &r);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    // Gives the window a reason to paint, so that the missing WM_PAINT is due to its being
    // minimised.
    InvalidateRect(s.window, nullptr, FALSE);
    pump_until([] { return false; }, 0.3);
    EXPECT_FALSE(has(WM_PAINT)) << "a minimised window is not painted";

    clear_received();
    desktop.restore(s.x_window);
    // Waits for both messages, whichever comes first.
    ASSERT_TRUE(pump_until([] { return has(WM_SIZE) && has(WM_PAINT); }));
    size = received_of(WM_SIZE).back();
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The size from before minimising comes back, not the 200 by 150 the window was created with.
    EXPECT_EQ(LOWORD(size.lParam), 320);
    EXPECT_EQ(HIWORD(size.lParam), 240);
    EXPECT_FALSE(IsIconic(s.window));
    DestroyWindow(s.window);
}

TEST(WindowSizeTest, UncoveredPartOfTheClientAreaBecomesInvalid) {
    harness::Desktop desktop(server());
    Shown below = show(desktop, "below", 0, 0, 200, 150);
    HWND above = make_window("above", 50, 40, 100, 60);
    ShowWindow(above, SW_SHOW);
    pump_until([] { return false; }, 0.2);
    RECT r;
    // Nothing may be invalid yet, so that the rectangle read later comes from the uncovering
    // alone.
    EXPECT_FALSE(GetUpdateRect(below.window, &r, FALSE));
    DestroyWindow(above);
    // Look, without dispatching, until the exposure has come in.
    MSG m;
    bool painted = false;
    // At most 400 looks with 5 ms between them, about two seconds.
    for (int i = 0; i < 400 && !painted; ++i) {
        // The message is left in the queue on purpose: dispatching it would let the default
        // procedure validate the area, and GetUpdateRect would find nothing.
        painted = PeekMessageA(&m, below.window, WM_PAINT, WM_PAINT, PM_NOREMOVE);
        if (!painted)
            usleep(5000);
    }
    ASSERT_TRUE(painted);
    ASSERT_TRUE(GetUpdateRect(below.window, &r, FALSE));
    // The upper window's client area was 100 by 60 at 50, 40, so the exposed part ends at 50 + 100
    // = 150 and 40 + 60 = 100.
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 100);
    DestroyWindow(below.window);
}

TEST(WindowSizeTest, CloseRequestFromTheWindowManagerEndsInDestroy) {
    harness::Desktop desktop(server());
    Shown s = show(desktop, "close me");
    desktop.request_close(s.x_window);
    // The recording procedure hands everything but WM_CREATE to DefWindowProcA, so the default
    // handling alone has to lead from the request to the destroyed window. That is also why no
    // DestroyWindow follows.
    ASSERT_TRUE(pump_until([&] { return !IsWindow(s.window); }));
    EXPECT_TRUE(has(WM_CLOSE));
    EXPECT_TRUE(has(WM_DESTROY));
    // The request enters as WM_SYSCOMMAND with SC_CLOSE, as if it had been picked from the system
    // menu, and WM_CLOSE and WM_DESTROY follow from it.
    auto sys = received_of(WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(SC_CLOSE));
}

} // namespace
