// The toolkit's contract as a program sees it, through the probe program: it
// prints a line for every handler call, and the tests drive it with real key
// and button events on a private X server.
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests share one pattern: start a private X server, open the probe on it, note how many lines it
// has printed, send input, and compare the lines printed since. The probe is a separate process
// that flushes after each line, so its output is polled rather than read once. The line count has
// to be taken before the input is sent; taken later, a quick answer would count as old output and
// be missed.
const std::string probe_path = TOOLKIT_PROBE_PATH;
const char title[] = "ToolkitProbe";
// The probe clears to red as long as no key or mouse handler has run, so a red pixel shows a paint
// made before any handled input.
const harness::Rgb red{255, 0, 0};

// A final newline adds no empty last entry and empty text gives no entries, so for newline-ended
// output the size is the number of lines printed.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A line shorter than the prefix does not match. Only the start is compared, so "display" counts
// both "display 1" and "display 12".
size_t count_prefix(const std::vector<std::string> &lines, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

// A running probe, its window and a desktop to drive it.
class Probe {
public:
    // Each entry of env is a NAME=value setting, which is how a test chooses the probe's display
    // mode or window place.
    explicit Probe(const harness::Xvfb &server, std::vector<std::string> env = {})
        : program_(&server, probe_path, "/tmp", env), desktop_(server) {}

    harness::Program &program() { return program_; }
    harness::Desktop &desktop() { return desktop_; }

    // Returns 0 if no window appears, which callers must check before using it. Focus is given
    // here so that later key events reach the window. Waiting for the first display line keeps the
    // opening reshape and paint out of what a test measures afterwards.
    harness::WindowId open() {
        window_ = desktop_.find_window(title);
        if (window_) {
            desktop_.focus(window_);
            // The first paint has come once the picture is there.
            desktop_.settled(window_);
            wait_for([](const std::vector<std::string> &l) { return count_prefix(l, "display") >= 1; });
        }
        return window_;
    }

    // Waits until the output satisfies the condition; true when it did.
    template <class Condition> bool wait_for(Condition done, double seconds = 5.0) {
        // The steady clock keeps the limit independent of changes to the system time. Fractions
        // work down to a millisecond: 0.3 seconds becomes 300.
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            // The condition receives the whole output since the start. Callers interested only in
            // recent lines ignore the argument and call since() with their own mark.
            if (done(lines_of(program_.output())))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One last look catches output that came during the final sleep.
        return done(lines_of(program_.output()));
    }

    // Lines printed from `mark` on (an index into the lines so far).
    std::vector<std::string> since(size_t mark) {
        std::vector<std::string> all = lines_of(program_.output());
        // Nothing new gives an empty list instead of an iterator past the end. With 4 lines so far
        // the mark is 4; after two more lines the result is those at index 4 and 5.
        if (mark >= all.size())
            return {};
        return std::vector<std::string>(all.begin() + static_cast<long>(mark), all.end());
    }
    size_t mark() { return lines_of(program_.output()).size(); }

    // Waits for a paint after the mark, then a little more so that a second
    // paint, were there one, would show too.
    std::vector<std::string> after_paint(size_t mark) {
        // The result of the wait is not used: if no paint comes within 5 seconds, the lines that
        // did come are returned and the caller's comparison fails.
        wait_for([&](const std::vector<std::string> &) { return count_prefix(since(mark), "display") >= 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return since(mark);
    }

    harness::WindowId window() const { return window_; }

private:
    // Declared before the desktop, so the program is constructed first and destroyed last. The
    // tests in turn declare the server before the probe, so that it outlives both.
    harness::Program program_;
    harness::Desktop desktop_;
    harness::WindowId window_ = 0;
};

TEST(ToolkitOpenTest, WindowShownInPlaceWithContextBlackClearIdentityAndReshapeBeforeFirstPaint) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    harness::Geometry g = probe.desktop().geometry(w);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 400);
    EXPECT_EQ(g.height, 400);
    EXPECT_EQ(probe.desktop().text_property(w, "WM_NAME"), title);
    EXPECT_EQ(probe.desktop().text_property(w, "_NET_WM_NAME"), title);
    EXPECT_EQ(probe.desktop().window_class(w)[0], "toolkit_probe");
    std::vector<std::string> lines = lines_of(probe.program().output());
    // Stops the test here if output is missing, since the next checks index the first four lines
    // directly.
    ASSERT_GE(lines.size(), 4u);
    // The probe reads this state straight after opening the window and before registering any
    // handler, so it is what the toolkit itself set up.
    EXPECT_EQ(lines[0], "open 1 context 1 clear 0 0 0 1 modelview current identity yes");
    EXPECT_EQ(lines[1], "main loop");
    EXPECT_EQ(lines[2], "reshape 400 400");
    EXPECT_EQ(lines[3], "display 1");
    EXPECT_EQ(count_prefix(lines, "reshape"), 1u);
    harness::Image shot = probe.desktop().settled(w);
    EXPECT_EQ(shot.at(200, 200), red);
}

TEST(ToolkitOpenTest, EveryDisplayModeOpensAndPaints) {
    harness::Xvfb server;
    // These are the four combinations of the bits 2 and 32; 34 is the probe's default. The probe
    // swaps buffers only in double-buffered modes, so both ways of showing a picture are covered.
    for (const char *mode : {"0", "2", "32", "34"}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        Probe probe(server, {std::string("TOOLKIT_PROBE_MODE=") + mode});
        harness::WindowId w = probe.open();
        ASSERT_NE(w, 0u);
        // The first 16 characters are exactly "open 1 context 1"; the rest of the line is left
        // unchecked here.
        EXPECT_EQ(lines_of(probe.program().output())[0].substr(0, 16), "open 1 context 1");
        EXPECT_EQ(probe.desktop().settled(w).at(100, 300), red);
        // The modes share one server and one window title, so this probe has to be gone before the
        // next one is looked up by title.
        probe.desktop().request_close(w);
        EXPECT_EQ(probe.program().wait_exit(5), 0);
    }
}

TEST(ToolkitOpenTest, PlaceAndClientSizeHoldWithAndWithoutAWindowManager) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "openbox" : "no window manager");
        // A fresh server for each pass keeps the two cases apart. The window manager is declared
        // between server and probe, so it is stopped after the probe and before the server.
        harness::Xvfb server;
        std::unique_ptr<harness::WindowManager> wm;
        if (managed)
            wm = std::make_unique<harness::WindowManager>(server);
        Probe probe(server, {"TOOLKIT_PROBE_PLACE=300 200 320 240"});
        harness::WindowId w = probe.open();
        ASSERT_NE(w, 0u);
        EXPECT_EQ(probe.desktop().window_manager_running(), managed);
        harness::Geometry g = probe.desktop().geometry(w);
        EXPECT_EQ(g.width, 320);
        EXPECT_EQ(g.height, 240);
        if (managed) {
            // The window manager's frame has its corner at the place; the
            // client area sits inside the frame's border and title bar.
            EXPECT_GE(g.x, 300);
            EXPECT_LE(g.x, 310);
            EXPECT_GE(g.y, 200);
            EXPECT_LE(g.y, 260);
        } else {
            EXPECT_EQ(g.x, 300);
            EXPECT_EQ(g.y, 200);
        }
        std::vector<std::string> lines = lines_of(probe.program().output());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], "reshape 320 240");

        // Minimising through the window manager, and back.
        size_t mark = probe.mark();
        probe.desktop().iconify(w);
        // Minimising reaches the program as a reshape to 0 by 0. The test waits for that line
        // before restoring, so the two changes cannot run together.
        EXPECT_TRUE(probe.wait_for([&](const std::vector<std::string> &) {
            return count_prefix(probe.since(mark), "reshape 0 0") == 1;
        }));
        mark = probe.mark();
        probe.desktop().restore(w);
        std::vector<std::string> got = probe.after_paint(mark);
        // Further paints are allowed here, but the reshape must be the first line after restoring.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], "reshape 320 240");
        probe.desktop().request_close(w);
        EXPECT_EQ(probe.program().wait_exit(5), 0);
    }
}

