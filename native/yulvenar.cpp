// Yulvenar's entry point and message loop, and its camera.
#include "yulvenar.h"

#include "camera.h"

const double camera_eye[3] = {200.0, 200.0, 100.0};
const double camera_centre[3] = {0.0, 0.0, 0.0};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command)
{
    if (create_main_window(instance, show_command) == nullptr)
        return 0;

    // No accelerators and no idle work: the thread sleeps in GetMessageA
    // while the queue is empty.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // A normal close ends with 1, whatever the quit message carries.
    return 1;
}
