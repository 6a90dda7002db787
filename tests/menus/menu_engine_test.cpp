// The menu engine on a small menu of its own: editing each kind in place,
// where the bar goes afterwards, Escape, the output area under the box, and
// the command dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "menus/menu.h"
#include "menus/menus.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;

constexpr uint8_t kBar = 0x30;  // selector bar attribute
constexpr const char* kChoices[] = {"ONE", "TWO", "THREE", ""};

class MenuEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.con.scr.method = kMethodVga;
    ctx.con.scr.role_attr = {0x07, 0x0F, 0x70, kBar};
    Settings& s = ctx.set;
    menu = {
        {"Test menu", 0, 0, -4, 0, 1, 9, 1, -30, 0, 30, 11, 0, 0, 0, kMenuLabel, {}, {}},
        {"Number", 0, 'N', -28, 0, 3, 6, 0, 1, 2, 1, 1, 0, 1, 3, kMenuNumber, &s.paper_width, {}},
        {"Maximum", 0, 'X', -28, 0, 4, 7, 0, 1, 3, 2, 2, 1, 1, 3, kMenuNumberMax, &s.max_wrap_lines,
         20},
        {"Flag", 0, 'F', -28, 0, 5, 4, 0, 2, 4, 3, 3, 0, 1, 3, kMenuYesNo, &s.page_pause, {}},
        {"Drive", 0, 'D', -28, 0, 6, 5, 0, 3, 5, 4, 4, 0, 1, 2, kMenuDrive, &s.drive1,
         &s.label_drive},
        {"Text",
         0,
         'T',
         -28,
         0,
         7,
         4,
         0,
         4,
         6,
         5,
         5,
         0,
         1,
         10,
         kMenuText,
         &s.auto_category_text,
         {}},
        {"Choice", 0, 'C', -28, 0, 8, 6, 0, 5, 7, 6, 6, 0, 1, 5, kMenuChoice, kChoices,
         &s.name_style},
        {"Leave", 1, 'L', -28, 0, 10, 5, 0, 6, 7, 7, 7, 0, 1, 0, kMenuReturn, {}, {}},
    };
    for (auto& item : menu)
      if (item.kind != kMenuLabel) item.value_col = 0;  // values at the centre column
  }

  // Runs the menu over the queued keys; false when the keys ran out first.
  bool run() {
    try {
      menu_do(ctx, menu.data());
      return true;
    } catch (const ProgramExit&) {
      return false;
    }
  }
  void open_on(int item) { menu[0].cursor_offset = static_cast<uint8_t>(item); }
  int current() const { return menu[0].cursor_offset; }

  Harness h;
  Context& ctx = *h.ctx;
  std::vector<MenuItem> menu;
};

TEST_F(MenuEngineTest, KeyTypedOnNumberItemStartsTheEntry) {
  // The 5 is no hot key: it becomes the first key of the number prompt, and
  // Enter then moves the bar down, where 9 starts the next entry.
  h.dev.type("57\r9\r");
  h.dev.keys({kKeyEscape});
  EXPECT_TRUE(run());
  EXPECT_EQ(ctx.set.paper_width, 57);
  EXPECT_EQ(ctx.set.max_wrap_lines, 9);
  EXPECT_EQ(h.row(3).substr(40, 3), " 57");
}

TEST_F(MenuEngineTest, NumberWithMaximumComparesUnsigned) {
  struct Case {
    const char* typed;
    int stored;
  };
  const Case cases[] = {{"25", 20}, {"-1", 20}, {"20", 20}, {"7", 7}, {"0", 0}};
  for (const Case& c : cases) {
    ctx.set.max_wrap_lines = 2;
    open_on(2);
    h.dev.type(c.typed);
    h.dev.keys({kKeyEnter, kKeyEscape});
    EXPECT_TRUE(run()) << c.typed;
    EXPECT_EQ(ctx.set.max_wrap_lines, c.stored) << c.typed;
  }
}

TEST_F(MenuEngineTest, NumbersAreSixteenBitWords) {
  ctx.set.paper_width = 80;
  menu[1].value_width = 6;
  h.dev.type("40000\r");
  h.dev.keys({kKeyEscape});
  EXPECT_TRUE(run());
  EXPECT_EQ(ctx.set.paper_width, 40000 - 65536);
}

TEST_F(MenuEngineTest, MalformedNumberKeepsValueAndBar) {
  ctx.set.paper_width = 80;
  // "1x" is refused: the value stays, the alert sounds and the bar stays on
  // the item, so the next entry goes to the same setting.
  h.dev.type("1x\r3\r");
  h.dev.keys({kKeyEscape});
  EXPECT_TRUE(run());
  EXPECT_EQ(ctx.set.paper_width, 3);
  EXPECT_EQ(ctx.set.max_wrap_lines, 2);
  EXPECT_NE(h.dev.out.find('\a'), std::string::npos);
}

