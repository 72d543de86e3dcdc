// Virtual-key codes, scan codes, the modifier keys as Windows counts them and
// typed characters for X key events. The code comes from the key's unshifted
// symbol, so Shift, Control or Caps Lock never change it: Shift+Left is still
// VK_LEFT and Shift+u is still 'U'. The keypad alone follows Num Lock: with
// the lock on (and Shift up) its keys are the digits VK_NUMPAD0 to
// VK_NUMPAD9 and VK_DECIMAL (whether the layout's keypad has a point or a
// comma) and type their characters; with the lock off, or Shift held, they
// are the navigation keys and type nothing.
//
// The punctuation keys of the main block get their codes as Windows' own
// layout for the language gives them: on the German layout by the key's
// place (ü is VK_OEM_1, ö VK_OEM_3, ...); elsewhere by the symbol as on the
// US layout (';' is VK_OEM_1 wherever it lies), and a key whose symbol has no
// code there (a national letter, a dead key, the 102nd key) gets the code of
// the key at its place on the US keyboard. So every key of the main block
// gives its key messages.
//
// Dead keys compose as on Windows: the dead key gives its accent as a dead
// character, and the next key that types gives the character the two make
// (from the X locales' compose data), the accent alone for a space, or the
// accent and its own character when the two do not combine.
#include "winapi_internal.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

