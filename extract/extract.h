// Content extraction: the extraction table routes a file just indexed, by
// its extension, to the reader of its archive or picture format.
#pragma once
#include <string>

#include "core/context.h"

namespace dv {

// Offers the file entry just committed at `file_index`, found on the disk at
// `dos_path`, to the extraction table. Returns 0, or 1 when indexing must
// stop (the abort flag is set then).
int extract_contents(Context& ctx, int file_index, const std::string& dos_path);

}  // namespace dv
