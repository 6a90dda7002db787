// Everything the logic gets from the host, in one place: drives and files,
// the clock, free memory, the environment, the process (exit and plain
// streams), the console device and the shell.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/drives.h"
#include "platform/env.h"
#include "platform/faults.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace dv::platform {

struct Platform {
  Platform() { drives.set_faults(&files); }
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Drives drives;
  Clock clock;
  Memory memory;
  FileFaults files;  // the file layer's test seam
  Environment env;
  Process process;
  ConsoleDevice* device = nullptr;  // not owned
};

// What a wait for a child watches besides the child: a descriptor that
// becomes readable when the program must end (-1: none), and what to do
// then while the child still runs.
struct WaitStop {
  int fd = -1;
  std::function<void()> before_end;
};
// run_program's result when the wait was stopped.
constexpr int kProgramStopped = -2;

// Runs a program (the command processor) with the environment given and
// waits for it. Returns its exit status, or -1 when it could not be started.
// When stop.fd becomes readable first: stop.before_end runs, the program
// gets SIGHUP (as from a terminal that has gone) and a short while to end,
// after which it is left to finish on its own; kProgramStopped.
int run_program(const std::string& program, const std::map<std::string, std::string>& env,
                const WaitStop& stop = {});
// Where a program is looked for: itself when the name holds a slash, else
// each directory of the PATH of `env` in turn.
std::vector<std::string> program_candidates(const std::string& program,
                                            const std::map<std::string, std::string>& env);

// Everything a child needs to start a program, built before fork so that
// the child makes only async-signal-safe calls. The pointer vectors point
// into the string vectors, whose buffers survive a move of the plan.
struct ExecPlan {
  std::vector<std::string> args, env_strings, paths;
  std::vector<char*> argv, envp;
};
ExecPlan plan_exec(std::vector<std::string> args, const std::map<std::string, std::string>& env);
// In the child: tries each candidate path in turn; returns the errno worth
// reporting (ENOENT only when no candidate existed).
int exec_plan(ExecPlan& plan);
// Waits for the child through interruptions until it ends (its `status`
// set), or until stop_fd (when >= 0) becomes readable, or timeout_ms (when
// >= 0) has passed.
enum class ChildWait { kEnded, kStopped, kFailed };
ChildWait wait_child(int pid, int& status, int stop_fd = -1, int timeout_ms = -1);
// A child that was told to end gets a short while to do so (true when it
// did), then is left to finish on its own.
bool end_child(int pid, int& status);
// True when fd is valid and has something to read (a wake descriptor).
bool fd_readable(int fd);

}  // namespace dv::platform
