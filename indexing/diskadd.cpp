// The indexing run: reads one disk after another from the indexing drives,
// names it, recognises a disk already catalogued, replaces the old copy
// with its comments carried over, keeps a disk that failed as "Sick Disk";
// and the indexing menu's list-directory and label commands.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "console/keyboard.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/catalog_add.h"
#include "indexing/indexing.h"
#include "platform/dos.h"
#include "platform/printf.h"

namespace dv {

namespace {

constexpr uint64_t kLowMemory = 4096;
constexpr int kNoDefault = 0xFF;
constexpr char kCtrlD = 4, kCtrlE = 5;
const char kSickName[] = "Sick Disk  ";

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

std::string pad11(std::string s) {
  s.resize(11, ' ');
  return s;
}

uint32_t clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// The configured starting subdirectory as "\DOS\UTIL", or "" for the root.
std::string normalise_start_dir(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return s;
  if (s[0] != '\\') s.insert(s.begin(), '\\');
  if (s.back() == '\\') s.pop_back();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<uint8_t>(c)));
  return s;
}

std::string drive_root(char letter) { return {letter, ':', '\\'}; }

int find_disk(const Catalog& cat, const std::string& name) {
  for (int i = 0; i < cat.disk_count; ++i)
    if (name == std::string_view(cat.disks[i].name, 11)) return i;
  return -1;
}

// The question before a disk of the same name is replaced: the old disk's
// own .ID entry, dated like the new label, says it is the same disk.
const char* replace_question(Context& ctx, int old, const IndexRun& run) {
  const Catalog& cat = ctx.cat;
  const int f = cat.file_count > 0 ? first_file_of_disk(ctx, old) : -1;
  if (f >= 0 && f < cat.file_count && cat.files[f].disk_index() == old) {
    const FileEntry& e = cat.files[f];
    if (!e.is_member() && e.name[0] == 0 && e.date != 0 && run.label_date != 0) {
      if (e.date == run.label_date && e.time == run.label_time)
        return "This looks like a previously cataloged disk, re-index? ";
      return "This volume name is already in the database, but judging by the\n"
             "volume date, this appears to be a different disk, index anyway? ";
    }
  }
  return "This volume is already in the database (date not available), replace it? ";
}

// Fills in the counts and the bootable flag of the disk from its new entries.
void complete_disk(Context& ctx, const IndexRun& run, int mode) {
  Catalog& cat = ctx.cat;
  DiskEntry& d = cat.disks[run.disk];
  // 16 bits in both files: a disk of the extended edition with more
  // subdirectories shows the most the field holds.
  d.subdir_count = static_cast<uint16_t>(std::min(cat.subdir_count - run.first_subdir, 0xFFFF));
  if (mode == kPassDummy) {
    d.file_count = 1;
    d.bootable = '?';
    return;
  }
  int files = 0;
  d.bootable = 'N';
  for (int i = run.first_file; i < cat.file_count; ++i) {
    const FileEntry& e = cat.files[i];
    if (e.is_member()) {
      ++files;
      continue;
    }
    if (!e.is_id()) ++files;
    if (std::string_view(e.name) == "COMMAND" && std::string_view(e.ext) == "COM") d.bootable = 'Y';
  }
  d.file_count = static_cast<uint32_t>(files);
}

// The directory path an entry lives in; a member lives where its archive
// does. Null for an entry whose link names nothing (a damaged catalogue).
const std::string* dir_path(const Catalog& cat, const FileEntry& e) {
  const SubdirEntry* s = linked_subdir(cat, e);
  return s ? &s->path : nullptr;
}

