// The maintenance commands of the main menu. Removal always goes through
// remove_disk, which renumbers every file, member and subdirectory link of
// the disks that stay.
#include "core/maintenance.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/memory.h"

namespace dv {

namespace {

constexpr int kNameLen = 11;

std::string padded(std::string s) {
  s.resize(kNameLen, ' ');
  return s;
}

// A disk name typed at the cursor, padded to 11; nullopt for an empty
// answer or Escape.
std::optional<std::string> ask_disk_name(Context& ctx, bool upper) {
  std::optional<std::string> name = getname(ctx.con, kNameLen, upper, "");
  if (!name) return std::nullopt;
  return padded(*name);
}

int find_disk(const Catalog& cat, const std::string& name) {
  for (int i = 0; i < cat.disk_count; ++i)
    if (name == std::string_view(cat.disks[static_cast<size_t>(i)].name, kNameLen)) return i;
  return -1;
}

bool start(Context& ctx) {
  ctx.con.scr.output_below = 1;
  return !no_disks_guard(ctx);
}

void remove_by_name(Context& ctx, const std::string& name) {
  if (remove_disk(ctx, name, "deleted", 0))
    scr_puts(ctx.con, "Volume " + name + "not found in database\n");
}

// The label of the disk in the drive of `root`, padded to 11; nullopt when
// it has none or it cannot be read.
std::optional<std::string> drive_label(Context& ctx, char letter) {
  platform::VolumeLabel v;
  ctx.os.drives.crit_error = 0;
  if (ctx.os.drives.read_volume_label(letter, v) != platform::kOk || !v.present)
    return std::nullopt;
  std::string name;
  for (char c : v.name) {
    if (c == '\r' || c == '\n' || c == 0) break;
    name += c;
  }
  return padded(name);
}

// Purge order: name ascending, newest first, most files first, earliest
// position first; a total order, so the kept disk does not depend on the
// sort used.
bool purge_before(const Catalog& cat, uint32_t a, uint32_t b) {
  const DiskEntry& x = cat.disks[a];
  const DiskEntry& y = cat.disks[b];
  int c = std::string_view(x.name, kNameLen).compare(std::string_view(y.name, kNameLen));
  if (c != 0) return c < 0;
  if (x.date_indexed != y.date_indexed) return x.date_indexed > y.date_indexed;
  if (x.file_count != y.file_count) return x.file_count > y.file_count;
  return a < b;
}

}  // namespace

int rename_disk(Context& ctx, bool upper) {
  if (!start(ctx)) return 1;
  Console& con = ctx.con;
  Catalog& cat = ctx.cat;
  scr_puts(con, "\nEnter old disk name: \n");
  std::optional<std::string> old_name = ask_disk_name(ctx, upper);
  if (!old_name) return 1;
  const int d = find_disk(cat, *old_name);
  if (d < 0) {
    scr_message(con, "Not found in database", kMsgNoAlert | kMsgNoWait);
    return 1;
  }
  scr_puts(con, "Enter new disk name: ");
  std::optional<std::string> new_name = ask_disk_name(ctx, upper);
  if (!new_name) return 1;
  if (find_disk(cat, *new_name) >= 0) {
    scr_message(con, "That name already exists in the database", kMsgNoAlert | kMsgNoWait);
    return 1;
  }
  set_disk_name(cat.disks[static_cast<size_t>(d)], *new_name);
  scr_puts(con, "Name changed to " + *new_name + " in database.\n");
  cat.unsaved = true;
  return 0;
}

int remove_disks(Context& ctx) {
  if (!start(ctx)) return 1;
  Console& con = ctx.con;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(ctx.set.drive1)));
  for (;;) {
    scr_puts(con, "\nHit \fspace\t to read volume name from disk drive ");
    scr_putc(con, static_cast<uint8_t>(letter));
    scr_puts(
        con,
        ", \fE\t to enter by\nhand (\f^E\t mixed case), or \fENTER\t to return to main menu: ");
    const int key = get_key_answer(con, 0xFF);
    if (key == ' ') {
      const std::string spec = std::string{letter, ':', '\\', '*', '.', '*'};
      if (check_drive(con, spec)) continue;
      std::optional<std::string> label = drive_label(ctx, letter);
      if (label)
        remove_by_name(ctx, *label);
      else
        scr_puts(con, "No volume name found\n");
    } else if (key == 'E' || key == 5) {
      scr_puts(con, "Enter name of volume to remove: ");
      std::optional<std::string> name = ask_disk_name(ctx, key == 'E');
      if (!name) return 1;
      remove_by_name(ctx, *name);
    } else {
      return 0;
    }
  }
}

int clear_catalog(Context& ctx) {
  if (!start(ctx)) return 1;
  Console& con = ctx.con;
  const bool unsaved = ctx.cat.unsaved;
  if (unsaved) scr_message(con, "Warning: in-memory data has not been saved to disk\n", kMsgNoWait);
  scr_puts(con, "\nClear database in memory? ");
  if (ask_yes_no(con, unsaved ? 0 : 1) != 1) return 1;
  free_catalog(ctx);
  make_root_entry(ctx);
  ctx.cat.selection_count = 0;
  ctx.prog.previous_subset = false;
  return 0;
}

int purge_dups(Context& ctx) {
  if (!start(ctx)) return 1;
  Console& con = ctx.con;
  Catalog& cat = ctx.cat;
  const int n = cat.disk_count;
  if (ctx.os.memory.available() < static_cast<uint64_t>(n) * 2) {
    scr_message(con, "Out of memory in routine purge_dups");
    return 1;
  }
  std::vector<uint32_t> order(static_cast<size_t>(n));
  scr_puts(con, "\nSorting volume names\n");
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return purge_before(cat, a, b); });

  int removed = 0;
  size_t keep = 0;
  for (size_t i = 1; i < order.size(); ++i) {
    // The run's first disk stays in the table, so its name is still there
    // to compare with (the previous element may have been removed).
    const std::string_view name(cat.disks[order[i]].name, kNameLen);
    if (name != std::string_view(cat.disks[order[keep]].name, kNameLen)) {
      keep = i;
      continue;
    }
    const uint32_t gone = order[i];
    // The run's first disk is kept; this one is removed exactly.
    if (remove_disk(ctx, std::string(name), "- duplicate deleted\n", gone)) {
      scr_message(con, "Error: unable to remove duplicates");
      break;
    }
    for (size_t k = keep; k < order.size(); ++k)
      if (order[k] > gone) --order[k];
    ++removed;
  }
  scr_end_line(con);
  scr_puts(con, std::to_string(removed) + " duplicates removed");
  return 0;
}

}  // namespace dv
