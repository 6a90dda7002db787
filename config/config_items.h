// The master list of configuration items: every setting with its kind,
// default, range, place in the configuration file and the configuration menu
// item that shows it. The file reader and writer, the defaults and the
// configuration menus all work from this one table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/value_ref.h"
#include "core/context.h"

namespace dv {

// Where a setting lives: the same reference the menu items hold.
using SettingAccess = ValueRef (*)(Context&);

// Numeric value behind a reference (a drive letter as its character); 0 for
// texts, lists and null references.
int setting_get(const ValueRef& ref);
// Stores a 16-bit word: sign-extended into an int, as is into the others.
void setting_set(const ValueRef& ref, int value);

enum class ConfigKind : uint8_t {
  kFlag,       // yes/no (a file letter may also give 2)
  kChoice,     // index into `choices`
  kNumber,     // 16-bit number; `max` non-zero: at most max (unsigned)
  kDrive,      // drive letter
  kText,       // text of at most `max` characters
  kStartPath,  // "X:" + start_dir: the drive is kept in start_drive
  kSpecs,      // the configured exception list
  kReserved,   // a place in the file that belongs to no setting
};

// The parts of the configuration file that hold items, in file order.
enum class ConfigList : uint8_t {
  kNone,        // not in the file
  kDrives,      // three letters
  kMacros,      // 26 lines
  kLetters,     // yes/no letters (positions 1..42)
  kExtraction,  // extraction letters (positions 1..16)
  kNumbers,     // "V" + word entries (positions 1..39)
  kColours,     // 15 words
  kExceptions,  // pairs of lines
  kTextLines,   // the four closing lines
};

// The configuration menus, for the item's "shown by" reference.
enum class ConfigMenu : uint8_t {
  kNone,
  kPrimary,
  kPrinter,
  kPostscript,
  kSizeLimits,
  kIndexing,
  kArchive,
  kGraphics,
  kScreen,
  kVideo,
  kSorting,
  kFields,
  kFormat,
};

enum ConfigFlags : uint8_t {
  kCfgDetected = 0x01,  // default is what the display detection found
  kCfgByMemory = 0x02,  // default `def` with more than kRoomyMemory bytes free, else `def_small`
};

// Free memory above which the size limits take their large defaults.
constexpr uint64_t kRoomyMemory = 119000;

struct ConfigItem {
  const char* name;
  ConfigKind kind;
  int def;                     // numbers, flags, choices, drive letters (the start path's too)
  const char* def_text;        // texts
  uint16_t max;                // largest value or longest text; 0 = no limit
  const char* const* choices;  // kChoice: the texts, ended by an empty one
  ConfigList list;
  uint8_t pos;  // 1-based position in `list`
  ConfigMenu menu;
  uint8_t menu_item;  // item number in `menu`
  uint8_t flags;
  SettingAccess ref;     // where the value is read into (and the menu shows)
  SettingAccess in_use;  // when set, what the writer stores instead
  int def_small = 0;     // kCfgByMemory: the default when memory is short
};

// The whole table, in no particular order.
std::span<const ConfigItem> config_items();
// The item at a position of a file list, or null (a place the table does not
// know, e.g. a newer writer's).
const ConfigItem* config_item_at(ConfigList list, int pos);
// The item with that name, or null.
const ConfigItem* config_item(std::string_view name);
// The item a configuration menu item shows, or null.
const ConfigItem* config_item_for(ConfigMenu menu, int item);
// Number of positions a file list holds (42 letters, 16 extraction letters,
// 39 numbers, ...).
int config_list_size(ConfigList list);

// Applies every default of the table (not the "detected" ones, which the
// display detection has set; the size limits by free memory), empties the
// reserved places, puts the extended edition's settings at theirs and
// applies the date style. The only place the defaults
// are set: a program (and a test harness) calls it before anything reads a
// setting.
void set_config_defaults(Context& ctx);

// Value stored for a number item after entry or loading: an item with a
// maximum holds at most its maximum (compared unsigned); a choice outside its
// list falls back to its default.
int config_clamp(const ConfigItem& item, int value);

}  // namespace dv
