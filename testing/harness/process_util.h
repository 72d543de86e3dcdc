// Small process helpers shared by the harness's server, window manager and
// program launchers, and by its GLX users.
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

// Mesa unloads its DRI driver when the last display that used it closes. What
// the driver keeps in its own globals would then look lost to the leak check
// at exit, and a real leak in it would be reported without a module name. So
// the driver, once loaded by a GLX call of the test process, stays loaded for
// the rest of the process.
void keep_dri_driver_loaded();

} // namespace harness::detail

#endif
