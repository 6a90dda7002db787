// Line readers and the line writer shared by every text and database file.
#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

namespace dv {

// Reads characters up to a line feed, keeping at most size - 1 of them in
// `out`. When `size` characters came without a line feed, the last of them
// is dropped (it held the terminator) and the rest of the line is left for
// the next call. With `strip`, bit 7 of every character is
// cleared. Returns true when a line was read; false at end of file (`out`
// then holds what was read before the end).
bool read_text_line(platform::DosFile& f, std::string& out, size_t size, bool strip = false);
// The same, with each TAB replaced by blanks up to the next multiple of 8.
bool read_text_line_tabs(platform::DosFile& f, std::string& out, size_t size, bool strip = false);
// Writes the text and a line feed: 0, or -1 on a write error.
int write_text_line(platform::DosFile& f, std::string_view text);

}  // namespace dv
