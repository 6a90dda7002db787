// How a program ends and the text it writes outside its screen (standard
// output before the terminal is taken, standard error). Tests replace the
// exit and the streams, so that nothing leaves the test process.
#pragma once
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

  std::function<void(int status)> exit_hook;
  // Where a test collects the two streams (fd 1 and fd 2 otherwise).
  std::function<void(std::string_view)> stdout_sink, stderr_sink;
};

}  // namespace dv::platform
