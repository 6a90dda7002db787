// File selection: the option menu, the option list, one table row per
// option (menu text, prompts, how its value is asked and the test a file
// must pass), and the pass that rebuilds the SelectionList.
#include <algorithm>
#include <climits>
#include <cstring>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/extract.h"
#include "select/select.h"
#include "select/tokens.h"

namespace dv {
namespace {

// Turns a list of option numbers into a filtered SelectionList. select_files clears the stored
// values, then edit_options or the caller's ctx.sel.options supplies the list, and check_and_ask
// validates it and stores the answers. After that reject_file runs over the candidates, building a
// FileView with view_of and calling the test function of the option's table row. Negative numbers
// share the row of their positive form, with the test result inverted. Answers live in
// ctx.sel.values at option + 10, except file patterns, which have lists of their own in ctx.sel.
constexpr int kMinOption = -10, kMaxOption = 18;
constexpr int kListLen = 79;

// What a file is tested on: its own record, the archive that holds it (the
// file itself when it is no member), the archive's subdirectory and the
// file's own disk.
struct FileView {
  const FileEntry& f;
  const FileEntry& a;
  std::string_view subdir;
  std::string_view disk;
  int disk_index;
};

enum class Ask { kNone, kSpecs, kText, kDiskName, kNumber, kDates, kSizes, kArchive, kUniversal };

// `sign` tells the form (+1 or -1), for the options that keep one list per
// form.
using TestFn = bool (*)(const Context&, const FileView&, const SelectValue&, int sign);

// kMinOption must keep out the negative form of a row without a reject_prompt, because the asking
// code prints that prompt for a negative option.
struct OptionRow {
  const char* menu;
  const char* prompt;         // or the note printed for options without a value
  const char* reject_prompt;  // null: no rejection form
  Ask ask;
  int width;
  TestFn test;
};

// Plain byte order, no folding and no wildcards.
bool at_or_after(std::string_view text, const SelectValue& v) { return v.empty || text >= v.text; }

// Both empty passes; otherwise both must be there and match.
bool text_test(std::string_view pattern, std::string_view text) {
  // An empty pattern therefore finds files without a comment, while "*" finds those that have one.
  if (pattern.empty() && text.empty()) return true;
  return !pattern.empty() && !text.empty() && wild_match(pattern, text);
}

// The patterns come from ctx.sel rather than the SelectValue. In the rejection form a match still
// gives true here, and reject_file inverts it.
bool t_specs(const Context& c, const FileView& v, const SelectValue&, int sign) {
  return any_spec(sign > 0 ? c.sel.specs : c.sel.reject_specs, v.f);
}
bool t_subdir(const Context&, const FileView& v, const SelectValue& x, int) {
  return wild_match(x.text, v.subdir);
}
bool t_disk(const Context&, const FileView& v, const SelectValue& x, int) {
  return wild_match(x.text, v.disk);
}
bool t_from_name(const Context&, const FileView& v, const SelectValue& x, int) {
  return at_or_after(v.f.name, x);
}
bool t_from_ext(const Context&, const FileView& v, const SelectValue& x, int) {
  return at_or_after(v.f.ext, x);
}
bool t_from_subdir(const Context&, const FileView& v, const SelectValue& x, int) {
  return at_or_after(v.subdir, x);
}
bool t_from_disk(const Context&, const FileView& v, const SelectValue& x, int) {
  return at_or_after(v.disk, x);
}
bool t_disk_number(const Context&, const FileView& v, const SelectValue& x, int) {
  return static_cast<uint32_t>(disk_number(v.disk)) >= x.lo;
}
bool t_comment(const Context&, const FileView& v, const SelectValue& x, int) {
  return text_test(x.text, v.f.comment);
}
bool t_category(const Context&, const FileView& v, const SelectValue& x, int) {
  return text_test(x.text, v.f.category);
}
bool t_dates(const Context&, const FileView& v, const SelectValue& x, int) {
  return v.f.date >= x.lo && v.f.date <= x.hi;
}
bool t_sizes(const Context&, const FileView& v, const SelectValue& x, int) {
  return v.f.size >= x.lo && v.f.size <= x.hi;
}
bool t_exceptions(const Context& c, const FileView& v, const SelectValue&, int) {
  return !any_spec(c.set.exception_list, v.f);
}
bool t_no_members(const Context&, const FileView& v, const SelectValue&, int) {
  return !v.f.is_member();
}
bool t_archives(const Context&, const FileView& v, const SelectValue&, int) {
  if (v.f.is_member()) return true;
  for (int row = 0; row < kExtractRows; ++row)
    if (extract_pattern(row) == v.f.ext) return true;
  return false;
}
// v.a is the file itself when it is no member, so one pattern finds an archive together with its
// members.
bool t_archive_name(const Context&, const FileView& v, const SelectValue& x, int) {
  return wild_match(x.archive.name, v.a.name) && wild_match(x.archive.ext, v.a.ext);
}
// One hit in any of the four fields is enough. The strings carry a leading '*' from ask_universal,
// which makes them substring searches.
bool t_universal(const Context&, const FileView& v, const SelectValue& x, int) {
  for (const std::string& s : x.strings)
    if (wild_match(s, v.f.name) || wild_match(s, v.f.ext) || wild_match(s, v.f.comment) ||
        wild_match(s, v.f.category))
      return true;
  return false;
}
// Option 18 filters nothing here; select_files acts on it by taking its candidates from the old
// SelectionList.
bool t_always(const Context&, const FileView&, const SelectValue&, int) { return true; }

// Options 1 to 18 (index = option - 1).
constexpr OptionRow kOptions[] = {
    {"file names and extensions", "Enter file selection specs (one per line):\n",
     "Enter file rejection specs (one per line):\n", Ask::kSpecs, 0, t_specs},
    {"subdirectory name", "Enter subdirectory name (with leading \\): ",
     "Enter subdirectory rejection name (with leading \\): ", Ask::kText, 60, t_subdir},
    {"disk name", "Enter disk name: ", "Enter disk rejection name: ", Ask::kDiskName, 11, t_disk},
    {"files starting from", "Enter initial file name: ", "Enter initial file name to reject: ",
     Ask::kText, 8, t_from_name},
    {"extensions starting from", "Enter initial file extension: ",
     "Enter initial file extension to reject: ", Ask::kText, 3, t_from_ext},
    {"subdirs starting from", "Enter initial subdirectory: ",
     "Enter initial subdirectory to reject: ", Ask::kText, 60, t_from_subdir},
    {"disks starting from", "Enter initial disk name: ", "Enter initial disk name to reject: ",
     Ask::kDiskName, 11, t_from_disk},
    {"disks numerically from", "Enter initial disk number: ",
     "Enter initial disk number to reject: ", Ask::kNumber, 11, t_disk_number},
    {"comment", "Enter comment (* matches any, return matches none): ",
     "Enter comment to reject (* matches any, return matches none): ", Ask::kText, 79, t_comment},
    {"category", "Enter category (* matches any, return matches none): ",
     "Enter category to reject (* matches any, return matches none): ", Ask::kText, 79, t_category},
    {"date range", nullptr, nullptr, Ask::kDates, 0, t_dates},
    {"size range", nullptr, nullptr, Ask::kSizes, 0, t_sizes},
    {"exclude configured exceptions", "Configured exceptions will be excluded\n", nullptr,
     Ask::kNone, 0, t_exceptions},
    {"exclude archive file members", "Members of archive files will be excluded\n", nullptr,
     Ask::kNone, 0, t_no_members},
    {"only archive files and members", "Only archive files and members will be included\n", nullptr,
     Ask::kNone, 0, t_archives},
    {"archives/members by archive name", "Enter archive name: ", nullptr, Ask::kArchive, 12,
     t_archive_name},
    {"name, comment or category", "Enter universal search strings (one per line, no * needed):\n",
     nullptr, Ask::kUniversal, 12, t_universal},
    {"select from previous subset", "Selection starting from previous subset\n", nullptr,
     Ask::kNone, 0, t_always},
};
constexpr int kUniversal = 17, kPrevious = 18;

// The option must lie within kMinOption to kMaxOption and must not be 0, which would index before
// the table; callers rule out both first. 3 and -3 both give row 2.
const OptionRow& row_of(int option) { return kOptions[std::abs(option) - 1]; }

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

// --- asking for values; each returns false when the command is to end

bool ask_specs(Context& ctx, const OptionRow& row, int sign) {
  // Specs stay in ctx.sel between commands, since select_files clears only ctx.sel.values, and the
  // last list is passed to GET_LIST again.
  std::vector<FileSpec>& kept = sign > 0 ? ctx.sel.specs : ctx.sel.reject_specs;
  for (;;) {
    say(ctx, sign > 0 ? row.prompt : row.reject_prompt);
    std::vector<FileSpec> list = GET_LIST(ctx.con, kept, 0);
    bool escaped = ctx.con.prm.esc_aborted != 0;
    // The list is tested before Escape, so entries returned along with an Escape are still
    // accepted.
    if (!list.empty()) {
      kept = std::move(list);
      return true;
    }
    // An empty list is asked for again; Escape with nothing in it ends.
    if (escaped) return false;
  }
}

bool ask_text(Context& ctx, const OptionRow& row, int sign, SelectValue& v) {
  if (row.test == t_subdir && sign > 0 && ctx.sel.checked_disk >= 0)
    say(ctx, "Subdirectory selection will only be applied to disk being checked for backups\n");
  say(ctx, sign > 0 ? row.prompt : row.reject_prompt);
  std::optional<std::string> text = getname(ctx.con, row.width, true, "");
  if (ctx.con.prm.esc_aborted) return false;
  v.text = text.value_or("");
  v.empty = v.text.empty();
  // A plain name is padded to the 11 characters of a disk name. With a '*' the blanks would join
  // the pattern: "*AB" would look for "AB" followed by blanks.
  if (row.ask == Ask::kDiskName && v.text.find('*') == std::string::npos) v.text.resize(11, ' ');
  return true;
}

// A typed number as an unsigned 32-bit value: negative numbers wrap as a
// 32-bit word does, larger ones stop at the top.
uint32_t to_u32(long v) {
  if (v < INT32_MIN) return 0x80000000u;
  if (v < 0) return static_cast<uint32_t>(static_cast<int32_t>(v));
  return v > static_cast<long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(v);
}

bool ask_number(Context& ctx, const OptionRow& row, int sign, SelectValue& v) {
  say(ctx, sign > 0 ? row.prompt : row.reject_prompt);
  // LONG_MIN doubles as the sign for no answer. It, a malformed number and Escape end the command,
  // unlike ask_size, which falls back on its default.
  long n = get_number(ctx.con, LONG_MIN, row.width);
  if (ctx.con.prm.esc_aborted || ctx.con.prm.bad_number || n == LONG_MIN) return false;
  // A signed 32-bit value compared without sign.
  v.lo = to_u32(std::clamp<long>(n, INT32_MIN, INT32_MAX));
  return true;
}

bool ask_dates(Context& ctx, SelectValue& v) {
  // Starts as the full 16-bit range. Locals are needed because get_date_range fills 16-bit values,
  // while lo and hi of SelectValue are 32 bits wide for the sizes.
  uint16_t lo = 0, hi = 0xFFFF;
  get_date_range(ctx.con, lo, hi);
  if (ctx.con.prm.esc_aborted) return false;
  v.lo = lo;
  v.hi = hi;
  return true;
}

// Sizes take the whole unsigned 32-bit range (a 3 GB limit can be typed);
// an empty or malformed answer keeps the default shown.
bool ask_size(Context& ctx, std::string_view prompt, uint32_t def, uint32_t& out) {
  std::string shown = std::to_string(def);
  say(ctx, prompt);
  say(ctx, shown);
  scr_skip(ctx.con, -static_cast<int>(shown.size()));
  std::string text;
  edit_field(ctx.con, 11, 11, -1, 0, text, EF_MACROS | EF_PLACEHOLDER | EF_SWALLOW);
  if (ctx.con.prm.esc_aborted) return false;
  out = def;
  if (text.empty()) return true;
  const std::vector<NumberToken> t = number_tokens(text);
  // The comma test catches "500,", which splits into a single token. A refused answer sounds the
  // alert and the command goes on with the default.
  if (t.size() != 1 || !t[0].whole || text.find(',') != std::string::npos) {
    scr_alert(ctx.con);
    return true;
  }
  out = to_u32(static_cast<long>(t[0].wide));
  return true;
}

bool ask_sizes(Context& ctx, SelectValue& v) {
  return ask_size(ctx, "Enter minimum file size: ", 0, v.lo) &&
         ask_size(ctx, "Enter maximum file size: ", 10000000, v.hi);
}

bool ask_archive(Context& ctx, const OptionRow& row, SelectValue& v) {
  say(ctx, row.prompt);
  std::optional<std::string> text = getname(ctx.con, row.width, true, "");
  if (!text) return false;
  v.archive = split_filespec(*text);
  return true;
}

bool ask_universal(Context& ctx, const OptionRow& row, SelectValue& v) {
  // At least one string is needed: a missing answer ends the inner loop, and with nothing
  // collected the prompt starts over. Escape ends the command even after strings were entered.
  while (v.strings.empty()) {
    say(ctx, row.prompt);
    for (;;) {
      say(ctx, "Search string: ");
      std::optional<std::string> text = getname(ctx.con, row.width, true, "");
      if (ctx.con.prm.esc_aborted) return false;
      if (!text) break;
      // The '*' turns the text into a substring search: "PORT" becomes "*PORT" and finds "REPORT".
      v.strings.push_back("*" + *text);
    }
  }
  return true;
}

bool ask_value(Context& ctx, int option) {
  const OptionRow& row = row_of(option);
  const int sign = option < 0 ? -1 : 1;
  // The shift by 10 turns the range -10 to 18 into slots 0 to 28, so 3 (slot 13) and -3 (slot 7)
  // keep separate values.
  SelectValue& v = ctx.sel.values[static_cast<size_t>(option + 10)];
  switch (row.ask) {
    case Ask::kNone:
      say(ctx, row.prompt);
      return true;
    case Ask::kSpecs:
      return ask_specs(ctx, row, sign);
    case Ask::kText:
    case Ask::kDiskName:
      return ask_text(ctx, row, sign, v);
    case Ask::kNumber:
      return ask_number(ctx, row, sign, v);
    case Ask::kDates:
      return ask_dates(ctx, v);
    case Ask::kSizes:
      return ask_sizes(ctx, v);
    case Ask::kArchive:
      return ask_archive(ctx, row, v);
    case Ask::kUniversal:
      return ask_universal(ctx, row, v);
  }
  return false;
}

// --- the option list

enum class Check { kOk, kAgain, kAbort };

// Tokens at commas and blanks, each a decimal number; an empty list is the
// single option 0. Shows the message and gives false for a bad list.
bool parse_options(Context& ctx, std::string_view text, std::vector<int>& out) {
  out.clear();
  for (const NumberToken& t : number_tokens(text)) {
    if (out.size() == static_cast<size_t>(SelectState::kMaxOptions)) {
      scr_message(ctx.con, "Too many selection options\n", kMsgNoWait);
      return false;
    }
    if (!t.number) {
      scr_message(ctx.con, "Error, bad selection option " + std::string(t.text) + "\n", kMsgNoWait);
      return false;
    }
    out.push_back(t.value);
  }
  if (out.empty()) out.push_back(0);
  return true;
}

std::string format_option(const char* form, int option) {
  char buf[64];
  std::snprintf(buf, sizeof buf, form, option);
  return buf;
}

// Checks each option in list order and asks for its value at once.
Check check_and_ask(Context& ctx) {
  std::vector<int> seen;
  // Checking and asking go together, so the list "1,99" asks for the file specs before 99 is
  // refused.
  for (int option : ctx.sel.options) {
    // This range check protects row_of and the ctx.sel.values index, so it has to come before
    // ask_value.
    if (option > kMaxOption || option < kMinOption ||
        (option == kPrevious && !ctx.prog.previous_subset)) {
      scr_message(ctx.con, format_option("Illegal selection option %d\n", option), kMsgNoWait);
      return Check::kAgain;
    }
    // A second use would overwrite the first one's answer. 3 and -3 are different options and may
    // appear together.
    if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
      scr_message(ctx.con, format_option("Duplicate selection option %d\n", option), kMsgNoWait);
      return Check::kAgain;
    }
    seen.push_back(option);
    if (option != 0 && !ask_value(ctx, option)) return Check::kAbort;
  }
  return Check::kOk;
}

// The menu and the option list editor until a list passes; false on Escape.
bool edit_options(Context& ctx) {
  std::string text = ctx.set.default_selection;
  // Only the first menu clears the screen: after a refused list the menu
  // comes again under the message, which stays readable.
  for (bool first = true;; first = false) {
    if (first) scr_clear(ctx.con);
    scr_puts(ctx.con, selection_menu_text(ctx.prog.previous_subset));
    say(ctx, "\nEnter/edit list of desired options (none for all files) or ");
    say(ctx, "ESC");
    say(ctx, ":\n");
    // The answer is carried into the next round, so a refused list can be corrected rather than
    // retyped.
    text = getname(ctx.con, kListLen, true, text).value_or("");
    if (ctx.con.prm.esc_aborted) return false;
    if (!parse_options(ctx, text, ctx.sel.options)) continue;
    Check c = check_and_ask(ctx);
    if (c == Check::kOk) return true;
    if (c == Check::kAbort) return false;
  }
}

FileView view_of(const Context& ctx, int index) {
  const Catalog& cat = ctx.cat;
  const FileEntry& f = cat.files[static_cast<size_t>(index)];
  // A member's dir holds the file index of its archive instead of a subdirectory number. An index
  // outside the table leaves the member standing for its own archive.
  const FileEntry& a =
      f.is_member() && f.dir < static_cast<uint32_t>(cat.file_count) ? cat.files[f.dir] : f;
  // When a is still a member, its dir is no subdirectory number, so subdirectory 0 is used.
  uint32_t dir = a.is_member() ? 0 : a.dir;
  std::string_view subdir = dir < static_cast<uint32_t>(cat.subdir_count)
                                ? std::string_view(cat.subdirs[dir].path)
                                : std::string_view();
  int d = f.disk_index();
  std::string_view disk =
      d < cat.disk_count ? std::string_view(cat.disks[static_cast<size_t>(d)].name) : "";
  return {f, a, subdir, disk, d};
}

}  // namespace

