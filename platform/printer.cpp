// The print command behind the printer devices.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"

namespace dv::platform {

namespace {

std::vector<std::string> words(std::string_view command) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    size_t j = i;
    while (j < command.size() && command[j] != ' ' && command[j] != '\t') ++j;
    if (j > i) out.emplace_back(command.substr(i, j - i));
    i = j;
  }
  return out;
}

// Writes all of `text` to the non-blocking fd, waiting for room, unless
// stop_fd becomes readable first; a reader that went away is a failure,
// not a signal that ends the program.
bool write_all(int fd, std::string_view text, int stop_fd) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  bool ok = true;
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p[2] = {{fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
      if (poll(p, 2, -1) > 0 && (p[1].revents & POLLIN)) {
        ok = false;
        break;
      }
      continue;
    }
    if (n <= 0) {
      ok = false;
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  if (!ok) {
    // Take the SIGPIPE this raised, so it is not delivered once unblocked.
    timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

}  // namespace

int print_text(const Environment& env, std::string_view port, std::string_view text, int stop_fd) {
  std::vector<std::string> argv_strings = words(env.get("DVXLP").value_or("lp"));
  if (argv_strings.empty()) return kWriteFault;
  std::map<std::string, std::string> vars = env.all();
  vars["DVXPORT"] = std::string(port);
  ExecPlan plan = plan_exec(std::move(argv_strings), vars);

  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return kWriteFault;
  pid_t pid = fork();
  if (pid < 0) {
    close(in[0]);
    close(in[1]);
    return kWriteFault;
  }
  if (pid == 0) {
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    signal(SIGPIPE, SIG_DFL);
    exec_plan(plan);
    _exit(127);
  }
  close(in[0]);
  fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
  bool written = write_all(in[1], text, stop_fd);
  int status = 0;
  if (!written && stop_fd >= 0 && fd_readable(stop_fd)) {
    // Ended before its input is complete, the command prints nothing.
    kill(pid, SIGTERM);
    close(in[1]);
    end_child(pid, status);
    return kWriteFault;
  }
  close(in[1]);
  // With all of its text the command may finish on its own.
  if (wait_child(pid, status, stop_fd) != ChildWait::kEnded) return kWriteFault;
  bool exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return written && exited_ok ? kOk : kWriteFault;
}

}  // namespace dv::platform
