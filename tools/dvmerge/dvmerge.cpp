// The database merger. Both inputs stay open and are read section by
// section: the disks of both, then the subdirectories of both (the second
// input's root record dropped), then the files of both. Only the disk names
// are kept, for the duplicate check.
#include "tools/dvmerge/dvmerge.h"

#include <array>
#include <cstring>
#include <optional>

#include "config/file_names.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "core/dbstream.h"
#include "platform/dos.h"
#include "select/sort_engine.h"
#include "tools/tool.h"

namespace dv {
namespace {

constexpr const char* kBanner = "DIRVAULT database merging utility version 5.22 - May 29, 1992";
constexpr const char* kDone = "** Done **\n";
// Totals above this need the large variant.
constexpr uint64_t kStandardMax = 0x3FFF;
// The duplicate check keeps 12 bytes per disk; beyond this many disks it is
// skipped, so memory stays small whatever the counts say.
constexpr uint64_t kMaxCheckedDisks = 1u << 20;

// open_input fills name, file and head, and the file then stays open at the start of the disk
// section for copy. A category without a value means that no common category is passed on for this
// input's files.
struct Input {
  std::string name;
  platform::DosFile file;
  DbHead head;
  std::optional<std::string> category;
};

// State shared by all steps of one run. Each element of names holds the 11 name bytes of a disk
// and a closing zero, so it can be printed as a C string.
struct Merge {
  Context& ctx;
  Console& con;
  Input in[2];
  std::string output;
  DbVariant variant = DbVariant::kOrdinary;
  std::vector<std::array<char, 12>> names;
  bool check_names = true;
};

// Each way out of dvmerge_run passes through here. Helpers return this status or -1 for "go on",
// so callers tell the two apart with rc >= 0.
int done(Merge& m, int status) { return tool_finish(m.ctx, status, kDone); }

int read_error(Merge& m, int k) {
  scr_message(m.con, printf_string("Error reading input file %s", m.in[k].name.c_str()), 0);
  return done(m, 1);
}

int write_error(Merge& m, ToolOutput& out) {
  scr_message(m.con, "Error writing output file", 0);
  out.discard();
  return done(m, 1);
}

// Asks for a name in place until one is typed; false after Escape.
bool ask_name(Merge& m, const char* prompt, const char* empty, std::string& name) {
  // The offered name is kept apart from the edited text, because completed_name needs both. After
  // Escape, name is unchanged.
  const std::string fallback = name;
  for (;;) {
    scr_puts(m.con, prompt);
    scr_newline(m.con);
    std::string typed = name;
    if (edit_field(m.con, 60, 60, -1, -1, typed, EF_MACROS | EF_UPPER | EF_SWALLOW) == 27)
      return false;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (!typed.empty()) {
      name = completed_name(typed, fallback);
      return true;
    }
    scr_message(m.con, empty, 0);
  }
}

// Opens and checks input k; -1 when it is ready, else the exit status.
int open_input(Merge& m, int k, bool given) {
  Input& in = m.in[k];
  if (!given && !ask_name(m,
                          k == 0 ? "\nEnter/edit name of first input database:"
                                 : "\nEnter/edit name of second input database:",
                          "Need a file name!", in.name))
    return done(m, 0);
  // A file that cannot be opened ends the program with status 1, even when its name was typed;
  // only an empty name is asked for again.
  if (tool_open_input(m.ctx.os.drives, in.file, in.name) != platform::kOk) {
    scr_message(m.con, printf_string("Can't open file %s", in.name.c_str()), 0);
    return done(m, 1);
  }
  int rc = db_read_head(in.file, in.head);
  if (rc == kDbNotMagic) {
    scr_message(m.con, printf_string("%s is not a DIRVAULT database!", in.name.c_str()), 0);
    return done(m, 1);
  }
  // The release 1 flag is looked at only after the head was read without error. This test must
  // come before the general one below, which lets every kDbOk head through.
  if (rc == kDbOk && in.head.release1) {
    scr_puts(m.con, in.name +
                        " is a release 1 database.  It must be loaded and resaved by\n"
                        "DIRVAULT version 2.0 or later to convert it to a form which this\n"
                        "routine can handle.");
    scr_message(m.con, "Bad version", 0);
    return done(m, 1);
  }
  if (rc != kDbOk) return read_error(m, k);
  const DbCounts& c = in.head.counts;
  scr_puts_line(m.con, printf_string("%s: %lu disks, %lu subdirectories, %lu files",
                                     in.name.c_str(), (unsigned long)c.disks,
                                     (unsigned long)c.subdirs, (unsigned long)c.files));
  return -1;
}

// One subdirectory is taken off because copy drops the second root: inputs with 3 and 4
// subdirectories give 6. Call it after choose_variant, which has checked the sums in 64 bits.
DbCounts totals(const Merge& m) {
  const DbCounts &a = m.in[0].head.counts, &b = m.in[1].head.counts;
  return {a.disks + b.disks, a.subdirs + b.subdirs - 1, a.files + b.files};
}

// The output variant; false when the user refused the large one (or the
// totals do not fit even that).
bool choose_variant(Merge& m) {
  const DbCounts &a = m.in[0].head.counts, &b = m.in[1].head.counts;
  const uint64_t d = uint64_t{a.disks} + b.disks, s = uint64_t{a.subdirs} + b.subdirs,
                 f = uint64_t{a.files} + b.files;
  // One total over the limit is enough for the large variant: 10,000 and 7,000 files make 17,000,
  // above 16,383, however few the disks are.
  if (d <= kStandardMax && s <= kStandardMax && f <= kStandardMax) {
    m.variant = DbVariant::kOrdinary;
    return true;
  }
  m.variant = DbVariant::kLarge;
  if (d > 0x7FFFFFFF || s > 0xFFFFFFFF || f > 0x7FFFFFFF) return false;
  // With a large input the user already has a database of that kind, so the question is left out.
  if (m.in[0].head.variant == DbVariant::kLarge || m.in[1].head.variant == DbVariant::kLarge)
    return true;
  scr_message(m.con, "Output database size will require Dirvault/Extended, is this acceptable: ",
              kMsgNoAlert | kMsgNoWait);
  return ask_yes_no(m.con, -1) == 1;
}

// The common categories not given as arguments; false after Escape.
bool ask_categories(Merge& m, size_t nargs) {
  const int len = m.ctx.set.max_category_len > 0 ? m.ctx.set.max_category_len : 64;
  for (int k = 0; k < 2; ++k) {
    // Arguments 5 and 6 are the categories. A "-" counts as given, so it suppresses the question
    // and leaves the category unset. With five arguments only the second question is asked,
    // without the introduction.
    if (nargs >= static_cast<size_t>(5 + k)) continue;
    if (k == 0) {
      scr_puts_line(m.con,
                    "\nYou may specify common categories to be assigned to all files from\n"
                    "each database, or just hit return if you do not want to do this.\n"
                    "In any case, existing categories will not be overwritten");
    }
    scr_puts(m.con, k == 0 ? "Enter common category for files from first database:"
                           : "Enter common category for files from second database:");
    auto text = getname(m.con, len, false, "");
    if (m.con.prm.esc_aborted) return false;
    m.in[k].category = text;
    scr_newline(m.con);
  }
  return true;
}

// Sorts indices instead of the names, so that equal names become neighbours, and gives one message
// per group. For A, B, A the two As form a run with j - i = 2 and are reported once. Duplicates
// are only reported; the merge goes on.
void report_duplicates(Merge& m) {
  const int n = static_cast<int>(m.names.size());
  std::vector<int> order(m.names.size());
  for (int i = 0; i < n; ++i) order[i] = i;
  quick_insertion_sort(order.data(), n, [&](int a, int b) {
    return std::memcmp(m.names[a].data(), m.names[b].data(), 11);
  });
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && std::memcmp(m.names[order[i]].data(), m.names[order[j]].data(), 11) == 0) ++j;
    if (j - i > 1)
      scr_message(m.con, printf_string("Error: duplicate volume name %s", m.names[order[i]].data()),
                  0);
    i = j;
  }
}

