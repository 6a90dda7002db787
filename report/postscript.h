// PostScript output: reports stay plain text and every character of it is
// wrapped here into a small program of one shown string per line.
#pragma once
#include <string_view>

#include "core/context.h"
#include "report/output.h"

namespace dv {

// The prologue; the output is then inside an open string.
void ps_prologue(Context& ctx, OutputTarget& out);
// One character of report text: line feed, form feed and the listing line
// break (1) end the string and move down; other control bytes and bytes
// above 127 become '?'.
void ps_char(Context& ctx, OutputTarget& out, unsigned char c);
void ps_text(Context& ctx, OutputTarget& out, std::string_view text);
// Shows the last string and prints the page when anything was drawn.
void ps_trailer(Context& ctx, OutputTarget& out);
// Printer definition strings: a box piece drawn by its own PostScript (or
// the bytes as they are without PostScript), and the cover page advance.
void ps_raw_block(Context& ctx, OutputTarget& out, std::string_view bytes);
void ps_page_advance(Context& ctx, OutputTarget& out, std::string_view bytes);

}  // namespace dv
