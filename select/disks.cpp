// Disk selection: disks chosen by name, date indexed and size class, their
// files put into the SelectionList in catalogue order.
#include <cstdio>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/select.h"
#include "select/tokens.h"

namespace dv {

namespace {

// Asks which disks are wanted and fills the SelectionList with their files. select_disks first has
// ask_disk_options read the option list and the values the options need, which go to
// ctx.sel.options and ctx.sel.disk. reject_disk then tests a disk against both, so they must be
// set before it is called. The verdicts are kept per disk and applied to the file table in table
// order. A refused list or Escape ends the command before the SelectionList is touched.
constexpr int kMaxDiskOptions = 4;

// Total bytes from which each class starts, in increasing order.
struct SizeBand {
  uint32_t from;
  int size_class;
};
// The last band whose start is not above the size wins, so the rows must stay in increasing order,
// and the 0 row gives every size a class. 1200000 bytes reaches the 1100000 row but not the
// 1300000 one, hence kDisk525.
constexpr SizeBand kBands[] = {
    {0, kDisk525},       {700000, kDisk35},  {740000, kDiskOther},
    {1100000, kDisk525}, {1300000, kDisk35}, {3000000, kDiskOther},
};

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

// form must hold exactly one %s; arg is copied into a string because a string_view need not end in
// a zero.
void fail(Context& ctx, const char* form, std::string_view arg) {
  char buf[96];
  std::snprintf(buf, sizeof buf, form, std::string(arg).c_str());
  scr_message(ctx.con, buf);
}

bool ask_size_class(Context& ctx) {
  say(ctx, "\f3\t.5\", \f5\t.25\" or \fO\tther (3, 5, O): ");
  const int key = get_key_answer(ctx.con, 0xFF);
  switch (key) {
    case '3':
      ctx.sel.disk.size_class = kDisk35;
      return true;
    case '5':
      ctx.sel.disk.size_class = kDisk525;
      return true;
    case 'O':
      ctx.sel.disk.size_class = kDiskOther;
      return true;
    case kKeyEscape:
      return false;
    default:
      scr_message(ctx.con, "Don't recognize that size");
      return false;
  }
}

bool ask_disk_value(Context& ctx, int option) {
  DiskSelectValues& v = ctx.sel.disk;
  switch (option) {
    case 0:
      return true;
    case 1: {
      say(ctx, "Enter disk name: ");
      std::optional<std::string> name = getname(ctx.con, 11, true, "");
      if (ctx.con.prm.esc_aborted) return false;
      v.name = name.value_or("");
      // Names are compared over 11 characters, so a plain one is padded with blanks. A name with
      // '*' must stay as typed: blanks added to "*AB" would become part of the substring searched
      // for.
      if (v.name.find('*') == std::string::npos) v.name.resize(11, ' ');
      return true;
    }
    case 2:
      get_date_range(ctx.con, v.earliest, v.latest);
      return !ctx.con.prm.esc_aborted;
    case 3:
      return ask_size_class(ctx);
    default: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "Illegal selection option %d", option);
      scr_message(ctx.con, buf);
      return false;
    }
  }
}

// The option list typed; false (after the message) when it is refused.
bool ask_disk_options(Context& ctx) {
  say(ctx, "\nAvailable selection options (* and ? wildcards allowed in names):\n");
  say(ctx, "   1 - disk name\n   2 - date indexed\n   3 - disk size\n");
  say(ctx, "Enter list of selection options, 0 or RETURN for all disks, or ");
  say(ctx, "ESC");
  say(ctx, ":\n");
  std::optional<std::string> text = getname(ctx.con, 19, true, "");
  if (ctx.con.prm.esc_aborted) return false;
  const std::string list = text.value_or("");  // the tokens point into it
  std::vector<int> options;
  for (const NumberToken& t : number_tokens(list)) {
    if (!t.number) {
      fail(ctx, "Error, bad selection option %s", t.text);
      return false;
    }
    if (options.size() == kMaxDiskOptions) {
      scr_message(ctx.con, "Too many selection options");
      return false;
    }
    options.push_back(t.value);
  }
  // Option 0 asks for nothing and matches no test in reject_disk, so every disk passes.
  if (options.empty()) options.push_back(0);
  ctx.sel.options = options;
  for (int option : options)
    if (!ask_disk_value(ctx, option)) return false;
  return true;
}

}  // namespace

int disk_size_class(uint32_t bytes_total) {
  int c = kDisk525;
  for (const SizeBand& b : kBands)
    if (bytes_total >= b.from) c = b.size_class;
  return c;
}

bool reject_disk(Context& ctx, int d) {
  const DiskEntry& disk = ctx.cat.disks[static_cast<size_t>(d)];
  const DiskSelectValues& v = ctx.sel.disk;
  for (int option : ctx.sel.options) {
    if (option == 1 && !wild_match(v.name, std::string_view(disk.name, 11))) return true;
    if (option == 2 && (disk.date_indexed < v.earliest || disk.date_indexed > v.latest))
      return true;
    if (option == 3 && disk_size_class(disk.bytes_total) != v.size_class) return true;
  }
  return false;
}

int select_disks(Context& ctx) {
  if (!ask_disk_options(ctx)) return 1;
  scr_puts(ctx.con, "Selecting...");
  Catalog& cat = ctx.cat;
  // Option 18 of the file selection is refused while this is false.
  ctx.prog.previous_subset = false;
  // Disks are tested once each here rather than once per file.
  std::vector<char> rejected(cat.disk_count);
  for (int d = 0; d < cat.disk_count; ++d) rejected[static_cast<size_t>(d)] = reject_disk(ctx, d);
  int kept = 0;
  for (int i = 0; i < cat.file_count; ++i) {
    const int d = cat.files[static_cast<size_t>(i)].disk_index();
    // A file whose disk index lies past the table is left out; the range test must come first
    // because it guards the index into rejected.
    if (d < cat.disk_count && !rejected[static_cast<size_t>(d)])
      cat.selection[static_cast<size_t>(kept++)] = static_cast<uint32_t>(i);
  }
  cat.selection_count = kept;
  scr_newline(ctx.con);
  if (kept == 0) {
    scr_message(ctx.con, "No disks match selection criteria", kMsgNoAlert);
    return 1;
  }
  return 0;
}

}  // namespace dv
