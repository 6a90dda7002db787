// The main menu, the indexing menu and the file/volume listing menu, and the
// store that holds every menu of a run (the configuration menus included).
#include <cstring>

#include "menus/config_menus.h"
#include "menus/menu.h"
#include "menus/menu_rows.h"
#include "report/listing.h"

namespace dv {

namespace {

using namespace rows;

// Control-key hot keys.
constexpr uint8_t kCtrlD = 4, kCtrlF = 6, kCtrlG = 7, kCtrlN = 14, kCtrlQ = 17, kCtrlR = 18,
                  kCtrlV = 22;

// Pass modes of the indexing run.
constexpr int kIndexDisk = 0, kDummyEntry = 1, kIgnoreLabels = 4;

// Builds the fixed menus as rows of text, position, links and action, and keeps them in one
// MenuTables per Context. A link is an index into the menu's own vector, with the header at 0, so
// inserting or removing a row means renumbering the links to the rows after it. Settings rows
// point straight into ctx.set and submenu rows at other tables, so a submenu must be stored before
// the menu that opens it. The menu engine walks the rows through plain pointers and relies on the
// end mark that add sets.
constexpr const char* kToMain = "Return to main menu";

// Items 1 to 9 form the left column and 11 to 17 the right one, with the label at 10 between them.
// Right from item 3 leads to 11 because both stand on row 5. Several rows share kCmdListFiles and
// differ only in the argument. The last row uses item() because back() would link Left to the row
// itself, and here it leads to 9.
std::vector<MenuItem> listing_menu(MenuItem* config) {
  return {
      header("File/volume listing Menu", -12, 1, -34, 34, 13),
      command("Select/sort/Print", 'P', 3, -30, 12, {1, 2, 1, 10}, kCmdListFiles, kListSelect),
      command("Find a file", 'F', 4, -30, 0, {1, 3, 2, 2}, kCmdListFiles, kListFind),
      command("^F quick find", kCtrlF, 5, -30, 0, {2, 4, 3, 11}, kCmdListFiles, kListQuickFind),
      command("Zippy text search", 'Z', 6, -30, 0, {3, 5, 4, 12}, kCmdListFiles, kListTextSearch),
      command("Duplicate files", 'D', 7, -30, 0, {4, 6, 5, 13}, kCmdListFiles, kListDuplicates),
      command("Unique files", 'U', 8, -30, 0, {5, 7, 6, 14}, kCmdListFiles, kListUnique),
      command("Files not Backed up", 'B', 9, -30, 10, {6, 8, 7, 15}, kCmdListFiles, kListUnbacked),
      command("List Volumes", 'V', 11, -30, 5, {7, 9, 8, 16}, kCmdVolumeList, 0),
      command("^V quick volume list", kCtrlV, 12, -30, 0, {8, 9, 9, 17}, kCmdQuickVolumes),
      label("Options requiring printer config file", 3, -6, 37),
      command("Multi-column printing", 'M', 5, -2, 0, {11, 12, 3, 11}, kCmdColumns, kListSelect),
      command("MulTi-column dup/unique/no backup", 'T', 6, -2, 3, {11, 13, 4, 12},
              kCmdAnalysisColumns),
      command("Disk Covers", 'C', 7, -2, 5, {12, 14, 5, 13}, kCmdColumns, kListCovers),
      command("Disk Labels", 'L', 8, -2, 5, {13, 15, 6, 14}, kCmdPrintLabels),
      command("REad printer definition file", 'E', 9, -2, 1, {14, 16, 7, 15}, kCmdPrinterDef, 1),
      submenu("COnfiguration menu", 'O', 11, -2, 1, {15, 17, 8, 16}, config),
      item(kToMain, 'R', kMenuReturn, {12, -2, 0, 19, 0, 1, 0}, {16, 17, 9, 17}),
  };
}

// Items 1 to 12 stand on the left, actions first and then drives and texts; the yes/no flags, 13
// to 21, stand on the right. The return row uses item() so that Down and Right can lead on to 8
// and 19, where back() would link them to the row itself.
std::vector<MenuItem> indexing_menu(Context& ctx, MenuItem* config) {
  Settings& s = ctx.set;
  // The settings shown at the value column, left and right.
  auto left = [](const char* text, int key, MenuKind kind, int row, int hl, int width, Links to,
                 ValueRef value) {
    // The value starts 23 cells after the text, so a longer text would be written over. A width of
    // 54 covers columns -15 to 38, just inside the box edge at 39; it fits on row 13 because the
    // flags end at row 11.
    return item(text, key, kind, {row, -38, -15, static_cast<int>(std::strlen(text)), hl, 1, width},
                to, value);
  };
  auto flag = [](const char* text, int key, int row, int hl, Links to, int* value) {
    // YES or NO takes columns 34 to 36. The 35 cells before it hold the longest text here, which
    // has 33 characters.
    return item(text, key, kMenuYesNo, {row, -1, 34, static_cast<int>(std::strlen(text)), hl, 1, 3},
                to, value);
  };
  return {
      header("Dirvault Indexing Menu", -11, 1, -40, 39, 15),
      command("Start Indexing", 'I', 3, -38, 6, {1, 2, 1, 13}, kCmdIndex, kIndexDisk),
      command("Dummy entry index", 'D', 4, -38, 0, {1, 3, 2, 14}, kCmdIndex, kDummyEntry),
      command("IndeX ignoring labels", 'X', 5, -38, 4, {2, 4, 3, 15}, kCmdIndex, kIgnoreLabels),
      command("^D list directory", kCtrlD, 6, -38, 0, {3, 5, 4, 16}, kCmdListDirectory),
      command("Label disk", 'L', 7, -38, 0, {4, 6, 5, 17}, kCmdLabelDisk),
      submenu("COnfiguration menu", 'O', 8, -38, 1, {5, 7, 6, 18}, config),
      item(kToMain, 'R', kMenuReturn, {9, -38, 0, 19, 0, 1, 0}, {6, 8, 7, 19}),
      left("First indexing drive", 'F', kMenuDrive, 10, 0, 2, {7, 9, 8, 20}, &s.drive1),
      left("Second indexing drive", 'S', kMenuDrive, 11, 0, 2, {8, 10, 9, 21}, &s.drive2),
      left("LaBeling drive", 'B', kMenuDrive, 12, 2, 2, {9, 11, 10, 22}, &s.label_drive),
      left("Indexing sTarts from", 'T', kMenuText, 13, 10, 54, {10, 12, 11, 23}, &s.start_dir),
      left("Auto-category strinG", 'G', kMenuText, 14, 19, 25, {11, 12, 12, 12},
           &s.auto_category_text),
      flag("Ask before replacing", 'A', 3, 0, {13, 14, 1, 13}, &s.ask_replace),
      flag("Auto-Comment", 'C', 4, 5, {13, 15, 2, 14}, &s.auto_comment),
      flag("AUto-category", 'U', 5, 1, {14, 16, 3, 15}, &s.auto_category),
      flag("Make .ID entries", 'M', 6, 0, {15, 17, 4, 16}, &s.make_id_entries),
      flag("DummY entries include subdir tree", 'Y', 7, 4, {16, 18, 5, 17}, &s.dummy_subdirs),
      flag("Query archive extraction", 'Q', 8, 0, {17, 19, 6, 18}, &s.ask_extract),
      flag("Index Hidden files", 'H', 9, 6, {18, 20, 7, 19}, &s.index_hidden),
      flag("Ignore bacKed up files", 'K', 10, 10, {19, 21, 8, 20}, &s.ignore_backed_up),
      flag("Extract archive comments", 'E', 11, 0, {20, 22, 9, 21}, &s.extract_comments),
  };
}

// There is no return item, so Escape ends menu_do and run_main_menu starts it again. Down links
// step over labels, from 8 to 10 and from 20 to 22. The paired rows for getting a database,
// renaming and quitting share a command and differ in an argument of 0 or 1. A hot key must be
// unique in the menu, since the first match wins: the shell uses S, highlighted at offset 10,
// because P belongs to item 4.
std::vector<MenuItem> main_menu(MenuItem* indexing, MenuItem* listing, MenuItem* config) {
  return {
      header("Dirvault Main Menu", -9, 3, -36, 36, 16),
      label("Major functions", 3, -34, 15),
      submenu("Add or label disks", 'A', 4, -32, 0, {1, 3, 2, 14}, indexing),
      command("^F quick find", kCtrlF, 5, -32, 0, {2, 4, 3, 15}, kCmdListFiles, kListQuickFind),
      submenu("Print and other output menu", 'P', 6, -32, 0, {3, 5, 4, 16}, listing),
      command("Write database to disk", 'W', 7, -32, 0, {4, 6, 5, 17}, kCmdSaveDatabase),
      command("Display statistics", 'D', 8, -32, 0, {5, 7, 6, 18}, kCmdStatistics),
      command("^D - list directory", kCtrlD, 9, -32, 0, {6, 8, 7, 19}, kCmdListDirectory),
      command("ABout Dirvault", 'B', 10, -32, 1, {7, 10, 8, 20}, kCmdBanner),
      label("Configuration", 12, -34, 13),
      command("Get or merge database", 'G', 13, -32, 0, {8, 11, 10, 22}, kCmdGetDatabase, 0),
      command("^G get database and CNF file", kCtrlG, 14, -32, 0, {10, 12, 11, 23}, kCmdGetDatabase,
              1),
      submenu("Change cOnfiguration info", 'O', 15, -32, 8, {11, 12, 12, 24}, config),
      label("Database maintenance", 3, 4, 20),
      command("Add/modify Comments", 'C', 4, 6, 11, {13, 15, 2, 14}, kCmdComments, 0),
      command("Import comments", 'I', 5, 6, 0, {14, 16, 3, 15}, kCmdImport),
      command("ReName a disk in database", 'N', 6, 6, 2, {15, 17, 4, 16}, kCmdRenameDisk, 1),
      command("^N rename with mixed case", kCtrlN, 7, 6, 0, {16, 18, 5, 17}, kCmdRenameDisk, 0),
      command("Remove disks", 'R', 8, 6, 0, {17, 19, 6, 18}, kCmdRemoveDisks),
      command("^R remove all disks", kCtrlR, 9, 6, 0, {18, 20, 7, 19}, kCmdClearCatalog),
      command("Purge duplicate Volumes", 'V', 10, 6, 16, {19, 22, 8, 20}, kCmdPurgeDuplicates),
      label("Terminate/suspend", 12, 4, 17),
      command("Push to DOS", 'S', 13, 6, 10, {20, 23, 10, 22}, kCmdShell),
      command("Quit", 'Q', 14, 6, 0, {22, 24, 11, 23}, kCmdQuit, 0),
      command("^Q quick quit", kCtrlQ, 15, 6, 0, {23, 24, 12, 24}, kCmdQuit, 1),
  };
}

}  // namespace

MenuItem* MenuTables::add(std::vector<MenuItem> items) {
  // back() below needs an element. A header alone is harmless, as menu_do returns at once for it.
  if (items.empty()) items.push_back(MenuItem{});
  // Marks set by the caller are dropped, so that the end mark stands on the final row and nowhere
  // else.
  for (auto& item : items) item.last = 0;
  items.back().last = 1;
  menus.push_back(std::move(items));
  // The pointer is to the rows themselves, which stay put when their vector is moved, so adding
  // more menus leaves it valid. Adding rows to a stored menu could move them and break the submenu
  // links to it.
  return menus.back().data();
}

// Compares the header text exactly, case included, and gives null when no menu matches.
// run_size_limits_menu finds its menu this way, so a changed title would make it skip the menu
// silently.
MenuItem* MenuTables::find(std::string_view title) {
  for (auto& menu : menus)
    if (menu[0].text != nullptr && title == menu[0].text) return menu.data();
  return nullptr;
}

// Builds the tables on the first call and returns the same ones afterwards, which lets each menu
// keep its bar position. The rows hold addresses inside this ctx.set, so the Context must stay in
// place while they are used.
MenuTables& menu_tables(Context& ctx) {
  if (!ctx.menus) {
    auto tables = std::make_shared<MenuTables>();
    MenuTables& t = *tables;
    // The order matters: the next three menus store this pointer, and the main menu also needs the
    // listing and indexing tables.
    t.primary_config = build_config_menus(ctx, t);
    t.listing = t.add(listing_menu(t.primary_config));
    t.indexing = t.add(indexing_menu(ctx, t.primary_config));
    t.main = t.add(main_menu(t.indexing, t.listing, t.primary_config));
    // Stored only once complete, so an exception above leaves ctx.menus empty. Code that runs
    // during the build must not call menu_tables, as that would start a second build.
    ctx.menus = std::move(tables);
  }
  return *ctx.menus;
}

// Gives the header of each stored menu in the order they were added, building the tables first if
// needed. The pointers still belong to the store.
std::vector<MenuItem*> all_menus(Context& ctx) {
  std::vector<MenuItem*> headers;
  for (auto& menu : menu_tables(ctx).menus) headers.push_back(menu.data());
  return headers;
}

}  // namespace dv
