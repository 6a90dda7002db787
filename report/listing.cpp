// The single-column file listings (select/sort/print, duplicates, unique
// files, files not backed up): selection and analysis, destination, blank
// lines at group changes, page headers and paper spacing, the screen pager.
#include "report/listing.h"

#include <algorithm>
#include <cstdio>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/listing_common.h"
#include "select/select.h"

namespace dv {

namespace {

constexpr int kEntriesAhead = 8, kTextsAhead = 4;

struct SingleColumn {
  Context& ctx;
  OutputTarget& out;
  std::string title;
  int blank_lines;
  int page = 0;          // pages started
  int lines = 0;         // lines on this page, the top margin not counted
  int header_lines = 0;  // lines the header of this page took
  std::string titles{};  // the column titles, the same on every page
  // The entries that begin a page, for the pager's way back (this
  // listing's pages only).
  std::vector<bool> page_starts{};

  const Settings& set() const { return ctx.set; }

  void empty_lines(int n) {
    for (int k = 0; k < n; ++k) out_newline(ctx, out);
  }

  void page_header(bool first) {
    ++page;
    if (titles.empty()) {
      titles = column_titles(set());
      while (!titles.empty() && titles.back() == ' ') titles.pop_back();
    }
    lines = header_lines =
        start_page(ctx, out, first, lines, header_text(ctx, title, page, out.line_width), titles);
  }

  // Waits on the screen; false to end the listing, else `i` is where the
  // next page starts.
  bool pager(int& i, bool at_end) {
    int index = i;
    if (screen_pager(ctx.con, index, page, at_end, page_starts)) return false;
    i = std::clamp(index, 0, static_cast<int>(ctx.cat.selection_count));
    page_header(false);
    return true;
  }

