// The main program: start-up, the main menu loop and the ways out.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"

namespace dv {

// The real program: sets up the terminal and the platform and runs.
int dirvault_main(int argc, char** argv);
// The edition the program runs: the extended one when `program` (argv[0])
// is named dirvaultx or the first argument is -x or --extended (which is
// then taken off `args`), else the standard one.
bool take_edition(std::string_view program, std::vector<std::string>& args);
// "--help" or "--version" as the first argument: prints the text to
// standard output and returns 0 (the program then ends without touching
// the terminal). -1 for any other command line.
int command_line_info(const platform::Process& process, const std::vector<std::string>& args);
// Start-up with a context that is already wired (tests call it), in the
// edition ctx.prog.extended says; runs the main menu until the program ends
// through program_exit. `args` are the command-line arguments after the
// program name and the edition: [configuration [database]].
void run_dirvault(Context& ctx, const std::vector<std::string>& args);

// The steps of run_dirvault, in order, for callers that need only a part.
// Sets the hooks through which the menus reach the routines below.
void install_startup_hooks(Context& ctx);
// DOS version, empty catalogue, display, banner (held 1-2 seconds) and the
// system-date check: a date before 1992 asks whether to go on, and No ends
// the program with exit status 1.
void start_screen(Context& ctx);
// cnf_file_name and db_file_name from the current directory, DVXICNF,
// DVXIDIR and the arguments; sets db_name_given for a second argument.
void build_file_names(Context& ctx, const std::vector<std::string>& args);

void show_banner(Context& ctx);
// Runs each time the main menu waits for a key: "No database loaded" once,
// the low-memory warning, and the user-break flag cleared.
void post_command_check(Context& ctx);
// Quit (quick = false) and quick quit: asks unless quick with nothing at
// risk; ends the program with status 0, or returns 0 when the user stays.
int quit_program(Context& ctx, bool quick);
// Runs the command processor (COMSPEC, else SHELL, else /bin/sh) and comes
// back to the program. 0 always; a failure to start it is reported.
int push_to_dos(Context& ctx);

}  // namespace dv
