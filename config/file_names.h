// The file names every program starts from, and the command-line rule for
// replacing one.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"

namespace dv {

// cnf_file_name and db_file_name from DVXICNF and DVXIDIR, completed from
// the current directory and "DIRVAULT.CNF" / "DIRVAULT.DIR". Returns the
// current directory ending in a backslash; empty (after "Unable to
// determine current working directory") when it is unknown.
std::string default_file_names(Context& ctx);

// A command-line argument for a name: one beginning with "*" keeps the
// name, any other replaces it, completed from it.
void apply_name_argument(std::string& name, std::string_view arg);

}  // namespace dv
