// The message queue and the window life cycle: creation and destruction
// messages delivered inside the calls, posted and sent messages, the order in
// which messages come out, paint coalescing and the quit message.
#include "winapi_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <pthread.h>
#include <time.h>

using namespace winapi_test;

namespace {

// Drops whatever the window system queued so far (size, paint, focus), so
// that a test sees only its own messages.
void settle() {
    // The condition is never true, so pumping goes on until the limit of 0.2 runs out. The log is
    // cleared only afterwards, because the pumping itself delivers messages that land in it.
    pump_until([] { return false; }, 0.2);
    clear_received();
}

// A hidden window of a class with the procedure, registered on first use.
HWND make_window_of(const char *class_name, WNDPROC procedure, const char *title) {
    static std::mutex lock;
    {
        std::lock_guard<std::mutex> guard(lock);
        WNDCLASSA wc{};
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = class_name;
        RegisterClassA(&wc); // refused once the class is there
    }
    return CreateWindowExA(0, class_name, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr,
                           nullptr, nullptr, nullptr);
}

// Windows for the tests where other threads make and destroy windows: their
// procedure records nothing, so that no two threads touch the log at once.
HWND make_quiet_window() { return make_window_of("WinapiQuietWindow", DefWindowProcA, "quiet"); }

// The log is shared by all test windows. Keeping one window's entries in their order lets a test
// check positions without another window's messages shifting them.
std::vector<UINT> messages_of(const std::vector<Received> &log, HWND window) {
    std::vector<UINT> result;
    for (const Received &r : log)
        if (r.window == window)
            result.push_back(r.message);
    return result;
}

TEST(WindowLifeTest, CreateDeliversNcCreateAndCreateBeforeReturningWithTheCreationData) {
    clear_received();
    create_result() = 0;
    int data = 7;
    make_window("life"); // registers the class
    clear_received();
    HWND w = CreateWindowExA(0, "WinapiTestWindow", "created", WS_OVERLAPPEDWINDOW, 10, 20, 300,
                             200, nullptr, nullptr, nullptr, &data);
    ASSERT_NE(w, nullptr);
    std::vector<UINT> order = messages_of(received(), w);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_CREATE));
    const CreationData &cs = last_creation();
    EXPECT_EQ(cs.params, &data);
    EXPECT_EQ(cs.x, 10);
    EXPECT_EQ(cs.y, 20);
    EXPECT_EQ(cs.cx, 300);
    EXPECT_EQ(cs.cy, 200);
    EXPECT_EQ(cs.name, "created");
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_TRUE(DestroyWindow(w));
}

TEST(WindowLifeTest, CreateAnsweredWithMinusOneDestroysTheWindowAndGivesNull) {
    make_window("first");
    clear_received();
    create_result() = -1;
    HWND w = make_window("refused");
    // Reset before the first assertion: a failing ASSERT leaves the test at once, and a leftover
    // -1 would make the window creations of later tests fail too.
    create_result() = 0;
    EXPECT_EQ(w, nullptr);
    ASSERT_FALSE(received().empty());
    // The caller got null, so the log is the only place to learn the handle of the short-lived
    // window. Its first entry belongs to that window because the log was cleared just before the
    // call.
    HWND made = received()[0].window;
    std::vector<UINT> order = messages_of(received(), made);
    // The four are the non-client creation message at index 0, then the refused WM_CREATE and the
    // two destruction messages.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[1], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(order[2], static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(order[3], static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(made));
}

TEST(WindowLifeTest, DestroyDeliversDestroyBeforeReturningAndDropsItsQueuedMessages) {
    HWND w = make_window("doomed");
    HWND other = make_window("other");
    ASSERT_TRUE(w && other);
    ShowWindow(w, SW_SHOW);
    settle();
    ASSERT_TRUE(PostMessageA(w, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(other, WM_USER + 2, 0, 0));
    // Invalidating after settle() leaves a paint pending on the visible window, so the drain below
    // can show that destruction drops it along with the posted message.
    InvalidateRect(w, nullptr, FALSE);
    clear_received();
    EXPECT_TRUE(DestroyWindow(w));
    std::vector<UINT> order = messages_of(received(), w);
    // Destroying a visible window may bring further messages first, so only the last two positions
    // are fixed.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(order.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(w));
    // Neither the posted message nor the paint of the dead window comes out.
    MSG m;
    // The other window may have messages of its own waiting, so the test looks for its posted
    // message anywhere in the list instead of expecting an exact sequence.
    std::vector<UINT> out;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_NE(m.hwnd, w);
        out.push_back(m.message);
    }
    EXPECT_NE(std::find(out.begin(), out.end(), WM_USER + 2), out.end());
    // A handle that is gone is refused, never used.
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetDC(w), nullptr);
    DestroyWindow(other);
}

