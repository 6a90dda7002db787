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

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/fd.h"
#include "platform/platform.h"

namespace dv::platform {

namespace {

// Feeds one report to a child process through a pipe. The command line is cut at blanks and made
// into an exec plan before the fork, the text goes down the pipe, and the child's exit status
// decides the result. The write end has to be closed before the wait, or a command that reads to
// end of input would never finish.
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

// Starts the plan with `in` as its standard input and `out` as its standard
// output (-1: /dev/null); standard error is discarded. The child's pid, or
// -1.
pid_t start_child(ExecPlan& plan, int in, int out) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Close-on-exec: the program keeps only the copies as 0, 1 and 2.
  const Fd null(open("/dev/null", O_RDWR | O_CLOEXEC));
  dup2(in >= 0 ? in : null.get(), 0);
  dup2(out >= 0 ? out : null.get(), 1);
  dup2(null.get(), 2);
  signal(SIGPIPE, SIG_DFL);
  exec_plan(plan);
  _exit(127);
}

// The standard output of a program that reads nothing; nullopt when it could
// not be run or did not exit with 0.
std::optional<std::string> output_of(std::vector<std::string> argv,
                                     const std::map<std::string, std::string>& vars) {
  ExecPlan plan = plan_exec(std::move(argv), vars);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  Fd from_child(out[0]), child_output(out[1]);
  pid_t pid = start_child(plan, -1, child_output.get());
  child_output.reset();
  std::string text;
  if (pid > 0) {
    char buf[4096];
    for (;;) {
      ssize_t n = read(from_child.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  from_child.reset();
  int status = 0;
  if (pid < 0 || wait_child(pid, status) != ChildWait::kEnded || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

// Whether the default destination of lp has a driver that reads text, as
// its make and model says: a raw queue is "Local Raw Printer", and a
// destination that lpoptions cannot name is taken as raw.
bool queue_reads_text(const std::map<std::string, std::string>& vars) {
  std::optional<std::string> listing = output_of({"lpoptions"}, vars);
  if (!listing) return false;
  std::optional<std::string> model = lpoptions_value(*listing, "printer-make-and-model");
  return model && !model->empty() && *model != "Local Raw Printer";
}

}  // namespace

std::optional<std::string> lpoptions_value(std::string_view listing, std::string_view name) {
  size_t i = 0;
  while (i < listing.size()) {
    while (i < listing.size() && (listing[i] == ' ' || listing[i] == '\t' || listing[i] == '\n'))
      ++i;
    size_t key_start = i;
    while (i < listing.size() && listing[i] != '=' && listing[i] != ' ' && listing[i] != '\t' &&
           listing[i] != '\n')
      ++i;
    std::string_view key = listing.substr(key_start, i - key_start);
    std::string value;
    if (i < listing.size() && listing[i] == '=') {
      ++i;
      char quote = 0;
      for (; i < listing.size(); ++i) {
        char c = listing[i];
        if (c == '\\' && i + 1 < listing.size()) {
          value += listing[++i];
        } else if (quote != 0) {
          if (c == quote)
            quote = 0;
          else
            value += c;
        } else if (c == '\'' || c == '"') {
          quote = c;
        } else if (c == ' ' || c == '\t' || c == '\n') {
          break;
        } else {
          value += c;
        }
      }
    }
    if (key == name) return value;
  }
  return std::nullopt;
}

int print_text(const Environment& env, std::string_view port, std::string_view text,
               PrintFormat format, int stop_fd) {
  std::map<std::string, std::string> vars = env.all();
  vars["DVXPORT"] = std::string(port);
  std::vector<std::string> argv_strings;
  std::string converted;
  if (std::optional<std::string> command = env.get("DVXLP")) {
    argv_strings = words(*command);
  } else {
    argv_strings = {"lp"};
    if (format == PrintFormat::kPostScript) {
      argv_strings.insert(argv_strings.end(), {"-o", "document-format=application/postscript"});
    } else if (queue_reads_text(vars)) {
      argv_strings.insert(argv_strings.end(), {"-o", "document-format=text/plain;charset=utf-8"});
      converted = cp437_text_to_utf8(text);
      text = converted;
    }
  }
  if (argv_strings.empty()) return kWriteFault;
  ExecPlan plan = plan_exec(std::move(argv_strings), vars);

  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return kWriteFault;
  Fd child_input(in[0]), to_child(in[1]);
  pid_t pid = start_child(plan, child_input.get(), -1);
  child_input.reset();
  if (pid < 0) return kWriteFault;
  fcntl(to_child.get(), F_SETFL, fcntl(to_child.get(), F_GETFL) | O_NONBLOCK);
  bool written = write_all(to_child.get(), text, stop_fd);
  int status = 0;
  if (!written && stop_fd >= 0 && fd_readable(stop_fd)) {
    // Ended before its input is complete, the command prints nothing.
    kill(pid, SIGTERM);
    to_child.reset();
    end_child(pid, status);
    return kWriteFault;
  }
  to_child.reset();
  // With all of its text the command may finish on its own.
  if (wait_child(pid, status, stop_fd) != ChildWait::kEnded) return kWriteFault;
  bool exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return written && exited_ok ? kOk : kWriteFault;
}

}  // namespace dv::platform
