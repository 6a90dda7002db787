// The tree walk and its consumers. The walk goes down the tree through open
// directories, files before subdirectories, and reports each directory, file
// and subdirectory to a sink: the catalogue recorder (FileEntry and
// SubdirEntry records), the directory lister (names on the screen with the
// pager) or, for one directory, the name collector of the file browser.
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/paging.h"
#include "console/screen.h"
#include "core/catalog_add.h"
#include "extract/extract.h"
#include "indexing/indexing.h"
#include "platform/cp437.h"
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

// The one point where every loop of the walk asks whether to go on: a limit
// or memory stop (the abort flag) or the user's break, Ctrl-C or SIGINT.
bool stop_requested(Context& ctx) { return ctx.idx.abort || user_break_requested(ctx.con); }

int volume_label(Context& ctx, IndexRun& run, std::string_view path, int mode,
                 std::optional<std::string>& label) {
  run.label_date = run.label_time = 0;
  char letter = path.size() >= 2 && path[1] == ':' ? path[0] : ctx.os.drives.current_drive();
  platform::VolumeLabel v;
  int rc = ctx.os.drives.read_volume_label(
      static_cast<char>(std::toupper(static_cast<uint8_t>(letter))), v);
  if (disk_error(ctx) || rc != platform::kOk || !v.present) {
    if (mode == kPassList && !ctx.os.drives.crit_error)
      scr_puts(ctx.con, "Volume is not labeled\n");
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

// The entry just committed gets the long name its 8.3 name was made from as
// its comment, in code page 437 as other host text.
void give_long_name(Context& ctx, IndexRun& run, const platform::FindData& fd) {
  if (!keeps_long_names(ctx) || fd.long_name.empty() || ctx.cat.file_count == 0) return;
  const int at = ctx.cat.file_count - 1;
  FileEntry& e = ctx.cat.files[at];
  if (!e.comment.empty()) return;
  e.comment = clean_comment(ctx, platform::utf8_to_cp437(fd.long_name, '?'));
  if (!e.comment.empty()) run.long_name_comments.insert(at);
}

// Records one accepted file in the work slot; false ends the directory.
bool record_file(Context& ctx, IndexRun& run, const std::string& spec, const std::string& name,
                 const platform::FindData& fd) {
  const std::string_view category =
      ctx.set.auto_category ? std::string_view(ctx.set.auto_category_text) : std::string_view{};
  if (add_file(ctx, name, {fd.date, fd.time, fd.size}, run.disk, run.dir, category)) return false;
  give_long_name(ctx, run, fd);
  if (ctx.os.memory.available() < kLowMemory) {
    scr_message(ctx.con, "Almost out of memory, directory partially processed");
    return false;
  }
  extract_contents(ctx, spec, fd.name, &fd);
  return true;
}

// The attribute base of the filter: a file search takes entries without the
// directory and volume bits, a subdirectory search only directories.
uint8_t accept_base(const Context& ctx) {
  return kAcceptBase | (ctx.set.index_hidden ? kHiddenSystem : 0);
}
bool is_kind(uint8_t attr, int selector, uint8_t base) {
  return (attr | base) == (selector | base);
}
bool accepted_file(const Context& ctx, const platform::FindData& fd, uint8_t base) {
  if (!is_kind(fd.attr, kSelectFiles, base)) return false;
  return !(ctx.set.ignore_backed_up && !(fd.attr & platform::kAttrArchive));
}

using EntryFn = std::function<bool(const std::string& name, const platform::FindData& fd)>;

// Searches one open directory (none: nothing there), handing every entry
// but "." (and ".." unless `dotdot`) to `each` until it returns false, a
// disk error, an abort or a user break.
void scan(Context& ctx, const platform::DirRef& dir, bool at_root, std::string_view pattern,
          int search, bool dotdot, const EntryFn& each) {
  if (!dir) return;
  // Hidden, system and archive decide nothing when hidden files are taken
  // and backed-up ones are not left out: the search need not get them.
  const bool dos_bits = !ctx.set.index_hidden || ctx.set.ignore_backed_up;
  platform::FindData fd;
  int rc =
      platform::find_first_in(ctx.os.drives, dir, at_root, pattern, static_cast<uint8_t>(search),
                              fd, dos_bits, keeps_long_names(ctx));
  for (; rc == platform::kOk; rc = platform::find_next(ctx.os.drives, fd)) {
    if (disk_error(ctx) || stop_requested(ctx)) break;
    if (!fd.name.empty() && fd.name[0] == '.' && !(dotdot && fd.name == "..")) continue;
    if (!each(clean_name(fd.name), fd)) break;
  }
}

// The open directory of a search pattern ("A:\DOS\*.TXT") and the pattern's
// last component. No directory when the path leads nowhere.
platform::DirRef open_pattern(Context& ctx, std::string_view spec, bool& at_root,
                              std::string_view& pattern) {
  size_t sep = spec.find_last_of("\\/");
  if (sep == std::string_view::npos)
    sep = spec.size() >= 2 && spec[1] == ':' ? 1 : std::string_view::npos;
  std::string_view dir_part =
      sep == std::string_view::npos ? std::string_view{} : spec.substr(0, sep + 1);
  pattern = sep == std::string_view::npos ? spec : spec.substr(sep + 1);
  platform::DirRef dir;
  at_root = false;
  if (ctx.os.drives.open_dir(dir_part, dir, &at_root) != platform::kOk) return nullptr;
  return dir;
}

void no_files_line(Context& ctx, IndexRun& run, const std::string& spec) {
  more_pager(ctx.con, run.pager_lines);
  scr_end_line(ctx.con);
  scr_puts(ctx.con, "No files match " + spec + "\n");
}

// Index modes: every accepted file becomes a FileEntry (offered to content
// extraction), every subdirectory a SubdirEntry with its .ID entry.
class CatalogRecorder : public WalkSink {
 public:
  CatalogRecorder(Context& ctx, IndexRun& run) : ctx_(ctx), run_(run) {}
  void enter(const WalkPlace&) override {
    if (run_.progress) ++run_.progress->dirs;
  }
  bool file(const WalkPlace& at, const std::string& name, const platform::FindData& fd) override {
    const int before = ctx_.cat.file_count;
    const bool open = record_file(ctx_, run_, at.spec, name, fd);
    if (IndexProgress* p = run_.progress; p && ctx_.cat.file_count > before) {
      ++p->files;
      if (ctx_.cat.file_count > before + 1 && ctx_.cat.files[before + 1].is_member()) ++p->archives;
    }
    return open;
  }
  void files_done(const WalkPlace& at, bool any) override {
    if (run_.progress) {
      if (run_.show_progress) run_.show_progress();
    } else if (!any) {
      no_files_line(ctx_, run_, at.spec);
    }
  }
  bool subdirectory(const std::string& child) override {
    return subdirectory(child, platform::FindData{});
  }
  bool subdirectory(const std::string& child, const platform::FindData& fd) override {
    Catalog& cat = ctx_.cat;
    if (add_subdir(ctx_, std::string_view(child).substr(2), run_.disk)) return false;
    run_.dir = static_cast<uint32_t>(cat.subdir_count - 1);
    const std::string_view category =
        ctx_.set.auto_category ? std::string_view(ctx_.set.auto_category_text) : std::string_view{};
    if (!ctx_.set.make_id_entries) return true;
    if (add_id_entry(ctx_, run_.disk, run_.dir, 0, 0, category)) return false;
    give_long_name(ctx_, run_, fd);
    return true;
  }

 private:
  Context& ctx_;
  IndexRun& run_;
};

// List mode: each directory's search pattern as a heading, its files
// indented below it, the pager and the Ctrl-C/Ctrl-S poll after each line.
class DirectoryLister : public WalkSink {
 public:
  DirectoryLister(Context& ctx, IndexRun& run, bool no_files_lines)
      : ctx_(ctx), run_(run), no_files_lines_(no_files_lines) {}
  void enter(const WalkPlace& at) override {
    if (ctx_.con.kbd.user_break) return;
    more_pager(ctx_.con, run_.pager_lines);
    scr_end_line(ctx_.con);
    scr_puts(ctx_.con, at.spec + "\n");
  }
  bool file(const WalkPlace&, const std::string& name, const platform::FindData&) override {
    more_pager(ctx_.con, run_.pager_lines);
    scr_puts(ctx_.con, "  " + name + "\n");
    if (poll_keyboard(ctx_.con)) ctx_.con.kbd.user_break = 1;
    return true;
  }
  void files_done(const WalkPlace& at, bool any) override {
    if (!any && no_files_lines_) no_files_line(ctx_, run_, at.spec);
  }
  bool subdirectory(const std::string&) override { return !ctx_.con.kbd.user_break; }

 private:
  Context& ctx_;
  IndexRun& run_;
  bool no_files_lines_;
};

void walk_dir(Context& ctx, IndexRun& run, const platform::DirRef& dir, bool at_root,
              const std::string& path, bool subdirs_only, WalkSink& sink) {
  if (ctx.idx.abort) return;
  // The open directories would outlast the disk: a disk taken out (a root
  // gone) must still end the reading as a disk error.
  if (path.size() >= 2 && path[1] == ':' && ctx.os.drives.check_ready(path[0]) != platform::kOk)
    return;
  const WalkPlace place{path, path + "*.*"};
  const uint8_t base = accept_base(ctx);
  struct Subdir {
    std::string name;
    platform::FindData fd;
  };
  // All subdirectories of the level are gathered, in search order, before
  // any of them is entered; one search gives them and the files.
  std::vector<Subdir> subdirs;
  bool any = false, files_open = !subdirs_only;
  if (!subdirs_only) sink.enter(place);
  scan(ctx, dir, at_root, "*.*", kSelectSubdirs | kHiddenSystem, false,
       [&](const std::string& name, const platform::FindData& fd) {
         if (is_kind(fd.attr, kSelectSubdirs, base)) {
           subdirs.push_back({name, fd});
         } else if (!subdirs_only && accepted_file(ctx, fd, base)) {
           any = true;
           if (files_open) files_open = sink.file(place, name, fd);
         }
         return true;
       });
  if (ctx.idx.abort) return;
  if (!subdirs_only) sink.files_done(place, any);

  for (const Subdir& s : subdirs) {
    if (ctx.idx.abort) return;
    std::string child = path + s.name;
    if (child.size() + 4 >= kMaxPath) {
      // Its search pattern would not fit a DOS path (nor the database): the
      // subtree is left out, and said so, rather than walked without bound.
      more_pager(ctx.con, run.pager_lines);
      scr_end_line(ctx.con);
      scr_puts(ctx.con, "Path too long, not read: " + child + "\n");
      continue;
    }
    if (!sink.subdirectory(child, s.fd)) return;
    // Down through the entry the search found: nothing is resolved again
    // from the root, whatever the depth of the host path.
    platform::DirRef sub;
    platform::open_found_dir(s.fd, sub);
    walk_dir(ctx, run, sub, false, child + "\\", subdirs_only, sink);
  }
}

}  // namespace

void walk_tree(Context& ctx, IndexRun& run, std::string_view dir, bool subdirs_only,
               WalkSink& sink) {
  platform::DirRef handle;
  bool at_root = false;
  if (ctx.os.drives.open_dir(dir, handle, &at_root) != platform::kOk) handle = nullptr;
  walk_dir(ctx, run, handle, at_root, std::string(dir), subdirs_only, sink);
}

std::optional<std::string> FILEDIRX(Context& ctx, IndexRun& run, std::string_view path,
                                    int selector, int mode) {
  if (selector == kSelectVolume) {
    std::optional<std::string> label;
    volume_label(ctx, run, path, mode, label);
    return label;
  }
  if (selector == kSelectSubdirs || mode == kPassCollect) return std::nullopt;  // collect_names
  // One search pattern's files, listed or recorded.
  const std::string spec(path);
  CatalogRecorder recorder(ctx, run);
  DirectoryLister lister(ctx, run, false);
  WalkSink& sink = mode == kPassList ? static_cast<WalkSink&>(lister) : recorder;
  const WalkPlace place{spec, spec};
  bool at_root = false;
  std::string_view pattern;
  platform::DirRef dir = open_pattern(ctx, spec, at_root, pattern);
  const uint8_t base = accept_base(ctx);
  std::string mark(2, '\0');
  bool open = true;
  sink.enter(place);
  scan(ctx, dir, at_root, pattern, kSelectFiles | kHiddenSystem, false,
       [&](const std::string& name, const platform::FindData& fd) {
         if (!accepted_file(ctx, fd, base)) return true;
         mark[0] = 'F';
         open = sink.file(place, name, fd);
         return open;
       });
  return mark;
}

std::optional<std::vector<std::string>> collect_names(Context& ctx, std::string_view pattern,
                                                      int selector, int mode) {
  bool at_root = false;
  std::string_view last;
  platform::DirRef dir = open_pattern(ctx, pattern, at_root, last);
  const uint8_t base = accept_base(ctx);
  std::vector<std::string> names;
  scan(ctx, dir, at_root, last, selector | kHiddenSystem, mode == kPassCollect,
       [&](const std::string& name, const platform::FindData& fd) {
         if (is_kind(fd.attr, selector, base)) names.push_back(name);
         return true;
       });
  return names;
}

void dvxifl(Context& ctx, IndexRun& run, std::string_view dir, int mode, bool subdirs_only) {
  CatalogRecorder recorder(ctx, run);
  DirectoryLister lister(ctx, run, true);
  walk_tree(ctx, run, dir, subdirs_only,
            mode == kPassList ? static_cast<WalkSink&>(lister) : recorder);
}

}  // namespace dv