TEST(ToolkitKeyTest, SeveralHandlersForOneKeyRunInRegistrationOrderThenOneRepaint) {
    harness::Xvfb server;
    Probe probe(server);
    ASSERT_NE(probe.open(), 0u);
    size_t mark = probe.mark();
    probe.desktop().key("u");
    std::vector<std::string> got = probe.after_paint(mark);
    // The probe registers other keys between these two handlers, so they need not be neighbours to
    // run in order. Comparing the full list also rules out a paint between them; the paint is
    // number 2 because opening made number 1.
    std::vector<std::string> want = {"key 117 first", "key 117 second", "display 2"};
    EXPECT_EQ(got, want);
}

TEST(ToolkitKeyTest, KeyCodesReachTheirHandlersWhateverTheModifiers) {
    harness::Xvfb server;
    Probe probe(server);
    ASSERT_NE(probe.open(), 0u);
    struct Case {
        const char *key;
        std::vector<std::string> modifiers;
        // Arrows are reported by key code, 37 to 40, and letters by the character typed: y is 121,
        // u is 117 and U is 85.
        std::vector<std::string> lines;
    } cases[] = {
        {"Left", {}, {"key 37"}},
        {"Left", {"Shift_L"}, {"key 37"}},
        {"Up", {"Control_L"}, {"key 38"}},
        {"Right", {"Shift_L", "Control_L"}, {"key 39"}},
        {"Down", {"Shift_R"}, {"key 40"}},
        {"y", {}, {"key 121"}},
        {"u", {"Shift_L"}, {"key 85"}}, // Shift+u is "U", not "u"
        {"u", {}, {"key 117 first", "key 117 second"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + std::string(" with ") + std::to_string(c.modifiers.size()) +
                     " modifiers");
        size_t mark = probe.mark();
        probe.desktop().key(c.key, c.modifiers);
        std::vector<std::string> got = probe.after_paint(mark);
        // The extra line is the single repaint, which comes after however many handlers ran.
        ASSERT_EQ(got.size(), c.lines.size() + 1);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(got[i], c.lines[i]);
        // Only the word is compared because the paint number keeps growing over the cases: the
        // first case gives "display 2", the eighth "display 9".
        EXPECT_EQ(got.back().substr(0, 8), "display ");
    }
    // With Caps Lock on, u types "U" too.
    probe.desktop().key("Caps_Lock");
    // Marked after Caps Lock is pressed, so that key's own effect is not counted with the u.
    size_t mark = probe.mark();
    probe.desktop().key("u");
    std::vector<std::string> got = probe.after_paint(mark);
    probe.desktop().key("Caps_Lock");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "key 85");
}

