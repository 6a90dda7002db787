// The table-driven menu engine: the MenuItem record, the item kinds and the
// engine's entry points. A menu is a vector of MenuItem: element 0 is the
// header (title and box), 1..n the items; the last element has `last` set.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "config/value_ref.h"
#include "core/context.h"

namespace dv {

struct MenuItem;

// Item kinds.
enum MenuKind : uint8_t {
  kMenuDrive = 0,       // value: char* letter; extra: char* kept equal, or none
  kMenuDriveHl = 1,     // as kMenuDrive, the letter shown in the highlight role
  kMenuNumber = 2,      // value: int* or uint16_t* setting
  kMenuNumberMax = 3,   // as kMenuNumber; extra: the maximum (unsigned)
  kMenuNumberWide = 4,  // as kMenuNumber
  kMenuText = 5,        // value: std::string*, at most value_width characters
  kMenuSpecList = 6,    // value: std::vector<FileSpec>*
  kMenuYesNo = 7,       // value: int* flag; shows " NO" for 0, "YES" otherwise
  kMenuYesNoInv = 8,    // value: int* flag; shows "YES" for 0, " NO" otherwise
  kMenuChoice = 9,      // value: choice texts (const char* const*, ended by "");
                        // extra: int* index
  kMenuSubmenu = 10,    // value: the submenu's header (MenuItem*)
  kMenuReturn = 11,     // value: command number, or none; extra: its argument
  kMenuCommand = 12,    // value: command number; extra: its argument, or none
  kMenuLabel = 13,      // text only; also the kind of every header
};

// One element of a menu. Columns are relative to the screen centre.
// In the header: text = title, text_col/row = title position, bar_width =
// title length, cursor_offset = index of the current item (the engine keeps
// it, so a menu reopens where it was left), up/down/left/right = box left
// column, top row, right column, bottom row; kind = kMenuLabel.
// Tables build their rows with the helpers of menus/menu_rows.h.
struct MenuItem {
  const char* text = "";
  uint8_t last = 0;
  uint8_t hot_key = 0;  // upper-case letter, digit or control code; 0 for labels
  int8_t text_col = 0;
  int8_t value_col = 0;
  uint8_t row = 0;
  uint8_t bar_width = 0;                         // selector bar cells; text padded to it
  uint8_t cursor_offset = 0;                     // cursor within the bar (0 in all tables)
  int8_t up = 0, down = 0, left = 0, right = 0;  // item reached; right 0: never current
  uint8_t hl_start = 0, hl_len = 0;              // part of the text in the highlight role
  uint8_t value_width = 0;
  uint8_t kind = kMenuLabel;
  ValueRef value;
  ValueRef extra;
};

// Every menu of one run. Menus are stored here once per context, so that
// their current items persist and their values point into that context.
// Element storage never moves once added.
struct MenuTables {
  std::deque<std::vector<MenuItem>> menus;
  MenuItem* main = nullptr;
  MenuItem* indexing = nullptr;
  MenuItem* listing = nullptr;
  MenuItem* primary_config = nullptr;

  // Stores a menu (header first), sets `last` on its final element only, and
  // returns its header.
  MenuItem* add(std::vector<MenuItem> items);
  // The menu whose title is `title`, or null.
  MenuItem* find(std::string_view title);
};

// The context's menus, built on first use.
MenuTables& menu_tables(Context& ctx);
// Every menu's header, for walks over all tables.
std::vector<MenuItem*> all_menus(Context& ctx);

// How an item was activated (decides where the bar goes afterwards).
enum MenuMode : int { kModeEnter = 0, kModeSpace = 1, kModeHotKey = 2, kModeTyped = 3 };

// Runs `menu` until a return item (or Escape with no return item) leaves it.
// With `status_hook` (main menu only) the post-command check runs before
// every key is read. Returns 0.
int menu_do(Context& ctx, MenuItem* menu, bool status_hook = false);
// Draws one item (or the header's title) with its value.
void menu_item_draw(Context& ctx, const MenuItem& item);
// Activates an item: 0 stay and move on, 1 leave the menu, 2 redraw the
// whole menu, 3 stay on the item and sound the alert.
int menu_item_do(Context& ctx, MenuItem& item);

// The numbered commands that menu items carry as data (run_command). The
// numbers are fixed: they are the dispatcher's interface.
enum CommandNumber : int {
  kCmdBanner = 1,            // show_banner
  kCmdComments = 2,          // addcom (argument 0)
  kCmdSizeLimits = 3,        // apply_size_limits (argument: its mode)
  kCmdIndex = 4,             // diskadd (argument: its pass mode)
  kCmdApplyDisplay = 5,      // scr_apply_display with the menu's method
  kCmdShell = 6,             // push_to_dos
  kCmdQuit = 7,              // quit_program (argument 1: quick)
  kCmdListFiles = 8,         // list_files (argument: the listing kind)
  kCmdLoadConfig = 9,        // getconf (argument 0 asks for the name)
  kCmdGetDatabase = 10,      // getdvx (argument 1: with its configuration)
  kCmdLabelDisk = 11,        // label_disk
  kCmdPrintLabels = 12,      // print_labels
  kCmdListDirectory = 13,    // list_directory
  kCmdMacros = 14,           // edit_macros (argument 1 runs the editor)
  kCmdPrinterDef = 15,       // read_printer_def (argument 1: even when loaded)
  kCmdPurgeDuplicates = 16,  // purge_dups
  kCmdSaveConfig = 17,       // save_config
  kCmdSaveDatabase = 18,     // save_database
  kCmdClearCatalog = 19,     // clear_catalog
  kCmdRemoveDisks = 20,      // remove_disks
  kCmdRenameDisk = 21,       // rename_disk (argument 1 upper-cases)
  kCmdStatistics = 22,       // show_statistics
  kCmdAnalysisColumns = 23,  // multi-column duplicate/unique/not backed up
  kCmdColumns = 24,          // list_columns (argument 3 listing, 2 covers)
  kCmdVolumeList = 25,       // vollist (argument 0)
  kCmdQuickVolumes = 26,     // vollist in name order to the screen
  kCmdImport = 27,           // dvimport
  kCmdColours = 28,          // set_colours
  kCmdDateStyle = 29,        // apply_date_style
};

// The command dispatcher: the command's own result for commands 3, 9 and
// 15, 0 for the other commands, 1 for a number it does not know.
int run_command(Context& ctx, int number, int argument);
// Sets the hooks through which lower layers reach commands (the duplicate
// volume listing after a merge, the comment editor after indexing).
void install_command_hooks(Context& ctx);
// True when run_command knows `number` (built or not yet).
bool command_known(int number);

}  // namespace dv
