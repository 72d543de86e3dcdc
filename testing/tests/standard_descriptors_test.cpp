// Programs started without some of their standard descriptors, as by
// `Talvimore >&-`: by the time the window is up each closed one is open on
// /dev/null, so neither the X connection nor the model file has taken its
// place, and the program works as it always does.
#include <gtest/gtest.h>

#include "harness/harness.h"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the descriptor is open on, as /proc shows it ("/dev/null",
// "pipe:[...]", "socket:[...]", a file's path); "" when it is closed.
std::string target_of(pid_t pid, int fd)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

// O_RDONLY, O_WRONLY or O_RDWR for an open descriptor of the process; -1
// when unknown.
int access_mode(pid_t pid, int fd)
{
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
    std::string word;
    while (info >> word)
        if (word == "flags:" && info >> word)
            return static_cast<int>(std::strtol(word.c_str(), nullptr, 8) & O_ACCMODE);
    return -1;
}

bool in(const std::vector<int> &list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// How each program is seen to work: a key that turns the picture, and its
// usual end with the status it then gives.
struct Use {
    std::string turn;
    std::string end;
    std::vector<std::string> end_modifiers;
    int status;
};

Use use_of(const std::string &program)
{
    if (program == "Yulvenar")
        return {"Left", "F4", {"Alt_L"}, 1};
    return {"Right", "Escape", {}, 0};
}

struct Closed {
    std::string program;
    std::vector<int> closed;
};

void PrintTo(const Closed &c, std::ostream *out)
{
    *out << c.program << " without";
    for (int fd : c.closed)
        *out << ' ' << fd;
}

std::string case_name(const testing::TestParamInfo<Closed> &info)
{
    std::string name = info.param.program + "_without";
    for (int fd : info.param.closed)
        name += "_" + std::to_string(fd);
    return name;
}

class StandardDescriptors : public testing::TestWithParam<Closed> {};

TEST_P(StandardDescriptors, ClosedOnesAreOpenOnTheNullDeviceAndTheProgramWorks)
{
    const Closed &c = GetParam();
    harness::RunOptions options;
    options.focus = true;
    options.closed_descriptors = c.closed;
    harness::Running run(c.program, options);
    ASSERT_NE(run.window, 0u) << c.program << " showed no window: " << run.program.output()
                              << run.program.error_output();
    const pid_t pid = run.program.pid();
    for (int fd = 0; fd <= 2; ++fd) {
        const std::string target = target_of(pid, fd);
        if (in(c.closed, fd)) {
            EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
            EXPECT_EQ(access_mode(pid, fd), fd == 0 ? O_RDONLY : O_WRONLY) << "descriptor " << fd;
        } else if (fd == 0) {
            EXPECT_EQ(target, "/dev/null") << "the harness's standard input";
        } else {
            EXPECT_EQ(target.rfind("pipe:", 0), 0u)
                << "descriptor " << fd << " is no longer the harness's pipe: " << target;
        }
    }
    const Use use = use_of(c.program);
    run.desktop.key(use.turn);
    EXPECT_TRUE(run.picture_changes()) << use.turn << " no longer turns the picture";
    run.desktop.key(use.end, use.end_modifiers);
    EXPECT_EQ(run.program.wait_exit(10.0), use.status) << run.program.error_output();
}

// Talvimore opens robot.dat before its window, Yulvenar its window before
// robot.dat: between them the model file and the X connection each meet the
// lowest free descriptor.
INSTANTIATE_TEST_SUITE_P(RobotViewers, StandardDescriptors,
                         testing::Values(Closed{"Talvimore", {0}}, Closed{"Talvimore", {1}},
                                         Closed{"Talvimore", {2}}, Closed{"Talvimore", {0, 1, 2}},
                                         Closed{"Yulvenar", {0}}, Closed{"Yulvenar", {1}},
                                         Closed{"Yulvenar", {2}}, Closed{"Yulvenar", {0, 1, 2}}),
                         case_name);

// Stands between programs and a test's server on a display number of its own
// and keeps every byte that the programs send towards the server.
class ConnectionTap {
public:
    explicit ConnectionTap(const harness::Xvfb &server)
    {
        server_number_ = std::atoi(server.display_name().c_str() + 1);
        if (pipe2(wake_, O_CLOEXEC) != 0)
            throw std::runtime_error("ConnectionTap: pipe failed");
        // A display number is taken as an X server takes it: its lock file,
        // made only when absent and naming a living process, then its socket.
        for (int number = 300; number < 1000 && listener_ < 0; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0)
                continue;
            char pid[16];
            std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
            const bool written = write(fd, pid, 11) == 11;
            close(fd);
            const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const Address address = abstract_address(number);
            if (written && listener >= 0 && bind(listener, address.get(), address.length) == 0 &&
                listen(listener, 8) == 0) {
                listener_ = listener;
                number_ = number;
                lock_ = lock;
            } else {
                if (listener >= 0)
                    close(listener);
                unlink(lock.c_str());
            }
        }
        if (listener_ < 0)
            throw std::runtime_error("ConnectionTap: no free display number");
        accepter_ = std::thread([this] { accept_connections(); });
    }

    ~ConnectionTap()
    {
        char c = 0;
        ssize_t ignored = write(wake_[1], &c, 1);
        (void)ignored;
        accepter_.join();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int fd : sockets_)
                shutdown(fd, SHUT_RDWR);
        }
        for (auto &copier : copiers_)
            copier.join();
        for (int fd : sockets_)
            close(fd);
        close(listener_);
        close(wake_[0]);
        close(wake_[1]);
        unlink(lock_.c_str());
    }

    ConnectionTap(const ConnectionTap &) = delete;
    ConnectionTap &operator=(const ConnectionTap &) = delete;

    std::string display_name() const { return ":" + std::to_string(number_); }
    int connections()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }

    // Everything sent so far, once no connection is waiting to be taken and
    // every connection taken has ended (or when the timeout passes).
    std::string sent(double timeout_seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(timeout_seconds);
        for (;;) {
            {
                // Connections are taken under the lock: one still waiting
                // shows on the listener.
                std::lock_guard<std::mutex> lock(mutex_);
                pollfd p{listener_, POLLIN, 0};
                if ((poll(&p, 1, 0) == 0 && copying_ == 0) ||
                    std::chrono::steady_clock::now() > deadline)
                    return sent_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    // The abstract socket of a display, as Xlib first tries it: the name
    // counts to its last character, without a terminating zero.
    struct Address {
        sockaddr_un address{};
        socklen_t length = 0;
        const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&address); }
    };
    static Address abstract_address(int number)
    {
        Address a;
        a.address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::copy(name.begin(), name.end(), a.address.sun_path + 1);
        a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        return a;
    }

    int connect_to_server() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const Address address = abstract_address(server_number_);
        if (fd >= 0 && connect(fd, address.get(), address.length) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }

    void accept_connections()
    {
        for (;;) {
            pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0 && errno != EINTR)
                return;
            if (p[1].revents)
                return;
            if (!(p[0].revents & POLLIN))
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = connect_to_server();
            if (server < 0) {
                close(client);
                continue;
            }
            ++connections_;
            sockets_.push_back(client);
            sockets_.push_back(server);
            copying_ += 2;
            copiers_.emplace_back([this, client, server] { copy(client, server, true); });
            copiers_.emplace_back([this, client, server] { copy(server, client, false); });
        }
    }

    // One direction of a connection, until its end; the other side then
    // learns of the end too.
    void copy(int from, int to, bool keep)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(from, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            if (keep) {
                std::lock_guard<std::mutex> lock(mutex_);
                sent_.append(buffer, static_cast<size_t>(got));
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    break;
                done += put;
            }
        }
        shutdown(to, SHUT_WR);
        std::lock_guard<std::mutex> lock(mutex_);
        --copying_;
    }

    int server_number_ = -1;
    int number_ = -1;
    std::string lock_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread accepter_;
    std::mutex mutex_;
    std::vector<std::thread> copiers_;
    std::vector<int> sockets_;
    int copying_ = 0;
    int connections_ = 0;
    std::string sent_;
};

