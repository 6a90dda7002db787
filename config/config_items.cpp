// The configuration item table: one row per setting, giving its default,
// range, place in the configuration file and the menu item that shows it.
// Positions in the file are fixed forever, so rows name them explicitly.
#include "config/config_items.h"

#include <algorithm>

#include "config/config_file.h"
#include "console/colours.h"

namespace dv {
namespace {

// Makes a captureless lambda, which converts to a plain function pointer, so a row records how to
// reach a field and holds no address. The field is looked up when the accessor is called with a
// Context, which lets one table serve whatever Context is passed in. The expression is fixed at
// compile time, so an array element needs its own REF with a literal index.
#define REF(expr) [](Context& c) -> ValueRef { return &(c.expr); }

using K = ConfigKind;
using L = ConfigList;
using M = ConfigMenu;

// A choice setting stores the index into its list, and that index goes into the configuration
// file. Inserting or reordering texts would therefore change the meaning of saved files; a new
// text belongs just before the closing "". That empty text ends the list for choice(), which
// counts up to it.
constexpr const char* kPorts[] = {"PRN", "LPT1", "LPT2", "LPT3", "EPT", ""};
constexpr const char* kNameStyles[] = {"FN  EXT", "FN.EXT", ""};
// apply_date_style accepts 0 to 3, the indexes of these four texts, and turns other values into 0.
// A fifth style would need that range widened as well.
constexpr const char* kDateStyles[] = {"mm/dd/yy", "dd/mm/yy", "yy/mm/dd", "01-Jan-87", ""};
constexpr const char* kDelimiters[] = {"none", "(...)", "<...>", "[...]", ""};
// The order is tied to the letters in the file: letter_value and value_letter pair N with 0, Y
// with 1 and M with 2, so "Only comments" has to stay at index 2.
constexpr const char* kExtraction[] = {" NO", "YES", "Only comments", ""};
constexpr const char* kMethods[] = {"DOS", "MDA", "CGA", "EGA", "VGA", ""};

// Builds a row for a yes/no setting, stored as one letter at `pos` of the letters list. A flag
// that no menu shows is given M::kNone and item 0.
ConfigItem flag(const char* name, int def, int pos, M menu, int item, SettingAccess ref,
                uint8_t flags = 0) {
  return {name,        K::kFlag,
          def,         "",
          1,           nullptr,
          L::kLetters, static_cast<uint8_t>(pos),
          menu,        static_cast<uint8_t>(item),
          flags,       ref,
          nullptr};
}

// Builds a row for a number stored as a word in the numbers list. A `max` of 0 means that
// config_clamp applies no upper limit, as for paper_length; max_wrap_lines with 20 is cut to 20.
ConfigItem number(const char* name, int def, uint16_t max, int pos, M menu, int item,
                  SettingAccess ref, uint8_t flags = 0) {
  return {name,        K::kNumber,
          def,         "",
          max,         nullptr,
          L::kNumbers, static_cast<uint8_t>(pos),
          menu,        static_cast<uint8_t>(item),
          flags,       ref,
          nullptr};
}

// A size limit: its default follows free memory.
ConfigItem limit(const char* name, int def, int def_small, int pos, int item, SettingAccess ref) {
  // The maximum of 0 leaves the value the user chooses unlimited; kCfgByMemory makes
  // set_config_defaults pick between `def` and `def_small`. For limit_files that is 3000 on a
  // roomy machine and 1000 otherwise.
  ConfigItem c = number(name, def, 0, pos, M::kSizeLimits, item, ref, kCfgByMemory);
  c.def_small = def_small;
  return c;
}

// Builds a row for a setting picked from a list of texts. The list is a parameter because choices
// are stored in three different ways: as letters (extraction), as marked words (numbers) and as
// bare words (colours).
ConfigItem choice(const char* name, int def, const char* const* choices, L list, int pos, M menu,
                  int item, SettingAccess ref, uint8_t flags = 0) {
  // Counts the texts up to the empty one, so the highest valid index follows from the list itself:
  // the five ports give n = 5 and a maximum of 4. A list without the closing "" would be read past
  // its end, and one with no text before it would wrap the maximum to 65535.
  uint16_t n = 0;
  while (choices[n][0]) ++n;
  return {name,
          K::kChoice,
          def,
          "",
          static_cast<uint16_t>(n - 1),
          choices,
          list,
          static_cast<uint8_t>(pos),
          menu,
          static_cast<uint8_t>(item),
          flags,
          ref,
          nullptr};
}

// Builds a row for a setting held as text. `max` is the length in characters that the file allows:
// read_text passes max + 1 to the line reader and put_line cuts at max, so both sides must use the
// same row. The exception list passes 0 because its entries have their own name and extension
// lengths.
ConfigItem text(const char* name, K kind, const char* def, uint16_t max, L list, int pos, M menu,
                int item, SettingAccess ref) {
  return {name,   kind,
          0,      def,
          max,    nullptr,
          list,   static_cast<uint8_t>(pos),
          menu,   static_cast<uint8_t>(item),
          0,      ref,
          nullptr};
}

// Builds a row for a drive letter, which the file holds as one raw byte with no marker or end
// byte. The default is the character 'A' kept as an int, and setting_set turns it back into a
// char.
ConfigItem drive(const char* name, int pos, M menu, int item, SettingAccess ref) {
  return {name,       K::kDrive,
          'A',        "",
          0,          nullptr,
          L::kDrives, static_cast<uint8_t>(pos),
          menu,       static_cast<uint8_t>(item),
          0,          ref,
          nullptr};
}

// Keeps a position of the file occupied by a setting without a menu item. Its value is still read
// into a field and written back from it, so the positions after it stay where they are. These rows
// share one name and have to be found by list and position.
ConfigItem reserved(L list, int pos, SettingAccess ref) {
  return {
      "reserved", K::kReserved, 0, "", 0, nullptr, list, static_cast<uint8_t>(pos), M::kNone, 0, 0,
      ref,        nullptr};
}

// The indexing start: `def` is the drive letter, `def_text` the directory.
ConfigItem start_path(ConfigItem item, char drive) {
  // text() leaves the numeric default at 0, so it is free to carry the drive letter;
  // set_config_defaults puts it in start_drive. The file joins the two parts in one line: "X:"
  // plus 64 characters of directory gives the 66 that config_file.cpp allows.
  item.def = drive;
  return item;
}

// A screen entry of the file: read into the menu's value, written from the
// value in use.
ConfigItem screen_entry(ConfigItem item, SettingAccess in_use) {
  // Loading still goes through `ref`; saved_value prefers `in_use` when it is set. A save thus
  // records the method, rows and columns the screen is running with, even if the menu's values
  // differ.
  item.in_use = in_use;
  return item;
}

std::vector<ConfigItem> build_table() {
  std::vector<ConfigItem> t = {
      // Drive letters.
      drive("drive1", 1, M::kIndexing, 1, REF(set.drive1)),
      drive("drive2", 2, M::kIndexing, 2, REF(set.drive2)),
      drive("label_drive", 3, M::kNone, 0, REF(set.label_drive)),

      // Yes/no letters.
      flag("out_archive_name", 1, 1, M::kFields, 9, REF(set.out_archive_name)),
      flag("auto_category", 0, 2, M::kIndexing, 6, REF(set.auto_category)),
      flag("auto_comment", 0, 3, M::kIndexing, 5, REF(set.auto_comment)),
      flag("out_category", 1, 4, M::kFields, 11, REF(set.out_category)),
      flag("shell_prompt", 1, 5, M::kScreen, 7, REF(set.shell_prompt)),
      flag("comments_first", 0, 6, M::kFormat, 11, REF(set.comments_first)),
      flag("out_comment", 1, 7, M::kFields, 10, REF(set.out_comment)),
      reserved(L::kLetters, 8, REF(set.reserved_yes_no[0])),
      flag("out_date", 1, 9, M::kFields, 4, REF(set.out_date)),
      flag("dummy_subdirs", 0, 10, M::kNone, 0, REF(set.dummy_subdirs)),
      flag("out_dup_flag", 0, 11, M::kFields, 2, REF(set.out_dup_flag)),
      flag("extract_comments", 0, 12, M::kIndexing, 8, REF(set.extract_comments)),
      flag("ibm_fkeys", 1, 13, M::kScreen, 2, REF(con.kbd.ibm_fkeys)),
      flag("invert_pages", 0, 14, M::kScreen, 4, REF(con.kbd.invert_pages)),
      flag("make_id_entries", 1, 15, M::kIndexing, 3, REF(set.make_id_entries)),
      flag("make_bak", 1, 16, M::kScreen, 5, REF(set.make_bak)),
      flag("comment_new_line", 0, 17, M::kFormat, 12, REF(set.comment_new_line)),
      flag("page_pause", 0, 18, M::kPrinter, 7, REF(set.page_pause)),
      flag("ask_extract", 0, 19, M::kIndexing, 7, REF(set.ask_extract)),
      flag("ask_replace", 0, 20, M::kIndexing, 4, REF(set.ask_replace)),
      flag("out_seconds", 1, 21, M::kFields, 6, REF(set.out_seconds)),
      flag("alarm_off", 0, 22, M::kScreen, 6, REF(con.scr.alarm_off)),
      flag("out_size", 1, 23, M::kFields, 3, REF(set.out_size)),
      flag("snow", 0, 24, M::kVideo, 3, REF(con.scr.snow)),
      flag("strip_high_bit", 0, 25, M::kScreen, 8, REF(set.strip_high_bit)),
      flag("out_subdir", 1, 26, M::kFields, 8, REF(set.out_subdir)),
      flag("out_time", 1, 27, M::kFields, 5, REF(set.out_time)),
      reserved(L::kLetters, 28, REF(set.reserved_yes_no[1])),
      flag("form_feeds", 1, 29, M::kPrinter, 6, REF(set.form_feeds)),
      flag("use_mouse", 0, 30, M::kScreen, 10, REF(con.kbd.use_mouse)),
      flag("raw_mode", 0, 31, M::kVideo, 4, REF(con.scr.raw_mode)),
      flag("use_colour", 0, 32, M::kScreen, 9, REF(con.scr.use_colour), kCfgDetected),
      flag("out_volume", 1, 33, M::kFields, 7, REF(set.out_volume)),
      flag("index_hidden", 0, 34, M::kNone, 0, REF(set.index_hidden)),
      flag("bios_keyboard", 0, 35, M::kScreen, 3, REF(con.kbd.bios_keyboard)),
      flag("bios_size", 0, 36, M::kVideo, 6, REF(con.scr.bios_size)),
      flag("ignore_backed_up", 0, 37, M::kNone, 0, REF(set.ignore_backed_up)),
      flag("manual_cursor", 0, 38, M::kScreen, 1, REF(set.manual_cursor)),
      flag("dos_prompts", 0, 39, M::kVideo, 2, REF(con.scr.dos_prompts)),
      flag("ps_landscape", 0, 40, M::kPostscript, 3, REF(set.ps_landscape)),
      flag("ps_disk", 0, 41, M::kPostscript, 2, REF(set.ps_disk)),
      flag("use_postscript", 0, 42, M::kPostscript, 1, REF(set.use_postscript)),

      // Extraction choices, one per extension of the extraction table.
      choice("extract ARC", 1, kExtraction, L::kExtraction, 1, M::kArchive, 1, REF(set.extract[0])),
      choice("extract ARK", 1, kExtraction, L::kExtraction, 2, M::kArchive, 3, REF(set.extract[1])),
      choice("extract LBR", 1, kExtraction, L::kExtraction, 3, M::kArchive, 5, REF(set.extract[2])),
      choice("extract LZH", 1, kExtraction, L::kExtraction, 4, M::kArchive, 6, REF(set.extract[3])),
      choice("extract LZS", 1, kExtraction, L::kExtraction, 5, M::kArchive, 7, REF(set.extract[4])),
      choice("extract PAK", 1, kExtraction, L::kExtraction, 6, M::kArchive, 8, REF(set.extract[5])),
      choice("extract PKA", 1, kExtraction, L::kExtraction, 7, M::kArchive, 9, REF(set.extract[6])),
      choice("extract ZIP", 1, kExtraction, L::kExtraction, 8, M::kArchive, 11,
             REF(set.extract[7])),
      choice("extract ZOO", 1, kExtraction, L::kExtraction, 9, M::kArchive, 12,
             REF(set.extract[8])),
      choice("extract A??", 1, kExtraction, L::kExtraction, 10, M::kArchive, 2,
             REF(set.extract[9])),
      choice("extract GIF", 1, kExtraction, L::kExtraction, 11, M::kGraphics, 2,
             REF(set.extract[10])),
      choice("extract SDN", 1, kExtraction, L::kExtraction, 12, M::kArchive, 10,
             REF(set.extract[11])),
      choice("extract BMP", 1, kExtraction, L::kExtraction, 13, M::kGraphics, 1,
             REF(set.extract[12])),
      choice("extract PCX", 1, kExtraction, L::kExtraction, 14, M::kGraphics, 3,
             REF(set.extract[13])),
      choice("extract TIF", 1, kExtraction, L::kExtraction, 15, M::kGraphics, 4,
             REF(set.extract[14])),
      choice("extract HYP", 1, kExtraction, L::kExtraction, 16, M::kArchive, 4,
             REF(set.extract[15])),

      // Numeric entries.
      number("width_archive", 0, 0, 1, M::kFormat, 9, REF(set.width_archive)),
      choice("archive_delim", 0, kDelimiters, L::kNumbers, 2, M::kFormat, 5,
             REF(set.archive_delim)),
      number("bottom_margin", 8, 0, 3, M::kPrinter, 5, REF(set.bottom_margin)),
      choice("comment_delim", 0, kDelimiters, L::kNumbers, 4, M::kFormat, 6,
             REF(set.comment_delim)),
      number("width_comment", 0, 0, 5, M::kFormat, 10, REF(set.width_comment)),
      screen_entry(choice("menu_method", 0, kMethods, L::kNumbers, 6, M::kVideo, 1,
                          REF(con.scr.menu_method), kCfgDetected),
                   REF(con.scr.method)),
      choice("name_style", 0, kNameStyles, L::kNumbers, 7, M::kFormat, 3, REF(set.name_style)),
      number("blank_after_headers", 0, 0, 8, M::kFormat, 2, REF(set.blank_after_headers)),
      number("blank_between_headers", 0, 0, 9, M::kFormat, 1, REF(set.blank_between_headers)),
      number("left_margin", 0, 0, 10, M::kPrinter, 3, REF(set.left_margin)),
      number("paper_length", 66, 0, 11, M::kPrinter, 2, REF(set.paper_length)),
      limit("limit_disks", 300, 100, 12, 3, REF(set.limit_disks)),
      limit("limit_files", 3000, 1000, 13, 1, REF(set.limit_files)),
      limit("limit_subdirs", 600, 200, 14, 2, REF(set.limit_subdirs)),
      number("mouse_sensitivity", 50, 0, 15, M::kScreen, 11, REF(con.kbd.mouse_sensitivity)),
      number("paper_width", 80, 0, 16, M::kPrinter, 1, REF(set.paper_width)),
      // The segment always follows from the method; what a file holds is
      // not used.
      screen_entry(number("video segment", 0, 0, 17, M::kNone, 0, nullptr),
                   REF(con.scr.video_segment)),
      screen_entry(number("screen_height", 25, 0, 18, M::kVideo, 10, REF(con.scr.screen_height)),
                   REF(con.scr.rows)),
      screen_entry(number("screen_width", 80, 0, 19, M::kVideo, 9, REF(con.scr.screen_width)),
                   REF(con.scr.columns)),
      number("width_subdir", 0, 0, 20, M::kFormat, 8, REF(set.width_subdir)),
      number("top_margin", 3, 0, 21, M::kPrinter, 4, REF(set.top_margin)),
      choice("date_style", 0, kDateStyles, L::kNumbers, 22, M::kFormat, 4, REF(set.date_style)),
      number("size_ax", 0, 0, 23, M::kVideo, 7, REF(con.scr.size_ax)),
      number("exit_ax", 0, 0, 24, M::kVideo, 11, REF(con.scr.exit_ax)),
      reserved(L::kNumbers, 25, REF(set.reserved_numbers[0])),
      reserved(L::kNumbers, 26, REF(set.reserved_numbers[1])),
      reserved(L::kNumbers, 27, REF(set.reserved_numbers[2])),
      reserved(L::kNumbers, 28, REF(set.reserved_numbers[3])),
      reserved(L::kNumbers, 29, REF(set.reserved_numbers[4])),
      reserved(L::kNumbers, 30, REF(set.reserved_numbers[5])),
      number("size_bx", 0, 0, 31, M::kVideo, 8, REF(con.scr.size_bx)),
      number("exit_bx", 0, 0, 32, M::kVideo, 12, REF(con.scr.exit_bx)),
      choice("printer_port", 0, kPorts, L::kNumbers, 33, M::kPrinter, 8, REF(set.printer_port)),
      number("max_wrap_lines", 2, 20, 34, M::kFormat, 13, REF(set.max_wrap_lines)),
      number("wrap_indent", 0, 100, 35, M::kFormat, 14, REF(con.wrap_indent)),
      number("max_category_len", 64, 64, 36, M::kSizeLimits, 6, REF(set.max_category_len)),
      number("max_comment_len", 64, 1023, 37, M::kSizeLimits, 5, REF(set.max_comment_len)),
      number("ps_spacing", 2, 0, 38, M::kPostscript, 5, REF(set.ps_spacing)),
      number("ps_font_size", 10, 0, 39, M::kPostscript, 4, REF(set.ps_font_size)),

      // The colour table: styles, foregrounds, backgrounds of roles 0 to 4.
      choice("style 0", 0, kStyleNames, L::kColours, 1, M::kNone, 0, REF(con.scr.colours.style[0])),
      choice("style 1", 1, kStyleNames, L::kColours, 2, M::kNone, 0, REF(con.scr.colours.style[1])),
      choice("style 2", 0, kStyleNames, L::kColours, 3, M::kNone, 0, REF(con.scr.colours.style[2])),
      choice("style 3", 0, kStyleNames, L::kColours, 4, M::kNone, 0, REF(con.scr.colours.style[3])),
      choice("style 4", 0, kStyleNames, L::kColours, 5, M::kNone, 0, REF(con.scr.colours.style[4])),
      choice("foreground 0", 7, kColourNames, L::kColours, 6, M::kNone, 0,
             REF(con.scr.colours.fg[0])),
      choice("foreground 1", 7, kColourNames, L::kColours, 7, M::kNone, 0,
             REF(con.scr.colours.fg[1])),
      choice("foreground 2", 0, kColourNames, L::kColours, 8, M::kNone, 0,
             REF(con.scr.colours.fg[2])),
      choice("foreground 3", 0, kColourNames, L::kColours, 9, M::kNone, 0,
             REF(con.scr.colours.fg[3])),
      choice("foreground 4", 0, kColourNames, L::kColours, 10, M::kNone, 0,
             REF(con.scr.colours.fg[4])),
      choice("background 0", 0, kColourNames, L::kColours, 11, M::kNone, 0,
             REF(con.scr.colours.bg[0])),
      choice("background 1", 0, kColourNames, L::kColours, 12, M::kNone, 0,
             REF(con.scr.colours.bg[1])),
      choice("background 2", 7, kColourNames, L::kColours, 13, M::kNone, 0,
             REF(con.scr.colours.bg[2])),
      choice("background 3", 5, kColourNames, L::kColours, 14, M::kNone, 0,
             REF(con.scr.colours.bg[3])),
      choice("background 4", 0, kColourNames, L::kColours, 15, M::kNone, 0,
             REF(con.scr.colours.bg[4])),

      text("exception_list", K::kSpecs, "COMMAND.COM", 0, L::kExceptions, 1, M::kPrimary, 7,
           REF(set.exception_list)),

      // The closing text lines.
      text("auto_category_text", K::kText, "", 25, L::kTextLines, 1, M::kIndexing, 9,
           REF(set.auto_category_text)),
      start_path(text("start_dir", K::kStartPath, "", 64, L::kTextLines, 2, M::kNone, 0,
                      REF(set.start_dir)),
                 'A'),
      text("default_selection", K::kText, "", 32, L::kTextLines, 3, M::kSorting, 1,
           REF(set.default_selection)),
      text("default_sort_keys", K::kText, "", 32, L::kTextLines, 4, M::kSorting, 2,
           REF(set.default_sort_keys)),
  };
  // The 26 keyboard macros, Alt+A to Alt+Z.
  static constexpr SettingAccess kMacroRefs[26] = {
      REF(con.kbd.macros[0]),  REF(con.kbd.macros[1]),  REF(con.kbd.macros[2]),
      REF(con.kbd.macros[3]),  REF(con.kbd.macros[4]),  REF(con.kbd.macros[5]),
      REF(con.kbd.macros[6]),  REF(con.kbd.macros[7]),  REF(con.kbd.macros[8]),
      REF(con.kbd.macros[9]),  REF(con.kbd.macros[10]), REF(con.kbd.macros[11]),
      REF(con.kbd.macros[12]), REF(con.kbd.macros[13]), REF(con.kbd.macros[14]),
      REF(con.kbd.macros[15]), REF(con.kbd.macros[16]), REF(con.kbd.macros[17]),
      REF(con.kbd.macros[18]), REF(con.kbd.macros[19]), REF(con.kbd.macros[20]),
      REF(con.kbd.macros[21]), REF(con.kbd.macros[22]), REF(con.kbd.macros[23]),
      REF(con.kbd.macros[24]), REF(con.kbd.macros[25])};
  // Runs parallel to kMacroRefs: the same index must mean the same key in both arrays.
  static constexpr const char* kMacroNames[26] = {
      "macro A", "macro B", "macro C", "macro D", "macro E", "macro F", "macro G",
      "macro H", "macro I", "macro J", "macro K", "macro L", "macro M", "macro N",
      "macro O", "macro P", "macro Q", "macro R", "macro S", "macro T", "macro U",
      "macro V", "macro W", "macro X", "macro Y", "macro Z"};
  // File positions count from 1, so index 0, "macro A", goes to position 1 and index 25 to
  // position 26. These rows come last in the table although macros stand near the front of the
  // file, which is harmless because the reader asks for them by position.
  for (int i = 0; i < 26; ++i)
    t.push_back(
        text(kMacroNames[i], K::kText, "", 22, L::kMacros, i + 1, M::kNone, 0, kMacroRefs[i]));
  return t;
}

#undef REF

}  // namespace

// Reads a numeric setting whatever its storage type, by trying the pointer types in turn; a text
// or list setting gives 0. A char goes through unsigned char so that a byte above 127 comes out
// positive, 0xE9 as 233 and not as -23.
int setting_get(const ValueRef& ref) {
  if (int* p = ref.as_int()) return *p;
  if (uint16_t* p = ref.as_u16()) return *p;
  if (char* p = ref.as_char()) return static_cast<unsigned char>(*p);
  return 0;
}

// Stores a number in the field's own type and does nothing for text or list settings. Range checks
// are not made here; callers that need them run config_clamp first, as store() does when a file is
// loaded. An int field is narrowed to 16 signed bits, matching the word in the file: -1 is written
// as FF FF, read as 65535 and becomes -1 again.
void setting_set(const ValueRef& ref, int value) {
  if (int* i = ref.as_int())
    *i = static_cast<int16_t>(value);
  else if (uint16_t* u = ref.as_u16())
    *u = static_cast<uint16_t>(value);
  else if (char* c = ref.as_char())
    *c = static_cast<char>(value);
}

// The table is built on the first call and kept for the rest of the program, so it does not depend
// on the order in which static objects start. It is const and does not grow afterwards, which
// keeps the row pointers returned by the lookups below valid.
std::span<const ConfigItem> config_items() {
  static const std::vector<ConfigItem> table = build_table();
  return table;
}

// Finds the row by a plain scan; `pos` counts from 1. The result is null for a position without a
// row, which store() ignores and saved_value turns into 0.
const ConfigItem* config_item_at(ConfigList list, int pos) {
  for (const auto& item : config_items())
    if (item.list == list && item.pos == pos) return &item;
  return nullptr;
}

// The match is exact, including case and spaces, as in "extract ZIP". The name "reserved" belongs
// to several rows and gives the first of them, position 8 of the letters.
const ConfigItem* config_item(std::string_view name) {
  for (const auto& item : config_items())
    if (name == item.name) return &item;
  return nullptr;
}

const ConfigItem* config_item_for(ConfigMenu menu, int number) {
  // Rows outside the menus share kNone and item 0. Without this test a query for that pair would
  // return label_drive, the first such row, as if it were a menu item.
  if (menu == ConfigMenu::kNone) return nullptr;
  for (const auto& item : config_items())
    if (item.menu == menu && item.menu_item == number) return &item;
  return nullptr;
}

// Gives the highest position, not the number of rows, because the reader and writer loop over
// positions from 1 to this value. A gap would still be counted; a list without rows gives 0, so
// those loops do not run.
int config_list_size(ConfigList list) {
  int n = 0;
  for (const auto& item : config_items())
    if (item.list == list) n = std::max<int>(n, item.pos);
  return n;
}

// Brings a value into the range of its row. A number that is too large becomes the maximum, so 25
// for max_wrap_lines gives 20. A choice out of range falls back to its default, since the last
// text of a list is no nearer to what was meant than another: 7 for date_style gives 0. Other
// kinds pass unchanged.
int config_clamp(const ConfigItem& item, int value) {
  // The comparison is made on the 16-bit word, so a negative value counts as a large one: -1
  // becomes 65535 and is cut to the maximum instead of slipping under it.
  if (item.kind == ConfigKind::kNumber && item.max != 0 && static_cast<uint16_t>(value) > item.max)
    return item.max;
  if (item.kind == ConfigKind::kChoice && (value < 0 || value > item.max)) return item.def;
  return value;
}

// Puts the defaults into the fields without going through config_clamp, so a default in the table
// must itself be in range. Apart from the date style only values change: the colours and raw mode
// are not applied to the screen here, as read_fields does after loading.
void set_config_defaults(Context& ctx) {
  // Measured once before the loop, so the size limits are chosen together: either the large set of
  // 300 disks, 3000 files and 600 subdirectories or the small set of 100, 1000 and 200. Exactly
  // kRoomyMemory counts as small.
  const bool roomy = ctx.os.memory.available() > kRoomyMemory;
  for (const auto& item : config_items()) {
    // Two sorts of row are passed over. The video segment has no field to set, and calling its
    // null accessor would crash. Detected settings, use_colour and menu_method, keep the value
    // they already have, so a reset does not undo it.
    if (!item.ref || (item.flags & kCfgDetected)) continue;
    ValueRef ref = item.ref(ctx);
    switch (item.kind) {
      case ConfigKind::kText:
        *ref.as_text() = item.def_text;
        break;
      case ConfigKind::kStartPath:
        // One row fills two fields: the drive letter from the numeric default, then the directory,
        // which `ref` reaches, from the text.
        ctx.set.start_drive = static_cast<char>(item.def);
        *ref.as_text() = item.def_text;
        break;
      case ConfigKind::kSpecs: {
        std::string_view def = item.def_text;
        // Splits the default at its first dot: in "COMMAND.COM" the dot is at 7, giving the name
        // "COMMAND" and the extension "COM". The assignment replaces the whole list, so entries
        // the user added are dropped. The default text must contain a dot; without one npos + 1
        // wraps to 0 and the extension would receive the full text.
        size_t dot = def.find('.');
        *ref.as_specs() = {
            FileSpec{std::string(def.substr(0, dot)), std::string(def.substr(dot + 1))}};
        break;
      }
      default:
        // Flags, numbers, choices, drive letters and reserved positions come here. `def_small`
        // counts just for rows marked kCfgByMemory; in others it is not consulted.
        setting_set(ref, (item.flags & kCfgByMemory) && !roomy ? item.def_small : item.def);
        break;
    }
  }
  // The extended settings have no rows in this table, so the loop does not reach them; assigning a
  // fresh object gives them their initial values.
  ctx.set.extended = ExtendedSettings{};
  // Has to follow the loop, which has just set date_style: this step copies it to the console's
  // prompt settings, and run earlier it would hand over the old style.
  apply_date_style(ctx);
}

}  // namespace dv
