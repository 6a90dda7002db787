// The catalogue's shared operations: committing new entries, removing a
// disk with its entries, freeing, the lookups, the statistics display, and
// the size limits that size the tables (with the start-up configuration and
// database load bound to them).
#include "core/catalog.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "config/config_file.h"
#include "config/config_items.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/context.h"
#include "core/database.h"
#include "platform/printf.h"

namespace dv {
namespace {

constexpr int kDiskNameLen = 11;

// Empties a string and returns its memory.
void release_text(std::string& s) {
  if (s.capacity() > std::string().capacity())
    std::string().swap(s);
  else
    s.clear();
}

std::string padded_name(std::string_view name) {
  std::string s(name.substr(0, kDiskNameLen));
  s.resize(kDiskNameLen, ' ');
  return s;
}

// The shared reached-limit stop of commit_file, commit_subdir and
// check_disk_room.
int limit_reached(Context& ctx, int max, const char* what) {
  scr_message(ctx.con, printf_string("Reached limit of %d %s", max, what), 0);
  ctx.idx.abort = true;
  return 1;
}

// Commits the work slot of a table holding `count` of `max` entries.
int commit(Context& ctx, int& count, int max, const char* what) {
  if (count + 1 < max) {
    ++count;
    return 0;
  }
  return limit_reached(ctx, max, what);
}

// Memory the tables take, counted per entry as the stored records and their
// string references; the default limits by free memory (the 119000-byte
// threshold) are chosen on the same scale.
constexpr uint64_t kFileEntryBytes = 33;  // 25 stored bytes + two references
constexpr uint64_t kSelectionBytes = 2;
constexpr uint64_t kSubdirBytes = 6;  // path reference + disk index
constexpr uint64_t kDiskBytes = 28;

uint64_t table_bytes(int files, int subdirs, int disks) {
  return static_cast<uint64_t>(files) * (kFileEntryBytes + kSelectionBytes) +
         static_cast<uint64_t>(subdirs) * kSubdirBytes + static_cast<uint64_t>(disks) * kDiskBytes;
}

void release_tables(Catalog& cat) {
  cat.files = {};
  cat.selection = {};
  cat.subdirs = {};
  cat.disks = {};
  cat.max_files = cat.max_subdirs = cat.max_disks = 0;
  cat.growing = false;
  cat.file_count = cat.disk_count = cat.subdir_count = 0;
  cat.selection_count = 0;
}

// A limit as the tables can hold it: at most 16384, at least 1 (the root
// entry needs its slot). Limits are 16-bit words taken without sign: 40000
// typed, or -1 from a file, is a large limit, not a negative one.
int clamp_limit(int v) {
  return std::clamp(static_cast<int>(static_cast<uint16_t>(v)), 1, kMaxTable);
}

// The extended edition's tables: the root entry's slot and the work slots,
// to grow from there.
bool allocate_growing(Catalog& cat) {
  try {
    cat.files.assign(1, FileEntry{});
    cat.selection.assign(1, 0);
    cat.subdirs.assign(2, SubdirEntry{});
    cat.disks.assign(1, DiskEntry{});
  } catch (const std::bad_alloc&) {
    release_tables(cat);
    return false;
  }
  cat.max_files = cat.max_subdirs = cat.max_disks = kGrowingMax;
  cat.growing = true;
  return true;
}

// Allocates the tables in the order files, selection, subdirectories,
// disks; with `grow_files` the file table is only reserved, for a filtered
// read to grow. False when memory is short (nothing is kept then).
bool allocate_tables(Context& ctx, bool grow_files) {
  Catalog& cat = ctx.cat;
  const Settings& s = ctx.set;
  if (ctx.prog.extended) return allocate_growing(cat);
  if (table_bytes(s.limit_files, s.limit_subdirs, s.limit_disks) > ctx.os.memory.available())
    return false;
  try {
    // A read that keeps only some entries grows the table as it goes: the
    // pages of the slots never used are never touched.
    if (grow_files)
      cat.files.reserve(static_cast<size_t>(s.limit_files));
    else
      cat.files.assign(static_cast<size_t>(s.limit_files), FileEntry{});
    cat.selection.assign(static_cast<size_t>(s.limit_files), 0);
    cat.subdirs.assign(static_cast<size_t>(s.limit_subdirs), SubdirEntry{});
    cat.disks.assign(static_cast<size_t>(s.limit_disks), DiskEntry{});
  } catch (const std::bad_alloc&) {
    release_tables(cat);
    return false;
  }
  cat.max_files = s.limit_files;
  cat.max_subdirs = s.limit_subdirs;
  cat.max_disks = s.limit_disks;
  return true;
}

// The plain database read (no merge question: the catalogue is empty, or
// the reload goes on from the merge question already asked). A program may
// put its own reader in the hook.
void load_database(Context& ctx, const LoadFilter& keep) {
  if (ctx.hooks.getdvx)
    ctx.hooks.getdvx(ctx, 0, keep);
  else
    getdvx(ctx, 0, keep);
}

// The extended edition's tables do not follow the limits (they serve the
// standard edition); they are remade only when the edition's kind differs.
bool limits_differ(const Context& ctx) {
  const Settings& s = ctx.set;
  const Catalog& c = ctx.cat;
  if (ctx.prog.extended || c.growing) return ctx.prog.extended != c.growing;
  return s.limit_files != c.max_files || s.limit_subdirs != c.max_subdirs ||
         s.limit_disks != c.max_disks;
}

// Grows a table to n slots (never shrinks it).
template <typename T>
bool reserve_slots(std::vector<T>& v, int n) {
  if (n <= static_cast<int>(v.size())) return true;
  try {
    v.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool reserve_files(Catalog& cat, int n) {
  // The selection first: a file table never outgrows it.
  return reserve_slots(cat.selection, n) && reserve_slots(cat.files, n);
}
bool reserve_subdirs(Catalog& cat, int n) { return reserve_slots(cat.subdirs, n); }
bool reserve_disks(Catalog& cat, int n) { return reserve_slots(cat.disks, n); }

const DiskEntry* linked_disk(const Catalog& cat, const FileEntry& e) {
  const int d = e.disk_index();
  return d < cat.disk_count ? &cat.disks[d] : nullptr;
}

const FileEntry* linked_archive(const Catalog& cat, const FileEntry& e) {
  if (!e.is_member() || e.dir >= static_cast<uint32_t>(cat.file_count)) return nullptr;
  const FileEntry& a = cat.files[e.dir];
  return a.is_member() ? nullptr : &a;
}

const SubdirEntry* linked_subdir(const Catalog& cat, const FileEntry& e) {
  const FileEntry* owner = e.is_member() ? linked_archive(cat, e) : &e;
  if (!owner || owner->dir >= static_cast<uint32_t>(cat.subdir_count)) return nullptr;
  return &cat.subdirs[owner->dir];
}

void set_disk_name(DiskEntry& d, std::string_view name) {
  std::string s = padded_name(name);
  std::copy(s.begin(), s.end(), d.name);
  d.name[kDiskNameLen] = 0;
}

std::string disk_name(const DiskEntry& d) {
  return std::string(d.name, strnlen(d.name, kDiskNameLen));
}

void free_catalog(Context& ctx) {
  Catalog& cat = ctx.cat;
  if (cat.disk_count > 0)
    scr_message(ctx.con, "Freeing previously used space...", kMsgNoAlert | kMsgNoWait);
  // In place: an empty entry copied over each, a text's memory given back
  // only where it holds some (most slots of a large table never did).
  static const SubdirEntry kNoSubdir;
  static const FileEntry kNoFile;
  for (auto& sd : cat.subdirs) {
    release_text(sd.path);
    sd = kNoSubdir;
  }
  for (auto& f : cat.files) {
    release_text(f.comment);
    release_text(f.category);
    f = kNoFile;
  }
  cat.file_count = cat.disk_count = cat.subdir_count = 0;
  cat.selection_count = 0;
}

void make_root_entry(Context& ctx) {
  Catalog& cat = ctx.cat;
  if (cat.subdirs.empty()) return;  // no tables
  cat.subdirs[0] = SubdirEntry{"Root", 0};
  cat.subdir_count = 1;
}

int commit_file(Context& ctx) {
  return commit(ctx, ctx.cat.file_count, ctx.cat.max_files, "files");
}

int commit_subdir(Context& ctx) {
  return commit(ctx, ctx.cat.subdir_count, ctx.cat.max_subdirs, "subdirectories");
}

int check_disk_room(Context& ctx) {
  Catalog& cat = ctx.cat;
  if (cat.disk_count < cat.max_disks) return grown(ctx, reserve_disks(cat, cat.disk_count + 1));
  return limit_reached(ctx, cat.max_disks, "disks");
}

int grown(Context& ctx, bool ok) {
  if (ok) return 0;
  scr_message(ctx.con, "Out of memory in routine dvxifl", 0);
  ctx.idx.abort = true;
  return 1;
}

int remove_disk(Context& ctx, std::string_view name, std::string_view verb, int start) {
  Catalog& cat = ctx.cat;
  const std::string want = padded_name(name);
  int t = -1;
  for (int i = std::max(start, 0); i < cat.disk_count; ++i) {
    if (want == std::string_view(cat.disks[i].name, kDiskNameLen)) {
      t = i;
      break;
    }
  }
  if (t < 0) return 1;

  std::string line = "Volume ";
  line += disk_name(cat.disks[t]);
  line += ' ';
  line += verb;
  scr_puts(ctx.con, line);

  --cat.disk_count;
  std::move(cat.disks.begin() + t + 1, cat.disks.begin() + cat.disk_count + 1,
            cat.disks.begin() + t);
  cat.disks[cat.disk_count] = DiskEntry{};

  // An index into a table drops by the number of removed entries before the
  // entry it names. In a well-formed catalogue that is all of them (the
  // removed disk's entries come first) or none; counted per entry, a damaged
  // index kept as read can never wrap below 0, and one past the table stays
  // past it.
  const auto target = static_cast<uint32_t>(t);
  std::vector<uint32_t> files_before(static_cast<size_t>(cat.file_count) + 1, 0);
  for (int i = 0; i < cat.file_count; ++i)
    files_before[i + 1] = files_before[i] + (cat.files[i].disk_index() == t);
  std::vector<uint32_t> subdirs_before(static_cast<size_t>(cat.subdir_count) + 1, 0);
  for (int i = 0; i < cat.subdir_count; ++i)
    subdirs_before[i + 1] = subdirs_before[i] + (i > 0 && cat.subdirs[i].disk == target);
  auto shifted = [](uint32_t index, const std::vector<uint32_t>& before) {
    return index - before[std::min<size_t>(index, before.size() - 1)];
  };

  // Files: one pass that drops the disk's entries and renumbers the others.
  int gone = 0;
  for (int i = 0; i < cat.file_count; ++i) {
    FileEntry& f = cat.files[i];
    int d = f.disk_index();
    if (d == t) {
      ++gone;
      continue;
    }
    if (d > t) f.disk = static_cast<uint32_t>(d - 1) & 0x7FFFFFFFu;
    f.dir = shifted(f.dir, f.is_member() ? files_before : subdirs_before);
    if (gone > 0) cat.files[i - gone] = std::move(f);
  }
  for (int i = cat.file_count - gone; i < cat.file_count; ++i) cat.files[i] = FileEntry{};
  cat.file_count -= gone;

  // Subdirectories after the root.
  int dropped = 0;
  for (int i = 1; i < cat.subdir_count; ++i) {
    SubdirEntry& sd = cat.subdirs[i];
    if (sd.disk == target) {
      ++dropped;
      continue;
    }
    if (sd.disk > target) --sd.disk;
    if (dropped > 0) cat.subdirs[i - dropped] = std::move(sd);
  }
  for (int i = cat.subdir_count - dropped; i < cat.subdir_count; ++i)
    cat.subdirs[i] = SubdirEntry{};
  cat.subdir_count -= dropped;
  cat.unsaved = true;
  // The file indices of a selection no longer name the same files.
  cat.selection_count = 0;
  ctx.prog.previous_subset = false;
  return 0;
}

int first_file_of_disk(const Context& ctx, int d) {
  const Catalog& cat = ctx.cat;
  if (cat.file_count == 0) return 0;
  int lo = 0;
  int hi = cat.file_count - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (cat.files[mid].disk_index() < d)
      lo = mid;
    else
      hi = mid;
  }
  return cat.files[lo].disk_index() == d ? lo : hi;
}

bool no_disks_guard(Context& ctx) {
  if (ctx.cat.disk_count != 0) return false;
  scr_message(ctx.con, "No disks in database", kMsgNoWait);
  return true;
}

bool no_files_guard(Context& ctx) {
  if (ctx.cat.file_count != 0) return false;
  scr_message(ctx.con, "No files in database", kMsgNoWait);
  return true;
}

long free_memory(const Context& ctx) {
  // The largest figure the 10-column field shows.
  return static_cast<long>(std::min<uint64_t>(ctx.os.memory.available(), INT_MAX));
}

// The "max" of the statistics: the capacity, or for growing tables the
// slots they hold now (memory is their only limit).
template <typename T>
int shown_max(int max, const std::vector<T>& table) {
  return max == kGrowingMax ? static_cast<int>(std::min<size_t>(table.capacity(), INT_MAX)) : max;
}

void show_statistics(Context& ctx) {
  const Catalog& c = ctx.cat;
  char buf[512];
  std::snprintf(
      buf, sizeof buf,
      "%10d  files          (%d max)\n%10d  subdirectories (%d max)\n%10d  disks          "
      "(%d max)\n%10ld  bytes of (contiguous) memory remaining.\n\nCurrent database name: %s",
      c.file_count, shown_max(c.max_files, c.files), c.subdir_count,
      shown_max(c.max_subdirs, c.subdirs), c.disk_count, shown_max(c.max_disks, c.disks),
      free_memory(ctx), ctx.prog.db_file_name.c_str());
  scr_end_line(ctx.con);
  scr_puts(ctx.con, buf);
}

void set_default_settings(Context& ctx) { set_config_defaults(ctx); }

int apply_size_limits(Context& ctx, int mode, const LoadFilter& keep) {
  Catalog& cat = ctx.cat;
  Settings& s = ctx.set;
  Console& con = ctx.con;

  if (mode == 0) {
    release_tables(cat);
    set_default_settings(ctx);
  }
  if (mode == 0 || mode == 3) {
    if (getconf(ctx, 1) != 0) ctx.prog.db_name_given = false;
  }

  // Clamped first, so that a value above the largest table does not count
  // as a change against the capacity it was clamped to last time.
  s.limit_files = clamp_limit(s.limit_files);
  s.limit_subdirs = clamp_limit(s.limit_subdirs);
  s.limit_disks = clamp_limit(s.limit_disks);

  bool changed = mode == 0 || limits_differ(ctx);
  if (changed && cat.disk_count > 0 && mode != 3) {
    scr_message(con,
                "Size limits cannot be changed with a database in memory.\n"
                "Do you want to erase data in memory? ",
                kMsgNoAlert | kMsgNoWait);
    if (ask_yes_no(con, 0) != 1) {
      if (!cat.growing) {
        s.limit_files = cat.max_files;
        s.limit_subdirs = cat.max_subdirs;
        s.limit_disks = cat.max_disks;
      }
      changed = false;
    }
  }

  if (changed) {
    if (cat.has_tables()) free_catalog(ctx);
    release_tables(cat);
    ctx.prog.previous_subset = false;
    if (!allocate_tables(ctx, static_cast<bool>(keep))) {
      release_tables(cat);
      scr_message(con, "Not enough memory.  Do you want to give up and return to DOS? ",
                  kMsgNoWait);
      if (ask_yes_no(con, 0) == 1) {
        scr_restore(con);
        program_exit(con, 1);
      }
      return 1;
    }
    make_root_entry(ctx);
  }

  if (mode == 6) show_statistics(ctx);

  if (mode == 0 || mode == 3) {
    if (mode == 3) {
      ctx.prog.db_file_name = merge_file_name(".DIR", ctx.prog.cnf_file_name, "");
      ctx.prog.db_name_given = true;
      cat.unsaved = false;
    }
    load_database(ctx, keep);
    ctx.prog.db_name_given = false;
  }
  return 0;
}

}  // namespace dv