TEST(MessageQueueTest, PostedMessagesComeOutInOrderAndSentOnesRunAtOnce) {
    HWND w = make_window("queue");
    settle();
    // Each message carries its own number in both parameters, so a mix-up shows: i = 3 gives
    // WM_USER + 3 with wParam 3 and lParam 30.
    for (UINT i = 0; i < 5; ++i)
        PostMessageA(w, WM_USER + i, i, static_cast<LPARAM>(10 * i));
    // A sent message overtakes everything that waits.
    EXPECT_EQ(SendMessageA(w, WM_USER + 100, 1, 2), 0);
    // Just one entry: the send ran the procedure before returning, while the five posted messages
    // stay queued because nothing has dispatched them yet.
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, WM_USER + 100u);

    MSG m;
    // Looking without taking leaves the message first in line.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 0u);
    // Starting again at i = 0 proves that the peek with PM_NOREMOVE took nothing.
    for (UINT i = 0; i < 5; ++i) {
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.hwnd, w);
        EXPECT_EQ(m.message, WM_USER + i);
        EXPECT_EQ(m.wParam, i);
        EXPECT_EQ(m.lParam, static_cast<LPARAM>(10 * i));
    }
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

TEST(MessageQueueTest, FiltersByWindowAndRangeAndThreadMessagesHaveNoWindow) {
    HWND a = make_window("a");
    HWND b = make_window("b");
    settle();
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    PostMessageA(a, WM_USER + 4, 0, 0);
    // The handle value -1 asks for messages posted to the thread itself, whereas a null window
    // filter accepts those and the messages of the thread's windows.
    HWND thread_only = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    // The cases share one queue and each removes what it finds, so their order matters. From 1(a),
    // 2(b), 3(thread), 4(a), the first takes 2, the second 3, and the third reaches past 1 to take
    // 4 by range. The fourth finds nothing from WM_USER + 5 up, and the last, with no filter, gets
    // the remaining 1. A range of 0 to 0 means no range filter.
    struct Case {
        HWND window;
        UINT low, high;
        UINT expected; // 0: nothing
    } cases[] = {
        {b, 0, 0, WM_USER + 2},
        {thread_only, 0, 0, WM_USER + 3},
        {a, WM_USER + 4, WM_USER + 10, WM_USER + 4},
        {nullptr, WM_USER + 5, WM_USER + 10, 0},
        {nullptr, 0, 0, WM_USER + 1},
    };
    for (const Case &c : cases) {
        MSG m{};
        BOOL got = PeekMessageA(&m, c.window, c.low, c.high, PM_REMOVE);
        EXPECT_EQ(got != FALSE, c.expected != 0) << "expected " << c.expected;
        if (got) {
            EXPECT_EQ(m.message, c.expected);
        }
    }
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(MessageQueueTest, ManyInvalidationsGiveOnePaintAfterEverythingElse) {
    HWND w = make_window("paint");
    ShowWindow(w, SW_SHOW);
    settle();
    // The expected paint rectangle is the union of these two: left min(10, 50) = 10, top min(10,
    // 5) = 5, right max(20, 60) = 60 and bottom max(20, 40) = 40.
    RECT r1{10, 10, 20, 20}, r2{50, 5, 60, 40};
    InvalidateRect(w, &r1, FALSE);
    PostMessageA(w, WM_USER + 1, 0, 0);
    InvalidateRect(w, &r2, FALSE);
    InvalidateRect(w, &r1, FALSE);
    PostMessageA(w, WM_USER + 2, 0, 0);

    MSG m;
    std::vector<UINT> out;
    RECT painted{};
    int paints = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        out.push_back(m.message);
        if (m.message == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps;
            // BeginPaint validates the window. Without it WM_PAINT would be produced again on each
            // peek and this loop would not end.
            BeginPaint(m.hwnd, &ps);
            painted = ps.rcPaint;
            EndPaint(m.hwnd, &ps);
        }
    }
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], WM_USER + 1u);
    EXPECT_EQ(out[1], WM_USER + 2u);
    EXPECT_EQ(out[2], static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(paints, 1);
    // The paint covers every invalidated rectangle.
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 40);
    DestroyWindow(w);
}

