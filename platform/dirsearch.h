// Find-first/find-next over one directory of a drive, the way the directory
// reader expects DOS to answer: "." and ".." first (not in a root), then the
// entries in byte order of their host names, with 8.3 names, attributes and
// packed dates. Knows nothing of catalogues.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/volume.h"

namespace dv::platform {

class Drives;

struct FindData {
  std::string name;  // "NAME.EXT" (short name, upper case), or "." / ".."
  uint8_t attr = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  // UTF-8: the name the short name was made from (VolumeDir::long_name),
  // given only by a search that asked for long names.
  std::string long_name;
  // The directory searched and the entry in it: what opens the entry
  // without resolving its path again (DosFile::open_found, open_found_dir).
  DirRef dir;
  DirEntry entry;
  // Where the entry lives on the host ("" on an image).
  std::string host_path() const;

  struct State;
  std::shared_ptr<State> state;  // the search in progress
};

// `pattern` is a DOS path whose last component is a wildcard pattern
// ("A:\DOS\*.*"), matched on the short names the way DOS matches directory
// entries ("*" alone takes only names without an extension). `attr` selects
// like DOS: hidden, system and directory entries only when asked for; the
// volume label is never among the entries (Drives::read_volume_label).
// Returns kOk, kNoMoreFiles when nothing matched, kPathNotFound, or
// kInvalidDrive; a drive that is not ready or an I/O error sets
// drives.crit_error and returns kFail.
int find_first(Drives& drives, std::string_view pattern, uint8_t attr, FindData& out);
int find_next(Drives& drives, FindData& data);
// The same search in a directory already open (`at_root`: the drive's
// root, which has no "." and ".."); `name_pattern` is the last component.
// Without `dos_bits` the caller does not look at hidden, system and archive
// (they may then be only what the name and mode suggest, which is cheaper).
// With `long_names` each entry found carries its long name.
int find_first_in(Drives& drives, const DirRef& dir, bool at_root, std::string_view name_pattern,
                  uint8_t attr, FindData& out, bool dos_bits = true, bool long_names = false);
// The subdirectory a search found (a directory entry, not "." or "..").
int open_found_dir(const FindData& found, DirRef& out);

// The attribute text Samba and Wine keep in user.DOSATTRIB ("0x" and hex
// digits, a NUL after them or not): its hidden, system and archive bits.
// False when the text is not of that form.
bool parse_dos_attrib(std::string_view text, uint8_t& bits);

// The VFAT short names of one directory's host names, given in byte order:
// result[i] is the "NAME.EXT" of names[i].
std::vector<std::string> make_short_names(const std::vector<std::string>& names);

// True when `short_name` ("NAME.EXT") is one that the rule above can make of
// `host` (UTF-8) in some directory: the basis itself, or the basis with a
// "~N" tail.
bool short_name_made_from(std::string_view host, std::string_view short_name);

// `name` (UTF-8) as the long name of an entry whose 8.3 name is
// `short_name` (code page 437): "" when it is the same name.
std::string long_name_of(std::string_view name, std::string_view short_name);

}  // namespace dv::platform
