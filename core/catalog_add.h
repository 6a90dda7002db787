// Adding entries to the catalogue: the one way every producer of entries
// (the directory walk, the indexing run, the archive readers, comment import,
// the companion programs) puts a file, an archive member, a subdirectory or
// a .ID entry into the tables. Each operation checks first that the table
// has a work slot, so that a producer cannot write past the table; a full
// table gives the "Reached limit" alert and sets the abort flag.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalog.h"

namespace dv {

// What the directory (or an archive's directory) tells of a file.
struct FileStamp {
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;
};

// 0 when the table has a work slot; else 1 after the limit alert, with the
// abort flag set (nothing is written).
int check_file_room(Context& ctx);
int check_subdir_room(Context& ctx);

// Splits "NAME.EXT" at its first dot into up to 8 and up to 3 characters.
// A control character becomes '_' (names are printed and must not steer
// the terminal); with `upper` letters are upper-cased.
void split_name(FileEntry& e, std::string_view name, bool upper);

// Leading blanks and control characters vanish; each inner run of blanks or
// control characters becomes one blank, or two when the run is longer.
// Control: codes below 32, 127, 176-223 (box drawing) and 255.
void squeeze_blanks(std::string& text);
// A comment as the catalogue stores it: the text up to its first NUL (at
// most 1023 bytes), squeezed, cut to the longest allowed comment, trailing
// blanks removed. Empty means no comment.
std::string clean_comment(const Context& ctx, std::string_view text);

// The 8.3 name ("NAME.EXT") an entry stands for: a file's or member's
// own, a subdirectory's .ID entry the last component of its path; "" for
// a disk's .ID entry.
std::string short_name_of(const Catalog& cat, const FileEntry& e);
// True when `comment` reads as a long name made for the entry rather than a
// comment of its own: the 8.3 name the short-name rule makes of it (as a
// host name) is the entry's 8.3 name.
bool is_long_name_comment(const Catalog& cat, const FileEntry& e, std::string_view comment);

// Each returns 0 when the entry was committed, 1 when the table was full.
//
// A file of disk `disk` in subdirectory `dir`, named as the directory gives
// it ("README.TXT"), with an optional category.
int add_file(Context& ctx, std::string_view name, const FileStamp& stamp, uint32_t disk,
             uint32_t dir, std::string_view category = {});
// A member of the archive whose entry is `archive` (an earlier non-member
// entry; any other index is refused with 1, and nothing shown): the name
// after the last "/" or "\" of `stored_name`, the disk of the archive with
// the member flag, `dir` = the archive; `comment` is cleaned as clean_comment
// does.
int add_member(Context& ctx, int archive, std::string_view stored_name, bool upper,
               const FileStamp& stamp, std::string_view comment = {});
// A subdirectory (`path` from the disk's root, "\DOS\UTIL") of disk `disk`;
// on success its index is subdir_count - 1.
int add_subdir(Context& ctx, std::string_view path, uint32_t disk);
// The .ID entry of a disk (dir 0, with the label's date and time) or of a
// subdirectory (dir = the subdirectory, date and time 0).
int add_id_entry(Context& ctx, uint32_t disk, uint32_t dir, uint16_t date = 0, uint16_t time = 0,
                 std::string_view category = {});

}  // namespace dv
