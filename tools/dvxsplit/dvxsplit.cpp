// The database splitter: the input is checked and its disk records kept;
// the user names the two outputs and marks disks; then the subdirectory and
// file records stream from the input to the output of their disk, each index
// lowered by what went to the other output before it. Only per-disk numbers
// are kept, so memory follows the number of disks, not of files.
#include "tools/dvxsplit/dvxsplit.h"

#include "config/file_names.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/dbstream.h"
#include "platform/dos.h"
#include "tools/tool.h"

namespace dv {
namespace {

constexpr const char* kBanner =
    "DVXSPLIT - DIRVAULT database splitting utility version 5.22 - May 28, 1992";
// The disk table costs about 60 bytes a disk; more disks than this are
// refused as "Not enough memory", so memory stays bounded.
constexpr uint32_t kMaxDisks = 1u << 17;
constexpr uint32_t kNone = 0xFFFFFFFF;

// What renumbering needs of each disk.
struct DiskPlace {
  uint32_t index = 0;  // its position among the disks of its output
  uint32_t first_subdir = kNone;
  uint32_t subdirs = 0;       // its subdirectory records (contiguous)
  uint32_t subdir_shift = 0;  // the other output's records before them
};

struct Split {
  Context& ctx;
  Console& con;
  std::string input;
  std::string output[2];
  platform::DosFile in;
  DbHead head;
  SplitDisks disks;
  std::vector<DiskPlace> place;
  DbCounts written[2];
};

// The messages of the run, on the bottom line with a wait; then the screen
// is restored and the program ends with status 1.
int fail(Split& s, const char* text) {
  scr_message(s.con, text, kMsgLastRow | kMsgNoAlert);
  return tool_finish(s.ctx, 1, "");
}
int read_error(Split& s) { return fail(s, "Error reading input file"); }
int write_error(Split& s) { return fail(s, "Error writing output file"); }
int stop(Split& s, const char* text) {
  scr_puts(s.con, text);
  return tool_finish(s.ctx, 1, text);
}

// -1 when the input is open, checked and its disks read; else the status.
int read_input(Split& s) {
  scr_end_line(s.con);
  if (ask_db_file_name(s.con, 0, s.input) != 0) return tool_finish(s.ctx, 1, "");
  if (tool_open_input(s.ctx.os.drives, s.in, s.input) != platform::kOk)
    return stop(s, "Can't open file\n");
  int rc = db_read_head(s.in, s.head);
  if (rc == kDbNotMagic) return stop(s, "Not a DIRVAULT database!\n");
  if (rc == kDbOk && s.head.release1)
    return stop(s,
                "This is a release 1 database.  It must be loaded and resaved by\n"
                "DIRVAULT version 2.0 or later to convert it to a form which this\n"
                "routine can handle.\nBad version\n");
  if (rc != kDbOk) return read_error(s);
  const DbCounts& c = s.head.counts;
  scr_puts(s.con,
           printf_string("%lu disks, %lu subdirectories, %lu files\n", (unsigned long)c.disks,
                         (unsigned long)c.subdirs, (unsigned long)c.files));
  if (c.disks > kMaxDisks) return stop(s, "Not enough memory\n");
  s.disks.disks.resize(c.disks);
  s.disks.order.resize(c.disks);
  s.disks.marks.assign(c.disks, 0);
  s.place.resize(c.disks);
  for (uint32_t i = 0; i < c.disks; ++i) {
    if (db_read_disk(s.in, s.head.variant, s.disks.disks[i]) != kDbOk) return read_error(s);
    s.disks.order[i] = i;
  }
  return -1;
}

// -1 when both outputs are named and created; else the status.
int choose_outputs(Split& s, std::unique_ptr<ToolOutput> (&out)[2]) {
  for (int k = 0; k < 2; ++k) {
    scr_puts(s.con, printf_string("\nEnter/edit name for output database number %d:\n", k + 1));
    std::string typed = s.output[k];
    if (edit_field(s.con, 60, 60, -1, -1, typed, EF_MACROS | EF_UPPER | EF_SWALLOW) == 27)
      return tool_finish(s.ctx, 1, "");
    s.output[k] = completed_name(typed, s.output[k]);
    if (same_file(s.output[k], s.input) || (k == 1 && same_file(s.output[1], s.output[0]))) {
      scr_message(s.con, kOutputIsInput, 0);
      return tool_finish(s.ctx, 1, "");
    }
    if (confirm_overwrite(s.con, s.output[k]) != 0) return tool_finish(s.ctx, 1, "");
    out[k] = std::make_unique<ToolOutput>(s.ctx.os.drives, s.output[k]);
    if (out[k]->open(s.in.size()) != platform::kOk) return stop(s, "Can't open output file\n");
  }
  return -1;
}

// Disk indices within each output.
void place_disks(Split& s) {
  uint32_t next[2] = {0, 0};
  for (size_t d = 0; d < s.place.size(); ++d) s.place[d].index = next[s.disks.marks[d]]++;
}

// kDbOk, a read result, or -2 on a write error.
int copy_subdirs(Split& s, platform::DosFile* out[2]) {
  const DbVariant v = s.head.variant;
  DbSubdirRecord r;
  uint32_t last_disk = 0;
  for (uint32_t i = 0; i < s.head.counts.subdirs; ++i) {
    int rc = db_stream_subdir(s.in, s.head, i, r);
    if (rc != kDbOk) return rc;
    if (i == 0) {  // the shared root, in both outputs
      for (int k = 0; k < 2; ++k)
        if (db_write_subdir(*out[k], v, 0, r.path) != 0) return -2;
      continue;
    }
    // Each disk's records must be together and in disk order, or the
    // renumbering below would name other directories.
    if (r.disk < last_disk) return kDbBadIndex;
    last_disk = r.disk;
    const int k = s.disks.marks[r.disk];
    DiskPlace& p = s.place[r.disk];
    if (p.first_subdir == kNone) {
      p.first_subdir = i;
      p.subdir_shift = s.written[1 - k].subdirs - 1;
    }
    ++p.subdirs;
    if (db_write_subdir(*out[k], v, p.index, r.path) != 0) return -2;
    ++s.written[k].subdirs;
  }
  return kDbOk;
}

int copy_files(Split& s, platform::DosFile* out[2]) {
  const DbVariant v = s.head.variant;
  DbFileReader reader(s.in, s.head);
  DbCopyRun runs[2] = {DbCopyRun(*out[0]), DbCopyRun(*out[1])};
  reader.attach(runs[0]);
  reader.attach(runs[1]);
  // What the records of one disk, in a row, share: their output and the
  // renumbering (the other output takes nothing meanwhile).
  struct DiskRun {
    uint32_t disk = kNone, start = 0;
    int k = 0;
    DbCopyRun* run = nullptr;
    uint32_t word = 0, member_word = 0, member_shift = 0;
    uint32_t first_subdir = kNone, subdirs = 0, subdir_shift = 0;
  } cur;
  const uint32_t files = s.head.counts.files;
  const DbFileView* r = nullptr;
  for (uint32_t i = 0; i < files; ++i) {
    int rc = reader.next(i, r);
    if (rc != kDbOk) return rc;
    const uint32_t disk = db_disk_index(v, r->disk);
    if (disk != cur.disk) {
      if (cur.disk != kNone) s.written[cur.k].files += i - cur.start;
      const DiskPlace& p = s.place[disk];
      const int k = s.disks.marks[disk];
      cur = {disk,
             i,
             k,
             &runs[k],
             db_disk_word(v, p.index, false),
             db_disk_word(v, p.index, true),
             s.written[1 - k].files,
             p.first_subdir,
             p.subdirs,
             p.subdir_shift};
    }
    uint32_t dir = r->dir, word = cur.word;
    if (db_is_member(v, r->disk)) {
      // The archive must be an earlier record of the same disk's run, so
      // that it went to the same output.
      if (dir < cur.start) return kDbBadIndex;
      dir -= cur.member_shift;
      word = cur.member_word;
    } else if (dir > 0) {
      if (cur.first_subdir == kNone || dir < cur.first_subdir ||
          dir - cur.first_subdir >= cur.subdirs)
        return kDbBadIndex;
      dir -= cur.subdir_shift;
    }
    if (cur.run->put(v, v, *r, word, dir) != 0) return -2;
  }
  if (cur.disk != kNone) s.written[cur.k].files += files - cur.start;
  for (DbCopyRun& run : runs)
    if (run.flush() != 0) return -2;
  return kDbOk;
}

int write_outputs(Split& s, std::unique_ptr<ToolOutput> (&out)[2]) {
  scr_clear(s.con);
  scr_puts(s.con, "\nWriting...");
  scr_show(s.con);
  const DbVariant v = s.head.variant;
  platform::DosFile* f[2] = {&out[0]->file(), &out[1]->file()};
  for (int k = 0; k < 2; ++k) {
    s.written[k] = {0, 1, 0};
    if (db_write_header(*f[k], v, s.written[k]) != 0) return write_error(s);
  }
  place_disks(s);
  for (size_t d = 0; d < s.disks.disks.size(); ++d) {
    const int k = s.disks.marks[d];
    if (db_write_disk(*f[k], v, s.disks.disks[d]) != 0) return write_error(s);
    ++s.written[k].disks;
  }
  int rc = copy_subdirs(s, f);
  if (rc == kDbOk) rc = copy_files(s, f);
  if (rc == -2) return write_error(s);
  if (rc != kDbOk) return read_error(s);
  for (int k = 0; k < 2; ++k) {
    rc = db_patch_counts(*f[k], v, s.written[k]);
    if (rc == 1) scr_puts(s.con, "\nError positioning to patch number of files\n");
    if (rc != 0) return write_error(s);
  }
  s.in.close();
  int status = 0;
  for (int k = 0; k < 2; ++k) {
    // An output that did not take its name leaves the other one be.
    if (const char* error = tool_commit(*out[k])) {
      scr_puts(s.con, std::string("\n") + error + "\n");
      status = 1;
    }
  }
  return tool_finish(s.ctx, status, "\n** Done **\n");
}

}  // namespace

int dvxsplit_run(Context& ctx, const std::vector<std::string>& args) {
  tool_start(ctx, kBanner);
  Split s{ctx, ctx.con, {}, {}, {}, {}, {}, {}, {}};
  const std::string cwd = default_file_names(ctx);
  const std::string default_input = ctx.prog.db_file_name;
  s.output[0] = merge_file_name("1ST_HALF", default_input, ".DIR");
  s.output[1] = merge_file_name("2ND_HALF", default_input, ".DIR");
  std::string* names[4] = {&ctx.prog.cnf_file_name, &ctx.prog.db_file_name, &s.output[0],
                           &s.output[1]};
  for (size_t i = 0; i < args.size(); ++i) {
    if (i >= 4) {
      tool_extra_args(ctx, args[i]);
      break;
    }
    if (i == 1 && args[i] == "=")
      ctx.prog.db_file_name = merge_file_name(".DIR", ctx.prog.cnf_file_name, "");
    else
      apply_name_argument(*names[i], args[i]);
  }
  tool_read_config(ctx);
  s.input = ctx.prog.db_file_name;
  if (int rc = read_input(s); rc >= 0) return rc;

  std::unique_ptr<ToolOutput> out[2];
  if (int rc = choose_outputs(s, out); rc >= 0) return rc;

  scr_puts(s.con, "Sorting...");
  sort_split_disks(s.disks, 0);
  if (!mark_disks(s.con, s.disks)) {
    // Nothing has been written under the output names.
    const char* text = "\nAborting, no output files written\n";
    scr_puts(s.con, text);
    return tool_finish(ctx, 1, text);
  }
  return write_outputs(s, out);
}

}  // namespace dv
