// The Windows-layer tests' private server, recording window procedure and
// message pump.
#include "winapi_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace winapi_test {
namespace {

// Null until SetUp runs, so server() is usable from a running test but not from a static
// initialiser.
std::unique_ptr<harness::Xvfb> the_server;

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        the_server = std::make_unique<harness::Xvfb>();
        // The final 1 replaces a DISPLAY inherited from the user's session.
        setenv("DISPLAY", the_server->display_name().c_str(), 1);
    }
    // The server outlives every window of the process; it ends with it.
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::vector<Received> log;
// Zero lets creation go on, while -1 makes CreateWindowExA fail. clear_received() leaves this
// value as it is.
LRESULT create_answer = 0;
CreationData creation;

} // namespace

const harness::Xvfb &server() { return *the_server; }

// This is the live log, so dispatching more messages can invalidate references into it;
// received_of() returns copies that stay good.
std::vector<Received> &received() { return log; }

std::vector<Received> received_of(UINT message) {
    std::vector<Received> result;
    for (const Received &r : log)
        if (r.message == message)
            result.push_back(r);
    return result;
}

void clear_received() { log.clear(); }

LRESULT &create_result() { return create_answer; }

const CreationData &last_creation() { return creation; }

LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The high bit means the key is down; the low bit, the toggle state, is masked off.
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    // Logged before handling, so messages that DefWindowProcA sends from inside this call come
    // later in the log.
    log.push_back(Received{window, message, wParam, lParam, down(VK_SHIFT), down(VK_CONTROL),
                           down(VK_MENU)});
    if (message == WM_CREATE) {
        const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
        creation = CreationData{cs->lpCreateParams, cs->x, cs->y, cs->cx, cs->cy,
                                cs->lpszName ? cs->lpszName : ""};
        return create_answer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND make_window(const char *title, int x, int y, int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = "WinapiTestWindow";
        registered = RegisterClassA(&wc) != 0;
    }
    // The wanted client area, which AdjustWindowRect grows by the frame: 200x150 at (30, 40)
    // starts as 30, 40, 230, 190.
    RECT r{x, y, x + width, y + height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExA(0, "WinapiTestWindow", title, WS_OVERLAPPEDWINDOW, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

bool pump_until(const std::function<bool()> &done, double timeout_seconds) {
    auto end = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000));
    // done() is tested after each dispatch, so later messages may stay queued on success. A done()
    // that is never true simply pumps for the whole timeout, 0.2 giving 200 ms.
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (done())
                return true;
        }
        // Tested without a message too, since a condition may watch the X server instead of the
        // log.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace winapi_test
