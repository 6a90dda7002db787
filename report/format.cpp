// One listing entry as text: the fixed columns of a file, a member or a
// .ID entry, the wrapped subdirectory, archive and comment fields; the
// export line of the same entry; the page header and the column titles.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/string_writer.h"
#include "report/listing.h"

namespace dv {

namespace {

constexpr const char* kMonths[16] = {"ill", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                     "Aug", "Sep", "Oct", "Nov", "Dec", "ill", "ill", "ill"};
constexpr const char* kDelims[4] = {"", "()", "<>", "[]"};
constexpr int kStyleMonthName = 3;

// True when the text holds the continuation mark.
bool has_mark(std::string_view s) { return contains_byte(s, kContinuation); }

// The continuation mark inside outside text (a name, a volume, a comment)
// would break the entry's layout: it shows as '?'.
void hide_marks(char* p, size_t n) {
  if (contains_byte({p, n}, kContinuation)) std::replace(p, p + n, kContinuation, '?');
}

// The fixed columns of an entry are short and bounded: they are written
// through a pointer into a buffer with room for them (the entry's own text
// or a local one), rather than character by character into a string (the
// hot path of long listings).
struct Chars {
  char* p;

  void put(char c) { *p++ = c; }
  void put(std::string_view s) { p = std::copy(s.begin(), s.end(), p); }
  // "%*lu", or "%0*lu" with pad '0'.
  void number(unsigned long v, int width = 0, char pad = ' ') {
    int digits = 1;
    for (unsigned long rest = v; rest >= 10; rest /= 10) ++digits;
    for (int k = digits; k < width; ++k) *p++ = pad;
    p = std::to_chars(p, p + digits, v).ptr;
  }
};

// A Chars with a buffer of its own, for the export fields and the header.
struct LocalChars {
  char buf[160];
  Chars c{buf};
  std::string_view view() const { return {buf, static_cast<size_t>(c.p - buf)}; }
};

struct DateParts {
  unsigned day, month, year;  // year in two digits
};

DateParts date_parts(uint16_t d) { return {d & 31u, (d >> 5) & 15u, ((d >> 9) + 80u) % 100u}; }
DateParts date_parts(int year, int month, int day) {
  return {static_cast<unsigned>(day), static_cast<unsigned>(month),
          static_cast<unsigned>(year % 100)};
}

// The three numbers in the order of the date style (the month-name style
// counts as day, month, year).
void date_order(int style, DateParts p, unsigned out[3]) {
  switch (style) {
    case 1:
    case 3:
      out[0] = p.day, out[1] = p.month, out[2] = p.year;
      break;
    case 2:
      out[0] = p.year, out[1] = p.month, out[2] = p.day;
      break;
    default:
      out[0] = p.month, out[1] = p.day, out[2] = p.year;
      break;
  }
}

// "%2u/%2u/%2u" or "%2u-%.3s-%2u"; `first` is the width of the first number.
// The writer and the parts go by value: they travel in registers.
Chars put_date(Chars out, int style, DateParts p, int first) {
  if (style == kStyleMonthName) {
    out.number(p.day, first);
    out.put('-');
    out.put(std::string_view(kMonths[p.month & 15], 3));
    out.put('-');
    out.number(p.year, 2);
  } else {
    unsigned v[3];
    date_order(style, p, v);
    out.number(v[0], first);
    out.put('/');
    out.number(v[1], 2);
    out.put('/');
    out.number(v[2], 2);
  }
  return out;
}

std::string padded(std::string_view s, int width) {
  std::string out(s.substr(0, static_cast<size_t>(std::max(width, 0))));
  out.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return out;
}

// Outside text as a string of its own, its marks hidden.
std::string outside(std::string_view s) {
  std::string out(s);
  hide_marks(out.data(), out.size());
  return out;
}

// The name in the file-name style, 12 columns. The columns are blank
// first, so the name and extension are copied over them and the end moves
// to column 12 (the buffer has room for a longer name and extension).
void put_file_name(Chars& out, const Settings& set, const FileEntry& e) {
  char* const start = out.p;
  std::fill_n(start, 12, ' ');
  const size_t name = field_length(e.name);
  out.put(std::string_view(e.name, name));
  if (set.name_style == 1)
    out.put('.');
  else
    out.p = start + std::max<size_t>(name, 9);
  out.put(field_text(e.ext));  // ends by column 14 at most; cut at 12
  out.p = start + 12;
  hide_marks(start, 12);
}

// The subdirectory a listing shows for an entry: an archive member's is
// that of its archive.
std::string_view subdir_of(const Context& ctx, const FileEntry& e) {
  const Catalog& cat = ctx.cat;
  uint32_t dir = e.dir;
  if (e.is_member() && dir < static_cast<uint32_t>(cat.file_count)) dir = cat.files[dir].dir;
  return dir < static_cast<uint32_t>(cat.subdir_count) ? std::string_view(cat.subdirs[dir].path)
                                                       : std::string_view();
}

std::string_view disk_of(const Context& ctx, const FileEntry& e) {
  int d = e.disk_index();
  return d < ctx.cat.disk_count ? std::string_view(ctx.cat.disks[d].name, 11)
                                : std::string_view("           ");
}

// An archive member's archive as NAME.EXT (empty for other entries),
// held in a small buffer rather than a string of its own.
struct ArchiveName {
  char buf[16];
  size_t size = 0;
  std::string_view view() const { return {buf, size}; }
};

inline ArchiveName archive_of(const Context& ctx, const FileEntry& e) {
  ArchiveName n;
  if (!e.is_member() || e.dir >= static_cast<uint32_t>(ctx.cat.file_count)) return n;
  const FileEntry& a = ctx.cat.files[e.dir];
  Chars c{n.buf};
  c.put(field_text(a.name));
  c.put('.');
  c.put(field_text(a.ext));
  n.size = static_cast<size_t>(c.p - n.buf);
  return n;
}

bool is_file_line(const FileEntry& e) { return e.name[0] != 0 || e.is_member(); }

bool same_name(const Context& ctx, const FileEntry& e, int previous) {
  if (previous < 0 || previous >= ctx.cat.file_count) return false;
  const FileEntry& p = ctx.cat.files[static_cast<size_t>(previous)];
  return std::string_view(p.name) == e.name && std::string_view(p.ext) == e.ext;
}

// The comment and category in printing order, with their switches.
struct Texts {
  std::string_view first, second;
  bool first_on, second_on;
};
Texts texts_of(const Settings& set, const FileEntry& e) {
  if (set.comments_first)
    return {e.comment, e.category, set.out_comment != 0, set.out_category != 0};
  return {e.category, e.comment, set.out_category != 0, set.out_comment != 0};
}

// A field with delimiters, a width of its own or a mark inside, built
// before it is laid out: in a buffer of its own when it fits there (most
// do), else in a string.
class FieldText {
 public:
  // The value (not empty) between the delimiters d[0] and d[1] (none when
  // d is ""), its marks as '?', cut or padded with blanks to `fixed` when
  // that is above 0.
  std::string_view build(std::string_view value, const char* d, int fixed) {
    const size_t whole = value.size() + (*d ? 2 : 0);
    const size_t size = fixed > 0 ? static_cast<size_t>(fixed) : whole;
    char* const p = std::max(size, whole) <= sizeof local_ ? local_ : grown(std::max(size, whole));
    char* q = p;
    if (*d) *q++ = d[0];
    std::memcpy(q, value.data(), value.size());
    hide_marks(q, value.size());
    q += value.size();
    if (*d) *q++ = d[1];
    if (size > whole) std::memset(q, ' ', size - whole);
    return {p, size};
  }