// Gives the new disk's entries the comments and categories of the matching
// entries of the old copy (same name, extension and directory; an archive
// member matches by its archive, or by size and date when it moved into or
// out of an archive).
void carry_comments(Context& ctx, int old, const IndexRun& run) {
  Catalog& cat = ctx.cat;
  std::multimap<std::pair<std::string, std::string>, int> fresh;
  for (int i = run.first_file; i < cat.file_count; ++i)
    fresh.emplace(std::pair{std::string(cat.files[i].name), std::string(cat.files[i].ext)}, i);
  if (cat.file_count == 0) return;
  for (int o = first_file_of_disk(ctx, old); o < cat.file_count && cat.files[o].disk_index() == old;
       ++o) {
    const FileEntry& oe = cat.files[o];
    if (oe.comment.empty() && oe.category.empty()) continue;
    auto [lo, hi] = fresh.equal_range({std::string(oe.name), std::string(oe.ext)});
    for (auto it = lo; it != hi; ++it) {
      FileEntry& ne = cat.files[it->second];
      const std::string* old_dir = dir_path(cat, oe);
      const std::string* new_dir = dir_path(cat, ne);
      if (!old_dir || !new_dir || *old_dir != *new_dir) continue;
      if (oe.is_member() && ne.is_member()) {
        const FileEntry& oa = *linked_archive(cat, oe);  // both exist: dir_path found them
        const FileEntry& na = *linked_archive(cat, ne);
        if (std::string_view(oa.name) != na.name || std::string_view(oa.ext) != na.ext) continue;
      } else if (oe.is_member() != ne.is_member()) {
        if (oe.size != ne.size || oe.date != ne.date) continue;
      }
      // With long names, an old comment that reads as a long name made for
      // the entry gives way to the current one (the file may have been
      // renamed since); any other old comment wins over a long name made by
      // this pass.
      const bool made = run.long_name_comments.count(it->second) != 0;
      const bool old_made = keeps_long_names(ctx) && is_long_name_comment(cat, oe, oe.comment);
      if (!oe.comment.empty() && !old_made && (ne.comment.empty() || made)) ne.comment = oe.comment;
      if (!oe.category.empty()) ne.category = oe.category;
    }
  }
}

// Takes back everything recorded for the disk being read (its own .ID
// entry, files and subdirectories) when the disk is given up.
void withdraw_new_copy(Context& ctx, const IndexRun& run) {
  Catalog& cat = ctx.cat;
  while (cat.file_count > run.first_file) cat.files[--cat.file_count] = FileEntry{};
  while (cat.subdir_count > run.first_subdir) cat.subdirs[--cat.subdir_count] = SubdirEntry{};
}

// After the menu of a disk without label: the name, or what to do instead.
enum class Naming { kNamed, kNextDisk, kEnd };

struct NameChoice {
  Naming what = Naming::kEnd;
  std::string name;
  bool by_hand = false;  // typed with E (not ^E): the name is not on the disk
};

NameChoice name_unlabeled(Context& ctx, IndexRun& run, char letter, const std::string& root) {
  Console& con = ctx.con;
  scr_end_line(con);
  scr_puts(con, "No volume name found, enter\n");
  scr_puts(con, std::string("\fL\t  - to write a label on the disk in drive ") + letter + "\n");
  scr_puts(con, "\fE\t  - to enter a name to use without writing on disk\n");
  scr_puts(con, "\f^E\t - to enter a mixed-case name\n");
  scr_puts(con, "\fD\t  - to list directory\n");
  scr_puts(con, "\fENTER\t - to return to menu\n");
  say(ctx, "Enter option L,E,^E,D,ENTER: ");
  int key = get_key_answer(con, kNoDefault);
  if (key == 'L') {
    if (!write_volume_label(ctx, root)) return {};
    run.pager_lines = 1;
    auto label = FILEDIRX(ctx, run, root, kSelectVolume, kPassIndex);
    if (disk_error(ctx)) {
      sick_disk(ctx, run, kPassList);
      return {};
    }
    if (!label) return {};
    return {Naming::kNamed, *label, false};
  }
  if (key == 'E' || key == kCtrlE) {
    say(ctx, "Enter name for this disk: ");
    auto typed = getname(con, 11, key == 'E', "");
    if (con.prm.esc_aborted) return {};
    if (!typed) return {Naming::kNextDisk, {}, false};
    return {Naming::kNamed, pad11(*typed), key == 'E'};
  }
  if (key == 'D' || key == kCtrlD) {
    run.pager_lines = 1;
    dvxifl(ctx, run, root, kPassList, false);
    return {Naming::kNextDisk, {}, false};
  }
  return {};
}

