// Yulvenar's resources as the Windows layer finds and reads them, and the
// code page of its Japanese texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "winapi_native_internal.h"
#include "yulvenar.h"

namespace {

// A null name asks for the module of the running executable, so the lookups below search the
// resources linked into the test program itself.
HINSTANCE module() { return GetModuleHandleA(nullptr); }

} // namespace

// The menu and the icon group share one name and are told apart by type alone, so both types are
// looked up in each spelling. The refusals further down hold the match to the whole name and the
// right type.
TEST(YulvenarResources, NamesAreFoundWhateverTheirCase)
{
    for (const char *name : {"Yulvenar", "YULVENAR", "yulvenar", "yUlVeNaR"}) {
        EXPECT_NE(FindResourceA(module(), name, RT_MENU), nullptr) << name;
        EXPECT_NE(FindResourceA(module(), name, RT_GROUP_ICON), nullptr) << name;
    }
    EXPECT_NE(FindResourceA(module(), MAKEINTRESOURCEA(1), RT_ICON), nullptr);
    // A name made of # and decimal digits stands for the integer id, so "#1" has to reach the same
    // resource as MAKEINTRESOURCEA(1).
    EXPECT_NE(FindResourceA(module(), "#1", RT_ICON), nullptr);
    // The wrong type, another name, or a name that only starts alike.
    EXPECT_EQ(FindResourceA(module(), "Yulvenar", RT_ICON), nullptr);
    EXPECT_EQ(FindResourceA(module(), "Talvimore", RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(module(), "Yulvenar2", RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(module(), "Yulvena", RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(module(), MAKEINTRESOURCEA(2), RT_ICON), nullptr);
}

TEST(YulvenarResources, MenuHoldsExecutionWithExit)
{
    HMENU menu = LoadMenuA(module(), "Yulvenar");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    const MenuItem &execution = menu->items[0];
    EXPECT_EQ(execution.text, "&Execution");
    ASSERT_NE(execution.popup, nullptr);
    ASSERT_EQ(execution.popup->items.size(), 1u);
    const MenuItem &exit = execution.popup->items[0];
    EXPECT_EQ(exit.text, "E&xit");
    // Checked against both the header's constant and the plain number: the first ties the resource
    // to the code that handles the command, the second keeps the value itself from drifting.
    EXPECT_EQ(exit.id, IDM_EXIT);
    EXPECT_EQ(exit.id, 40001);
    EXPECT_EQ(exit.popup, nullptr);
    EXPECT_EQ(winapi::menu_access_key(execution.text), 'e');
    EXPECT_EQ(winapi::menu_access_key(exit.text), 'x');
    EXPECT_EQ(winapi::menu_label(execution.text), "Execution");
    // Destroying a menu also destroys its pop-ups. The references execution and exit point into it
    // and must not be used after this line.
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenuA(module(), "Nothing"), nullptr);
}

// A single ampersand is dropped from the label and makes the next character the access key, in
// lower case; a doubled one stands for a literal ampersand and gives no key. In "&&Fish && &Chips"
// the two pairs become "&" and only the last one marks a key, 'c'. An ampersand at the very end
// has nothing to mark, so it vanishes and the key stays 0.
TEST(YulvenarResources, MenuLabelsAndAccessKeys)
{
    const struct {
        const char *text, *label;
        char key;
    } cases[] = {
        {"E&xit", "Exit", 'x'},
        {"&&Fish && &Chips", "&Fish & Chips", 'c'},
        {"Plain", "Plain", 0},
        {"Ends with &", "Ends with ", 0},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(winapi::menu_label(c.text), c.label) << c.text;
        EXPECT_EQ(winapi::menu_access_key(c.text), c.key) << c.text;
    }
}

TEST(YulvenarResources, MalformedMenuTemplatesAreRefused)
{
    HRSRC resource = FindResourceA(module(), "Yulvenar", RT_MENU);
    ASSERT_NE(resource, nullptr);
    const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(module(), resource)));
    const DWORD size = SizeofResource(module(), resource);
    // Every cut of the template ends inside an item or a text.
    for (DWORD cut = 0; cut < size; ++cut)
        EXPECT_EQ(winapi::decode_menu_template(data, cut), nullptr) << "cut at " << cut;
    // The same bytes at full length must decode; otherwise the refusals above could come from a
    // reader that accepts nothing.
    HMENU whole = winapi::decode_menu_template(data, size);
    EXPECT_NE(whole, nullptr);
    DestroyMenu(whole);

    // Pop-ups nested without end: the reader stops instead of recursing on.
    std::vector<BYTE> deep = {0, 0, 0, 0};
    // Each round adds one six-byte item: a flags word, then the UTF-16 text "a" with its
    // terminator. A pop-up item carries no id, so the next six bytes are read as its first child,
    // giving 1000 levels in 6004 bytes.
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {MF_POPUP, 0, 'a', 0, 0, 0});
    EXPECT_EQ(winapi::decode_menu_template(deep.data(), deep.size()), nullptr);
}

