// A private X server per test. Xvfb picks a free display number itself
// (-displayfd), taking the lock file atomically, so any number of tests may
// start servers side by side.
#include "harness.h"
#include "process_util.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

namespace {

constexpr double kStartTimeout = 20.0;

// The display number Xvfb writes to the pipe once it accepts connections;
// -1 when it ends or stays silent.
int read_display_number(int fd, pid_t pid) {
    std::string text;
    double deadline = detail::now_seconds() + kStartTimeout;
    while (detail::now_seconds() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, 100);
        if (n < 0 && errno != EINTR)
            return -1;
        if (n > 0) {
            char buf[64];
            ssize_t got = read(fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return -1; // the server closed the pipe without a number
            text.append(buf, static_cast<size_t>(got));
            auto nl = text.find('\n');
            if (nl != std::string::npos) {
                char *end = nullptr;
                long number = std::strtol(text.c_str(), &end, 10);
                if (end == text.c_str() || number < 0)
                    return -1;
                return static_cast<int>(number);
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return -1;
    }
    return -1;
}

} // namespace

Xvfb::Xvfb() : Xvfb(Options{}) {}

Xvfb::Xvfb(const Options &options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("Xvfb: pipe failed");
    std::vector<std::string> args = {
        "Xvfb",
        "-displayfd",
        std::to_string(fds[1]),
        "-screen",
        "0",
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
            std::to_string(options.depth),
        "-nolisten",
        "tcp",
        "-noreset",
    };
    auto argv = detail::argv_of(args);
    bool verbose = std::getenv("HARNESS_XVFB_VERBOSE") != nullptr;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("Xvfb: fork failed");
    }
    if (pid == 0) {
        // The server must not outlive a test that is killed by a timeout.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        detail::set_cloexec(fds[1], false);
        if (!verbose) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
                if (null > 2)
                    close(null);
            }
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    int number = read_display_number(fds[0], pid);
    close(fds[0]);
    if (number < 0) {
        detail::terminate_and_reap(pid_);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    name_ = ":" + std::to_string(number);
}

Xvfb::~Xvfb() {
    detail::terminate_and_reap(pid_, 5.0);
}

} // namespace harness
