// Timing of the benchmarks, in one place: whole processes started directly
// (no shell, whose start-up is no part of them), each run of a series
// timing every command once in rotating order, so that a burst of load on
// the machine falls on both sides of a ratio; medians of the times and of
// the per-run ratios. bench/pair_runs.cpp is the command line over it that
// the scripts use.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace dv::bench {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One command of a series and how it is started.
struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::string input;       // bytes for standard input, kept open until the exit ("" : /dev/null)
  std::string output;      // file for standard output ("": /dev/null)
  std::string cwd;         // directory to start in ("": ours)
  std::string timed_from;  // a file: time from its first opening, not from the start
  std::string makes;       // a file the run must leave (its job's output)
};

struct RunResult {
  bool ok = false;
  double ms = 0;
  double peak_mb = 0;  // resident memory of the process at its largest
  std::string why;
};

// Runs `c` in the C locale, waiting at most `timeout_s` seconds.
inline RunResult run_command(const Command& c, int timeout_s = 300) {
  RunResult r;
  std::vector<char*> args;
  for (const std::string& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  static char c_locale[] = "LC_ALL=C";
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.push_back(*e);
  env.push_back(c_locale);
  env.push_back(nullptr);

  // The file whose opening starts the clock: watched before the start.
  int watch = -1;
  if (!c.timed_from.empty()) {
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::string path =
        (c.cwd.empty() || c.timed_from[0] == '/') ? c.timed_from : c.cwd + "/" + c.timed_from;
    if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0) {
      r.why = "cannot watch " + path;
      if (watch >= 0) close(watch);
      return r;
    }
  }
  int in_pipe[2] = {-1, -1};
  if (!c.input.empty() && pipe2(in_pipe, O_CLOEXEC) != 0) return r.why = "pipe", r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_pipe[0] >= 0)
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, c.output.empty() ? "/dev/null" : c.output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error is kept for the message of a run that fails, not shown.
  char errors[] = "/tmp/pair_runs-XXXXXX";
  const int err_fd = mkstemp(errors);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());

  pid_t pid = 0;
  const Clock::time_point t0 = Clock::now();
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  if (rc != 0) {
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    if (watch >= 0) close(watch);
    if (err_fd >= 0) {
      close(err_fd);
      unlink(errors);
    }
    r.why = "cannot start " + c.argv[0];
    return r;
  }
  // Keys fit in the pipe's buffer; the write end stays open until the exit,
  // since input that ends would end a program that waits for keys. With
  // `timed_from` they are typed once the program opens that file: keys
  // typed during a banner's hold go to the keyboard's small buffer, and
  // those past its end are lost, as on the real machine.
  auto type_keys = [&] {
    if (in_pipe[1] >= 0 &&
        write(in_pipe[1], c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size()))
      r.why = "keys not written";
  };
  if (watch < 0) type_keys();

  std::optional<Clock::time_point> opened;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const Clock::time_point deadline = t0 + std::chrono::seconds(timeout_s);
  bool exited = false;
  while (!exited) {
    pollfd fds[2] = {{pidfd, POLLIN, 0}, {watch, POLLIN, 0}};
    const int n = poll(fds, watch >= 0 && !opened ? 2 : 1, 100);
    if (n > 0 && watch >= 0 && !opened && (fds[1].revents & POLLIN)) {
      opened = Clock::now();
      type_keys();
    }
    if (pidfd < 0 || (n > 0 && (fds[0].revents & POLLIN))) exited = true;
    if (!exited && Clock::now() > deadline) {
      kill(pid, SIGKILL);
      r.why = "timed out";
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const Clock::time_point t1 = Clock::now();
  if (pidfd >= 0) close(pidfd);
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  if (watch >= 0) close(watch);
  if (watch >= 0 && !opened && r.why.empty()) r.why = c.timed_from + " was never opened";
  r.ms = ms_between(opened.value_or(t0), t1);
  r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // grep's 1 (nothing found) and our shell modes' 1 are answers, not faults.
  const bool answered = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  if (!answered && r.why.empty())
    r.why = c.label + " failed (status " + std::to_string(status) + ")";
  const auto in_cwd = [&](const std::string& f) {
    return c.cwd.empty() || f[0] == '/' ? f : c.cwd + "/" + f;
  };
  if (!c.makes.empty() && access(in_cwd(c.makes).c_str(), F_OK) != 0 && r.why.empty())
    r.why = c.label + " left no " + c.makes;
  if (err_fd >= 0) {
    if (!r.why.empty()) {
      char text[2048];
      const ssize_t n = pread(err_fd, text, sizeof text, 0);
      if (n > 0) r.why += ": " + std::string(text, static_cast<size_t>(n));
    }
    close(err_fd);
    unlink(errors);
  }
  r.ok = r.why.empty();
  return r;
}

// A series: `runs` runs, each timing every command once, starting with
// command k % n in run k; `before` (untimed) readies each command's run,
// e.g. removes the output files of the last one. times[i] are command i's
// times; ratios[j] the per-run ratios of command 0 over command j + 1.
struct Series {
  std::vector<std::vector<double>> times;
  std::vector<std::vector<double>> ratios;
  double peak_mb = 0;  // of command 0
  std::string why;     // empty when every run went through
};

inline Series paired_series(const std::vector<Command>& cmds, int runs, int warmup,
                            const std::function<void()>& before = {}, int timeout_s = 300) {
  Series s;
  const size_t n = cmds.size();
  s.times.assign(n, {});
  s.ratios.assign(n > 0 ? n - 1 : 0, {});
  for (int k = -warmup; k < runs && s.why.empty(); ++k) {
    std::vector<double> t(n);
    for (size_t step = 0; step < n && s.why.empty(); ++step) {
      const size_t i = (static_cast<size_t>(k + warmup) + step) % n;
      if (before) before();
      const RunResult r = run_command(cmds[i], timeout_s);
      if (!r.ok) s.why = r.why;
      t[i] = r.ms;
      if (i == 0) s.peak_mb = std::max(s.peak_mb, r.peak_mb);
    }
    if (k < 0 || !s.why.empty()) continue;
    for (size_t i = 0; i < n; ++i) s.times[i].push_back(t[i]);
    for (size_t j = 1; j < n; ++j) s.ratios[j - 1].push_back(t[0] / t[j]);
  }
  return s;
}

// The 1-minute load average, for the figures of a shared machine.
inline double load_average() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

}  // namespace dv::bench
