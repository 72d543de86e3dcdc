// Yulvenar run as a user runs it, on a private X server, driven with real key
// and button events and read back from the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "harness/harness.h"
#include "screen_reading.h"

namespace {

const char title[] = "OpenGL Ambrevoth Windows NT \xe7\x89\x88"; // UTF-8
const double eye[3] = {200.0, 200.0, 100.0};

// A point of the model turned by joint 1 and projected into the client area,
// with the viewer's camera for the client size.
harness::Pixel project(const harness::Geometry &client, double joint1, double x, double y,
                       double z)
{
    const double d[3] = {-eye[0], -eye[1], -eye[2]};
    double up[3] = {-(d[2] * d[0]), -(d[1] * d[2]), d[0] * d[0] + d[1] * d[1]};
    const double length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (double &u : up)
        u /= length;
    const harness::Matrix projection = harness::perspective(
        30.0, static_cast<double>(client.width) / client.height, 10.0, 1000.0);
    const harness::Matrix camera =
        harness::look_at({eye[0], eye[1], eye[2]}, {0, 0, 0}, {up[0], up[1], up[2]});
    const harness::Matrix modelview = harness::multiply(camera, harness::rotation(joint1, 0, 0, 1));
    return harness::project(projection, modelview, client.width, client.height, x, y, z);
}

enum class Hue { red, green, blue, black, white };

const char *name(Hue hue)
{
    switch (hue) {
    case Hue::red:
        return "red";
    case Hue::green:
        return "green";
    case Hue::blue:
        return "blue";
    case Hue::black:
        return "black";
    default:
        return "white";
    }
}

// Lit faces are shaded: a part's colour is the channel that clearly leads.
bool has_hue(const harness::Rgb &c, Hue hue)
{
    switch (hue) {
    case Hue::red:
        return c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b;
    case Hue::green:
        return c.g > 40 && c.g > 2 * c.r && c.g > 2 * c.b;
    case Hue::blue:
        return c.b > 40 && c.b > 2 * c.r && c.b > 2 * c.g;
    case Hue::black:
        return c.r == 0 && c.g == 0 && c.b == 0;
    default:
        return c.r == 255 && c.g == 255 && c.b == 255;
    }
}

// Points inside faces that the camera sees at every joint-1 angle tried here:
// the side of the base (part 0), the top of the upper arm (part 1) and the top
// of the forearm (part 2); and a point of empty space.
struct Probe {
    double x, y, z;
    Hue hue;
};
const Probe robot_probes[] = {
    {19.0, 11.5, -24.0, Hue::red},
    {10.0, 0.0, 7.0, Hue::blue},
    {48.0, 0.0, 5.0, Hue::green},
    {0.0, 0.0, 60.0, Hue::black},
};

void expect_robot(const harness::Image &image, const harness::Geometry &client, double joint1)
{
    for (const Probe &p : robot_probes) {
        const harness::Pixel at = project(client, joint1, p.x, p.y, p.z);
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height)
            << "(" << p.x << ", " << p.y << ", " << p.z << ") falls outside the window";
        EXPECT_TRUE(has_hue(image.at(x, y), p.hue))
            << "joint 1 at " << joint1 << ": (" << p.x << ", " << p.y << ", " << p.z
            << ") at pixel " << x << ", " << y << " is " << harness::to_string(image.at(x, y))
            << ", not " << name(p.hue);
    }
}

// The viewer started in the source tree on its own server, its window found
// and its first picture settled.
class YulvenarViewer : public ::testing::Test {
protected:
    explicit YulvenarViewer(bool with_window_manager = false)
    {
        if (with_window_manager)
            window_manager_.emplace(server_);
        program_.emplace(server_, "Yulvenar");
        window_ = desktop_.find_window_containing("OpenGL Ambrevoth Windows NT");
    }

    void SetUp() override
    {
        ASSERT_NE(window_, 0u) << "no window titled with the viewer's title; output: "
                               << program_->output() << program_->error_output();
        desktop_.focus(window_);
        first_ = desktop_.settled(window_);
        client_ = desktop_.geometry(window_);
    }

    // The status once the process has ended (what it wrote goes with a
    // failure).
    std::optional<int> exit_status() { return program_->wait_exit(10.0); }
    std::string said() { return program_->output() + program_->error_output(); }

    // A picture that no longer changes, after something that should not
    // change it had time to arrive.
    harness::Image quiet_picture()
    {
        desktop_.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return desktop_.settled(window_);
    }

