// The X connection (and, before main, standard descriptors that it must not
// take), atoms, titles and the kernel's small services.
#include "winapi_internal.h"
#include "winapi_native.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace winapi {
namespace {

// Run before main, and so before a program opens its X connection or any
// file (the robot viewers read robot.dat first thing in main): each of the
// standard descriptors that the program was started without is opened on
// /dev/null, input for reading and output and error for writing. Otherwise
// the lowest free descriptor goes to the X connection or to the model file,
// and a line printed for the user lands in the X protocol stream. Every
// program links this file, for each one opens the display through display()
// below, and with the file comes this function.
__attribute__((constructor(101))) void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

Display *the_display = nullptr;
std::once_flag display_once;
std::mutex atom_lock;
std::unordered_map<std::string, Atom> atoms;
thread_local DWORD last_error = 0;

// Stale window ids (a window destroyed while its events were on their way)
// are normal here; nothing of that should end the program.
int ignore_x_error(Display *, XErrorEvent *) { return 0; }

void open_display() {
    XInitThreads();
    the_display = XOpenDisplay(nullptr);
    if (!the_display) {
        const char *name = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the X display %s%s%s\n",
                     program_invocation_short_name, name && *name ? "\"" : "(DISPLAY is not set)",
                     name && *name ? name : "", name && *name ? "\"" : "");
        std::fflush(stderr);
        std::exit(1);
    }
    XSetErrorHandler(ignore_x_error);
    // Held keys then come as repeated presses without releases between them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(the_display, True, &supported);
}

} // namespace

Display *display() {
    std::call_once(display_once, open_display);
    return the_display;
}

bool display_open() { return the_display != nullptr; }

int default_screen() { return DefaultScreen(display()); }

Window root_window() { return RootWindow(display(), default_screen()); }

Atom atom(const char *name) {
    std::lock_guard<std::mutex> guard(atom_lock);
    auto it = atoms.find(name);
    if (it != atoms.end())
        return it->second;
    Atom a = XInternAtom(display(), name, False);
    atoms.emplace(name, a);
    return a;
}

std::string ansi_to_utf8(const char *text) {
    if (!text)
        return std::string();
    // The ANSI code page of this system is 932.
    return code_page_932_to_utf8(text, std::strlen(text));
}

void set_window_title(Window window, const char *ansi_title) {
    Display *d = display();
    std::string utf8 = ansi_to_utf8(ansi_title);
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80)
            ascii = false;
    if (ascii) {
        XStoreName(d, window, utf8.c_str());
        XSetIconName(d, window, utf8.c_str());
    } else {
        // WM_NAME in the encoding that older window managers read.
        char *list[1] = {const_cast<char *>(utf8.c_str())};
        XTextProperty prop{};
        if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &prop) >= Success) {
            XSetWMName(d, window, &prop);
            XSetWMIconName(d, window, &prop);
            XFree(prop.value);
        }
    }
    Atom utf8_string = atom("UTF8_STRING");
    XChangeProperty(d, window, atom("_NET_WM_NAME"), utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XChangeProperty(d, window, atom("_NET_WM_ICON_NAME"), utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void keep_for_the_run(const void *record) {
    static std::mutex lock;
    // Never destroyed, so that what it holds is still held at exit.
    static std::vector<const void *> &records = *new std::vector<const void *>;
    std::lock_guard<std::mutex> guard(lock);
    records.push_back(record);
}

DWORD now_milliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

} // namespace winapi

using namespace winapi;

void WINAPI Sleep(DWORD milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

DWORD WINAPI GetTickCount() { return now_milliseconds(); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // The program's own module; other modules are not known here.
    static char module_marker;
    if (moduleName)
        return nullptr;
    return reinterpret_cast<HMODULE>(&module_marker);
}

DWORD WINAPI GetLastError() { return last_error; }

void WINAPI SetLastError(DWORD error) { last_error = error; }
