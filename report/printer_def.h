// The printer definition file: its value lines turned into bytes, and the
// reading of the whole file into the program's PrinterDef.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"

namespace dv {

// The bytes of one value line (without a continuation backslash), appended
// to `bytes`. On a malformed token or a value above 255 returns false with
// `bad` the position of the character where it was found.
bool parse_def_line(std::string_view line, std::string& bytes, size_t& bad);

// 0 when a definition is loaded. With `ask_again` clear a loaded definition
// is kept without a question; otherwise the file name is asked and the
// file read. 1 after Escape or any fault (the message shown).
int read_printer_def(Context& ctx, bool ask_again);
// Reads the definition from `name` without asking: 0, or 1 after the
// message.
int load_printer_def(Context& ctx, const std::string& name);

}  // namespace dv