    // The picture once it equals `expected`, or the latest one when it has
    // not within the time: a program on a busy machine may take a while to
    // work through its input or to repaint.
    harness::Image picture_becomes(const harness::Image &expected, double seconds = 10.0)
    {
        return desktop_.wait_for(
            window_, [&](const harness::Image &picture) { return picture == expected; }, seconds);
    }

    // Rows of the menu bar above the client area.
    int bar_height() { return client_.y - desktop_.window_geometry(window_).y; }

    // Whether "Execution" is drawn lit in the menu bar.
    bool menu_lit()
    {
        const harness::Image whole = screen::capture_whole(server_, window_);
        const int bar = bar_height();
        if (whole.empty() || bar < 4)
            return false;
        return whole.at(4, bar / 2) == harness::Rgb{0, 0, 128};
    }

    // Where "E&xit", the pop-up's first item, stands on the screen.
    std::pair<int, int> exit_item() { return {client_.x + 20, client_.y + 10}; }

    // The pop-up window showing there, or 0.
    harness::WindowId popup()
    {
        const auto at = exit_item();
        const harness::WindowId topmost = desktop_.topmost_at(at.first, at.second);
        return desktop_.override_redirect(topmost) ? topmost : 0;
    }

    void open_menu_with_a_click() { desktop_.click(window_, 20, -bar_height() / 2, 1); }

    harness::Xvfb server_;
    std::optional<harness::WindowManager> window_manager_;
    harness::Desktop desktop_{server_};
    std::optional<harness::Program> program_;
    harness::WindowId window_ = 0;
    harness::Image first_;
    harness::Geometry client_;
};

class YulvenarWithWindowManager : public YulvenarViewer {
protected:
    YulvenarWithWindowManager() : YulvenarViewer(true) {}
};

// Waits until the condition holds; whether it did within the time.
bool eventually(const std::function<bool()> &condition, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A plain window of another program, away from the viewer's, that records
// the keys and clicks it gets.
class OtherProgram {
public:
    OtherProgram(const harness::Xvfb &server, harness::Desktop &desktop)
    {
        display_ = XOpenDisplay(server.display_name().c_str());
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 1000, 700, 200, 150,
                                      0, 0, WhitePixel(display_, DefaultScreen(display_)));
        XSizeHints place{};
        place.flags = USPosition | PPosition;
        place.x = 1000;
        place.y = 700;
        XSetWMNormalHints(display_, window_, &place);
        XWMHints input{};
        input.flags = InputHint;
        input.input = True;
        XSetWMHints(display_, window_, &input);
        XStoreName(display_, window_, "elsewhere");
        XSelectInput(display_, window_, KeyPressMask | ButtonPressMask);
        XMapWindow(display_, window_);
        XSync(display_, False);
        desktop.find_window("elsewhere");
    }
    ~OtherProgram() { XCloseDisplay(display_); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    harness::WindowId window() const { return window_; }

    // Whether the key, or the button, came within the time.
    bool got_key(const char *keysym, double seconds = 5.0)
    {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
        return got([code](const XEvent &e) { return e.type == KeyPress && e.xkey.keycode == code; },
                   seconds);
    }
    bool got_click(unsigned button, double seconds = 5.0)
    {
        return got([button](const XEvent &e) {
            return e.type == ButtonPress && e.xbutton.button == button;
        }, seconds);
    }

private:
    bool got(const std::function<bool(const XEvent &)> &wanted, double seconds)
    {
        return eventually([&] {
            XEvent e;
            while (XCheckWindowEvent(display_, window_, KeyPressMask | ButtonPressMask, &e))
                events_.push_back(e);
            for (const XEvent &seen : events_)
                if (wanted(seen))
                    return true;
            return false;
        }, seconds);
    }

    Display *display_ = nullptr;
    Window window_ = 0;
    std::vector<XEvent> events_;
};

// How the menu was opened, and how another program then came to the front.
struct MenuThenElsewhere {
    bool opened_by_click; // else by a tap of Alt, which lights the bar
    enum Forward { started, activated, clicked } forward;
};

void PrintTo(const MenuThenElsewhere &c, std::ostream *os)
{
    static const char *const forward[] = {"started", "activated", "clicked"};
    *os << (c.opened_by_click ? "opened by a click" : "lit by Alt") << ", other program "
        << forward[c.forward];
}

std::string row_name(const ::testing::TestParamInfo<MenuThenElsewhere> &info)
{
    static const char *const forward[] = {"Started", "Activated", "Clicked"};
    return std::string(info.param.opened_by_click ? "Opened" : "Lit") + "ThenOther" +
           forward[info.param.forward];
}

class YulvenarMenuGivesWay : public YulvenarWithWindowManager,
                             public ::testing::WithParamInterface<MenuThenElsewhere> {};

} // namespace

