// dirvault from the shell: find, search and list volumes without the
// terminal screen, the answer on standard output, for scripts and pipes.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dv {

// Exit statuses of the command-line modes (--index: all indexed, some
// disk not indexed, nothing done).
enum ShellStatus : int { kShellFound = 0, kShellNothing = 1, kShellError = 2 };

// True when the arguments ask for a command-line mode: the first one is an
// option ("--find", "--search", "--volumes", "--db", "--csv", "--sort",
// "--extended", or any other "--" word, which is then a usage error).
bool is_shell_mode(const std::vector<std::string>& args);

// Runs the command-line mode on the platform's drives: reads the
// configuration and the database as the full-screen program does at
// start-up (nothing is written back), prints the found files or the disks
// and returns the exit status. The platform's console device is replaced by
// one that shows nothing while it runs; the loader's messages go to
// standard error as one line. With ShellEnd::kExit (the real program) the
// process ends there with the status, the program state left to the exit.
// `extended` (or "--extended" among the options) runs it in the extended
// edition.
enum class ShellEnd { kReturn, kExit };
int shell_main(platform::Platform& os, const std::vector<std::string>& args,
               ShellEnd end = ShellEnd::kReturn, bool extended = false);

}  // namespace dv