TEST_F(MenuEngineTest, SpaceOnYesNoMovesDownUnlessManualCursor) {
  struct Case {
    int manual, current_after;
  };
  const Case cases[] = {{0, 4}, {1, 3}};
  for (const Case& c : cases) {
    ctx.set.manual_cursor = c.manual;
    ctx.set.page_pause = 0;
    open_on(3);
    h.dev.keys({kKeySpace});
    EXPECT_FALSE(run());
    EXPECT_EQ(ctx.set.page_pause, 1) << c.manual;
    EXPECT_EQ(current(), c.current_after) << c.manual;
    EXPECT_EQ(h.row(5).substr(40, 3), "YES");
  }
}

TEST_F(MenuEngineTest, HotKeyMovesOnAfterSettingsOnly) {
  // Hot key F toggles the flag and moves to Drive; hot key C cycles the
  // choice and stays on it.
  struct Case {
    int key;
    int current_after;
  };
  const Case cases[] = {{'f', 4}, {'C', 6}, {'N', 2}};
  for (const Case& c : cases) {
    open_on(1);
    if (c.key == 'N')
      h.dev.type("N4\r");
    else
      h.dev.keys({c.key});
    EXPECT_FALSE(run());
    EXPECT_EQ(current(), c.current_after) << static_cast<char>(c.key);
    EXPECT_EQ(h.attr(menu[c.current_after].row, 12), kBar) << static_cast<char>(c.key);
  }
}

TEST_F(MenuEngineTest, DriveLettersAreStoredTwiceAndRefusedWhenNotLetters) {
  struct Case {
    int key;
    char stored;
  };
  const Case cases[] = {{'c', 'C'}, {'1', 'A'}, {kKeyEnter, 'A'}, {kKeyEscape, 'A'}};
  for (const Case& c : cases) {
    ctx.set.drive1 = ctx.set.label_drive = 'A';
    open_on(1);
    h.dev.keys({'D', c.key});
    EXPECT_FALSE(run());
    EXPECT_EQ(ctx.set.drive1, c.stored) << c.key;
    EXPECT_EQ(ctx.set.label_drive, c.stored) << c.key;
  }
}

TEST_F(MenuEngineTest, TextIsEditedInPlaceAndEscapeKeepsIt) {
  struct Case {
    const char* before;
    std::vector<int> keys;
    const char* after;
    const char* shown;
  };
  const Case cases[] = {
      {"", {'T', 'G', 'a', 'm', 'e', 's', kKeyEnter}, "Games", "Games     "},
      {"OLD", {'T', 'X', 'Y', kKeyEscape}, "OLD", "OLD       "},
      {"OLD", {'T', kKeyCtrlEnd, kKeyEnter}, "", "(none)    "},
  };
  for (const Case& c : cases) {
    ctx.set.auto_category_text = c.before;
    open_on(1);
    for (int k : c.keys) h.dev.keys({k});
    EXPECT_FALSE(run());
    EXPECT_EQ(ctx.set.auto_category_text, c.after) << c.before;
    EXPECT_EQ(h.row(7).substr(40, 10), c.shown) << c.before;
  }
}

TEST_F(MenuEngineTest, ChoiceCyclesAndRecoversFromAnIndexOutsideTheList) {
  struct Case {
    int index, after;
    const char* shown_before;
  };
  const Case cases[] = {{0, 1, "ONE  "}, {2, 0, "THREE"}, {9, 0, "     "}, {-3, 0, "     "}};
  for (const Case& c : cases) {
    ctx.set.name_style = c.index;
    open_on(6);
    EXPECT_FALSE(run());
    EXPECT_EQ(h.row(8).substr(40, 5), c.shown_before) << c.index;
    h.dev.keys({kKeySpace});
    EXPECT_FALSE(run());
    EXPECT_EQ(ctx.set.name_style, c.after) << c.index;
  }
}

TEST_F(MenuEngineTest, EscapeActivatesTheReturnItemsCommand) {
  // A return item with a command leaves only when the command did not
  // answer 1; a command that is not there answers 1 and keeps the menu open.
  ctx.hooks.quit_program = [](Context&, bool) { return 1; };
  struct Case {
    ValueRef command;
    bool leaves;
  };
  const Case cases[] = {{ValueRef{}, true}, {ValueRef{30}, false}, {ValueRef{7}, true}};
  for (const Case& c : cases) {
    menu[7].value = c.command;
    open_on(1);
    h.dev.keys({kKeyEscape});
    EXPECT_EQ(run(), c.leaves) << c.command.number;
    EXPECT_EQ(current(), 7);
  }
}

