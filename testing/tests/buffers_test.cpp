// Each program's context has the buffers that its display mode names: a back
// buffer for a double-buffered mode, a depth buffer for a mode with depth and
// none otherwise. The pictures alone cannot tell: a single-buffered window
// shows what a double-buffered one shows, and a depth buffer that nothing
// tests changes nothing. The drawing window's visual tells the framebuffer
// configuration that the context was made for.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "toolkit.h"

#include <ios>
#include <string>
#include <vector>

namespace {

struct Mode {
    std::string program;
    int mode; // display mode bits of the toolkit
};

void PrintTo(const Mode &m, std::ostream *out) { *out << m.program << " mode " << m.mode; }

constexpr int kSingle = TOOLKIT_RGBA;
constexpr int kDouble = TOOLKIT_DOUBLE;
constexpr int kDepth = TOOLKIT_DEPTH;

// In the order of the programs. Yulvenar chooses its pixel format itself,
// double-buffered with 32 depth bits: as the toolkit's double buffer and depth.
const std::vector<Mode> &modes()
{
    static const std::vector<Mode> table = {
        {"Talvimore", kDouble | kDepth}, {"Brenquist", kDouble | kDepth},
        {"Ostravel", kDepth},            {"Kimbrath", kDepth},
        {"Yulvenar", kDouble | kDepth},  {"Cathenby", kDepth},
        {"Fenlosk", kDepth},             {"Ulbrisset", kSingle},
        {"Pomberlain", kSingle},         {"Dravellis", kDouble},
        {"Nelquarry", kSingle},          {"Izzenmark", kSingle},
        {"Hoskwind", kDouble | kDepth},  {"Lunwhistle", kDouble | kDepth},
        {"Pashtillo", kDouble | kDepth}, {"Sefaroon", kDouble | kDepth},
        {"Gorvetta", kDouble | kDepth},  {"Wilparo", kDouble | kDepth},
        {"Jorvantle", kDouble | kDepth}, {"Ezmorrin", kDouble | kDepth},
        {"Vashtorne", kSingle},
    };
    return table;
}

TEST(BuffersTable, HasOneRowForEveryProgram)
{
    std::vector<std::string> names;
    for (const Mode &m : modes())
        names.push_back(m.program);
    EXPECT_EQ(names, harness::program_names());
}

class Buffers : public testing::TestWithParam<Mode> {};

TEST_P(Buffers, TheContextHasTheBuffersOfItsDisplayMode)
{
    const Mode &m = GetParam();
    harness::Running run(m.program);
    ASSERT_NE(run.window, 0u) << m.program << " showed no window: " << run.program.output()
                              << run.program.error_output();
    const harness::BufferConfig config = run.desktop.buffer_config(run.window);
    ASSERT_EQ(config.matches, 1) << "framebuffer configurations with the drawing window's visual 0x"
                                 << std::hex << config.visual;
    EXPECT_EQ(config.double_buffer, (m.mode & kDouble) != 0)
        << m.program << (config.double_buffer ? " has a back buffer" : " has no back buffer");
    if (m.mode & kDepth)
        EXPECT_GT(config.depth_bits, 0) << m.program << " has no depth buffer";
    else
        EXPECT_EQ(config.depth_bits, 0)
            << m.program << " has a depth buffer of " << config.depth_bits
            << " bits, which its mode does not ask for";
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Buffers, testing::ValuesIn(modes()),
                         [](const testing::TestParamInfo<Mode> &info) {
                             return info.param.program;
                         });

} // namespace
