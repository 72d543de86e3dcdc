// Dead keys with the compose data that the environment leaves the layer: a
// UTF-8 locale's when no locale is set, and none at all when the X locales
// hold none. The layer reads the data once in a process, when a key first
// follows a dead key, so each test sets its environment first and needs a
// process of its own (ctest runs each test alone).
#include "winapi_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace winapi_test;

namespace {

using Typed = std::vector<std::pair<UINT, WPARAM>>;
struct Case {
    std::vector<const char *> keys;
    Typed typed; // the character and dead character messages, in order
};

bool typed_before = false; // a dead key has been followed in this process

// Types each case's keys on the German layout and compares what they type.
void expect_typed(const std::vector<Case> &cases) {
    harness::Desktop desktop(server());
    HWND window = make_window("compose data");
    ShowWindow(window, SW_SHOW);
    desktop.focus(desktop.find_window("compose data"));
    desktop.keyboard_layout("de");
    pump_until([] { return false; }, 0.2);
    typed_before = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keys.front()) + " and " + std::to_string(c.keys.size() - 1) +
                     " more");
        clear_received();
        for (const char *key : c.keys)
            desktop.key(key);
        auto typed = [] {
            Typed out;
            for (const Received &r : received())
                if (r.message == WM_CHAR || r.message == WM_DEADCHAR)
                    out.emplace_back(r.message, r.wParam);
            return out;
        };
        pump_until([&] { return typed().size() >= c.typed.size(); });
        pump_until([] { return false; }, 0.1);
        EXPECT_EQ(typed(), c.typed);
    }
    desktop.keyboard_layout("us");
    DestroyWindow(window);
}

TEST(ComposeDataTest, WithNoLocaleSetAUtf8LocalesDataComposes) {
    if (typed_before)
        GTEST_SKIP() << "needs a process of its own";
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        unsetenv(name);
    expect_typed({
        {{"dead_acute", "u"}, {{WM_DEADCHAR, 0xB4}, {WM_CHAR, 0xFA}}},
        {{"dead_circumflex", "u"}, {{WM_DEADCHAR, '^'}, {WM_CHAR, 0xFB}}},
    });
}

TEST(ComposeDataTest, WithoutAnyDataDeadKeysTypeTheirAccentAndTheNextCharacter) {
    if (typed_before)
        GTEST_SKIP() << "needs a process of its own";
    // Nowhere to find compose data: no locale folder, no file of the user's.
    char folder[] = "/tmp/no-compose-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XLOCALEDIR", folder, 1);
    setenv("HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    unsetenv("XCOMPOSEFILE");
    expect_typed({
        {{"dead_acute", "u"}, {{WM_DEADCHAR, 0xB4}, {WM_CHAR, 0xB4}, {WM_CHAR, 'u'}}},
        {{"dead_circumflex", "space"}, {{WM_DEADCHAR, '^'}, {WM_CHAR, '^'}}},
        {{"u"}, {{WM_CHAR, 'u'}}},
    });
    rmdir(folder);
}

} // namespace
