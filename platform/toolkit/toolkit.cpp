// The auxiliary window toolkit, written on the Windows layer as it would be
// written on Windows: a window class and window procedure of its own, a pixel
// format from the display mode, one rendering context, and a message loop
// that calls the program's handlers.
#include "toolkit.h"

#include "winapi.h"

#include <GL/gl.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct KeyEntry {
    int key;
    ToolkitKeyHandler handler;
};

struct MouseEntry {
    int button;
    int event;
    ToolkitMouseHandler handler;
};

int display_mode = TOOLKIT_RGBA;
int window_x = 0, window_y = 0, window_width = 300, window_height = 300;

HWND toolkit_window = nullptr;
HDC toolkit_dc = nullptr;
HGLRC toolkit_context = nullptr;
int client_width = 0, client_height = 0;
bool loop_running = false;

std::vector<KeyEntry> key_entries;
std::vector<MouseEntry> mouse_entries;
ToolkitReshapeHandler reshape_handler = nullptr;
ToolkitDisplayHandler display_handler = nullptr;

// Handed to mouse handlers; `reserved` is never written.
ToolkitMouseEvent mouse_event;

// The class takes the program's title as its name (one window per program),
// so that window managers see the program's name in WM_CLASS.
std::string toolkit_class_name = "ToolkitWindow";

// Escape: the window goes, and so does the process, at once and with no exit
// processing.
void end_at_once() {
    if (toolkit_window)
        DestroyWindow(toolkit_window);
    _exit(0);
}

void ask_for_repaint() {
    if (toolkit_window)
        InvalidateRect(toolkit_window, nullptr, FALSE);
}

// Runs every handler of the key, in registration order; true when one ran.
bool run_key_handlers(int key) {
    bool ran = false;
    // Indices, not iterators: a handler may register further entries.
    for (size_t i = 0; i < key_entries.size(); ++i) {
        if (key_entries[i].key == key) {
            key_entries[i].handler();
            ran = true;
        }
    }
    return ran;
}

bool run_mouse_handlers(int button, int event, LPARAM lParam) {
    bool ran = false;
    for (size_t i = 0; i < mouse_entries.size(); ++i) {
        const MouseEntry &m = mouse_entries[i];
        if (m.button == button && m.event == event) {
            mouse_event.kind = event;
            mouse_event.x = GET_X_LPARAM(lParam);
            mouse_event.y = GET_Y_LPARAM(lParam);
            mouse_event.button = button;
            mouse_entries[i].handler(&mouse_event);
            ran = true;
        }
    }
    return ran;
}

bool is_arrow(WPARAM vk) { return vk >= VK_LEFT && vk <= VK_DOWN; }

LRESULT CALLBACK toolkit_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        client_width = LOWORD(lParam);
        client_height = HIWORD(lParam);
        if (wParam == SIZE_MINIMIZED) {
            client_width = 0;
            client_height = 0;
        }
        if (loop_running) {
            if (reshape_handler)
                reshape_handler(client_width, client_height);
            ask_for_repaint();
        }
        return 0;

    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        if (display_handler)
            display_handler();
        EndPaint(window, &ps);
        return 0;
    }

    case WM_KEYDOWN:
        // The keys that type no character: Escape and the arrows.
        if (wParam == VK_ESCAPE || is_arrow(wParam)) {
            if (run_key_handlers(static_cast<int>(wParam)))
                ask_for_repaint();
            return 0;
        }
        break;

    case WM_CHAR:
        // Typed characters, case kept. Escape came as its key already, and the
        // codes of the arrows are theirs alone.
        if (wParam != VK_ESCAPE && !is_arrow(wParam)) {
            if (run_key_handlers(static_cast<int>(wParam)))
                ask_for_repaint();
        }
        return 0;

    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        int button = message == WM_LBUTTONDOWN   ? TOOLKIT_LEFT_BUTTON
                     : message == WM_MBUTTONDOWN ? TOOLKIT_MIDDLE_BUTTON
                                                 : TOOLKIT_RIGHT_BUTTON;
        SetCapture(window);
        if (run_mouse_handlers(button, TOOLKIT_MOUSE_DOWN, lParam))
            ask_for_repaint();
        return 0;
    }

    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        int button = message == WM_LBUTTONUP   ? TOOLKIT_LEFT_BUTTON
                     : message == WM_MBUTTONUP ? TOOLKIT_MIDDLE_BUTTON
                                               : TOOLKIT_RIGHT_BUTTON;
        if (!(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)))
            ReleaseCapture();
        if (run_mouse_handlers(button, TOOLKIT_MOUSE_UP, lParam))
            ask_for_repaint();
        return 0;
    }

    case WM_MOUSEMOVE: {
        bool ran = false;
        if (wParam & MK_LBUTTON)
            ran |= run_mouse_handlers(TOOLKIT_LEFT_BUTTON, TOOLKIT_MOUSE_MOVE, lParam);
        if (wParam & MK_MBUTTON)
            ran |= run_mouse_handlers(TOOLKIT_MIDDLE_BUTTON, TOOLKIT_MOUSE_MOVE, lParam);
        if (wParam & MK_RBUTTON)
            ran |= run_mouse_handlers(TOOLKIT_RIGHT_BUTTON, TOOLKIT_MOUSE_MOVE, lParam);
        if (ran)
            ask_for_repaint();
        return 0;
    }

    case WM_CLOSE:
        DestroyWindow(window);
        return 0;

    case WM_DESTROY:
        if (window == toolkit_window) {
            toolkit_window = nullptr;
            toolkit_dc = nullptr;
        }
        PostQuitMessage(0);
        return 0;

    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Reports a failure to open the window and takes back what was made of it.
