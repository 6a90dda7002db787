// Disk labels: for each chosen disk a cell of lines (size, date, the disk's
// comments, its largest files, the label id), printed a row of cells at a
// time with the geometry of the printer definition; the alignment record
// lets the user line the stock up first.
#include "report/labels.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/keyboard.h"
#include "console/list_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/listing.h"
#include "report/postscript.h"
#include "report/printer_def.h"
#include "select/select.h"

namespace dv {

namespace {

constexpr int kStyleMonthName = 3;

// The lines of one label, cut to the lines the label has for text.
struct Label {
  int width, printable;
  int room;  // lines for text: the label id takes two of the printable ones
  std::vector<std::string> lines;

  Label(const PrinterDef& def)
      : width(def.label_width),
        printable(def.label_printable),
        room(std::max(0, def.label_printable - (def.label_id.empty() ? 0 : 2))) {}

  bool has_room() const { return static_cast<int>(lines.size()) < room; }
  void add(std::string_view text) {
    if (has_room()) lines.push_back(cell_text(text, width));
  }
  // The label id on the last printable line, empty lines before it.
  void finish(const std::string& id) {
    if (!id.empty()) {
      while (static_cast<int>(lines.size()) + 1 < printable) lines.push_back(cell_text("", width));
      if (static_cast<int>(lines.size()) < printable) lines.push_back(cell_text(id, width));
    }
    lines.resize(static_cast<size_t>(printable), cell_text("", width));
  }
};

// The labels of a row, printed when the row is full.
struct LabelRows {
  Context& ctx;
  OutputTarget& out;
  const PrinterDef& def;
  std::vector<Label> row;
  bool failed = false;

  void add(Label label) {
    row.push_back(std::move(label));
    if (static_cast<int>(row.size()) == def.label_columns) print();
  }

  void print() {
    if (row.empty()) return;
    const std::string gap(static_cast<size_t>(def.label_separation), ' ');
    for (int l = 0; l < def.label_printable; ++l) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        if (c) line += gap;
        line += row[c].lines[static_cast<size_t>(l)];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out_blanks(ctx, out, out.left_margin);
      out_text(ctx, out, line);
      out_newline(ctx, out);
    }
    for (int l = def.label_printable; l < def.label_length; ++l) out_newline(ctx, out);
    row.clear();
    if (output_failed(ctx, out)) failed = true;
  }
};

Label sample_label(const Context& ctx) {
  const PrinterDef& def = ctx.printer;
  const bool month_name = ctx.set.date_style == kStyleMonthName;
  Label label(def);
  label.add("DIRVAULTSMP   360K, 123K free");
  label.add(month_name ? "01-Jan-80  222 files, 2 subdirs" : "01/01/80  222 files, 2 subdirs");
  label.add("");
  if (label.room >= 4) {
    label.add("Comment about this disk");
    label.add("");
  }
  while (label.has_room())
    label.add(month_name ? "Filename Ext   123456  01-Jan-80" : "Filename Ext   123456  01/01/80");
  label.finish(def.label_id);
  return label;
}

// The label of disk `d` from its entries in list order.
Label disk_label(const Context& ctx, int d, const std::vector<int>& entries) {
  const Catalog& cat = ctx.cat;
  const PrinterDef& def = ctx.printer;
  const DiskEntry& disk = cat.disks[static_cast<size_t>(d)];
  Label label(def);
  label.add(disk_size_line(disk, "%11s  %ldK, %ldK free"));
  label.add(disk_date_line(ctx.set, disk));
  label.add("");
  bool comments = false;
  for (int i : entries) {
    const FileEntry& e = cat.files[static_cast<size_t>(i)];
    if (!e.is_id() || e.comment.empty() || !label.has_room()) continue;
    label.add(e.comment);
    comments = true;
  }
  if (comments) label.add("");
  for (int i : entries) {
    if (!label.has_room()) break;
    const FileEntry& e = cat.files[static_cast<size_t>(i)];
    if (e.name[0] == 0) continue;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%-9s%-3s %8lu", e.name, e.ext,
                  static_cast<unsigned long>(e.size));
    std::string line = buf;
    line += "  ";
    append_dos_date(line, ctx.set.date_style, e.date, 2);
    label.add(line);
  }
  label.finish(def.label_id);
  return label;
}

