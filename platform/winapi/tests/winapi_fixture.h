// What the Windows-layer tests share: one private X server for the test
// process (the layer opens its display once per process), a window procedure
// that records every message it receives, and a pump that dispatches
// messages until a condition holds.
#ifndef WINAPI_TESTS_WINAPI_FIXTURE_H
#define WINAPI_TESTS_WINAPI_FIXTURE_H

#include "harness/harness.h"
#include "winapi.h"

#include <functional>
#include <string>
#include <vector>

namespace winapi_test {

// The server of this test process; DISPLAY points at it.
const harness::Xvfb &server();

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // What GetKeyState said of the modifier keys while the message was handled.
    bool shift_down = false, control_down = false, alt_down = false;
};

// Every message that reached recording_proc, in order.
std::vector<Received> &received();
// Messages of one kind from received().
std::vector<Received> received_of(UINT message);
void clear_received();

// What the last WM_CREATE carried, copied while the procedure ran: the
// record it points to lives only as long as the call that creates.
struct CreationData {
    void *params = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string name;
};
const CreationData &last_creation();

// Records the message (and the creation data), then: WM_CREATE answers what
// create_result() holds; everything else goes to DefWindowProcA.
LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT &create_result();

// Registers the recording class (once) and creates a window of it with the
// given client size at (x, y), hidden.
HWND make_window(const char *title, int x = 0, int y = 0, int width = 200, int height = 150);

// Takes and dispatches messages (translating keys) until done() holds or the
// timeout passes; true when it held.
bool pump_until(const std::function<bool()> &done, double timeout_seconds = 5.0);

} // namespace winapi_test

#endif