 private:
  char* grown(size_t n) {
    big_.resize(n);
    return big_.data();
  }
  char local_[160];
  std::string big_;
};

// Builds one entry: the current line is what follows the last mark. The
// text is written through a pointer into the caller's string: the pieces
// are a few bytes each.
class EntryBuilder {
 public:
  // The text starts with the first `keep` bytes of `text`.
  EntryBuilder(std::string& text, size_t keep, int line_width, int wrap_indent, int max_wrap)
      : width(line_width), indent(wrap_indent), max_lines(max_wrap), out_(text, keep) {}
  // The text as built, trailing blanks dropped.
  void finish() {
    drop_blanks(0);
    out_.finish();
  }

  char* room(size_t n) { return out_.room(n); }
  void wrote(const char* end) { out_.wrote(end); }
  void put(std::string_view s) {
    char* p = room(s.size());
    wrote(std::copy(s.begin(), s.end(), p));
  }
  void put_blanks(size_t n) {
    char* p = room(n);
    std::memset(p, ' ', n);
    wrote(p + n);
  }

  void cut_line() {
    int over = line_len() - width;
    if (over > 0)
      out_.cut(out_.size() -
               static_cast<size_t>(std::min(over, static_cast<int>(out_.size() - line_start_))));
  }

  // Adds one field; returns the continuation lines it added. The fields
  // that add nothing (off, or empty without a width) return here, before
  // the call that lays out the others.
  int append_field(std::string_view value, int delim, bool enabled, bool new_line, bool wrap,
                   int fixed) {
    if (!enabled || (value.empty() && (new_line || fixed == 0)) || max_lines < used_) return 0;
    // Most fields are plain and fit on the line after their two blanks:
    // they are put as they are, without the steps of add_field.
    if (!new_line && (delim & 3) == 0 && fixed <= 0 && !value.empty() && value.front() != ' ' &&
        line_len() + 2 + static_cast<int>(value.size()) <= width && !has_mark(value)) {
      char* p = room(2 + value.size());
      p[0] = p[1] = ' ';
      wrote(std::copy(value.begin(), value.end(), p + 2));
      return 0;
    }
    return add_field(value, delim, new_line, wrap, fixed);
  }

