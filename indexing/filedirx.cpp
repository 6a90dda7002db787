// The directory reader and the tree walk: turn what the drive's directory
// search reports into FileEntry and SubdirEntry records (or print or
// collect the names), directory by directory, files before subdirectories.
#include <cctype>
#include <string>
#include <string_view>

#include "console/paging.h"
#include "console/screen.h"
#include "core/catalog_add.h"
#include "extract/extract.h"
#include "indexing/indexing.h"
#include "platform/dirsearch.h"
#include "platform/dos.h"

namespace dv {

namespace {

constexpr uint8_t kAcceptBase = platform::kAttrReadOnly | platform::kAttrArchive;
constexpr uint8_t kHiddenSystem = platform::kAttrHidden | platform::kAttrSystem;
constexpr uint64_t kLowMemory = 4096;
constexpr size_t kMaxPath = 255;  // the longest search pattern, with its NUL

// A name as the directory gives it: a line end ends it, 0xFF reads as a blank.
std::string clean_name(std::string_view raw) {
  std::string s;
  for (char c : raw) {
    if (c == '\r' || c == '\n' || c == 0) break;
    s += static_cast<uint8_t>(c) == 0xFF ? ' ' : c;
  }
  return s;
}

bool stop_requested(Context& ctx) { return ctx.idx.abort || ctx.con.kbd.user_break; }

int volume_label(Context& ctx, IndexRun& run, std::string_view path, int mode,
                 std::optional<std::string>& label) {
  run.label_date = run.label_time = 0;
  char letter = path.size() >= 2 && path[1] == ':' ? path[0] : ctx.os.drives.current_drive();
  platform::VolumeLabel v;
  int rc = ctx.os.drives.read_volume_label(static_cast<char>(std::toupper(static_cast<uint8_t>(letter))), v);
  if (disk_error(ctx) || rc != platform::kOk || !v.present) {
    if (mode == kPassList && !ctx.os.drives.crit_error) scr_puts(ctx.con, "Volume is not labeled\n");
    return 0;
  }
  std::string name = clean_name(v.name);
  name.resize(11, ' ');
  run.label_date = v.date;
  run.label_time = v.time;
  if (mode == kPassList) {
    scr_puts(ctx.con, "Volume label is " + name + "\n");
    return 0;
  }
  label = name;
  return 0;
}

// Records one accepted file in the work slot; false ends the directory.
bool record_file(Context& ctx, IndexRun& run, const std::string& spec, const std::string& name,
                 const platform::FindData& fd) {
  const std::string_view category =
      ctx.set.auto_category ? std::string_view(ctx.set.auto_category_text) : std::string_view{};
  if (add_file(ctx, name, {fd.date, fd.time, fd.size}, run.disk, run.dir, category)) return false;
  if (ctx.os.memory.available() < kLowMemory) {
    scr_message(ctx.con, "Almost out of memory, directory partially processed");
    return false;
  }
  extract_contents(ctx, spec, fd.name);
  return true;
}

// The directory read of FILEDIRX for selector 0 or 16. With `subdirs` (a
// file read by the walk) the same search also gathers the subdirectory
// names into it, as a second search with selector 16 would, so that the
// walk scans each directory once.
std::string read_directory(Context& ctx, IndexRun& run, std::string_view path, int selector,
                           int mode, std::string* subdirs) {
  const bool packed = selector == kSelectSubdirs || mode == kPassCollect;
  const uint8_t base = kAcceptBase | (ctx.set.index_hidden ? kHiddenSystem : 0);
  const std::string spec(path);
  std::string out = packed ? std::string{} : std::string(2, '\0');

  if (mode == kPassList && selector == kSelectFiles && !ctx.con.kbd.user_break) {
    more_pager(ctx.con, run.pager_lines);
    scr_end_line(ctx.con);
    scr_puts(ctx.con, spec + "\n");
  }

  const int search = (subdirs ? kSelectSubdirs : selector) | kHiddenSystem;
  bool files_done = false;  // the files of this directory ended early
  platform::FindData fd;
  int rc = platform::find_first(ctx.os.drives, spec, static_cast<uint8_t>(search), fd);
  for (; rc == platform::kOk; rc = platform::find_next(ctx.os.drives, fd)) {
    if (disk_error(ctx) || stop_requested(ctx)) break;
    if (!fd.name.empty() && fd.name[0] == '.' && !(mode == kPassCollect && fd.name == "..")) continue;
    std::string name = clean_name(fd.name);
    if (subdirs && (fd.attr | base) == (kSelectSubdirs | base)) {
      *subdirs += name;
      *subdirs += '\0';
      continue;
    }
    if ((fd.attr | base) != (selector | base)) continue;
    if (packed) {
      out += name;
      out += '\0';
      continue;
    }
    if (files_done || (ctx.set.ignore_backed_up && !(fd.attr & platform::kAttrArchive))) continue;
    out[0] = 'F';
    if (mode == kPassList) {
      more_pager(ctx.con, run.pager_lines);
      scr_puts(ctx.con, "  " + name + "\n");
      if (poll_keyboard(ctx.con)) ctx.con.kbd.user_break = 1;
      continue;
    }
    files_done = !record_file(ctx, run, spec, name, fd);
    if (files_done && !subdirs) break;
  }
  disk_error(ctx);
  if (packed) out += '\0';
  if (subdirs) *subdirs += '\0';
  return out;
}

}  // namespace

std::optional<std::string> FILEDIRX(Context& ctx, IndexRun& run, std::string_view path,
                                    int selector, int mode) {
  if (selector == kSelectVolume) {
    std::optional<std::string> label;
    volume_label(ctx, run, path, mode, label);
    return label;
  }
  return read_directory(ctx, run, path, selector, mode, nullptr);
}

void dvxifl(Context& ctx, IndexRun& run, std::string_view dir, int mode, bool subdirs_only) {
  if (ctx.idx.abort) return;
  const std::string spec = std::string(dir) + "*.*";
  auto out_of_memory = [&ctx] {
    scr_message(ctx.con, "Out of memory in routine dvxifl");
    ctx.idx.abort = true;
  };

  std::optional<std::string> names;
  if (subdirs_only) {
    names = FILEDIRX(ctx, run, spec, kSelectSubdirs, mode);
  } else {
    std::string dirs;
    const std::string files = read_directory(ctx, run, spec, kSelectFiles, mode, &dirs);
    if (ctx.idx.abort) return;
    if (files[0] == 0) {
      more_pager(ctx.con, run.pager_lines);
      scr_end_line(ctx.con);
      scr_puts(ctx.con, "No files match " + spec + "\n");
    }
    names = std::move(dirs);
  }
  if (!names) return out_of_memory();

  Catalog& cat = ctx.cat;
  for (size_t at = 0; at < names->size() && (*names)[at] != 0 && !ctx.idx.abort;) {
    std::string name = names->c_str() + at;
    at += name.size() + 1;
    std::string child = std::string(dir) + name;
    if (child.size() + 4 >= kMaxPath) {
      // Its search pattern would not fit a DOS path: the subtree is
      // left out, and said so, rather than walked without bound.
      more_pager(ctx.con, run.pager_lines);
      scr_end_line(ctx.con);
      scr_puts(ctx.con, "Path too long, not read: " + child + "\n");
      continue;
    }
    if (mode != kPassList) {
      if (add_subdir(ctx, std::string_view(child).substr(2), run.disk)) return;
      run.dir = static_cast<uint16_t>(cat.subdir_count - 1);
      const std::string_view category =
          ctx.set.auto_category ? std::string_view(ctx.set.auto_category_text) : std::string_view{};
      if (ctx.set.make_id_entries && add_id_entry(ctx, run.disk, run.dir, 0, 0, category)) return;
    } else if (ctx.con.kbd.user_break) {
      return;
    }
    dvxifl(ctx, run, child + "\\", mode, subdirs_only);
  }
}

}  // namespace dv
