// The message queue of each thread, the translation of X events into window
// messages, and the keyboard and mouse state that those messages report.
#include "winapi_internal.h"
#include "winapi_native_internal.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winapi {
namespace {

// The thread's own share of its queue (windows made on the thread hold
// shares too). As a thread other than the process's first ends, the windows
// it made go with it, and with them the queue.
struct ThreadState {
    std::shared_ptr<ThreadQueue> queue;
    ~ThreadState() {
        // The first thread's end is the process's: its windows stay to the
        // end, as they always have.
        if (queue && gettid() != getpid())
            destroy_thread_windows();
    }
};
thread_local ThreadState holder;

// Keys currently held, by X key code: a second press without a release in
// between is an automatic repeat. A key released while another window had
// the keyboard is up again once a window of ours gets the focus back.
bool key_held[256];
unsigned button_state = 0; // X button masks as of the last pointer event
POINT last_pointer{0, 0};

bool in_filter(const MSG &m, HWND window, UINT low, UINT high) {
    if (window == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (m.hwnd)
            return false;
    } else if (window && m.hwnd != window) {
        return false;
    }
    if (low == 0 && high == 0)
        return true;
    return m.message >= low && m.message <= high;
}

bool accepts(UINT message, UINT low, UINT high) {
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

void drain_wake(ThreadQueue &q) {
    if (q.wake_fd < 0)
        return;
    std::uint64_t value;
    while (read(q.wake_fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
    }
}

// The window of the thread that has something to paint, within the filter.
HWND paintable_window(HWND filter) {
    for (HWND h : thread_windows()) {
        if (filter && filter != h)
            continue;
        WindowRef w = window_record(h);
        if (!w || !w->visible || w->iconic || w->destroying)
            continue;
        std::lock_guard<std::mutex> guard(w->lock);
        if (w->invalid)
            return h;
    }
    return nullptr;
}

// Finds (and with remove takes) the next message as Windows orders them:
// posted and input messages first, then WM_QUIT, then WM_PAINT.
bool next_message(MSG *out, HWND window, UINT low, UINT high, bool remove) {
    ThreadQueue &q = thread_queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
            if (!in_filter(it->msg, window, low, high))
                continue;
            *out = it->msg;
            if (remove) {
                if (it->input) {
                    q.current_x_state = it->x_state;
                    q.current_key_state = it->key_state;
                }
                q.last_message_time = it->msg.time;
                q.messages.erase(it);
            }
            return true;
        }
        bool thread_filter = !window || window == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
        if (q.quit && thread_filter && accepts(WM_QUIT, low, high)) {
            std::memset(out, 0, sizeof *out);
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q.quit_code);
            out->time = now_milliseconds();
            out->pt = last_pointer;
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (accepts(WM_PAINT, low, high) &&
        window != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        HWND h = paintable_window(window);
        if (h) {
            std::memset(out, 0, sizeof *out);
            out->hwnd = h;
            out->message = WM_PAINT;
            out->time = now_milliseconds();
            out->pt = last_pointer;
            return true; // stays until the window is validated
        }
    }
    return false;
}

QueuedMessage make_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Time time) {
    QueuedMessage m;
    m.msg.hwnd = window;
    m.msg.message = message;
    m.msg.wParam = wParam;
    m.msg.lParam = lParam;
    m.msg.time = static_cast<DWORD>(time);
    m.msg.pt = last_pointer;
    return m;
}

// `state` is X's state of the event (of a key's, once the key has gone down
// or up); `key_state` the state as Windows counts it after the event (a
// modifier key is down during its own press).
void post_input(WindowRecord *w, UINT message, WPARAM wParam, LPARAM lParam, Time time,
                unsigned state, unsigned key_state) {
    QueuedMessage m = make_message(handle_of(w), message, wParam, lParam, time);
    m.input = true;
    m.x_state = state;
    m.key_state = key_state;
    post_to_window(handle_of(w), m);
}

void post_mouse(WindowRecord *w, UINT message, WPARAM wParam, LPARAM lParam, Time time,
                unsigned state) {
    post_input(w, message, wParam, lParam, time, state, windows_modifiers(display(), state));
}

// Mouse messages' key flags, from the buttons after the event and the X
// state (AltGr holds Control, as on Windows).
WPARAM mouse_key_state(unsigned x_buttons, unsigned x_state) {
    x_state = windows_modifiers(display(), x_state);
    WPARAM k = 0;
    if (x_buttons & Button1Mask)
        k |= MK_LBUTTON;
    if (x_buttons & Button2Mask)
        k |= MK_MBUTTON;
    if (x_buttons & Button3Mask)
        k |= MK_RBUTTON;
    if (x_state & ShiftMask)
        k |= MK_SHIFT;
    if (x_state & ControlMask)
        k |= MK_CONTROL;
    return k;
}

LPARAM client_point(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// One key message. `before` is the modifier state as Windows counts it
// before the key went down or up; `x_after` the X state once it has (what
// TranslateMessage reads while this is the last input message taken).
void post_key(WindowRecord *w, XKeyEvent &e, bool press, bool repeat, int vk, unsigned scan,
              bool extended, unsigned before, unsigned x_after) {
    unsigned own = vk == VK_SHIFT ? ShiftMask : vk == VK_CONTROL ? ControlMask
                   : vk == VK_MENU ? Mod1Mask : 0u;
    unsigned after = press ? (before | own) : (before & ~own);
    bool alt = (after & Mod1Mask) != 0;
    bool control = (after & ControlMask) != 0;
    // Keys with Alt (and without Control) are system keys, and so is Alt's
    // own release when Control is up.
    bool system = vk == VK_F10 || (alt && !control) || (vk == VK_MENU && !press && !control);
    note_key_for_menu(vk, press, repeat, system, static_cast<DWORD>(e.time));
    UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    DWORD bits = 1u;                       // repeat count
    bits |= (scan & 0xFFu) << 16;          // scan code
    if (extended)
        bits |= 1u << 24;
    if (system && alt)
        bits |= 1u << 29; // context code: Alt is down
    if (!press || repeat)
        bits |= 1u << 30; // the key was down before
    if (!press)
        bits |= 1u << 31; // released
    post_input(w, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(bits), e.time, x_after,
               after);
}

void handle_key(WindowRecord *w, XKeyEvent &e, bool press) {
    unsigned code = e.keycode & 0xFF;
    bool extended = false;
    int vk = virtual_key_for(e, &extended);
    bool repeat = false;
    if (press) {
        repeat = key_held[code];
        key_held[code] = true;
    } else {
        key_held[code] = false;
        // Without detectable auto-repeat a held key comes as release and
        // press with the same time: that pair is one repeat.
        if (XEventsQueued(e.display, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(e.display, &next);
            if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time) {
                key_held[code] = true;
                return;
            }
        }
    }
    if (!vk)
        return;
    last_pointer = POINT{e.x_root, e.y_root};
    unsigned before = windows_modifiers(e.display, e.state);
    unsigned x_after = x_state_after(e, press);
    if (is_altgr(e)) {
        // Windows types AltGr as the left Control and the right Alt held
        // together: Control goes down first and up last.
        const unsigned control_scan = 0x1D, alt_scan = 0x38;
        if (press) {
            post_key(w, e, true, repeat, VK_CONTROL, control_scan, false, before, x_after);
            post_key(w, e, true, repeat, VK_MENU, alt_scan, true, before | ControlMask, x_after);
        } else {
            post_key(w, e, false, false, VK_MENU, alt_scan, true, before, x_after);
            post_key(w, e, false, false, VK_CONTROL, control_scan, false, before & ~Mod1Mask,
                     x_after);
        }
        return;
    }
    post_key(w, e, press, repeat, vk, scan_code_for(e.keycode, vk, extended), extended, before,
             x_after);
}

void handle_button(WindowRecord *w, XButtonEvent &e, bool press) {
    last_pointer = POINT{e.x_root, e.y_root};
    unsigned mask = 0;
    UINT message = 0;
    switch (e.button) {
    case Button1:
        mask = Button1Mask;
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case Button2:
        mask = Button2Mask;
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case Button3:
        mask = Button3Mask;
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case Button4:
    case Button5:
        if (press) {
            SHORT delta = e.button == Button4 ? 120 : -120;
            WPARAM wp = mouse_key_state(e.state, e.state) |
                        (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
            post_mouse(w, WM_MOUSEWHEEL, wp, client_point(e.x_root, e.y_root), e.time, e.state);
        }
        return;
    default:
        return;
    }
    // The state in an X event is the one before it; Windows reports after.
    unsigned after = press ? (e.state | mask) : (e.state & ~mask);
    button_state = after;
    if (press)
        forget_menu_key();
    if (e.window != w->client) {
        // The frame's own parts: a left press on the menu bar opens it.
        if (press && e.button == Button1 && e.window == w->frame && menu_bar_hit(w, e.x, e.y))
            post_mouse(w, WM_NCLBUTTONDOWN, HTMENU, client_point(e.x_root, e.y_root), e.time,
                       e.state);
        return;
    }
    post_mouse(w, message, mouse_key_state(after, e.state), client_point(e.x, e.y), e.time,
               (e.state & ~(Button1Mask | Button2Mask | Button3Mask)) | after);
}

void handle_motion(WindowRecord *w, XMotionEvent &e) {
    last_pointer = POINT{e.x_root, e.y_root};
    button_state = e.state;
    if (e.window != w->client)
        return;
    post_mouse(w, WM_MOUSEMOVE, mouse_key_state(e.state, e.state), client_point(e.x, e.y), e.time,
               e.state);
}

void handle_configure(HWND h, WindowRecord *w, XConfigureEvent &e) {
    if (e.window != w->frame)
        return;
    int x = e.x, y = e.y;
    if (!e.send_event) {
        // Relative to a window manager's frame: find the place on the screen.
        Window child;
        XTranslateCoordinates(e.display, w->frame, root_window(), 0, 0, &x, &y, &child);
    }
    bool moved = x != w->x || y != w->y;
    {
        std::lock_guard<std::mutex> guard(w->lock);
        w->x = x;
        w->y = y;
        w->frame_width = e.width;
        w->frame_height = e.height;
    }
    bool resized = layout_client(w);
    if (resized && w->size_sent && !w->iconic) {
        SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client_width, w->client_height));
        if (!window_record(h))
            return;
    }
    if (moved && w->size_sent)
        SendMessageA(h, WM_MOVE, 0, MAKELPARAM(w->x, w->y + w->client_top));
}

void set_iconic(WindowRecord *w, bool iconic) {
    std::lock_guard<std::mutex> guard(w->lock);
    w->iconic = iconic;
}

void handle_map(HWND h, WindowRecord *w, bool mapped) {
    if (mapped) {
        w->mapped = true;
        if (w->iconic) {
            set_iconic(w, false);
            if (w->size_sent)
                SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client_width, w->client_height));
            if (window_record(h))
                InvalidateRect(h, nullptr, TRUE);
        }
        return;
    }
    w->mapped = false;
    if (w->hiding) {
        w->hiding = false;
        return;
    }
    if (!w->visible || w->iconic)
        return;
    // Unmapped by someone else: the window manager (or the user's tools)
    // minimised it.
    set_iconic(w, true);
    release_capture_of(h);
    if (w->size_sent)
        SendMessageA(h, WM_SIZE, SIZE_MINIMIZED, 0);
}

} // namespace

