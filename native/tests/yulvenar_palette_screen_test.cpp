// Yulvenar on an 8-bit palette screen, where no OpenGL format exists: the
// failed choice is reported before the window shows, and the window then
// opens with its menu and background only, and still closes as usual.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "harness/harness.h"
#include "screen_reading.h"

namespace {

const char title[] = "OpenGL Ambrevoth Windows NT \xe7\x89\x88"; // UTF-8
const char ui_font[] = "IPAGothic:pixelsize=14:antialias=false";

harness::Image rows(const harness::Image &image, int top, int bottom)
{
    harness::Image part;
    part.width = image.width;
    part.height = bottom - top;
    part.pixels.assign(image.pixels.begin() + static_cast<long>(top) * image.width,
                       image.pixels.begin() + static_cast<long>(bottom) * image.width);
    return part;
}

// Whether the text shows in the top `rows_from_top` rows of the window (all
// of it when 0). A window paints itself once it is shown, so this looks
// again for a while before it says no.
bool shows_text(const harness::Xvfb &server, harness::WindowId window, const std::string &text,
                int rows_from_top = 0)
{
    for (int look = 0; look < 100; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        harness::Image picture = screen::capture_whole(server, window);
        if (rows_from_top > 0)
            picture = rows(picture, 0, rows_from_top);
        if (screen::contains_text(server, picture, text, ui_font))
            return true;
    }
    return false;
}

} // namespace

TEST(YulvenarOnPaletteScreen, ReportsTheFailedChoiceThenOpensWithMenuAndBackgroundOnly)
{
    harness::Xvfb::Options options;
    options.width = 1024;
    options.height = 768;
    options.depth = 8;
    harness::Xvfb server(options);
    screen::MapWatcher maps(server);
    harness::Desktop desktop(server);
    harness::Program program(server, "Yulvenar");

    const harness::WindowId box = desktop.find_window("Error");
    ASSERT_NE(box, 0u) << program.output() << program.error_output();
    EXPECT_EQ(desktop.find_window(title, 0.3), 0u) << "the window waits for the box";
    EXPECT_TRUE(shows_text(server, box, "ChoosePixelFormat \xe5\xa4\xb1\xe6\x95\x97"))
        << "the box does not show the text in Japanese";

    desktop.focus(box);
    desktop.key("Return");
    const harness::WindowId window = desktop.find_window(title);
    ASSERT_NE(window, 0u);
    maps.update();
    ASSERT_GE(maps.map_order(box), 0);
    EXPECT_GT(maps.map_order(window), maps.map_order(box));

    // Nothing but the class background in the client area.
    const harness::Image client = desktop.settled(window);
    ASSERT_FALSE(client.empty());
    int not_white = 0;
    for (const harness::Rgb &c : client.pixels)
        not_white += c != harness::Rgb{255, 255, 255};
    EXPECT_EQ(not_white, 0);

    // The menu bar above it.
    const harness::Geometry frame = desktop.window_geometry(window);
    const harness::Geometry area = desktop.geometry(window);
    const int bar = area.y - frame.y;
    ASSERT_GT(bar, 8) << "no menu bar above the client area";
    EXPECT_TRUE(shows_text(server, window, "Execution", bar));

    // The left arrow draws nothing, and the menu closes the window.
    desktop.focus(window);
    desktop.key("Left");
    EXPECT_EQ(desktop.settled(window), client);
    desktop.key("Alt_L");
    desktop.key("e");
    desktop.key("x");
    EXPECT_EQ(program.wait_exit(10.0), 1);
}
