// End-to-end test harness: a private X server per test, programs started as a
// user starts them, real key and button events through XTest, and the pixels of
// a window read back for checking.
#ifndef HARNESS_HARNESS_H
#define HARNESS_HARNESS_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace harness {

// The folder that holds the built programs (the build's bin/), and the top of
// the source tree, where robot.dat lies and where a user starts the programs.
std::string program_dir();
std::string source_dir();

// The names of the twenty-one programs, in the usual order, and the title of
// each one's window: its own name, but for the native viewer.
const std::vector<std::string> &program_names();
std::string program_title(const std::string &name);

// A private Xvfb, started on a free display and ended with the object.
class Xvfb {
public:
    struct Options {
        int width = 1280;
        int height = 1024;
        int depth = 24; // 8 gives a PseudoColor screen without any OpenGL format
    };
    Xvfb();
    explicit Xvfb(const Options &options);
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    // ":N", ready for XOpenDisplay and for DISPLAY.
    const std::string &display_name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
};

// Starts a small window manager (openbox) on a server, for the tests that
// need one (close box, Alt+F4, minimising); ended with the object.
class WindowManager {
public:
    explicit WindowManager(const Xvfb &server);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    pid_t pid_ = -1;
};

// An OpenGL context for unit tests, on its own private server: a hidden
// 400 x 400 window, RGBA with double buffer and depth buffer, current on the
// calling thread until the object ends.
class GlTestContext {
public:
    explicit GlTestContext(int width = 400, int height = 400);
    ~GlTestContext();
    GlTestContext(const GlTestContext &) = delete;
    GlTestContext &operator=(const GlTestContext &) = delete;

private:
    struct State;
    Xvfb server_;
    State *state_ = nullptr;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb &o) const { return !(*this == o); }
};
std::string to_string(const Rgb &c);

// Pixels of a window's client area, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image &o) const;
    bool operator!=(const Image &o) const { return !(*this == o); }
    // Writes a PNG (through a small writer of our own, no library needed);
    // throws when the file cannot be written.
    void save_png(const std::string &path) const;
    bool empty() const { return width == 0 || height == 0; }
    // True when every pixel is black (and for an empty image).
    bool all_black() const;
};

// A program of the build started in its own process, as a user would: in the
// given working folder (the source tree's top unless told otherwise), with
// DISPLAY set to the test's server, standard output and error collected.
//
// The child gets LP_NUM_THREADS=2 so that many tests side by side do not
// oversubscribe the processor with llvmpipe threads. Its output is read by a
// thread of our own as it comes, so a chatty program never blocks on a full
// pipe. Should the test process (more exactly, the thread that started the
// program) end first, the program is killed with it.
class Program {
public:
    Program(const Xvfb &server, const std::string &name,
            const std::string &working_dir = source_dir());
    // The same with changes to the inherited environment: "NAME=value" sets,
    // a bare "NAME" removes. Without a server (nullptr) DISPLAY is removed, as
    // for a program started where no X display exists.
    Program(const Xvfb *server, const std::string &name, const std::string &working_dir,
            const std::vector<std::string> &environment);
    // The same, started without the standard descriptors named (any of 0, 1
    // and 2), as by `program <&- >&- 2>&-`: the program finds them closed,
    // and a closed stream collects nothing.
    Program(const Xvfb *server, const std::string &name, const std::string &working_dir,
            const std::vector<std::string> &environment, const std::vector<int> &closed);
    ~Program(); // kills the process if it still runs
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit status once the process has ended within the timeout; a death by
    // signal gives 128 + the signal number; nullopt when still running.
    std::optional<int> wait_exit(double timeout_seconds);
    std::string output();       // standard output so far
    std::string error_output(); // standard error so far
    // Processor time (user + system) used so far, in seconds.
    double cpu_seconds();

private:
    struct Capture;
    void drain();
    void reap(int wait_status, double cpu);
    pid_t pid_ = -1;
    int out_fd_ = -1, err_fd_ = -1;
    std::string out_, err_;
    std::optional<int> status_;
    double final_cpu_ = 0;
    Capture *capture_ = nullptr;
};

using WindowId = unsigned long;

// The GLX framebuffer configuration that a window's visual belongs to.
struct BufferConfig {
    unsigned long visual = 0; // the window's visual id; 0 when the window is gone
    int matches = 0;          // configurations with that visual: 1 when the answer is known
    bool double_buffer = false;
    int depth_bits = 0; // 0: no depth buffer
};

// Client area in root (screen) coordinates.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// A connection to the test's server that finds, drives and reads windows.
class Desktop {
public:
    explicit Desktop(const Xvfb &server);
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // The top-level window whose WM_NAME or _NET_WM_NAME equals the title and
    // that is mapped (viewable); 0 when none appears within the timeout.
    WindowId find_window(const std::string &title, double timeout_seconds = 10.0);
    // Any mapped top-level window whose title contains the text; 0 when none.
    WindowId find_window_containing(const std::string &text, double timeout_seconds = 10.0);
    bool exists(WindowId window);
    // Waits for the window to be destroyed; whether it was within the
    // timeout. A window another client destroys, or one whose program has
    // ended, is gone only once the server has got round to it.
    bool gone(WindowId window, double timeout_seconds = 5.0);
    bool viewable(WindowId window);
    // The client area in root coordinates. A program's window may be a frame
    // holding child windows (the drawing area below a menu bar, say): the
    // client area is then the largest mapped child that covers at least half
    // of the window; otherwise the window itself (a message box with its
    // small button child, a plain window).
    Geometry geometry(WindowId window);
    // The window's own rectangle in root coordinates (without the frame a
    // window manager adds around it).
    Geometry window_geometry(WindowId window);
    // The X window that geometry() and capture() treat as the client area.
    WindowId client_window(WindowId window);
    // The framebuffer configuration of the client area's visual. On the test
    // servers each configuration has a visual of its own, so a program's
    // drawing window tells the configuration its context was made for.
    BufferConfig buffer_config(WindowId window);
    // True while a window manager has taken the screen.
    bool window_manager_running();
    // A string property (STRING or UTF8_STRING) as bytes; "" when absent.
    std::string text_property(WindowId window, const std::string &property);
    // WM_CLASS as its two parts, instance and class.
    std::array<std::string, 2> window_class(WindowId window);
    // A CARDINAL-array property such as _NET_WM_ICON.
    std::vector<unsigned long> cardinal_property(WindowId window, const std::string &property);

