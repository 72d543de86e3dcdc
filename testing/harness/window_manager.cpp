// openbox on a test's server, with a configuration of our own so that it
// behaves the same on every machine: one desktop, new windows focused and
// placed where they ask to be, no focus following the mouse, no menus, and
// only the bindings that the tests use (Alt+F4, the title bar and its
// buttons); a click into a window focuses and raises it and then goes on to
// the window, as on the usual desktop.
#include "harness.h"
#include "process_util.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

namespace {

const char kConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <dock><noStrut>yes</noStrut><autoHide>no</autoHide></dock>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>200</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
  <menu><file>/dev/null</file></menu>
  <applications/>
</openbox_config>
)";

bool wm_has_screen(Display *d) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto read = [&](Window w, Window &out) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        bool ok = XGetWindowProperty(d, w, check, 0, 1, False, AnyPropertyType, &type, &format,
                                     &count, &after, &data) == Success &&
                  data && format == 32 && count == 1;
        if (ok)
            out = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return ok;
    };
    Window a = 0, b = 0;
    // The check window may not exist yet (or any more); errors are harmless.
    auto old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    bool ok = read(DefaultRootWindow(d), a) && read(a, b) && a == b;
    XSync(d, False);
    XSetErrorHandler(old);
    return ok;
}

// openbox announces itself before it handles map requests, and a request
// that comes in between is lost; so a window of our own is mapped until
// openbox frames it.
bool wm_manages_windows(Display *d, double seconds) {
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(d, probe, StructureNotifyMask);
    XMapWindow(d, probe);
    XFlush(d);
    bool framed = false;
    double deadline = detail::now_seconds() + seconds;
    while (!framed && detail::now_seconds() < deadline) {
        XEvent e;
        if (XCheckTypedWindowEvent(d, probe, ReparentNotify, &e))
            framed = true;
        else
            detail::sleep_seconds(0.01);
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    return framed;
}

} // namespace

WindowManager::WindowManager(const Xvfb &server) {
    char path[] = "/tmp/harness-openbox-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("WindowManager: cannot write its configuration");
    ssize_t want = static_cast<ssize_t>(sizeof kConfig - 1);
    bool written = write(fd, kConfig, sizeof kConfig - 1) == want;
    close(fd);
    if (!written) {
        unlink(path);
        throw std::runtime_error("WindowManager: cannot write its configuration");
    }
    std::string config = path;

    std::vector<std::string> args = {"openbox", "--sm-disable", "--config-file", config};
    auto argv = detail::argv_of(args);
    std::string display_env = "DISPLAY=" + server.display_name();
    bool verbose = std::getenv("HARNESS_XVFB_VERBOSE") != nullptr;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        unlink(path);
        throw std::runtime_error("WindowManager: fork failed");
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        putenv(display_env.data());
        if (!verbose) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;

    Display *d = XOpenDisplay(server.display_name().c_str());
    bool ready = false;
    if (d) {
        double deadline = detail::now_seconds() + 15.0;
        while (detail::now_seconds() < deadline) {
            if (wm_has_screen(d) && wm_manages_windows(d, 0.5)) {
                ready = true;
                break;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            detail::sleep_seconds(0.02);
        }
        XCloseDisplay(d);
    }
    // openbox has read its configuration once it owns the screen.
    unlink(path);
    if (!ready) {
        detail::terminate_and_reap(pid_);
        pid_ = -1;
        throw std::runtime_error("WindowManager: openbox did not take the screen");
    }
}

WindowManager::~WindowManager() {
    detail::terminate_and_reap(pid_, 3.0);
}

} // namespace harness