ThreadQueue::~ThreadQueue() {
    if (wake_fd >= 0)
        close(wake_fd);
}

const std::shared_ptr<ThreadQueue> &shared_thread_queue() {
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>();
        holder.queue->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    return holder.queue;
}

ThreadQueue &thread_queue() { return *shared_thread_queue(); }

void push_message(ThreadQueue &q, const QueuedMessage &message) {
    if (message.msg.message == WM_MOUSEMOVE && !q.messages.empty()) {
        // Only the latest position of a moving mouse matters.
        QueuedMessage &last = q.messages.back();
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == message.msg.hwnd) {
            last = message;
            return;
        }
    }
    q.messages.push_back(message);
}

void post_to_queue(ThreadQueue &q, const QueuedMessage &message) {
    {
        std::lock_guard<std::mutex> guard(q.lock);
        push_message(q, message);
    }
    if (&q != &thread_queue())
        wake_queue(q);
}

void wake_queue(ThreadQueue &q) {
    if (q.wake_fd >= 0) {
        std::uint64_t one = 1;
        ssize_t ignored = write(q.wake_fd, &one, sizeof one);
        (void)ignored;
    }
}

void purge_window_messages(ThreadQueue &q, HWND window) {
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.erase(std::remove_if(q.messages.begin(), q.messages.end(),
                                    [window](const QueuedMessage &m) { return m.msg.hwnd == window; }),
                     q.messages.end());
}

