// Everything the logic gets from the host, in one place: drives and files,
// the clock, free memory, the environment, the process (exit and plain
// streams), the console device and the shell.
#pragma once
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

// Runs a program (the command processor) with the environment given and
// waits for it. Returns its exit status, or -1 when it could not be started.
int run_program(const std::string& program, const std::map<std::string, std::string>& env);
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
// Waits for the child through interruptions; false when waitpid fails.
bool wait_child(int pid, int& status);

}  // namespace dv::platform
