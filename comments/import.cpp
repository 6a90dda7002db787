// Comment import: the questions of a pass, the preview with its column
// ruler, and the matching of each line's name against the catalogue sorted
// by name (a range per first character, then a hash of the packed name, so
// a long list costs a probe or two per line, never a scan).
#include "comments/import.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/textline.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/catalog.h"
#include "core/catalog_add.h"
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

// A name or extension as one number whose order is the bytes' order (the
// places after a short text are 0, so shorter texts come first): what the
// sorted list is searched with.
struct PackedPart {
  uint64_t value = 0;
  int size = 0;
  bool nul = false;  // a NUL byte, which no catalogued name holds
};

// Up to `n` (at most `places`) characters of `line` from `at`, ended at the
// first blank and upper-cased.
PackedPart name_part(const std::string& line, int at, int n, int places) {
  PackedPart p;
  for (int i = at; i >= 0 && i < static_cast<int>(line.size()) && i < at + n; ++i) {
    const char c = line[static_cast<size_t>(i)];
    if (c == ' ') break;
    p.nul |= c == '\0';
    p.value = p.value << 8 | byte(upper(c));
    ++p.size;
  }
  if (p.size > 0) p.value <<= 8 * (places - p.size);
  return p;
}

// The places after a terminator read as 0, whatever they hold.
template <size_t N>
uint64_t packed(const char (&text)[N], size_t places) {
  uint64_t v = 0;
  bool ended = false;
  for (size_t i = 0; i < places; ++i) {
    ended = ended || text[i] == 0;
    v = v << 8 | (ended ? 0u : byte(text[i]));
  }
  return v;
}

ImportKey make_key(uint64_t name, uint64_t ext) {
  return static_cast<ImportKey>(name) << 64 | static_cast<ImportKey>(ext) << 32;
}

ImportKey entry_key(const FileEntry& e) { return make_key(packed(e.name, 8), packed(e.ext, 3)); }

struct LineName {
  ImportKey key;
  bool matches = false;  // a name that a catalogued entry could have
};

LineName split_line_name(const std::string& line, const ImportLayout& l) {
  PackedPart name, ext;
  if (!l.fn_ext) {
    name = name_part(line, l.name_col, 8, 8);
    ext = name_part(line, l.ext_col, 3, 3);
  } else {
    const size_t dot = line.find('.', static_cast<size_t>(l.name_col));
    const int d = static_cast<int>((dot == std::string::npos ? line.size() : dot)) - l.name_col;
    if (d > 8) {
      name = name_part(line, l.name_col, 8, 8);
    } else {
      name = name_part(line, l.name_col, d, 8);
      if (dot != std::string::npos) ext = name_part(line, static_cast<int>(dot) + 1, 3, 3);
    }
  }
  LineName n;
  n.key = make_key(name.value, ext.value);
  n.matches = name.size > 0 && !name.nul && !ext.nul;
  return n;
}

