// Loading, merging and saving the catalogue as a database file, with the
// checks and repairs made while reading and the .BAK handling of the save.
#include "core/database.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/dbformat.h"
#include "core/dbrecord.h"
#include "platform/dos.h"
#include "platform/printf.h"
#include "platform/safe_save.h"

namespace dv {
namespace {

constexpr int kAlertWait = 0;
constexpr int kAlertNoWait = kMsgNoWait;
constexpr int kQuietWait = kMsgNoAlert;
constexpr int kQuiet = kMsgNoAlert | kMsgNoWait;

constexpr long long kStreamBuffer = 2048;
constexpr uint32_t kDropped = 0xFFFFFFFF;  // an entry's slot when not kept
// What one string costs the heap besides its characters.
constexpr long long kStringOverhead = 16;

// "Hit any key to return to menu..." on the last row; arrow keys do not end
// the wait.
void hit_any_key_menu(Console& con) {
  scr_message(con, "Hit any key to return to menu...", kMsgLastRow | kQuiet);
  for (;;) {
    int k = get_key(con);
    if (k != kKeyUp && k != kKeyDown && k != kKeyLeft && k != kKeyRight) return;
  }
}

std::string_view name_of(const DiskEntry& d) { return std::string_view(d.name, 11); }

// The catalogue after a plain read that did not complete: empty, with the
// root entry (tables permitting).
void leave_empty(Context& ctx) {
  ctx.cat.disk_count = ctx.cat.file_count = 0;
  if (ctx.cat.has_tables()) make_root_entry(ctx);
}

// One read of one file into the catalogue: the slots it fills and what the
// messages need.
class Loader {
 public:
  Loader(Context& ctx, bool merging, const LoadFilter& keep)
      : ctx_(ctx),
        cat_(ctx.cat),
        merging_(merging),
        keep_(keep),
        some_(!merging && keep),
        slots_(static_cast<int>(ctx.cat.files.size())),
        word_(ctx.prog.extended ? 0xFFFFFFFFu : 0xFFFFu) {
    if (merging_) {
      a_ = cat_.disk_count;
      b_ = cat_.file_count;
      c_ = cat_.subdir_count;
    }
  }

  // Reads the open file; 0 when the catalogue took it.
  int run(platform::DosFile& f);

 private:
  enum Outcome { kDone, kReadError, kStop, kNoMemory, kLinkLost };

  Outcome read_all(platform::DosFile& f);
  Outcome read_header(platform::DosFile& f);
  Outcome read_file(platform::DosFile& f, int i);
  FileEntry* slot_for(int i);
  // A kept entry's slot by its index in the file (kDropped: not kept).
  uint32_t& slot(int i) {
    if (static_cast<size_t>(i) >= slot_of_.size())
      slot_of_.resize(static_cast<size_t>(i) + 1, kDropped);
    return slot_of_[static_cast<size_t>(i)];
  }
  Outcome store_text(std::string_view text, bool comment, std::string& into);
  bool check_file(FileEntry& e, int i);
  Outcome settle(int i, bool keep);
  void check_subdir(const FileEntry& e);
  void report_subdir(const FileEntry& e);
  void check_member(FileEntry& e, int i);
  bool archive_ok(uint32_t dir, int i, int v) const;
  bool room(int files, int subdirs, int disks);
  bool take(size_t bytes);
  void release();

