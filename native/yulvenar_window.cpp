// Yulvenar's window class, window and window procedure, and the scene that the
// procedure sets up, resizes and paints.
#include "yulvenar.h"

#include <GL/gl.h>

#include "camera.h"
#include "joints.h"
#include "lighting.h"
#include "model.h"
#include "robot_display.h"

// "OpenGL Ambrevoth Windows NT " and the character for edition, in code page
// 932.
static const char window_title[] = "OpenGL Ambrevoth Windows NT \x94\xc5";

HWND create_main_window(HINSTANCE instance, int show_command)
{
    WNDCLASSA window_class = {};
    window_class.style = 0;
    window_class.lpfnWndProc = robot_window_proc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(instance, "Yulvenar");
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszMenuName = "Yulvenar";
    window_class.lpszClassName = "Yulvenar";
    if (RegisterClassA(&window_class) == 0)
        return nullptr;

    HWND window = CreateWindowExA(0, "Yulvenar", window_title,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return nullptr;

    // The scene is set up while the window is still hidden.
    SendMessageA(window, WM_USER, 0, 0);

    ShowWindow(window, show_command);
    UpdateWindow(window);
    return window;
}

void release_rendering_context(HWND window)
{
    HGLRC context = wglGetCurrentContext();
    HDC dc = wglGetCurrentDC();
    wglMakeCurrent(nullptr, nullptr);
    if (context != nullptr)
        wglDeleteContext(context);
    if (dc != nullptr)
        ReleaseDC(window, dc);
}

int on_menu_command(HWND window, WPARAM wparam, LPARAM)
{
    if (LOWORD(wparam) == IDM_EXIT) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return 1;
    }
    return 0;
}

void init_scene(HWND window)
{
    read_robot_model("robot.dat");
    init_lighting();
    RECT client;
    GetClientRect(window, &client);
    reshape_camera(client.right, client.bottom);
}

void resize_scene(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    reshape_camera(client.right, client.bottom);
    PostMessageA(window, WM_PAINT, 0, 0);
}

// draw_robot, shared with the other robot viewers, runs the display steps
// up to the flush; the swap is the paint's own.
void paint_scene()
{
    draw_robot();
    SwapBuffers(wglGetCurrentDC());
}

LRESULT CALLBACK robot_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: {
        // The device context stays with the window until it closes.
        HDC dc = GetDC(window);
        choose_window_pixel_format(dc);
        HGLRC context = wglCreateContext(dc);
        wglMakeCurrent(dc, context);
        return 1;
    }
    case WM_DESTROY:
        release_rendering_context(window);
        PostQuitMessage(0);
        return 1;
    case WM_SIZE:
        resize_scene(window);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        paint_scene();
        EndPaint(window, &paint);
        return 1;
    }
    case WM_CLOSE:
        release_rendering_context(window);
        DestroyWindow(window);
        return 1;
    case WM_KEYDOWN:
        if (wparam == VK_LEFT) {
            decrease_joint1();
            SendMessageA(window, WM_PAINT, 0, 0);
        }
        return 1;
    case WM_COMMAND:
        return on_menu_command(window, wparam, lparam);
    case WM_QUERYNEWPALETTE:
        return realise_palette_foreground(window);
    case WM_PALETTECHANGED:
        return realise_palette_background(window, wparam);
    case WM_USER:
        init_scene(window);
        return 1;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