bool any_spec(const std::vector<FileSpec>& specs, const FileEntry& f) {
  const std::string_view name = field_text(f.name), ext = field_text(f.ext);
  // Name and extension must match within the same pattern. An empty list matches no file, so an
  // empty exception list excludes nothing.
  for (const FileSpec& s : specs)
    if (wild_match(s.name, name) && wild_match(s.ext, ext)) return true;
  return false;
}

std::string selection_menu_text(bool previous_subset) {
  std::string s = "Available selection options (-1 through -10 are rejection options):\n";
  // Options 1 to 9 form the left column and 10 to 18 the right, so the first line pairs 1 with 10.
  // Option 10 is the only one on the right with a rejection form.
  for (int left = 1; left <= 9; ++left) {
    std::string line = "   (-)" + std::to_string(left) + " - " + row_of(left).menu;
    const int right = left + 9;
    if (right != kPrevious || previous_subset) {
      // Pads the left column, but would also cut a longer line at 37, so new menu texts must fit.
      line.resize(37, ' ');
      line += (right == 10 ? "(-)" : "   ") + std::to_string(right) + " - " + row_of(right).menu;
    }
    s += line + "\n";
  }
  return s;
}

void reset_selection_mode(Context& ctx, bool analysis) {
  ctx.sel.analysis = analysis;
  // -1 means no disk is being checked, as the tests look for 0 or more. find_unbacked sets the
  // disk after this call and before select_files.
  ctx.sel.checked_disk = -1;
}