// One thread at a time reads the connection and hands on what it reads, so
// that each thread gets the events of its windows in the order they came.
std::mutex reading_lock;

bool next_x_event(XEvent &event) {
    ThreadQueue &q = thread_queue();
    std::lock_guard<std::mutex> reading(reading_lock);
    {
        // What others read for this thread came before whatever is still
        // to be read.
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.x_events.empty()) {
            event = q.x_events.front();
            q.x_events.pop_front();
            return true;
        }
    }
    if (!display_open())
        return false;
    Display *d = display();
    while (XPending(d)) {
        XNextEvent(d, &event);
        if (!hand_to_owner(event))
            return true;
    }
    return false;
}

void pump_x_events() {
    XEvent e;
    while (next_x_event(e))
        handle_x_event(e);
}

void wait_for_events(int timeout_ms) {
    ThreadQueue &q = thread_queue();
    pollfd fds[2];
    int n = 0;
    if (display_open()) {
        Display *d = display();
        XFlush(d);
        if (XEventsQueued(d, QueuedAlready))
            return;
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.x_events.empty())
            return;
        fds[n++] = pollfd{ConnectionNumber(d), POLLIN, 0};
    }
    if (q.wake_fd >= 0)
        fds[n++] = pollfd{q.wake_fd, POLLIN, 0};
    while (poll(fds, static_cast<nfds_t>(n), timeout_ms) < 0 && errno == EINTR) {
    }
    // The wake-up has done its work: whoever waits looks at its queue again.
    // Left set, it would keep every later wait from blocking (the loops of a
    // message box or of a window being mapped never take messages).
    drain_wake(q);
}

