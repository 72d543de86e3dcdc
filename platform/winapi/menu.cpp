// Menus from the module's menu templates.
#include "winapi_native_internal.h"

#include <cctype>

namespace winapi {

namespace {

// Reads items from a template until the item marked MF_END; pop-ups read
// their own items right after their text. Depth is bounded so that a
// malformed template cannot run the stack down.
bool read_items(const BYTE *data, std::size_t size, std::size_t &at, HMENU menu, int depth)
{
    // The top level counts as depth 0, so nine nested levels are read and a tenth fails the whole
    // template.
    if (depth > 8)
        return false;
    for (;;) {
        if (at + 2 > size)
            return false;
        MenuItem item;
        item.flags = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        at += 2;
        // A pop-up has no id word: its text follows the flags directly, so reading one here would
        // shift everything after it.
        if (!(item.flags & MF_POPUP)) {
            if (at + 2 > size)
                return false;
            item.id = static_cast<WORD>(data[at] | (data[at + 1] << 8));
            at += 2;
        }
        std::vector<WCHAR> text;
        for (;;) {
            if (at + 2 > size)
                return false;
            WCHAR unit = static_cast<WCHAR>(data[at] | (data[at + 1] << 8));
            at += 2;
            // The terminating zero is kept, since the conversion below gets only a pointer and no
            // length.
            text.push_back(unit);
            if (unit == 0)
                break;
        }
        item.text = utf16_to_utf8(text.data());
        if (item.flags & MF_POPUP) {
            item.popup = new HMENU__;
            if (!read_items(data, size, at, item.popup, depth + 1)) {
                // This pop-up is not yet in menu->items, so the caller's DestroyMenu on the parent
                // would not reach it.
                DestroyMenu(item.popup);
                return false;
            }
        }
        // MF_END only marks the end of a list in the template: it is noted here, then cleared from
        // the stored flags.
        const bool last = (item.flags & MF_END) != 0;
        item.flags = static_cast<WORD>(item.flags & ~MF_END);
        menu->items.push_back(item);
        if (last)
            return true;
    }
}

} // namespace

HMENU decode_menu_template(const BYTE *data, std::size_t size)
{
    if (data == nullptr || size < 4)
        return nullptr;
    const unsigned version = data[0] | (data[1] << 8);
    const unsigned header = data[2] | (data[3] << 8);
    // The size check above keeps size - 4 from wrapping below zero.
    if (version != 0 || header > size - 4)
        return nullptr;
    std::size_t at = 4 + header;
    HMENU menu = new HMENU__;
    if (!read_items(data, size, at, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// A single '&' is dropped and the character after it kept: "&File" gives "File", "A && B" gives "A
// & B", and a trailing '&' vanishes.
std::string menu_label(const std::string &text)
{
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        label += text[i];
    }
    return label;
}

// Gives the lower-case byte after the first single '&', or 0 if there is none: "R&&D &Now" gives
// 'n', as the doubled '&' is skipped as a pair.
char menu_access_key(const std::string &text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

} // namespace winapi

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name)
{
    if (name == nullptr)
        return nullptr;
    HRSRC resource = FindResourceA(instance, name, RT_MENU);
    if (resource == nullptr)
        return nullptr;
    const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(instance, resource)));
    return winapi::decode_menu_template(data, SizeofResource(instance, resource));
}

// Frees the whole tree, pop-ups before their parent; a null popup ends the recursion. Pointers to
// any nested menu are invalid afterwards.
BOOL WINAPI DestroyMenu(HMENU menu)
{
    if (menu == nullptr)
        return FALSE;
    for (MenuItem &item : menu->items)
        DestroyMenu(item.popup);
    delete menu;
    return TRUE;
}