int open_failed(const char *text) {
    MessageBoxA(nullptr, text, "Error", MB_OK);
    if (toolkit_context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(toolkit_context);
        toolkit_context = nullptr;
    }
    if (toolkit_window) {
        HWND w = toolkit_window;
        if (toolkit_dc)
            ReleaseDC(w, toolkit_dc);
        toolkit_dc = nullptr;
        DestroyWindow(w);
        toolkit_window = nullptr;
    }
    return 0;
}

} // namespace

void toolkit_set_display_mode(int mode) { display_mode = mode; }

void toolkit_set_window_position(int x, int y, int width, int height) {
    window_x = x;
    window_y = y;
    window_width = width;
    window_height = height;
}

int toolkit_open_window(const char *title) {
    // Escape is the first key entry, ahead of anything registered before.
    key_entries.insert(key_entries.begin(), KeyEntry{TOOLKIT_KEY_ESCAPE, end_at_once});

    static bool registered = false;
    if (!registered) {
        if (title && *title)
            toolkit_class_name = title;
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = toolkit_window_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = toolkit_class_name.c_str();
        if (!RegisterClassA(&wc))
            return open_failed("The toolkit could not register its window class.");
        registered = true;
    }

    RECT r{window_x, window_y, window_x + window_width, window_y + window_height};
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    AdjustWindowRect(&r, style, FALSE);
    toolkit_window = CreateWindowExA(0, toolkit_class_name.c_str(), title ? title : "", style, r.left,
                                     r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    if (!toolkit_window)
        return open_failed("The toolkit could not create its window.");
    RECT client;
    GetClientRect(toolkit_window, &client);
    client_width = client.right;
    client_height = client.bottom;

    toolkit_dc = GetDC(toolkit_window);
    PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (display_mode & TOOLKIT_DOUBLE)
        want.dwFlags |= PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    want.cDepthBits = (display_mode & TOOLKIT_DEPTH) ? 32 : 0;
    want.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(toolkit_dc, &want);
    if (!format)
        return open_failed("No OpenGL pixel format on this display matches the display mode.");
    if (!SetPixelFormat(toolkit_dc, format, &want))
        return open_failed("The OpenGL pixel format could not be set for the window.");
    toolkit_context = wglCreateContext(toolkit_dc);
    if (!toolkit_context)
        return open_failed("No OpenGL rendering context could be created for the window.");
    if (!wglMakeCurrent(toolkit_dc, toolkit_context))
        return open_failed("The OpenGL rendering context could not be made current.");

    ShowWindow(toolkit_window, SW_SHOW);
    if (!toolkit_window)
        return 0;

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return 1;
}

void toolkit_register_key(int key, ToolkitKeyHandler handler) {
    if (handler)
        key_entries.push_back(KeyEntry{key, handler});
}

void toolkit_register_mouse(int button, int event, ToolkitMouseHandler handler) {
    if (handler)
        mouse_entries.push_back(MouseEntry{button, event, handler});
}

void toolkit_register_reshape(ToolkitReshapeHandler handler) { reshape_handler = handler; }

int toolkit_main_loop(ToolkitDisplayHandler display) {
    display_handler = display;
    if (!toolkit_window)
        return 0; // the window never opened, or is gone already
    loop_running = true;
    if (reshape_handler)
        reshape_handler(client_width, client_height);
    // The loop takes every message there is and then sleeps until the next
    // one comes: nothing is done, and no processor time used, while idle.
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                loop_running = false;
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        WaitMessage();
    }
}