bool focus_moves_window(const XFocusChangeEvent &e) {
    // Not the focus moving between the window and its client area, nor the
    // pointer's part of a focus that follows it, nor a grab's coming and
    // going.
    return e.detail != NotifyPointer && e.detail != NotifyInferior && e.mode != NotifyGrab &&
           e.mode != NotifyUngrab;
}

void handle_x_event(XEvent &e) {
    if (e.type == MappingNotify) {
        XRefreshKeyboardMapping(&e.xmapping);
        keyboard_mapping_changed();
        return;
    }
    if (e.type == KeymapNotify) {
        // The keys down as the focus arrives, in step with the key events
        // around it (bytes for codes 8 and up; codes 0 to 7 are never keys).
        for (unsigned code = 8; code < 256; ++code)
            key_held[code] =
                (static_cast<unsigned char>(e.xkeymap.key_vector[code / 8]) >> (code % 8)) & 1u;
        return;
    }
    if (menu_takes_event(e))
        return;
    HWND h = window_from_x(e.xany.window);
    WindowRef record = window_record(h);
    WindowRecord *w = record.get();
    if (!w)
        return;
    switch (e.type) {
    case Expose:
        if (e.xexpose.window == w->frame && e.xexpose.count == 0)
            paint_menu_bar(w);
        if (e.xexpose.window == w->client) {
            RECT r{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                   e.xexpose.y + e.xexpose.height};
            InvalidateRect(h, &r, TRUE);
        }
        break;
    case ConfigureNotify:
        handle_configure(h, w, e.xconfigure);
        break;
    case MapNotify:
        if (e.xmap.window == w->frame)
            handle_map(h, w, true);
        break;
    case UnmapNotify:
        if (e.xunmap.window == w->frame)
            handle_map(h, w, false);
        break;
    case KeyPress:
        handle_key(w, e.xkey, true);
        break;
    case KeyRelease:
        handle_key(w, e.xkey, false);
        break;
    case ButtonPress:
        handle_button(w, e.xbutton, true);
        break;
    case ButtonRelease:
        handle_button(w, e.xbutton, false);
        break;
    case MotionNotify:
        handle_motion(w, e.xmotion);
        break;
    case FocusIn:
    case FocusOut:
        // Keys that go elsewhere meanwhile (a window manager's grab) end an
        // Alt that was alone.
        if (e.type == FocusOut && e.xfocus.window == w->frame)
            forget_menu_key();
        if (e.xfocus.window == w->frame && focus_moves_window(e.xfocus))
            note_focus(h, e.type == FocusIn);
        break;
    case DestroyNotify:
        // Taken away by another client: for the program the window is gone
        // as if destroyed here, with WM_DESTROY and everything held for it.
        if (e.xdestroywindow.window == w->frame && !w->destroying)
            DestroyWindow(h);
        break;
    case ClientMessage:
        if (e.xclient.message_type == atom("WM_PROTOCOLS") &&
            static_cast<Atom>(e.xclient.data.l[0]) == atom("WM_DELETE_WINDOW")) {
            post_to_window(h, make_message(h, WM_SYSCOMMAND, SC_CLOSE, 0,
                                           static_cast<Time>(now_milliseconds())));
        }
        break;
    default:
        break;
    }
}

} // namespace winapi

