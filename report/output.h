// Report destinations: the questions that choose the printer, the screen, a
// disk file or an export file, the page geometry the listings obey, the
// writers that send text there, and the keyboard poll while output runs.
#pragma once
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/context.h"
#include "platform/files.h"

namespace dv {

// The one open report destination, from open_output to close_output. Text
// for a printer is collected and handed to the print command at the close.
struct OutputTarget : OutputSink {
  char destination = 0;  // 'P', 'S', 'D' or 'E'
  bool screen = false;   // text goes to the screen
  int lines_per_page = 0;
  int line_width = 0;
  int left_margin = 0;
  bool headers = true;     // page headers and column titles
  bool exporting = false;  // delimited lines instead of listing lines
  char separator = ',';
  bool quote_all = false;   // every string between double quotes
  bool postscript = false;  // text goes through the PostScript writer
  bool abort_request = false;
  bool error = false;   // a write failed
  int wrap_indent = 0;  // blanks after a line break inside a text
  std::string name;     // the file or the printer device
  platform::DosFile file;
  std::string printed;  // what a printer is sent at the close

  void write(std::string_view text) override;
  // Bytes as they are, line feeds included: printer control strings.
  void write_raw(std::string_view bytes);
};

// Flags of open_output.
enum OutputFlags : int { kForceScreen = 1, kScreenPages = 2, kExportAllowed = 4 };

// Asks for the destination (unless forced to the screen), opens it and sets
// the page. 0 when open; 1 after Escape or when it could not be opened.
int open_output(Context& ctx, OutputTarget& out, int flags);

// The writers. A byte 1 inside a text is a line break followed by the wrap
// indentation and the left margin. On the screen every other byte shows as
// a character, never as a terminal command.
void out_char(Context& ctx, OutputTarget& out, char c);
void out_text(Context& ctx, OutputTarget& out, std::string_view text);
void out_newline(Context& ctx, OutputTarget& out);
void out_blanks(Context& ctx, OutputTarget& out, int n);
// The left margin, the text and a new line, as the three writers above
// give them; on paper and disk the line goes out in one piece.
void out_line(Context& ctx, OutputTarget& out, std::string_view text);

// Called after every printed line: Ctrl-S pauses, Ctrl-C (or a break from
// outside) sets the abort request; other keys are kept for the next prompt.
void poll_output(Context& ctx, OutputTarget& out);
// Asked before each entry once an abort was requested: "Abort printing
// (Y/N)? ". True when the listing is to end.
bool abort_confirmed(Context& ctx, OutputTarget& out);
// After a line: on a failed write shows "Output error (full disk?)" and
// returns true; the listing then ends.
bool output_failed(Context& ctx, OutputTarget& out);
// Closes the destination; a printer's text goes to the print command now.
// 0, or 1 after "Output error (full disk?)".
int close_output(Context& ctx, OutputTarget& out);

// Outside text (names, comments, definition lines) on the screen: every
// byte a character cell, never a terminal command.
void show_outside_text(Console& con, std::string_view text);

// "Ready printer" on the last row, a key, and the row erased.
void ready_printer(Console& con);

}  // namespace dv
