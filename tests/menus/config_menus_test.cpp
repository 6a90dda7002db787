// The configuration menus and the item table behind them: a walk over the
// twelve tables (layout, links, reachability, the settings behind the
// items), every default as the menus show it, and the menus' effects on
// leaving.
#include "menus/config_menus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "config/config_file.h"
#include "config/config_items.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "menus/menu.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;

class ConfigMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_config_defaults(ctx);
    scr_apply_display(ctx.con, kMethodVga);
  }
  // Runs a menu over the keys; false when the keys ran out first.
  bool run(MenuItem* menu, std::initializer_list<int> keys) {
    h.dev.keys(keys);
    try {
      menu_do(ctx, menu);
      return true;
    } catch (const ProgramExit&) {
      return false;
    }
  }
  MenuItem* menu(const char* title) { return menu_tables(ctx).find(title); }
  static int count(const MenuItem* m) {
    int n = 0;
    while (!m[n].last) ++n;
    return n;
  }

  Harness h;
  Context& ctx = *h.ctx;
};

bool is_setting(int kind) { return kind <= kMenuChoice && kind != kMenuSpecList; }

int count_items(const MenuItem* m) {
  int n = 0;
  while (!m[n].last) ++n;
  return n;
}

// The configuration menus of the context's edition: layout inside the
// boxes, links to items that can be current, every menu reached from the
// primary one.
void expect_consistent_config_menus(Context& ctx, size_t menu_count) {
  auto count = count_items;
  const std::vector<MenuItem*> menus = config_menus(ctx);
  ASSERT_EQ(menus.size(), menu_count);
  EXPECT_EQ(menus[0], primary_config_menu(ctx));
  EXPECT_STREQ(size_limits_menu(ctx)->text, "Database size limits");
  std::set<const MenuItem*> headers(menus.begin(), menus.end());

  for (MenuItem* m : menus) {
    SCOPED_TRACE(m[0].text);
    const int n = count(m);
    const MenuItem& hd = m[0];
    EXPECT_EQ(hd.bar_width, std::string_view(hd.text).size());
    ASSERT_GE(hd.cursor_offset, 1);
    ASSERT_LE(hd.cursor_offset, n);
    EXPECT_EQ(m[hd.cursor_offset].kind, kMenuReturn) << "opens on its return item";
    for (int i = 1; i <= n; ++i) {
      const MenuItem& it = m[i];
      SCOPED_TRACE(it.text);
      // (Rows, hot keys, highlights, value types and commands are checked
      // for every menu of the program by the menu table walk.) The bar and
      // the value stay inside the box.
      EXPECT_LE(it.text_col + it.bar_width, hd.left);
      if (it.kind == kMenuLabel) continue;
      EXPECT_EQ(it.bar_width, std::string_view(it.text).size());
      for (int link : {it.up, it.down, it.left, it.right}) {
        ASSERT_GE(link, 1);
        ASSERT_LE(link, n);
        EXPECT_NE(m[link].right, 0) << "link to an item that can never be current";
      }
      if (is_setting(it.kind)) {
        const int w = it.kind == kMenuYesNo || it.kind == kMenuYesNoInv ? 3 : it.value_width;
        EXPECT_LE(it.value_col + w, hd.left) << "value outside the box";
      }
    }
  }
  // Every other menu is reached from the primary one.
  std::set<const MenuItem*> reached{menus[0]};
  for (size_t round = 0; round < menus.size(); ++round)
    for (MenuItem* m : menus)
      if (reached.count(m))
        for (int i = 1; i <= count(m); ++i)
          if (m[i].kind == kMenuSubmenu) reached.insert(m[i].value.as_menu());
  EXPECT_EQ(reached, headers);
}

TEST_F(ConfigMenusTest, EveryTableIsConsistent) { expect_consistent_config_menus(ctx, 12); }

// The extended edition has one configuration menu more, for today's
// archive formats.
TEST_F(ConfigMenusTest, EveryTableOfTheExtendedEditionIsConsistent) {
  ctx.prog.extended = true;
  expect_consistent_config_menus(ctx, 13);
}