  Context& ctx_;
  Catalog& cat_;
  bool merging_;
  const LoadFilter& keep_;
  // Only the entries keep_ wants are kept (some_): each is read into
  // the slot after the kept ones; slot_of_ gives a kept entry's slot by its
  // index in the file, and the last dropped non-member waits in pending_
  // in case a kept member names it as its archive.
  bool some_;
  int kept_ = 0;
  int slots_ = 0;  // the table's size while it grows
  std::vector<uint32_t> slot_of_;
  FileEntry pending_;
  int pending_index_ = -1;
  bool lost_ = false;
  // The width of the words a merge adds to: the standard edition's 16 bits
  // (a damaged index wraps there as it always did), or 32.
  uint32_t word_;
  DbVariant variant_ = DbVariant::kOrdinary;
  int a_ = 0, b_ = 0, c_ = 0;                               // offsets: slots already in use
  int nd_ = 0, ns_ = 0, nf_ = 0;                            // totals after this read
  int last_disk_ = -1, last_subdir_ = -1, last_file_ = -1;  // for the read error
  bool release1_ = false;
  bool drop_root_ = false;  // a merge skips the file's root record
  long long budget_ = 0;    // free memory left for this read's strings
  int v_ = 0;               // disk of the last entry with a valid disk index
  bool subdir_reported_ = false, member_reported_ = false, cut_ = false;
  int last_reindexed_ = -1;
};

bool Loader::take(size_t bytes) {
  long long cost = static_cast<long long>(bytes) + kStringOverhead;
  if (budget_ < cost) return false;
  budget_ -= cost;
  return true;
}

// Releases what this read stored; the counts were not touched yet.
void Loader::release() {
  for (int i = c_; i <= last_subdir_; ++i) std::string().swap(cat_.subdirs[i].path);
  const int slots = std::min(nf_, static_cast<int>(cat_.files.size()));
  for (int i = b_; i <= last_file_ && i < slots; ++i) {
    std::string().swap(cat_.files[i].comment);
    std::string().swap(cat_.files[i].category);
  }
}

int Loader::run(platform::DosFile& f) {
  Console& con = ctx_.con;
  budget_ = free_memory(ctx_);
  Outcome out = kNoMemory;
  if (budget_ >= kStreamBuffer) {
    budget_ -= kStreamBuffer;
    scr_puts(con, "\nLoading from ");
    scr_puts(con, ctx_.prog.db_file_name);
    scr_puts(con, "...");
    out = read_all(f);
  }
  if (out != kDone) {
    f.close();
    if (out == kReadError)
      scr_message(con,
                  printf_string("Error reading database, nv, ns, nf = %d, %d, %d.", last_disk_,
                                last_subdir_, last_file_),
                  kAlertWait);
    if (out == kNoMemory)
      scr_message(con, "Out of memory in routine getdvx, quit and restart recommended", kAlertWait);
    release();
    if (!merging_) leave_empty(ctx_);
    return out == kLinkLost ? 2 : 1;
  }

  cat_.disk_count = nd_;
  cat_.subdir_count = ns_;
  cat_.file_count = some_ ? kept_ : nf_;
  // A file without even its root record still gets the shared root.
  if (cat_.subdir_count == 0) make_root_entry(ctx_);

  if (f.close() != platform::kOk)
    scr_message(con, "\nError closing file", kAlertWait);
  else
    scr_puts(con, "\n\nDatabase load completed");
  if (cut_) scr_message(con, "Warning, long comment(s) were found and truncated", kAlertWait);
  cat_.unsaved = merging_;
  if (last_reindexed_ >= 0) hit_any_key_menu(con);
  if (merging_ && ctx_.hooks.list_duplicate_volumes) ctx_.hooks.list_duplicate_volumes(ctx_);
  return 0;
}

Loader::Outcome Loader::read_header(platform::DosFile& f) {
  Console& con = ctx_.con;
  DbVariant variant;
  std::string text;
  int r = db_read_magic(f, variant, text);
  if (r == kDbShort) return kReadError;
  if (r == kDbNotMagic) {
    scr_message(con,
                printf_string("%s is not a DIRVAULT database!", ctx_.prog.db_file_name.c_str()),
                kAlertWait);
    return kStop;
  }
  if (!edition_reads(variant, ctx_.prog.extended)) {
    scr_message(con, "This database requires DIRVAULT/Extended", kAlertWait);
    return kStop;
  }
  variant_ = variant;
  if (db_read_version(f, text, release1_) != kDbOk) return kReadError;

  DbCounts n;
  if (db_read_counts(f, variant_, n) != kDbOk) return kReadError;
  // A merge does not take over the file's root entry.
  const int root = merging_ && n.subdirs > 0 ? 1 : 0;
  const long long nd = a_ + static_cast<long long>(n.disks);
  const long long ns = c_ + static_cast<long long>(n.subdirs) - root;
  const long long nf = b_ + static_cast<long long>(n.files);
  if (!cat_.has_tables() || nd > cat_.max_disks || ns > cat_.max_subdirs || nf > cat_.max_files) {
    scr_message(
        con,
        printf_string("Database too large, requires %lld files, %lld subdirectories, %lld disks",
                      nf, ns, nd),
        kAlertNoWait);
    scr_message(con, "Configuration info must be changed to read this database.", kQuietWait);
    return kStop;
  }
  nd_ = static_cast<int>(nd);
  ns_ = static_cast<int>(ns);
  nf_ = static_cast<int>(nf);
  drop_root_ = root != 0;
  // Growing tables take the counts only as far as the file can hold the
  // records (a damaged count must not ask for memory the file never fills);
  // beyond that they grow as records arrive.
  if (cat_.growing) {
    const int64_t size = f.size();
    const long long most = size > 0 ? size / static_cast<int64_t>(db_file_fixed_size(variant_)) : 0;
    // (A read that keeps some entries grows the file table as they come.)
    if (!room(some_ ? 0 : static_cast<int>(std::min<long long>(nf, b_ + most)) + 1,
              static_cast<int>(std::min<long long>(ns, c_ + most)) + 1,
              static_cast<int>(std::min<long long>(nd, a_ + most)) + 1))
      return kNoMemory;
  }
  return kDone;
}

Loader::Outcome Loader::read_all(platform::DosFile& f) {
  if (Outcome h = read_header(f); h != kDone) return h;

  for (int i = a_; i < nd_; ++i) {
    last_disk_ = i;
    DbDisk d;
    if (db_read_disk(f, variant_, d) != kDbOk) return kReadError;
    if (!room(0, 0, i + 1)) return kNoMemory;
    disk_from_record(d, cat_.disks[i]);
  }
  std::string path;
  if (drop_root_) {
    uint32_t disk;
    if (db_read_subdir(f, variant_, disk, path) != kDbOk) return kReadError;
  }
  for (int i = c_; i < ns_; ++i) {
    uint32_t disk;
    if (db_read_subdir(f, variant_, disk, path) != kDbOk) return kReadError;
    if (!take(path.size()) || !room(0, i + 1, 0)) return kNoMemory;
    cat_.subdirs[i].path = path;
    cat_.subdirs[i].disk = (disk + static_cast<uint32_t>(a_)) & word_;
    last_subdir_ = i;
  }
  v_ = a_;
  // Entries need a disk of this file to belong to.
  if (nf_ > b_ && nd_ == a_) {
    last_file_ = b_;
    return kReadError;
  }
  for (int i = b_; i < nf_; ++i) {
    last_file_ = i;
    if (!some_ && !room(i + 1, 0, 0)) return kNoMemory;
    if (Outcome r = read_file(f, i); r != kDone) return r;
  }
  last_file_ = nf_;
  return kDone;
}

// A text as read, stored in `into`: a comment longer than the configured
// length is cut (and the cut noted).
Loader::Outcome Loader::store_text(std::string_view text, bool comment, std::string& into) {
  if (comment && text.size() > static_cast<size_t>(ctx_.set.max_comment_len)) {
    text = text.substr(0, static_cast<size_t>(ctx_.set.max_comment_len));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    cut_ = true;
  }
  if (!text.empty()) {
    if (!take(text.size())) return kNoMemory;
    into.assign(text);
  }
  return kDone;
}

// An entry's fixed fields just read into its slot: its texts cleared
// (should the record end early, release() empties them), its indices
// shifted for a merge and checked; true when the entry is kept.
[[gnu::always_inline]] inline bool Loader::check_file(FileEntry& e, int i) {
  e.comment.clear();
  e.category.clear();
  if (merging_) {
    // The whole disk word takes the offset, the member flag kept.
    const uint32_t flag = word_ == 0xFFFFu ? 0x8000u : 0x80000000u;
    const uint32_t word =
        ((e.disk | (e.is_member() ? flag : 0)) + static_cast<uint32_t>(a_)) & word_;
    e.member = (word & flag) != 0;
    e.set_disk(word & (flag - 1));
    if (e.is_member())
      e.dir = (e.dir + static_cast<uint32_t>(b_)) & word_;
    else if (e.dir > 0)
      e.dir = (e.dir + static_cast<uint32_t>(c_) - 1) & word_;
  }
  check_subdir(e);
  // The repair looks at the entries before; without them the read gives up.
  if (some_ && e.is_member() && e.disk_index() != v_) {
    lost_ = true;
    return false;
  }
  check_member(e, i);
  // A damaged index the checks report but do not repair is kept as read, so
  // that a save writes it back unchanged; every use of `disk` and `dir`
  // checks its range.
  return !some_ || keep_(e, i);
}

// The entry just read into the slot after the kept ones, when only some
// are kept: kept, with a member's archive before it and its `dir` the
// archive's slot, or its slot left to the next.
[[gnu::always_inline]] inline Loader::Outcome Loader::settle(int i, bool keep) {
  if (lost_) return kLinkLost;
  FileEntry& e = cat_.files[static_cast<size_t>(kept_)];
  if (!keep) {
    if (!e.is_member()) {
      // Its fixed fields only: a dropped entry has no texts.
      std::memcpy(pending_.name, e.name, sizeof e.name);
      std::memcpy(pending_.ext, e.ext, sizeof e.ext);
      pending_.date = e.date;
      pending_.time = e.time;
      pending_.size = e.size;
      pending_.disk = e.disk;
      pending_.member = e.member;
      pending_.dir = e.dir;
      pending_index_ = i;
    }
    return kDone;
  }
  if (e.is_member()) {
    if (pending_index_ >= 0 && e.dir == static_cast<uint32_t>(pending_index_)) {
      cat_.files[static_cast<size_t>(kept_) + 1] = std::move(e);
      cat_.files[static_cast<size_t>(kept_)] = pending_;
      slot(pending_index_) = static_cast<uint32_t>(kept_++);
      pending_index_ = -1;
    }
    FileEntry& m = cat_.files[static_cast<size_t>(kept_)];
    // An archive dropped earlier, a member or a later entry cannot be
    // named from the kept entries as the whole table would.
    const uint32_t a = m.dir < static_cast<uint32_t>(i) ? slot(static_cast<int>(m.dir)) : kDropped;
    if (a == kDropped || cat_.files[a].is_member()) return kLinkLost;
    m.dir = a;
  }
  slot(i) = static_cast<uint32_t>(kept_++);
  return kDone;
}

// The slot record i is read into: its own, or when only some are kept the
// one after the kept entries, with room for an archive brought along.
[[gnu::always_inline]] inline FileEntry* Loader::slot_for(int i) {
  if (!some_) return &cat_.files[static_cast<size_t>(i)];
  if (kept_ + 2 > slots_) {
    if (!reserve_files(cat_, kept_ + 2)) return nullptr;
    slots_ = kept_ + 2;
  }
  return &cat_.files[static_cast<size_t>(kept_)];
}

// Record i into its slot. Its fields are checked before its texts are
// taken, and its comment before its category, also when the record then
// turns out to end early.
Loader::Outcome Loader::read_file(platform::DosFile& f, int i) {
  DbFileView r;
  const int rc = db_read_file(f, variant_, release1_, kDbLoadRules, r);
  if (r.part == DbFileView::kNothing) return kReadError;
  FileEntry* slot = slot_for(i);
  if (!slot) return kNoMemory;
  FileEntry& e = *slot;
  db_file_fields(r, variant_, e);
  const bool keep = check_file(e, i);
  if (r.part >= DbFileView::kComment) {
    if (keep) {
      if (Outcome o = store_text(r.comment, true, e.comment); o != kDone) return o;
    } else if (r.comment.size() > static_cast<size_t>(ctx_.set.max_comment_len)) {
      cut_ = true;  // a text not kept still warns of its cut
    }
  }
  if (rc != kDbOk) return kReadError;
  if (keep)
    if (Outcome o = store_text(r.category, false, e.category); o != kDone) return o;
  if (e.disk_index() < nd_) v_ = e.disk_index();
  return some_ ? settle(i, keep) : kDone;
}

// Reports, once per read, a file entry whose subdirectory is missing or
// belongs to another disk.
[[gnu::always_inline]] inline void Loader::check_subdir(const FileEntry& e) {
  if (subdir_reported_ || e.is_member() || e.dir == 0) return;
  if (e.dir < static_cast<uint32_t>(ns_) && cat_.subdirs[e.dir].disk == e.disk) return;
  report_subdir(e);
}

void Loader::report_subdir(const FileEntry& e) {
  const int d = e.disk_index();
  subdir_reported_ = true;
  // The disk named: the entry's own, else the one after the last valid disk
  // met (where the bad entries most likely begin), else that last one.
  int shown = d < nd_ ? d : v_ + 1 < nd_ ? v_ + 1 : v_;
  Console& con = ctx_.con;
  scr_puts(con, "\nInconsistent subdirectory info found starting at disk ");
  if (shown < nd_) scr_puts(con, name_of(cat_.disks[shown]));
  scr_puts(con, "\nContact QMX for help with data recovery");
  hit_any_key_menu(con);
}

// True when `dir` names an earlier non-member entry of disk v.
bool Loader::archive_ok(uint32_t dir, int i, int v) const {
  return dir < static_cast<uint32_t>(i) && !cat_.files[dir].is_member() &&
         cat_.files[dir].disk_index() == v;
}

// Growing tables take the slots a read needs (0: none); the fixed ones
// have them.
bool Loader::room(int files, int subdirs, int disks) {
  if (!cat_.growing) return true;
  return reserve_files(cat_, files) && reserve_subdirs(cat_, subdirs) && reserve_disks(cat_, disks);
}

// A member must follow its archive on the same disk. One on another disk
// than the entries before it is moved to their disk; one whose archive is
// missing there becomes an ordinary file in that disk's root, and the disk
// is named for reindexing. A member on the right disk is kept as read.
void Loader::check_member(FileEntry& e, int i) {
  if (!e.is_member() || e.disk_index() == v_) return;
  Console& con = ctx_.con;
  if (!member_reported_) {
    member_reported_ = true;
    scr_message(con,
                "Invalid volume number found for archive file member(s).  Attempting\n"
                "repair, some disks may be flagged for reindexing",
                kAlertWait);
  }
  e.set_disk(static_cast<uint32_t>(v_));
  e.member = 1;
  if (archive_ok(e.dir, i, v_)) return;
  e.member = 0;
  e.dir = 0;
  if (v_ != last_reindexed_) {
    last_reindexed_ = v_;
    scr_puts(con, "Please reindex ");
    scr_puts(con, name_of(cat_.disks[v_]));
  }
}

// The plain read, or the merge once it has been decided.
int read_database(Context& ctx, const LoadFilter& keep) {
  Console& con = ctx.con;
  std::string& name = ctx.prog.db_file_name;
  if (!ctx.prog.db_name_given) {
    scr_newline(con);
    if (ask_db_file_name(con, 0, name) != 0) return 1;
  }
  ctx.prog.db_name_given = false;
  if (check_drive(con, name) != 0) return 1;
  platform::DosFile f;
  if (f.open(ctx.os.drives, name, platform::OpenMode::kRead) != platform::kOk) {
    scr_message(
        con,
        printf_string("File %s not found, any in-memory\ndata preserved, default name updated",
                      name.c_str()),
        kAlertWait);
    return 1;
  }
  ctx.prog.previous_subset = false;
  if (!ctx.prog.merging) free_catalog(ctx);
  return Loader(ctx, ctx.prog.merging, keep).run(f);
}

// "Unable to open file %s for output", and on a line of its own why: the
// file that could not be made and the reason.
void cannot_open(Context& ctx, const platform::SafeSave& save) {
  scr_message(ctx.con,
              printf_string("Unable to open file %s for output\n%s", ctx.prog.db_file_name.c_str(),
                            platform::open_failure(save, ctx.os.drives.crit_error).c_str()),
              kAlertWait);
}

// Writes the catalogue into the save's temporary file and makes sure it is
// on the disk; 0, or 1 after the message.
int write_new_file(Context& ctx, platform::SafeSave& save) {
  Console& con = ctx.con;
  if (save.open() != platform::kOk) {
    cannot_open(ctx, save);
    return 1;
  }
  scr_puts(con, "\nSaving to file ");
  scr_puts(con, ctx.prog.db_file_name);
  scr_puts(con, "...");
  // A full disk shows as a write error whatever the size: the data is
  // flushed and synced before the file is closed.
  const DbVariant variant = save_variant(ctx);
  if (db_write_catalog(save.file(), ctx.cat, variant) != 0) {
    scr_message(con, "Error writing file", kAlertWait);
    return 1;
  }
  switch (save.finish()) {
    case platform::SafeSave::Step::kDone:
      if (variant == DbVariant::kLarge)
        scr_puts(con, "\nsaved in the large format: the standard edition cannot read it");
      return 0;
    case platform::SafeSave::Step::kClose:
      scr_message(con, "Error closing file", kAlertWait);
      return 1;
    default:
      scr_message(con, "Error writing file", kAlertWait);
      return 1;
  }
}

}  // namespace

DbVariant save_variant(const Context& ctx) {
  const Catalog& c = ctx.cat;
  const bool fits =
      c.file_count <= kMaxTable && c.subdir_count <= kMaxTable && c.disk_count <= kMaxTable;
  return ctx.prog.extended && !fits ? DbVariant::kLarge : DbVariant::kOrdinary;
}

std::string backup_name(std::string_view db_name) {
  return platform::with_extension(db_name, ".BAK");
}

int getdvx(Context& ctx, int mode, const LoadFilter& keep) {
  Console& con = ctx.con;
  // Whoever asks the merge question ends the merge; a read nested in the
  // configuration reload of mode 1 keeps the one already under way.
  bool owns_merge = false;
  struct EndMerge {
    Context& ctx;
    bool& owns;
    ~EndMerge() {
      if (owns) ctx.prog.merging = false;
    }
  } end_merge{ctx, owns_merge};

  if (ctx.cat.disk_count > 0 && !ctx.prog.merging) {
    scr_message(con, "\nMerge with in-memory database? ", kQuiet);
    if (ask_yes_no(con, -1) == 1) {
      ctx.prog.merging = owns_merge = true;
    } else if (ctx.cat.unsaved) {
      scr_message(con,
                  "\nDatabase has not been saved, reading will destroy the in-memory data.\n"
                  "Do you want to do this? ",
                  kAlertNoWait);
      if (ask_yes_no(con, 0) != 1) return 1;
    }
  }
  if (mode == 1) {
    if (ask_file_name(con, 0, ctx.prog.cnf_file_name) != 0) return 1;
    return apply_size_limits(ctx, 3);
  }
  return read_database(ctx, keep);
}

int save_database(Context& ctx, SaveQuestions questions) {
  Console& con = ctx.con;
  platform::Drives& drives = ctx.os.drives;
  std::string& name = ctx.prog.db_file_name;
  const bool ask = questions == SaveQuestions::kAsk;
  if (no_disks_guard(ctx)) return 1;
  if (ask && ask_db_file_name(con, 1, name) != 0) return 1;
  if (check_blank_name(con, name) != 0) return 1;
  if (name.empty()) {  // nothing to write to
    scr_message(con, "Database not saved", kQuietWait);
    return 1;
  }
  // A database that is a link to a file on the drive is saved through it:
  // the backup goes beside that file.
  const std::string bak = backup_name(platform::dos_through_link(drives, name));
  const bool make_bak = ctx.set.make_bak != 0;
  if (make_bak && platform::same_dos_name(name, backup_name(name))) {
    scr_message(con, "You don't really want to use .BAK as the file extension do you?", kAlertWait);
    return 1;
  }
  // Unattended, a drive that cannot be written shows when the new file
  // cannot be made.
  if (ask && check_drive(con, name) != 0) return 1;

  const bool exists = platform::dos_exists(drives, name);
  const bool keep_old = exists && make_bak;
  // Unattended, writing over the database is what was asked for.
  if (exists && !make_bak && ask) {
    scr_puts(con, name);
    scr_puts(con, " already exists, OK to overwrite it (Y/N)? ");
    if (ask_yes_no(con, -1) != 1) {
      scr_message(con, "Database not saved", kQuietWait);
      return 1;
    }
  }
  // An old backup that could not be replaced is found before anything is
  // written.
  const bool old_bak = keep_old && platform::dos_exists(drives, bak);
  if (old_bak) {
    platform::DosFile probe;
    if (probe.open(drives, bak, platform::OpenMode::kRead) != platform::kOk) {
      scr_message(con, "Unable to erase old .BAK file, new file not saved", kAlertWait);
      return 1;
    }
  }

  // Nothing of the old files changes until the new one is on the disk; then
  // the old file gets the backup name as a second link (or a copy), the new
  // one is renamed over the database name, and only after that does the
  // older backup go.
  platform::SafeSave save(drives, name);
  if (write_new_file(ctx, save) != 0) return 1;
  const char* rename_failed = "Unable to rename %s as %s, new file not saved";
  using Step = platform::SafeSave::Step;
  const Step step = save.commit(keep_old ? bak : std::string());
  if (keep_old && step != Step::kBackup && step != Step::kReplace) scr_end_line(con);
  switch (step) {
    case Step::kBackup:
      scr_message(con, printf_string(rename_failed, name.c_str(), bak.c_str()), kAlertWait);
      return 1;
    case Step::kReplace:
      scr_message(con, printf_string(rename_failed, save.temp().c_str(), name.c_str()), kAlertWait);
      return 1;
    case Step::kKeepBackup:
      // Saved; the previous database stays under the temporary name.
      scr_message(
          con,
          printf_string("Unable to rename %s as %s, previous database kept as %s",
                        save.backup_temp().c_str(), bak.c_str(), save.backup_temp().c_str()),
          kAlertWait);
      break;
    case Step::kSyncDir:
      scr_message(con, "Error writing file", kAlertWait);
      return 1;
    default:
      if (old_bak) scr_puts(con, "Erasing old .BAK file\n");
      if (keep_old) {
        scr_puts(con, "Old file renamed ");
        scr_puts(con, bak);
        scr_puts(con, "\n");
      }
      break;
  }
  scr_puts(con, "\nReady\n");
  ctx.cat.unsaved = false;
  return 0;
}

bool edition_reads(DbVariant variant, bool extended) {
  return extended || variant == DbVariant::kOrdinary;
}

std::string rescue_name(std::string_view db_name) {
  if (db_name.empty()) db_name = "DIRVAULT.DIR";
  std::string r = platform::with_extension(db_name, ".SAV");
  if (platform::same_dos_name(r, db_name)) r = platform::with_extension(db_name, ".SV$");
  return r;
}

namespace {

// The entries of a disk still being indexed come after every complete
// disk, carrying the next disk's number; a rescue leaves them out so that
// the file describes whole disks only.
void drop_unfinished_disk(Catalog& cat) {
  const int next = cat.disk_count;
  while (cat.file_count > 0 && cat.files[cat.file_count - 1].disk_index() == next) --cat.file_count;
  while (cat.subdir_count > 1 &&
         cat.subdirs[cat.subdir_count - 1].disk == static_cast<uint32_t>(next))
    --cat.subdir_count;
}

}  // namespace

std::vector<std::string> rescue_names(std::string_view db_name) {
  const std::string first = rescue_name(db_name);
  const size_t dot = first.rfind('.');
  std::vector<std::string> names{first};
  // The extension's first two characters and a digit, then its first and
  // two digits: .SA1 to .SA9, .S10 to .S99.
  for (int n = 1; n <= 99; ++n) {
    const std::string digits = std::to_string(n);
    names.push_back(first.substr(0, dot + (n < 10 ? 3 : 2)) + digits);
  }
  std::erase_if(names, [&](const std::string& n) { return platform::same_dos_name(n, db_name); });
  return names;
}

int write_rescue_file(Context& ctx) {
  Catalog& cat = ctx.cat;
  if (!cat.unsaved || !cat.has_tables()) return 1;
  drop_unfinished_disk(cat);
  if (cat.disk_count == 0) return 1;
  platform::Drives& drives = ctx.os.drives;
  // A rescue never replaces a file: an earlier rescue (or a file of the
  // user's) under a name keeps it, and the next free name is taken.
  const std::vector<std::string> names = rescue_names(ctx.prog.db_file_name);
  size_t at = 0;
  while (at + 1 < names.size() && platform::dos_exists(drives, names[at])) ++at;
  platform::SafeSave save(drives, names[at]);
  using Step = platform::SafeSave::Step;
  bool ok = save.open() == platform::kOk &&
            db_write_catalog(save.file(), cat, save_variant(ctx)) == 0 &&
            save.finish() == Step::kDone;
  if (ok) {
    int rc = save.commit_new(names[at]);
    // Another program took the name meanwhile: the next free one.
    while (rc == platform::kAccessDenied && at + 1 < names.size() &&
           platform::dos_exists(drives, names[at]))
      rc = save.commit_new(names[++at]);
    ok = rc == platform::kOk;
  }
  const std::string& name = names[at];
  std::string host;
  drives.resolve(name, host, true);
  const std::string where = name + (host.empty() ? "" : " (" + host + ")");
  ctx.os.process.write_stderr(ok ? "dirvault: unsaved data written to " + where + "\n"
                                 : "dirvault: unsaved data lost, could not write " + where + "\n");
  return ok ? 0 : 1;
}

void install_rescue(Context& ctx) {
  ctx.con.rescue = [&ctx](Console&) { write_rescue_file(ctx); };
  if (!ctx.os.device) return;
  ctx.os.device->watch_break(&ctx.con.kbd.user_break);
  ctx.os.device->defer_termination(true);
}

}  // namespace dv