 private:
  int add_field(std::string_view value, int delim, bool new_line, bool wrap, int fixed) {
    const int allowed = max_lines - used_;
    const char* d = kDelims[delim & 3];
    int added = 0;
    auto another_line = [&] {
      if (added >= allowed) return false;
      start_continuation();
      ++added;
      return true;
    };
    if (value.empty()) {
      put_blanks(2 + static_cast<size_t>(std::max(fixed, 0)));
      cut_line();
      return 0;
    }
    if (new_line) {
      if (!another_line()) return added;
    } else {
      put_blanks(2);
      if (line_len() >= width) {
        cut_line();
        if (!another_line()) return added;
      }
    }
    std::string_view rest = value;
    // A plain field is used as it is; one with delimiters, a fixed width
    // or a continuation mark inside is built first.
    if (*d || fixed > 0 || has_mark(value)) {
      rest = field_.build(value, d, fixed);
      if (fixed > 0) wrap = false;
    }
    skip_blanks(rest);
    for (;;) {
      int room = width - line_len();
      if (static_cast<int>(rest.size()) <= room) {
        put(rest);
        return added;
      }
      room = std::max(room, 0);
      if (!wrap || added >= allowed) {
        put(rest.substr(0, static_cast<size_t>(room)));
        return added;
      }
      size_t blank = room > 0 ? rest.rfind(' ', static_cast<size_t>(room)) : std::string_view::npos;
      if (blank != std::string_view::npos && blank > 0) {
        put(rest.substr(0, blank));
        rest.remove_prefix(blank + 1);
      } else if (used_ > 0) {
        put(rest.substr(0, static_cast<size_t>(room)));
        rest.remove_prefix(static_cast<size_t>(room));
      }
      another_line();
      skip_blanks(rest);
      if (rest.empty()) return added;
    }
  }

  int line_len() const {
    return static_cast<int>(out_.size() - line_start_) + (used_ ? indent : 0);
  }

  // Drops the blanks that end the text, back to `from` at most.
  void drop_blanks(size_t from) {
    size_t n = out_.size();
    while (n > from && out_.back() == ' ') out_.cut(--n);
  }

  void start_continuation() {
    drop_blanks(line_start_);
    char* p = room(1);
    *p = kContinuation;
    wrote(p + 1);
    ++used_;
    line_start_ = out_.size();
  }

  static void skip_blanks(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  }