TEST(ToolkitKeyTest, InputWithoutAHandlerCausesNoRepaint) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    size_t mark = probe.mark();
    // No handler for these: a letter, a key typing no character, a character
    // sharing an arrow's code ("%" is 37), the middle button, moves without a
    // held button.
    probe.desktop().key("q");
    probe.desktop().key("F1");
    probe.desktop().key("Tab");
    probe.desktop().key("percent");
    probe.desktop().click(w, 50, 50, 2);
    probe.desktop().move_mouse(w, 60, 70);
    probe.desktop().move_mouse(w, 80, 90);
    // Then one handled key: its lines must be all that came.
    probe.desktop().key("y");
    std::vector<std::string> got = probe.after_paint(mark);
    // Events are handled in order, so once y has been answered the earlier ones have been dealt
    // with. A separate repaint for one of them would add a line and raise y's paint to 3.
    std::vector<std::string> want = {"key 121", "display 2"};
    EXPECT_EQ(got, want);
}

TEST(ToolkitKeyTest, HeldKeyCallsItsHandlerAgainForEveryRepeat) {
    harness::Xvfb server;
    Probe probe(server);
    ASSERT_NE(probe.open(), 0u);
    size_t mark = probe.mark();
    probe.desktop().key_down("y");
    // Four lines mean the press itself and at least three repeats. The longer limit leaves room
    // for the delay before repeating starts.
    bool repeated = probe.wait_for(
        [&](const std::vector<std::string> &) { return count_prefix(probe.since(mark), "key 121") >= 4; },
        10.0);
    // Released before the assertion, which would otherwise leave the test with the key still held.
    probe.desktop().key_up("y");
    ASSERT_TRUE(repeated);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::string> got = probe.since(mark);
    size_t presses = count_prefix(got, "key 121");
    // Repeats may share a paint: four key lines with anything from one to four paints pass, as
    // long as a paint comes last.
    size_t paints = count_prefix(got, "display");
    EXPECT_GE(paints, 1u);
    EXPECT_LE(paints, presses) << "never more than one paint per handled repeat";
    EXPECT_EQ(got.back().substr(0, 8), "display ") << "the last repeat is shown";
}

