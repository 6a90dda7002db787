// Disk indexing: the directory reader (FILEDIRX), the tree walk (dvxifl),
// the indexing run over the configured drives (diskadd), and the indexing
// menu's commands that list directories and write volume labels.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/context.h"
#include "platform/dirsearch.h"

namespace dv {

// Pass modes of the reader, the walk and the run.
enum PassMode : int {
  kPassIndex = 0,    // record files and offer them to content extraction
  kPassDummy = 1,    // dummy entries: the disk's .ID entry (and the subdirectory tree)
  kPassList = 2,     // print names, record nothing
  kPassCollect = 3,  // return names in a packed list (the pick window)
  kPassManual = 4,   // as kPassIndex, the user names every disk
};

// Entry selectors of FILEDIRX (DOS attribute bits).
enum EntrySelector : int { kSelectFiles = 0, kSelectVolume = 8, kSelectSubdirs = 16 };

// The counts of an indexing run so far, for a progress line.
struct IndexProgress {
  long disks = 0;     // disks indexed
  long dirs = 0;      // directories read
  long files = 0;     // files recorded
  long archives = 0;  // of them, archives whose members were recorded
};

// The counts on one line, as a progress line shows them.
std::string progress_text(const IndexProgress& p);

// How a run is driven. By default the user drives it at the keyboard from
// the configured indexing drives. Unattended (indexing from the shell), no
// question is asked: each drive of `drives` in turn, a changer disk after
// disk; a catalogued disk is re-indexed; a disk without a label of its own
// takes `label` (the first such disk only) or is not indexed; the comment
// editor is not opened. Each disk that is not indexed is told to
// `not_indexed` with the reason.
struct IndexDriving {
  bool unattended = false;
  std::vector<char> drives;
  std::string label;
  std::function<void(const std::string& text)> not_indexed;
  // Counts on one line instead of the "No files match " lines, so that
  // nothing waits for a key while the tree is read. `show` gets the counts
  // (unset: the line on the screen, rewritten in place).
  bool progress_line = false;
  std::function<void(const IndexProgress&)> show;
};

// State of one indexing run, read and set by the reader and the walk. The
// abort flag is ctx.idx.abort, the user-break flag ctx.con.kbd.user_break
// and the disk-error code ctx.os.drives.crit_error (the platform's, where
// every disk access stores it).
struct IndexRun {
  int drive = 0;            // current indexing drive: 0 first, 1 second
  char letter = 'A';        // its letter
  uint32_t disk = 0;        // index the disk being read will have
  uint32_t dir = 0;         // SubdirEntry index of the directory being read
  uint16_t label_date = 0;  // packed date and time of the volume label read
  uint16_t label_time = 0;  // last (0 when the disk has no label)
  int pager_lines = 1;      // the listing's line counter (more_pager)
  int first_file = 0;       // first file and subdirectory entries of the
  int first_subdir = 0;     // disk being read
  // The file entries of this disk whose comment is a long name made by the
  // walk (keeps_long_names(ctx)), which a comment carried over replaces.
  std::unordered_set<int> long_name_comments;
  // With a progress line: the counts, and where they are shown (null: the
  // "No files match " lines instead).
  IndexProgress* progress = nullptr;
  std::function<void()> show_progress;
};

// The critical-error handler around disk accesses: installing it clears the
// disk-error code; disk_error() tells whether a failed access set one.
void install_crit_handler(Context& ctx);
bool disk_error(Context& ctx);

// The directory reader, FILEDIRX.
//  - selector kSelectVolume: only the drive letter of `path` counts. Returns
//    the label as 11 blank-padded characters, or nullopt when the disk has
//    no label or a disk error occurred (run.label_date/time are cleared
//    first and set from the label). kPassList prints "Volume label is ..."
//    or "Volume is not labeled" and returns nullopt.
//  - selector kSelectFiles: `path` is a search pattern ("A:\DOS\*.TXT");
//    returns two bytes, the first 'F' when at least one file was accepted,
//    NUL otherwise. kPassList prints the pattern and the names; the index
//    modes commit every accepted file as a FileEntry and offer it to
//    content extraction.
// Names of a directory are had from collect_names.
std::optional<std::string> FILEDIRX(Context& ctx, IndexRun& run, std::string_view path,
                                    int selector, int mode);

// The name collector: the names matching a search pattern ("A:\DOS\*.*"),
// subdirectories with selector kSelectSubdirs, files with kSelectFiles, in
// search order; ".." is among the subdirectories in mode kPassCollect (the
// file browser), never ".". nullopt when memory ran out.
std::optional<std::vector<std::string>> collect_names(Context& ctx, std::string_view pattern,
                                                      int selector, int mode);

// Where a walk is: the directory ("A:\DOS\") and its search pattern.
struct WalkPlace {
  std::string dir;
  std::string spec;
};

// The consumer of a walk: told of each directory entered, each file the
// options accept (hidden and backed-up files already left out as
// configured) and each subdirectory before its subtree is walked.
class WalkSink {
 public:
  virtual ~WalkSink() = default;
  virtual void enter(const WalkPlace&) {}
  // False: no more files of this directory (its subdirectories still come).
  virtual bool file(const WalkPlace& at, const std::string& name, const platform::FindData& fd) = 0;
  // The directory's files are done; `any` when one was accepted.
  virtual void files_done(const WalkPlace&, bool /*any*/) {}
  // `child` ("A:\DOS\UTIL") is walked next; false ends the whole walk.
  virtual bool subdirectory(const std::string& child) = 0;
  // The same with the entry the search found for it.
  virtual bool subdirectory(const std::string& child, const platform::FindData&) {
    return subdirectory(child);
  }
};

// The pre-order walk from `dir` (ends with a backslash: "A:\" or
// "A:\DOS\"): a directory's files, then each subdirectory and its
// subtree, in search order, through open directories (nothing is resolved
// again from the root). With `subdirs_only` no files are reported. It stops
// on the abort flag, a user break (Ctrl-C, SIGINT) or a disk error.
void walk_tree(Context& ctx, IndexRun& run, std::string_view dir, bool subdirs_only,
               WalkSink& sink);

// The tree walk of the indexing run: walk_tree to the catalogue recorder
// (the index modes: FileEntry and SubdirEntry records, a .ID entry per
// subdirectory with "Make .ID entries") or the directory lister (kPassList).
// "No files match " + pattern for a directory without accepted files.
// Failures show in ctx.idx.abort.
void dvxifl(Context& ctx, IndexRun& run, std::string_view dir, int mode, bool subdirs_only);

// The indexing run in pass mode 0, 1, 2 or 4. Returns 0 when the run ended
// normally (the user is done; unattended: every disk was indexed), 1 when
// it was aborted or failed (unattended: some disk was not indexed).
int diskadd(Context& ctx, int mode, const IndexDriving& driving = {});
// "^D list directory": lists one search pattern, or the whole disk.
int list_directory(Context& ctx);
// "Label disk": shows and then writes the label of the labeling drive.
int label_disk(Context& ctx);
// Asks for a volume name and writes it as the label of the drive of
// `root` ("A:\"). Returns the 11-character name, or nullopt when nothing
// was written.
std::optional<std::string> write_volume_label(Context& ctx, std::string_view root);

// The text for a disk-error code ("Read fault"); codes above 16 read as 15.
const char* crit_error_text(int code);
// A disk error during the run: prints the error text for
// ctx.os.drives.crit_error followed by " error reading disk.\n", highlighted.
// In kPassList (only reporting) an empty alert waits for a key; otherwise
// the disk read so far (the DiskEntry in the disk table's free slot, index
// run.disk) is counted like a complete disk of `mode`, named "Sick Disk  "
// and committed, and the user is told so.
void sick_disk(Context& ctx, IndexRun& run, int mode);

}  // namespace dv
