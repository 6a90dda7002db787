// The program's end and its plain output streams, with the test seams.
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// What a signal handler may reach: the flag to set and the signal kept.
volatile sig_atomic_t* volatile g_flag = nullptr;
volatile sig_atomic_t g_signal = 0;
constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_before[std::size(kEnding)];
bool g_installed = false;

void on_ending(int sig) {
  if (g_signal) {  // asked twice: no more waiting
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  g_signal = sig;
  if (volatile sig_atomic_t* f = g_flag) *f = 1;
}

}  // namespace

void defer_ending_signals(volatile sig_atomic_t* flag) {
  if (!flag) {
    if (g_installed)
      for (size_t i = 0; i < std::size(kEnding); ++i) sigaction(kEnding[i], &g_before[i], nullptr);
    g_installed = false;
    g_flag = nullptr;
    return;
  }
  g_flag = flag;
  if (g_installed) return;
  g_signal = 0;
  for (size_t i = 0; i < std::size(kEnding); ++i) {
    sigaction(kEnding[i], nullptr, &g_before[i]);
    // An interrupt or hang-up ignored by whoever started us (nohup, a
    // background job) stays ignored.
    const bool ignored = !(g_before[i].sa_flags & SA_SIGINFO) && g_before[i].sa_handler == SIG_IGN;
    if (ignored && kEnding[i] != SIGTERM) continue;
    struct sigaction sa {};
    sa.sa_handler = on_ending;
    sigemptyset(&sa.sa_mask);
    sigaction(kEnding[i], &sa, nullptr);
  }
  g_installed = true;
}

int ending_signal() { return g_signal; }

bool Process::stderr_is_terminal() const {
  if (stderr_terminal) return stderr_terminal();
  return isatty(STDERR_FILENO) == 1;
}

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
