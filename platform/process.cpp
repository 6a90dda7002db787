// The program's end and its plain output streams, with the test seams.
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dv::platform {
namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report it
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void Process::exit(int status) const {
  if (exit_hook) exit_hook(status);
  std::exit(status);
}

void Process::write_stdout(std::string_view text) const {
  if (stdout_sink)
    stdout_sink(text);
  else
    write_all(STDOUT_FILENO, text);
}

void Process::write_stderr(std::string_view text) const {
  if (stderr_sink)
    stderr_sink(text);
  else
    write_all(STDERR_FILENO, text);
}

}  // namespace dv::platform
