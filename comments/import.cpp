// Comment import: the questions of a pass, the preview with its column
// ruler, and the matching of each line's name against the catalogue sorted
// by name (a range per first character, then a binary search, so a long
// list costs a logarithm per line, never a scan).
#include "comments/import.h"

#include <algorithm>
#include <cstring>

#include "config/textline.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/catalog.h"
#include "select/select.h"

namespace dv {

namespace {

// A line read holds at most 254 characters (the reader's 255 places keep
// one for the terminator).
constexpr size_t kLinePlaces = 255;
constexpr int kNone = 999;
constexpr uint64_t kLowMemory = 4096;

uint8_t byte(char c) { return static_cast<uint8_t>(c); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Up to `n` characters of `line` from `at`, ended at the first blank and
// upper-cased.
std::string name_part(const std::string& line, int at, int n) {
  std::string s;
  for (int i = at; i >= 0 && i < static_cast<int>(line.size()) && i < at + n; ++i) {
    if (line[static_cast<size_t>(i)] == ' ') break;
    s += upper(line[static_cast<size_t>(i)]);
  }
  return s;
}

void split_line_name(const std::string& line, const ImportLayout& l, std::string& name, std::string& ext) {
  if (!l.fn_ext) {
    name = name_part(line, l.name_col, 8);
    ext = name_part(line, l.ext_col, 3);
    return;
  }
  const size_t dot = line.find('.', static_cast<size_t>(l.name_col));
  const int d = static_cast<int>((dot == std::string::npos ? line.size() : dot)) - l.name_col;
  if (d > 8) {
    name = name_part(line, l.name_col, 8);
    ext.clear();
  } else {
    name = name_part(line, l.name_col, d);
    ext = dot == std::string::npos ? std::string() : name_part(line, static_cast<int>(dot) + 1, 3);
  }
}

// The text from column `from` up to `last` (inclusive), at most `longest`
// characters, leading blanks skipped and trailing blanks and control
// characters dropped. A control character inside becomes a blank: the
// catalogue keeps comments as lines, and listings and the screen treat
// those bytes as commands.
std::string column_text(const std::string& line, int from, int last, int longest) {
  const int size = static_cast<int>(line.size());
  last = std::min(last, size - 1);
  int i = from;
  while (i <= last && line[static_cast<size_t>(i)] == ' ') ++i;
  std::string s;
  for (; i <= last && static_cast<int>(s.size()) < longest; ++i) {
    const uint8_t c = byte(line[static_cast<size_t>(i)]);
    s += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
  }
  while (!s.empty()) {
    const uint8_t c = byte(s.back());
    if (c > 32 && c != 127 && c != 255) break;
    s.pop_back();
  }
  return s;
}

// Last column of a text starting at `at`: before the other text's column
// when that lies to the right, and before the name when the name lies to
// the right.
int last_column(int at, int other, int name_col) {
  int last = kLinePlaces;
  if (other >= 0 && other > at) last = other - 1;
  if (at < name_col) last = std::min(last, name_col - 1);
  return last;
}

struct LineKey {
  const std::string& name;
  const std::string& ext;
};

int compare_entry(const FileEntry& e, const LineKey& k) {
  int r = std::string_view(e.name).compare(k.name);
  return r != 0 ? r : std::string_view(e.ext).compare(k.ext);
}

bool low_memory(Context& ctx) {
  if (ctx.os.memory.available() >= kLowMemory) return false;
  scr_message(ctx.con, "Out of memory in dvimport", kMsgNoAlert);
  return true;
}

// Gives the line's texts to every entry of that name and extension. 1 when
// memory ran out.
int apply_line(Context& ctx, const ImportIndex& index, const LineKey& key, const std::string& comment,
               const std::string& category, const ImportLayout& l, ImportCounts& counts) {
  Catalog& cat = ctx.cat;
  const uint8_t c0 = key.name.empty() ? 0 : byte(key.name[0]);
  const uint16_t* begin = cat.selection.data() + index.first[c0];
  const uint16_t* end = cat.selection.data() + index.end[c0];
  const uint16_t* at = std::lower_bound(begin, end, key, [&](uint16_t i, const LineKey& k) {
    return compare_entry(cat.files[i], k) < 0;
  });
  for (; at != end && compare_entry(cat.files[*at], key) == 0; ++at) {
    FileEntry& e = cat.files[*at];
    if (!comment.empty() && (l.replace || e.comment.empty())) {
      if (low_memory(ctx)) return 1;
      e.comment = comment;
      ++counts.comments;
      cat.unsaved = true;
      if (!l.common_category.empty() && (l.replace || e.category.empty())) e.category = l.common_category;
    }
    if (!category.empty() && (l.replace || e.category.empty())) {
      if (low_memory(ctx)) return 1;
      e.category = category;
      ++counts.categories;
      cat.unsaved = true;
    }
  }
  return 0;
}

// Writes outside text as characters only: a control byte would steer the
// terminal on the DOS method.
std::string shown_text(std::string line) {
  line = line.substr(0, line.find('\r'));
  for (char& c : line)
    if (byte(c) < 32 || byte(c) == 127 || byte(c) == 255) c = ' ';
  return line;
}

void show_preview(Context& ctx, platform::DosFile& f, bool strip) {
  Console& con = ctx.con;
  scr_puts(con, "Beginning lines of comment file (and ruler):\n");
  std::string line;
  int screen_lines = 0;
  size_t longest = 0;
  while (read_text_line_tabs(f, line, kLinePlaces + 1, strip)) {
    const std::string text = shown_text(line);
    const int takes = static_cast<int>(text.size()) >= con.scr.columns ? 2 : 1;
    if (screen_lines + takes > 15) break;
    screen_lines += takes;
    longest = std::max(longest, text.size());
    scr_field(con, static_cast<int>(text.size()), text.c_str());
    scr_end_line(con);
  }
  std::string ruler;
  for (size_t g = 0; g < longest / 10; ++g) ruler += "....+...." + std::to_string((g + 1) % 10);
  scr_puts(con, ruler);
  scr_end_line(con);
}

// A column number typed over its default: the number, -2 after Escape.
int ask_column(Console& con, const char* question, int def) {
  scr_puts(con, question);
  const std::string shown = std::to_string(def);
  scr_puts(con, shown);
  scr_skip(con, -static_cast<int>(shown.size()));
  const long v = get_number(con, def, 4);
  scr_end_line(con);
  if (con.prm.esc_aborted) return -2;
  return static_cast<int>(std::clamp<long>(v, 0, 999));
}

// The layout questions of one pass; false after Escape.
bool ask_layout(Context& ctx, ImportLayout& l) {
  Console& con = ctx.con;
  scr_puts(con, "\nIs input format fn.ext (Y/N): ");
  l.fn_ext = ask_yes_no(con, -1) == 1;
  scr_end_line(con);
  const int f = ask_column(con, "Enter starting column for filename: ", 1);
  if (f < 0) return false;
  int x = std::max(f, 1) + 9;
  if (!l.fn_ext) {
    x = ask_column(con, "Enter starting column for extension: ", x);
    if (x < 0) return false;
  }
  const int c = ask_column(con, "Enter starting column for comments (0 if none): ", std::max(x, 1) + 4);
  if (c < 0) return false;
  const int k = ask_column(con, "Enter starting column for categories (or 0 if none): ", 0);
  if (k < 0) return false;
  // Typed 1-based; 0 means none (a name column of 0 is the first).
  l.name_col = std::max(f, 1) - 1;
  l.ext_col = std::max(x, 1) - 1;
  l.comment_col = c - 1;
  l.category_col = k - 1;
  l.common_category.clear();
  if (l.category_col < 0) {
    scr_puts(con, "Enter common category for all files or return:\n");
    std::string text;
    edit_field(con, ctx.set.max_category_len, std::max(ctx.set.max_category_len, 1), -1, -1, text, EF_MACROS);
    scr_end_line(con);
    if (con.prm.esc_aborted) return false;
    l.common_category = column_text(text, 0, static_cast<int>(text.size()), ctx.set.max_category_len);
  }
  scr_puts(con, "Do you want to replace previously existing comments in database? (Y/N): ");
  l.replace = ask_yes_no(con, -1) == 1;
  scr_end_line(con);
  return true;
}

void report_counts(Console& con, const ImportCounts& n) {
  scr_puts(con, "\n\n");
  const std::pair<long, const char*> lines[] = {
      {n.lines, " input lines\n"},
      {n.named, " appeared to have a filename and comment\n"},
      {n.comments, " comments added to database\n"},
      {n.categories, " categories added to database\n"},
  };
  for (const auto& [count, text] : lines) {
    scr_number(con, count, 0);
    scr_puts(con, text);
  }
}

// Asks for the file until one opens: 0, 1 after Escape, 2 for an empty
// name.
int open_comment_file(Context& ctx, platform::DosFile& f, std::string& name) {
  Console& con = ctx.con;
  for (;;) {
    scr_puts(con, "\nEnter/edit name of file containing comments:\n");
    name.clear();
    edit_field(con, 60, 60, -1, -1, name, EF_UPPER | EF_MACROS);
    scr_end_line(con);
    if (con.prm.esc_aborted) return 1;
    if (name.empty()) return 2;
    if (f.open(ctx.os.drives, name, platform::OpenMode::kRead, true) == platform::kOk) return 0;
    scr_message(con, "Can't open " + name, kMsgNoAlert);
  }
}

}  // namespace

void build_import_index(Context& ctx, ImportIndex& index) {
  Catalog& cat = ctx.cat;
  for (uint16_t i = 0; i < cat.file_count; ++i) cat.selection[i] = i;
  cat.selection_count = cat.file_count;
  ctx.prog.previous_subset = false;
  set_sort_keys(ctx, {1, 2});
  sort_selection(ctx, cat.selection.data(), cat.selection_count, compare_files);
  std::fill(std::begin(index.first), std::end(index.first), 0);
  std::fill(std::begin(index.end), std::end(index.end), 0);
  for (int p = 0; p < cat.selection_count; ++p) {
    const uint8_t c = byte(cat.files[cat.selection[static_cast<size_t>(p)]].name[0]);
    if (index.end[c] == 0) index.first[c] = p;
    index.end[c] = p + 1;
  }
}

int import_lines(Context& ctx, platform::DosFile& f, bool strip, const ImportLayout& l,
                 const ImportIndex& index, ImportCounts& counts) {
  const int longest_comment = std::clamp(ctx.set.max_comment_len, 0, 1023);
  const int longest_category = std::clamp(ctx.set.max_category_len, 0, 64);
  const bool comments = l.comment_col >= 0, categories = l.category_col >= 0;
  int min_len = kNone;
  if (comments) min_len = l.comment_col;
  if (categories) min_len = std::min(min_len, l.category_col);
  const int comment_last = last_column(l.comment_col, l.category_col, l.name_col);
  const int category_last = last_column(l.category_col, l.comment_col, l.name_col);
  std::string line, name, ext, comment, category;
  while (read_text_line_tabs(f, line, kLinePlaces, strip)) {
    ++counts.lines;
    if (static_cast<int>(line.size()) < min_len) continue;
    split_line_name(line, l, name, ext);
    comment = comments ? column_text(line, l.comment_col, comment_last, longest_comment) : "";
    category = categories ? column_text(line, l.category_col, category_last, longest_category) : "";
    if (comment.empty() && category.empty()) continue;
    ++counts.named;
    // A line without a name would name the .ID entries of every disk.
    if (name.empty()) continue;
    if (apply_line(ctx, index, LineKey{name, ext}, comment, category, l, counts) != 0) return 1;
  }
  return 0;
}

int dvimport(Context& ctx) {
  if (no_files_guard(ctx)) return 1;
  Console& con = ctx.con;
  scr_clear(con);
  ImportIndex index;
  ImportLayout layout;
  bool indexed = false;
  for (;;) {
    platform::DosFile f;
    std::string name;
    if (int r = open_comment_file(ctx, f, name); r != 0) return r == 1 ? 1 : 0;
    scr_puts(con, "Strip high-bits from file? (Y/N): ");
    const bool strip = ask_yes_no(con, 1) == 1;
    scr_end_line(con);
    show_preview(ctx, f, strip);
    // Back to the start: a text file is simplest read again from its name.
    f = platform::DosFile();
    if (f.open(ctx.os.drives, name, platform::OpenMode::kRead, true) != platform::kOk) {
      scr_message(con, "Can't open " + name, kMsgNoAlert);
      continue;
    }
    if (!ask_layout(ctx, layout)) return 1;
    if (!indexed) {
      scr_puts(con, "Sorting...");
      build_import_index(ctx, index);
      indexed = true;
    }
    scr_puts(con, "\nProcessing...");
    ImportCounts counts;
    if (import_lines(ctx, f, strip, layout, index, counts) != 0) return 1;
    report_counts(con, counts);
    scr_puts(con, "\nDo you want to make another pass? (Y/N): ");
    const int again = ask_yes_no(con, 0);
    scr_end_line(con);
    if (again != 1) return 0;
  }
}

}  // namespace dv