TEST_F(MenuEngineTest, UnknownKindLeavesWithMessage) {
  menu[1].kind = 14;
  h.dev.keys({'N', 'x'});
  EXPECT_TRUE(run());
  bool found = false;
  for (const auto& r : h.screen())
    found |= r.find("Undefined case in menu_do") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(MenuEngineTest, EscapeInTheMainMenuReturnsAndTheLoopRedraws) {
  int checks = 0;
  ctx.hooks.post_command_check = [&](Context&) { ++checks; };
  h.dev.keys({kKeyEscape});
  EXPECT_EQ(menu_do(ctx, menu_tables(ctx).main, true), 0);
  EXPECT_EQ(checks, 1);

  // The main loop runs it again at once: drawn afresh, checked again.
  checks = 0;
  h.dev.keys({kKeyEscape});
  EXPECT_THROW(run_main_menu(ctx), ProgramExit);
  EXPECT_EQ(checks, 2);
  EXPECT_NE(h.row(1).find("Dirvault Main Menu"), std::string::npos);
}

TEST_F(MenuEngineTest, MessagesWhileTheMainMenuWaitsGoUnderTheBox) {
  ctx.hooks.post_command_check = [](Context& k) { scr_message(k.con, "No database loaded", 6); };
  h.dev.keys({kKeyEscape});
  menu_do(ctx, menu_tables(ctx).main, true);
  EXPECT_EQ(h.row(18).substr(0, 18), "No database loaded");
  for (int r = 0; r < 17; ++r) EXPECT_EQ(h.row(r).find("No database"), std::string::npos) << r;
}

TEST_F(MenuEngineTest, CommandsWriteBelowTheBoxWhichStays) {
  struct Case {
    int method;
    int below;  // the row after the bottom row, or after the shadow row
  };
  for (const Case& c : {Case{kMethodDos, 17}, Case{kMethodVga, 18}}) {
    Harness hh;
    Context& cx = *hh.ctx;
    cx.con.scr.method = c.method;
    std::vector<int> rows, cols;
    std::vector<std::string> below;
    cx.hooks.show_banner = [&](Context& k) {
      rows.push_back(k.con.scr.row());
      cols.push_back(k.con.scr.col());
      below.push_back(hh.row(c.below));
      scr_puts(k.con, "banner text");
    };
    hh.dev.keys({'B', 'B'});
    EXPECT_THROW(run_main_menu(cx), ProgramExit);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], c.below);
    EXPECT_EQ(rows[1], c.below);
    EXPECT_EQ(cols[1], 0);
    EXPECT_EQ(cx.con.scr.below_menu, c.below);
    EXPECT_EQ(cx.con.scr.scroll_top, c.below);
    if (c.method == kMethodVga) {
      // The second run starts on a cleared output area; the box is intact.
      EXPECT_EQ(below[1].find("banner text"), std::string::npos);
      EXPECT_NE(hh.row(c.below).find("banner text"), std::string::npos);
      EXPECT_NE(hh.row(1).find("Dirvault Main Menu"), std::string::npos);
    }
  }
}

TEST_F(MenuEngineTest, CommandThatClearsTheScreenGetsTheMenuRedrawn) {
  int calls = 0;
  ctx.hooks.show_banner = [&](Context& k) {
    ++calls;
    EXPECT_EQ(k.con.scr.row(), 18);
    scr_clear(k.con);
    scr_puts(k.con, "BANNER");
  };
  h.dev.keys({'B'});
  EXPECT_THROW(run_main_menu(ctx), ProgramExit);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(h.row(1).find("Dirvault Main Menu"), std::string::npos);
  EXPECT_EQ(h.row(0).find("BANNER"), std::string::npos);
  EXPECT_EQ(ctx.con.scr.menu_intact, 1);
}

TEST(CommandDispatcher, ResultsByTable) {
  Harness h;
  Context& ctx = *h.ctx;
  int banners = 0, shells = 0;
  std::vector<bool> quits;
  ctx.hooks.show_banner = [&](Context&) { ++banners; };
  ctx.hooks.push_to_dos = [&](Context&) {
    ++shells;
    return 1;
  };
  ctx.hooks.quit_program = [&](Context&, bool quick) {
    quits.push_back(quick);
    return 1;
  };
  struct Case {
    int number, argument, result;
  };
  // Numbers outside the table and commands not there yet answer 1; the
  // others answer 0 whatever their routine returned.
  const Case cases[] = {{0, 0, 1}, {30, 0, 1}, {-1, 0, 1}, {24, 6, 1},
                        {1, 0, 0}, {6, 0, 0},  {7, 0, 0},  {7, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(run_command(ctx, c.number, c.argument), c.result) << c.number;
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(quits, (std::vector<bool>{false, true}));
  for (int n = 1; n <= 29; ++n) EXPECT_TRUE(command_known(n)) << n;
  EXPECT_FALSE(command_known(30));

  // Without the program's hooks the start-up commands are simply not there.
  Harness bare;
  EXPECT_EQ(run_command(*bare.ctx, 1, 0), 1);
  EXPECT_EQ(run_command(*bare.ctx, 7, 1), 1);
}

}  // namespace
}  // namespace dv
