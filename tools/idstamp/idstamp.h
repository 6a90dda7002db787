// idstamp: copies a database file and inserts the .ID entries it lacks, one
// before the first record of every disk and of every subdirectory that has
// records, and turns the old dummy entries into root .ID entries.
#pragma once
#include <string>
#include <vector>

#include "core/context.h"

namespace dv {

// args: [configuration [database]]. The exit status: 0 after the copy (or
// when the user stopped at a prompt), 1 after an error.
int idstamp_run(Context& ctx, const std::vector<std::string>& args);

}  // namespace dv