// Copies both inputs into the output; -1 when all went well, else the exit
// status after the message.
int copy(Merge& m, ToolOutput& out) {
  // The header is written first with the final counts, so the loops below must write exactly that
  // many records. Each input is read strictly forward: after its disks it waits at its
  // subdirectories while the other input is read.
  platform::DosFile& f = out.file();
  const DbVariant v = m.variant;
  if (db_write_header(f, v, totals(m)) != 0) return write_error(m, out);

  for (int k = 0; k < 2; ++k) {
    Input& in = m.in[k];
    DbDisk d;
    for (uint32_t i = 0; i < in.head.counts.disks; ++i) {
      if (db_read_disk(in.file, in.head.variant, d) != kDbOk) return read_error(m, k);
      if (db_write_disk(f, v, d) != 0) return write_error(m, out);
      if (m.check_names) {
        std::array<char, 12> name{};
        std::memcpy(name.data(), d.name, 11);
        m.names.push_back(name);
      }
    }
  }
  if (m.check_names) report_duplicates(m);

  const uint32_t d1 = m.in[0].head.counts.disks, s1 = m.in[0].head.counts.subdirs,
                 f1 = m.in[0].head.counts.files;
  for (int k = 0; k < 2; ++k) {
    Input& in = m.in[k];
    DbSubdirRecord sub;
    for (uint32_t i = 0; i < in.head.counts.subdirs; ++i) {
      // The second root must still be read, since that moves the file on to the next record; only
      // the writing is skipped.
      if (db_stream_subdir(in.file, in.head, i, sub) != kDbOk) return read_error(m, k);
      if (k == 1 && i == 0) continue;  // one root serves both
      if (db_write_subdir(f, v, sub.disk + (k ? d1 : 0), sub.path) != 0) return write_error(m, out);
    }
  }
  for (int k = 0; k < 2; ++k) {
    Input& in = m.in[k];
    const DbVariant iv = in.head.variant;
    const std::string_view common =
        in.category ? std::string_view(*in.category) : std::string_view();
    const std::string_view* category = in.category ? &common : nullptr;
    // Reader and run are made anew for each input, and the run must be flushed before they go out
    // of scope, or records still pending in it would be lost.
    DbFileReader reader(in.file, in.head);
    DbCopyRun run(f);
    reader.attach(run);
    const DbFileView* r = nullptr;
    for (uint32_t i = 0; i < in.head.counts.files; ++i) {
      if (reader.next(i, r) != kDbOk) return read_error(m, k);
      // The disk word carries both the disk index and the member mark, in a layout that depends on
      // the variant. It is taken apart with the input's variant and put together again below with
      // the output's.
      const bool member = db_is_member(iv, r->disk);
      uint32_t disk = db_disk_index(iv, r->disk), dir = r->dir;
      if (k == 1) {
        disk += d1;
        // For a member, dir is the file index of its archive and moves by the first input's file
        // count: 4 becomes 14 after 10 files. Otherwise it is a subdirectory index: with 3
        // subdirectories in the first input, 1 becomes 3, as the second root is gone. Index 0
        // stays the shared root.
        if (member)
          dir += f1;
        else if (dir > 0)
          dir += s1 - 1;
      }
      if (run.put(iv, v, *r, db_disk_word(v, disk, member), dir, category) != 0)
        return write_error(m, out);
    }
    if (run.flush() != 0) return write_error(m, out);
  }
  return -1;
}

}  // namespace

