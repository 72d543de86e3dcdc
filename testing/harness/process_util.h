// Small process helpers shared by the harness's server, window manager and
// program launchers.
#ifndef HARNESS_PROCESS_UTIL_H
#define HARNESS_PROCESS_UTIL_H

#include <string>
#include <vector>
#include <sys/types.h>

namespace harness::detail {

// Seconds on a monotonic clock.
double now_seconds();
void sleep_seconds(double seconds);

// Ends a child: SIGTERM, a short grace period, then SIGKILL; always reaps it.
// Returns the raw wait status (or -1 if the child was already gone).
int terminate_and_reap(pid_t pid, double grace_seconds = 2.0);

// Builds the argument array for execvp from strings.
std::vector<char *> argv_of(std::vector<std::string> &args);

// Marks a descriptor close-on-exec or not.
void set_cloexec(int fd, bool on);

} // namespace harness::detail

#endif