TEST(ToolkitMouseTest, HandlersGetClientCoordinatesAndAPressCapturesUntilRelease) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    harness::Desktop &d = probe.desktop();
    size_t mark = probe.mark();
    // The last argument is the X button number, where 1 is left and 3 is right. The probe's output
    // numbers the right button 2 instead.
    d.click(w, 10, 20, 1);
    d.click(w, 399, 0, 3);
    d.move_mouse(w, 100, 100);
    d.button_down(1);
    d.move_mouse(w, 150, 120);
    // Waiting for each move before sending the next keeps the two from being merged into one
    // event.
    probe.wait_for([&](const std::vector<std::string> &) {
        return count_prefix(probe.since(mark), "mouse button 1 event 64 x 150") >= 1;
    });
    // Outside the window the held button keeps the mouse.
    d.move_mouse(w, 450, 430);
    probe.wait_for([&](const std::vector<std::string> &) {
        return count_prefix(probe.since(mark), "mouse button 1 event 64 x 450") >= 1;
    });
    // A new mark is needed because paints from the earlier events would satisfy the wait before
    // the release had been handled.
    size_t before_release = probe.mark();
    d.button_up(1);
    probe.after_paint(before_release);
    std::vector<std::string> mouse;
    // Display lines are dropped because the number of paints among these events is not what is
    // tested.
    for (const std::string &l : probe.since(mark))
        if (l.compare(0, 5, "mouse") == 0)
            mouse.push_back(l);
    // Events 16, 32 and 64 are press, release and move. The right button has only a press handler,
    // so its release prints nothing, and neither does the move to 100, 100 with no button held.
    // The position 450, 430 lies outside the 400 by 400 client area and is passed on without being
    // limited to it.
    std::vector<std::string> want = {
        "mouse button 1 event 16 x 10 y 20",   "mouse button 1 event 32 x 10 y 20",
        "mouse button 2 event 16 x 399 y 0",   "mouse button 1 event 16 x 100 y 100",
        "mouse button 1 event 64 x 150 y 120", "mouse button 1 event 64 x 450 y 430",
        "mouse button 1 event 32 x 450 y 430",
    };
    EXPECT_EQ(mouse, want);
    // Released: moving no longer reaches the handler.
    size_t after = probe.mark();
    d.move_mouse(w, 200, 200);
    d.move_mouse(w, 210, 220);
    // Silence can only be shown by giving a stray line time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(probe.since(after).empty());
}

TEST(ToolkitReshapeTest, SizeChangesAndMinimisingCallReshapeThenRepaint) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    size_t mark = probe.mark();
    probe.desktop().resize(w, 800, 400);
    std::vector<std::string> got = probe.after_paint(mark);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "reshape 800 400");
    EXPECT_EQ(got[1].substr(0, 8), "display ");
    EXPECT_EQ(probe.desktop().geometry(w).width, 800);

    mark = probe.mark();
    probe.desktop().iconify(w);
    // Waits for any line at all, then collects for another 200 ms, so a paint before or after the
    // reshape would spoil the exact comparison.
    ASSERT_TRUE(probe.wait_for([&](const std::vector<std::string> &) { return !probe.since(mark).empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    got = probe.since(mark);
    std::vector<std::string> want = {"reshape 0 0"};
    EXPECT_EQ(got, want) << "no paint while minimised";

    mark = probe.mark();
    probe.desktop().restore(w);
    got = probe.after_paint(mark);
    ASSERT_GE(got.size(), 2u);
    // Restoring must bring back the size from the last resize, not the 400 by 400 the window
    // opened with.
    EXPECT_EQ(got[0], "reshape 800 400");
    EXPECT_EQ(got[1].substr(0, 8), "display ");
}

TEST(ToolkitEndTest, EscapeEndsAtOnceWithStatusZeroAndNoExitProcessing) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    probe.desktop().key("Escape");
    EXPECT_EQ(probe.program().wait_exit(5), 0);
    std::string out = probe.program().output();
    // Both lines would be printed if the main loop returned to the probe's main, and the second
    // also by a normal exit(). Their absence with status 0 means the process ended without either.
    EXPECT_EQ(out.find("main loop returned"), std::string::npos);
    EXPECT_EQ(out.find("exit processing ran"), std::string::npos);
    EXPECT_TRUE(probe.desktop().gone(w));
}

TEST(ToolkitEndTest, CloseRequestEndsTheMainLoopWithZero) {
    harness::Xvfb server;
    Probe probe(server);
    harness::WindowId w = probe.open();
    ASSERT_NE(w, 0u);
    probe.desktop().request_close(w);
    EXPECT_EQ(probe.program().wait_exit(5), 0);
    std::vector<std::string> lines = lines_of(probe.program().output());
    ASSERT_GE(lines.size(), 2u);
    // Counted from the end, since the number of lines before these is not fixed. The probe returns
    // the loop's result from main, and its exit handler then prints the last line.
    EXPECT_EQ(lines[lines.size() - 2], "main loop returned 0");
    EXPECT_EQ(lines.back(), "exit processing ran");
}

// Another client takes the window away (destroys it, or kills the program's
// whole connection to the server): the program must neither hang on without a
// window nor crash.
TEST(ToolkitEndTest, WindowTakenAwayFromOutsideEndsTheProgramWithoutACrash) {
    struct Case {
        const char *what;
        bool kill_client;
        int status;
    };
    // With only the window destroyed, the program still has its connection and can leave the main
    // loop normally. With the connection gone, it is expected to end with status 1.
    const Case cases[] = {
        {"window destroyed", false, 0},
        {"connection killed", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        harness::Xvfb server;
        Probe probe(server);
        harness::WindowId w = probe.open();
        ASSERT_NE(w, 0u);
        // The test needs its own connection here in order to act as the other client.
        Display *other = XOpenDisplay(server.display_name().c_str());
        ASSERT_NE(other, nullptr);
        // XKillClient accepts any resource of the client to be killed, so the window is enough to
        // name the program.
        if (c.kill_client)
            XKillClient(other, w);
        else
            XDestroyWindow(other, w);
        // Requests are buffered on the client side; this makes the server carry them out before
        // the test starts waiting for the exit.
        XSync(other, False);
        XCloseDisplay(other);
        EXPECT_EQ(probe.program().wait_exit(5), c.status);
        if (!c.kill_client) {
            std::vector<std::string> lines = lines_of(probe.program().output());
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2], "main loop returned 0");
        }
    }
}