  const int width;      // line width
  const int indent;     // blanks before a continuation line
  const int max_lines;  // continuation lines allowed per entry
  StringWriter out_;
  size_t line_start_ = 0;  // where the current line starts
  int used_ = 0;           // continuation lines so far
  FieldText field_;        // a field that is built first
};

// The fixed columns of a file's line at most: name 12, duplicate flag 1,
// size 10, date 2 + 9, time 2 + 8.
constexpr size_t kFixedColumns = 44;

// The name area of a .ID entry: it stands for its subdirectory or disk.
std::string id_fields(const Context& ctx, const FileEntry& e, int width) {
  const Settings& set = ctx.set;
  std::string s;
  const bool subdir = e.dir != 0;
  const std::string name = subdir ? outside(subdir_of(ctx, e)) : outside(disk_of(ctx, e));
  const bool column_on = subdir ? set.out_subdir : set.out_volume;
  const bool word =
      subdir ? column_on || static_cast<int>(name.size()) + 12 < width : column_on || width > 23;
  if (word) s = subdir ? "Subdirectory" : "Volume label";
  if (!column_on) {
    if (word) s += ' ';
    s += padded(name, width - static_cast<int>(s.size()));
  }
  return padded(s, width);
}

}  // namespace

int fields_width(const Settings& set) {
  int w = 12;
  if (set.out_dup_flag) w += 1;
  if (set.out_size) w += 8;
  if (set.out_date) w += set.date_style == kStyleMonthName ? 11 : 10;
  if (set.out_time) w += set.out_seconds ? 10 : 7;
  return w;
}

int format_entry(Context& ctx, int line_width, int index, int previous, std::string& text) {
  const Settings& set = ctx.set;
  const FileEntry& e = ctx.cat.files[static_cast<size_t>(index)];
  // The caller's buffer is reused so that a long listing does not
  // allocate per entry; its old text is written over.
  EntryBuilder b{text, 0, line_width, ctx.con.wrap_indent, set.max_wrap_lines};
  if (is_file_line(e)) {
    Chars c{b.room(kFixedColumns)};
    put_file_name(c, set, e);
    if (set.out_dup_flag) c.put(same_name(ctx, e, previous) ? '*' : ' ');
    if (set.out_size) c.number(e.size, 8);
    if (set.out_date) {
      c.put("  ");
      c = put_date(c, set.date_style, date_parts(e.date), 2);
    }
    if (set.out_time) {
      c.put("  ");
      c.number(e.time >> 11, 2);
      c.put(':');
      c.number((e.time >> 5) & 63u, 2, '0');
      if (set.out_seconds) {
        c.put(':');
        c.number((e.time & 31u) * 2, 2, '0');
      }
    }
    b.wrote(c.p);
  } else {
    b.put(id_fields(ctx, e, fields_width(set)));
  }
  if (set.out_volume) {
    char* p = b.room(13);
    p[0] = p[1] = ' ';
    std::memcpy(p + 2, disk_of(ctx, e).data(), 11);
    hide_marks(p + 2, 11);
    b.wrote(p + 13);
  }
  b.cut_line();

  int lines = 1;
  lines += b.append_field(subdir_of(ctx, e), 0, set.out_subdir, false, true, set.width_subdir);
  const Texts t = texts_of(set, e);
  const bool has_text = (!t.first.empty() && t.first_on) || (!t.second.empty() && t.second_on);
  if (e.is_member() || has_text)
    lines += b.append_field(archive_of(ctx, e).view(), set.archive_delim, set.out_archive_name,
                            false, true, set.width_archive);
  if (has_text) {
    lines += b.append_field(t.first, set.comment_delim, t.first_on, set.comment_new_line, true,
                            set.width_comment);
    lines += b.append_field(t.second, 0, t.second_on, set.comment_new_line, true, 0);
  }
  b.finish();
  return lines;
}

int append_texts(Context& ctx, int line_width, std::string& text, std::string_view comment,
                 std::string_view category) {
  const Settings& set = ctx.set;
  EntryBuilder b{text, text.size(), line_width, ctx.con.wrap_indent, set.max_wrap_lines};
  const std::string_view first = set.comments_first ? comment : category;
  const std::string_view second = set.comments_first ? category : comment;
  int lines =
      b.append_field(first, set.comment_delim, true, set.comment_new_line, true, set.width_comment);
  lines += b.append_field(second, 0, true, set.comment_new_line, true, 0);
  b.finish();
  return lines;
}

void export_text(const OutputTarget& out, std::string_view value, std::string& line) {
  line += out.separator;
  if (value.empty()) {
    if (out.quote_all) line += "\"\"";
    return;
  }
  const bool has_quote = value.find('"') != std::string_view::npos;
  const bool quote =
      out.quote_all || has_quote || value.find(out.separator) != std::string_view::npos;
  if (quote) line += '"';
  if (!has_quote) {
    line += value;
  } else {
    for (char c : value) {
      if (c == '"') line += '"';
      line += c;
    }
  }
  if (quote) line += '"';
}

std::string export_line(Context& ctx, const OutputTarget& out, int index, int previous) {
  std::string line;
  line.reserve(128);
  export_line(ctx, out, index, previous, line);
  return line;
}

void export_line(Context& ctx, const OutputTarget& out, int index, int previous,
                 std::string& line) {
  const Settings& set = ctx.set;
  const FileEntry& e = ctx.cat.files[static_cast<size_t>(index)];
  const char s = out.separator;
  const bool id = !is_file_line(e);
  // The fixed fields (names, numbers, the volume) are bounded: one buffer.
  LocalChars fixed;
  Chars& c = fixed.c;
  auto number = [&](unsigned long v) {
    c.put(s);
    if (!id) c.number(v);
  };
  auto quoted = [&](Chars& to, std::string_view text) {
    if (out.quote_all) to.put('"');
    to.put(text);
    if (out.quote_all) to.put('"');
  };
  quoted(c, id ? std::string_view() : field_text(e.name));
  c.put(s);
  quoted(c, id ? std::string_view(".ID") : field_text(e.ext));
  if (set.out_dup_flag) {
    c.put(s);
    if (!id) c.put(same_name(ctx, e, previous) ? '*' : ' ');
  }
  if (set.out_size) number(e.size);
  if (set.out_date) {
    unsigned v[3];
    date_order(set.date_style, date_parts(e.date), v);
    for (unsigned x : v) number(x);
  }
  if (set.out_time) {
    number(e.time >> 11);
    number((e.time >> 5) & 63u);
    if (set.out_seconds) number((e.time & 31u) * 2);
  }
  if (set.out_volume) {
    c.put(s);
    c.put('"');
    c.put(disk_of(ctx, e));
    c.put('"');
  }
  line.assign(fixed.view());
  auto quoted_text = [&](std::string_view text) {
    if (out.quote_all) line += '"';
    line += text;
    if (out.quote_all) line += '"';
  };
  if (set.out_subdir) {
    line += s;
    quoted_text(subdir_of(ctx, e));
  }
  if (set.out_archive_name) {
    line += s;
    if (e.is_member() && e.dir < static_cast<uint32_t>(ctx.cat.file_count))
      quoted_text(archive_of(ctx, e).view());
    else if (out.quote_all)
      line += "\"\"";
  }
  const Texts t = texts_of(set, e);
  if (t.first_on) export_text(out, t.first, line);
  if (t.second_on) export_text(out, t.second, line);
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

std::string header_text(Context& ctx, std::string_view title, int page, int width) {
  const Settings& set = ctx.set;
  std::string name = ctx.prog.db_file_name;
  size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string text = outside(name);
  text += title;
  LocalChars date;
  date.c = put_date(date.c, set.date_style,
                    date_parts(ctx.prog.today_year, ctx.prog.today_month, ctx.prog.today_day), 3);
  text += date.view();
  // "page%4d", without a formatted print per page.
  LocalChars number;
  number.c.put("page");
  if (page < 0) {
    char sign[16];
    std::snprintf(sign, sizeof sign, "%4d", page);
    number.c.put(sign);
  } else {
    number.c.number(static_cast<unsigned long>(page), 4);
  }
  int gap = width - static_cast<int>(text.size()) - static_cast<int>(number.view().size());
  text.append(static_cast<size_t>(std::max(gap, 1)), ' ');
  text += number.view();
  return text;
}

void append_dos_date(std::string& out, int style, uint16_t date, int first) {
  LocalChars c;
  c.c = put_date(c.c, style, date_parts(date), first);
  out += c.view();
}

std::string column_titles(const Settings& set) {
  std::string t = "  File name ";
  if (set.out_dup_flag) t += ' ';
  if (set.out_size) t += "    Size";
  if (set.out_date && set.out_time)
    t += set.out_seconds ? "     Last updated   " : "    Last updated ";
  else if (set.out_date)
    t += "   Updated";
  if (set.out_date && set.date_style == kStyleMonthName) t += ' ';
  if (set.out_volume) t += "  Disk volume";
  if (set.out_subdir) t += " Subdirectory";
  return t;
}

}  // namespace dv