// Each item the table says a menu shows is that menu item's setting, and
// the defaults lie inside their ranges.
TEST_F(ConfigMenusTest, ItemTableMatchesTheMenus) {
  const std::pair<ConfigMenu, const char*> titles[] = {
      {ConfigMenu::kPrimary, "Primary Configuration Menu"},
      {ConfigMenu::kPrinter, "Printer configuration menu"},
      {ConfigMenu::kPostscript, "Postscript Printer Setup"},
      {ConfigMenu::kSizeLimits, "Database size limits"},
      {ConfigMenu::kIndexing, "Indexing configuration menu"},
      {ConfigMenu::kArchive, "Archive file extraction configuration menu"},
      {ConfigMenu::kGraphics, "Graphics file extraction configuration menu"},
      {ConfigMenu::kScreen, "Screen, keyboard and miscellaneous configuration"},
      {ConfigMenu::kVideo, "Video board configuration"},
      {ConfigMenu::kSorting, "Default Sorting and Selection Options"},
      {ConfigMenu::kFields, "Output fields configuration menu"},
      {ConfigMenu::kFormat, "Output format configuration menu"},
  };
  std::set<std::pair<ConfigList, int>> places;
  for (const ConfigItem& c : config_items()) {
    SCOPED_TRACE(c.name);
    if (c.list != ConfigList::kNone) {
      EXPECT_TRUE(places.insert({c.list, c.pos}).second) << "file position used twice";
    }
    if (c.kind == ConfigKind::kChoice) {
      EXPECT_GE(c.def, 0);
      EXPECT_LE(c.def, c.max);
      EXPECT_EQ(c.choices[c.max + 1][0], 0);
    }
    if (c.kind == ConfigKind::kNumber && c.max) {
      EXPECT_LE(c.def, c.max);
    }
    if (c.menu == ConfigMenu::kNone) continue;
    const char* title = nullptr;
    for (const auto& [m, t] : titles)
      if (m == c.menu) title = t;
    MenuItem* m = menu(title);
    ASSERT_NE(m, nullptr);
    ASSERT_LE(c.menu_item, count(m));
    const MenuItem& it = m[c.menu_item];
    const ValueRef& shown = it.kind == kMenuChoice ? it.extra : it.value;
    EXPECT_EQ(shown.ptr, c.ref(ctx).ptr);
  }
  // Every setting item of every menu is backed by the table.
  for (const auto& [m, title] : titles) {
    MenuItem* items = menu(title);
    for (int i = 1; i <= count(items); ++i)
      if (is_setting(items[i].kind) || items[i].kind == kMenuSpecList) {
        EXPECT_NE(config_item_for(m, i), nullptr) << title << ": " << items[i].text;
      }
  }
  EXPECT_EQ(config_list_size(ConfigList::kLetters), 42);
  EXPECT_EQ(config_list_size(ConfigList::kExtraction), 16);
  EXPECT_EQ(config_list_size(ConfigList::kNumbers), 39);
  EXPECT_EQ(config_list_size(ConfigList::kColours), 15);
  EXPECT_EQ(config_list_size(ConfigList::kMacros), 26);
}

// set_config_defaults restores every setting (the size limits at their
// defaults for ample memory).
TEST_F(ConfigMenusTest, DefaultsComeBack) {
  for (const ConfigItem& c : config_items()) {
    if (!c.ref || (c.flags & kCfgDetected)) continue;
    SCOPED_TRACE(c.name);
    ValueRef now = c.ref(ctx);
    if (now.as_text()) {
      EXPECT_EQ(*now.as_text(), c.def_text);
      *now.as_text() = "changed";
    } else if (now.as_specs()) {
      ASSERT_EQ(now.as_specs()->size(), 1u);
      now.as_specs()->clear();
    } else {
      EXPECT_EQ(setting_get(now), c.def);
      setting_set(now, c.def + 1);
    }
  }
  set_config_defaults(ctx);
  for (const ConfigItem& c : config_items()) {
    if (!c.ref || (c.flags & kCfgDetected)) continue;
    ValueRef now = c.ref(ctx);
    if (now.as_text()) {
      EXPECT_EQ(*now.as_text(), c.def_text) << c.name;
    } else if (!now.as_specs()) {
      EXPECT_EQ(setting_get(now), c.def) << c.name;
    }
  }
  ASSERT_EQ(ctx.set.exception_list.size(), 1u);
  EXPECT_EQ(ctx.set.exception_list[0].name, "COMMAND");
  EXPECT_EQ(ctx.set.exception_list[0].ext, "COM");
}

