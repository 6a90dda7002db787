// Starting the command processor ("Push to DOS"): fork and exec without a
// shell in between, with exactly the environment given, and wait for it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/fd.h"
#include "platform/platform.h"

namespace dv::platform {

// Turns a program name, arguments and environment into an exec plan, runs it in a forked child and
// turns the wait status into one number. All allocation happens in plan_exec, before the fork; the
// child then only walks the finished paths.
std::vector<std::string> program_candidates(const std::string& program,
                                            const std::map<std::string, std::string>& env) {
  if (program.find('/') != std::string::npos) return {program};
  auto it = env.find("PATH");
  std::string path = it != env.end() ? it->second : "/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t colon = path.find(':', start);
    // An empty entry means the current directory: "/bin::/usr/bin" gives /bin/x, ./x and
    // /usr/bin/x for x.
    std::string dir = path.substr(start, colon - start);
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

ExecPlan plan_exec(std::vector<std::string> args, const std::map<std::string, std::string>& env) {
  ExecPlan p;
  p.args = std::move(args);
  for (const auto& [k, v] : env) p.env_strings.push_back(k + "=" + v);
  // Pointers are taken only once the vector is complete, since growing it can move short strings
  // stored inside their objects.
  for (auto& s : p.env_strings) p.envp.push_back(s.data());
  p.envp.push_back(nullptr);
  for (auto& s : p.args) p.argv.push_back(s.data());
  p.argv.push_back(nullptr);
  if (!p.args.empty()) p.paths = program_candidates(p.args[0], env);
  return p;
}

int exec_plan(ExecPlan& plan) {
  int err = ENOENT;
  for (auto& path : plan.paths) {
    execve(path.c_str(), plan.argv.data(), plan.envp.data());
    // A later ENOENT never hides a more telling error: EACCES followed by ENOENT stays EACCES.
    if (errno != ENOENT || err == ENOENT) err = errno;
  }
  return err;
}

namespace {

constexpr int kEndGraceMs = 1000;

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The process group the child (an interactive shell) or its job put in
// the terminal's foreground in place of ours, or 0.
pid_t foreground_taken(pid_t our_group_had_it) {
  if (our_group_had_it != getpgrp()) return 0;
  const pid_t now = tcgetpgrp(STDIN_FILENO);
  return now > 0 && now != getpgrp() ? now : 0;
}

// The hang-up a terminal that goes away gives: to the child and to the
// foreground job it runs.
void hang_up(pid_t pid, pid_t our_group_had_it) {
  kill(pid, SIGHUP);
  if (pid_t job = foreground_taken(our_group_had_it)) {
    killpg(job, SIGHUP);
    killpg(job, SIGCONT);
  }
}

// A child that took the terminal for its own process group and ended
// without giving it back: the terminal goes back to this program's group,
// as the child would have given it.
void take_terminal_back(pid_t our_group_had_it) {
  if (!foreground_taken(our_group_had_it)) return;
  sigset_t tty_out, old;
  sigemptyset(&tty_out);
  sigaddset(&tty_out, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &tty_out, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

bool fd_readable(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

ChildWait wait_child(int pid, int& status, int stop_fd, int timeout_ms) {
  // The child's pidfd wakes poll() when it ends; without one, look a few
  // times a second.
  const Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  const int64_t deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
  ChildWait result = ChildWait::kFailed;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result = ChildWait::kEnded;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (fd_readable(stop_fd)) {
      result = ChildWait::kStopped;
      break;
    }
    int wait_ms = pidfd.valid() ? -1 : 100;
    if (deadline >= 0) {
      int64_t left = deadline - now_ms();
      if (left <= 0) {
        result = ChildWait::kStopped;
        break;
      }
      if (wait_ms < 0 || left < wait_ms) wait_ms = static_cast<int>(left);
    }
    pollfd p[2] = {{pidfd.get(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    poll(p, 2, wait_ms);
  }
  return result;
}

bool end_child(int pid, int& status) {
  // A stopped child could not act on the signal.
  kill(pid, SIGCONT);
  return wait_child(pid, status, -1, kEndGraceMs) == ChildWait::kEnded;
}

int run_program(const std::string& program, const std::map<std::string, std::string>& env,
                const WaitStop& stop) {
  if (program.empty()) return -1;
  ExecPlan plan = plan_exec({program}, env);
  const pid_t terminal_group = tcgetpgrp(STDIN_FILENO);

  // The child reports a failed exec through a close-on-exec pipe.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  Fd from_child(fds[0]), to_parent(fds[1]);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    from_child.reset();
    int err = exec_plan(plan);
    ssize_t ignored = write(to_parent.get(), &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  to_parent.reset();
  int child_err = 0;
  ssize_t n;
  do n = read(from_child.get(), &child_err, sizeof child_err);
  while (n < 0 && errno == EINTR);
  from_child.reset();
  int status = 0;
  const ChildWait waited = wait_child(pid, status, stop.fd);
  if (waited == ChildWait::kStopped) {
    if (stop.before_end) stop.before_end();
    hang_up(pid, terminal_group);
    if (end_child(pid, status)) take_terminal_back(terminal_group);
    return kProgramStopped;
  }
  if (waited != ChildWait::kEnded) return -1;
  take_terminal_back(terminal_group);
  if (n > 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace dv::platform
