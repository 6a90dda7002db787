// Multi-column listings: entries formatted into the columns of a page
// buffer, an entry that does not fit moving whole to the next column, and
// the page printed line by line across the columns. Disk covers are the
// same pages drawn inside a box, one disk to a cover, under the disk's data
// and comments.
#include <algorithm>
#include <cstdio>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/labels.h"
#include "report/listing.h"
#include "report/listing_common.h"
#include "report/postscript.h"
#include "report/printer_def.h"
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
    {kListCovers, "disk covers", ""},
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

// What a cover adds to a page: the box and the disk's lines above the
// columns.
struct Cover {
  const PrinterDef& def;
  int lines;                      // inside the box
  int group_keys = 1;             // sort keys compared for blank lines
  int disk = -1;                  // the disk of the open cover, -1 none
  std::vector<std::string> head;  // its lines above the columns
};

struct Columns {
  Context& ctx;
  OutputTarget& out;
  std::string title;
  int ncols, width;  // columns and the width of each
  int rows = 0;      // lines of a column
  int page = 0;
  bool done = false;                            // aborted or failed
  std::vector<std::vector<std::string>> cells;  // the page buffer, by column
  int col = 0;                                  // column being filled
  Cover* cover = nullptr;

  int header_lines() const {
    if (!out.headers) return 0;
    return 2 + (out.screen ? 0 : ctx.set.blank_between_headers + ctx.set.blank_after_headers);
  }
  int total_width() const { return ncols * (width + 2) - 2; }

  void header(bool first) {
    ++page;
    if (cover) {
      cover_top(first);
      return;
    }
    if (!out.headers) return;
    if (!out.screen) paper_spacing(ctx, out, first, 0, true);
    std::string titles;
    std::string one = column_titles(ctx.set);
    one.resize(static_cast<size_t>(width), ' ');
    for (int c = 0; c < ncols; ++c) titles += (c ? "  " : "") + one;
    while (!titles.empty() && titles.back() == ' ') titles.pop_back();
    put_page_header(ctx, out, header_text(ctx, title, page, total_width()), titles);
  }

  // A piece of the cover box; on the screen a blank keeps its place.
  void piece(const std::string& bytes) {
    if (out.screen)
      out_char(ctx, out, ' ');
    else
      ps_raw_block(ctx, out, bytes);
  }
  void edge(const std::string& left, const std::string& right) {
    out_blanks(ctx, out, out.left_margin);
    piece(left);
    for (int k = 0; k < total_width() + 2; ++k) piece(cover->def.box_top);
    piece(right);
    out_newline(ctx, out);
  }
  // One line inside the box.
  void boxed(std::string text) {
    text.resize(static_cast<size_t>(total_width()), ' ');
    out_blanks(ctx, out, out.left_margin);
    piece(cover->def.box_side);
    out_char(ctx, out, ' ');
    out_text(ctx, out, text);
    out_char(ctx, out, ' ');
    piece(cover->def.box_side);
    out_newline(ctx, out);
  }
  void cover_top(bool first) {
    const PrinterDef& def = cover->def;
    if (!first && out.destination == 'P' && def.cover_advance.empty()) ready_printer(ctx.con);
    edge(def.box_upper_left, def.box_upper_right);
    for (const std::string& line : cover->head) boxed(line);
  }
  void cover_bottom() {
    const PrinterDef& def = cover->def;
    edge(def.box_lower_left, def.box_lower_right);
    if (def.cover_advance != std::string_view("\0", 1))
      ps_page_advance(ctx, out, def.cover_advance);
    poll_output(ctx, out);
    if (output_failed(ctx, out)) done = true;
  }