TEST(YulvenarResources, IconIsTheBeamSquareAndCheckeredPost)
{
    HICON icon = LoadIconA(module(), "Yulvenar");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    // Pixels are 0xAARRGGBB with row 0 at the top. The fixed 32 in the index relies on the size
    // assertions just above.
    auto at = [&](int x, int y) { return icon->argb[static_cast<size_t>(y) * 32 + x]; };

    int blue = 0, red = 0, white = 0, green = 0, clear = 0, other = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The four colours must match as whole words, alpha included. A pixel counts as clear
            // on zero alpha alone, whatever its colour bits, so a half-transparent red such as
            // 0x80ff0000 lands in other and fails the test.
            switch (at(x, y)) {
            case 0xff0000ffu: ++blue; break;
            case 0xffff0000u: ++red; break;
            case 0xffffffffu: ++white; break;
            case 0xff00ff00u: ++green; break;
            default: (at(x, y) >> 24) == 0 ? ++clear : ++other;
            }
        }
    }
    EXPECT_EQ(other, 0) << "only the four colours and transparency";
    EXPECT_GT(blue, 0);
    EXPECT_GT(red, 0);
    EXPECT_EQ(white, green) << "a checker of white and green";
    EXPECT_GT(clear, 0);

    // The beam spans the top, the square hangs from its left end, the post
    // (four pixels wide, a checker) from its right end to near the bottom.
    EXPECT_EQ(at(2, 3), 0xff0000ffu);
    EXPECT_EQ(at(29, 3), 0xff0000ffu);
    EXPECT_EQ(at(4, 12), 0xffff0000u);
    EXPECT_EQ(at(20, 12) >> 24, 0u);
    int post_width = 0;
    for (int x = 16; x < 32; ++x) {
        const std::uint32_t c = at(x, 20);
        if (c == 0xffffffffu || c == 0xff00ff00u)
            ++post_width;
    }
    EXPECT_EQ(post_width, 4);
    // Differing from both the right and the lower neighbour rules out plain stripes, which would
    // repeat in one of the two directions.
    EXPECT_NE(at(25, 20), at(26, 20));
    EXPECT_NE(at(25, 20), at(25, 21));
    EXPECT_EQ(at(0, 31) >> 24, 0u);
    EXPECT_EQ(at(26, 31) >> 24, 0u) << "the post ends short of the bottom edge";
    EXPECT_NE(at(26, 27) >> 24, 0u) << "the post reaches near the bottom edge";

    EXPECT_EQ(LoadIconA(module(), "Other"), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "Yulvenar"), nullptr);
}

// The handles are compared as pointers: every spelling must yield the very same object. Since
// loads share it, a caller must not destroy the icon it gets.
TEST(YulvenarResources, IconLoadsOfOneGroupShareOneHandle)
{
    HICON icon = LoadIconA(module(), "Yulvenar");
    ASSERT_NE(icon, nullptr);
    for (const char *name : {"Yulvenar", "YULVENAR", "yUlVeNaR"})
        EXPECT_EQ(LoadIconA(module(), name), icon) << name;
    // With the icon shared, another name or no instance still gives none.
    EXPECT_EQ(LoadIconA(module(), "Other"), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "Yulvenar"), nullptr);
}

