// The main menu, the indexing menu and the file/volume listing menu, and the
// store that holds every menu of a run (the configuration menus included).
#include "menus/config_menus.h"
#include "menus/menu.h"

namespace dv {

namespace {

// clang-format off
// Control-key hot keys.
constexpr uint8_t kCtrlD = 4, kCtrlF = 6, kCtrlG = 7, kCtrlN = 14, kCtrlQ = 17, kCtrlR = 18,
                  kCtrlV = 22;

// Columns of every row below: text, last, hot_key, text_col, value_col, row,
// bar_width, cursor_offset, up, down, left, right, hl_start, hl_len,
// value_width, kind, value, extra. Headers: title, column, row, title length,
// opening item, box left column, top row, right column, bottom row.

std::vector<MenuItem> listing_menu(MenuItem* config) {
  return {
      {"File/volume listing Menu", 0, 0, -12, 0, 1, 24, 1, -34, 0, 34, 13, 0, 0, 0, kMenuLabel, {}, {}},
      {"Select/sort/Print", 0, 'P', -30, 0, 3, 17, 0, 1, 2, 1, 10, 12, 1, 0, kMenuCommand, 8, 3},
      {"Find a file", 0, 'F', -30, 0, 4, 11, 0, 1, 3, 2, 2, 0, 1, 0, kMenuCommand, 8, 0},
      {"^F quick find", 0, kCtrlF, -30, 0, 5, 13, 0, 2, 4, 3, 11, 0, 2, 0, kMenuCommand, 8, 1},
      {"Zippy text search", 0, 'Z', -30, 0, 6, 17, 0, 3, 5, 4, 12, 0, 1, 0, kMenuCommand, 8, 2},
      {"Duplicate files", 0, 'D', -30, 0, 7, 15, 0, 4, 6, 5, 13, 0, 1, 0, kMenuCommand, 8, 5},
      {"Unique files", 0, 'U', -30, 0, 8, 12, 0, 5, 7, 6, 14, 0, 1, 0, kMenuCommand, 8, 6},
      {"Files not Backed up", 0, 'B', -30, 0, 9, 19, 0, 6, 8, 7, 15, 10, 1, 0, kMenuCommand, 8, 4},
      {"List Volumes", 0, 'V', -30, 0, 11, 12, 0, 7, 9, 8, 16, 5, 1, 0, kMenuCommand, 25, 0},
      {"^V quick volume list", 0, kCtrlV, -30, 0, 12, 20, 0, 8, 9, 9, 17, 0, 2, 0, kMenuCommand, 26, {}},
      {"Options requiring printer config file", 0, 0, -6, 0, 3, 37, 0, 0, 0, 0, 0, 0, 0, 0,
       kMenuLabel, {}, {}},
      {"Multi-column printing", 0, 'M', -2, 0, 5, 21, 0, 11, 12, 3, 11, 0, 1, 0, kMenuCommand, 24,
       3},
      {"MulTi-column dup/unique/no backup", 0, 'T', -2, 0, 6, 33, 0, 11, 13, 4, 12, 3, 1, 0,
       kMenuCommand, 23, {}},
      {"Disk Covers", 0, 'C', -2, 0, 7, 11, 0, 12, 14, 5, 13, 5, 1, 0, kMenuCommand, 24, 2},
      {"Disk Labels", 0, 'L', -2, 0, 8, 11, 0, 13, 15, 6, 14, 5, 1, 0, kMenuCommand, 12, {}},
      {"REad printer definition file", 0, 'E', -2, 0, 9, 28, 0, 14, 16, 7, 15, 1, 1, 0,
       kMenuCommand, 15, 1},
      {"COnfiguration menu", 0, 'O', -2, 0, 11, 18, 0, 15, 17, 8, 16, 1, 1, 0, kMenuSubmenu, config, {}},
      {"Return to main menu", 1, 'R', -2, 0, 12, 19, 0, 16, 17, 9, 17, 0, 1, 0, kMenuReturn, {}, {}},
  };
}

std::vector<MenuItem> indexing_menu(Context& ctx, MenuItem* config) {
  Settings& s = ctx.set;
  return {
      {"Dirvault Indexing Menu", 0, 0, -11, 0, 1, 22, 1, -40, 0, 39, 15, 0, 0, 0, kMenuLabel, {}, {}},
      {"Start Indexing", 0, 'I', -38, 0, 3, 14, 0, 1, 2, 1, 13, 6, 1, 0, kMenuCommand, 4, 0},
      {"Dummy entry index", 0, 'D', -38, 0, 4, 17, 0, 1, 3, 2, 14, 0, 1, 0, kMenuCommand, 4, 1},
      {"IndeX ignoring labels", 0, 'X', -38, 0, 5, 21, 0, 2, 4, 3, 15, 4, 1, 0, kMenuCommand, 4, 4},
      {"^D list directory", 0, kCtrlD, -38, 0, 6, 17, 0, 3, 5, 4, 16, 0, 2, 0, kMenuCommand, 13, {}},
      {"Label disk", 0, 'L', -38, 0, 7, 10, 0, 4, 6, 5, 17, 0, 1, 0, kMenuCommand, 11, {}},
      {"COnfiguration menu", 0, 'O', -38, 0, 8, 18, 0, 5, 7, 6, 18, 1, 1, 0, kMenuSubmenu, config, {}},
      {"Return to main menu", 0, 'R', -38, 0, 9, 19, 0, 6, 8, 7, 19, 0, 1, 0, kMenuReturn, {}, {}},
      {"First indexing drive", 0, 'F', -38, -15, 10, 20, 0, 7, 9, 8, 20, 0, 1, 2, kMenuDrive,
       &s.drive1, {}},
      {"Second indexing drive", 0, 'S', -38, -15, 11, 21, 0, 8, 10, 9, 21, 0, 1, 2, kMenuDrive,
       &s.drive2, {}},
      {"LaBeling drive", 0, 'B', -38, -15, 12, 14, 0, 9, 11, 10, 22, 2, 1, 2, kMenuDrive,
       &s.label_drive, {}},
      {"Indexing sTarts from", 0, 'T', -38, -15, 13, 20, 0, 10, 12, 11, 23, 10, 1, 54, kMenuText,
       &s.start_dir, {}},
      {"Auto-category strinG", 0, 'G', -38, -15, 14, 20, 0, 11, 12, 12, 12, 19, 1, 25, kMenuText,
       &s.auto_category_text, {}},
      {"Ask before replacing", 0, 'A', -1, 34, 3, 20, 0, 13, 14, 1, 13, 0, 1, 3, kMenuYesNo,
       &s.ask_replace, {}},
      {"Auto-Comment", 0, 'C', -1, 34, 4, 12, 0, 13, 15, 2, 14, 5, 1, 3, kMenuYesNo,
       &s.auto_comment, {}},
      {"AUto-category", 0, 'U', -1, 34, 5, 13, 0, 14, 16, 3, 15, 1, 1, 3, kMenuYesNo,
       &s.auto_category, {}},
      {"Make .ID entries", 0, 'M', -1, 34, 6, 16, 0, 15, 17, 4, 16, 0, 1, 3, kMenuYesNo,
       &s.make_id_entries, {}},
      {"DummY entries include subdir tree", 0, 'Y', -1, 34, 7, 33, 0, 16, 18, 5, 17, 4, 1, 3,
       kMenuYesNo, &s.dummy_subdirs, {}},
      {"Query archive extraction", 0, 'Q', -1, 34, 8, 24, 0, 17, 19, 6, 18, 0, 1, 3, kMenuYesNo,
       &s.ask_extract, {}},
      {"Index Hidden files", 0, 'H', -1, 34, 9, 18, 0, 18, 20, 7, 19, 6, 1, 3, kMenuYesNo,
       &s.index_hidden, {}},
      {"Ignore bacKed up files", 0, 'K', -1, 34, 10, 22, 0, 19, 21, 8, 20, 10, 1, 3, kMenuYesNo,
       &s.ignore_backed_up, {}},
      {"Extract archive comments", 1, 'E', -1, 34, 11, 24, 0, 20, 22, 9, 21, 0, 1, 3, kMenuYesNo,
       &s.extract_comments, {}},
  };
}

std::vector<MenuItem> main_menu(MenuItem* indexing, MenuItem* listing, MenuItem* config) {
  return {
      {"Dirvault Main Menu", 0, 0, -9, 0, 1, 18, 3, -36, 0, 36, 16, 0, 0, 0, kMenuLabel, {}, {}},
      {"Major functions", 0, 0, -34, 0, 3, 15, 0, 0, 0, 0, 0, 0, 0, 0, kMenuLabel, {}, {}},
      {"Add or label disks", 0, 'A', -32, 0, 4, 18, 0, 1, 3, 2, 14, 0, 1, 0, kMenuSubmenu,
       indexing, {}},
      {"^F quick find", 0, kCtrlF, -32, 0, 5, 13, 0, 2, 4, 3, 15, 0, 2, 0, kMenuCommand, 8, 1},
      {"Print and other output menu", 0, 'P', -32, 0, 6, 27, 0, 3, 5, 4, 16, 0, 1, 0, kMenuSubmenu,
       listing, {}},
      {"Write database to disk", 0, 'W', -32, 0, 7, 22, 0, 4, 6, 5, 17, 0, 1, 0, kMenuCommand, 18, {}},
      {"Display statistics", 0, 'D', -32, 0, 8, 18, 0, 5, 7, 6, 18, 0, 1, 0, kMenuCommand, 22, {}},
      {"^D - list directory", 0, kCtrlD, -32, 0, 9, 19, 0, 6, 8, 7, 19, 0, 2, 0, kMenuCommand, 13, {}},
      {"ABout Dirvault", 0, 'B', -32, 0, 10, 14, 0, 7, 10, 8, 20, 1, 1, 0, kMenuCommand, 1, {}},
      {"Configuration", 0, 0, -34, 0, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0, kMenuLabel, {}, {}},
      {"Get or merge database", 0, 'G', -32, 0, 13, 21, 0, 8, 11, 10, 22, 0, 1, 0, kMenuCommand,
       10, 0},
      {"^G get database and CNF file", 0, kCtrlG, -32, 0, 14, 28, 0, 10, 12, 11, 23, 0, 2, 0,
       kMenuCommand, 10, 1},
      {"Change cOnfiguration info", 0, 'O', -32, 0, 15, 25, 0, 11, 12, 12, 24, 8, 1, 0,
       kMenuSubmenu, config, {}},
      {"Database maintenance", 0, 0, 4, 0, 3, 20, 0, 0, 0, 0, 0, 0, 0, 0, kMenuLabel, {}, {}},
      {"Add/modify Comments", 0, 'C', 6, 0, 4, 19, 0, 13, 15, 2, 14, 11, 1, 0, kMenuCommand, 2, 0},
      {"Import comments", 0, 'I', 6, 0, 5, 15, 0, 14, 16, 3, 15, 0, 1, 0, kMenuCommand, 27, {}},
      {"ReName a disk in database", 0, 'N', 6, 0, 6, 25, 0, 15, 17, 4, 16, 2, 1, 0, kMenuCommand,
       21, 1},
      {"^N rename with mixed case", 0, kCtrlN, 6, 0, 7, 25, 0, 16, 18, 5, 17, 0, 2, 0,
       kMenuCommand, 21, 0},
      {"Remove disks", 0, 'R', 6, 0, 8, 12, 0, 17, 19, 6, 18, 0, 1, 0, kMenuCommand, 20, {}},
      {"^R remove all disks", 0, kCtrlR, 6, 0, 9, 19, 0, 18, 20, 7, 19, 0, 2, 0, kMenuCommand, 19, {}},
      {"Purge duplicate Volumes", 0, 'V', 6, 0, 10, 23, 0, 19, 22, 8, 20, 16, 1, 0, kMenuCommand,
       16, {}},
      {"Terminate/suspend", 0, 0, 4, 0, 12, 17, 0, 0, 0, 0, 0, 0, 0, 0, kMenuLabel, {}, {}},
      {"Push to DOS", 0, 'S', 6, 0, 13, 11, 0, 20, 23, 10, 22, 10, 1, 0, kMenuCommand, 6, {}},
      {"Quit", 0, 'Q', 6, 0, 14, 4, 0, 22, 24, 11, 23, 0, 1, 0, kMenuCommand, 7, 0},
      {"^Q quick quit", 1, kCtrlQ, 6, 0, 15, 13, 0, 23, 24, 12, 24, 0, 2, 0, kMenuCommand, 7, 1},
  };
}

// clang-format on

}  // namespace

MenuItem* MenuTables::add(std::vector<MenuItem> items) {
  if (items.empty()) items.push_back(MenuItem{});
  for (auto& item : items) item.last = 0;
  items.back().last = 1;
  menus.push_back(std::move(items));
  return menus.back().data();
}

MenuItem* MenuTables::find(std::string_view title) {
  for (auto& menu : menus)
    if (menu[0].text != nullptr && title == menu[0].text) return menu.data();
  return nullptr;
}

MenuTables& menu_tables(Context& ctx) {
  if (!ctx.menus) {
    auto tables = std::make_shared<MenuTables>();
    MenuTables& t = *tables;
    t.primary_config = build_config_menus(ctx, t);
    t.listing = t.add(listing_menu(t.primary_config));
    t.indexing = t.add(indexing_menu(ctx, t.primary_config));
    t.main = t.add(main_menu(t.indexing, t.listing, t.primary_config));
    ctx.menus = std::move(tables);
  }
  return *ctx.menus;
}

std::vector<MenuItem*> all_menus(Context& ctx) {
  std::vector<MenuItem*> headers;
  for (auto& menu : menu_tables(ctx).menus) headers.push_back(menu.data());
  return headers;
}

}  // namespace dv
