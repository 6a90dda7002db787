// Content extraction: the extraction table routes a file just indexed, by
// its extension, to the reader of its archive or picture format.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/context.h"
#include "platform/dirsearch.h"

namespace dv {

// The rows the extended edition adds behind the standard table: today's
// archives (read through libarchive), the ZIP-based formats named by their
// own extensions (our ZIP reader) and today's pictures.
constexpr int kExtendedRows = 21;

// What the extended edition asks of extraction, as plain data. The default
// is the standard edition: no extended row, no conversion, no long names.
struct ExtractOptions {
  bool extended = false;
  // Members whose stored name is a path or a long name get that whole name
  // as their comment (when they have none of their own).
  bool long_names = false;
  // The setting of each extended row (0 off, 1 members, 2 only comments
  // where the reader has comments); all on by default once `extended`.
  std::array<uint8_t, kExtendedRows> rows = [] {
    std::array<uint8_t, kExtendedRows> r{};
    r.fill(1);
    return r;
  }();
  // A compressed archive must be read through to be listed: past this many
  // bytes read it is left, with a message, keeping what was listed; 0 for
  // no bound.
  uint64_t read_bound = ExtendedSettings{}.read_bound;
};

// Offers the file entry just committed (the entry at file_count - 1) to the
// extraction table. `search_spec` is the directory's search pattern,
// ending in "*.*"; `file_name` is the name as the directory search gave it
// ("NAME.EXT"). The first row whose setting is not 0 and whose pattern
// matches the extension reads the file. The walk stops only through the
// abort flag (ctx.idx.abort). `found`, when given, is the search's entry of
// the file, through which it is opened. `opts` null: the options of the
// program state (extract_options). `long_name` (UTF-8, "" when none: the
// search's, when `found` has one) is the name the 8.3 name was made from:
// the extended rows for two-dot and cut extensions (".tar.gz", ".docx")
// match on it.
void extract_contents(Context& ctx, const std::string& search_spec, const std::string& file_name,
                      const platform::FindData* found = nullptr,
                      const ExtractOptions* opts = nullptr, std::string_view long_name = {});

// The extraction options of the program state: the edition and the
// extended edition's settings.
ExtractOptions extract_options(const Context& ctx);

// The row of the extraction table that would read `file_name`, or -1.
// Rows kExtractRows.. are the extended rows (with `opts.extended` only).
int extract_row_for(const Context& ctx, std::string_view file_name, const ExtractOptions& opts = {},
                    std::string_view long_name = {});

// The extension pattern of a row of the extraction table (0..15), whether
// extraction is on for it or not.
constexpr int kExtractRows = 16;
std::string_view extract_pattern(int row);

// The name of an extended row (0..kExtendedRows-1) as a menu shows it:
// "TAR.GZ", "DOCX", "PNG"; and whether its reader has an "Only comments"
// choice (the ZIP-based rows).
std::string_view extended_row_name(int row);
bool extended_row_has_comments(int row);

}  // namespace dv