// The menu ends as soon as its window loses the focus: the other program
// gets the keys from then on (the first one included) and, when it was
// clicked, that click as well.
TEST_P(YulvenarMenuGivesWay, KeysAndClicksGoToTheOtherProgram)
{
    const MenuThenElsewhere c = GetParam();
    std::optional<OtherProgram> other;
    if (c.forward != MenuThenElsewhere::started) {
        other.emplace(server_, desktop_);
        desktop_.activate(window_);
        ASSERT_TRUE(eventually([&] { return desktop_.input_focus() == window_; }))
            << "the viewer did not get the focus back";
    }
    if (c.opened_by_click)
        open_menu_with_a_click();
    else
        desktop_.key("Alt_L");
    ASSERT_TRUE(eventually([&] { return menu_lit(); })) << "the menu did not open";
    if (c.opened_by_click) {
        ASSERT_TRUE(eventually([&] { return popup() != 0; })) << "no pop-up";
    }

    switch (c.forward) {
    case MenuThenElsewhere::started:
        other.emplace(server_, desktop_);
        break;
    case MenuThenElsewhere::activated:
        desktop_.activate(other->window());
        break;
    case MenuThenElsewhere::clicked:
        desktop_.click(other->window(), 50, 40, 1);
        EXPECT_TRUE(other->got_click(1)) << "the click went to the menu, not to the other program";
        break;
    }
    ASSERT_TRUE(eventually([&] { return desktop_.input_focus() == other->window(); }))
        << "the window manager did not give the other program the focus";
    desktop_.key("Escape");
    EXPECT_TRUE(other->got_key("Escape")) << "the first key after the focus went was eaten";
    desktop_.key("Right");
    EXPECT_TRUE(other->got_key("Right"));
    EXPECT_TRUE(eventually([&] { return !menu_lit(); })) << "the menu bar is still lit";
    EXPECT_EQ(popup(), 0u) << "the pop-up is still there";
    EXPECT_TRUE(program_->running()) << said();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, YulvenarMenuGivesWay,
    ::testing::Values(MenuThenElsewhere{false, MenuThenElsewhere::started},
                      MenuThenElsewhere{true, MenuThenElsewhere::started},
                      MenuThenElsewhere{false, MenuThenElsewhere::activated},
                      MenuThenElsewhere{true, MenuThenElsewhere::activated},
                      MenuThenElsewhere{false, MenuThenElsewhere::clicked},
                      MenuThenElsewhere{true, MenuThenElsewhere::clicked}),
    row_name);

// Minimised with its pop-up open, the viewer leaves nothing of its menu on
// the screen, and a click where "E&xit" stood does nothing.
TEST_F(YulvenarWithWindowManager, MinimisingWithThePopUpOpenEndsTheMenu)
{
    open_menu_with_a_click();
    ASSERT_TRUE(eventually([&] { return popup() != 0; })) << "no pop-up";
    const harness::WindowId shown = popup();
    const auto exit_at = exit_item();
    desktop_.iconify(window_);
    ASSERT_TRUE(eventually([&] { return !desktop_.viewable(window_); }));
    EXPECT_TRUE(eventually([&] { return !desktop_.override_redirect(shown); }))
        << "the pop-up stays on the screen";
    desktop_.click_on_screen(exit_at.first, exit_at.second, 1);
    EXPECT_EQ(program_->wait_exit(1.0), std::nullopt) << "the click ended the viewer";
    desktop_.restore(window_);
    ASSERT_TRUE(eventually([&] { return desktop_.viewable(window_); }));
    EXPECT_TRUE(eventually([&] { return !menu_lit(); })) << "the menu bar is still lit";
    EXPECT_TRUE(program_->running()) << said();
}