bool reject_file(Context& ctx, int index) {
  const FileView v = view_of(ctx, index);
  for (int option : ctx.sel.options) {
    if (option == 0) continue;
    const OptionRow& row = row_of(option);
    const SelectValue& value = ctx.sel.values[static_cast<size_t>(option + 10)];
    // Option 17 decides at once: with "17,12" the size range is not tested, with "12,17" it is
    // tested first.
    if (option == kUniversal) return !row.test(ctx, v, value, 1);
    // In backup-check mode option 2 looks only at the disk being checked.
    if (option == 2 && ctx.sel.checked_disk >= 0 && v.disk_index != ctx.sel.checked_disk) continue;
    bool pass = row.test(ctx, v, value, option > 0 ? 1 : -1);
    // For -3 with the pattern "OLD*", disk "OLD1" tests true, which here turns into a failure.
    if (option < 0) pass = !pass;
    if (!pass) return true;
  }
  // Reached when no option rejected the file. The analyses compare names, so entries without one
  // are dropped for them.
  return ctx.sel.analysis && v.f.name[0] == 0;
}

int select_files(Context& ctx, bool use_current) {
  // Done before asking, so that no answer from an earlier command is left in a slot.
  for (SelectValue& v : ctx.sel.values) v = {};
  if (!use_current) {
    if (!edit_options(ctx)) return 1;
  } else {
    if (ctx.sel.options.empty()) ctx.sel.options.push_back(0);
    // With no editor to return to, a refused list ends the command just as Escape does.
    if (check_and_ask(ctx) != Check::kOk) return 1;
  }

  scr_puts(ctx.con, "Selecting...");
  Catalog& cat = ctx.cat;
  const bool from_previous =
      std::find(ctx.sel.options.begin(), ctx.sel.options.end(), kPrevious) != ctx.sel.options.end();
  const int candidates = from_previous ? cat.selection_count : cat.file_count;
  int kept = 0;
  for (int i = 0; i < candidates; ++i) {
    // With option 18 the list is read and rewritten in place; this works because kept never passes
    // i.
    int index = from_previous ? cat.selection[static_cast<size_t>(i)] : i;
    // The analyses mark dropped entries with file_count, which is no valid index for view_of.
    if (index >= cat.file_count) continue;
    if (!reject_file(ctx, index))
      cat.selection[static_cast<size_t>(kept++)] = static_cast<uint32_t>(index);
  }
  cat.selection_count = kept;
  if (kept == 0) {
    // An empty result cannot serve as a previous subset, so option 18 is refused while this is
    // false.
    ctx.prog.previous_subset = false;
    scr_message(ctx.con, "\nNo files match selection criteria", kMsgNoAlert);
    return 1;
  }
  scr_newline(ctx.con);
  scr_puts(ctx.con, std::to_string(kept) + " files match selection criteria\n");
  ctx.prog.previous_subset = true;
  return 0;
}

}  // namespace dv
