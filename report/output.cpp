// Report destinations and their writers.
#include "report/output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/keyboard.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/printer.h"
#include "report/postscript.h"

namespace dv {

namespace {

// Takes a report from the choice of destination to its close. open_output asks the user and fills
// an OutputTarget; the out_ functions then send text to the console, to the PostScript writer, or
// as plain text to the printer buffer or the file. Printer text gathers in `printed` and goes to
// the printer in close_output, so a target that was opened must also be closed. Failed writes just
// set `error`, which output_failed shows and close_output returns; a key press is likewise noted
// by poll_output and asked about later by abort_confirmed.
constexpr const char* kPorts[] = {"PRN", "LPT1", "LPT2", "LPT3", "EPT"};
// Page length for export. A longer export does reach the listing loop's page break, but with
// headers off start_page prints nothing there.
constexpr int kExportLines = 63000;
constexpr int kFileNameLen = 57;
// Must stay equal to kContinuation in report/listing.h, the mark that listing entries carry.
constexpr char kLineBreak = 0x01;

void say(Context& ctx, std::initializer_list<std::string_view> texts) {
  scr_say(ctx.con, ctx.con.scr.dos_prompts != 0, texts);
}

// n blanks handed to `put` in runs of a fixed text.
template <typename Put>
void blank_runs(int n, Put put) {
  static constexpr std::string_view kBlanks = "                                ";
  // substr cuts the last run to what is left; n of zero or less puts nothing.
  for (; n > 0; n -= static_cast<int>(kBlanks.size()))
    put(kBlanks.substr(0, static_cast<size_t>(n)));
}

}  // namespace

// On the DOS method a control byte goes out as '?'.
void show_outside_text(Console& con, std::string_view text) {
  // scr_field takes a C string, which a NUL would end early, so the text is split at each NUL:
  // "ab", NUL, "c" goes out as "ab", '?', "c".
  while (!text.empty()) {
    size_t nul = text.find('\0');
    std::string_view run = text.substr(0, nul);
    if (!run.empty()) scr_field(con, static_cast<int>(run.size()), std::string(run).c_str());
    if (nul == std::string_view::npos) break;
    scr_putc(con, '?');
    text.remove_prefix(nul + 1);
  }
}

namespace {

// Returns the letter chosen, or 0 after Escape. An 'E' where export is not offered asks again.
int choose_destination(Context& ctx, int flags) {
  if (flags & kForceScreen) return 'S';
  const bool with_export = flags & kExportAllowed;
  for (;;) {
    say(ctx, {with_export ? "Output to Printer, Screen, Disk or Export (P/S/D/E)? "
                          : "Output to Printer, Screen or Disk (P/S/D)? "});
    int k = get_key_answer(ctx.con, 0xFF);
    if (k == kKeyEscape) return 0;
    if (k == 'P' || k == 'S' || k == 'D' || (k == 'E' && with_export)) return k;
  }
}

// The disk file name, asked until it is usable; false after Escape.
bool ask_output_file(Context& ctx, std::string& name) {
  Console& con = ctx.con;
  for (;;) {
    say(ctx, {"\vEnter disk file name: "});
    std::optional<std::string> answer = getname(con, kFileNameLen, true, "");
    // Tested before the answer, so that an Escape that brings no name leaves the loop instead of
    // asking again.
    if (con.prm.esc_aborted) return false;
    if (!answer) continue;
    name = *answer;
    if (confirm_overwrite(con, name) == 0) return true;
  }
}

}  // namespace

void OutputTarget::write(std::string_view text) {
  // Reports are text: a line ends with CR LF, on paper and on disk alike.
  while (!text.empty()) {
    size_t end = text.find('\n');
    // The run takes its line feed along so that remove_prefix drops both; the feed is then cut off
    // and sent as CR LF.
    std::string_view run = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(run.size());
    bool line_end = end != std::string_view::npos;
    if (line_end) run.remove_suffix(1);
    if (destination == 'P') {
      printed += run;
      if (line_end) printed += "\r\n";
    } else if (file.is_open()) {
      // The error stays set while later runs are still tried; callers find it through
      // output_failed.
      if ((!run.empty() && file.write(run) != platform::kOk) ||
          (line_end && file.write("\r\n") != platform::kOk))
        error = true;
    }
  }
}

// No line end is translated here, so a line feed inside a printer control string goes out as it
// is.
void OutputTarget::write_raw(std::string_view bytes) {
  if (destination == 'P')
    printed += bytes;
  else if (file.is_open() && !bytes.empty() && file.write(bytes) != platform::kOk)
    error = true;
}

int open_output(Context& ctx, OutputTarget& out, int flags) {
  const Settings& set = ctx.set;
  Console& con = ctx.con;
  // Clears whatever an earlier report left in the target, its error and collected text included.
  out = OutputTarget{};
  out.lines_per_page = set.paper_length - set.top_margin - set.bottom_margin;
  out.line_width = set.paper_width;
  out.left_margin = set.left_margin;
  out.wrap_indent = con.wrap_indent;

  int d = choose_destination(ctx, flags);
  if (d == 0) return 1;
  out.destination = static_cast<char>(d);
  if (d == 'S') {
    out.screen = true;
    out.left_margin = 0;
    // Without kScreenPages, as for labels, the screen keeps the paper's page length and width.
    if (flags & kScreenPages) {
      // Leaves the last row free, the one abort_confirmed uses for its question: 25 rows give 24
      // lines.
      out.lines_per_page = con.scr.rows - 1;
      out.line_width = con.scr.columns - 1;
    }
    return 0;
  }
  if (d == 'P') {
    // A port setting outside 0 to 4 falls back to PRN.
    out.name = kPorts[set.printer_port >= 0 && set.printer_port < 5 ? set.printer_port : 0];
    out.postscript = set.use_postscript != 0;
  }
  if (d == 'E') {
    out.exporting = true;
    out.headers = false;
    out.left_margin = 0;
    out.lines_per_page = kExportLines;
    say(ctx, {"Enter character to use as field separator (comma, space, tab, etc): "});
    int k = get_key_answer(con, 0xFF);
    if (k == kKeyEscape) return 1;
    out.separator = static_cast<char>(k);
    say(ctx, {"Put quotes around all strings? "});
    out.quote_all = ask_yes_no(con, 0) == 1;
  }
  if (d == 'D' || d == 'E') {
    if (!ask_output_file(ctx, out.name)) return 1;
  }
  if (d == 'D') {
    out.postscript = set.use_postscript != 0 && set.ps_disk != 0;
    say(ctx, {"Do you want headers in disk file? (Y/N) "});
    out.headers = ask_yes_no(con, 1) == 1;
    if (out.left_margin != 0) {
      say(ctx, {"Do you want left margin allowance in disk file? (Y/N) "});
      if (ask_yes_no(con, out.headers ? 1 : 0) == 0) out.left_margin = 0;
    }
  }
  // Done once the margin is final, since the answers above may set it to 0: width 80 with margin 5
  // leaves 75 for text.
  out.line_width -= out.left_margin;
  if (d == 'D' || d == 'E') {
    if (check_drive(con, out.name)) return 1;
    if (out.file.open(ctx.os.drives, out.name, platform::OpenMode::kWrite) != platform::kOk) {
      char text[128];
      std::snprintf(text, sizeof text, "Unable to open %s for output", out.name.c_str());
      scr_message(con, text, 0);
      return 1;
    }
    // Set only after the open succeeded; close_output clears it when the report is finished.
    con.unfinished_file = out.name;
  }
  // Comes after the open, because the prologue is already output.
  if (out.postscript) ps_prologue(ctx, out);
  out.abort_request = false;
  return 0;
}

void out_char(Context& ctx, OutputTarget& out, char c) {
  out_text(ctx, out, std::string_view(&c, 1));
}

void out_text(Context& ctx, OutputTarget& out, std::string_view text) {
  // PostScript gets the text whole, line breaks included; the loop below splits it for the other
  // destinations.
  if (out.postscript && !out.screen) {
    ps_text(ctx, out, text);
    return;
  }
  while (!text.empty()) {
    size_t mark = text.find(kLineBreak);
    std::string_view run = text.substr(0, mark);
    if (out.screen)
      show_outside_text(ctx.con, run);
    else
      out.write(run);
    if (mark == std::string_view::npos) break;
    out_newline(ctx, out);
    // With a wrap indent of 4 and a margin of 5, the continuation starts after 9 blanks.
    out_blanks(ctx, out, out.wrap_indent + out.left_margin);
    text.remove_prefix(mark + 1);
  }
}

void out_newline(Context& ctx, OutputTarget& out) {
  if (out.screen)
    scr_newline(ctx.con);
  else if (out.postscript)
    ps_char(ctx, out, '\n');
  else
    out.write("\n");
}

void out_blanks(Context& ctx, OutputTarget& out, int n) {
  if (n <= 0) return;
  if (out.screen || out.postscript) {
    std::string blanks(static_cast<size_t>(n), ' ');
    if (out.screen)
      scr_field(ctx.con, n, blanks.c_str());
    else
      ps_text(ctx, out, blanks);
    return;
  }
  // The left margin comes before every line on paper: no allocation.
  blank_runs(n, [&](std::string_view run) { out.write(run); });
}

// Prints margin, text and line end in one call. The plain path must give the same bytes as
// out_blanks, out_text and out_newline together, so a change to one belongs in the other.
void out_line(Context& ctx, OutputTarget& out, std::string_view text) {
  if (out.screen || out.postscript) {
    out_blanks(ctx, out, out.left_margin);
    out_text(ctx, out, text);
    out_newline(ctx, out);
    return;
  }
  // The bytes write() would send: a line feed becomes CR LF, a line break
  // CR LF and the wrap indentation plus the left margin. A disk file takes
  // them straight into its buffer.
  const bool to_file = out.destination != 'P';
  if (to_file && !out.file.is_open()) return;
  auto put = [&](std::string_view bytes) {
    if (!to_file)
      out.printed += bytes;
    else if (!bytes.empty() && out.file.write(bytes) != platform::kOk)
      out.error = true;
  };
  auto blanks = [&](int n) { blank_runs(n, put); };
  blanks(out.left_margin);
  const int indent = out.wrap_indent + out.left_margin;
  for (;;) {
    if (text.empty()) break;
    const void* mark = std::memchr(text.data(), kLineBreak, text.size());
    const size_t upto =
        mark ? static_cast<size_t>(static_cast<const char*>(mark) - text.data()) : text.size();
    // Searched only up to the line break, so `cut` is the nearer of the two. "a", line feed, "b",
    // line break, "c" is cut at 1 for the feed, then at 1 again for the break, and only the second
    // cut adds the indentation.
    const void* feed = upto ? std::memchr(text.data(), '\n', upto) : nullptr;
    const size_t cut =
        feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : upto;
    put(text.substr(0, cut));
    // Must come before text[cut] is read: here no mark was found and `cut` is one past the last
    // byte.
    if (cut == text.size()) break;
    put("\r\n");
    if (text[cut] == kLineBreak) blanks(indent);
    text.remove_prefix(cut + 1);
  }
  put("\r\n");
}

void poll_output(Context& ctx, OutputTarget& out) {
  if (poll_keyboard(ctx.con)) out.abort_request = true;
  if (ctx.con.kbd.user_break) {
    // Cleared once noted, so that one break makes one request.
    ctx.con.kbd.user_break = 0;
    out.abort_request = true;
  }
}

bool abort_confirmed(Context& ctx, OutputTarget& out) {
  if (!out.abort_request) return false;
  // Cleared before asking, so after a "no" the report runs on until a new request comes.
  out.abort_request = false;
  Console& con = ctx.con;
  if (!out.screen) {
    if (con.scr.col() != 0) scr_newline(con);
    say(ctx, {"Abort printing (Y/N)? "});
    return ask_yes_no(con, -1) == 1;
  }
  // On the screen the question borrows the last row and gives it back, so
  // the page being shown neither scrolls nor keeps the question.
  const int col = con.scr.col(), row = con.scr.row();
  scr_goto(con, 0, con.scr.rows - 1);
  say(ctx, {"Abort printing (Y/N)? "});
  int answer = 0;
  // Only Y or N, in either case, ends the loop; any other key, Escape too, just sounds the alert.
  while (answer != 'Y' && answer != 'N') {
    answer = get_key(con);
    if (answer >= 'a' && answer <= 'z') answer -= 'a' - 'A';
    if (answer != 'Y' && answer != 'N') scr_alert(con);
  }
  scr_goto(con, 0, con.scr.rows - 1);
  scr_clear_eol(con);
  scr_goto(con, col, row);
  return answer == 'Y';
}

bool output_failed(Context& ctx, OutputTarget& out) {
  // The error is not cleared, so every further call shows the message again; callers stop at the
  // first.
  if (!out.error) return false;
  scr_message(ctx.con, "Output error (full disk?)", 0);
  return true;
}

int close_output(Context& ctx, OutputTarget& out) {
  // The order matters: the trailer must be written before the text is printed or the file closed,
  // and `format` read before the PostScript flag is cleared.
  int rc = platform::kOk;
  // Every report that printed PostScript ends its program here, once.
  if (out.postscript && out.destination != 0) ps_trailer(ctx, out);
  const auto format =
      out.postscript ? platform::PrintFormat::kPostScript : platform::PrintFormat::kText;
  out.postscript = false;
  if (out.destination == 'P') {
    platform::ConsoleDevice* dev = ctx.os.device;
    // Without a console device, -1 is passed in place of a descriptor.
    rc = platform::print_text(ctx.os.env, out.name, out.printed, format,
                              dev ? dev->termination_wake_fd() : -1);
    out.printed.clear();
  } else if (out.file.is_open()) {
    rc = out.file.close();
  }
  // A termination that stopped the print command ends the program here;
  // the file of a report closed whole stays.
  if (out.destination == 'P') end_if_terminating(ctx.con);
  ctx.con.unfinished_file.clear();
  bool failed = out.error;
  // Marks the target closed: a second call prints nothing and adds no trailer.
  out.destination = 0;
  // An error from an earlier write returns 1 without a message here, as output_failed shows that
  // one; only a failure of the print or close itself is reported below.
  if (rc == platform::kOk || failed) return failed ? 1 : 0;
  scr_message(ctx.con, "Output error (full disk?)", 0);
  return 1;
}

void ready_printer(Console& con) {
  scr_message(con, "Ready printer", kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  // Holds the program until a key is pressed; the message row is then wiped.
  get_key(con);
  scr_goto(con, 0, con.scr.rows - 1);
  scr_clear_eol(con);
}

}  // namespace dv
