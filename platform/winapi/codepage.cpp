// Code page 932 and UTF-16 text turned into the UTF-8 that X takes.
#include "winapi_native.h"

#include <cerrno>
#include <iconv.h>

namespace winapi {

namespace {

const char replacement[] = "\xef\xbf\xbd"; // U+FFFD

void append_utf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Plain ASCII needs no converter (and a converter that cannot be opened
// still leaves ASCII titles readable).
bool is_ascii(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::string code_page_932_to_utf8(const char *text, std::size_t length)
{
    std::string out;
    if (text == nullptr || length == 0)
        return out;
    if (is_ascii(text, length))
        return std::string(text, length);

    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter keep the ASCII and mark everything else.
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80)
                out += static_cast<char>(c);
            else
                out += replacement;
        }
        return out;
    }

    char *in = const_cast<char *>(text);
    std::size_t in_left = length;
    char buffer[256];
    while (in_left > 0) {
        char *put = buffer;
        std::size_t put_left = sizeof buffer;
        std::size_t result = iconv(converter, &in, &in_left, &put, &put_left);
        out.append(buffer, static_cast<std::size_t>(put - buffer));
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ: a byte that starts no character; EINVAL: a lead byte cut
        // off at the end. Either way one byte becomes one replacement.
        out += replacement;
        ++in;
        --in_left;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return out;
}

std::string utf16_to_utf8(const WCHAR *text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const WCHAR *p = text; *p != 0; ++p) {
        std::uint32_t unit = *p;
        if (unit >= 0xd800 && unit < 0xdc00 && p[1] >= 0xdc00 && p[1] < 0xe000) {
            std::uint32_t low = *++p;
            append_utf8(out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
        } else if (unit >= 0xd800 && unit < 0xe000) {
            out += replacement;
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

} // namespace winapi
