// Filespec lists and their editor (GET_LIST), the TAB file browser of the
// file-name prompts (selwin) and the pager of listings on the screen.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "console/console.h"

namespace dv {

// A filespec list: the nodes in order. A node whose name and extension are
// both empty is a deleted entry; it stays until the list is compacted.
using SpecList = std::vector<FileSpec>;

// Splits a typed file pattern into name and extension patterns: up to
// 8 characters before the point (a '*' among them or as the ninth marks a
// wildcard; the rest up to the point is skipped), up to 3 after it. A
// wildcard without a point gives the extension "*": ABC is ABC with no
// extension, ABC* and * take any extension.
FileSpec split_filespec(std::string_view text);

// The node n links after the head, or null past the end. A negative n shows
// "find_list called with n < 0".
FileSpec* find_list(Console& con, int n, SpecList& list);
// The list without its deleted entries.
SpecList compact_list(SpecList list);
int list_length(const SpecList& list);
void free_list(SpecList& list);
// A copy in fresh storage, in the same order; the old list is released
// (the size limits move the small lists before the large tables).
SpecList copy_list(SpecList& list);

// The list editor. Mode 1 starts on the full-screen grid (5 columns of 20),
// mode 0 line by line ("Filespec:", an empty Enter ends). Returns the new,
// compacted list; the caller stores it in place of the one given.
SpecList GET_LIST(Console& con, SpecList given, int mode);

// The TAB browser. `collect` reads a directory as the directory reader's
// collect mode does: a search pattern and whether subdirectories (with
// "..") or files are wanted, giving the names, or nullopt when memory ran
// out. A pick replaces
// `answer` with the full name; Escape sets esc_aborted and leaves it.
using NameCollector =
    std::function<std::optional<std::vector<std::string>>(std::string_view pattern, bool subdirs)>;
int selwin(Console& con, std::string& answer, const NameCollector& collect);

// Waits at the end of a screen page of a listing. `index` is the entry the
// next page would start with (the list's count at the end); `pages` counts
// the pages started (1 on the first; the listing adds one per page);
// `at_end` after the last entry. The marks are the listing's page-start
// bits (bit 15) of `list`. 1 ends the listing; 0 goes on with the page that
// starts at the `index` it leaves (Home: 0; PgUp: the page before).
int screen_pager(Console& con, int& index, int& pages, bool at_end,
                 const std::vector<bool>& page_starts);

// "Hit any key to return to menu..." on the last row, then the first key
// that is not an arrow, which it returns.
int hit_any_key_menu(Console& con);

}  // namespace dv
