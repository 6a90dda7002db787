// The twelve configuration menus. Each table gives the layout, hot keys,
// kinds and commands of its items; the settings behind the items (and their
// choice texts and maxima) are attached from the configuration item table,
// so a setting is named in one place only.
#include "menus/config_menus.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "config/config_items.h"
#include "config/extended_file.h"
#include "menus/menu_rows.h"

namespace dv {
namespace {

using M = ConfigMenu;

using namespace rows;

// Attaches each setting item to the setting the configuration item table
// names for (menu, item number).
MenuItem* add(Context& ctx, MenuTables& tables, M menu, std::vector<MenuItem> items) {
  // Counting starts at 1 because element 0 is the header. The position in the vector is the item
  // number the configuration table is asked for, so inserting, removing or moving an item here
  // shifts the settings of the items after it unless that table is changed too.
  for (size_t n = 1; n < items.size(); ++n) {
    const ConfigItem* c = config_item_for(menu, static_cast<int>(n));
    // Items without a setting, such as labels, submenus and commands, keep the values they were
    // built with. They still use up a number.
    if (!c) continue;
    MenuItem& m = items[n];
    ValueRef ref = c->ref(ctx);
    // A choice item needs two things: its texts go into `value` and the setting itself into
    // `extra`. For the other kinds `value` is the setting, and `extra` is the upper limit where
    // the kind has one.
    if (m.kind == kMenuChoice) {
      m.value = c->choices;
      m.extra = ref;
    } else {
      m.value = ref;
      if (m.kind == kMenuNumberMax) m.extra = static_cast<long>(c->max);
    }
  }
  // The tables take over the vector, and the pointer they return is what a parent menu stores in
  // its submenu item.
  return tables.add(std::move(items));
}

// The menus pick their titles by position, and lookups by title use the same strings, so a new
// title belongs at the end and the order must stay.
constexpr const char* kTitles[] = {
    "Primary Configuration Menu",
    "Printer configuration menu",
    "Postscript Printer Setup",
    "Database size limits",
    "Indexing configuration menu",
    "Archive file extraction configuration menu",
    "Graphics file extraction configuration menu",
    "Screen, keyboard and miscellaneous configuration",
    "Video board configuration",
    "Default Sorting and Selection Options",
    "Output fields configuration menu",
    "Output format configuration menu",
    // The extended edition's only.
    "Today's archive formats",
};

constexpr MenuKind kYes = kMenuYesNo, kNum = kMenuNumber, kChoice = kMenuChoice;
// Modes of apply_size_limits run by the size-limit items.
constexpr int kCheckLimits = 5, kAllocateAndShow = 6;

constexpr const char* kToPrimary = "Return to primary configuration menu";
constexpr const char* kToPrevious = "Return to previous menu";
constexpr const char* kToIndexing = "Return to indexing configuration menu";

// The extended edition's settings shown in one place, as menu rows in a
// column (rows and links are set where they are placed).
std::vector<MenuItem> extended_rows(Context& ctx, ExtPlace place, int col, int value_col) {
  constexpr int kMebibytesWidth = 10;  // up to the largest count, 2^30 MiB
  // Row 0 and the empty links are placeholders: with_rows or todays_archives_menu must fill them
  // before the rows can be used in a menu.
  std::vector<MenuItem> out;
  for (const ExtSetting& r : extended_setting_rows()) {
    if (r.place != place) continue;
    const std::string_view text = r.text;
    const int len = static_cast<int>(text.size());
    // The highlighted letter is the first exact match of the hot key, case included, so the text
    // must contain it as a capital. In "Ask before eXtracting archive info", for example, 'X' is
    // found at offset 12, past the small letters.
    const int hl = static_cast<int>(text.find(r.hot_key));
    // Flags become yes/no items; the other settings are byte counts shown in mebibytes. The limit
    // is shifted right by 20 bits to be in the same unit, as one mebibyte is 2^20 bytes.
    if (r.kind == ExtKind::kFlag)
      out.push_back(item(r.text, r.hot_key, kYes, {0, col, value_col, len, hl, 1, 3}, {},
                         r.flag(ctx.set.extended)));
    else
      out.push_back(item(
          r.text, r.hot_key, kMenuNumberMax, {0, col, value_col, len, hl, 1, kMebibytesWidth}, {},
          ValueRef::mebibytes(r.bytes(ctx.set.extended)), static_cast<long>(kMaxExtBytes >> 20)));
  }
  return out;
}

// Puts `extra` after the items of a menu whose last element is its return
// item: on the rows under them, the return item two rows below and the box
// one further. What led down to the return item leads to the first of
// them; they keep the item numbers of the menu as they were.
std::vector<MenuItem> with_rows(std::vector<MenuItem> menu, std::vector<MenuItem> extra) {
  // Without this exit the links changed below would lead to an item that does not exist. The
  // standard edition takes it, since it has no rows to add.
  if (extra.empty()) return menu;
  const int back = static_cast<int>(menu.size()) - 1;
  // The lowest row is searched for rather than taken from the last item, because the items may
  // stand in two columns.
  int row = 0;
  for (int i = 1; i < back; ++i) row = std::max<int>(row, menu[static_cast<size_t>(i)].row);
  // More than one item can lead down to the return item. In the archive menu LZH (6) and ZOO (12)
  // both have 13 as their down link, and both get 14 here.
  for (int i = 1; i < back; ++i)
    if (menu[static_cast<size_t>(i)].down == back)
      menu[static_cast<size_t>(i)].down = static_cast<int8_t>(back + 1);
  // The first added row goes back up to where the return item went, which in the archive menu is
  // item 6, also for a user who came down the right column from item 12.
  int up = menu[static_cast<size_t>(back)].up;
  for (size_t k = 0; k < extra.size(); ++k) {
    MenuItem& m = extra[k];
    // The new items are stored behind the return item although they are shown above it. Its number
    // and those before it therefore stay as the configuration item table knows them, and screen
    // order is carried by the rows and links alone. In the archive menu the return item stays 13
    // and the added one is 14.
    const int self = back + 1 + static_cast<int>(k);
    m.row = static_cast<uint8_t>(++row);
    m.up = static_cast<int8_t>(up);
    // The last added row leads down to the return item, which closes the chain.
    m.down = static_cast<int8_t>(k + 1 < extra.size() ? self + 1 : back);
    // Left and right lead to the row itself, since the added rows form one column.
    m.left = m.right = static_cast<int8_t>(self);
    up = self;
  }
  MenuItem& r = menu[static_cast<size_t>(back)];
  // `up` and `row` now describe the last added row. For the archive menu with one row added, that
  // row is 9, the return item moves from 10 to 11 and the bottom of the box from 11 to 12.
  r.up = static_cast<int8_t>(up);
  r.row = static_cast<uint8_t>(row + 2);
  // In the header element, `right` holds the bottom row of the box, not a link to an item.
  menu[0].right = static_cast<int8_t>(row + 3);
  menu.insert(menu.end(), extra.begin(), extra.end());
  return menu;
}

// The extended edition's rows for a standard menu, in a column at `col`
// with the values at `value_col`; none in the standard edition.
std::vector<MenuItem> edition_rows(Context& ctx, ExtPlace place, int col, int value_col) {
  // The edition is read while the menus are built, so ctx.prog.extended must be set before
  // build_config_menus runs.
  return ctx.prog.extended ? extended_rows(ctx, place, col, value_col) : std::vector<MenuItem>{};
}

// The extended edition's archive rows, a menu of their own under the
// archive extraction menu.
MenuItem* todays_archives_menu(Context& ctx, MenuTables& t) {
  constexpr int kCol = -23, kValueCol = 9;
  std::vector<MenuItem> items = extended_rows(ctx, ExtPlace::kArchives, kCol, kValueCol);
  const int n = static_cast<int>(items.size());
  for (int i = 0; i < n; ++i) {
    MenuItem& m = items[static_cast<size_t>(i)];
    // Item i + 1 stands on row 3 + i. The first item's up link is itself (max(0, 1) is 1), and the
    // last one's down link is n + 1, the number of the return item.
    m.row = static_cast<uint8_t>(3 + i);
    m.up = static_cast<int8_t>(std::max(i, 1));
    m.down = static_cast<int8_t>(i + 2);
    m.left = m.right = static_cast<int8_t>(i + 1);
  }
  const char* title = kTitles[12];
  // Columns count from the middle of the screen, so a title starts at minus half its length: 23
  // characters give -11. With five rows, for example, they take rows 3 to 7, row 8 stays blank,
  // the return item is on row 9 and the box ends on row 10.
  std::vector<MenuItem> menu = {
      header(title, -static_cast<int>(std::strlen(title)) / 2, n + 1, -25, 25, n + 5)};
  menu.insert(menu.end(), items.begin(), items.end());
  menu.push_back(back("Return to archive file extraction menu", n + 4, kCol, n, n + 1));
  // Goes straight to the tables: the rows from extended_rows already carry their settings and
  // limits, so there is nothing for add() to attach.
  return t.add(std::move(menu));
}

// The numbers in the first braces are row, column, value column, text length, offset of the
// highlighted letter, and last the value's width; the second braces hold the up, down, left and
// right links. "Use Postscript printer" is 22 characters long with its P at offset 4. Changing a
// text means counting both again. A link to the item itself, as in the first item's up, stops the
// movement there.
MenuItem* postscript_menu(Context& ctx, MenuTables& t) {
  return add(
      ctx, t, M::kPostscript,
      {
          header(kTitles[2], -12, 6, -20, 20, 10),
          item("Use Postscript printer", 'P', kYes, {3, -18, 16, 22, 4, 1, 3}, {1, 2, 1, 1}),
          item("Disk output also postscript", 'D', kYes, {4, -18, 16, 27, 0, 1, 3}, {1, 3, 2, 2}),
          item("Landscape output", 'L', kYes, {5, -18, 16, 16, 0, 1, 3}, {2, 4, 3, 3}),
          item("Font Size (points)", 'S', kNum, {6, -18, 16, 18, 5, 1, 3}, {3, 5, 4, 4}),
          item("Extra line spacing (points)", 'E', kNum, {7, -18, 16, 27, 0, 1, 3}, {4, 6, 5, 5}),
          back(kToPrevious, 9, -18, 5, 6),
      });
}

// The PostScript menu must be built first, as its pointer is stored in item 9. The highlighted
// letters differ within a menu: P belongs to "Pause at page breaks", so the port name uses N and
// the PostScript setup O.
MenuItem* printer_menu(Context& ctx, MenuTables& t, MenuItem* postscript) {
  return add(ctx, t, M::kPrinter,
             {
                 header(kTitles[1], -13, 10, -22, 22, 15),
                 item("Paper Width excluding right margin", 'W', kNum, {3, -20, 18, 34, 6, 1, 3},
                      {1, 2, 1, 1}),
                 item("Paper Length", 'L', kNum, {4, -20, 18, 12, 6, 1, 3}, {1, 3, 2, 2}),
                 item("Left Margin", 'M', kNum, {5, -20, 18, 11, 5, 1, 3}, {2, 4, 3, 3}),
                 item("Top margin", 'T', kNum, {6, -20, 18, 10, 0, 1, 3}, {3, 5, 4, 4}),
                 item("Bottom margin", 'B', kNum, {7, -20, 18, 13, 0, 1, 3}, {4, 6, 5, 5}),
                 item("Use Form feeds", 'F', kYes, {8, -20, 18, 14, 4, 1, 3}, {5, 7, 6, 6}),
                 item("Pause at page breaks", 'P', kYes, {9, -20, 18, 20, 0, 1, 3}, {6, 8, 7, 7}),
                 item("Printer port Name", 'N', kChoice, {10, -20, 17, 17, 13, 1, 4}, {7, 9, 8, 8}),
                 submenu("POstscript printer setup", 'O', 12, -20, 1, {8, 10, 9, 9}, postscript),
                 back(kToPrimary, 14, -20, 9, 10),
             });
}

// The extended edition's tables grow with the catalogue: of the size
// limits only the longest comment and category are left to set.
MenuItem* growing_size_menu(Context& ctx, MenuTables& t) {
  // Finds the setting by name, because the item numbers here do not match the standard menu: the
  // comment length is item 3 here and item 5 there. The name must be in the configuration item
  // table, as the result is used unchecked.
  auto limit = [&](const char* text, int key, Layout at, Links to, const char* setting) {
    const ConfigItem* c = config_item(setting);
    return item(text, key, kMenuNumberMax, at, to, c->ref(ctx), static_cast<long>(c->max));
  };
  // Not passed through add(), which would look these items up by the numbers of the standard size
  // menu and attach the wrong settings. The two labels take numbers 1 and 2, so the first item
  // that can be chosen is 3 and its up link is itself.
  return t.add({
      header(kTitles[3], -10, 5, -22, 22, 10),
      label("The tables grow as the catalogue does,", 3, -20, 38),
      label("as far as memory goes.", 4, -20, 22),
      limit("Longest allowed Comment", 'C', {6, -20, 17, 23, 16, 1, 4}, {3, 4, 3, 3},
            "max_comment_len"),
      limit("Longest allowed category", 'L', {7, -20, 19, 24, 0, 1, 2}, {3, 5, 4, 4},
            "max_category_len"),
      back(kToPrimary, 9, -20, 4, 5, kCmdSizeLimits, kCheckLimits),
  });
}

MenuItem* size_menu(Context& ctx, MenuTables& t) {
  constexpr MenuKind kWide = kMenuNumberWide, kMax = kMenuNumberMax;
  // Both forms carry the same title, so size_limits_menu finds whichever one was built.
  if (ctx.prog.extended) return growing_size_menu(ctx, t);
  // The allocate command takes number 4, which makes the comment and category lengths items 5 and
  // 6 for the configuration item table. Leaving by the return item runs apply_size_limits in its
  // checking mode.
  return add(
      ctx, t, M::kSizeLimits,
      {
          header(kTitles[3], -10, 7, -22, 22, 13),
          item("Maximum number of Files", 'F', kWide, {3, -20, 15, 23, 18, 1, 6}, {1, 2, 1, 1}),
          item("Maximum number of Subdirectories", 'S', kWide, {4, -20, 15, 32, 18, 1, 6},
               {1, 3, 2, 2}),
          item("Maximum number of Disks", 'D', kWide, {5, -20, 15, 23, 18, 1, 6}, {2, 4, 3, 3}),
          command("Allocate Memory and display status", 'M', 7, -20, 9, {3, 5, 4, 4},
                  kCmdSizeLimits, kAllocateAndShow),
          item("Longest allowed Comment", 'C', kMax, {9, -20, 17, 23, 16, 1, 4}, {4, 6, 5, 5}),
          item("Longest allowed category", 'L', kMax, {10, -20, 19, 24, 0, 1, 2}, {5, 7, 6, 6}),
          back(kToPrimary, 12, -20, 6, 7, kCmdSizeLimits, kCheckLimits),
      });
}

MenuItem* archive_menu(Context& ctx, MenuTables& t) {
  std::vector<MenuItem> todays;
  // The submenu item is created with row 0 and no links, which with_rows then fills in. In the
  // standard edition the vector stays empty and the menu keeps its plain layout.
  if (ctx.prog.extended)
    todays.push_back(submenu(kTitles[12], 'T', 0, -19, 0, {}, todays_archives_menu(ctx, t)));
  // Two columns on rows 3 to 8: items 1 to 6 on the left, 7 to 12 on the right. Left and right
  // links join the items of one row, so ARC (1) leads right to LZS (7) and LZS leads back to 1.
  // Both columns end at the return item, whose up link goes to the left one.
  return add(ctx, t, M::kArchive,
             with_rows(
                 {
                     header(kTitles[5], -21, 13, -28, 28, 11),
                     item("ARC", 'C', kChoice, {3, -19, -11, 3, 2, 1, 13}, {1, 2, 1, 7}),
                     item("ARJ", 'J', kChoice, {4, -19, -11, 3, 2, 1, 13}, {1, 3, 2, 8}),
                     item("ARK", 'A', kChoice, {5, -19, -11, 3, 0, 1, 13}, {2, 4, 3, 9}),
                     item("HYP", 'Y', kYes, {6, -19, -11, 3, 1, 1, 13}, {3, 5, 4, 10}),
                     item("LBR", 'L', kYes, {7, -19, -11, 3, 0, 1, 13}, {4, 6, 5, 11}),
                     item("LZH", 'H', kYes, {8, -19, -11, 3, 2, 1, 13}, {5, 13, 6, 12}),
                     item("LZS", 'S', kYes, {3, 4, 11, 3, 2, 1, 13}, {7, 8, 1, 7}),
                     item("PAK", 'P', kChoice, {4, 4, 11, 3, 0, 1, 13}, {7, 9, 2, 8}),
                     item("PKA", 'K', kChoice, {5, 4, 11, 3, 1, 1, 13}, {8, 10, 3, 9}),
                     item("SDN", 'D', kChoice, {6, 4, 11, 3, 1, 1, 13}, {9, 11, 4, 10}),
                     item("ZIP", 'Z', kChoice, {7, 4, 11, 3, 0, 1, 13}, {10, 12, 5, 11}),
                     item("ZOO", 'O', kChoice, {8, 4, 11, 3, 1, 1, 13}, {11, 13, 6, 12}),
                     back(kToIndexing, 10, -21, 6, 13),
                 },
                 todays));
}

// The return item is number 5, so added rows are numbered from 6 and start on row 7, under TIF.
// They use the same column and value column as the four formats to stay aligned with them.
MenuItem* graphics_menu(Context& ctx, MenuTables& t) {
  return add(ctx, t, M::kGraphics,
             with_rows(
                 {
                     header(kTitles[6], -21, 5, -25, 25, 9),
                     item("BMP", 'B', kYes, {3, -17, 17, 3, 0, 1, 13}, {1, 2, 1, 1}),
                     item("GIF", 'G', kYes, {4, -17, 17, 3, 0, 1, 13}, {1, 3, 2, 2}),
                     item("PCX", 'P', kYes, {5, -17, 17, 3, 0, 1, 13}, {2, 4, 3, 3}),
                     item("TIF", 'T', kYes, {6, -17, 17, 3, 0, 1, 13}, {3, 5, 4, 4}),
                     back(kToIndexing, 8, -21, 4, 5),
                 },
                 edition_rows(ctx, ExtPlace::kGraphics, -17, 17)));
}

// Added rows are numbered from 13 and start on row 15, directly under the two submenus, and the
// return item moves down below them. The archive and graphics menus must exist before this one,
// since their pointers are stored in items 10 and 11.
MenuItem* indexing_menu(Context& ctx, MenuTables& t, MenuItem* archive, MenuItem* graphics) {
  return add(
      ctx, t, M::kIndexing,
      with_rows(
          {
              header(kTitles[4], -13, 12, -32, 32, 17),
              item("Indexing drive number 1", '1', kMenuDrive, {3, -28, 28, 23, 22, 1, 2},
                   {1, 2, 1, 1}),
              item("Indexing drive number 2", '2', kMenuDrive, {4, -28, 28, 23, 22, 1, 2},
                   {1, 3, 2, 2}),
              item("Make .ID entries (allows disk/subdir comments)", 'D', kYes,
                   {5, -28, 26, 46, 7, 1, 3}, {2, 4, 3, 3}),
              item("Ask Before replacing", 'B', kYes, {6, -28, 26, 20, 4, 1, 3}, {3, 5, 4, 4}),
              item("Auto coMment after disk indexed", 'M', kYes, {7, -28, 26, 31, 7, 1, 3},
                   {4, 6, 5, 5}),
              item("Auto caTegory for all files", 'T', kYes, {8, -28, 26, 27, 7, 1, 3},
                   {5, 7, 6, 6}),
              item("Ask before eXtracting archive info", 'X', kYes, {9, -28, 26, 34, 12, 1, 3},
                   {6, 8, 7, 7}),
              item("Extract comments from archive files", 'E', kYes, {10, -28, 26, 35, 0, 1, 3},
                   {7, 9, 8, 8}),
              item("Auto cateGory string", 'G', kMenuText, {11, -28, 2, 20, 9, 1, 25},
                   {8, 10, 9, 9}),
              submenu("File extensions for Archive information extraction", 'A', 13, -28, 20,
                      {9, 11, 10, 10}, archive),
              submenu("File extensions for graPhics information extraction", 'P', 14, -28, 23,
                      {10, 12, 11, 11}, graphics),
              back(kToPrimary, 16, -28, 11, 12),
          },
          edition_rows(ctx, ExtPlace::kIndexing, -28, 26)));
}

// The warning label is item 5 but cannot be chosen, so the links step over it: item 4 leads down
// to 6, and 6 leads up to 4. The return item runs kCmdApplyDisplay, whose handler applies the
// chosen writing method; until then a change to item 1 is just stored.
MenuItem* video_menu(Context& ctx, MenuTables& t) {
  return add(
      ctx, t, M::kVideo,
      {
          header(kTitles[8], -12, 13, -35, 35, 19),
          item("Screen writing method (changes only on menu exit)", 'S', kChoice,
               {3, -33, 25, 49, 0, 1, 4}, {1, 2, 1, 1}),
          item("Use DOS calls for prompts (for screen readers)", 'D', kYes,
               {4, -33, 25, 46, 4, 1, 3}, {1, 3, 2, 2}),
          item("Suppress snoW on CGA", 'W', kYes, {5, -33, 25, 20, 12, 1, 3}, {2, 4, 3, 3}),
          item("Raw Mode screen output", 'M', kYes, {6, -33, 25, 22, 4, 1, 3}, {3, 6, 4, 4}),
          label("Please read the documentation before changing following parameters", 8, -33, 66),
          item("Use BIOS call to set screen size", 'U', kYes, {10, -33, 25, 32, 0, 1, 3},
               {4, 7, 6, 6}),
          item("AX value for BIOS call", 'A', kNum, {11, -33, 23, 22, 0, 1, 5}, {6, 8, 7, 7}),
          item("BX value for BIOS call", 'B', kNum, {12, -33, 23, 22, 0, 1, 5}, {7, 9, 8, 8}),
          item("Screen wIdth", 'I', kNum, {13, -33, 23, 12, 8, 1, 5}, {8, 10, 9, 9}),
          item("Screen Height", 'H', kNum, {14, -33, 23, 13, 7, 1, 5}, {9, 11, 10, 10}),
          item("AX value for BIOS call on exit or push-to-DOS", 'X', kNum,
               {15, -33, 23, 45, 1, 1, 5}, {10, 12, 11, 11}),
          item("BX Value for BIOS call on exit or push-to-DOS", 'V', kNum,
               {16, -33, 23, 45, 3, 1, 5}, {11, 13, 12, 12}),
          // Leaving applies the screen settings with the method chosen here.
          back("Return to previous configuration menu", 18, -33, 12, 13, kCmdApplyDisplay, 0),
      });
}

// The colour command is item 12 and the video submenu item 13, both below the settings, so the
// numbers of the settings above run on without a gap. The rows start at 4 here, and the return
// item still sits one row above the bottom of the box.
MenuItem* screen_menu(Context& ctx, MenuTables& t, MenuItem* video) {
  return add(
      ctx, t, M::kScreen,
      {
          header(kTitles[7], -24, 14, -28, 28, 20),
          item("MaNual cursor motion in menus", 'N', kYes, {4, -26, 24, 29, 2, 1, 3}, {1, 2, 1, 1}),
          item("Function key layout matching IBM", 'F', kYes, {5, -26, 24, 32, 0, 1, 3},
               {1, 3, 2, 2}),
          item("Use BIOS to read Keyboard", 'K', kYes, {6, -26, 24, 25, 17, 1, 3}, {2, 4, 3, 3}),
          item("Inverted meaning for PgUp/PgDn", 'I', kYes, {7, -26, 24, 30, 0, 1, 3},
               {3, 5, 4, 4}),
          item("Create .BAK files", 'B', kYes, {8, -26, 24, 17, 8, 1, 3}, {4, 6, 5, 5}),
          item("Enable Alarm sound", 'A', kMenuYesNoInv, {9, -26, 24, 18, 7, 1, 3}, {5, 7, 6, 6}),
          item("Change Prompt in DOS shell", 'P', kYes, {10, -26, 24, 26, 7, 1, 3}, {6, 8, 7, 7}),
          item("Strip High-bit when viewing files", 'H', kYes, {11, -26, 24, 33, 6, 1, 3},
               {7, 9, 8, 8}),
          item("Use color", 'U', kYes, {12, -26, 24, 9, 0, 1, 3}, {8, 10, 9, 9}),
          item("Use Mouse", 'M', kYes, {13, -26, 24, 9, 4, 1, 3}, {9, 11, 10, 10}),
          item("Mouse Sensitivity", 'S', kNum, {14, -26, 24, 17, 6, 1, 3}, {10, 12, 11, 11}),
          command("Set Colors", 'C', 16, -26, 4, {11, 13, 12, 12}, kCmdColours),
          submenu("Video board configuration", 'V', 17, -26, 0, {12, 14, 13, 13}, video),
          back(kToPrimary, 19, -26, 13, 14),
      });
}

// The values start at column -8, close to the texts, because they are 32 wide: they end at column
// 23, inside the box edge at 25.
MenuItem* sorting_menu(Context& ctx, MenuTables& t) {
  return add(ctx, t, M::kSorting,
             {
                 header(kTitles[9], -18, 3, -25, 25, 7),
                 item("Selection list", 'S', kMenuText, {3, -23, -8, 14, 0, 1, 32}, {1, 2, 1, 1}),
                 item("Sort Keys", 'K', kMenuText, {4, -23, -8, 9, 5, 1, 32}, {1, 3, 2, 2}),
                 back(kToPrevious, 6, -23, 2, 3),
             });
}

// The label is item 1, so the choices start at 2: items 2 to 6 on the left, 7 to 11 on the right,
// joined row by row through the left and right links. Both columns lead down to the return item,
// 12, which leads back up to 6.
MenuItem* fields_menu(Context& ctx, MenuTables& t) {
  return add(ctx, t, M::kFields,
             {
                 header(kTitles[10], -16, 12, -28, 28, 12),
                 label("Print File name and extension plus", 3, -26, 34),
                 item("DuPlicate flag", 'P', kYes, {5, -21, -6, 14, 2, 1, 1}, {2, 3, 2, 7}),
                 item("Size", 'S', kYes, {6, -21, -6, 4, 0, 1, 1}, {2, 4, 3, 8}),
                 item("Date", 'D', kYes, {7, -21, -6, 4, 0, 1, 1}, {3, 5, 4, 9}),
                 item("Time", 'T', kYes, {8, -21, -6, 4, 0, 1, 1}, {4, 6, 5, 10}),
                 item("SEconds", 'E', kYes, {9, -21, -6, 7, 1, 1, 1}, {5, 12, 6, 11}),
                 item("Volume", 'V', kYes, {5, 1, 19, 6, 0, 1, 1}, {7, 8, 2, 7}),
                 item("SuBdirectory", 'B', kYes, {6, 1, 19, 12, 2, 1, 1}, {7, 9, 3, 8}),
                 item("Archive file name", 'A', kYes, {7, 1, 19, 17, 0, 1, 1}, {8, 10, 4, 9}),
                 item("Comment", 'C', kYes, {8, 1, 19, 7, 0, 1, 1}, {9, 11, 5, 10}),
                 item("CateGory", 'G', kYes, {9, 1, 19, 8, 4, 1, 1}, {10, 12, 6, 11}),
                 back(kToPrimary, 11, -26, 6, 12),
             });
}

// The label about zero widths is item 7, and the links of items 6 and 8 pass over it. The two kMax
// items get their upper limits from the configuration item table through add(); the kNum items are
// given none there.
MenuItem* format_menu(Context& ctx, MenuTables& t) {
  constexpr MenuKind kMax = kMenuNumberMax;
  return add(
      ctx, t, M::kFormat,
      {
          header(kTitles[11], -16, 15, -31, 31, 22),
          item("Number of Blank lines between headers", 'B', kNum, {3, -29, 23, 37, 10, 1, 3},
               {1, 2, 1, 1}),
          item("Number of blank lines after Headers", 'H', kNum, {4, -29, 23, 35, 28, 1, 3},
               {1, 3, 2, 2}),
          item("File name style", 'F', kChoice, {6, -29, 21, 15, 0, 1, 9}, {2, 4, 3, 3}),
          item("Date style", 'D', kChoice, {7, -29, 21, 10, 0, 1, 9}, {3, 5, 4, 4}),
          item("Archive file delImiter", 'I', kChoice, {8, -29, 22, 22, 16, 1, 5}, {4, 6, 5, 5}),
          item("DeliMiter around first of comment/category", 'M', kChoice,
               {9, -29, 22, 42, 4, 1, 5}, {5, 8, 6, 6}),
          label("Enter 0 width to use variable field size", 11, -29, 40),
          item("Field width for Subdirectories", 'S', kNum, {12, -26, 24, 30, 16, 1, 2},
               {6, 9, 8, 8}),
          item("Field width for Archive name", 'A', kNum, {13, -26, 24, 28, 16, 1, 2},
               {8, 10, 9, 9}),
          item("Field width for Comment or category", 'C', kNum, {14, -26, 24, 35, 16, 1, 2},
               {9, 11, 10, 10}),
          item("Print comments bEfore categories", 'E', kYes, {16, -29, 23, 32, 16, 1, 1},
               {10, 12, 11, 11}),
          item("Always start New line for comment/category info", 'N', kYes,
               {17, -29, 23, 47, 13, 1, 1}, {11, 13, 12, 12}),
          item("MaX wrapped print lines per file", 'X', kMax, {18, -29, 24, 32, 2, 1, 2},
               {12, 14, 13, 13}),
          item("Indentation for Wrapped lines", 'W', kMax, {19, -29, 23, 29, 16, 1, 3},
               {13, 15, 14, 14}),
          // Leaving applies the date style.
          back(kToPrimary, 21, -29, 14, 15, kCmdDateStyle, 0),
      });
}

}  // namespace

// Builds from the inside out, because a submenu item stores the pointer of a finished menu. The
// archive and graphics menus are arguments of one call, so C++ does not fix which is built first,
// and nothing may depend on their order in the tables.
MenuItem* build_config_menus(Context& ctx, MenuTables& t) {
  MenuItem* printer = printer_menu(ctx, t, postscript_menu(ctx, t));
  MenuItem* size = size_menu(ctx, t);
  MenuItem* indexing = indexing_menu(ctx, t, archive_menu(ctx, t), graphics_menu(ctx, t));
  MenuItem* screen = screen_menu(ctx, t, video_menu(ctx, t));
  MenuItem* sorting = sorting_menu(ctx, t);
  MenuItem* fields = fields_menu(ctx, t);
  MenuItem* format = format_menu(ctx, t);
  // The return item runs the size limit check here too, so it takes place on leaving by that item
  // even if the size menu was not opened, for instance after a configuration file was loaded with
  // item 10.
  return add(
      ctx, t, M::kPrimary,
      {
          header(kTitles[0], -13, 12, -18, 19, 17),
          submenu("Printer configuration", 'P', 3, -16, 0, {1, 2, 1, 1}, printer),
          submenu("SiZe limits", 'Z', 4, -16, 2, {1, 3, 2, 2}, size),
          submenu("Indexing options", 'I', 5, -16, 0, {2, 4, 3, 3}, indexing),
          submenu("Screen, keyboard and Miscellaneous", 'M', 6, -16, 21, {3, 5, 4, 4}, screen),
          submenu("Default sorting/selection options", 'D', 7, -16, 0, {4, 6, 5, 5}, sorting),
          command("Keyboard macros", 'K', 8, -16, 0, {5, 7, 6, 6}, kCmdMacros, 1),
          item("Configured Exception list", 'E', kMenuSpecList, {9, -16, 0, 25, 11, 1, 0},
               {6, 8, 7, 7}),
          submenu("Which fields to print", 'W', 10, -16, 0, {7, 9, 8, 8}, fields),
          submenu("Output Format", 'F', 11, -16, 7, {8, 10, 9, 9}, format),
          command("Load configuration file", 'L', 13, -16, 0, {9, 11, 10, 10}, kCmdLoadConfig, 0),
          command("Save configuration file", 'S', 14, -16, 0, {10, 12, 11, 11}, kCmdSaveConfig),
          back(kToPrevious, 16, -16, 11, 12, kCmdSizeLimits, kCheckLimits),
      });
}

// build_config_menus just returns the primary menu, so its caller has to store the pointer in
// primary_config before this gives a result.
MenuItem* primary_config_menu(Context& ctx) { return menu_tables(ctx).primary_config; }

MenuItem* size_limits_menu(Context& ctx) { return menu_tables(ctx).find(kTitles[3]); }

// The menus come in title order, not in the order they were built. A title without a table is
// skipped, so the standard edition gives twelve menus and the extended one thirteen. The pointers
// still belong to the tables.
std::vector<MenuItem*> config_menus(Context& ctx) {
  std::vector<MenuItem*> menus;
  for (const char* title : kTitles)
    if (MenuItem* m = menu_tables(ctx).find(title)) menus.push_back(m);
  return menus;
}

}  // namespace dv