NameChoice name_manual(Context& ctx, IndexRun& run, const std::optional<std::string>& label,
                       bool mixed) {
  run.label_date = run.label_time = 0;
  if (label)
    say(ctx, "Volume label is " + *label + " enter name in database if different: ");
  else
    say(ctx, "Disk is unlabeled, enter name to use in database: ");
  auto typed = getname(ctx.con, 11, !mixed, "");
  if (ctx.con.prm.esc_aborted) return {};
  if (typed) return {Naming::kNamed, pad11(*typed), true};
  if (label) return {Naming::kNamed, *label, true};
  return {};
}

void print_sick_text(Context& ctx) {
  scr_put_hl(ctx.con,
             std::string(crit_error_text(ctx.os.drives.crit_error)) + " error reading disk.\n");
}

void eject_if_changer(Context& ctx, char letter) {
  if (ctx.os.drives.mount_of(letter).kind == platform::Mount::kChanger) ctx.os.drives.eject(letter);
}

// The disk read so far kept as the sick disk: counted like a complete
// disk of `mode`, named "Sick Disk  " and committed.
void keep_sick_disk(Context& ctx, const IndexRun& run, int mode);

// A disk error while the tree was read: a listing only reports it, an
// indexing pass keeps what was read as the sick disk (unattended, without
// the screen's messages: the run says it). Ends the run.
int read_failed(Context& ctx, IndexRun& run, int mode, char letter, bool unattended) {
  if (unattended)
    keep_sick_disk(ctx, run, mode);
  else
    sick_disk(ctx, run, mode);
  if (mode != kPassList) eject_if_changer(ctx, letter);
  return 1;
}

// Builds the disk's record and its own .ID entry, then reads the tree (or,
// for a dummy entry, only its subdirectories) from the starting directory.
enum class Read { kDone, kEnd, kListed };

Read read_disk(Context& ctx, IndexRun& run, int mode, const std::string& name,
               const platform::DiskFree& df, const std::string& start_dir, bool unattended) {
  Catalog& cat = ctx.cat;
  const Settings& set = ctx.set;
  const char letter = run.letter;
  const std::string root = drive_root(letter);
  const std::string start = std::string{letter, ':'} + start_dir;
  auto failed = [&] {
    read_failed(ctx, run, mode, letter, unattended);
    return Read::kEnd;
  };
  auto give_up = [&] {
    withdraw_new_copy(ctx, run);
    return Read::kEnd;
  };

  run.disk = cat.disk_count;
  run.dir = 0;
  run.first_file = cat.file_count;
  run.first_subdir = cat.subdir_count;
  run.long_name_comments.clear();
  if (mode != kPassList) {
    DiskEntry& d = cat.disks[run.disk];
    d = DiskEntry{};
    set_disk_name(d, name);
    d.date_indexed = static_cast<uint16_t>(ctx.prog.today_year * 512 + 0x6000 +
                                           ctx.prog.today_month * 32 + ctx.prog.today_day);
    uint64_t cluster = uint64_t{df.sectors_per_cluster} * df.bytes_per_sector;
    d.bytes_total = clamp32(cluster * df.total_clusters);
    d.bytes_free = clamp32(cluster * df.free_clusters);
    if (set.make_id_entries) add_id_entry(ctx, run.disk, 0, run.label_date, run.label_time);
  }
  ctx.con.kbd.user_break = 0;

  if (mode == kPassDummy) {
    if (set.dummy_subdirs) {
      dvxifl(ctx, run, root, kPassDummy, true);
      if (disk_error(ctx)) return failed();
    }
    complete_disk(ctx, run, mode);
    return Read::kDone;
  }
  if (mode != kPassList) scr_puts(ctx.con, "Indexing...");
  if (!start_dir.empty()) {
    auto found = collect_names(ctx, start, kSelectSubdirs, mode);
    if (!found) return give_up();
    if (disk_error(ctx)) return failed();
    if (found->empty()) {
      give_up();
      scr_message(ctx.con, "Starting subdirectory not found");
      return Read::kEnd;
    }
    if (mode != kPassList) {
      if (add_subdir(ctx, start_dir, run.disk)) return give_up();
      run.dir = static_cast<uint32_t>(cat.subdir_count - 1);
    }
  }
  dvxifl(ctx, run, start + "\\", mode, false);
  if (disk_error(ctx)) return failed();
  if (mode == kPassList) return Read::kListed;
  scr_end_line(ctx.con);
  complete_disk(ctx, run, mode);
  return Read::kDone;
}

}  // namespace

