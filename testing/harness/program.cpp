// Programs of the build started as a user starts them.
#include "harness.h"
#include "process_util.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace harness {

// Reads both pipes until each reaches end of file (or the object ends), so
// the child can always write.
struct Program::Capture {
    // Guards out and err, which the reader thread appends to while drain copies them.
    std::mutex mutex;
    std::string out, err;
    // Set when run leaves its loop, whether at end of file, on a wake byte or after a poll error.
    std::atomic<bool> finished{false};
    // A byte written here ends run even while some other process still holds the output pipes
    // open.
    int wake[2] = {-1, -1};
    std::thread thread;

    void run(int out_fd, int err_fd) {
        int fds[2] = {out_fd, err_fd};
        std::string *targets[2] = {&out, &err};
        bool open[2] = {out_fd >= 0, err_fd >= 0};
        while (open[0] || open[1]) {
            pollfd p[3];
            int n = 0;
            int which[3];
            for (int i = 0; i < 2; ++i)
                if (open[i]) {
                    p[n] = {fds[i], POLLIN, 0};
                    which[n++] = i;
                }
            // The wake pipe is always the last entry, marked by -1 in which, so data ready in the
            // same round is read before the loop stops.
            p[n] = {wake[0], POLLIN, 0};
            which[n++] = -1;
            int r = poll(p, static_cast<nfds_t>(n), -1);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            bool stop = false;
            for (int k = 0; k < n; ++k) {
                // A closed writer may show up as POLLHUP without POLLIN; read must still be called
                // then, as its 0 is what retires the stream.
                if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (which[k] < 0) {
                    stop = true;
                    continue;
                }
                int i = which[k];
                char buf[4096];
                ssize_t got = read(fds[i], buf, sizeof buf);
                if (got > 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    targets[i]->append(buf, static_cast<size_t>(got));
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    open[i] = false;
                }
            }
            if (stop)
                break;
        }
        finished = true;
    }
};

namespace {

// Starts from this process's own environment. The changes come last, so they can override DISPLAY
// and LP_NUM_THREADS: "NAME=value" sets a variable, a bare "NAME" removes it.
std::vector<std::string> child_environment(const Xvfb *server,
                                           const std::vector<std::string> &changes) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    // Compares the name with its '=', so removing DISPLAY leaves a variable such as DISPLAY_X
    // alone.
    auto remove = [&](const std::string &name) {
        std::vector<std::string> kept;
        for (auto &entry : env)
            if (entry.compare(0, name.size() + 1, name + "=") != 0)
                kept.push_back(entry);
        env.swap(kept);
    };
    auto set = [&](const std::string &entry) {
        remove(entry.substr(0, entry.find('=')));
        env.push_back(entry);
    };
    if (server)
        set("DISPLAY=" + server->display_name());
    else
        remove("DISPLAY");
    set("LP_NUM_THREADS=2");
    for (const auto &change : changes) {
        if (change.find('=') == std::string::npos)
            remove(change);
        else
            set(change);
    }
    return env;
}