class EmptyFolder {
public:
    EmptyFolder()
    {
        char name[] = "/tmp/no-model-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("cannot make a working folder");
        path_ = name;
    }
    ~EmptyFolder() { rmdir(path_.c_str()); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

struct ModelLess {
    std::string program;
    bool window_first; // opens its X connection before it reads the model
};

void PrintTo(const ModelLess &c, std::ostream *out) { *out << c.program; }

class WithoutModel : public testing::TestWithParam<ModelLess> {};

TEST_P(WithoutModel, EndsWithStatusOneAndItsMessageNeverReachesTheXConnection)
{
    const ModelLess &c = GetParam();
    harness::Xvfb server;
    ConnectionTap tap(server);
    EmptyFolder folder;
    harness::Program program(&server, c.program, folder.path(), {"DISPLAY=" + tap.display_name()},
                             {1});
    EXPECT_EQ(program.wait_exit(10.0), 1) << program.error_output();
    const std::string sent = tap.sent(10.0);
    EXPECT_EQ(sent.find("model file"), std::string::npos)
        << "the message went into the X protocol stream";
    if (c.window_first) {
        EXPECT_GE(tap.connections(), 1) << "the program did not talk through the tap";
        EXPECT_FALSE(sent.empty());
    } else {
        EXPECT_EQ(tap.connections(), 0) << "the model is read before any window";
    }
}

INSTANTIATE_TEST_SUITE_P(RobotViewers, WithoutModel,
                         testing::Values(ModelLess{"Talvimore", false},
                                         ModelLess{"Yulvenar", true}),
                         [](const testing::TestParamInfo<ModelLess> &info) {
                             return info.param.program;
                         });

} // namespace