    // Raises the window and gives it the keyboard focus. Keys go to the window
    // focused last; before any focus() they go to the window found last.
    void focus(WindowId window);
    // Asks the window manager to activate the window, as a task bar does
    // (_NET_ACTIVE_WINDOW); the window manager then raises and focuses it.
    void activate(WindowId window);
    // The window that has the keyboard focus now (0 for none, 1 for
    // PointerRoot).
    WindowId input_focus();
    // The top-level window (a child of the root) that is topmost at a point
    // of the screen; 0 where there is none.
    WindowId topmost_at(int root_x, int root_y);
    // Whether the window exists, is mapped and bypasses the window manager
    // (a pop-up menu, say).
    bool override_redirect(WindowId window);
    // Keys by keysym name ("Left", "y", "Escape", "Shift_L", "F4", ...); the
    // modifiers are pressed around the key and released in reverse order. A
    // keysym that only lies on the shifted level of its key ("U", "plus" on
    // some layouts) gets Shift pressed around it. Unknown names throw.
    void key(const std::string &keysym, const std::vector<std::string> &modifiers = {});
    void key_down(const std::string &keysym);
    void key_up(const std::string &keysym);
    // Mouse at client coordinates of the window; buttons in X numbering
    // (1 left, 2 middle, 3 right).
    void move_mouse(WindowId window, int x, int y);
    void button_down(int button);
    void button_up(int button);
    void click(WindowId window, int x, int y, int button);
    // A click at a point of the screen, whatever lies there.
    void click_on_screen(int root_x, int root_y, int button);
    // Asks for a new client size as a user or window manager would.
    void resize(WindowId window, int width, int height);
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    void request_close(WindowId window);
    // Minimises through the window manager (WM_CHANGE_STATE); with no window
    // manager running, unmaps the window as one would. restore() maps it
    // again, raised.
    void iconify(WindowId window);
    void restore(WindowId window);

    // The pixels of the client area, whatever the visual (TrueColor of any
    // depth, PseudoColor through its colormap); an empty image when the
    // window is gone or not wholly on the screen.
    Image capture(WindowId window);
    // Captures until three captures in a row, 30 ms apart, are equal and not
    // all black; returns the last (or the latest capture when the timeout
    // passes).
    Image settled(WindowId window, double timeout_seconds = 5.0);
    // Captures until the picture passes the check; the last capture otherwise.
    Image wait_for(WindowId window, const std::function<bool(const Image &)> &check,
                   double timeout_seconds = 10.0);
    // Captures until the picture differs from `before` and then has settled;
    // nullopt when nothing changed within the timeout.
    std::optional<Image> changed(WindowId window, const Image &before, double timeout_seconds = 5.0);
    void sync();
    // Switches the server's keyboard to another layout ("de", "us", ...), as
    // a user's desktop does, through setxkbmap; key() then follows it. The
    // layout has exactly the options given ("lv3:ralt_switch", ...): those of
    // an earlier switch go.
    void keyboard_layout(const std::string &layout, const std::vector<std::string> &options = {});

private:
    struct State;
    State *state_ = nullptr;
};

// How Running starts a program.
struct RunOptions {
    std::string working_dir = source_dir();
    bool window_manager = false; // one runs on the server before the program starts
    bool focus = false;          // the window gets the keyboard before the first picture
    std::vector<int> closed_descriptors; // standard descriptors the program starts without
};

// One of the programs started on a private server of its own, its window
// found by its title and its first picture settled. `window` stays 0 when no
// window appeared (the program's output then says why).
struct Running {
    explicit Running(const std::string &name, const RunOptions &options = RunOptions());

    // Waits for the picture to change after an input and keeps the new one;
    // false when nothing changed within the timeout.
    bool picture_changes(double timeout_seconds = 5.0);
    // True when the picture stays as it is for the whole time.
    bool stays(double seconds);
    // Captures until the picture passes the check; the last capture otherwise.
    Image wait_for(const std::function<bool(const Image &)> &check, double timeout_seconds = 10.0);

    Xvfb server;
    std::unique_ptr<WindowManager> window_manager;
    Program program;
    Desktop desktop;
    WindowId window = 0;
    Image picture;
};

// Column-major 4 x 4 matrices in doubles, multiplied as OpenGL does.
using Matrix = std::array<double, 16>;
Matrix identity();
Matrix multiply(const Matrix &a, const Matrix &b);
Matrix rotation(double degrees, double x, double y, double z);
Matrix translation(double x, double y, double z);
Matrix perspective(double fovy_degrees, double aspect, double near_plane, double far_plane);
Matrix look_at(const std::array<double, 3> &eye, const std::array<double, 3> &centre,
               const std::array<double, 3> &up);

struct Pixel {
    double x = 0, y = 0; // window pixels, counted from the top-left corner
};
// Projects a point of model space through model-view and projection into a
// window of the given size.
Pixel project(const Matrix &projection, const Matrix &modelview, int width, int height,
              double x, double y, double z);

} // namespace harness

#endif