// The text from column `from` up to `last` (inclusive), at most `longest`
// characters, leading blanks skipped and trailing blanks and control
// characters dropped. A control character inside becomes a blank: the
// catalogue keeps comments as lines, and listings and the screen treat
// those bytes as commands.
void column_text(const std::string& line, int from, int last, int longest, std::string& s) {
  const int size = static_cast<int>(line.size());
  last = std::min(last, size - 1);
  int i = from;
  while (i <= last && line[static_cast<size_t>(i)] == ' ') ++i;
  const int n = std::max(0, std::min(last - i + 1, longest));
  s.assign(line, static_cast<size_t>(std::min(i, size)), static_cast<size_t>(n));
  for (char& c : s)
    if (byte(c) < 32 || byte(c) == 127) c = ' ';
  while (!s.empty()) {
    const uint8_t c = byte(s.back());
    if (c > 32 && c != 127 && c != 255) break;
    s.pop_back();
  }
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

bool low_memory(Context& ctx) {
  if (ctx.os.memory.available() >= kLowMemory) return false;
  scr_message(ctx.con, "Out of memory in dvimport", kMsgNoAlert);
  return true;
}

// Where a key's probes start in a table of `slots` (a power of two): its
// bits mixed, so that names differing in one place spread over the table.
size_t hash_slot(const ImportKey& key, size_t slots) {
  uint64_t x =
      static_cast<uint64_t>(key >> 64) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(key >> 32);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<size_t>(x) & (slots - 1);
}

// The positions of the sorted list holding the entries of `key`'s name and
// extension (none: an empty range): through the first character's range,
// then the hash table, then the equal keys that follow.
std::pair<int, int> find_entries(const ImportIndex& index, const ImportKey& key) {
  const auto c0 = static_cast<uint8_t>(key >> 120);
  if (index.first[c0] == index.end[c0] || index.table.empty()) return {0, 0};
  const ImportKey* keys = index.keys.data();
  const size_t slots = index.table.size();
  int from = -1;
  for (size_t h = hash_slot(key, slots);; h = (h + 1) & (slots - 1)) {
    const int at = index.table[h];
    if (at == 0) return {0, 0};
    if (keys[at - 1] == key) {
      from = at - 1;
      break;
    }
  }
  int to = from;
  while (to < index.end[c0] && keys[to] == key) ++to;
  return {from, to};
}

// A line whose name is catalogued, with its texts, waiting to be applied.
struct Pending {
  int from = 0, to = 0;  // its entries' positions in the sorted list
  std::string comment, category;
};

// Gives the line's texts to its entries. 1 when memory ran out.
int apply_line(Context& ctx, const Pending& line, const ImportLayout& l, ImportCounts& counts) {
  Catalog& cat = ctx.cat;
  const std::string& comment = line.comment;
  const std::string& category = line.category;
  for (int p = line.from; p < line.to; ++p) {
    FileEntry& e = cat.files[cat.selection[static_cast<size_t>(p)]];
    // A long name kept as a comment is no comment of the entry's own.
    const bool own =
        !e.comment.empty() && !(keeps_long_names(ctx) && is_long_name_comment(cat, e, e.comment));
    if (!comment.empty() && (l.replace || !own)) {
      if (low_memory(ctx)) return 1;
      e.comment = comment;
      ++counts.comments;
      cat.unsaved = true;
      if (!l.common_category.empty() && (l.replace || e.category.empty()))
        e.category = l.common_category;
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
    scr_newline(con);  // an empty line is a line of the preview too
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
  const int c =
      ask_column(con, "Enter starting column for comments (0 if none): ", std::max(x, 1) + 4);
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
    edit_field(con, ctx.set.max_category_len, std::max(ctx.set.max_category_len, 1), -1, -1, text,
               EF_MACROS);
    scr_end_line(con);
    if (con.prm.esc_aborted) return false;
    column_text(text, 0, static_cast<int>(text.size()), ctx.set.max_category_len,
                l.common_category);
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
  const int n = cat.file_count;
  ctx.prog.previous_subset = false;
  set_sort_keys(ctx, {1, 2});
  // The order these keys give (.ID entries first, then by name and by
  // extension in byte order), sorted as plain numbers (the key with the
  // file in its lowest bits) rather than through the general comparison of
  // texts; entries of one name and extension stay in catalogue order.
  std::vector<ImportKey> sorted(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    sorted[static_cast<size_t>(i)] =
        entry_key(cat.files[static_cast<size_t>(i)]) | static_cast<uint32_t>(i);
  std::sort(sorted.begin(), sorted.end());
  std::fill(std::begin(index.first), std::end(index.first), 0);
  std::fill(std::begin(index.end), std::end(index.end), 0);
  for (int p = 0; p < n; ++p) {
    ImportKey& s = sorted[static_cast<size_t>(p)];
    cat.selection[static_cast<size_t>(p)] = static_cast<uint32_t>(s);
    s &= ~static_cast<ImportKey>(0xFFFFFFFFu);
    const auto c = static_cast<uint8_t>(s >> 120);
    if (index.end[c] == 0) index.first[c] = p;
    index.end[c] = p + 1;
  }
  index.keys = std::move(sorted);
  // At least twice as many slots as names, so that probes stay short.
  size_t slots = 1;
  while (slots < 2 * static_cast<size_t>(n)) slots *= 2;
  index.table.assign(slots, 0);
  for (int p = 0; p < n; ++p) {
    const ImportKey& k = index.keys[static_cast<size_t>(p)];
    if (p > 0 && index.keys[static_cast<size_t>(p) - 1] == k) continue;
    size_t h = hash_slot(k, slots);
    while (index.table[h] != 0) h = (h + 1) & (slots - 1);
    index.table[h] = p + 1;
  }
  cat.selection_count = n;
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
  // Lines are applied a few at a time, in their order: meanwhile the
  // entries they name come from memory, which otherwise takes most of the
  // time.
  constexpr size_t kBatch = 16;
  std::array<Pending, kBatch> batch;
  size_t pending = 0;
  Catalog& cat = ctx.cat;
  auto apply_batch = [&]() -> int {
    for (size_t i = 0; i < pending; ++i)
      __builtin_prefetch(
          cat.files[cat.selection[static_cast<size_t>(batch[i].from)]].comment.data(), 1);
    for (size_t i = 0; i < pending; ++i)
      if (apply_line(ctx, batch[i], l, counts) != 0) return 1;
    pending = 0;
    return 0;
  };
  std::string line, comment, category;
  while (read_text_line_tabs(f, line, kLinePlaces, strip)) {
    ++counts.lines;
    if (static_cast<int>(line.size()) < min_len) continue;
    const LineName name = split_line_name(line, l);
    comment.clear();
    category.clear();
    if (comments) column_text(line, l.comment_col, comment_last, longest_comment, comment);
    if (categories) column_text(line, l.category_col, category_last, longest_category, category);
    if (comment.empty() && category.empty()) continue;
    ++counts.named;
    // A line without a name would name the .ID entries of every disk; a
    // NUL byte is in no catalogued name.
    if (!name.matches) continue;
    const auto [from, to] = find_entries(index, name.key);
    if (from == to) continue;
    Pending& p = batch[pending++];
    p.from = from;
    p.to = to;
    p.comment.swap(comment);
    p.category.swap(category);
    __builtin_prefetch(&cat.files[cat.selection[static_cast<size_t>(from)]], 1);
    if (pending == kBatch && apply_batch() != 0) return 1;
  }
  return apply_batch();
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
