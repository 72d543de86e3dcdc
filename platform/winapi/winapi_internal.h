// Inside the Windows-named layer: the records behind the handles, the X
// connection and the per-thread message queue. Only platform/winapi includes
// this file.
//
// How the pieces meet:
// - a top-level window is an X frame holding the client X window, where
//   OpenGL draws and pointer input arrives; the frame keeps
//   menu_bar_height() rows above the client for the class's menu bar, which
//   menu_bar.cpp draws and opens, and layout_client() and
//   AdjustWindowRectEx() follow it;
// - BeginPaint sends WM_ERASEBKGND when the invalid region asks for erasing,
//   and DefWindowProcA fills it with the class background brush;
// - ansi_to_utf8() is the one place where the bytes of the ANSI calls (code
//   page 932) become UTF-8 for X: window titles and message boxes;
// - the pixel format table (pixel_format.cpp) offers the screen's GLX
//   configurations and, on a palette screen, its 8-bit colour-table visuals
//   with PFD_NEED_PALETTE; a window whose format lies on another visual than
//   the screen's default gets a client window of that visual with a colour
//   map of its own;
// - DcRecord::palette holds the logical palette selected into a device
//   context, and RealizePalette loads it into the client window's colour map.
#ifndef WINAPI_WINAPI_INTERNAL_H
#define WINAPI_WINAPI_INTERNAL_H

#include "winapi.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace winapi {

// The process's one connection to the X server, opened on first use. With no
// display at all the process prints one line on standard error and ends with
// status 1: nothing of a window program can go on without one.
Display *display();
// True once display() has succeeded (so that shutdown paths do not open it).
bool display_open();
int default_screen();
Window root_window();
Atom atom(const char *name);
// The title and message texts given to the ANSI calls (code page 932), as
// UTF-8 for X. Plain ASCII passes through unchanged.
std::string ansi_to_utf8(const char *text);
// Sets WM_NAME and _NET_WM_NAME (UTF-8) on a top-level X window.
void set_window_title(Window window, const char *ansi_title);
DWORD now_milliseconds();
// Holds a record that no call ever frees (a logical palette) until the
// process ends, so that it stays reachable for the leak check.
void keep_for_the_run(const void *record);

struct ThreadQueue;

struct ClassRecord {
    std::string name;     // as registered; looked up ignoring case
    WNDCLASSA fields{};   // copy of the registration (name pointers not kept)
    std::string menu_name;
    ATOM atom = 0;
};

// The record behind an HWND. A top-level window is an X "frame" window that
// holds, as a child, the X window of the client area, where OpenGL draws and
// where pointer input arrives. Whatever the frame shows around the client area
// (a menu bar above it) lies outside that child.
//
// Who owns what:
// - the window table holds each live record as a share (WindowRef), under
//   its handle: a number that no other window of the process ever gets, so
//   a destroyed window's handle stays dead;
// - every lookup hands out a share, taken under the table's lock, and a
//   record is freed only when the last share lets go: whatever thread holds
//   one reads a record that is still there, live or destroyed meanwhile;
// - the window belongs to the thread that made it (`owner`): only that
//   thread destroys it (DestroyWindow elsewhere fails), changes its X
//   windows and handles its X events, which other threads hand on to it;
//   when that thread ends, its windows go with it;
// - what other threads read or change of a live window (whether it is
//   shown, its place and sizes, its invalid region) is changed under the
//   record's `lock`, and read under it by calls that any thread may make.
struct WindowRecord {
    HWND handle = nullptr;
    std::thread::id owner;
    std::mutex lock;
    ClassRecord *window_class = nullptr;
    WNDPROC procedure = nullptr;
    std::shared_ptr<ThreadQueue> queue; // of the creating thread, shared with it
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    bool owns_menu = false; // the class's menu, loaded for this window
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    LONG_PTR user_data = 0;
    std::string title;

    Window frame = 0;
    Window client = 0;
    Visual *client_visual = nullptr; // visual of the client X window
    Colormap client_colormap = 0;    // made for a non-default visual, else 0
    int client_depth = 0;