int dvmerge_run(Context& ctx, const std::vector<std::string>& args) {
  tool_start(ctx, kBanner);
  Merge m{ctx, ctx.con, {}, {}, DbVariant::kOrdinary, {}, true};
  const std::string cwd = default_file_names(ctx);
  const std::string dvxidir = ctx.os.env.get("DVXIDIR").value_or("");
  m.in[0].name = m.in[1].name = merge_file_name(dvxidir, cwd, ".DIR");
  m.output = merge_file_name("MERGED.DIR", merge_file_name(dvxidir, cwd, ""), "");
  // In argument order: configuration file, both inputs, output. Arguments 5 and 6 are categories
  // and go to in[0] and in[1]. Only the first argument beyond those is passed to tool_extra_args.
  std::string* names[4] = {&ctx.prog.cnf_file_name, &m.in[0].name, &m.in[1].name, &m.output};
  for (size_t i = 0; i < args.size(); ++i) {
    if (i >= 6) {
      tool_extra_args(ctx, args[i]);
      break;
    }
    if (i < 4)
      apply_name_argument(*names[i], args[i]);
    else if (args[i] != "-")
      m.in[i - 4].category = args[i];
  }
  // Has to follow the argument loop, because the first argument can change the configuration
  // file's name.
  tool_read_config(ctx);

  for (int k = 0; k < 2; ++k)
    if (int rc = open_input(m, k, args.size() >= static_cast<size_t>(2 + k)); rc >= 0) return rc;
  if (!choose_variant(m)) return done(m, 0);

  const DbCounts t = totals(m);
  if (t.disks > kMaxCheckedDisks) {
    scr_message(m.con, "Warning, not enough memory to do check for duplicate volume names",
                kMsgNoWait);
    m.check_names = false;
  } else {
    m.names.reserve(t.disks);
  }

  const bool output_given = args.size() >= 4;
  // The output is compared with both inputs before it is opened, as they are still to be read. A
  // typed name that matches is asked for again; one from the command line ends the program with
  // status 1.
  for (;;) {
    if (!output_given && !ask_name(m, "\nEnter/edit name for merged database:",
                                   "Need an output file name", m.output))
      return done(m, 0);
    if (!same_file(m.output, m.in[0].name) && !same_file(m.output, m.in[1].name)) break;
    scr_message(m.con, kOutputIsInput, 0);
    if (output_given) return done(m, 1);
  }
  if (confirm_overwrite(m.con, m.output) != 0) return done(m, 0);
  ToolOutput out(ctx.os.drives, m.output);
  if (out.open(m.in[0].file.size() + m.in[1].file.size()) != platform::kOk) {
    scr_message(m.con, printf_string("Can't open output file %s", m.output.c_str()), 0);
    return done(m, 1);
  }
  // Escape here leaves with status 0 before anything is copied or committed.
  if (!ask_categories(m, args.size())) return done(m, 0);

  // tool_commit is reached only when copy returned -1, so a failed read or write never gets that
  // far.
  if (int rc = copy(m, out); rc >= 0) return rc;
  m.in[0].file.close();
  m.in[1].file.close();
  if (const char* error = tool_commit(out)) {
    scr_message(m.con, error, 0);
    return done(m, 1);
  }
  return done(m, 0);
}

}  // namespace dv