namespace winapi {

namespace {

bool is_keypad_navigation(KeySym sym) {
    return sym >= XK_KP_Home && sym <= XK_KP_Delete; // Begin is the keypad's 5
}

bool is_keypad_digit(KeySym sym) {
    return (sym >= XK_KP_0 && sym <= XK_KP_9) || sym == XK_KP_Decimal || sym == XK_KP_Separator;
}

// The lock that guards what this file learns of the keyboard's mapping; any
// thread that handles X events may ask.
std::mutex keyboard_lock;

// The layout of each keyboard group as the name of its symbols ("de" for a
// German keyboard, whatever its variant), read from the server when first
// needed after a change of mapping.
struct Layouts {
    bool known = false;
    std::string group[XkbNumKbdGroups];
};
Layouts layouts; // under keyboard_lock

// The keyboard's symbols are named as the files they come from: the base,
// then one layout for each group (":2" and up after all but the first), then
// the files of the options, as in "pc+us+de:2+inet(evdev)+level3(ralt_switch)".
void read_layouts(Display *display, Layouts &out) {
    for (std::string &g : out.group)
        g.clear();
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return;
    keyboard->device_spec = XkbUseCoreKbd;
    std::string symbols;
    if (XkbGetNames(display, XkbSymbolsNameMask, keyboard) == Success && keyboard->names &&
        keyboard->names->symbols) {
        if (char *name = XGetAtomName(display, keyboard->names->symbols)) {
            symbols = name;
            XFree(name);
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    // Files of the base and of options, which are no layout of a group.
    static const char *const not_layouts[] = {
        "pc",       "inet",     "evdev",  "level3",  "level5",    "group",
        "ctrl",     "compose",  "altwin", "capslock", "keypad",   "kpdl",
        "srvr_ctrl", "terminate", "eurosign", "nbsp",  "shift",    "japan",
    };
    size_t at = 0;
    while (at <= symbols.size()) {
        size_t end = symbols.find_first_of("+|", at);
        if (end == std::string::npos)
            end = symbols.size();
        std::string part = symbols.substr(at, end - at);
        at = end + 1;
        int group = 1;
        size_t colon = part.find(':');
        if (colon != std::string::npos) {
            group = std::atoi(part.c_str() + colon + 1);
            part.erase(colon);
        }
        size_t variant = part.find('(');
        if (variant != std::string::npos)
            part.erase(variant);
        size_t folder = part.rfind('/');
        if (folder != std::string::npos)
            part.erase(0, folder + 1);
        if (part.empty() || group < 1 || group > XkbNumKbdGroups)
            continue;
        bool option = false;
        for (const char *name : not_layouts)
            option = option || part == name;
        if (!option && out.group[group - 1].empty())
            out.group[group - 1] = part;
    }
}

// Whether the layout of the event's group is the German one.
bool german_layout(const XKeyEvent &event) {
    unsigned group = XkbGroupForCoreState(event.state);
    std::lock_guard<std::mutex> guard(keyboard_lock);
    if (!layouts.known) {
        read_layouts(event.display, layouts);
        layouts.known = true;
    }
    return group < XkbNumKbdGroups && layouts.group[group] == "de";
}

// A symbol of the key in the event's group, or in the first group for a key
// that has none there.
KeySym key_symbol(const XKeyEvent &event, int level) {
    int group = static_cast<int>(XkbGroupForCoreState(event.state));
    const KeyCode code = static_cast<KeyCode>(event.keycode);
    KeySym sym = XkbKeycodeToKeysym(event.display, code, group, level);
    if (sym == NoSymbol && group)
        sym = XkbKeycodeToKeysym(event.display, code, 0, level);
    return sym;
}

// The symbol that decides the key: the first one of the key, but for the
// keypad's digit keys, whose second symbol counts while Num Lock is on and
// Shift is up.
KeySym deciding_symbol(XKeyEvent &event) {
    KeySym sym = key_symbol(event, 0);
    if (!is_keypad_navigation(sym))
        return sym;
    KeySym digit = key_symbol(event, 1);
    if (!is_keypad_digit(digit))
        return sym;
    unsigned num_lock = XkbKeysymToModifiers(event.display, XK_Num_Lock);
    bool locked = num_lock && (event.state & num_lock);
    return locked && !(event.state & ShiftMask) ? digit : sym;
}

struct PlaceCode {
    unsigned scan;
    int vk;
};

// The punctuation keys of Windows' German layout, by their place.
const PlaceCode german_places[] = {
    {0x0C, VK_OEM_4},      {0x0D, VK_OEM_6},     {0x1A, VK_OEM_1},      {0x1B, VK_OEM_PLUS},
    {0x27, VK_OEM_3},      {0x28, VK_OEM_7},     {0x29, VK_OEM_5},      {0x2B, VK_OEM_2},
    {0x33, VK_OEM_COMMA},  {0x34, VK_OEM_PERIOD}, {0x35, VK_OEM_MINUS}, {0x56, VK_OEM_102},
};

// The keys of the US keyboard's main block, by their place: what a key gets
// when its symbol tells nothing.
const PlaceCode us_places[] = {
    {0x02, '1'},          {0x03, '2'},          {0x04, '3'},           {0x05, '4'},
    {0x06, '5'},          {0x07, '6'},          {0x08, '7'},           {0x09, '8'},
    {0x0A, '9'},          {0x0B, '0'},          {0x0C, VK_OEM_MINUS},  {0x0D, VK_OEM_PLUS},
    {0x10, 'Q'},          {0x11, 'W'},          {0x12, 'E'},           {0x13, 'R'},
    {0x14, 'T'},          {0x15, 'Y'},          {0x16, 'U'},           {0x17, 'I'},
    {0x18, 'O'},          {0x19, 'P'},          {0x1A, VK_OEM_4},      {0x1B, VK_OEM_6},
    {0x1E, 'A'},          {0x1F, 'S'},          {0x20, 'D'},           {0x21, 'F'},
    {0x22, 'G'},          {0x23, 'H'},          {0x24, 'J'},           {0x25, 'K'},
    {0x26, 'L'},          {0x27, VK_OEM_1},     {0x28, VK_OEM_7},      {0x29, VK_OEM_3},
    {0x2B, VK_OEM_5},     {0x2C, 'Z'},          {0x2D, 'X'},           {0x2E, 'C'},
    {0x2F, 'V'},          {0x30, 'B'},          {0x31, 'N'},           {0x32, 'M'},
    {0x33, VK_OEM_COMMA}, {0x34, VK_OEM_PERIOD}, {0x35, VK_OEM_2},     {0x56, VK_OEM_102},
};

template <size_t N> int code_at(const PlaceCode (&table)[N], unsigned scan) {
    for (const PlaceCode &p : table)
        if (p.scan == scan)
            return p.vk;
    return 0;
}

} // namespace

int virtual_key_for(XKeyEvent &event, bool *extended) {
    *extended = false;
    KeySym sym = deciding_symbol(event);
    if (sym >= XK_a && sym <= XK_z)
        return 'A' + static_cast<int>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return 'A' + static_cast<int>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9)
        return '0' + static_cast<int>(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F24)
        return VK_F1 + static_cast<int>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<int>(sym - XK_KP_0);

    struct Entry {
        KeySym sym;
        int vk;
        bool extended;
    };
    static const Entry table[] = {
        {XK_BackSpace, VK_BACK, false},   {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false}, {XK_Return, VK_RETURN, false},
        {XK_KP_Enter, VK_RETURN, true},   {XK_Escape, VK_ESCAPE, false},
        {XK_space, VK_SPACE, false},      {XK_Pause, VK_PAUSE, false},
        {XK_Caps_Lock, VK_CAPITAL, false}, {XK_Shift_L, VK_SHIFT, false},
        {XK_Shift_R, VK_SHIFT, false},    {XK_Control_L, VK_CONTROL, false},
        {XK_Control_R, VK_CONTROL, true}, {XK_Alt_L, VK_MENU, false},
        {XK_Meta_L, VK_MENU, false},      {XK_Alt_R, VK_MENU, true},
        {XK_ISO_Level3_Shift, VK_MENU, true}, {XK_Prior, VK_PRIOR, true},
        {XK_Next, VK_NEXT, true},         {XK_End, VK_END, true},
        {XK_Home, VK_HOME, true},         {XK_Left, VK_LEFT, true},
        {XK_Up, VK_UP, true},             {XK_Right, VK_RIGHT, true},
        {XK_Down, VK_DOWN, true},         {XK_Insert, VK_INSERT, true},
        {XK_Delete, VK_DELETE, true},     {XK_KP_Prior, VK_PRIOR, false},
        {XK_KP_Next, VK_NEXT, false},     {XK_KP_End, VK_END, false},
        {XK_KP_Home, VK_HOME, false},     {XK_KP_Left, VK_LEFT, false},
        {XK_KP_Up, VK_UP, false},         {XK_KP_Right, VK_RIGHT, false},
        {XK_KP_Down, VK_DOWN, false},     {XK_KP_Insert, VK_INSERT, false},
        {XK_KP_Begin, VK_CLEAR, false},
        {XK_KP_Delete, VK_DELETE, false}, {XK_KP_Multiply, VK_MULTIPLY, false},
        {XK_KP_Add, VK_ADD, false},       {XK_KP_Subtract, VK_SUBTRACT, false},
        {XK_KP_Decimal, VK_DECIMAL, false}, {XK_KP_Separator, VK_DECIMAL, false},
        {XK_KP_Divide, VK_DIVIDE, true},
        {XK_Num_Lock, VK_NUMLOCK, true},  {XK_Scroll_Lock, VK_SCROLL, false},
    };
    auto code_of = [&](const auto &entries) {
        for (const Entry &e : entries) {
            if (e.sym == sym) {
                *extended = e.extended;
                return e.vk;
            }
        }
        return 0;
    };
    if (int vk = code_of(table))
        return vk;

    // The punctuation keys and whatever else the main block holds.
    unsigned scan = (event.keycode - 8u) & 0xFFu;
    if (german_layout(event)) {
        if (int vk = code_at(german_places, scan))
            return vk;
    } else {
        static const Entry punctuation[] = {
            {XK_semicolon, VK_OEM_1, false},  {XK_equal, VK_OEM_PLUS, false},
            {XK_comma, VK_OEM_COMMA, false},  {XK_minus, VK_OEM_MINUS, false},
            {XK_period, VK_OEM_PERIOD, false}, {XK_slash, VK_OEM_2, false},
            {XK_grave, VK_OEM_3, false},      {XK_bracketleft, VK_OEM_4, false},
            {XK_backslash, VK_OEM_5, false},  {XK_bracketright, VK_OEM_6, false},
            {XK_apostrophe, VK_OEM_7, false},
        };
        if (int vk = code_of(punctuation))
            return vk;
    }
    return code_at(us_places, scan);
}

unsigned scan_code_for(unsigned keycode, int vk, bool extended) {
    if (!extended) {
        // The main block, the function keys and the keypad: the X key code
        // is the PC keyboard's code plus 8.
        return (keycode - 8u) & 0xFFu;
    }
    // The extended keys share their codes with keys of the keypad and the
    // main block; Windows tells them apart by the extended bit.
    struct Entry {
        int vk;
        unsigned scan;
    };
    static const Entry table[] = {
        {VK_LEFT, 0x4B},  {VK_RIGHT, 0x4D},  {VK_UP, 0x48},     {VK_DOWN, 0x50},
        {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_HOME, 0x47},   {VK_END, 0x4F},
        {VK_PRIOR, 0x49}, {VK_NEXT, 0x51},   {VK_MENU, 0x38},   {VK_CONTROL, 0x1D},
        {VK_RETURN, 0x1C}, {VK_DIVIDE, 0x35}, {VK_NUMLOCK, 0x45},
    };
    for (const Entry &e : table)
        if (e.vk == vk)
            return e.scan;
    return 0;
}

unsigned x_state_after(XKeyEvent &event, bool press) {
    KeySym sym = key_symbol(event, 0);
    switch (sym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        break;
    default:
        return event.state;
    }
    unsigned mask = XkbKeysymToModifiers(event.display, sym);
    return press ? (event.state | mask) : (event.state & ~mask);
}

bool is_altgr(XKeyEvent &event) {
    return key_symbol(event, 0) == XK_ISO_Level3_Shift;
}

namespace {

// The X modifiers that Alt and AltGr (the third level's shift) set on the
// keyboard's present mapping, learnt when first needed.
struct ModifierMasks {
    bool known = false;
    unsigned alt = Mod1Mask;
    unsigned altgr = 0;
};
ModifierMasks modifier_masks; // under keyboard_lock

ModifierMasks masks_of(Display *display) {
    std::lock_guard<std::mutex> guard(keyboard_lock);
    if (!modifier_masks.known) {
        unsigned alt =
            XkbKeysymToModifiers(display, XK_Alt_L) | XkbKeysymToModifiers(display, XK_Alt_R);
        modifier_masks.alt = alt ? alt : Mod1Mask;
        modifier_masks.altgr =
            XkbKeysymToModifiers(display, XK_ISO_Level3_Shift) & ~modifier_masks.alt;
        modifier_masks.known = true;
    }
    return modifier_masks;
}

} // namespace

void keyboard_mapping_changed() {
    std::lock_guard<std::mutex> guard(keyboard_lock);
    modifier_masks.known = false;
    layouts.known = false;
}

unsigned windows_modifiers(Display *display, unsigned x_state) {
    ModifierMasks masks = masks_of(display);
    const unsigned keep = ShiftMask | ControlMask | LockMask | Button1Mask | Button2Mask |
                          Button3Mask | Button4Mask | Button5Mask;
    unsigned state = x_state & keep;
    if (x_state & masks.alt)
        state |= Mod1Mask;
    if (x_state & masks.altgr)
        state |= ControlMask | Mod1Mask;
    return state;
}

namespace {

// The X key that gives a key message's virtual key, for reading what it
// types: the key at the scan code's place when that gives the virtual key
// (the X code of a key of the main block, the function keys or the keypad
// is the PC keyboard's code plus 8), else any key that gives it, the
// extended bit as asked first; 0 when no key does.
unsigned keycode_for(Display *display, int vk, unsigned scan, bool extended, unsigned x_state) {
    XKeyEvent e{};
    e.type = KeyPress;
    e.display = display;
    e.state = x_state;
    auto gives = [&](unsigned code, bool with_extended) {
        e.keycode = code;
        bool is_extended = false;
        return virtual_key_for(e, &is_extended) == vk && is_extended == with_extended;
    };
    if (!extended && scan && gives(scan + 8u, false))
        return scan + 8u;
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    for (bool with_extended : {extended, !extended})
        for (int code = low; code <= high; ++code)
            if (gives(static_cast<unsigned>(code), with_extended))
                return static_cast<unsigned>(code);
    return 0;
}

// What a key types with the X state's modifiers and lock state: a character
// (Latin-1, as XLookupString gives it) with the symbol it comes from, or the
// accent of a dead key.
struct Typed {
    int character = -1; // -1: none
    KeySym symbol = NoSymbol;
    bool dead = false;
};

bool is_dead_key(KeySym sym) { return sym >= XK_dead_grave && sym <= XK_dead_longsolidusoverlay; }

// The accent that a dead key types by itself, as Windows types it: the
// spacing accent of Latin-1, -1 for a dead key whose accent lies beyond it.
int accent_of(KeySym dead) {
    switch (dead) {
    case XK_dead_grave:
        return 0x60;
    case XK_dead_acute:
        return 0xB4;
    case XK_dead_circumflex:
        return 0x5E;
    case XK_dead_tilde:
        return 0x7E;
    case XK_dead_macron:
        return 0xAF;
    case XK_dead_diaeresis:
        return 0xA8;
    case XK_dead_abovering:
        return 0xB0;
    case XK_dead_cedilla:
        return 0xB8;
    default:
        return -1;
    }
}

Typed typed_by(Display *display, int vk, unsigned scan, bool extended, unsigned x_state) {
    Typed t;
    switch (vk) {
    // Keys that move or edit, on the keypad or off it, type nothing; X would
    // give Delete the character 127 and a shifted keypad key its digit.
    case VK_DELETE:
    case VK_INSERT:
    case VK_CLEAR:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return t;
    default:
        break;
    }
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.state = x_state;
    event.keycode = keycode_for(display, vk, scan, extended, x_state);
    const unsigned windows = windows_modifiers(display, x_state);
    if ((windows & (ControlMask | Mod1Mask)) == (ControlMask | Mod1Mask)) {
        // Control and Alt together are AltGr, as AltGr is Control and Alt:
        // the key types its AltGr character, or nothing when it has none
        // (its kind of key has no level for AltGr's modifier).
        ModifierMasks masks = masks_of(display);
        if (!masks.altgr || !event.keycode)
            return t;
        event.state = (x_state & ~(ControlMask | masks.alt)) | masks.altgr;
        unsigned consumed = 0;
        KeySym sym = NoSymbol;
        if (!XkbLookupKeySym(display, static_cast<KeyCode>(event.keycode), event.state, &consumed,
                             &sym) ||
            !(consumed & masks.altgr))
            return t;
    } else if (vk == VK_BACK) {
        // Control with Backspace types the delete character.
        t.character = (x_state & ControlMask) ? 127 : 8;
        return t;
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        // With Alt held the keypad's digits type no character of their own.
        if (!(windows & Mod1Mask))
            t.character = '0' + (vk - VK_NUMPAD0);
        return t;
    }
    if (!event.keycode)
        return t;
    char text[8] = {};
    KeySym sym = NoSymbol;
    int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
    if (is_dead_key(sym)) {
        t.dead = true;
        t.symbol = sym;
        t.character = accent_of(sym);
    } else if (length > 0) {
        t.symbol = sym;
        t.character = static_cast<unsigned char>(text[0]);
    }
    return t;
}

// Compositions come from the compose data of the X locales through
// libxkbcommon, read when a key first follows a dead key. The locale is the
// user's (LC_ALL, LC_CTYPE or LANG, as X reads it); for C, POSIX or none a
// UTF-8 locale's data. Without any data nothing composes.
struct Composer {
    bool tried = false;
    xkb_context *context = nullptr;
    xkb_compose_table *table = nullptr;
    xkb_compose_state *state = nullptr;
};
std::mutex compose_lock; // any thread may translate keys
Composer composer;       // under compose_lock; kept for the run

std::string user_locale() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

void load_compose_data(Composer &c) {
    c.tried = true;
    c.context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!c.context)
        return;
    // A locale without data is no fault of the program's: it says nothing.
    xkb_context_set_log_level(c.context, XKB_LOG_LEVEL_CRITICAL);
    const std::string fallback = "en_US.UTF-8";
    std::string locale = user_locale();
    if (locale.empty() || locale == "C" || locale == "POSIX")
        locale = fallback;
    const auto flags = XKB_COMPOSE_COMPILE_NO_FLAGS;
    c.table = xkb_compose_table_new_from_locale(c.context, locale.c_str(), flags);
    if (!c.table && locale != fallback)
        c.table = xkb_compose_table_new_from_locale(c.context, fallback.c_str(), flags);
    if (c.table)
        c.state = xkb_compose_state_new(c.table, XKB_COMPOSE_STATE_NO_FLAGS);
}

// The one code point of a short UTF-8 text; 0 for none or more than one.
std::uint32_t only_code_point(const char *text) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    std::uint32_t c = 0;
    int more = 0;
    if (*p < 0x80) {
        c = *p;
    } else if ((*p & 0xE0) == 0xC0) {
        c = *p & 0x1Fu;
        more = 1;
    } else if ((*p & 0xF0) == 0xE0) {
        c = *p & 0x0Fu;
        more = 2;
    } else if ((*p & 0xF8) == 0xF0) {
        c = *p & 0x07u;
        more = 3;
    } else {
        return 0;
    }
    ++p;
    for (; more > 0; --more, ++p) {
        if ((*p & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (*p & 0x3Fu);
    }
    return *p ? 0 : c;
}

// The character that a dead key and the symbol after it compose to; 0 when
// they do not combine.
std::uint32_t composed(KeySym dead, KeySym symbol) {
    std::lock_guard<std::mutex> guard(compose_lock);
    if (!composer.tried)
        load_compose_data(composer);
    xkb_compose_state *s = composer.state;
    if (!s)
        return 0;
    xkb_compose_state_reset(s);
    xkb_compose_state_feed(s, static_cast<xkb_keysym_t>(dead));
    if (xkb_compose_state_get_status(s) != XKB_COMPOSE_COMPOSING)
        return 0;
    xkb_compose_state_feed(s, static_cast<xkb_keysym_t>(symbol));
    std::uint32_t c = 0;
    if (xkb_compose_state_get_status(s) == XKB_COMPOSE_COMPOSED) {
        c = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(s));
        if (!c) {
            char text[16] = {};
            if (xkb_compose_state_get_utf8(s, text, sizeof text) > 0)
                c = only_code_point(text);
        }
    }
    xkb_compose_state_reset(s);
    return c;
}

} // namespace

KeyCharacters key_characters(Display *display, int vk, unsigned scan, bool extended,
                             unsigned x_state, KeySym &dead_key) {
    KeyCharacters out;
    Typed t = typed_by(display, vk, scan, extended, x_state);
    if (!t.dead && t.character < 0)
        return out; // a key that types nothing leaves a dead key waiting
    KeySym dead = dead_key;
    dead_key = NoSymbol;
    if (!dead) {
        if (t.dead) {
            dead_key = t.symbol;
            out.dead_character = t.character;
        } else {
            out.characters[0] = t.character;
        }
        return out;
    }
    // The key after a dead key. A space types the accent alone (X's data
    // would make an apostrophe of some); a character that combines with the
    // accent into one of Latin-1 types that; any other key, another dead key
    // among them, types the accent and then its own character.
    const int accent = accent_of(dead);
    if (t.symbol == XK_space) {
        out.characters[0] = accent;
        return out;
    }
    if (!t.dead && t.character >= 0x20 && t.character != 0x7F) {
        std::uint32_t c = composed(dead, t.symbol);
        if (c && c <= 0xFF) {
            out.characters[0] = static_cast<int>(c);
            return out;
        }
    }
    out.characters[0] = accent;
    out.characters[1] = t.character;
    return out;
}

} // namespace winapi
