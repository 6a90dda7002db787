// The printer definition file: free comments up to a "----" line, then a
// title line and a value for the printer name, the label id and 20 fields.
#include "report/printer_def.h"

#include <cstdio>

#include "config/textline.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/output.h"

namespace dv {

namespace {

constexpr size_t kLineSize = 255;  // 254 characters a line
constexpr int kNameLen = 60;

// The fields in file order: a byte string (its limit) or a number.
struct DefField {
  // Used in fault messages only; the title line in the file is read past, not compared.
  const char* title;
  // Exactly one of the two member pointers is set, and load_printer_def chooses by this one.
  std::string PrinterDef::*text;
  int PrinterDef::*number;
  size_t limit;
};
// Rows are matched to the file by position alone, so moving, adding or removing one shifts the
// values of the fields after it. A number's limit of 0 is not used.
constexpr DefField kFields[] = {
    {"printer 1,2,... init", &PrinterDef::multi_init, nullptr, 50},
    {"printer label init", &PrinterDef::label_init, nullptr, 50},
    {"printer cover init", &PrinterDef::cover_init, nullptr, 50},
    {"printer deinit", &PrinterDef::deinit, nullptr, 50},
    {"label margin", nullptr, &PrinterDef::label_margin, 0},
    {"label columns", nullptr, &PrinterDef::label_columns, 0},
    {"label width", nullptr, &PrinterDef::label_width, 0},
    {"label separation", nullptr, &PrinterDef::label_separation, 0},
    {"label length", nullptr, &PrinterDef::label_length, 0},
    {"label printable length", nullptr, &PrinterDef::label_printable, 0},
    {"cover margin", nullptr, &PrinterDef::cover_margin, 0},
    {"cover width", nullptr, &PrinterDef::cover_width, 0},
    {"cover length", nullptr, &PrinterDef::cover_length, 0},
    {"cover page advance", &PrinterDef::cover_advance, nullptr, 70},
    {"box side", &PrinterDef::box_side, nullptr, 70},
    {"box top", &PrinterDef::box_top, nullptr, 70},
    {"box upper left", &PrinterDef::box_upper_left, nullptr, 70},
    {"box upper right", &PrinterDef::box_upper_right, nullptr, 70},
    {"box lower left", &PrinterDef::box_lower_left, nullptr, 70},
    {"box lower right", &PrinterDef::box_lower_right, nullptr, 70},
};

bool separator(char c) { return c == ' ' || c == ','; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The escapes after a backslash.
int escape_value(char c) {
  // Letters work in either case. A digit gives its character, not its value: \5 is byte 53, while
  // a plain 5 is byte 5.
  switch (upper(c)) {
    case 'N':
      return 10;
    case 'R':
      return 13;
    case 'S':
      return 32;
    case 'T':
      return 9;
    case 'B':
      return 8;
    case 'C':
      return 44;
    case 'E':
      return 27;
    case 'F':
      return 12;
    case '\\':
      return 92;
    // A zero byte; the blank and the comma themselves are written \S and \C.
    case ' ':
    case ',':
      return 0;
    default:
      return c >= '0' && c <= '9' ? c : -1;
  }
}

int digit_value(char c) {
  c = upper(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Higher than every base, so the caller's test against the base refuses it.
  return 99;
}

// One token from `i`: its byte, or -1 with `i` at the bad character.
int parse_token(std::string_view line, size_t& i) {
  // The caller has skipped separators, so `i` is inside the line and on the first character of a
  // token. On success `i` ends just past the token.
  const size_t start = i;
  size_t end = start;
  if (line[start] == '\\') {
    if (start + 1 >= line.size()) return -1;
    i = start + 1;
    const int v = escape_value(line[i]);
    if (v < 0) return -1;
    // "\ " and "\," hold their separator; other escapes end at one.
    if (!separator(line[i++]) && i < line.size() && !separator(line[i])) return -1;
    return v;
  }
  while (end < line.size() && !separator(line[end])) ++end;
  const char first = line[start];
  // One character that is no digit stands for itself: A gives 65. A lone digit goes on to be read
  // as a number.
  if (end - start == 1 && !(first >= '0' && first <= '9')) {
    i = end;
    return static_cast<unsigned char>(first);
  }
  int base = 10;
  i = start;
  // As in C, 27, 033 and 0x1B all give 27. A lone 0 leaves no digits for the loop and gives 0; a
  // bare 0x is refused with `i` back on the x.
  if (first == '0') {
    base = 8;
    ++i;
    if (i < end && upper(line[i]) == 'X') {
      base = 16;
      if (++i == end) {
        --i;
        return -1;
      }
    }
  } else if (!(first >= '1' && first <= '9')) {
    i = start + 1;  // a word is no token
    return -1;
  }
  int value = 0;
  for (; i < end; ++i) {
    const int d = digit_value(line[i]);
    if (d >= base) return -1;
    value = value * base + d;
    // Tested after every digit, so a long run of digits cannot overflow the int; 256 stops at the
    // 6.
    if (value > 255) return -1;
  }
  return value;
}

void say(Context& ctx, std::initializer_list<std::string_view> texts) {
  scr_say(ctx.con, ctx.con.scr.dos_prompts != 0, texts);
}

// The faults of reading: the message with the alarm, no wait.
int fault(Context& ctx, platform::DosFile& f, const std::string& text) {
  f.close();
  scr_message(ctx.con, text, kMsgNoWait);
  return 1;
}

std::string titled(const char* format, const char* title) {
  char text[160];
  std::snprintf(text, sizeof text, format, title);
  return text;
}

// A line, or the last one without its line feed; false at end of file.
bool next_line(Context& ctx, platform::DosFile& f, std::string& line, bool strip) {
  // High bits are removed only where both the caller and the setting ask for it: on value lines,
  // but not on titles or names.
  return read_text_line(f, line, kLineSize, strip && ctx.set.strip_high_bit) || !line.empty();
}

// A title line and a value (with its continuation lines) as bytes.
// 0 when read, 1 at end of file, 2 on a bad token, 3 when too long.
int read_value(Context& ctx, platform::DosFile& f, size_t limit, std::string& bytes) {
  std::string line;
  if (!next_line(ctx, f, line, false)) return 1;
  bytes.clear();
  for (;;) {
    if (!next_line(ctx, f, line, true)) return 1;
    // An odd run of backslashes at the end continues the value; an even one
    // is escaped backslashes.
    size_t run = 0;
    while (run < line.size() && line[line.size() - 1 - run] == '\\') ++run;
    // Of three backslashes at the end, one is removed as the continuation mark and the other two
    // parse as byte 92. Two at the end are byte 92 and end the value.
    const bool more = run % 2 == 1;
    if (more) line.pop_back();
    size_t bad = 0;
    // Each line is parsed on its own, so a token cannot run on into the next line; the results add
    // up in `bytes`.
    if (!parse_def_line(line, bytes, bad)) {
      show_outside_text(ctx.con, std::string_view(line).substr(0, bad + 1));
      return 2;
    }
    // Checked after each line, so an overlong value stops before its continuation is read; exactly
    // `limit` bytes pass.
    if (bytes.size() > limit) return 3;
    if (!more) return 0;
  }
}

std::string default_name(Context& ctx) {
  if (!ctx.printer.file_name.empty()) return ctx.printer.file_name;
  std::optional<std::string> env = ctx.os.env.get("DVXPRINT");
  return merge_file_name(env ? *env : "", "DVXPRINT.DEF", "DVXPRINT.DEF");
}

}  // namespace

bool parse_def_line(std::string_view line, std::string& bytes, size_t& bad) {
  size_t i = 0;
  while (i < line.size()) {
    // Runs of separators count as one: 1,,2 gives two bytes, and an empty line gives none and
    // succeeds.
    if (separator(line[i])) {
      ++i;
      continue;
    }
    const int v = parse_token(line, i);
    if (v < 0) {
      bad = std::min(i, line.size() - 1);
      return false;
    }
    bytes += static_cast<char>(v);
  }
  return true;
}

int load_printer_def(Context& ctx, const std::string& name) {
  PrinterDef& def = ctx.printer;
  Console& con = ctx.con;
  platform::DosFile f;
  if (f.open(ctx.os.drives, name, platform::OpenMode::kRead, true) != platform::kOk) {
    scr_message(con, "File " + name + " not found", kMsgNoWait);
    return 1;
  }
  // Kept as soon as the file opens, so default_name offers it again even when a later read fails.
  def.file_name = name;
  std::string line;
  for (;;) {
    if (!next_line(ctx, f, line, false))
      return fault(ctx, f, "Unable to find string ---- marking end of comments");
    // Only the first four characters count, so a longer rule or text after it also ends the
    // comments.
    if (line.compare(0, 4, "----") == 0) break;
  }
  std::string printer_name;
  if (!next_line(ctx, f, line, false) || !next_line(ctx, f, printer_name, false))
    return fault(ctx, f, "Error reading printer name field");
  def.printer_name = printer_name;
  say(ctx, {"Configured for "});
  show_outside_text(con, printer_name);
  scr_newline(con);
  std::string label_id;
  if (!next_line(ctx, f, line, false) || !next_line(ctx, f, label_id, false))
    return fault(ctx, f, "Error reading label id field");
  def.label_id = label_id;
  for (const DefField& field : kFields) {
    std::string bytes;
    switch (read_value(ctx, f, field.text ? field.limit : kLineSize * 2, bytes)) {
      case 1:
        return fault(ctx, f,
                     titled("Error reading %s field from printer config file", field.title));
      case 2:
        return fault(ctx, f,
                     titled("\nError interpreting %s field from printer config file", field.title) +
                         "\nError detected after scanning characters shown above");
      case 3:
        return fault(ctx, f,
                     titled("Field %s in printer configuration file is too long", field.title));
      default:
        break;
    }
    // For a number only the first byte counts: 5,7 gives 5 and an empty value gives 0. The cast
    // keeps 200 from turning negative where char is signed.
    if (field.text)
      def.*field.text = bytes;
    else
      def.*field.number = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  }
  f.close();
  // Set after the last field is stored, since read_printer_def without ask_again skips both the
  // question and the reading once this is true.
  def.loaded = true;
  return 0;
}

int read_printer_def(Context& ctx, bool ask_again) {
  if (ctx.printer.loaded && !ask_again) return 0;
  Console& con = ctx.con;
  std::string name = default_name(ctx);
  const bool popup = con.prm.tab_popup && con.file_browser;
  say(ctx, {"Enter/edit printer configuration file name", popup ? ", TAB popup" : "", ":\n"});
  const int col = con.scr.col(), row = con.scr.row();
  const int flags = EF_MACROS | EF_UPPER | EF_SWALLOW | (popup ? EF_TAB_RETURN : 0);
  for (;;) {
    const int k = edit_field(con, kNameLen, kNameLen, col, row, name, flags);
    if (k == kKeyEscape) return 1;
    if (k != kKeyTab) break;
    // A result of 0 takes `name` as it stands now; any other goes back to editing it.
    if (con.file_browser(con, name) == 0) break;
  }
  scr_newline(con);
  if (check_drive(con, name)) return 1;
  return load_printer_def(ctx, name);
}

}  // namespace dv