void install_crit_handler(Context& ctx) { ctx.os.drives.crit_error = 0; }

bool disk_error(Context& ctx) { return ctx.os.drives.crit_error != 0; }

const char* crit_error_text(int code) {
  static const char* const texts[] = {"Unknown",
                                      "Write protect",
                                      "Unknown unit",
                                      "Drive not ready",
                                      "Unknown command",
                                      "CRC",
                                      "Bad request",
                                      "Seek",
                                      "Unknown media type",
                                      "Sector not found",
                                      "Printer out of paper (?\?\?)",
                                      "Write fault",
                                      "Read fault",
                                      "General failure",
                                      "Unknown",
                                      "Unknown",
                                      "Invalid disk change"};
  if (code > 16) code = 15;
  if (code < 1) code = 14;
  return texts[code];
}

namespace {

void keep_sick_disk(Context& ctx, const IndexRun& run, int mode) {
  Catalog& cat = ctx.cat;
  set_disk_name(cat.disks[run.disk], kSickName);
  complete_disk(ctx, run, mode);
  ++cat.disk_count;
  cat.unsaved = true;
}

}  // namespace

void sick_disk(Context& ctx, IndexRun& run, int mode) {
  print_sick_text(ctx);
  if (mode == kPassList) {
    scr_message(ctx.con, "");
    return;
  }
  keep_sick_disk(ctx, run, mode);
  scr_puts(ctx.con,
           "Volume name changed to \"Sick Disk\" in database.\n"
           "Any previous indexing of this disk has been preserved.\n"
           "Suggest reviewing and then deleting database entry for\n");
  scr_message(ctx.con, "volume \"Sick Disk\"");
}

std::optional<std::string> write_volume_label(Context& ctx, std::string_view root) {
  Console& con = ctx.con;
  say(ctx, "\nEnter desired volume name: ");
  auto typed = getname(con, 11, true, "");
  if (!typed) return std::nullopt;
  std::string name = pad11(*typed);
  if (check_drive(con, root)) return std::nullopt;
  IndexRun run;
  auto old = FILEDIRX(ctx, run, root, kSelectVolume, kPassIndex);
  char letter = static_cast<char>(std::toupper(static_cast<uint8_t>(root.empty() ? 'A' : root[0])));
  install_crit_handler(ctx);
  int rc = ctx.os.drives.write_volume_label(letter, name, 0, 0);
  if (old) {
    if (rc != platform::kOk) {
      scr_message(con, "Unable to change volume name");
      return std::nullopt;
    }
    scr_puts(con, "Volume label changed to " + name + "\n");
    return name;
  }
  if (rc != platform::kOk) {
    scr_message(con, "Unable to write volume name");
    return std::nullopt;
  }
  scr_puts(con, "New volume label " + name + " written\n");
  return name;
}

