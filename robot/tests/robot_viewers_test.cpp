// Brenquist, Ostravel and Kimbrath as a user sees them, each beside a viewer
// that must show the same picture for the same input: Talvimore for
// Brenquist; Talvimore given only the first three parts for Ostravel; and
// Ostravel given only the first two parts for Kimbrath.
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

using harness::Image;

namespace {

// A working folder holding robot.dat cut down to its first `parts` parts:
// the reader stops after the part count that the file gives.
class CutModelFolder {
public:
    explicit CutModelFolder(int parts)
    {
        char name[] = "/tmp/robot-viewers-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("cannot make a working folder");
        path_ = name;
        std::ifstream in(harness::source_dir() + "/robot.dat");
        std::stringstream whole;
        whole << in.rdbuf();
        std::string text = whole.str();
        const size_t start = text.find_first_not_of(" \t\r\n");
        const size_t end = text.find_first_of(" \t\r\n", start);
        if (start == std::string::npos || std::atoi(text.c_str() + start) < parts)
            throw std::runtime_error("robot.dat has too few parts");
        text.replace(start, end - start, std::to_string(parts));
        std::ofstream(path_ + "/robot.dat") << text;
    }
    ~CutModelFolder()
    {
        std::remove((path_ + "/robot.dat").c_str());
        rmdir(path_.c_str());
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A viewer on its own server, with the picture it showed last.
struct Viewer : harness::Running {
    std::string name;

    Viewer(const std::string &program_name, const std::string &folder = harness::source_dir())
        : Running(program_name, options_for(folder)), name(program_name)
    {
        if (window == 0)
            throw std::runtime_error(program_name + " opened no window: " + program.output());
    }

    static harness::RunOptions options_for(const std::string &folder)
    {
        harness::RunOptions options;
        options.working_dir = folder;
        options.focus = true;
        return options;
    }

    // Sends the input and waits for the picture to change, or, when the input
    // must change nothing, checks that it stays.
    void send(const std::string &input, bool changes = true)
    {
        if (input == "left click")
            desktop.click(window, 30, 30, 1);
        else if (input == "right click")
            desktop.click(window, 30, 30, 3);
        else
            desktop.key(input);
        if (changes)
            ASSERT_TRUE(picture_changes()) << name << ": no change after " << input;
        else
            EXPECT_TRUE(stays(0.5)) << name << ": " << input << " changed the picture";
    }
};

// Counts the pixels that differ by more than a small shading difference and
// lie away from every edge of the reference picture (an edge: a strong
// change of colour within two pixels).
int differences_off_edges(const Image &reference, const Image &other)
{
    auto apart = [](const harness::Rgb &a, const harness::Rgb &b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    };
    int count = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            if (apart(reference.at(x, y), other.at(x, y)) <= 3)
                continue;
            bool near_edge = false;
            for (int dy = -2; dy <= 2 && !near_edge; ++dy)
                for (int dx = -2; dx <= 2 && !near_edge; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < reference.width && ny < reference.height)
                        near_edge = apart(reference.at(x, y), reference.at(nx, ny)) > 12 ||
                                    apart(other.at(x, y), other.at(nx, ny)) > 12;
                }
            if (!near_edge)
                ++count;
        }
    return count;
}

std::vector<std::string> repeated(const std::string &input, int times)
{
    return std::vector<std::string>(static_cast<size_t>(times), input);
}

TEST(RobotViewers, BrenquistShowsTalvimoresPixelsForTheSameInput)
{
    Viewer talvimore("Talvimore"), brenquist("Brenquist");
    ASSERT_EQ(brenquist.picture.width, 400);
    ASSERT_TRUE(brenquist.picture == talvimore.picture);

    // Joint 1 alone, then joints 2 and 3, then a mix, each input one repaint.
    std::vector<std::string> inputs = repeated("Right", 3);
    for (const auto *batch : {"Up", "Up", "left click", "left click", "Left", "Down",
                              "right click", "Down", "Down", "Right", "Up", "left click"})
        inputs.push_back(batch);
    for (const std::string &input : inputs) {
        talvimore.send(input);
        brenquist.send(input);
        ASSERT_TRUE(brenquist.picture == talvimore.picture) << "after " << input;
    }

    // A new size replays the stored lists under the new camera.
    talvimore.desktop.resize(talvimore.window, 600, 400);
    brenquist.desktop.resize(brenquist.window, 600, 400);
    const auto wide_talvimore = talvimore.desktop.changed(talvimore.window, talvimore.picture);
    const auto wide_brenquist = brenquist.desktop.changed(brenquist.window, brenquist.picture);
    ASSERT_TRUE(wide_talvimore && wide_brenquist);
    ASSERT_EQ(wide_brenquist->width, 600);
    EXPECT_TRUE(*wide_brenquist == *wide_talvimore);
}

TEST(RobotViewers, OstravelShowsTheFirstThreePartsOnly)
{
    CutModelFolder three_parts(3);
    Viewer ostravel("Ostravel");
    Viewer reference("Talvimore", three_parts.path());
    {
        // The whole robot shows more than Ostravel does.
        Viewer whole("Talvimore");
        EXPECT_FALSE(whole.picture == ostravel.picture);
    }
    EXPECT_TRUE(ostravel.picture == reference.picture);

    std::vector<std::string> inputs = repeated("Up", 3);
    for (const auto &more : {repeated("left click", 4), repeated("Right", 4),
                             repeated("right click", 9), repeated("Down", 7)})
        inputs.insert(inputs.end(), more.begin(), more.end());
    for (const std::string &input : inputs) {
        ostravel.send(input);
        reference.send(input);
        ASSERT_TRUE(ostravel.picture == reference.picture) << "after " << input;
    }
}

TEST(RobotViewers, KimbrathTurnsPartOneAsOstravelDoesAndIgnoresTheButtons)
{
    CutModelFolder two_parts(2);
    Viewer kimbrath("Kimbrath");
    Viewer reference("Ostravel", two_parts.path());
    EXPECT_EQ(differences_off_edges(reference.picture, kimbrath.picture), 0);

    // Joint 2 up, joint 1 round to 90, -90 and -180 with joint 2 turned both
    // ways, checking every pose on the way.
    std::vector<std::string> inputs;
    for (const auto &more : {repeated("Up", 4), repeated("Right", 9), repeated("Left", 18),
                             repeated("Down", 7), repeated("Left", 9), repeated("Right", 3)})
        inputs.insert(inputs.end(), more.begin(), more.end());
    for (const std::string &input : inputs) {
        kimbrath.send(input);
        reference.send(input);
        ASSERT_EQ(differences_off_edges(reference.picture, kimbrath.picture), 0)
            << "after " << input;
    }

    // Joint 3 turns, but Kimbrath never draws it.
    for (const char *button : {"left click", "left click", "right click", "left click"})
        kimbrath.send(button, false);
    kimbrath.send("Up");
    reference.send("Up");
    EXPECT_EQ(differences_off_edges(reference.picture, kimbrath.picture), 0);
}

TEST(RobotViewers, WithoutAModelFileEachEndsWithStatusOneBeforeAnyWindow)
{
    char name[] = "/tmp/robot-viewers-empty-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string empty = name;
    harness::Xvfb server;
    harness::Desktop desktop(server);
    for (const char *viewer : {"Brenquist", "Ostravel", "Kimbrath"}) {
        harness::Program program(server, viewer, empty);
        const auto status = program.wait_exit(10.0);
        ASSERT_TRUE(status.has_value()) << viewer << " did not end";
        EXPECT_EQ(*status, 1) << viewer;
        EXPECT_NE(program.output().find("robot.dat"), std::string::npos)
            << viewer << " printed: " << program.output();
        EXPECT_EQ(desktop.find_window(viewer, 0.2), 0u) << viewer << " opened a window";
    }
    rmdir(empty.c_str());
}

} // namespace
