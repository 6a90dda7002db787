// Comment import: comments and categories for catalogued files taken from
// the fixed columns of a text file, such as the file lists that software
// collections ship.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/context.h"
#include "platform/files.h"

namespace dv {

// The layout of one pass, 0-based columns; -1 for a column not used.
struct ImportLayout {
  bool fn_ext = true;  // NAME.EXT at the name column; else separate columns
  int name_col = 0;
  int ext_col = 9;
  int comment_col = 13;
  int category_col = -1;
  std::string common_category;  // given with every comment when no category column
  bool replace = false;         // existing comments and categories are replaced
};

struct ImportCounts {
  long lines = 0;       // input lines
  long named = 0;       // lines that had a name and a comment or category
  long comments = 0;    // comments added
  long categories = 0;  // categories added
};

// A name and extension as one number whose order is the texts' byte order:
// the name's eight places in the top 64 bits, the extension's three below
// them, each place after a short text 0, the lowest 32 bits 0 (room for
// a file index beside the key while sorting).
using ImportKey = unsigned __int128;

// The lookup index: the SelectionList holding every file entry sorted by
// name and extension, per first character of a name the range of the list
// holding the names that start with it, each position's key, and a hash
// table of the first position of each name and extension (1-based, 0 for
// an empty slot), so that a line's entries are found in one or two probes.
// Built once per command.
struct ImportIndex {
  int first[256] = {};
  int end[256] = {};
  std::vector<ImportKey> keys;
  std::vector<int> table;  // a power of two of slots
};
void build_import_index(Context& ctx, ImportIndex& index);

// One pass over an open file: every line read (up to 254 characters; the
// rest of a longer line comes as the next line) is matched against the
// catalogue and its texts given to the entries of that name. 0, or 1 after
// "Out of memory in dvimport" (entries changed before stay changed).
int import_lines(Context& ctx, platform::DosFile& f, bool strip, const ImportLayout& layout,
                 const ImportIndex& index, ImportCounts& counts);

// The "Import comments" command: asks for the file and its layout, shows
// its first lines under a column ruler, runs a pass and reports the counts,
// as many passes as the user wants.
int dvimport(Context& ctx);

}  // namespace dv