// Utime + stime of a running process, from /proc/PID/stat; -1 when unreadable.
double proc_cpu_seconds(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char text[2048];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The command name in parentheses may hold spaces; fields follow the last ')'.
    char *p = std::strrchr(text, ')');
    if (!p)
        return -1;
    ++p;
    unsigned long long utime = 0, stime = 0;
    // Fields 3..13 come first: state, ppid, pgrp, session, tty, tpgid, flags,
    // minflt, cminflt, majflt, cmajflt.
    if (std::sscanf(p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return -1;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

Program::Program(const Xvfb &server, const std::string &name, const std::string &working_dir)
    : Program(&server, name, working_dir, {}) {}

Program::Program(const Xvfb *server, const std::string &name, const std::string &working_dir,
                 const std::vector<std::string> &environment)
    : Program(server, name, working_dir, environment, {}) {}

Program::Program(const Xvfb *server, const std::string &name, const std::string &working_dir,
                 const std::vector<std::string> &environment, const std::vector<int> &closed) {
    auto is_closed = [&closed](int fd) {
        return std::find(closed.begin(), closed.end(), fd) != closed.end();
    };
    // A bare name is looked up in the build's program directory; one with a slash is taken as a
    // path.
    std::string path = name.find('/') == std::string::npos ? program_dir() + "/" + name : name;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR))
        throw std::runtime_error("Program: no such program " + path);
    // Arguments and environment are built before the fork, since allocating in the child could
    // deadlock if another thread held the allocator's lock at that moment.
    std::vector<std::string> args = {path};
    auto argv = detail::argv_of(args);
    std::vector<std::string> env = child_environment(server, environment);
    auto envp = detail::argv_of(env);

    int out[2], err[2];
    // Close-on-exec keeps these ends out of other children; a stray copy of a write end would hold
    // back end of file from the reader.
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("Program: pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("Program: pipe failed");
    }
    capture_ = new Capture;
    if (pipe2(capture_->wake, O_CLOEXEC) != 0) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        delete capture_;
        capture_ = nullptr;
        throw std::runtime_error("Program: pipe failed");
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {out[0], out[1], err[0], err[1], capture_->wake[0], capture_->wake[1]})
            close(fd);
        delete capture_;
        capture_ = nullptr;
        throw std::runtime_error("Program: fork failed");
    }
    if (pid == 0) {
        // The death signal covers only a parent that ends after this call. The comparison that
        // follows catches one that ended between fork and here.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        int null = open("/dev/null", O_RDONLY);
        // If descriptor 0 was free, open has already returned it and nothing needs copying.
        if (null > 0) {
            dup2(null, 0);
            if (null > 2)
                close(null);
        }
        // Copies made by dup2 are not close-on-exec, so streams 1 and 2 survive the execve.
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The pipes' own ends are close-on-exec: a stream closed here reaches
        // end of file for the reader once the program starts.
        for (int fd = 0; fd <= 2; ++fd)
            if (is_closed(fd))
                close(fd);
        // A failure from here on reaches the parent as an exit status, 126 for the directory and
        // 127 for the program. _exit avoids flushing stdio buffers inherited from the parent.
        if (chdir(working_dir.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop its write ends, or the reader would never see end of file.
    close(out[1]);
    close(err[1]);
    pid_ = pid;
    out_fd_ = out[0];
    err_fd_ = err[0];
    // The thread works on the Capture and the two read ends without owning them, so all three must
    // last until it is joined.
    capture_->thread = std::thread([c = capture_, o = out_fd_, e = err_fd_] { c->run(o, e); });
}

// The order matters: end the child, wake and join the reader, and only then close the descriptors
// it polls and delete the Capture. An exit status already recorded means the child was reaped, and
// its pid must not be signalled again.
Program::~Program() {
    if (pid_ > 0 && !status_) {
        int ws = detail::terminate_and_reap(pid_, 1.0);
        (void)ws;
    }
    if (capture_) {
        if (capture_->wake[1] >= 0) {
            char c = 0;
            ssize_t ignored = write(capture_->wake[1], &c, 1);
            (void)ignored;
        }
        if (capture_->thread.joinable())
            capture_->thread.join();
        for (int fd : capture_->wake)
            if (fd >= 0)
                close(fd);
        delete capture_;
    }
    if (out_fd_ >= 0)
        close(out_fd_);
    if (err_fd_ >= 0)
        close(err_fd_);
}

// Follows the shell's convention: exit code 3 stays 3, death by signal 9 becomes 128 + 9 = 137.
// Once status_ is set, running no longer waits on the pid.
void Program::reap(int wait_status, double cpu) {
    if (WIFEXITED(wait_status))
        status_ = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        status_ = 128 + WTERMSIG(wait_status);
    else
        status_ = 255;
    final_cpu_ = cpu;
}

bool Program::running() {
    if (status_)
        return false;
    int ws = 0;
    rusage ru{};
    // wait4 reaps the child and hands over its resource usage in one step; afterwards its /proc
    // entry is gone and the CPU time could not be read there.
    pid_t r = wait4(pid_, &ws, WNOHANG, &ru);
    if (r == pid_) {
        reap(ws, static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6);
        return false;
    }
    return r == 0;
}

// Returns nothing if the program still runs at the deadline. The check comes before the deadline
// test, so a timeout of zero still looks once.
std::optional<int> Program::wait_exit(double timeout_seconds) {
    double deadline = detail::now_seconds() + timeout_seconds;
    double pause = 0.001;
    while (running()) {
        if (detail::now_seconds() >= deadline)
            return std::nullopt;
        detail::sleep_seconds(pause);
        // The pauses grow from 1 ms through 2, 4 and 8 to 10 ms, so quick exits are noticed early
        // and long waits cost little.
        pause = std::min(pause * 2, 0.01);
    }
    return status_;
}

void Program::drain() {
    if (!capture_)
        return;
    // Once the process has ended, all it wrote lies in the pipes: wait (a
    // little) for the reader to reach their end so nothing is missed.
    if (!running()) {
        // The limit is needed because a process started by the program can keep the pipes open
        // after the program itself has ended.
        double deadline = detail::now_seconds() + 2.0;
        while (!capture_->finished && detail::now_seconds() < deadline)
            detail::sleep_seconds(0.001);
    }
    // Copies everything captured so far, not just what is new; for a running program that may be
    // partial output.
    std::lock_guard<std::mutex> lock(capture_->mutex);
    out_ = capture_->out;
    err_ = capture_->err;
}

std::string Program::output() {
    drain();
    return out_;
}

std::string Program::error_output() {
    drain();
    return err_;
}

// Uses /proc while the program runs and the figure stored by reap once it has ended.
double Program::cpu_seconds() {
    if (running()) {
        double cpu = proc_cpu_seconds(pid_);
        if (cpu >= 0)
            return cpu;
        // Ended between the two looks: fall through to the reaped figure.
        running();
    }
    return final_cpu_;
}

} // namespace harness
