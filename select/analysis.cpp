// Copies across disks: which selected files exist more than once, which
// only once, and which files of one disk have no current copy elsewhere.
// Each sorts the SelectionList, marks what does not answer the question
// with file_count and compacts.
#include <cstring>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/select.h"

namespace dv {
namespace {

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

bool same_name(const FileEntry& a, const FileEntry& b) {
  return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.ext, b.ext) == 0;
}

struct Criteria {
  bool date, size;
};

bool same_file(const FileEntry& a, const FileEntry& b, Criteria c) {
  return same_name(a, b) && (!c.size || a.size == b.size) &&
         (!c.date || (a.date == b.date && a.time == b.time));
}

}  // namespace

int compact_selection(Context& ctx) {
  Catalog& cat = ctx.cat;
  int kept = 0;
  for (int i = 0; i < cat.selection_count; ++i) {
    uint32_t e = cat.selection[static_cast<size_t>(i)];
    if (e != static_cast<uint32_t>(cat.file_count)) cat.selection[static_cast<size_t>(kept++)] = e;
  }
  cat.selection_count = kept;
  scr_puts(ctx.con, std::to_string(kept) + " of these match dup/unique/backedup criteria\n");
  if (kept == 0) hit_any_key_menu(ctx.con);
  return kept;
}

int find_duplicates(Context& ctx, int kind) {
  Criteria c{};
  say(ctx, "Require matching date and time before files are considered duplicates: ");
  c.date = ask_yes_no(ctx.con, 1) == 1;
  scr_newline(ctx.con);
  say(ctx, "Require matching size before files are considered duplicates: ");
  c.size = ask_yes_no(ctx.con, 1) == 1;
  scr_newline(ctx.con);

  // Copies that meet the criteria must be neighbours: the size comes
  // before the date when only the size is required.
  if (c.size && !c.date)
    set_sort_keys(ctx, {1, 2, 6, 7, 3, 5});
  else
    set_sort_keys(ctx, {1, 2, 7, 6, 3, 5});
  sort_current(ctx);

  Catalog& cat = ctx.cat;
  const int n = cat.selection_count;
  std::vector<uint8_t> dup(static_cast<size_t>(n), 0);
  // A ring: the last entry's neighbour after it is the first. One file
  // alone has no neighbour.
  for (int i = 0; n > 1 && i < n; ++i) {
    int next = (i + 1) % n;
    if (same_file(cat.files[cat.selection[static_cast<size_t>(i)]],
                  cat.files[cat.selection[static_cast<size_t>(next)]], c))
      dup[static_cast<size_t>(i)] = dup[static_cast<size_t>(next)] = 1;
  }
  for (int i = 0; i < n; ++i)
    if ((dup[static_cast<size_t>(i)] != 0) == (kind == 6))
      cat.selection[static_cast<size_t>(i)] = cat.file_count;
  int left = compact_selection(ctx);
  // The listing keeps its usual order: by date before size within a name.
  set_sort_keys(ctx, {1, 2, 7, 6, 3, 5});
  if (c.size && !c.date && left > 1) sort_selection(ctx, cat.selection.data(), left, compare_files);
  return left > 0 ? 0 : 1;
}

int find_unbacked(Context& ctx) {
  Catalog& cat = ctx.cat;
  say(ctx, "Enter name (no wildcards) of disk to check for backups: ");
  std::optional<std::string> answer = getname(ctx.con, 11, true, "");
  if (!answer) return 1;
  std::string want = *answer;
  want.resize(11, ' ');
  int checked = -1;
  for (int d = 0; d < cat.disk_count && checked < 0; ++d) {
    const char* name = cat.disks[static_cast<size_t>(d)].name;
    bool equal = true;
    for (int i = 0; i < 11 && equal; ++i) {
      char x = name[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      equal = x == want[static_cast<size_t>(i)];
    }
    if (equal) checked = d;
  }
  if (checked < 0) {
    scr_message(ctx.con, "Disk not found in database");
    return 1;
  }

  reset_selection_mode(ctx, true);
  ctx.sel.checked_disk = checked;
  if (select_files(ctx, false)) return 1;
  set_sort_keys(ctx, {1, 2, 12, -7});
  sort_current(ctx);

  const int n = cat.selection_count;
  auto file = [&](int i) -> const FileEntry& {
    return cat.files[cat.selection[static_cast<size_t>(i)]];
  };
  auto on_checked = [&](int i) { return file(i).disk_index() == checked; };
  // For each position, the first entry at or after it on another disk.
  std::vector<int> other(static_cast<size_t>(n) + 1, n);
  for (int i = n - 1; i >= 0; --i)
    other[static_cast<size_t>(i)] = on_checked(i) ? other[static_cast<size_t>(i) + 1] : i;
  std::vector<uint8_t> drop(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const FileEntry& p = file(i);
    if (!on_checked(i) || p.name[0] == 0) {
      drop[static_cast<size_t>(i)] = 1;
      continue;
    }
    int q = other[static_cast<size_t>(i) + 1];
    if (q >= n) continue;
    const FileEntry& o = file(q);
    if (!same_name(p, o)) continue;
    bool older = o.date < p.date || (o.date == p.date && o.time < p.time);
    if (!older) drop[static_cast<size_t>(i)] = 1;
  }
  for (int i = 0; i < n; ++i)
    if (drop[static_cast<size_t>(i)]) cat.selection[static_cast<size_t>(i)] = cat.file_count;
  return compact_selection(ctx) > 0 ? 0 : 1;
}

}  // namespace dv