using namespace winapi;

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QueuedMessage m = make_message(window, message, wParam, lParam, now_milliseconds());
    if (!window) {
        post_to_queue(thread_queue(), m); // a message of the thread itself
        return TRUE;
    }
    return post_to_window(window, m) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRef w = window_record(window);
    if (!w || !w->procedure)
        return 0;
    return w->procedure(window, message, wParam, lParam);
}

BOOL WINAPI PeekMessageA(MSG *msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg)
        return FALSE;
    ThreadQueue &q = thread_queue();
    drain_wake(q);
    pump_x_events();
    return next_message(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                       : FALSE;
}

BOOL WINAPI GetMessageA(MSG *msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    if (window && window != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) &&
        !window_record(window))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        wait_for_events(-1);
    }
}

BOOL WINAPI WaitMessage() {
    for (;;) {
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
            return TRUE;
        wait_for_events(-1);
    }
}

BOOL WINAPI TranslateMessage(const MSG *msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    if (!display_open())
        return FALSE;
    ThreadQueue &q = thread_queue();
    // The message's own key, with the key state as of the last input message
    // taken (as GetKeyState reads it): a key message that the program posted
    // types as one from the keyboard. A dead key waits in the queue for the
    // next key down that types.
    const DWORD bits = static_cast<DWORD>(msg->lParam);
    KeyCharacters typed = key_characters(display(), static_cast<int>(msg->wParam),
                                         (bits >> 16) & 0xFFu, (bits & (1u << 24)) != 0,
                                         q.current_x_state, q.dead_key);
    const bool system = msg->message == WM_SYSKEYDOWN;
    std::vector<QueuedMessage> made;
    auto make = [&](UINT message, int character) {
        if (character < 0)
            return;
        QueuedMessage m;
        m.msg = *msg;
        m.msg.message = message;
        m.msg.wParam = static_cast<WPARAM>(character);
        m.input = true;
        m.x_state = q.current_x_state;
        m.key_state = q.current_key_state;
        made.push_back(m);
    };
    make(system ? WM_SYSDEADCHAR : WM_DEADCHAR, typed.dead_character);
    for (int c : typed.characters)
        make(system ? WM_SYSCHAR : WM_CHAR, c);
    if (made.empty())
        return FALSE;
    // The characters come next, in order, before any later input.
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.insert(q.messages.begin(), made.begin(), made.end());
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    ThreadQueue &q = thread_queue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.quit = true;
    q.quit_code = exitCode;
}

DWORD WINAPI GetMessageTime() { return thread_queue().last_message_time; }

SHORT WINAPI GetKeyState(int virtualKey) {
    unsigned s = thread_queue().current_key_state;
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = s & ShiftMask;
        break;
    case VK_CONTROL:
        down = s & ControlMask;
        break;
    case VK_MENU:
        down = s & Mod1Mask;
        break;
    case VK_LBUTTON:
        down = s & Button1Mask;
        break;
    case VK_MBUTTON:
        down = s & Button2Mask;
        break;
    case VK_RBUTTON:
        down = s & Button3Mask;
        break;
    case VK_CAPITAL:
        return static_cast<SHORT>((s & LockMask) ? 1 : 0);
    default:
        break;
    }
    return static_cast<SHORT>(down ? 0x8000 : 0);
}
