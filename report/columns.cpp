// Multi-column listings: entries formatted into the columns of a page
// buffer, an entry that does not fit moving whole to the next column, and
// the page printed line by line across the columns.
#include <algorithm>
#include <cstdio>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/listing.h"
#include "report/listing_common.h"
#include "select/select.h"

namespace dv {

namespace {

constexpr int kMinPitch = 14;

struct ColumnKind {
  int kind;
  const char* what;   // "How many columns for " ...
  const char* title;  // the page header's title
};
constexpr ColumnKind kColumnKinds[] = {
    {kListSelect, "multi-column listing", " File Listing"},
    {kListUnbacked, "files not backed up", " Files on %s without current backups"},
    {kListDuplicates, "duplicate files", " Duplicate Files"},
    {kListUnique, "unique files", " Unique Files"},
};

const ColumnKind* column_kind(int kind) {
  for (const ColumnKind& k : kColumnKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

struct Columns {
  Context& ctx;
  OutputTarget& out;
  std::string title;
  int ncols, width;      // columns and the width of each
  int rows = 0;          // lines of a column
  int page = 0;
  bool done = false;     // aborted or failed
  std::vector<std::vector<std::string>> cells;  // the page buffer, by column
  int col = 0;           // column being filled

  int header_lines() const {
    if (!out.headers) return 0;
    return 2 + (out.screen ? 0 : ctx.set.blank_between_headers + ctx.set.blank_after_headers);
  }
  int total_width() const { return ncols * (width + 2) - 2; }

  void header(bool first) {
    ++page;
    if (!out.headers) return;
    if (!out.screen) paper_spacing(ctx, out, first, 0, true);
    out_blanks(ctx, out, out.left_margin);
    out_text(ctx, out, header_text(ctx, title, page, total_width()));
    out_newline(ctx, out);
    for (int k = 0; !out.screen && k < ctx.set.blank_between_headers; ++k) out_newline(ctx, out);
    std::string titles;
    std::string one = column_titles(ctx.set);
    one.resize(static_cast<size_t>(width), ' ');
    for (int c = 0; c < ncols; ++c) titles += (c ? "  " : "") + one;
    while (!titles.empty() && titles.back() == ' ') titles.pop_back();
    out_blanks(ctx, out, out.left_margin);
    out_text(ctx, out, titles);
    out_newline(ctx, out);
    for (int k = 0; !out.screen && k < ctx.set.blank_after_headers; ++k) out_newline(ctx, out);
  }

  // Prints the page buffer: all its lines, or on the last page those used.
  void print_page(bool last) {
    int used = 0;
    for (const auto& c : cells) used = std::max(used, static_cast<int>(c.size()));
    if (last && used == 0) return;
    header(page == 0);
    int n = last ? used : rows;
    for (int r = 0; r < n && !done; ++r) {
      std::string line;
      for (int c = 0; c < ncols; ++c) {
        const auto& column = cells[static_cast<size_t>(c)];
        std::string cell = r < static_cast<int>(column.size()) ? column[static_cast<size_t>(r)] : "";
        cell.resize(static_cast<size_t>(width), ' ');
        line += cell + "  ";
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out_blanks(ctx, out, out.left_margin);
      out_text(ctx, out, line);
      out_newline(ctx, out);
      poll_output(ctx, out);
      if (output_failed(ctx, out) || abort_confirmed(ctx, out)) done = true;
    }
    for (auto& c : cells) c.clear();
    col = 0;
  }

  // Puts the lines of one entry (or one blank group line) into the page.
  void place(std::vector<std::string> entry) {
    if (static_cast<int>(entry.size()) > rows) entry.resize(static_cast<size_t>(rows));
    for (;;) {
      auto& column = cells[static_cast<size_t>(col)];
      if (static_cast<int>(column.size() + entry.size()) <= rows) {
        column.insert(column.end(), entry.begin(), entry.end());
        return;
      }
      if (++col == ncols) {
        print_page(false);
        if (done) return;
      }
    }
  }

  static std::vector<std::string> lines_of(const std::string& text, int indent) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
      size_t mark = text.find(kContinuation, start);
      std::string line = (lines.empty() ? "" : std::string(static_cast<size_t>(indent), ' ')) +
                         text.substr(start, mark - start);
      lines.push_back(std::move(line));
      if (mark == std::string::npos) return lines;
      start = mark + 1;
    }
  }

  void run(int blank_lines) {
    Catalog& cat = ctx.cat;
    const int n = cat.selection_count;
    cells.assign(static_cast<size_t>(ncols), {});
    std::string text;
    for (int i = 0; i < n && !done; ++i) {
      const int index = cat.selection[static_cast<size_t>(i)] & ~kPageMark;
      const int previous = i > 0 ? cat.selection[static_cast<size_t>(i) - 1] & ~kPageMark : -1;
      if (previous >= 0 && group_changed(ctx, previous, index))
        for (int k = 0; k < blank_lines; ++k) place({""});
      format_entry(ctx, width, index, previous, text);  // laid out a column wide
      place(lines_of(text, ctx.con.wrap_indent));
    }
    if (!done) print_page(true);
  }
};

}  // namespace

int list_columns(Context& ctx, int kind) {
  const ColumnKind* k = column_kind(kind);
  if (!k) return 1;
  if (no_files_guard(ctx)) return 1;
  Console& con = ctx.con;
  scr_say(con, con.scr.dos_prompts != 0, {"How many columns for ", k->what, ": "});
  long count = ask_count(con, ctx.prog.column_count);
  if (con.prm.esc_aborted || count < 1) return 1;
  ctx.prog.column_count = static_cast<int>(count);
  scr_newline(con);

  OutputTarget out;
  if (open_output(ctx, out, 0)) return 1;
  const int pitch = (out.line_width + 2) / static_cast<int>(count);
  if (pitch < kMinPitch) {
    scr_message(con, "Columns too narrow");
    close_output(ctx, out);
    return 1;
  }
  if (select_for_listing(ctx, kind) || ctx.cat.selection_count == 0) {
    close_output(ctx, out);
    return 1;
  }
  int blank = kind == kListUnbacked || out.screen ? 0 : ask_blank_lines(ctx, out, kind);
  if (!out.screen && kind != kListUnbacked && ctx.con.prm.esc_aborted) {
    close_output(ctx, out);
    return 1;
  }
  ctx.sel.sort.count = std::min(ctx.sel.sort.count, 1);
  // With a pause at page breaks the first page's header asks for it.
  if (out.destination == 'P' && !ctx.set.page_pause) ready_printer(con);

  std::string title = kind == kListUnbacked ? checked_disk_title(ctx, k->title) : k->title;
  Columns c{ctx, out, title, static_cast<int>(count), pitch - 2, 0, 0, false, {}, 0};
  c.rows = std::max(1, out.lines_per_page - c.header_lines());
  if (out.screen) scr_clear(con);
  c.run(blank);
  bool failed = out.error;
  int rc = close_output(ctx, out);
  if (out.screen) hit_any_key_menu(con);
  return rc | (failed ? 1 : 0);
}

int list_analysis_columns(Context& ctx) {
  Console& con = ctx.con;
  for (;;) {
    scr_say(con, con.scr.dos_prompts != 0, {"\fD\tuplicate, \fU\tnique or not \fB\tacked up: "});
    int key = get_key_answer(con, 0xFF);
    if (key == kKeyEscape) return 1;
    if (key == 'D') return list_columns(ctx, kListDuplicates);
    if (key == 'U') return list_columns(ctx, kListUnique);
    if (key == 'B') return list_columns(ctx, kListUnbacked);
  }
}

}  // namespace dv
