// The main program's menus: the main menu loop and the size-limits menu run
// from start-up.
#pragma once
#include "core/context.h"

namespace dv {

// Runs the main menu for ever; returns only if the program ends inside it
// through a path that returns (it normally ends through program_exit).
void run_main_menu(Context& ctx);
// Runs the "Database size limits" menu once (start-up with too little memory).
void run_size_limits_menu(Context& ctx);

}  // namespace dv
