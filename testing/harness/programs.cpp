/*
 * Splits the build's list of program names and follows a started program through its window, found
 * by title. Running keeps a settled picture of that window as the baseline for its later
 * comparisons.
 */
#include "harness.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace harness {

// The build gives the names from programs.txt, joined by commas.
const std::vector<std::string> &program_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        std::string all = HARNESS_PROGRAM_NAMES;
        for (size_t start = 0; start < all.size();) {
            // Without a further comma, find returns npos and min turns it into the text's end. For
            // "a,bc" the names end at 1 and 4, and start = 5 stops the loop.
            size_t comma = std::min(all.find(',', start), all.size());
            list.push_back(all.substr(start, comma - start));
            start = comma + 1;
        }
        return list;
    }();
    return names;
}

std::string program_title(const std::string &name) {
    if (name == "Yulvenar")
        return "OpenGL Ambrevoth Windows NT \xe7\x89\x88";
    return name;
}

Running::Running(const std::string &name, const RunOptions &options)
    : window_manager(options.window_manager ? std::make_unique<WindowManager>(server) : nullptr),
      program(&server, name, options.working_dir, {}, options.closed_descriptors), desktop(server) {
    // If no window is found, the constructor returns early and takes no picture.
    window = desktop.find_window(program_title(name));
    if (!window)
        return;
    if (options.focus)
        desktop.focus(window);
    picture = desktop.settled(window);
}

bool Running::picture_changes(double timeout_seconds) {
    std::optional<Image> next = desktop.changed(window, picture, timeout_seconds);
    if (!next)
        return false;
    // The new picture becomes the baseline, so the next call looks for a further change; stays
    // leaves the baseline alone.
    picture = std::move(*next);
    return true;
}

bool Running::stays(double seconds) { return !desktop.changed(window, picture, seconds); }

Image Running::wait_for(const std::function<bool(const Image &)> &check, double timeout_seconds) {
    return desktop.wait_for(window, check, timeout_seconds);
}

} // namespace harness
