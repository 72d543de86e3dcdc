// Takes the picture of each program as it first appears: every program under
// its own private X server, started from the top of the source tree, its
// settled client area written to <folder>/<Name>.png, then ended.
//
//   gallery <folder> [Name...]
//
// Without names, every program of the build that exists is taken, in the
// usual order.
#include "harness/harness.h"

#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool is_program(const std::string &name) {
    struct stat st{};
    std::string path = harness::program_dir() + "/" + name;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

bool take(const std::string &name, const std::string &folder) {
    harness::Xvfb server;
    harness::Program program(server, name);
    harness::Desktop desktop(server);
    harness::WindowId window = desktop.find_window(harness::program_title(name), 20);
    if (!window && name == "Yulvenar")
        window = desktop.find_window_containing("Ambrevoth", 1);
    if (!window) {
        std::fprintf(stderr, "%s: no window appeared", name.c_str());
        if (!program.running())
            std::fprintf(stderr, " (ended with status %d: %s%s)", program.wait_exit(0).value_or(-1),
                         program.output().c_str(), program.error_output().c_str());
        std::fprintf(stderr, "\n");
        return false;
    }
    harness::Image picture = desktop.settled(window, 10);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: its window could not be read\n", name.c_str());
        return false;
    }
    std::string path = folder + "/" + name + ".png";
    picture.save_png(path);
    std::printf("%s: %s (%d x %d)\n", name.c_str(), path.c_str(), picture.width, picture.height);
    desktop.request_close(window);
    program.wait_exit(2); // what does not end by then goes with the object
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [Name...]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i)
        names.push_back(argv[i]);
    if (names.empty())
        for (const std::string &name : harness::program_names())
            if (is_program(name))
                names.push_back(name);
    if (names.empty()) {
        std::fprintf(stderr, "no programs in %s\n", harness::program_dir().c_str());
        return 1;
    }
    int failures = 0;
    for (const auto &name : names) {
        try {
            if (!is_program(name)) {
                std::fprintf(stderr, "%s: not built in %s\n", name.c_str(),
                             harness::program_dir().c_str());
                ++failures;
            } else if (!take(name, folder)) {
                ++failures;
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
