// Timing helpers of the benchmarks: one body timed in milliseconds, the
// median of a series, paired runs of ours against theirs, and the other
// program started directly (no shell, whose start-up is no part of it).
#pragma once
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace dv::bench {

inline double ms(const std::function<void()>& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of paired runs: each run times ours and then theirs, so that a
// burst of load on the machine falls on both sides of one ratio.
struct Paired {
  double ours, theirs, ratio;
  int runs;
};

// `setup` (untimed) readies each run of ours, e.g. removes its output files.
inline Paired paired_runs(int runs, const std::function<void()>& ours, const std::function<void()>& theirs,
                          const std::function<void()>& setup = {}) {
  std::vector<double> a, b, r;
  for (int k = 0; k < runs; ++k) {
    if (setup) setup();
    a.push_back(ms(ours));
    b.push_back(ms(theirs));
    r.push_back(a.back() / b.back());
  }
  return {median(a), median(b), median(r), runs};
}

// Runs `argv` in the C locale with its standard output thrown away; true
// when it exits with 0.
inline bool run_quiet(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  static char c_locale[] = "LC_ALL=C";
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.push_back(*e);
  env.push_back(c_locale);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dv::bench
