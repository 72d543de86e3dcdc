// Windows-named additions for programs that build their own window, menu and
// palette: code pages, local memory, logical palettes and module resources.
// Included by winapi.h; include winapi.h rather than this file.
#ifndef WINAPI_WINAPI_NATIVE_H
#define WINAPI_WINAPI_NATIVE_H

#include "winapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Code pages ----
//
// The ANSI code page of this system is 932 (Japanese Shift-JIS as Windows
// extends it): byte strings given to the ...A functions are read in it and
// turned into UTF-8 where X wants text. ASCII reads the same in both.

typedef char16_t WCHAR;

namespace winapi {
// `length` bytes of code page 932 text as UTF-8. A byte sequence that is not
// valid there becomes U+FFFD, never a cut or a crash.
std::string code_page_932_to_utf8(const char *text, std::size_t length);
// Zero-terminated UTF-16 (resource texts) as UTF-8; unpaired surrogates become
// U+FFFD.
std::string utf16_to_utf8(const WCHAR *text);
} // namespace winapi

// ---- Local memory ----

typedef void *HLOCAL;

enum : UINT {
    LMEM_FIXED = 0x0000,
    LMEM_ZEROINIT = 0x0040,
    LPTR = LMEM_FIXED | LMEM_ZEROINIT,
};

// A fixed block of at least `bytes` bytes (zeroed with LMEM_ZEROINIT), or
// null when it cannot be had. Moveable blocks are not offered.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// Frees a block of LocalAlloc; null on success (and for a null block).
HLOCAL LocalFree(HLOCAL block);

// ---- Logical palettes ----

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; // palNumEntries entries follow in the block
};

// A palette of the block's entries (1 to 65535 of them, version 0x300); null
// for a null block, another version or no entries.
HPALETTE CreatePalette(const LOGPALETTE *description);
// Copies entries [start, start + count) that exist; returns how many were
// copied. With a null `entries`, returns the palette's entry count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);
// Selects the palette into the device context and returns the one selected
// before (the default palette for a fresh device context); null when dc is
// null or the palette is null.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
// Maps the selected palette into the display's colours; returns the number of
// entries mapped (0 on displays without colour tables, where nothing needs
// doing).
UINT RealizePalette(HDC dc);
// Remaps the client area's pixels after a change of the system palette.
BOOL UpdateColors(HDC dc);
// The palette selected in a device context (the default palette when none
// was); null for a null dc.
HPALETTE winapi_selected_palette(HDC dc);

// ---- Module resources ----

typedef struct HRSRC__ *HRSRC;
typedef void *HGLOBAL;

#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// Menu template item flags.
enum : WORD {
    MF_STRING = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_POPUP = 0x0010,
    MF_END = 0x0080,
};

// Places a resource in the module's resource directory, as the linker does
// with a compiled resource script: type and name are strings or
// MAKEINTRESOURCEA numbers. The data must live as long as the program.
void winapi_register_resource(LPCSTR type, LPCSTR name, WORD language, const void *data,
                              DWORD size);

// Looks a resource up by name and type; names compare without regard to case
// and "#123" names the number 123. The module handle is not looked at: every
// program is one module.
HRSRC FindResourceA(HINSTANCE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void *LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// ---- Icons, cursors and menus from resources ----

#define IDC_ARROW MAKEINTRESOURCEA(32512)

// The icon group of that name in the module's resources (its image nearest
// 32 x 32); null when there is none. The system's own icons (a null
// instance) are not offered.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
// With a null instance the system's cursor of that number (IDC_ARROW); the
// module's own cursors are not offered.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);

// The menu template of that name in the module's resources, or null.
HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name);
BOOL WINAPI DestroyMenu(HMENU menu);

#endif