  // Prints the page buffer: all its lines, or on the last page those used.
  // A cover is always printed whole.
  void print_page(bool last) {
    int used = 0;
    for (const auto& c : cells) used = std::max(used, static_cast<int>(c.size()));
    if (cover ? cover->disk < 0 : last && used == 0) return;
    header(page == 0);
    int n = last && !cover ? used : rows;
    for (int r = 0; r < n && !done; ++r) {
      std::string line;
      for (int c = 0; c < ncols; ++c) {
        const auto& column = cells[static_cast<size_t>(c)];
        std::string cell =
            r < static_cast<int>(column.size()) ? column[static_cast<size_t>(r)] : "";
        cell.resize(static_cast<size_t>(width), ' ');
        line += cell + "  ";
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (cover) {
        boxed(line);
      } else {
        // The margin of an empty row would be trailing blanks.
        if (!line.empty()) out_blanks(ctx, out, out.left_margin);
        out_text(ctx, out, line);
        out_newline(ctx, out);
      }
      poll_output(ctx, out);
      if (output_failed(ctx, out) || abort_confirmed(ctx, out)) done = true;
    }
    if (cover && !done) cover_bottom();
    for (auto& c : cells) c.clear();
    col = 0;
  }

  // Closes the open cover and opens the next for the disk of list entry
  // `i`: its size and date lines and the comments of its root .ID entries.
  void new_cover(int i) {
    if (cover->disk >= 0) print_page(true);
    const Catalog& cat = ctx.cat;
    const int d = entry_at(i).disk_index();
    const DiskEntry& disk = cat.disks[static_cast<size_t>(d)];
    const int w = total_width();
    std::vector<std::string>& head = cover->head;
    head = {cell_text(disk_size_line(disk, "%11s  %ldK,  %ldK free"), w),
            cell_text(disk_date_line(ctx.set, disk), w), ""};
    // At least one line stays for the files.
    for (int k = i; k < cat.selection_count && same_disk(i, k); ++k) {
      const FileEntry& e = entry_at(k);
      if (!root_id(e) || e.comment.empty()) continue;
      if (static_cast<int>(head.size()) + 2 >= cover->lines) break;
      head.push_back(cell_text(e.comment, w));
      head.push_back("");
    }
    cover->disk = d;
    rows = cover->lines - static_cast<int>(head.size());
  }

  const FileEntry& entry_at(int i) const {
    return ctx.cat.files[static_cast<size_t>(ctx.cat.selection[static_cast<size_t>(i)])];
  }
  // Covers follow the disk name the list is sorted by.
  bool same_disk(int a, int b) const {
    const Catalog& cat = ctx.cat;
    const DiskEntry& x = cat.disks[entry_at(a).disk_index()];
    const DiskEntry& y = cat.disks[entry_at(b).disk_index()];
    return std::string_view(x.name, 11) == std::string_view(y.name, 11);
  }
  static bool root_id(const FileEntry& e) { return e.is_id() && !e.is_member() && e.dir == 0; }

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
    const int group_keys = cover ? cover->group_keys : 1;
    // The entry placed last: a cover's skipped root entries are not one, so
    // they neither start a group nor count as a duplicate's neighbour.
    int previous = -1;
    for (int i = 0; i < n && !done; ++i) {
      const int index = cat.selection[static_cast<size_t>(i)];
      if (cover && (i == 0 || !same_disk(i - 1, i))) {
        new_cover(i);
        if (done) return;
        previous = -1;
      }
      if (cover && root_id(cat.files[static_cast<size_t>(index)])) continue;
      if (previous >= 0 && group_changed(ctx, previous, index, group_keys))
        for (int k = 0; k < blank_lines; ++k) place({""});
      format_entry(ctx, width, index, previous, text);  // laid out a column wide
      place(lines_of(text, ctx.con.wrap_indent));
      previous = index;
    }
    if (!done) print_page(true);
  }
};

}  // namespace

namespace {

// Covers: the disks chosen, sorted by disk name and the keys the user adds.
// 0 when files are selected; `group_keys` is 2 when keys were added.
int select_for_covers(Context& ctx, int& group_keys) {
  if (select_disks(ctx)) return 1;
  set_sort_keys(ctx, {3});
  if (sort_options(ctx, 2)) return 1;
  group_keys = ctx.sel.sort.count > 1 ? 2 : 1;
  return 0;
}

// The box must leave a line for files below the disk's three lines.
constexpr int kMinCoverLength = 6;

}  // namespace

int list_columns(Context& ctx, int kind) {
  const ColumnKind* k = column_kind(kind);
  if (!k) return 1;
  if (no_files_guard(ctx)) return 1;
  if (read_printer_def(ctx, false)) return 1;
  const bool covers = kind == kListCovers;
  const PrinterDef& def = ctx.printer;
  Console& con = ctx.con;
  if (covers && def.cover_length < kMinCoverLength) {
    scr_message(con, "Covers too short in printer definition");
    return 1;
  }
  scr_say(con, con.scr.dos_prompts != 0, {"How many columns for ", k->what, ": "});
  long count = ask_count(con, ctx.prog.column_count);
  if (con.prm.esc_aborted || count < 1) return 1;
  ctx.prog.column_count = static_cast<int>(count);
  scr_newline(con);

  OutputTarget out;
  if (open_output(ctx, out, 0)) return 1;
  if (covers) {
    out.left_margin = def.cover_margin;
    out.line_width = def.cover_width - def.cover_margin - 4;
    out.lines_per_page = def.cover_length - 2;
  }
  const int pitch = (out.line_width + 2) / static_cast<int>(count);
  if (pitch < kMinPitch) {
    scr_message(con, "Columns too narrow");
    close_output(ctx, out);
    return 1;
  }
  int group_keys = 1;
  if ((covers ? select_for_covers(ctx, group_keys) : select_for_listing(ctx, kind)) ||
      ctx.cat.selection_count == 0) {
    close_output(ctx, out);
    return 1;
  }
  int blank =
      kind == kListUnbacked || out.screen ? 0 : ask_blank_lines(ctx, out, true, group_keys - 1);
  if (!out.screen && kind != kListUnbacked && ctx.con.prm.esc_aborted) {
    close_output(ctx, out);
    return 1;
  }
  ctx.sel.sort.count = std::min(ctx.sel.sort.count, group_keys);
  // With a pause at page breaks the first page's header asks for it.
  if (out.destination == 'P' && (covers || !ctx.set.page_pause)) ready_printer(con);
  const bool strings = out.headers && !out.screen;
  if (strings) send_printer_string(ctx, out, covers ? def.cover_init : def.multi_init);

  std::string title = kind == kListUnbacked ? checked_disk_title(ctx, k->title) : k->title;
  Columns c{ctx, out, title, static_cast<int>(count), pitch - 2, 0, 0, false, {}, 0};
  Cover cover{def, def.cover_length - 2, group_keys, -1, {}};
  // The volume is the cover's own: never a column on it.
  const int volume = ctx.set.out_volume;
  if (covers) {
    c.cover = &cover;
    ctx.set.out_volume = 0;
  }
  c.rows = std::max(1, out.lines_per_page - c.header_lines());
  if (out.screen) scr_clear(con);
  c.run(blank);
  ctx.set.out_volume = volume;
  if (strings) send_printer_string(ctx, out, def.deinit);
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