namespace {

// What became of one disk of the run.
enum class Disk {
  kIndexed,
  kAgain,   // nothing read: back to the prompt for the next disk
  kDone,    // the user is done
  kFailed,  // not indexed: the run ends, or (unattended) the next disk comes
  kEnd,     // the run ends here (a full table, an abort, a break)
};

// The run's state across its disks.
struct Pass {
  int mode = kPassIndex;
  bool mixed = false;
  std::string start_dir;
  const IndexDriving& driving;
  bool label_used = false;  // the given name went to a disk
};

// How an unattended run names a disk in its messages: the drive, in a
// changer which of its disks, and the directory it is.
std::string disk_place(Context& ctx, char letter) {
  const platform::Mount& m = ctx.os.drives.mount_of(letter);
  std::string where;
  if (m.kind == platform::Mount::kChanger)
    where = std::to_string(m.current + 1) + " of " + std::to_string(m.disks.size());
  if (const std::string host = ctx.os.drives.root(letter); !host.empty())
    where += (where.empty() ? "" : ", ") + host;
  return std::string("disk in ") + letter + (where.empty() ? "" : " (" + where + ")");
}

std::string sick_reason(Context& ctx) {
  return std::string(crit_error_text(ctx.os.drives.crit_error)) + " error reading disk";
}

Disk index_disk(Context& ctx, IndexRun& run, Pass& p) {
  Console& con = ctx.con;
  Catalog& cat = ctx.cat;
  const Settings& set = ctx.set;
  const int mode = p.mode;
  const bool unattended = p.driving.unattended;
  const char letter = run.letter;
  const std::string root = drive_root(letter);
  // Named before it can come out of the drive.
  const std::string place = unattended ? disk_place(ctx, letter) : std::string();
  auto not_indexed = [&](const std::string& why, Disk what = Disk::kFailed) {
    if (unattended && p.driving.not_indexed) p.driving.not_indexed(place + ": " + why);
    return what;
  };

  if (check_disk_room(ctx) || check_file_room(ctx))
    return not_indexed("the catalogue is full; not indexed", Disk::kEnd);
  if (mode != kPassList && !unattended) {
    scr_end_line(con);
    say(ctx, std::string("Hit space bar to read next disk from drive ") + letter +
                 ", any other key if done: ");
    if (get_key_answer(con, kNoDefault) != ' ') return Disk::kDone;
  }
  // Unattended, the free space read below is the drive check: a drive
  // that cannot be read is said, never asked about.
  if (!unattended && check_drive(con, root)) {
    // A disk that is there but cannot be read (an image without a file
    // system) comes out, as a person would take it out: the next run of a
    // changer goes on with the next one.
    if (mode != kPassList && ctx.os.drives.crit_error != platform::kCritNotReady)
      eject_if_changer(ctx, letter);
    return Disk::kFailed;
  }
  install_crit_handler(ctx);
  ctx.idx.abort = false;

  platform::DiskFree df = ctx.os.drives.disk_free(letter & 0x1F);
  if (disk_error(ctx)) {
    if (unattended) return not_indexed(sick_reason(ctx) + "; not indexed");
    sick_disk(ctx, run, kPassList);
    return Disk::kFailed;
  }
  if (df.sectors_per_cluster == 0xFFFF) {
    if (unattended) return not_indexed("no such drive; not indexed");
    scr_message(con, printf_string("Invalid indexing drive mode letter %c:", letter));
    return Disk::kFailed;
  }

  run.pager_lines = 1;
  auto label = FILEDIRX(ctx, run, root, kSelectVolume, mode);
  if (disk_error(ctx)) {
    if (unattended) return not_indexed(sick_reason(ctx) + "; not indexed");
    sick_disk(ctx, run, kPassList);
    return Disk::kFailed;
  }

  std::string name;
  bool by_hand = false;
  int old = -1;
  if (mode != kPassList) {
    NameChoice choice;
    if (mode == kPassManual) {
      choice = name_manual(ctx, run, label, p.mixed);
    } else if (label) {
      choice = {Naming::kNamed, *label, false};
    } else if (unattended) {
      // The disk's own label always wins; the given name goes to the
      // first disk without one.
      if (p.label_used || p.driving.label.empty())
        return not_indexed(
            "the disk has no volume label (give it one, or name it with --label); not indexed");
      p.label_used = true;
      choice = {Naming::kNamed, pad11(p.driving.label), true};
    } else {
      choice = name_unlabeled(ctx, run, letter, root);
    }
    if (choice.what == Naming::kEnd) return Disk::kFailed;
    if (choice.what == Naming::kNextDisk) return Disk::kAgain;
    name = choice.name;
    by_hand = choice.by_hand;
    scr_puts(con, "Volume name: " + name + "\n");

    old = find_disk(cat, name);
    // Unattended, the question's default: replace.
    if (old >= 0 && set.ask_replace && !unattended) {
      say(ctx, replace_question(ctx, old, run));
      if (ask_yes_no(con, 1) != 1) return Disk::kFailed;
    }
  }

  switch (read_disk(ctx, run, mode, name, df, p.start_dir, unattended)) {
    case Read::kEnd:
      if (unattended && disk_error(ctx))
        return not_indexed(sick_reason(ctx) + ": what was read is kept as \"Sick Disk\"" +
                           (old >= 0 ? ", the catalogued copy untouched" : ""));
      return not_indexed("not indexed", ctx.idx.abort ? Disk::kEnd : Disk::kFailed);
    case Read::kListed:
      return Disk::kDone;
    case Read::kDone:
      break;
  }

  const bool broken = con.kbd.user_break != 0;
  if ((ctx.idx.abort || broken) && (old >= 0 || (unattended && broken))) {
    // The new reading stopped short (a full table, or the run was
    // aborted): replacing would lose the complete old copy with its
    // comments, so the old copy stays and the partial one goes. A run
    // stopped from outside (unattended: a signal) records no part of a disk.
    withdraw_new_copy(ctx, run);
    scr_end_line(con);
    if (old >= 0)
      scr_puts(con, "Volume " + name + " kept as catalogued: its new reading is incomplete\n");
    eject_if_changer(ctx, letter);
    return not_indexed(
        old >= 0 ? "its new reading is incomplete: not indexed, the catalogued copy is kept"
                 : "its reading was stopped: not indexed",
        Disk::kEnd);
  }
  ++cat.disk_count;
  const int added = mode == kPassDummy ? 1 : cat.file_count - run.first_file;
  if (old >= 0) {
    carry_comments(ctx, old, run);
    if (remove_disk(ctx, name, "replaced ", 0))
      scr_message(con, "Internal error, unable to remove old disk from database");
  }
  cat.unsaved = true;
  ctx.prog.previous_subset = false;
  eject_if_changer(ctx, letter);
  run.drive ^= 1;
  if (run.progress) {
    ++run.progress->disks;
    if (run.show_progress) run.show_progress();
  }
  if (by_hand) scr_puts(con, "Name used but not written to disk\n");
  uint64_t avail = ctx.os.memory.available();
  if (avail < kLowMemory)
    scr_message(
        con,
        printf_string("Warning, only %lu bytes of memory left", static_cast<unsigned long>(avail)),
        kMsgNoAlert | kMsgNoWait);
  // A table that filled up keeps the disk as far as it fitted.
  if (ctx.idx.abort)
    return not_indexed("the catalogue is full: recorded as far as it fitted, not whole",
                       Disk::kEnd);
  if (set.auto_comment && !unattended) {
    // The new disk's entries are the last ones of the file table (also
    // after the old copy was removed); the comment editor opens on them.
    for (int i = 0; i < added; ++i)
      cat.selection[i] = static_cast<uint32_t>(cat.file_count - added + i);
    cat.selection_count = added;
    if (added == 0)
      scr_puts(con, "No files for auto-commenting\n");
    else if (ctx.hooks.comment_new_entries)
      ctx.hooks.comment_new_entries(ctx);
  }
  return Disk::kIndexed;
}

// The progress line on the screen: a line of its own below the disk's
// lines, rewritten in place, drawn at most ten times a second.
class ScreenProgress {
 public:
  ScreenProgress(Context& ctx, const IndexProgress& p) : ctx_(ctx), p_(p) {}
  void operator()() {
    Console& con = ctx_.con;
    const platform::DateTime t = ctx_.os.clock.now();
    const long tenth = ((t.hour * 60L + t.minute) * 60 + t.second) * 10 + t.hundredths / 10;
    const bool new_disk = p_.disks != disks_;
    if (tenth == last_ && !new_disk && con.scr.col() != 0) return;
    last_ = tenth;
    disks_ = p_.disks;
    if (con.scr.col() != 0 && !new_disk && on_line_) {
      scr_cr(con);
    } else {
      scr_end_line(con);
    }
    on_line_ = true;
    scr_puts(con, progress_text(p_));
    scr_clear_eol(con);
    scr_show(con);
    if (new_disk) {
      scr_end_line(con);
      on_line_ = false;
    }
  }

