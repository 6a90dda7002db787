// The ID-entry adder: the input is opened and checked, an output name
// chosen, and the records copied one at a time with .ID entries inserted
// where a disk or a subdirectory begins without one. Inserting moves every
// later record, so an archive member's reference to its archive grows by the
// number inserted so far; the file count is patched at the end.
#include "tools/idstamp/idstamp.h"

#include <cstring>

#include "config/file_names.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/dbstream.h"
#include "platform/dos.h"
#include "tools/tool.h"

namespace dv {
namespace {

constexpr const char* kBanner =
    "IDSTAMP - DIRVAULT database modification utility version 5.22 - May 29, 1992";
constexpr const char* kDone = "** Done **\n";

struct Stamp {
  Context& ctx;
  Console& con;
  std::string input;
  platform::DosFile in;
  DbHead head;
};

int done(Stamp& s, int status) { return tool_finish(s.ctx, status, kDone); }

int read_error(Stamp& s) {
  scr_message(s.con, "Error reading input file", 0);
  s.in.close();
  return done(s, 1);
}

int write_error(Stamp& s, ToolOutput& out) {
  scr_message(s.con, "Error writing output file", 0);
  out.discard();
  return done(s, 1);
}

// Asks for the input (unless it was given) until one opens; -1 when one is
// open and checked, else the exit status.
int open_input(Stamp& s, bool given) {
  for (;;) {
    if (!given) {
      scr_end_line(s.con);
      if (ask_db_file_name(s.con, 0, s.input) != 0) return done(s, 0);
    }
    given = false;
    if (tool_open_input(s.ctx.os.drives, s.in, s.input) == platform::kOk) break;
    scr_message(s.con, printf_string("Can't open file %s\n", s.input.c_str()), kMsgNoWait);
  }
  int rc = db_read_head(s.in, s.head);
  if (rc == kDbNotMagic) {
    scr_message(s.con, "Not a DIRVAULT database!", 0);
    return done(s, 1);
  }
  if (rc == kDbOk && s.head.release1) {
    scr_puts(s.con,
             "This is a release 1 database.  It must be loaded and resaved by\n"
             "any DIRVAULT 2.xx or 3.xx version to convert it to a form which this\n"
             "routine can handle.\n");
    scr_message(s.con, "Bad version", 0);
    return done(s, 1);
  }
  if (rc != kDbOk) return read_error(s);
  const DbCounts& c = s.head.counts;
  scr_puts(s.con, printf_string("%lu disks, %lu subdirectories, %lu files", (unsigned long)c.disks,
                                (unsigned long)c.subdirs, (unsigned long)c.files));
  return -1;
}

// Asks for the output until one is created; -1 then, else the exit status.
int open_output(Stamp& s, std::string& name, ToolOutput*& out, std::unique_ptr<ToolOutput>& keep) {
  const std::string fallback = merge_file_name("ID-STAMP", s.input, "");
  for (;;) {
    name = fallback;
    scr_end_line(s.con);
    if (ask_db_file_name(s.con, 1, name) != 0) return done(s, 0);
    if (same_file(name, s.input)) {
      scr_message(s.con, kOutputIsInput, 0);
      continue;
    }
    if (confirm_overwrite(s.con, name) != 0) continue;
    keep = std::make_unique<ToolOutput>(s.ctx.os.drives, name);
    if (keep->open(s.in.size()) == platform::kOk) {
      out = keep.get();
      return -1;
    }
    scr_message(s.con, printf_string("Can't open output file %s\n", name.c_str()), kMsgNoWait);
  }
}

bool is_dummy(const uint8_t* head) {
  const char* name = reinterpret_cast<const char*>(head);
  return std::strncmp(name, "DUMMY_EN", 9) == 0 && std::strncmp(name + 9, "TRY", 4) == 0;
}

// Copies the file records, inserting .ID entries; the number inserted, or -1
// on a read error and -2 on a write error. Records that stay as they are go
// out in runs.
int64_t copy_files(Stamp& s, platform::DosFile& out) {
  const DbVariant v = s.head.variant;
  // A standard file's counts and indices are 16-bit: more entries than
  // that cannot be written.
  const uint64_t room = v == DbVariant::kLarge ? 0xFFFFFFFFull : 0xFFFFull;
  int64_t prev_disk = -1, last_dir = -1;
  uint64_t made = 0;
  DbFileReader reader(s.in, s.head);
  DbCopyRun run(out);
  reader.attach(run);
  const DbFileView* r = nullptr;
  DbFileView dummy;
  uint8_t renamed[kDbFileHead];
  for (uint32_t i = 0; i < s.head.counts.files; ++i) {
    if (reader.next(i, r) != kDbOk) return -1;
    const uint32_t disk = db_disk_index(v, r->disk);
    const bool member = db_is_member(v, r->disk);
    auto insert = [&](uint32_t dir) {
      ++made;
      return run.flush() == 0 && db_write_id_entry(out, v, disk, dir) == 0;
    };
    if (disk != prev_disk) {
      prev_disk = disk;
      last_dir = -1;
      if (is_dummy(r->bytes)) {
        // The record becomes the disk's root .ID entry, written from a
        // copy of its fixed part with the new name.
        std::memcpy(renamed, r->bytes, kDbFileHead);
        std::memset(renamed, 0, 13);
        std::memcpy(renamed + 9, "ID", 2);
        dummy = *r;
        dummy.bytes = renamed;
        dummy.canonical = false;
        r = &dummy;
      }
      if (!db_unnamed(r->bytes) && !insert(0)) return -2;
    }
    if (!member && r->dir > 0 && r->dir != last_dir) {
      last_dir = r->dir;
      if (!db_unnamed(r->bytes) && !insert(r->dir)) return -2;
    }
    const uint32_t dir = member ? r->dir + static_cast<uint32_t>(made) : r->dir;
    if (s.head.counts.files + made > room || dir > room) return -2;
    if (run.put(v, v, *r, r->disk, dir) != 0) return -2;
  }
  return run.flush() == 0 ? static_cast<int64_t>(made) : -2;
}

}  // namespace

int idstamp_run(Context& ctx, const std::vector<std::string>& args) {
  tool_start(ctx, kBanner);
  Stamp s{ctx, ctx.con, {}, {}, {}};
  default_file_names(ctx);
  for (size_t i = 0; i < args.size(); ++i) {
    if (i >= 2) {
      tool_extra_args(ctx, args[i]);
      break;
    }
    apply_name_argument(i == 0 ? ctx.prog.cnf_file_name : ctx.prog.db_file_name, args[i]);
  }
  tool_read_config(ctx);
  s.input = ctx.prog.db_file_name;
  if (int rc = open_input(s, args.size() >= 2); rc >= 0) return rc;

  std::string name;
  ToolOutput* out = nullptr;
  std::unique_ptr<ToolOutput> keep;
  if (int rc = open_output(s, name, out, keep); rc >= 0) return rc;
  scr_say(s.con, false, {"\nWriting to ", name, "..."});
  scr_show(s.con);

  platform::DosFile& f = out->file();
  const DbVariant v = s.head.variant;
  if (db_write_header(f, v, s.head.counts) != 0) return write_error(s, *out);
  DbDisk d;
  for (uint32_t i = 0; i < s.head.counts.disks; ++i) {
    if (db_read_disk(s.in, v, d) != kDbOk) return read_error(s);
    if (db_write_disk(f, v, d) != 0) return write_error(s, *out);
  }
  DbSubdirRecord sub;
  for (uint32_t i = 0; i < s.head.counts.subdirs; ++i) {
    if (db_stream_subdir(s.in, s.head, i, sub) != kDbOk) return read_error(s);
    if (db_write_subdir(f, v, sub.disk, sub.path) != 0) return write_error(s, *out);
  }
  int64_t made = copy_files(s, f);
  if (made == -1) return read_error(s);
  if (made < 0) return write_error(s, *out);
  if (made > 0) {
    scr_puts(s.con, printf_string("\n%lld .ID entries made", static_cast<long long>(made)));
    int rc = db_patch_file_count(f, v, s.head.counts.files + static_cast<uint32_t>(made));
    if (rc == 1)
      scr_message(s.con, "Error positioning to patch number of files", kMsgNoAlert | kMsgNoWait);
    if (rc != 0) return write_error(s, *out);
  }
  s.in.close();
  if (const char* error = tool_commit(*out)) {
    scr_message(s.con, error, 0);
    return done(s, 1);
  }
  return done(s, 0);
}

}  // namespace dv