// The defaults as each menu shows them.
TEST_F(ConfigMenusTest, DefaultsAsTheMenusShowThem) {
  struct Shown {
    const char* menu;
    const char* item;
    const char* value;
  };
  const char* const P = "Printer configuration menu";
  const char* const S = "Postscript Printer Setup";
  const char* const L = "Database size limits";
  const char* const I = "Indexing configuration menu";
  const char* const G = "Graphics file extraction configuration menu";
  const char* const A = "Archive file extraction configuration menu";
  const char* const K = "Screen, keyboard and miscellaneous configuration";
  const char* const V = "Video board configuration";
  const char* const D = "Default Sorting and Selection Options";
  const char* const F = "Output fields configuration menu";
  const char* const O = "Output format configuration menu";
  const Shown cases[] = {
      {P, "Paper Width excluding right margin", "80"},
      {P, "Paper Length", "66"},
      {P, "Left Margin", "0"},
      {P, "Top margin", "3"},
      {P, "Bottom margin", "8"},
      {P, "Use Form feeds", "YES"},
      {P, "Pause at page breaks", "NO"},
      {P, "Printer port Name", "PRN"},
      {S, "Use Postscript printer", "NO"},
      {S, "Disk output also postscript", "NO"},
      {S, "Landscape output", "NO"},
      {S, "Font Size (points)", "10"},
      {S, "Extra line spacing (points)", "2"},
      {L, "Maximum number of Files", "3000"},
      {L, "Maximum number of Subdirectories", "600"},
      {L, "Maximum number of Disks", "300"},
      {L, "Longest allowed Comment", "64"},
      {L, "Longest allowed category", "64"},
      {I, "Indexing drive number 1", "A"},
      {I, "Indexing drive number 2", "A"},
      {I, "Make .ID entries (allows disk/subdir comments)", "YES"},
      {I, "Ask Before replacing", "NO"},
      {I, "Auto coMment after disk indexed", "NO"},
      {I, "Auto caTegory for all files", "NO"},
      {I, "Ask before eXtracting archive info", "NO"},
      {I, "Extract comments from archive files", "NO"},
      {I, "Auto cateGory string", "(none)"},
      {A, "ARC", "YES"},
      {A, "ARJ", "YES"},
      {A, "ARK", "YES"},
      {A, "HYP", "YES"},
      {A, "LBR", "YES"},
      {A, "LZH", "YES"},
      {A, "LZS", "YES"},
      {A, "PAK", "YES"},
      {A, "PKA", "YES"},
      {A, "SDN", "YES"},
      {A, "ZIP", "YES"},
      {A, "ZOO", "YES"},
      {G, "BMP", "YES"},
      {G, "GIF", "YES"},
      {G, "PCX", "YES"},
      {G, "TIF", "YES"},
      {K, "MaNual cursor motion in menus", "NO"},
      {K, "Function key layout matching IBM", "YES"},
      {K, "Use BIOS to read Keyboard", "NO"},
      {K, "Inverted meaning for PgUp/PgDn", "NO"},
      {K, "Create .BAK files", "YES"},
      {K, "Enable Alarm sound", "YES"},
      {K, "Change Prompt in DOS shell", "YES"},
      {K, "Strip High-bit when viewing files", "NO"},
      {K, "Use Mouse", "NO"},
      {K, "Mouse Sensitivity", "50"},
      {V, "Use DOS calls for prompts (for screen readers)", "NO"},
      {V, "Suppress snoW on CGA", "NO"},
      {V, "Raw Mode screen output", "NO"},
      {V, "Use BIOS call to set screen size", "NO"},
      {V, "AX value for BIOS call", "0"},
      {V, "BX value for BIOS call", "0"},
      {V, "Screen wIdth", "80"},
      {V, "Screen Height", "25"},
      {V, "AX value for BIOS call on exit or push-to-DOS", "0"},
      {V, "BX Value for BIOS call on exit or push-to-DOS", "0"},
      {D, "Selection list", "(none)"},
      {D, "Sort Keys", "(none)"},
      {F, "DuPlicate flag", "NO"},
      {F, "Size", "YES"},
      {F, "Date", "YES"},
      {F, "Time", "YES"},
      {F, "SEconds", "YES"},
      {F, "Volume", "YES"},
      {F, "SuBdirectory", "YES"},
      {F, "Archive file name", "YES"},
      {F, "Comment", "YES"},
      {F, "CateGory", "YES"},
      {O, "Number of Blank lines between headers", "0"},
      {O, "Number of blank lines after Headers", "0"},
      {O, "File name style", "FN  EXT"},
      {O, "Date style", "mm/dd/yy"},
      {O, "Archive file delImiter", "none"},
      {O, "DeliMiter around first of comment/category", "none"},
      {O, "Field width for Subdirectories", "0"},
      {O, "Field width for Archive name", "0"},
      {O, "Field width for Comment or category", "0"},
      {O, "Print comments bEfore categories", "NO"},
      {O, "Always start New line for comment/category info", "NO"},
      {O, "MaX wrapped print lines per file", "2"},
      {O, "Indentation for Wrapped lines", "0"},
  };
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  int shown_items = 0;
  for (const Shown& c : cases) {
    MenuItem* m = menu(c.menu);
    ASSERT_NE(m, nullptr) << c.menu;
    const MenuItem* it = nullptr;
    for (int i = 1; i <= count(m); ++i)
      if (std::string_view(m[i].text) == c.item) it = &m[i];
    ASSERT_NE(it, nullptr) << c.item;
    menu_item_draw(ctx, *it);
    const int w = it->kind == kMenuYesNo || it->kind == kMenuYesNoInv ? 3 : it->value_width;
    EXPECT_EQ(trim(h.row(it->row).substr(ctx.con.scr.centre + it->value_col, w)), c.value)
        << c.menu << ": " << c.item;
    ++shown_items;
  }
  // Every setting item of the menus is in the list above, except the two
  // whose defaults the display detection finds.
  int settings = 0;
  for (MenuItem* m : config_menus(ctx))
    for (int i = 1; i <= count(m); ++i) settings += is_setting(m[i].kind);
  EXPECT_EQ(shown_items + 2, settings);
}

