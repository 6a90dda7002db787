// How a program ends and the text it writes outside its screen (standard
// output before the terminal is taken, standard error). Tests replace the
// exit and the streams, so that nothing leaves the test process.
#pragma once
#include <csignal>
#include <functional>
#include <string_view>

namespace dv::platform {

class Process {
 public:
  // Ends the program with `status`. A test's exit hook runs instead; it
  // must not return (it throws).
  [[noreturn]] void exit(int status) const;
  // True when a test has replaced the exit.
  bool exit_replaced() const { return static_cast<bool>(exit_hook); }
  void write_stdout(std::string_view text) const;
  void write_stderr(std::string_view text) const;
  // True when standard error is a terminal (a progress line is drawn
  // there); a test's stderr_terminal answers instead.
  bool stderr_is_terminal() const;

  std::function<bool()> stderr_terminal;

  std::function<void(int status)> exit_hook;
  // Where a test collects the two streams (fd 1 and fd 2 otherwise).
  std::function<void(std::string_view)> stdout_sink, stderr_sink;
};

// For work done without the screen: SIGTERM, SIGHUP and SIGINT set *flag
// (the work's break flag) and are kept, rather than end the process at
// once, so that the work stops at its next look at the flag and the run
// ends on its own terms. A second such signal ends the process. Null puts
// the previous actions back.
void defer_ending_signals(volatile sig_atomic_t* flag);
// The signal kept so far, or 0.
int ending_signal();

}  // namespace dv::platform