 private:
  Context& ctx_;
  const IndexProgress& p_;
  long last_ = -1;
  long disks_ = 0;
  bool on_line_ = false;
};

}  // namespace

std::string progress_text(const IndexProgress& p) {
  auto count = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(p.disks, "disk", "disks") + ", " + count(p.dirs, "directory", "directories") + ", " +
         count(p.files, "file", "files") + ", " + count(p.archives, "archive", "archives");
}

int diskadd(Context& ctx, int mode, const IndexDriving& driving) {
  Console& con = ctx.con;
  const Settings& set = ctx.set;
  bool mixed = false;
  if (mode == kPassDummy) {
    if (!set.make_id_entries) {
      scr_puts(con, "Must enable .ID entries to make dummy entries\n");
      return 1;
    }
    scr_puts(con, "Making dummy entries into database (file names not entered)\n");
  } else if (mode == kPassManual) {
    say(ctx, "Indexing with manual name override.  Do you want mixed-case labels? ");
    mixed = ask_yes_no(con, 0) == 1;
  }
  Pass pass{mode, mixed, normalise_start_dir(set.start_dir), driving};

  IndexRun run;
  IndexProgress progress;
  ScreenProgress on_screen(ctx, progress);
  if (driving.progress_line && mode != kPassList) {
    run.progress = &progress;
    if (driving.show)
      run.show_progress = [&] { driving.show(progress); };
    else
      run.show_progress = [&] { on_screen(); };
  }

  if (!driving.unattended) {
    for (;;) {
      run.letter = static_cast<char>(
          std::toupper(static_cast<uint8_t>(run.drive ? set.drive2 : set.drive1)));
      switch (index_disk(ctx, run, pass)) {
        case Disk::kIndexed:
        case Disk::kAgain:
          continue;
        case Disk::kDone:
          return 0;
        case Disk::kFailed:
        case Disk::kEnd:
          return 1;
      }
    }
  }

  // Unattended: each drive in turn, a changer until it is empty. A disk
  // the run is done with comes out, whatever became of it.
  int status = 0;
  for (const char given : driving.drives) {
    const char letter = static_cast<char>(std::toupper(static_cast<uint8_t>(given)));
    run.letter = letter;
    const platform::Mount& m = ctx.os.drives.mount_of(letter);
    const bool changer = m.kind == platform::Mount::kChanger;
    if (changer && m.current >= m.disks.size()) {
      if (driving.not_indexed)
        driving.not_indexed(std::string("drive ") + letter +
                            ": the changer is empty; nothing indexed");
      status = 1;
      continue;
    }
    do {
      const size_t at = m.current;
      const Disk d = index_disk(ctx, run, pass);
      if (d != Disk::kIndexed) status = 1;
      if (d == Disk::kEnd || user_break_requested(con)) return 1;
      if (changer && m.current == at) ctx.os.drives.eject(letter);
    } while (changer && m.current < m.disks.size());
  }
  return status;
}