TEST(MessageQueueTest, PaintRepeatsUntilValidatedAndHiddenWindowsGetNone) {
    HWND w = make_window("unvalidated");
    settle();
    MSG m;
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "hidden windows are not painted";
    ShowWindow(w, SW_SHOW);
    // Showing the window makes it due for painting by itself. Pumping that away first means the
    // paint seen below comes from the explicit invalidation.
    pump_until([] { return false; }, 0.2);
    InvalidateRect(w, nullptr, FALSE);
    // Taking WM_PAINT does not validate: it comes again until BeginPaint.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    }
    // DefWindowProcA validates.
    DispatchMessageA(&m);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // UpdateWindow paints at once, through the procedure, when something is invalid.
    clear_received();
    // Nothing is invalid after the dispatch above, so this call must not reach the procedure with
    // a WM_PAINT.
    UpdateWindow(w);
    EXPECT_TRUE(received_of(WM_PAINT).empty());
    // TRUE asks for the background to be erased, which is why WM_ERASEBKGND is expected once along
    // with the paint. The earlier invalidations pass FALSE.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(received_of(WM_PAINT).size(), 1u);
    EXPECT_EQ(received_of(WM_ERASEBKGND).size(), 1u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

TEST(MessageQueueTest, QuitComesAfterPostedMessagesAndBeforePaintThenOnlyOnce) {
    HWND w = make_window("quit");
    ShowWindow(w, SW_SHOW);
    settle();
    InvalidateRect(w, nullptr, FALSE);
    // The calls run in the order paint, quit, post, but the messages must come out as post, quit,
    // paint. The result therefore shows priority and not the order of the calls.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 1u);
    // GetMessageA answers FALSE for WM_QUIT yet still fills in the message, whose wParam is the
    // exit code given to PostQuitMessage, here 3.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    // Compared with TRUE and not just tested for nonzero, since GetMessageA reports an error as
    // -1. A quit state that was not used up would give FALSE here again.
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&m);
    DestroyWindow(w);
}

TEST(MessageQueueTest, GetMessageBlocksUntilAnotherThreadPosts) {
    HWND w = make_window("blocked");
    settle();
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Set before the post, so a GetMessageA woken by that post is sure to find the flag true.
        posted = true;
        PostMessageA(w, WM_USER + 9, 0, 0);
    });
    MSG m;
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    // Read before the join: once the poster has finished the flag is true in any case, and an
    // early return would go unnoticed.
    bool was_posted = posted;
    poster.join();
    EXPECT_TRUE(was_posted) << "returned before anything was posted";
    EXPECT_EQ(got, TRUE);
    EXPECT_EQ(m.message, WM_USER + 9u);
    // WaitMessage returns once something waits, without taking it.
    PostMessageA(w, WM_USER + 10, 0, 0);
    EXPECT_TRUE(WaitMessage());
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 10u);
    // The address of a local variable serves as a handle that belongs to no window. The answer is
    // -1, distinct from both a message and WM_QUIT.
    EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(&m), 0, 0), -1) << "no such window";
    DestroyWindow(w);
}

TEST(MessageQueueTest, SleepBlocksWithoutHandlingMessages) {
    HWND w = make_window("sleeper");
    ShowWindow(w, SW_SHOW);
    settle();
    PostMessageA(w, WM_USER + 1, 0, 0);
    InvalidateRect(w, nullptr, FALSE);
    auto start = std::chrono::steady_clock::now();
    Sleep(120);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    // With a posted message and a paint both pending, a sleep that dispatched messages would have
    // left entries in the log.
    EXPECT_TRUE(received().empty());
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&m);
    DestroyWindow(w);
}

