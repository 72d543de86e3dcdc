// The module's resource directory: resources placed there by the program's
// compiled resource script, found by type and name.
#include "winapi_native.h"

#include <cctype>
#include <string>
#include <deque>

struct HRSRC__ {
    // A name or type is either a number (below 0x10000) or an upper-case
    // string, as the resource directory keeps them.
    std::uintptr_t type_id;
    std::string type_name;
    std::uintptr_t name_id;
    std::string name_name;
    WORD language;
    const void *data;
    DWORD size;
};

namespace {

// A deque keeps every record in its place as more are added.
std::deque<HRSRC__> &directory()
{
    static std::deque<HRSRC__> resources;
    return resources;
}

// Splits a name into its number or its upper-case text.
void split_name(LPCSTR name, std::uintptr_t &id, std::string &text)
{
    if (IS_INTRESOURCE(name)) {
        id = reinterpret_cast<std::uintptr_t>(name);
        text.clear();
        return;
    }
    id = 0;
    text.clear();
    for (const char *c = name; *c != '\0'; ++c)
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // "#123" names the number 123.
    if (text.size() > 1 && text[0] == '#') {
        std::uintptr_t value = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])) || value > 0xffff)
                return;
            value = value * 10 + static_cast<std::uintptr_t>(text[i] - '0');
        }
        if (value <= 0xffff) {
            id = value;
            text.clear();
        }
    }
}

bool same_name(std::uintptr_t id, const std::string &text, std::uintptr_t other_id,
               const std::string &other_text)
{
    return text.empty() ? (other_text.empty() && id == other_id) : text == other_text;
}

} // namespace

void winapi_register_resource(LPCSTR type, LPCSTR name, WORD language, const void *data,
                              DWORD size)
{
    if (type == nullptr || name == nullptr)
        return;
    HRSRC__ resource{};
    split_name(type, resource.type_id, resource.type_name);
    split_name(name, resource.name_id, resource.name_name);
    resource.language = language;
    resource.data = data;
    resource.size = size;
    directory().push_back(resource);
}

HRSRC FindResourceA(HINSTANCE, LPCSTR name, LPCSTR type)
{
    if (name == nullptr || type == nullptr)
        return nullptr;
    std::uintptr_t type_id, name_id;
    std::string type_text, name_text;
    split_name(type, type_id, type_text);
    split_name(name, name_id, name_text);
    for (HRSRC__ &resource : directory()) {
        if (same_name(type_id, type_text, resource.type_id, resource.type_name) &&
            same_name(name_id, name_text, resource.name_id, resource.name_name))
            return &resource;
    }
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
    return resource == nullptr ? nullptr : const_cast<void *>(resource->data);
}

void *LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource)
{
    return resource == nullptr ? 0 : resource->size;
}
