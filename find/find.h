// Finding files and reading them: the find listings (the full selection,
// quick find by file patterns, and the text search over names,
// extensions, comments and categories), shown on the screen at once; and
// the viewer that reads a catalogued file from the disk in the first
// indexing drive.
#pragma once
#include <string>
#include <string_view>

#include "core/context.h"

namespace dv {

// Kinds 0 (find a file), 1 (quick find) and 2 (text search). 0 when
// something was listed, 1 when aborted or nothing was found. The found
// files stay the previous subset.
int find_files(Context& ctx, int kind);

// Shows file `index` from the disk in the first indexing drive, page by
// page from row 14, after checking the disk's label. Returns when the user
// leaves or a message was shown.
void view_file(Context& ctx, int index);

// The DOS path of a catalogued file on the drive whose root is `root`
// ("A:\"), or "" when the catalogue's text would lead outside the drive (a
// "." or ".." component, a separator or drive colon inside a name).
std::string view_path(const Context& ctx, std::string_view root, const FileEntry& e);

// One line as the viewer shows it: a CR at the end removed, high bits
// cleared with `strip`, blanks and control characters squeezed.
std::string view_line(std::string line, bool strip);

}  // namespace dv