TEST(ToolkitFailureTest, PaletteScreenShowsAnErrorBoxAndTheLoopReturnsZeroAfterOk) {
    harness::Xvfb::Options eight_bit;
    // A screen of depth 8 has palette colours, which the toolkit answers with an error box instead
    // of a window.
    eight_bit.depth = 8;
    harness::Xvfb server(eight_bit);
    for (bool by_click : {true, false}) {
        SCOPED_TRACE(by_click ? "OK clicked" : "Return pressed");
        // The program is started directly because Probe::open() would wait for a program window
        // that is not expected here.
        harness::Program program(server, probe_path, "/tmp");
        harness::Desktop desktop(server);
        harness::WindowId box = desktop.find_window("Error");
        ASSERT_NE(box, 0u);
        EXPECT_EQ(desktop.find_window(title, 0.3), 0u) << "no program window meanwhile";
        // An empty result means the program was still running when the 0.3 seconds were over.
        EXPECT_EQ(program.wait_exit(0.3), std::nullopt) << "the box waits for OK";
        harness::Geometry g = desktop.window_geometry(box);
        if (by_click) {
            // The OK button sits centred at the bottom of the box.
            desktop.click(box, g.width / 2, g.height - 32, 1);
        } else {
            // The Return key needs the box to have the focus, while a click goes by position.
            desktop.focus(box);
            desktop.key("Return");
        }
        EXPECT_EQ(program.wait_exit(5), 0);
        std::vector<std::string> lines = lines_of(program.output());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].substr(0, 16), "open 0 context 0");
        // The loop's two lines stand next to each other, so no reshape or paint handler ran in
        // between.
        EXPECT_EQ(lines[1], "main loop");
        EXPECT_EQ(lines[2], "main loop returned 0");
        EXPECT_TRUE(desktop.gone(box));
    }
}

TEST(ToolkitFailureTest, WithoutADisplayOneLineOnStandardErrorAndStatusOne) {
    // A null server starts the probe without a display. The probe registers its exit handler
    // before its first toolkit call, so that handler's line is expected even though opening the
    // window fails.
    harness::Program program(nullptr, probe_path, "/tmp", {});
    EXPECT_EQ(program.wait_exit(5), 1);
    std::vector<std::string> err = lines_of(program.error_output());
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find("cannot open the X display"), std::string::npos) << err[0];
    // The process ended as by exit(1): nothing was printed before, and the
    // program's own exit processing still ran.
    EXPECT_EQ(program.output(), "exit processing ran\n");
}

} // namespace