// The extended edition's own settings in its menus: today's archive formats
// under the archive menu (the read bound in MiB), the pictures in the
// graphics menu, the long names in the indexing menu.
TEST_F(ConfigMenusTest, ExtendedEditionShowsAndChangesItsSettings) {
  ctx.prog.extended = true;
  const ExtendedSettings& x = ctx.set.extended;
  EXPECT_FALSE(run(menu("Today's archive formats"), {}));
  for (const char* text :
       {"TGZ/TAR.GZ", "TAR.ZST", "JAR APK EPUB ODT ODS DOCX XLSX", "MiB read at most per archive",
        "Return to archive file extraction menu"})
    EXPECT_TRUE(h.on_screen(text)) << text;
  EXPECT_TRUE(h.on_screen("      4096")) << "the bound of 4 GiB in MiB";

  // T opens them from the archive menu; T and A switch TAR and RAR off; M
  // takes the bound; Escape leaves both menus.
  EXPECT_TRUE(run(menu("Archive file extraction configuration menu"),
                  {'T', 'T', 'A', 'M', '1', '0', '0', kKeyEnter, kKeyEscape, kKeyEscape}));
  EXPECT_FALSE(x.reads(ExtFormat::kTar));
  EXPECT_FALSE(x.reads(ExtFormat::kRar));
  EXPECT_TRUE(x.reads(ExtFormat::kCab));
  EXPECT_EQ(x.read_bound, uint64_t{100} << 20);

  EXPECT_TRUE(run(menu("Graphics file extraction configuration menu"), {'N', 'W', kKeyEscape}));
  EXPECT_FALSE(x.reads(ExtFormat::kPng));
  EXPECT_TRUE(x.reads(ExtFormat::kJpeg));
  EXPECT_FALSE(x.reads(ExtFormat::kWebp));
  EXPECT_TRUE(run(menu("Indexing configuration menu"), {'L', kKeyEscape}));
  EXPECT_EQ(x.long_names, 0);
  EXPECT_TRUE(x.reads(ExtFormat::kZipBased));
}