  void run() {
    Catalog& cat = ctx.cat;
    const std::vector<uint32_t>& sel = cat.selection;
    const int n = cat.selection_count;
    std::string text;
    page_starts.assign(static_cast<size_t>(n), false);
    if (n > 0) page_starts[0] = true;
    page_header(true);
    if (output_failed(ctx, out)) return;
    int i = 0;
    for (;;) {
      if (i >= n) {
        if (out.screen) {
          if (pager(i, true)) continue;
        } else if (out.headers && set().form_feeds && !set().page_pause) {
          out_char(ctx, out, '\f');
        }
        return;
      }
      // The entries of a sorted list lie anywhere in the catalogue, and
      // their texts anywhere on the heap: asking for them some entries
      // ahead keeps a long listing from waiting on memory at every entry.
      // (Written here rather than in a function of its own, which the
      // compiler would drop as doing nothing.)
      if (i + kEntriesAhead < n) {
        const char* e =
            reinterpret_cast<const char*>(&cat.files[sel[static_cast<size_t>(i + kEntriesAhead)]]);
        __builtin_prefetch(e);
        __builtin_prefetch(e + sizeof(FileEntry) - 1);
      }
      if (i + kTextsAhead < n) {
        const FileEntry& e = cat.files[sel[static_cast<size_t>(i + kTextsAhead)]];
        __builtin_prefetch(e.comment.data());
        __builtin_prefetch(e.category.data());
      }
      const int index = sel[static_cast<size_t>(i)];
      const int previous = i > 0 ? sel[static_cast<size_t>(i) - 1] : -1;
      // (Without blank lines, as in export files, no group is looked at.)
      if (blank_lines > 0 && lines > header_lines && previous >= 0 &&
          group_changed(ctx, previous, index)) {
        int k = std::min(blank_lines, out.lines_per_page - lines);
        empty_lines(k);
        lines += std::max(k, 0);
      }
      if (abort_confirmed(ctx, out)) return;
      int count = 1;
      if (out.exporting)
        export_line(ctx, out, index, previous, text);
      else
        count = format_entry(ctx, out.line_width, index, previous, text);
      // An entry taller than a page is printed on a page of its own.
      if (lines + count > out.lines_per_page && lines > header_lines) {
        page_starts[static_cast<size_t>(i)] = true;
        if (out.screen) {
          if (!pager(i, false)) return;
          continue;
        }
        page_header(false);
      }
      lines += count;
      if (!put_entry(ctx, out, text)) return;
      ++i;
    }
  }
};

}  // namespace

std::string checked_disk_title(Context& ctx, const char* format) {
  int d = ctx.sel.checked_disk;
  std::string disk = d >= 0 && d < ctx.cat.disk_count
                         ? std::string(ctx.cat.disks[static_cast<size_t>(d)].name, 11)
                         : "";
  char buf[96];
  std::snprintf(buf, sizeof buf, format, disk.c_str());
  return buf;
}

long ask_count(Console& con, long def) {
  std::string shown = std::to_string(def);
  scr_puts(con, shown);
  scr_skip(con, -static_cast<int>(shown.size()));
  return get_number(con, def, 2);
}

bool group_changed(Context& ctx, int a, int b, int count) {
  SortKeys& keys = ctx.sel.sort;
  if (keys.count == 0 || keys.keys[0].key == 0) return false;
  int saved = keys.count;
  keys.count = std::min(saved, count);
  int c = compare_files(ctx, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  keys.count = saved;
  return c != 0;
}

int select_for_listing(Context& ctx, int kind) {
  if (kind == kListUnbacked) return find_unbacked(ctx);
  reset_selection_mode(ctx, kind != kListSelect);
  if (select_files(ctx, false)) return 1;
  if (kind == kListSelect) return sort_options(ctx, 0);
  return find_duplicates(ctx, kind);
}

int ask_blank_lines(Context& ctx, const OutputTarget& out, bool may_ask, int key) {
  const SortKeys& keys = ctx.sel.sort;
  const int first = keys.count > 0 ? keys.keys[0].key : 0;
  const int rule = keys.count > key ? keys.keys[static_cast<size_t>(key)].key : 0;
  int def = (rule == 2 || rule == 3 || rule == 4 || rule == 5 || rule == 8) ? 1 : 0;
  if (out.exporting) return 0;
  if (first == 0 || out.screen || !may_ask) return def;
  Console& con = ctx.con;
  scr_say(con, con.scr.dos_prompts != 0,
          {"How many blank lines do you want when first sort key changes? "});
  long n = ask_count(con, def);
  return static_cast<int>(std::clamp(n, 0L, 99L));
}

bool put_entry(Context& ctx, OutputTarget& out, const std::string& text) {
  out_line(ctx, out, text);
  poll_output(ctx, out);
  return !output_failed(ctx, out);
}

int put_page_header(Context& ctx, OutputTarget& out, std::string_view header,
                    std::string_view titles) {
  const Settings& set = ctx.set;
  auto line = [&](std::string_view text, int blanks_after) {
    out_blanks(ctx, out, out.left_margin);
    out_text(ctx, out, text);
    out_newline(ctx, out);
    if (out.screen) return 1;
    for (int k = 0; k < blanks_after; ++k) out_newline(ctx, out);
    return 1 + blanks_after;
  };
  const int lines = line(header, set.blank_between_headers);
  return lines + line(titles, set.blank_after_headers);
}

int start_page(Context& ctx, OutputTarget& out, bool first, int lines_on_page,
               std::string_view header, std::string_view titles) {
  if (out.screen)
    scr_clear(ctx.con);
  else if (out.headers)
    paper_spacing(ctx, out, first, lines_on_page, false);
  return out.headers ? put_page_header(ctx, out, header, titles) : 0;
}

void paper_spacing(Context& ctx, OutputTarget& out, bool first, int lines_on_page, bool columns) {
  const Settings& set = ctx.set;
  if (out.destination == 'P' && set.page_pause) {
    ready_printer(ctx.con);
  } else if (!first) {
    if (set.form_feeds) {
      out_char(ctx, out, '\f');
    } else {
      int n = columns ? set.bottom_margin : set.paper_length - set.top_margin - lines_on_page;
      for (int k = 0; k < n; ++k) out_newline(ctx, out);
    }
  }
  for (int k = 0; k < set.top_margin; ++k) out_newline(ctx, out);
}

int list_files(Context& ctx, int kind) {
  if (kind < kListSelect || kind > kListUnique) return 1;
  if (no_files_guard(ctx)) return 1;
  if (select_for_listing(ctx, kind)) return 1;
  return print_selection(ctx, kind);
}

int print_selection(Context& ctx, int kind) {
  if (ctx.cat.selection_count == 0 || kind < kListFind || kind > kListUnique) return 1;
  OutputTarget out;
  // The find listings go to the screen without a question.
  const int flags =
      kind < kListSelect ? kForceScreen | kScreenPages : kScreenPages | kExportAllowed;
  if (open_output(ctx, out, flags)) return 1;
  int blank = ask_blank_lines(ctx, out, kind <= kListSelect);
  if (ctx.con.prm.esc_aborted) {
    close_output(ctx, out);
    return 1;
  }
  ctx.sel.sort.count = std::min(ctx.sel.sort.count, 1);
  const char* titles[] = {" File Listing",
                          " File Listing",
                          " File Listing",
                          " File Listing",
                          " Unbacked up files on %s",
                          " Duplicate File Listing",
                          " Unique File Listing"};
  std::string title = kind == kListUnbacked ? checked_disk_title(ctx, titles[kind]) : titles[kind];
  SingleColumn listing{ctx, out, title, blank};
  listing.run();
  int failed = out.error ? 1 : 0;
  return close_output(ctx, out) | failed;
}

}  // namespace dv