// The disks of the list in the order they first appear, each with its
// entries in list order.
struct DiskGroups {
  std::vector<int> order;
  std::vector<std::vector<int>> entries;  // by disk index
};

DiskGroups group_by_disk(const Catalog& cat) {
  DiskGroups g;
  g.entries.resize(static_cast<size_t>(cat.disk_count));
  for (int i = 0; i < cat.selection_count; ++i) {
    const int index = cat.selection[static_cast<size_t>(i)];
    const int d = cat.files[static_cast<size_t>(index)].disk_index();
    if (d >= cat.disk_count) continue;
    auto& list = g.entries[static_cast<size_t>(d)];
    if (list.empty()) g.order.push_back(d);
    list.push_back(index);
  }
  return g;
}

// Largest files of each disk first: disk name, size decreasing, name,
// extension, subdirectory. The user's keys are kept for other listings.
void sort_for_labels(Context& ctx) {
  const SortKeys saved = ctx.sel.sort;
  set_sort_keys(ctx, {3, -6, 1, 2, 5});
  sort_selection(ctx, ctx.cat.selection.data(), ctx.cat.selection_count, compare_files);
  ctx.sel.sort = saved;
}

bool alignment_wanted(Context& ctx) {
  Console& con = ctx.con;
  if (con.scr.col() != 0) scr_newline(con);
  scr_say(con, con.scr.dos_prompts != 0, {"Do you want to print an alignment record? "});
  const bool yes = ask_yes_no(con, 1) == 1;
  scr_newline(con);
  return yes;
}

}  // namespace

void send_printer_string(Context& ctx, OutputTarget& out, std::string_view bytes) {
  if (out.screen || bytes.empty()) return;
  if (out.postscript)
    ps_text(ctx, out, bytes);
  else
    out.write_raw(bytes);
}

std::string disk_size_line(const DiskEntry& d, const char* format) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, std::string(d.name, 11).c_str(),
                static_cast<long>(d.bytes_total / 1000), static_cast<long>(d.bytes_free / 1000));
  return buf;
}

std::string disk_date_line(const Settings& set, const DiskEntry& d) {
  std::string line;
  append_dos_date(line, set.date_style, d.date_indexed, set.date_style == kStyleMonthName ? 2 : 0);
  line += "  " + std::to_string(d.file_count) + " files";
  if (d.subdir_count > 0) line += ",  " + std::to_string(d.subdir_count) + " subdirs";
  return line;
}

std::string cell_text(std::string_view text, int width) {
  std::string cell(text.substr(0, static_cast<size_t>(std::max(width, 0))));
  for (char& c : cell)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  cell.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return cell;
}

int print_labels(Context& ctx) {
  Console& con = ctx.con;
  if (no_files_guard(ctx)) return 1;
  if (read_printer_def(ctx, false)) return 1;
  const PrinterDef& def = ctx.printer;
  if (def.label_columns < 1 || def.label_width < 1 || def.label_printable < 1) {
    scr_message(con, "No room for labels in printer definition");
    return 1;
  }
  scr_clear(con);
  if (select_disks(ctx)) return 1;
  OutputTarget out;
  if (open_output(ctx, out, 0)) return 1;
  out.left_margin = def.label_margin;
  if (def.label_printable > 1) sort_for_labels(ctx);
  if (out.destination == 'P') ready_printer(con);
  send_printer_string(ctx, out, def.label_init);

  LabelRows rows{ctx, out, def, {}};
  while (!rows.failed && alignment_wanted(ctx)) {
    for (int c = 0; c < def.label_columns; ++c) rows.add(sample_label(ctx));
  }
  const DiskGroups groups = group_by_disk(ctx.cat);
  bool aborted = false;
  for (int d : groups.order) {
    if (rows.failed) break;
    poll_output(ctx, out);
    if (abort_confirmed(ctx, out)) {
      aborted = true;
      break;
    }
    rows.add(disk_label(ctx, d, groups.entries[static_cast<size_t>(d)]));
  }
  if (!aborted && !rows.failed) rows.print();
  if (out.screen) {
    close_output(ctx, out);
    hit_any_key_menu(con);
    return aborted ? 1 : 0;
  }
  send_printer_string(ctx, out, def.deinit);
  const bool failed = out.error || rows.failed;
  const int rc = close_output(ctx, out);
  return rc | (failed || aborted ? 1 : 0);
}

}  // namespace dv
