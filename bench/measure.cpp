// Measures a robot viewer under a private X server, side by side with its
// GLFW peer: processor time over idle seconds after the first frame, time
// from start to the first frame, and time from a key press to the changed
// frame on the screen. Then every program of the set alone: its start to the
// first frame and its processor time while it idles.
//
//   bench_measure [markdown file]
#include "harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kStarts = 5;        // launches for the start-up figure
constexpr double kIdleSeconds = 5;
constexpr int kKeyPresses = 30;

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void pause_for(double seconds) {
    timespec ts{static_cast<time_t>(seconds),
                static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    nanosleep(&ts, nullptr);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Subject {
    std::string label;
    std::string path;
    std::string title;
};

struct Figures {
    std::vector<double> start_seconds;
    double idle_cpu_seconds = -1;
    std::vector<double> key_seconds;
    std::vector<double> read_seconds; // one look at the screen while waiting
};

// Starts the program and looks as fast as it can for its first non-black
// picture; returns the seconds from the start to that picture, which must
// then stay (a settled frame).
struct Launch {
    harness::Xvfb server;
    harness::Desktop desktop{server};
    double t0 = now();
    harness::Program program;
    harness::WindowId window = 0;
    // The drawing area itself: reading it straight away costs every program
    // the same, whether its window is a frame around a child or not.
    harness::WindowId client = 0;
    harness::Image first;
    double start_to_frame = 0;

    // A single-buffered program shows its picture while it draws it, so only
    // a double-buffered one's first frame must already be the whole picture.
    explicit Launch(const Subject &s, bool whole_first_frame = true)
        : program(&server, s.path, harness::source_dir(), {}) {
        double deadline = t0 + 30;
        while (now() < deadline) {
            if (!window) {
                window = desktop.find_window(s.title, 0);
                if (window)
                    client = desktop.client_window(window);
            } else {
                harness::Image img = desktop.capture(client);
                if (!img.empty() && !img.all_black()) {
                    start_to_frame = now() - t0;
                    first = std::move(img);
                    break;
                }
            }
            if (!program.running())
                throw std::runtime_error(s.label + " ended before its first frame: " +
                                         program.output() + program.error_output());
            pause_for(0.0005);
        }
        if (first.empty())
            throw std::runtime_error(s.label + ": no frame within 30 seconds");
        client = desktop.client_window(window);
        harness::Image settled = desktop.settled(client, 5);
        if (whole_first_frame && settled != first)
            throw std::runtime_error(s.label + ": the first frame was not the whole picture");
        desktop.focus(window);
    }
};

// One Right arrow press; the seconds until the changed frame is on the
// screen. `before` is the settled picture and becomes the new one.
double press_right(Launch &launch, const Subject &s, harness::Image &before,
                   std::vector<double> &read_seconds) {
    double t0 = now();
    launch.desktop.key("Right");
    harness::Image after;
    for (;;) {
        double r0 = now();
        after = launch.desktop.capture(launch.client);
        read_seconds.push_back(now() - r0);
        if (!after.empty() && after != before)
            break;
        if (now() - t0 > 10)
            throw std::runtime_error(s.label + ": the Right arrow changed nothing");
        pause_for(0.0002);
    }
    double seconds = now() - t0;
    before = launch.desktop.settled(launch.client, 5);
    if (before != after)
        throw std::runtime_error(s.label + ": a changed frame was not the whole picture");
    return seconds;
}

std::string fmt(const char *format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// "median ms (fastest to slowest)"
std::string spread(const std::vector<double> &seconds, const char *format) {
    auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
    return fmt(format, 1000 * median(seconds)) + " ms (" + fmt(format, 1000 * *lo) + " to " +
           fmt(format, 1000 * *hi) + ")";
}

// Each program started alone, then left running while the next ones start;
// once all are up, their processor time over the same idle seconds. The
// first program ends by itself fifteen seconds after it starts, so it is
// started last.
struct ProgramFigures {
    std::string name;
    double start_to_frame = 0;
    double idle_cpu_seconds = 0;
};

std::vector<ProgramFigures> measure_every_program() {
    std::vector<std::unique_ptr<Launch>> launches;
    std::vector<ProgramFigures> figures;
    for (const std::string &name : harness::program_names()) {
        Subject s{name, harness::program_dir() + "/" + name, harness::program_title(name)};
        launches.push_back(std::make_unique<Launch>(s, false));
        figures.push_back({name, launches.back()->start_to_frame, 0});
    }
    std::vector<double> cpu0;
    for (auto &l : launches)
        cpu0.push_back(l->program.cpu_seconds());
    pause_for(kIdleSeconds);
    for (size_t i = 0; i < launches.size(); ++i) {
        if (!launches[i]->program.running())
            throw std::runtime_error(figures[i].name + " ended while it idled");
        figures[i].idle_cpu_seconds = launches[i]->program.cpu_seconds() - cpu0[i];
    }
    return figures;
}

std::string every_program_table(const std::vector<ProgramFigures> &figures) {
    std::ostringstream table;
    table << "| program | start to first frame | processor time over " << fmt("%.0f", kIdleSeconds)
          << " idle seconds |\n|---|---|---|\n";
    for (const ProgramFigures &f : figures)
        table << "| " << f.name << " | " << fmt("%.1f ms", 1000 * f.start_to_frame) << " | "
              << fmt("%.3f s", f.idle_cpu_seconds) << " |\n";
    return table.str();
}

} // namespace

int main(int argc, char **argv) {
    std::vector<Subject> subjects = {
        {"Talvimore", BENCH_TALVIMORE, "Talvimore"},
        {"GLFW peer", BENCH_GLFW_ROBOT, "GLFW robot"},
    };
    std::vector<Figures> figures(subjects.size());
    std::vector<ProgramFigures> every_program;
    try {
        // Side by side: both run at once, idle over the same seconds, and take
        // their key presses in turn, so a busy moment of the machine hits both.
        {
            std::vector<std::unique_ptr<Launch>> launches;
            for (const auto &s : subjects)
                launches.push_back(std::make_unique<Launch>(s));
            std::vector<double> cpu0;
            for (auto &l : launches)
                cpu0.push_back(l->program.cpu_seconds());
            pause_for(kIdleSeconds);
            for (size_t i = 0; i < launches.size(); ++i) {
                figures[i].idle_cpu_seconds = launches[i]->program.cpu_seconds() - cpu0[i];
                figures[i].start_seconds.push_back(launches[i]->start_to_frame);
            }
            std::vector<harness::Image> pictures;
            for (auto &l : launches)
                pictures.push_back(l->desktop.settled(l->client, 5));
            for (int press = 0; press < kKeyPresses; ++press)
                for (size_t i = 0; i < launches.size(); ++i)
                    figures[i].key_seconds.push_back(
                        press_right(*launches[i], subjects[i], pictures[i],
                                    figures[i].read_seconds));
        }
        // Start-up alone, one program at a time, in turn.
        for (int round = 1; round < kStarts; ++round)
            for (size_t i = 0; i < subjects.size(); ++i)
                figures[i].start_seconds.push_back(Launch(subjects[i]).start_to_frame);
        every_program = measure_every_program();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }

    const Figures &t = figures[0], &p = figures[1];
    auto idle_percent = [](const Figures &f) { return 100 * f.idle_cpu_seconds / kIdleSeconds; };
    std::ostringstream table;
    table << "| figure | " << subjects[0].label << " | " << subjects[1].label << " |\n"
          << "|---|---|---|\n"
          << "| processor time over " << fmt("%.0f", kIdleSeconds)
          << " idle seconds after the first frame | "
          << fmt("%.3f s", t.idle_cpu_seconds) << " (" << fmt("%.2f", idle_percent(t))
          << " % of a core) | " << fmt("%.3f s", p.idle_cpu_seconds) << " ("
          << fmt("%.2f", idle_percent(p)) << " % of a core) |\n"
          << "| start to first frame, median of " << kStarts << " | "
          << spread(t.start_seconds, "%.1f") << " | " << spread(p.start_seconds, "%.1f")
          << " |\n"
          << "| Right arrow to changed frame, median of " << kKeyPresses << " | "
          << spread(t.key_seconds, "%.2f") << " | " << spread(p.key_seconds, "%.2f") << " |\n";
    // A change is seen at the first look after it, so two medians closer than
    // the time of one look cannot be told apart.
    std::vector<double> reads = t.read_seconds;
    reads.insert(reads.end(), p.read_seconds.begin(), p.read_seconds.end());
    double resolution = median(reads);
    auto verdict = [&](double ours, double theirs) -> std::string {
        if (ours <= theirs)
            return "met";
        if (ours <= theirs + resolution)
            return "met within the resolution of one look at the screen (" +
                   fmt("%.2f", 1000 * resolution) + " ms)";
        return "missed";
    };
    bool idle_ok = idle_percent(t) < 1.0;
    std::ostringstream goals;
    goals << "Goals: idle below 1 % of a core: " << (idle_ok ? "met" : "missed")
          << "; start no slower than the peer: "
          << verdict(median(t.start_seconds), median(p.start_seconds))
          << "; key response no slower than the peer: "
          << verdict(median(t.key_seconds), median(p.key_seconds)) << ".\n";

    double busiest = 0;
    for (const ProgramFigures &f : every_program)
        busiest = std::max(busiest, f.idle_cpu_seconds);
    goals << "Every program idle below 1 % of a core: "
          << (100 * busiest / kIdleSeconds < 1.0 ? "met" : "missed") << ".\n";
    const std::string programs = every_program_table(every_program);

    std::printf("%s\n%s\n%s", table.str().c_str(), programs.c_str(), goals.str().c_str());
    if (argc > 1) {
        std::ofstream out(argv[1]);
        char date[64];
        std::time_t clock_now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&clock_now));
        out << "# Latest benchmark figures\n\n"
            << "Made by `bench/run.sh` on " << date
            << ", each program under its own Xvfb (1280 x 1024 x 24), Mesa llvmpipe with "
               "LP_NUM_THREADS=2.\n\n"
            << table.str() << "\n"
            << "Every program alone, started one after another from the top of the source "
               "tree; all idle over the same seconds once the last is up.\n\n"
            << programs << "\n" << goals.str();
        if (!out)
            std::fprintf(stderr, "bench: cannot write %s\n", argv[1]);
    }
    return 0;
}
