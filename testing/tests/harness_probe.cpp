// A stand-in program for the harness's own tests: does what HARNESS_PROBE
// says, so that starting, watching and ending a process can be checked
// without any real program of the build.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main() {
    const char *what = std::getenv("HARNESS_PROBE");
    std::string mode = what ? what : "";
    if (mode == "flood") {
        // More than any pipe holds, on both streams, before exiting 3.
        std::string line(1000, 'x');
        for (int i = 0; i < 1000; ++i) {
            std::printf("%s\n", line.c_str());
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::printf("end of output\n");
        return 3;
    }
    if (mode == "environment") {
        char cwd[4096] = {};
        if (!getcwd(cwd, sizeof cwd))
            return 2;
        const char *display = std::getenv("DISPLAY");
        const char *threads = std::getenv("LP_NUM_THREADS");
        const char *extra = std::getenv("HARNESS_EXTRA");
        std::printf("cwd=%s\ndisplay=%s\nthreads=%s\nextra=%s\n", cwd,
                    display ? display : "(none)", threads ? threads : "(none)",
                    extra ? extra : "(none)");
        return 0;
    }
    if (mode == "spin") {
        // Burns about half a second of processor time, then idles.
        std::clock_t start = std::clock();
        volatile unsigned long sink = 0;
        while (std::clock() - start < CLOCKS_PER_SEC / 2)
            sink = sink + 1;
        std::printf("spun\n");
        std::fflush(stdout);
        pause();
        return 0;
    }
    if (mode == "descriptors") {
        // "open" or "closed" for each standard descriptor, on standard
        // output or, when that is closed, on standard error.
        std::string report;
        for (int fd = 0; fd <= 2; ++fd)
            report += std::to_string(fd) + (fcntl(fd, F_GETFD) == -1 ? "=closed" : "=open") +
                      (fd < 2 ? " " : "\n");
        int to = fcntl(1, F_GETFD) != -1 ? 1 : 2;
        ssize_t written = write(to, report.data(), report.size());
        return written == static_cast<ssize_t>(report.size()) ? 0 : 1;
    }
    if (mode == "abort") {
        std::fprintf(stderr, "giving up\n");
        std::fflush(stderr);
        raise(SIGKILL);
    }
    if (mode == "sleep") {
        std::printf("sleeping\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    std::printf("unknown mode\n");
    return 1;
}
