// dvmerge: joins two database files into a third without loading them: the
// records of the first input, then those of the second with their indices
// shifted, in the standard variant when the totals fit and the large one
// otherwise; optional common categories for files without one, and a check
// for disk names that occur in both.
#pragma once
#include <string>
#include <vector>

#include "core/context.h"

namespace dv {

// args: [configuration [input1 [input2 [output [category1 [category2]]]]]];
// a category "-" means none. Exit status 0 after the merge or when the user
// stopped, 1 after an error or a refused input.
int dvmerge_run(Context& ctx, const std::vector<std::string>& args);

}  // namespace dv
