// The extended edition's companion file: its own settings, beside the
// configuration file under that file's name with the extension .CNX, read
// and saved together with it. The layout is text: the line "DVXCNX", then
// one line NAME=VALUE per setting (a flag as Y or N, a byte count in
// decimal). Lines with a name this version does not know are skipped, so
// that a file from a later version loads; anything else that is not so is
// damage, which gives a message and the defaults.
//
// Every setting is one row of the table below: the file, the menus of the
// extended edition and the tests all work from it, so a new setting is one
// new row (and its member in ExtendedSettings).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/extended_settings.h"
#include "core/context.h"

namespace dv {

enum class ExtKind : uint8_t {
  kFlag,   // Y or N; the menus show it as YES or NO
  kBytes,  // a byte count; the menus show and take it in MiB
};

// The menu of the extended edition that shows a setting.
enum class ExtPlace : uint8_t {
  kIndexing,  // "Indexing configuration menu"
  kArchives,  // "Today's archive formats", under the archive extraction menu
  kGraphics,  // "Graphics file extraction configuration menu"
};

struct ExtSetting {
  const char* key;  // its name in the file
  ExtKind kind;
  ExtPlace place;
  const char* text;                       // the menu row
  char hot_key;                           // shown highlighted where it first stands in `text`
  int* (*flag)(ExtendedSettings&);        // kFlag
  uint64_t* (*bytes)(ExtendedSettings&);  // kBytes
};

// Every setting, in file and menu order.
std::span<const ExtSetting> extended_setting_rows();

// Largest byte count a setting takes (1 PiB).
inline constexpr uint64_t kMaxExtBytes = uint64_t{1} << 50;

// The companion of a configuration file: its name with the extension .CNX
// (.CX$ for a configuration file that has .CNX itself).
std::string companion_name(std::string_view cnf_name);

// The bytes the companion file holds for `s`.
std::string companion_bytes(const ExtendedSettings& s);

// Takes a companion file's bytes into `out`. "" when they are whole; else
// what is wrong with them, and `out` holds the defaults.
std::string read_companion(std::string_view bytes, ExtendedSettings& out);

// Loads the companion of ctx.prog.cnf_file_name into ctx.set.extended. A
// missing file gives the defaults quietly; a damaged one the defaults and a
// message. 0 when a file was read, 1 otherwise.
int load_companion(Context& ctx);

// Saves ctx.set.extended beside ctx.prog.cnf_file_name, the way the
// configuration file is saved (a whole file under the name, whatever
// fails). 0 when saved, 1 when it failed (the message has been shown).
int save_companion(Context& ctx);

}  // namespace dv