    // Outer window on the screen and the client area within it.
    int x = 0, y = 0;
    int frame_width = 0, frame_height = 0;
    int client_top = 0; // rows above the client area (menu bar)
    int client_width = 0, client_height = 0;

    bool visible = false;     // shown (mapped) as far as the program knows
    bool mapped = false;      // the X server reported the frame mapped
    bool iconic = false;      // minimised
    bool hiding = false;      // an unmap of our own is on its way
    bool size_sent = false;   // a WM_SIZE has been sent at least once
    bool destroying = false;  // inside DestroyWindow

    // Invalid region, kept as its bounding rectangle in client coordinates
    // (any thread may add to it).
    bool invalid = false;
    bool erase = false;
    RECT invalid_rect{};

    int pixel_format = 0; // 1-based, 0 while none is set
};

// The record behind an HDC: a device context of one window's client area.
struct DcRecord {
    HWND window = nullptr;
    bool from_paint = false;
    HPALETTE palette = nullptr; // selected logical palette
    RECT paint_rect{};          // what a paint device context covers
};

// The record behind an HGLRC.
struct ContextRecord {
    GLXContext context = nullptr;
    int pixel_format = 0;
};

// One queued message and the input state at the moment it was made.
struct QueuedMessage {
    MSG msg{};
    unsigned x_state = 0;   // X modifier and button state of input messages (after a key)
    unsigned key_state = 0; // the same as Windows counts it (windows_modifiers)
    bool input = false;
};

// One message queue per thread. Posted messages in order; WM_QUIT and WM_PAINT
// are made when the queue holds nothing else.
//
// The queue is shared by its thread and by each window made on that thread
// (WindowRecord::queue); it goes, with its wake-up fd and whatever messages
// are left in it, when the last of them lets go: with the thread, whose
// windows go as it ends (the first thread's at the process's end). Other
// threads reach it through a share of a window record (post_to_window,
// hand_to_owner), so that it cannot go while they use it.
struct ThreadQueue {
    ~ThreadQueue(); // closes the wake-up fd
    std::mutex lock; // PostMessageA may come from another thread
    std::deque<QueuedMessage> messages;
    // X events for the thread's windows that another thread read from the
    // connection, in the order they came.
    std::deque<XEvent> x_events;
    bool quit = false;
    int quit_code = 0;
    int wake_fd = -1; // eventfd that other threads signal
    // Input state as of the last input message taken from the queue: what
    // TranslateMessage and GetKeyState see.
    unsigned current_x_state = 0;
    unsigned current_key_state = 0;
    // A dead key typed and not yet followed by a character (its X symbol),
    // as TranslateMessage left it; only the queue's own thread uses it.
    KeySym dead_key = NoSymbol;
    DWORD last_message_time = 0;
};
// The calling thread's queue, made on first use; shared_thread_queue() is the
// thread's own share of it, for a window made on the thread to hold.
ThreadQueue &thread_queue();
const std::shared_ptr<ThreadQueue> &shared_thread_queue();

using WindowRef = std::shared_ptr<WindowRecord>;

// Handle checks and lookups; null for a handle that is not (or no longer)
// a live object.
WindowRef window_record(HWND window);
DcRecord *dc_record(HDC dc);
ContextRecord *context_record(HGLRC context);
// The live window of a live device context, looked up in one step, so that
// the window's thread may destroy both meanwhile.
WindowRef window_of_dc(HDC dc);
HWND window_from_x(Window window);
inline HWND handle_of(const WindowRecord *record) { return record->handle; }
// Whether the calling thread made the window.
bool owned_here(const WindowRecord &w);
// Puts a message into the queue of a live window, in one step against the
// window's destruction: a message posted before DestroyWindow takes the
// window away is purged with it, and a post after that is refused (false).
bool post_to_window(HWND window, const QueuedMessage &message);
// Hands an X event of another thread's window on to that thread; false when
// the event is the calling thread's to handle.
bool hand_to_owner(const XEvent &event);
// Destroys the calling thread's windows as it ends, without a word to their
// procedures: the handles die, the X windows and the queue go.
void destroy_thread_windows();

