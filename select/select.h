// File selection, the pattern helpers, the sort engine and the analyses of
// copies across disks. The SelectionList is ctx.cat.selection with
// ctx.cat.selection_count entries; bit 15 of an entry marks a listing's page
// start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/list_editor.h"  // split_filespec, GET_LIST
#include "core/context.h"

namespace dv {

// --- patterns (select/wildcard.cpp)

// True when `text` matches `pattern`: a leading '*' followed by more makes
// the rest a substring search; otherwise '*' ends the walk with a match, '?'
// matches one character or the end of the text, and every other pattern
// character must equal the text's character folded to upper case.
bool wild_match(std::string_view pattern, std::string_view text);
// The first decimal number in a disk name; 0 without digits.
long disk_number(std::string_view name);

// --- selection (select/selection.cpp)

// The command that selects sets this first: `analysis` for the duplicate,
// unique and backup analyses (entries without a name drop out); the checked
// disk is forgotten.
void reset_selection_mode(Context& ctx, bool analysis);
// Rebuilds the SelectionList. use_current false: shows the option menu and
// lets the user edit the list; true: runs ctx.sel.options as they stand
// (callers may set them first). 0 when at least one file was selected; 1
// when aborted, when nothing matched, or for a bad list in the
// non-interactive form.
int select_files(Context& ctx, bool use_current);
// True when file `index` fails the current options and values. Valid
// during and right after select_files.
bool reject_file(Context& ctx, int index);
// True when the entry's name and extension match one of the file
// patterns (quick find's test).
bool any_spec(const std::vector<FileSpec>& specs, const FileEntry& f);
// The file patterns of a list made ready for testing many entries: each
// half of a pattern is "*" (anything), a plain text (the field compared as
// one word) or a general pattern left to wild_match. The
// answers are any_spec's.
class SpecTest {
 public:
  explicit SpecTest(const std::vector<FileSpec>& specs);
  bool any(const FileEntry& f) const;

 private:
  enum class Kind : uint8_t { kAll, kPlain, kWild };
  struct Half {
    Kind kind = Kind::kAll;
    uint64_t word = 0, letters = 0, mask = 0;  // a plain text (see the constructor)
    bool last = false;
    std::string pattern;
  };
  struct Spec {
    Half name, ext;
  };
  template <size_t N>
  static bool plain_matches(const Half& h, const char (&field)[N]);
  template <size_t N>
  static bool half_matches(const Half& h, const char (&field)[N]);
  bool any_plain(const FileEntry& f) const;
  bool any_wild(const FileEntry& f) const;
  std::vector<Spec> specs_;
  bool wild_ = false;  // a half of some pattern is a general one
};
// The option menu's text (with the option 18 line while a previous subset
// exists).
std::string selection_menu_text(bool previous_subset);

// --- disk selection (select/disks.cpp)

enum DiskSizeClass : int { kDisk525 = 0, kDisk35 = 1, kDiskOther = 2 };
// The size class of a disk by its total bytes (floppy sizes of both kinds).
int disk_size_class(uint32_t bytes_total);
// Asks for up to 4 disk options (1 name, 2 date indexed, 3 size) and their
// values, then fills the SelectionList with every file of a chosen disk in
// table order. 0 when a file was selected; 1 when aborted or none matched.
int select_disks(Context& ctx);
// True when disk `d` fails one of the chosen disk options.
bool reject_disk(Context& ctx, int d);

// --- sorting (select/sort.cpp)

// The comparison a sort uses: negative, 0 or positive.
using CompareFn = int (*)(Context&, uint32_t, uint32_t);
// Mode 0 asks for the keys (editor on default_sort_keys); 1 sorts with the
// current keys silently; 2 keeps the keys the caller put first and adds the
// typed ones. 0 when the keys were accepted and the list sorted, 1 when
// aborted.
int sort_options(Context& ctx, int mode);
// Reads typed sort keys ("3,1,-6") into `keys` after the `fixed` ones
// already there; no key at all is the single key 0 (unsorted). Shows the
// message and gives false for a list that cannot be used.
bool parse_sort_keys(Context& ctx, std::string_view text, int fixed, SortKeys& keys);
// Compares two SelectionList entries (file indices) by ctx.sel.sort.
int compare_files(Context& ctx, uint32_t a, uint32_t b);
// Orders v[0..n) in place: quicksort that leaves short ranges alone, then
// one insertion pass. The order of equal entries follows from it.
void sort_selection(Context& ctx, uint32_t* v, int n, CompareFn cmp);
// Sorts the SelectionList by the current keys (nothing when the first key
// is 0), showing "Sorting...".
void sort_current(Context& ctx);
// Sets the keys from a list of signed key numbers (no checks).
void set_sort_keys(Context& ctx, std::initializer_list<int> keys);

// --- analyses (select/analysis.cpp)

// Kind 5 keeps the files that have a copy, kind 6 those that have none.
// Asks the two criteria, sorts, marks and compacts. 0 when files remain.
int find_duplicates(Context& ctx, int kind);
// Asks for the disk, selects in backup-check mode, keeps the files of that
// disk that have no copy as new or newer elsewhere. 0 when files remain, 1
// when aborted, the disk is unknown or nothing remains.
int find_unbacked(Context& ctx);
// Drops the entries marked with file_count, prints the count; waits when
// none is left. Returns the count left.
int compact_selection(Context& ctx);

}  // namespace dv
