// Every program, left alone once its first picture is up, sleeps until
// something happens: over two seconds it uses well under a tenth of a core.
// A loop that looks for messages without waiting for them uses a whole core,
// so the margin is wide; this checks blocking, not speed.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr double kIdleSeconds = 2.0;
constexpr double kMostProcessorSeconds = 0.1 * kIdleSeconds;

class Idle : public testing::TestWithParam<std::string> {};

TEST_P(Idle, UsesWellUnderATenthOfACoreOnceItsFirstPictureIsUp)
{
    harness::Running run(GetParam());
    ASSERT_NE(run.window, 0u) << GetParam() << " showed no window: " << run.program.output()
                              << run.program.error_output();
    ASSERT_FALSE(run.picture.all_black()) << "no first picture";
    const double before = run.program.cpu_seconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const double used = run.program.cpu_seconds() - before;
    EXPECT_TRUE(run.program.running());
    EXPECT_LT(used, kMostProcessorSeconds)
        << GetParam() << " used " << used << " s of processor time in " << kIdleSeconds
        << " idle seconds";
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Idle, testing::ValuesIn(harness::program_names()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