// Keeps the client X window in step with the frame (after a size change or
// menu bar change) and returns whether the client size changed.
bool layout_client(WindowRecord *w);
// Replaces the client X window by one of the given visual (for a pixel format
// whose visual differs), keeping its place, size and mapping.
void recreate_client(WindowRecord *w, XVisualInfo *visual);
// Unbinds OpenGL when the current device context belongs to the window.
void forget_window_gl(HWND window);
// Drops every message for the window from the queue (the window's own).
void purge_window_messages(ThreadQueue &queue, HWND window);
void post_to_queue(ThreadQueue &queue, const QueuedMessage &message);
// The same, for a caller that holds the queue's lock (and wakes its thread).
void push_message(ThreadQueue &queue, const QueuedMessage &message);
// Wakes a thread that waits for messages.
void wake_queue(ThreadQueue &queue);
// The next X event that the calling thread handles (one that another
// thread handed on to it first), without waiting; those of other threads'
// windows met on the way are handed on to them. False when there is none.
bool next_x_event(XEvent &event);
// Reads and handles every X event that has arrived (without waiting).
void pump_x_events();
// Handles one X event (translated into messages, sent or queued).
void handle_x_event(XEvent &event);
// Blocks until the X connection or the thread's wake-up fd is readable, or
// the timeout passes (milliseconds, -1 for none).
void wait_for_events(int timeout_ms);
void release_capture_of(HWND window);
// Keeps GetFocus in step with the X focus.
void note_focus(HWND window, bool in);
// Whether a focus event on a frame means that the window gets or loses the
// keyboard focus.
bool focus_moves_window(const XFocusChangeEvent &event);
// The live windows of the calling thread, in creation order.
std::vector<HWND> thread_windows();

// Pixel formats: the GLX framebuffer configurations offered for windows on the
// default screen, indexed from 1.
int pixel_format_count();
GLXFBConfig pixel_format_config(int format);
XVisualInfo *pixel_format_visual(int format); // owned by the table
void describe_config(int format, PIXELFORMATDESCRIPTOR *record);

// Keyboard: virtual-key code for an X key event (0 when it has none), and
// whether the key is an extended key in the Windows sense.
int virtual_key_for(XKeyEvent &event, bool *extended);
// The PC keyboard's scan code of a key, as key messages carry it.
unsigned scan_code_for(unsigned keycode, int vk, bool extended);
// Whether the key is AltGr, which Windows counts as Control and Alt.
bool is_altgr(XKeyEvent &event);
// An X state with the modifier keys as Windows counts them: ShiftMask,
// ControlMask and Mod1Mask stand for Shift, Control and Alt (whichever X
// modifier Alt sets), AltGr's modifier for Control and Alt together; lock
// and button bits as they are.
unsigned windows_modifiers(Display *display, unsigned x_state);
// The event's X state once its key has gone down (press) or up: a modifier
// key that is held (Shift, Control, Alt, AltGr) adds or takes away its
// modifier; other keys, the locks among them, leave the state as it is.
unsigned x_state_after(XKeyEvent &event, bool press);
// Forgets what windows_modifiers learnt of the keyboard's mapping.
void keyboard_mapping_changed();
// The character messages of a key-down message, as TranslateMessage makes
// them: what its key (its virtual key and scan code, with the extended bit)
// types with the X state's modifiers and lock state, after the dead key that
// waits, if any (`dead_key`, the thread's: its X symbol, updated). Characters
// are Latin-1 codes, -1 for none.
struct KeyCharacters {
    int dead_character = -1;        // the accent of a dead key that now waits
    int characters[2] = {-1, -1};   // typed, in order
};
KeyCharacters key_characters(Display *display, int vk, unsigned scan, bool extended,
                             unsigned x_state, KeySym &dead_key);

} // namespace winapi

#endif