TEST(YulvenarResources, MalformedIconImagesAreRefused)
{
    HRSRC resource = FindResourceA(module(), MAKEINTRESOURCEA(1), RT_ICON);
    ASSERT_NE(resource, nullptr);
    const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(module(), resource)));
    const DWORD size = SizeofResource(module(), resource);
    HICON__ icon;
    EXPECT_TRUE(winapi::decode_icon_image(data, size, icon));
    // The cuts at 39 and 40 straddle the 40-byte BITMAPINFOHEADER: one leaves the header
    // incomplete, the other leaves it whole with nothing behind it. The last cut lacks a single
    // byte.
    for (DWORD cut : {0u, 10u, 39u, 40u, 100u, size - 1})
        EXPECT_FALSE(winapi::decode_icon_image(data, cut, icon)) << "cut at " << cut;

    std::vector<BYTE> bad(data, data + size);
    // Works on a fresh copy each time, so every case differs from the good image in exactly one
    // byte.
    auto patched = [&](std::size_t offset, BYTE value) {
        std::vector<BYTE> copy = bad;
        copy[offset] = value;
        return copy;
    };
    // Offsets are those of the little-endian BITMAPINFOHEADER: width at 4, height at 8, bits a
    // pixel at 14, compression at 16, colours used at 32. An icon's stored height counts the
    // colour rows and the mask rows, 64 for 32 visible ones, so it must be even. Setting byte 9 to
    // 0x40 turns 64 into 0x4040, or 16448.
    const struct {
        std::size_t offset;
        BYTE value;
        const char *what;
    } cases[] = {
        {8, 63, "odd double height"},
        {9, 0x40, "huge height"},
        {5, 0x40, "huge width"},
        {14, 5, "5 bits a pixel"},
        {16, 1, "compressed"},
        {32, 200, "more colours used than the image holds"},
    };
    for (const auto &c : cases) {
        std::vector<BYTE> copy = patched(c.offset, c.value);
        EXPECT_FALSE(winapi::decode_icon_image(copy.data(), copy.size(), icon)) << c.what;
    }
}

// A null instance selects the system's cursors, and repeated loads give the same handle. The
// module has no cursor under that id, and the lookup must not fall back to the system's.
TEST(YulvenarResources, ArrowCursorIsTheSystemOne)
{
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursorA(module(), IDC_ARROW), nullptr);
}

TEST(YulvenarCodePage, JapaneseTextsReadAsUtf8)
{
    // Two-byte characters and single-byte ones both occur: 0x94 0xc5 is one character, U+7248,
    // while 0xb1 and 0xba are each a whole katakana, U+FF71 and U+FF7A, taking three bytes apiece
    // in UTF-8.
    const struct {
        const char *code_page_932, *utf8;
    } cases[] = {
        {"OpenGL Ambrevoth Windows NT \x94\xc5", "OpenGL Ambrevoth Windows NT \xe7\x89\x88"},
        {"ChoosePixelFormat \x8e\xb8\x94\x73", "ChoosePixelFormat \xe5\xa4\xb1\xe6\x95\x97"},
        {"Plain ASCII", "Plain ASCII"},
        {"\xb1\xba", "\xef\xbd\xb1\xef\xbd\xba"}, // half-width katakana
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(winapi::code_page_932_to_utf8(c.code_page_932, std::strlen(c.code_page_932)),
                  c.utf8)
            << c.code_page_932;
    }
}

TEST(YulvenarCodePage, InvalidBytesBecomeReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    // The inputs are std::string so that the length travels with them and the text holding a zero
    // is passed whole. "\xff" and "B" are separate literals because B is a hex digit and would
    // otherwise be read as part of the escape.
    const struct {
        std::string code_page_932, utf8;
    } cases[] = {
        {"A\x94", "A" + replacement},                       // lead byte cut off
        {"\xff" "B", replacement + "B"},                     // never a character
        {"\x94\xc5\x94", "\xe7\x89\x88" + replacement},      // good, then cut off
        {std::string("x\0y", 3), std::string("x\0y", 3)},    // a zero is kept
    };
    for (const auto &c : cases) {
        EXPECT_EQ(winapi::code_page_932_to_utf8(c.code_page_932.data(), c.code_page_932.size()),
                  c.utf8);
    }
}

TEST(YulvenarCodePage, Utf16ResourceTextsReadAsUtf8)
{
    const WCHAR exit_text[] = {'E', '&', 'x', 'i', 't', 0};
    EXPECT_EQ(winapi::utf16_to_utf8(exit_text), "E&xit");
    // The middle two units are a surrogate pair: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, one
    // character of four UTF-8 bytes.
    const WCHAR japanese[] = {0x7248, 0xd83d, 0xde00, 0};
    EXPECT_EQ(winapi::utf16_to_utf8(japanese), "\xe7\x89\x88\xf0\x9f\x98\x80");
    // A high surrogate followed by an ordinary letter is replaced on its own, and the letter
    // survives; a low surrogate with no high one before it is replaced too.
    const WCHAR unpaired[] = {'a', 0xd800, 'b', 0xdc00, 0};
    EXPECT_EQ(winapi::utf16_to_utf8(unpaired), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    EXPECT_EQ(winapi::utf16_to_utf8(nullptr), "");
}