// A message box waits for its OK without using the processor, also when
// another thread posts to the waiting thread meanwhile.
TEST(MessageQueueTest, MessageBoxIdlesWhileAnotherThreadPosts) {
    HWND w = make_window("poster's target");
    settle();
    clockid_t waiter_clock;
    // The clock is taken here, on the thread that will wait in the box. Calling pthread_self()
    // inside the closer would measure the closer's own processor time.
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &waiter_clock), 0);
    auto cpu_seconds = [waiter_clock] {
        timespec ts{};
        clock_gettime(waiter_clock, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    // A negative start value marks that no measurement was made, which the check for at least 0.0
    // after the join would reveal.
    double used = -1;
    std::thread closer([&] {
        harness::Desktop desktop(server());
        harness::WindowId box = desktop.find_window("Idle box");
        // Posted before the measurement starts, so the message is already waiting during the whole
        // 400 ms. A loop that wakes for it without taking it would spin and use up processor time.
        PostMessageA(w, WM_USER + 3, 0, 0);
        double before = cpu_seconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        used = cpu_seconds() - before;
        // The closer ends the box through an X connection of its own, by destroying its window
        // instead of pressing OK. XSync waits until the server has handled the request before the
        // connection closes.
        Display *other = XOpenDisplay(server().display_name().c_str());
        if (other && box) {
            XDestroyWindow(other, box);
            XSync(other, False);
        }
        if (other)
            XCloseDisplay(other);
    });
    MessageBoxA(nullptr, "Waiting", "Idle box", MB_OK);
    closer.join();
    EXPECT_GE(used, 0.0);
    // The measured span is 0.4 s of real time. A spinning loop would use nearly all of it, an idle
    // one close to nothing.
    EXPECT_LT(used, 0.1) << "the box loop spun while it waited";
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u) << "the posted message waited in the queue";
    DestroyWindow(w);
}

// What the procedure of the windows of other threads heard, and on which
// thread: kept under a lock of its own, as several threads write to it.
struct ThreadLog {
    struct Entry {
        HWND window;
        UINT message;
        std::thread::id thread;
    };
    std::mutex lock;
    std::vector<Entry> entries;
    std::vector<Entry> of(HWND window, UINT message) {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Entry> found;
        for (const Entry &e : entries)
            if (e.window == window && e.message == message)
                found.push_back(e);
        return found;
    }
};
ThreadLog thread_log;

LRESULT CALLBACK logging_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> guard(thread_log.lock);
        thread_log.entries.push_back({window, message, std::this_thread::get_id()});
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND make_logged_window(const char *title) {
    return make_window_of("WinapiLoggedWindow", logging_proc, title);
}

// Waits (without handling messages) until the flag is set, or 5 seconds.
void wait_for(const std::atomic<bool> &flag) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// A handle names one window for the life of the process: once the window is
// destroyed, the handle stays dead, also when the next window is made at
// once (in the plain build, where its record may take the freed place).
TEST(WindowLifeTest, DestroyedWindowsHandleNeverComesBack) {
    settle();
    std::vector<HWND> dead;
    for (int round = 0; round < 50; ++round) {
        HWND w = make_window("short-lived");
        ASSERT_NE(w, nullptr) << "round " << round;
        for (HWND old : dead) {
            ASSERT_NE(w, old) << "round " << round << ": a destroyed window's handle came back";
            EXPECT_FALSE(IsWindow(old));
            EXPECT_FALSE(PostMessageA(old, WM_USER + 7, 0, 0));
        }
        EXPECT_TRUE(DestroyWindow(w));
        dead.push_back(w);
    }
    HWND live = make_window("after them");
    for (HWND old : dead)
        EXPECT_FALSE(PostMessageA(old, WM_USER + 7, 0, 0));
    pump_until([] { return false; }, 0.1);
    EXPECT_TRUE(received_of(WM_USER + 7).empty()) << "a post to a dead handle reached a live window";
    DestroyWindow(live);
}

