// Starting, watching and ending programs, with a probe that stands in for a
// program of the build.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <csignal>
#include <unistd.h>

namespace {

// Runs the probe through the harness's process class and checks what comes back: exit status,
// captured output, processor time and the state the child was started in. Each test picks a probe
// mode through the HARNESS_PROBE variable, usually by way of the helper below, then waits for an
// exit or polls the output until the probe has reported. The probe's own exit codes and exact text
// serve as the expected values, so a change to its messages has to be matched here.
const std::string kProbe = HARNESS_PROBE_PATH;

// A null server starts the probe without a display. The mode is appended after the caller's
// entries, so env[0] remains the caller's own.
harness::Program probe(const harness::Xvfb *server, const std::string &mode,
                       std::vector<std::string> env = {}, const std::string &dir = "/tmp") {
    env.push_back("HARNESS_PROBE=" + mode);
    return harness::Program(server, kProbe, dir, env);
}

TEST(ProgramTest, FloodOfOutputOnBothStreamsNeverBlocksTheProgram) {
    harness::Xvfb server;
    harness::Program p(&server, kProbe, "/tmp", {"HARNESS_PROBE=flood"});
    // If the pipes were not drained while waiting, the probe would block in a write and this would
    // time out instead of giving 3.
    ASSERT_EQ(p.wait_exit(20), 3);
    std::string out = p.output(), err = p.error_output();
    // Each line is 1000 characters and a newline, and the closing line adds 14 bytes: 1,001,014 in
    // all.
    EXPECT_EQ(out.size(), 1000u * 1001u + 14u);
    EXPECT_EQ(out.substr(out.size() - 14), "end of output\n");
    EXPECT_EQ(err.size(), 1000u * 1001u);
}

TEST(ProgramTest, EnvironmentAndWorkingFolderAsAUserStartsIt) {
    harness::Xvfb server;
    struct Case {
        const harness::Xvfb *server;
        std::vector<std::string> env;
        std::string expected;
    } cases[] = {
        {&server, {},
         "cwd=/tmp\ndisplay=" + server.display_name() + "\nthreads=2\nextra=(none)\n"},
        {&server, {"HARNESS_EXTRA=yes"},
         "cwd=/tmp\ndisplay=" + server.display_name() + "\nthreads=2\nextra=yes\n"},
        {nullptr, {}, "cwd=/tmp\ndisplay=(none)\nthreads=2\nextra=(none)\n"},
        {&server, {"LP_NUM_THREADS"},
         "cwd=/tmp\ndisplay=" + server.display_name() + "\nthreads=(none)\nextra=(none)\n"},
    };
    // Set in the test's own environment so that there is something to inherit. An entry without
    // "=" removes a variable from the child, so "(none)" shows the removal worked, and "yes" shows
    // a given value beats the inherited one.
    setenv("HARNESS_EXTRA", "inherited", 1);
    for (auto &c : cases) {
        auto env = c.env;
        if (env.empty() || env[0] != "HARNESS_EXTRA=yes")
            env.push_back("HARNESS_EXTRA");
        harness::Program p = probe(c.server, "environment", env);
        EXPECT_EQ(p.wait_exit(10), 0);
        EXPECT_EQ(p.output(), c.expected);
    }
    unsetenv("HARNESS_EXTRA");
    // The default working folder is the top of the source tree.
    setenv("HARNESS_PROBE", "environment", 1);
    // No environment list is passed here, so the mode reaches the probe by inheritance and must be
    // set before construction.
    harness::Program p(server, kProbe);
    unsetenv("HARNESS_PROBE");
    EXPECT_EQ(p.wait_exit(10), 0);
    EXPECT_EQ(p.output().substr(0, p.output().find('\n')), "cwd=" + harness::source_dir());
}

TEST(ProgramTest, DeathBySignalGives128PlusTheSignal) {
    harness::Xvfb server;
    harness::Program p = probe(&server, "abort");
    // SIGKILL is 9, so the expected status is 137.
    EXPECT_EQ(p.wait_exit(10), 128 + SIGKILL);
    EXPECT_EQ(p.error_output(), "giving up\n");
    EXPECT_FALSE(p.running());
}

TEST(ProgramTest, RunningProgramTimesOutThenIsKilledByTheDestructor) {
    harness::Xvfb server;
    pid_t pid = 0;
    {
        harness::Program p = probe(&server, "sleep");
        // An empty optional means the time ran out, and the program is left running.
        EXPECT_EQ(p.wait_exit(0.3), std::nullopt);
        EXPECT_TRUE(p.running());
        // The probe may not have got as far as its line yet on a busy machine.
        for (int waited = 0; p.output().empty() && waited < 1000; ++waited)
            usleep(10000);
        EXPECT_EQ(p.output(), "sleeping\n");
        pid = p.pid();
        // Signal 0 only tests whether the process exists. It also succeeds on a zombie, so the
        // failure expected after the scope proves reaping as well as killing.
        ASSERT_EQ(kill(pid, 0), 0);
    }
    // Killed and reaped: the process id no longer names anything of ours.
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(ProgramTest, ProcessorTimeWhileRunningAndAfterTheEnd) {
    harness::Xvfb server;
    harness::Program p = probe(&server, "spin");
    double deadline = 0;
    while (p.output().empty() && deadline < 10) {
        usleep(10000);
        deadline += 0.01;
    }
    ASSERT_EQ(p.output(), "spun\n");
    double busy = p.cpu_seconds();
    // The probe spins for 0.5 s by its own processor clock, and the bounds leave room on both
    // sides.
    EXPECT_GE(busy, 0.45);
    EXPECT_LT(busy, 2.0);
    usleep(200000);
    // Idle in pause(): no more processor time.
    EXPECT_LT(p.cpu_seconds() - busy, 0.05);
    kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait_exit(10), 128 + SIGTERM);
    // The figure must remain readable after the process has been reaped, and must not fall.
    EXPECT_GE(p.cpu_seconds(), busy);
}

TEST(ProgramTest, StandardDescriptorsClosedAsAsked) {
    harness::Xvfb server;
    // The probe reports on standard error once descriptor 1 is closed, which is why the text
    // changes column in that case. No case closes both 1 and 2, since the report would have
    // nowhere to go.
    struct Case {
        std::vector<int> closed;
        std::string out, err;
    } cases[] = {
        {{}, "0=open 1=open 2=open\n", ""},
        {{0}, "0=closed 1=open 2=open\n", ""},
        {{1}, "", "0=open 1=closed 2=open\n"},
        {{2}, "0=open 1=open 2=closed\n", ""},
        {{0, 2}, "0=closed 1=open 2=closed\n", ""},
    };
    for (const auto &c : cases) {
        harness::Program p(&server, kProbe, "/tmp", {"HARNESS_PROBE=descriptors"}, c.closed);
        EXPECT_EQ(p.wait_exit(10), 0);
        EXPECT_EQ(p.output(), c.out);
        EXPECT_EQ(p.error_output(), c.err);
    }
}

TEST(ProgramTest, MissingProgramThrows) {
    harness::Xvfb server;
    // A failed start surfaces as an exception from the constructor, not as an exit status.
    EXPECT_THROW(harness::Program(server, "NoSuchProgramAnywhere"), std::runtime_error);
}

} // namespace