// The extended edition's size-limits menu: the tables grow, so only the
// longest comment and category are left to set.
TEST_F(ConfigMenusTest, ExtendedSizeLimitsMenuKeepsCommentAndCategory) {
  ctx.prog.extended = true;
  EXPECT_FALSE(run(size_limits_menu(ctx), {}));
  EXPECT_TRUE(h.on_screen("The tables grow as the catalogue does,"));
  EXPECT_TRUE(h.on_screen("as far as memory goes."));
  EXPECT_FALSE(h.on_screen("Maximum number of"));
  EXPECT_TRUE(run(size_limits_menu(ctx),
                  {'C', '2', '0', '0', '0', kKeyEnter, 'L', '3', '0', kKeyEnter, kKeyEscape}));
  EXPECT_EQ(ctx.set.max_comment_len, 1023);
  EXPECT_EQ(ctx.set.max_category_len, 30);
}

TEST_F(ConfigMenusTest, LongestCommentIsHeldAtItsMaximum) {
  EXPECT_TRUE(run(size_limits_menu(ctx), {'C', '2', '0', '0', '0', kKeyEnter, kKeyEscape}));
  EXPECT_EQ(ctx.set.max_comment_len, 1023);
}

// The date style takes effect when the Output format menu is left: the
// next date prompt then reads day/month/year.
TEST_F(ConfigMenusTest, DateStyleAppliesOnLeavingTheOutputFormatMenu) {
  MenuItem* format = menu("Output format configuration menu");
  EXPECT_FALSE(run(format, {'D'}));
  EXPECT_EQ(ctx.set.date_style, 1);
  EXPECT_EQ(ctx.con.prm.date_style, 0);
  EXPECT_TRUE(run(format, {kKeyEscape}));
  EXPECT_EQ(ctx.con.prm.date_style, 1);
  h.dev.type("3/4/92\r");
  EXPECT_EQ(get_date(ctx.con, "earliest", 0), platform::pack_dos_date(1992, 4, 3));
}

TEST_F(ConfigMenusTest, ScreenMenuOpensOnItsReturnItem) {
  MenuItem* screen = menu("Screen, keyboard and miscellaneous configuration");
  // Enter activates the current item: the menu is left at once.
  EXPECT_TRUE(run(screen, {kKeyEnter}));
  EXPECT_EQ(screen[0].cursor_offset, 14);
}

// The screen settings change only when the Video board menu is left.
TEST_F(ConfigMenusTest, VideoMenuAppliesTheMethodOnLeaving) {
  MenuItem* video = menu("Video board configuration");
  ASSERT_EQ(ctx.con.scr.menu_method, kMethodVga);
  EXPECT_FALSE(run(video, {'S'}));  // VGA is the last choice: back to DOS
  EXPECT_EQ(ctx.con.scr.menu_method, kMethodDos);
  EXPECT_EQ(ctx.con.scr.method, kMethodVga);
  EXPECT_TRUE(run(video, {kKeyEscape}));
  EXPECT_EQ(ctx.con.scr.method, kMethodDos);
}

