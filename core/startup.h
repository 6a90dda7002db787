// The main program: start-up, the main menu loop and the ways out.
#pragma once
#include <string>
#include <vector>

#include "core/context.h"

namespace dv {

// The real program: sets up the terminal and the platform and runs.
int dirvault_main(int argc, char** argv);
// Start-up with a context that is already wired (tests call it); runs the
// main menu until the program ends through program_exit.
void run_dirvault(Context& ctx, const std::vector<std::string>& args);

void show_banner(Context& ctx);
void post_command_check(Context& ctx);
int quit_program(Context& ctx, bool quick);
int push_to_dos(Context& ctx);

}  // namespace dv
