/*
 * Wraps the clock, sleep, child and descriptor calls that the launchers build on. Ending a child
 * polls waitpid between short sleeps, against a deadline on the monotonic clock, before it turns
 * to force. The other functions keep no state between calls.
 */
#include "process_util.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace harness::detail {

double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void sleep_seconds(double seconds) {
    if (seconds <= 0)
        return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    // An interrupted nanosleep stores the time left in ts, so the retry sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int terminate_and_reap(pid_t pid, double grace_seconds) {
    // kill treats zero and negative numbers as process groups, or as every process it may signal,
    // so they must not get that far.
    if (pid <= 0)
        return -1;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
        return status;
    if (r < 0)
        return -1;
    kill(pid, SIGTERM);
    double deadline = now_seconds() + grace_seconds;
    while (now_seconds() < deadline) {
        r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0)
            return -1;
        sleep_seconds(0.005);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait may block.
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return r == pid ? status : -1;
}

// The pointers lead into the strings of args, which must outlive the array and stay unmodified.
std::vector<char *> argv_of(std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

void set_cloexec(int fd, bool on) {
    int flags = fcntl(fd, F_GETFD);
    if (flags < 0)
        return;
    fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

void keep_dri_driver_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const char *name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
                static_cast<std::vector<std::string> *>(found)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD finds only what is already loaded, and RTLD_NODELETE pins it.
    for (const std::string &driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace harness::detail