// A window belongs to its thread: another thread cannot destroy it, and the
// attempt leaves the window, its queue and its procedure as they were.
TEST(WindowThreadTest, DestroyFromAnotherThreadIsRefusedAndChangesNothing) {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> made{false}, tried{false};
    std::vector<UINT> waiting;
    BOOL destroyed_by_owner = FALSE;
    std::thread owner([&] {
        window = make_logged_window("owned");
        made = true;
        wait_for(tried);
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
            waiting.push_back(m.message);
        destroyed_by_owner = DestroyWindow(window);
    });
    wait_for(made);
    HWND w = window;
    if (w) {
        for (UINT i = 0; i < 3; ++i)
            EXPECT_TRUE(PostMessageA(w, WM_USER + i, 0, 0));
        SetLastError(0);
        EXPECT_FALSE(DestroyWindow(w));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(IsWindow(w));
        EXPECT_TRUE(PostMessageA(w, WM_USER + 3, 0, 0));
        EXPECT_TRUE(thread_log.of(w, WM_DESTROY).empty()) << "the procedure heard WM_DESTROY";
    }
    tried = true;
    owner.join();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(waiting, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_TRUE(destroyed_by_owner);
    EXPECT_EQ(thread_log.of(w, WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(w));
}

// The windows of a thread go with it when it ends, shown or not: their
// handles die, their X windows go and, with them, the thread's queue and
// what waits in it (in the sanitizer build a queue or record left behind
// fails the leak check at exit). The procedures hear nothing of it: the
// thread that would run them is gone. A post goes to no other queue.
TEST(WindowThreadTest, WindowsGoWithTheThreadThatMadeThem) {
    harness::Desktop desktop(server());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string title = "made by a thread that ends " + std::to_string(round);
        HWND shown = nullptr, hidden = nullptr;
        std::atomic<bool> seen{false};
        std::thread maker([&] {
            shown = make_logged_window(title.c_str());
            hidden = make_logged_window("hidden, made by a thread that ends");
            ShowWindow(shown, SW_SHOW);
            for (UINT i = 0; i < 3; ++i)
                PostMessageA(hidden, WM_USER + i, 0, 0);
            wait_for(seen);
        });
        harness::WindowId x = desktop.find_window(title);
        seen = true;
        maker.join();
        ASSERT_TRUE(shown && hidden);
        EXPECT_NE(x, 0u);
        for (HWND w : {shown, hidden}) {
            EXPECT_FALSE(IsWindow(w));
            EXPECT_FALSE(PostMessageA(w, WM_USER + 5, 0, 0));
            EXPECT_TRUE(thread_log.of(w, WM_DESTROY).empty());
            EXPECT_TRUE(thread_log.of(w, WM_NCDESTROY).empty());
        }
        EXPECT_TRUE(desktop.gone(x)) << "the X window stayed";
    }
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
        << "a post to a window went to the poster's queue";
}

// What the X server tells of a window (a new size, its destruction by
// another client) is handled on the window's own thread, whichever thread
// happens to read it from the connection.
TEST(WindowThreadTest, XEventsOfAWindowAreHandledOnItsOwnThread) {
    harness::Desktop desktop(server());
    settle();
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> shown{false}, read_elsewhere{false}, done{false};
    std::thread::id owner_id;
    std::thread owner([&] {
        owner_id = std::this_thread::get_id();
        HWND w = make_logged_window("events at home");
        ShowWindow(w, SW_SHOW);
        window = w;
        shown = true;
        // The other thread reads the connection first; this one looks later.
        wait_for(read_elsewhere);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        MSG m;
        while (!done && std::chrono::steady_clock::now() < until) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    wait_for(shown);
    HWND w = window;
    harness::WindowId x = w ? desktop.find_window("events at home") : 0;
    if (x) {
        desktop.resize(x, 260, 180);
        Display *other = XOpenDisplay(server().display_name().c_str());
        ASSERT_NE(other, nullptr);
        XDestroyWindow(other, x);
        XSync(other, False);
        XCloseDisplay(other);
        pump_until([] { return false; }, 0.5); // this thread reads what comes
    }
    read_elsewhere = true;
    auto gone = [&] { return !thread_log.of(w, WM_NCDESTROY).empty(); };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done = true;
    owner.join();
    ASSERT_NE(x, 0u);
    bool resized = false;
    for (const ThreadLog::Entry &e : thread_log.of(w, WM_SIZE)) {
        EXPECT_EQ(e.thread, owner_id) << "WM_SIZE handled on another thread";
        resized = true;
    }
    EXPECT_TRUE(resized);
    auto destroys = thread_log.of(w, WM_DESTROY);
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroys[0].thread, owner_id) << "destroyed on another thread";
    EXPECT_FALSE(IsWindow(w));
}

// Calls that read or change a window from other threads go on while its
// thread destroys it: each finds the window live or gone, never a record
// already freed (which the sanitizer build reports).
TEST(WindowThreadTest, CallsFromOtherThreadsAreSafeWhileTheOwnerDestroys) {
    const int readers = 3;
    for (int round = 0; round < 200; ++round) {
        std::atomic<HWND> window{nullptr};
        std::atomic<HDC> context{nullptr};
        std::atomic<bool> made{false};
        std::atomic<int> reading{0};
        std::thread owner([&] {
            HWND w = make_quiet_window();
            context = GetDC(w); // goes with the window
            window = w;
            made = true;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (reading < readers && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            DestroyWindow(w);
        });
        wait_for(made);
        HWND w = window;
        HDC dc = context;
        std::vector<std::thread> threads;
        for (int r = 0; w && r < readers; ++r) {
            threads.emplace_back([&] {
                ++reading;
                RECT rect;
                for (long i = 0; i < 1000000 && IsWindow(w); ++i) {
                    IsWindowVisible(w);
                    IsIconic(w);
                    GetClientRect(w, &rect);
                    GetWindowRect(w, &rect);
                    GetWindowLongPtrA(w, GWL_STYLE);
                    InvalidateRect(w, nullptr, FALSE);
                    GetUpdateRect(w, &rect, FALSE);
                    ValidateRect(w, nullptr);
                    PostMessageA(w, WM_USER, 0, 0);
                    WindowFromDC(dc);
                    GetPixelFormat(dc);
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        owner.join();
        ASSERT_NE(w, nullptr) << "round " << round;
        EXPECT_FALSE(IsWindow(w));
    }
}

// Posts from other threads race the end of the window's thread, which
// destroys the window and ends: each post either reaches the queue before
// the window goes, and goes with it, or is refused (in the sanitizer build a
// post into a queue already freed fails here, or hangs on its freed lock).
// Several posters at once keep one of them waiting for the queue's lock
// while the window goes.
TEST(MessageQueueTest, PostsRacingTheEndOfTheWindowsThreadAreTakenOrRefused) {
    using clock = std::chrono::steady_clock;
    const int posters = 3;
    for (int round = 0; round < 300; ++round) {
        std::atomic<HWND> window{nullptr};
        std::atomic<bool> made{false}, posting{false}, posted{false};
        int left = 0;
        std::thread owner([&] {
            HWND w = make_quiet_window();
            window = w;
            made = true;
            if (!w)
                return;
            auto until = clock::now() + std::chrono::seconds(2);
            while (!posting && clock::now() < until)
                std::this_thread::yield();
            DestroyWindow(w);
            // Nothing posted to the window may come out once it is gone.
            wait_for(posted);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                left += m.hwnd == w;
        });
        auto until = clock::now() + std::chrono::seconds(5);
        while (!made && clock::now() < until)
            std::this_thread::yield();
        HWND w = window;
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int p = 0; w && p < posters; ++p) {
            threads.emplace_back([&] {
                for (long posts = 0; posts < 10000000; ++posts) {
                    if (!PostMessageA(w, WM_USER + 1, static_cast<WPARAM>(posts), 0)) {
                        ++refused;
                        return;
                    }
                    posting = true;
                    if (posts % 1024 == 0 && clock::now() >= until)
                        return;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        posted = true;
        owner.join();
        ASSERT_NE(w, nullptr) << "round " << round;
        ASSERT_EQ(refused, posters) << "round " << round << ": posts to a destroyed window went on";
        ASSERT_EQ(left, 0) << "round " << round << ": messages of the destroyed window came out";
    }
}

TEST(MessageQueueTest, CloseGoesThroughDefaultProcessingToDestroy) {
    HWND w = make_window("closing");
    settle();
    PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Pumping stops as soon as the window is gone. The limit of 1.0 only matters when the close
    // does not go through, and the checks below then fail.
    pump_until([w] { return !IsWindow(w); }, 1.0);
    std::vector<UINT> order = messages_of(received(), w);
    // The system command leads to WM_CLOSE and that to destruction. Other messages may come
    // between, so the test fixes only the first two entries and the last but one.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(order[order.size() - 2], static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(w));
}

} // namespace
