// Content extraction: the extraction table routes a file just indexed, by
// its extension, to the reader of its archive or picture format.
#pragma once
#include <string>

#include "core/context.h"
#include "platform/dirsearch.h"

namespace dv {

// Offers the file entry just committed (the entry at file_count - 1) to the
// extraction table. `search_spec` is the directory's search pattern,
// ending in "*.*"; `file_name` is the name as the directory search gave it
// ("NAME.EXT"). The first row whose setting is not 0 and whose pattern
// matches the extension reads the file. The walk stops only through the
// abort flag (ctx.idx.abort). `found`, when given, is the search's entry of
// the file, through which it is opened.
void extract_contents(Context& ctx, const std::string& search_spec, const std::string& file_name,
                      const platform::FindData* found = nullptr);

// The row of the extraction table that would read `file_name`, or -1.
int extract_row_for(const Context& ctx, std::string_view file_name);

// The extension pattern of a row of the extraction table (0..15), whether
// extraction is on for it or not.
constexpr int kExtractRows = 16;
std::string_view extract_pattern(int row);

}  // namespace dv