TEST_F(YulvenarViewer, WindowShowsTitleClassAndIcon)
{
    EXPECT_EQ(desktop_.text_property(window_, "_NET_WM_NAME"), title);
    const std::array<std::string, 2> window_class = desktop_.window_class(window_);
    EXPECT_EQ(window_class[1], "Yulvenar");

    const std::vector<unsigned long> icon = desktop_.cardinal_property(window_, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    auto pixel = [&](int x, int y) { return icon[2 + y * 32 + x] & 0xffffffffu; };
    struct {
        int x, y;
        unsigned long argb;
        const char *what;
    } const points[] = {
        {0, 0, 0x00000000, "corner, transparent"},
        {15, 3, 0xff0000ff, "beam, blue"},
        {6, 12, 0xffff0000, "square under the beam's left end, red"},
        {25, 10, 0xff00ff00, "post, green"},
        {26, 10, 0xffffffff, "post, white"},
        {26, 27, 0xff00ff00, "post near the bottom, green"},
        {15, 20, 0x00000000, "between square and post, transparent"},
    };
    for (const auto &p : points) {
        unsigned long got = pixel(p.x, p.y);
        // A transparent pixel's colour does not matter.
        if ((p.argb >> 24) == 0)
            got &= 0xff000000u;
        EXPECT_EQ(got, p.argb) << p.what;
    }
}

TEST_F(YulvenarViewer, ShowsTheRobotWithJointsAtZero)
{
    expect_robot(first_, client_, 0.0);
}

TEST_F(YulvenarViewer, EachLeftArrowTurnsTheRobotByMinusTenDegrees)
{
    harness::Image before = first_;
    for (int press = 1; press <= 3; ++press) {
        desktop_.key("Left");
        std::optional<harness::Image> after = desktop_.changed(window_, before);
        ASSERT_TRUE(after.has_value()) << "press " << press << " changed nothing";
        expect_robot(*after, client_, -10.0 * press);
        before = *after;
    }
}

TEST_F(YulvenarViewer, ThirtySixLeftArrowsTurnTheRobotRoundOnce)
{
    for (int press = 0; press < 36; ++press)
        desktop_.key("Left");
    EXPECT_EQ(picture_becomes(first_), first_);
    EXPECT_EQ(quiet_picture(), first_);
}

TEST_F(YulvenarViewer, OtherKeysAndButtonsChangeNothing)
{
    for (const char *key : {"Right", "Up", "Down", "Escape", "a", "y", "u", "x", "space"})
        desktop_.key(key);
    for (int button : {1, 2, 3})
        desktop_.click(window_, client_.width / 2, client_.height / 2, button);
    EXPECT_TRUE(program_->running());
    EXPECT_EQ(quiet_picture(), first_);
    // The joints did not move: one left arrow gives the picture at -10.
    desktop_.key("Left");
    std::optional<harness::Image> after = desktop_.changed(window_, first_);
    ASSERT_TRUE(after.has_value());
    expect_robot(*after, client_, -10.0);
}

TEST_F(YulvenarViewer, SizeChangesDrawTheSceneForTheNewClientArea)
{
    // Wider, then smaller than at first: each time the camera takes the new
    // aspect and the whole scene is drawn again.
    for (const auto &size : {std::pair<int, int>{700, 350}, std::pair<int, int>{300, 260}}) {
        const harness::Image before = desktop_.capture(window_);
        desktop_.resize(window_, size.first, size.second);
        std::optional<harness::Image> after = desktop_.changed(window_, before);
        ASSERT_TRUE(after.has_value()) << size.first << " x " << size.second;
        const harness::Geometry client = desktop_.geometry(window_);
        ASSERT_EQ(client.width, size.first);
        ASSERT_EQ(client.height, size.second);
        expect_robot(*after, client, 0.0);
    }
}

TEST_F(YulvenarViewer, ExitFromTheMenuWithTheMouseEndsWithStatusOne)
{
    // "&Execution" stands at the left of the menu bar above the client area;
    // its pop-up opens below it, "E&xit" its first item.
    const harness::Geometry frame = desktop_.window_geometry(window_);
    const int bar_height = client_.y - frame.y;
    ASSERT_GT(bar_height, 8) << "no menu bar above the client area";
    desktop_.click(window_, 20, -bar_height / 2, 1);
    desktop_.click(window_, 20, 10, 1);
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarViewer, ExitFromTheMenuWithTheKeyboardEndsWithStatusOne)
{
    desktop_.key("Alt_L");
    desktop_.key("e");
    desktop_.key("x");
    EXPECT_EQ(exit_status(), 1) << said();
}

// Alt goes down in the viewer and comes up while another program's window has
// the keyboard: back in the viewer, the first Alt tap still opens the menu.
TEST_F(YulvenarViewer, FirstAltTapAfterTheKeyboardWasElsewhereOpensTheMenu)
{
    harness::Program other(server_, "Talvimore");
    const harness::WindowId elsewhere = desktop_.find_window("Talvimore");
    ASSERT_NE(elsewhere, 0u) << other.output() << other.error_output();
    desktop_.settled(elsewhere);
    desktop_.focus(window_);
    desktop_.key_down("Alt_L");
    desktop_.focus(elsewhere);
    desktop_.key_up("Alt_L");
    desktop_.focus(window_);
    desktop_.key("Alt_L");
    desktop_.key("e");
    desktop_.key("x");
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarWithWindowManager, CloseBoxEndsWithStatusOne)
{
    // The close box stands at the right end of the window manager's title
    // bar, above the window.
    const std::vector<unsigned long> extents =
        desktop_.cardinal_property(window_, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    const harness::Geometry frame = desktop_.window_geometry(window_);
    const int x = frame.x + frame.width - 9 - client_.x;
    const int y = frame.y - static_cast<int>(extents[2]) / 2 - client_.y;
    desktop_.click(window_, x, y, 1);
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarWithWindowManager, CloseRequestEndsWithStatusOne)
{
    desktop_.request_close(window_);
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarWithWindowManager, AltF4EndsWithStatusOne)
{
    desktop_.key("F4", {"Alt_L"});
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarViewer, ExitWithAltEHeldThenXEndsWithStatusOne)
{
    desktop_.key("e", {"Alt_L"});
    desktop_.key("x");
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarViewer, MenuLeftWithEscapeGivesTheKeysBack)
{
    desktop_.key("Alt_L");
    desktop_.key("e");
    desktop_.key("Escape");
    desktop_.key("Escape");
    EXPECT_TRUE(program_->running());
    EXPECT_EQ(picture_becomes(first_), first_) << "the pop-up is never painted over";
    EXPECT_EQ(quiet_picture(), first_) << "the menu left nothing behind";
    desktop_.key("Left");
    std::optional<harness::Image> after = desktop_.changed(window_, first_);
    ASSERT_TRUE(after.has_value()) << "the left arrow no longer reaches the window";
    expect_robot(*after, client_, -10.0);
}

// Without a window manager the window itself takes Alt+F4 as its close.
TEST_F(YulvenarViewer, AltF4EndsWithStatusOne)
{
    desktop_.key("F4", {"Alt_L"});
    EXPECT_EQ(exit_status(), 1) << said();
}

// On a layout with AltGr, AltGr is Control and Alt together, not Alt: a tap
// of it opens no menu, and AltGr, e, x types two letters. Alt still does.
TEST_F(YulvenarViewer, AltGrOpensNoMenu)
{
    desktop_.keyboard_layout("de");
    desktop_.key("ISO_Level3_Shift");
    desktop_.key("e");
    desktop_.key("x");
    EXPECT_EQ(program_->wait_exit(1.0), std::nullopt) << "AltGr, e, x chose Exit";
    EXPECT_FALSE(menu_lit());
    desktop_.key("Alt_L");
    desktop_.key("e");
    desktop_.key("x");
    EXPECT_EQ(exit_status(), 1) << said();
}

TEST_F(YulvenarWithWindowManager, MinimisingAndRestoringRepaints)
{
    desktop_.key("Left");
    std::optional<harness::Image> turned = desktop_.changed(window_, first_);
    ASSERT_TRUE(turned.has_value());
    desktop_.iconify(window_);
    for (int i = 0; i < 100 && desktop_.viewable(window_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(desktop_.viewable(window_));
    desktop_.restore(window_);
    for (int i = 0; i < 100 && !desktop_.viewable(window_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(desktop_.viewable(window_));
    EXPECT_EQ(picture_becomes(*turned), *turned);
    EXPECT_TRUE(program_->running());
}

TEST(YulvenarWithoutModel, NeverShowsItsWindowAndEndsWithStatusOne)
{
    char folder[] = "/tmp/yulvenar-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    harness::Xvfb server;
    screen::MapWatcher maps(server);
    harness::Program program(server, "Yulvenar", folder);
    EXPECT_EQ(program.wait_exit(10.0), 1);
    EXPECT_NE(program.output().find("robot.dat"), std::string::npos) << program.output();
    // What the program asked of the server before it ended may still wait
    // in its connection: the server has done all of it once it has
    // destroyed the program's windows.
    harness::Desktop desktop(server);
    for (int look = 0; look < 500 && maps.created().empty(); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        maps.update();
    }
    EXPECT_FALSE(maps.created().empty()) << "the window was made";
    if (!maps.created().empty()) {
        EXPECT_TRUE(desktop.gone(maps.created().back(), 10.0));
    }
    maps.update();
    EXPECT_TRUE(maps.mapped().empty()) << "and never shown";
    rmdir(folder);
}