// Tables of 100 files, 20 subdirectories and 10 disks holding one disk.
void one_disk_in_small_tables(Context& x, int method) {
  set_config_defaults(x);
  scr_apply_display(x.con, method);
  x.set.limit_files = 100;
  x.set.limit_subdirs = 20;
  x.set.limit_disks = 10;
  ASSERT_EQ(apply_size_limits(x, 5), 0);
  set_disk_name(x.cat.disks[0], "KEEP");
  x.cat.disk_count = 1;
}

// "Allocate Memory and display status" applies new limits at once; with a
// database in memory only after the erase question, and No keeps the data
// and puts the old limits back.
TEST_F(ConfigMenusTest, SizeLimitsAreAllocatedOnlyAfterTheEraseQuestion) {
  const struct { int answer, max_files, disks; } cases[] = {{'N', 100, 1}, {'Y', 250, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.answer));
    Harness hh;
    Context& x = *hh.ctx;
    ASSERT_NO_FATAL_FAILURE(one_disk_in_small_tables(x, kMethodDos));
    hh.dev.keys({'F', '2', '5', '0', kKeyEnter, 'M', c.answer});
    EXPECT_THROW(menu_do(x, menu_tables(x).find("Database size limits")), ProgramExit);
    EXPECT_NE(hh.dev.out.find("Size limits cannot be changed with a database in memory."),
              std::string::npos);
    EXPECT_EQ(x.cat.max_files, c.max_files);
    EXPECT_EQ(x.set.limit_files, c.max_files);
    EXPECT_EQ(x.cat.disk_count, c.disks);
    EXPECT_NE(hh.dev.out.find("files          (" + std::to_string(c.max_files) + " max)"),
              std::string::npos);
  }
}

// After the erase question is answered N, the menu shows the limit put back.
TEST_F(ConfigMenusTest, SizeLimitsMenuShowsTheLimitPutBack) {
  Harness hh;
  Context& x = *hh.ctx;
  ASSERT_NO_FATAL_FAILURE(one_disk_in_small_tables(x, kMethodVga));
  hh.dev.keys({'F', '2', '5', '0', kKeyEnter, 'M', 'N', kKeyEnter});
  EXPECT_THROW(menu_do(x, menu_tables(x).find("Database size limits")), ProgramExit);
  const std::string row = hh.row(3);
  EXPECT_NE(row.find("Maximum number of Files"), std::string::npos) << row;
  EXPECT_NE(row.find("   100"), std::string::npos) << row;
  EXPECT_EQ(row.find("250"), std::string::npos) << row;
}

// The primary menu checks and applies the size limits before it closes.
TEST_F(ConfigMenusTest, PrimaryMenuAppliesTheSizeLimitsOnLeaving) {
  ctx.set.limit_files = 500;
  EXPECT_TRUE(run(primary_config_menu(ctx), {kKeyEscape}));
  EXPECT_EQ(ctx.cat.max_files, 500);
}

// The exception list item opens the grid editor on the configured list; a
// letter typed on the item becomes the first key of the edit.
TEST_F(ConfigMenusTest, ExceptionListIsEditedOnTheGrid) {
  ASSERT_EQ(ctx.set.exception_list.size(), 1u);
  // E (its hot key) opens the grid on the free cell after COMMAND.COM.
  h.dev.keys({'E'});
  h.dev.type("*.BAK");
  h.dev.keys({kKeyF10, kKeyEscape});
  EXPECT_TRUE(run(primary_config_menu(ctx), {}));
  ASSERT_EQ(ctx.set.exception_list.size(), 2u);
  EXPECT_EQ(ctx.set.exception_list[1].name, "*");
  EXPECT_EQ(ctx.set.exception_list[1].ext, "BAK");
  // With the bar on the item (up from the return item), a typed letter that
  // is no hot key starts the edit.
  h.dev.keys({kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, 'X', kKeyF10, kKeyEscape});
  EXPECT_TRUE(run(primary_config_menu(ctx), {}));
  ASSERT_EQ(ctx.set.exception_list.size(), 3u);
  EXPECT_EQ(ctx.set.exception_list[2].name, "X");
}

}  // namespace
}  // namespace dv
