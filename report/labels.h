// Disk labels in cells several across, and what labels and covers share:
// the two lines that describe a disk, text fit for a fixed cell, and the
// printer definition's control strings.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"
#include "report/output.h"

namespace dv {

// Command 12: labels for the chosen disks. 0 when done, 1 when aborted or
// failed.
int print_labels(Context& ctx);

// A control string of the printer definition: its bytes to the printer or
// the file (shown as text by the PostScript writer when that is on). The
// screen never gets it.
void send_printer_string(Context& ctx, OutputTarget& out, std::string_view bytes);

// "%11s  %ldK, %ldK free" style line of a disk (sizes in thousands of
// bytes); `format` takes the name and the two sizes.
std::string disk_size_line(const DiskEntry& d, const char* format);
// The date indexed, "  %d files" and, with subdirectories, ",  %d subdirs".
std::string disk_date_line(const Settings& set, const DiskEntry& d);
// Outside text cut or padded to `width`, control bytes shown as '?' so
// that they can neither break a cell nor command a printer.
std::string cell_text(std::string_view text, int width);

}  // namespace dv