int list_directory(Context& ctx) {
  Console& con = ctx.con;
  say(ctx, std::string("Hit return for all files on disk ") +
               static_cast<char>(std::toupper(static_cast<uint8_t>(ctx.set.drive1))) +
               ", or enter path and file spec\n");
  auto spec = getname(con, 60, true, "");
  if (con.prm.esc_aborted) return 1;
  if (spec) {
    IndexRun run;
    if (!check_drive(con, *spec)) FILEDIRX(ctx, run, *spec, kSelectFiles, kPassList);
  } else {
    diskadd(ctx, kPassList);
  }
  scr_message(con, "Hit any key to return to menu...", kMsgLastRow | kMsgNoAlert | kMsgNoWait);
  for (int key = get_key(con);
       key == kKeyUp || key == kKeyDown || key == kKeyLeft || key == kKeyRight;)
    key = get_key(con);
  return 0;
}

int label_disk(Context& ctx) {
  Console& con = ctx.con;
  const std::string root =
      drive_root(static_cast<char>(std::toupper(static_cast<uint8_t>(ctx.set.label_drive))));
  if (check_drive(con, root)) return 1;
  IndexRun run;
  auto label = FILEDIRX(ctx, run, root, kSelectVolume, kPassIndex);
  if (label)
    scr_puts(con, "\nVolume name: " + *label);
  else
    scr_puts(con, "\nDisk is not labeled");
  return write_volume_label(ctx, root) ? 0 : 1;
}

}  // namespace dv
