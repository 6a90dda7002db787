// Colours: the attribute of each role, the border value per method, the
// colour selection screen (layout, wrapping, the cells the cursor may
// reach on each method) and the table's trip through the configuration
// file's bytes.
#include "console/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"
#include "console/keyboard_state.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

class ColoursTest : public ::testing::Test {
 protected:
  void use(int method) {
    s.menu_method = method;
    scr_apply_display(con, method);
  }
  // Runs the colour screen over the keys (Enter is added).
  void run(std::initializer_list<int> keys) {
    h.dev.keys(keys);
    h.dev.keys({kKeyEnter});
    EXPECT_EQ(set_colours(con), 0);
  }
  std::string text(int row, int col, size_t n) const {
    return h.row(row).substr(static_cast<size_t>(col), n);
  }

  Harness h;
  Console& con = h.ctx->con;
  ScreenState& s = con.scr;
  ColourTable& t = s.colours;
};

TEST_F(ColoursTest, RoleAttributes) {
  // Defaults: white on black, bold white, black on white, black on magenta.
  const uint8_t defaults[] = {0x07, 0x0F, 0x70, 0x50};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(role_attribute(t, r), defaults[r]) << r;
  struct Case {
    uint16_t style, fg, bg;
    uint8_t attr;
  } cases[] = {
      {0, 4, 0, 0x01},   // ANSI blue is the adapter's bit 0 (underline on MDA)
      {0, 1, 4, 0x14},   // red on blue
      {0, 3, 6, 0x36},   // yellow on cyan
      {2, 7, 0, 0x87},   // blink
      {3, 2, 1, 0xCA},   // bold+blink green on red
      {5, 15, 9, 0x4F},  // out of range: masked as 1, 7, 1
  };
  for (const Case& c : cases) {
    t.style[1] = c.style, t.fg[1] = c.fg, t.bg[1] = c.bg;
    EXPECT_EQ(role_attribute(t, 1), c.attr) << c.style << ' ' << c.fg << ' ' << c.bg;
  }
}

TEST_F(ColoursTest, ApplyColoursSetsRolesAndBorder) {
  t.fg[0] = 2, t.bg[0] = 4;  // green on blue
  t.fg[4] = 6, t.bg[4] = 1;  // border cyan on red
  t.style[4] = 1;
  struct Case {
    int method;
    uint8_t border;
  } cases[] = {
      {kMethodCga, 0x4B + 0x30}, {kMethodEga, 3 + 8 * 4}, {kMethodVga, 3 + 8 * 4}, {kMethodMda, 0}};
  for (const Case& c : cases) {
    s.method = c.method;
    apply_colours(con, true);
    EXPECT_EQ(s.border, c.border) << c.method;
    EXPECT_EQ(s.role_attr[0], 0x12);
    EXPECT_EQ(s.attribute, 0x12);
    EXPECT_EQ(s.blank_cell, 0x1220);
  }
  EXPECT_EQ(h.dev.out, "");  // only the DOS method writes
  s.method = kMethodDos;
  s.use_colour = 1;
  apply_colours(con, false);
  EXPECT_EQ(h.dev.out, "");
  apply_colours(con, true);
  EXPECT_EQ(h.dev.out, "\033[=3h");
}

TEST_F(ColoursTest, ScreenShowsEveryRoleInItsOwnColours) {
  use(kMethodVga);
  run({});
  EXPECT_EQ(text(0, 32, 15), "Color Selection");
  EXPECT_EQ(text(2, 8, 62), "Use + and - keys to cycle forward and backward through colors,");
  EXPECT_EQ(text(3, 6, 66), "cursor arrow keys to select which item is to be changed, and ENTER");
  EXPECT_EQ(text(4, 4, 70),
            "when done.  On a monochrome system, blue on black will give underline.");
  EXPECT_EQ(text(7, 31, 34), "Attribute   Foreground  Background");
  const char* lines[] = {
      "  Normal text      none        white       black     ",
      "  Highlights       bold        white       black     ",
      "  Status info      none        black       white     ",
      "  Selector bar     none        black       magenta   ",
      "  Border color     none        black                 ",
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text(9 + i, 12, 53), lines[i]) << i;
  // Labels in their role's attribute (the border's in the normal one).
  const uint8_t label_attr[] = {0x07, 0x0F, 0x70, 0x50, 0x07};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.attr(9 + i, 13), label_attr[i]) << i;
  // The double-line box, rows 6 to 14, columns 11 to 67.
  EXPECT_EQ(static_cast<uint8_t>(text(6, 11, 1)[0]), 201);
  EXPECT_EQ(static_cast<uint8_t>(text(14, 67, 1)[0]), 188);
  EXPECT_EQ(static_cast<uint8_t>(text(10, 67, 1)[0]), 186);
  // The selector bar over the style cell of role 0, 10 cells.
  EXPECT_EQ(h.attr(9, 31), 0x50);
  EXPECT_EQ(h.attr(9, 40), 0x50);
  EXPECT_EQ(h.attr(9, 41), 0x07);
  EXPECT_EQ(s.row(), 14);
  EXPECT_EQ(s.col(), 0);
}

TEST_F(ColoursTest, KeysCycleAndWrap) {
  use(kMethodVga);
  // Foreground of normal text: white + wraps to black; then red, and the
  // label is redrawn red on black.
  run({kKeyRight, '+', ' '});
  EXPECT_EQ(t.fg[0], 1);
  EXPECT_EQ(text(9, 43, 12), "red         ");
  EXPECT_EQ(h.attr(9, 13), 0x04);
  // Style of highlights: none - wraps to bold+blink; background down to
  // white.
  t = {};
  run({kKeyDown, kKeyDown, '-', '-', '-', kKeyRight, kKeyRight, '-'});
  EXPECT_EQ(t.style[2], 1);
  EXPECT_EQ(t.bg[2], 7);
  // The border's style: none - gives bold+blink, shown as bold.
  run({kKeyDown, kKeyDown, kKeyDown, kKeyDown, '-'});
  EXPECT_EQ(t.style[4], 1);
  EXPECT_EQ(text(13, 31, 12), "bold        ");
  // A value a file brought in cycles from its masked value.
  t.fg[3] = 12;  // shown as blue
  run({kKeyHome, kKeyDown, kKeyDown, kKeyDown, kKeyRight, '+'});
  EXPECT_EQ(t.fg[3], 5);
  // Other keys sound the alert and change nothing.
  const ColourTable before = t;
  h.dev.out.clear();
  run({'x', kKeyF1});
  EXPECT_EQ(h.dev.out, "\a\a");
  EXPECT_EQ(t.fg, before.fg);
  EXPECT_EQ(t.style, before.style);
}

TEST_F(ColoursTest, CursorStopsAtTheEdgesAndNeverReachesTheBorderBackground) {
  use(kMethodVga);
  // Up and Left at the top left, Right past the background, Down past the
  // border: the bar ends on the border's foreground.
  run({kKeyUp, kKeyLeft, kKeyRight, kKeyRight, kKeyRight, kKeyUp, kKeyDown, kKeyDown, kKeyDown,
       kKeyDown, kKeyDown, kKeyLeft, kKeyDown, kKeyRight});
  // The bar is on the border's foreground (row 13); Down from the bar's
  // background and Right from the border's foreground were refused.
  EXPECT_EQ(h.attr(13, 43), 0x50);
  EXPECT_EQ(h.attr(13, 55), 0x07);
  // From the selector bar's background, Down is refused too.
  run({kKeyRight, kKeyRight, kKeyDown, kKeyDown, kKeyDown, kKeyDown, '+'});
  EXPECT_EQ(t.bg[3], 6);
  EXPECT_EQ(t.bg[4], 0);
}

TEST_F(ColoursTest, MonochromeHasNoBorderRowAndDosNoBarRow) {
  use(kMethodMda);
  run({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, '+'});
  EXPECT_EQ(t.style[3], 1);  // role 3 is the last the cursor reaches
  EXPECT_EQ(t.style[4], 0);
  EXPECT_EQ(static_cast<uint8_t>(text(13, 11, 1)[0]), 200);  // box ends one row higher

  // The DOS method: the bar line is not written, the fourth line is the
  // border's and the cursor's fourth row edits it.
  t.style[3] = 0;
  use(kMethodDos);
  h.dev.out.clear();
  run({kKeyDown, kKeyDown, kKeyDown, kKeyDown, '+'});
  EXPECT_EQ(t.style[4], 1);
  EXPECT_EQ(t.style[3], 0);
  EXPECT_EQ(h.dev.out.find("Selector bar"), std::string::npos);
  EXPECT_NE(h.dev.out.find("\033[13;13H\033[0;0;0;37;40;50m  Border color "), std::string::npos);
}

TEST_F(ColoursTest, TableGoesThroughTheConfigurationFileBytes) {
  const std::string bytes = test::config_file_with([](Context& ctx) {
    ColourTable& c = ctx.con.scr.colours;
    c.style = {1, 2, 3, 0, 1};
    c.fg = {2, 3, 4, 5, 6};
    c.bg = {7, 6, 5, 4, 0};
  });
  // Magic line, drives, 26 empty macros, 42 letters, 16 letters, 39
  // numbers: the 15 words follow.
  const size_t at = 10 + 3 + 26 + 43 + 17 + 39 * 3 + 1;
  const uint16_t words[15] = {1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 0};
  for (size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(bytes[at + 2 * i]), words[i]) << i;
    EXPECT_EQ(bytes[at + 2 * i + 1], 0) << i;
  }
  // Loaded by a fresh program: the table and the attributes made from it.
  Harness other;
  test::TempDir& dir = other.mount_temp('A');
  dir.write("DV.CNF", bytes);
  other.ctx->prog.cnf_file_name = "A:\\DV.CNF";
  ASSERT_EQ(getconf(*other.ctx, 1), 0);
  const ScreenState& o = other.ctx->con.scr;
  EXPECT_EQ((std::array<uint16_t, 5>{1, 2, 3, 0, 1}), o.colours.style);
  EXPECT_EQ((std::array<uint16_t, 5>{2, 3, 4, 5, 6}), o.colours.fg);
  EXPECT_EQ((std::array<uint16_t, 5>{7, 6, 5, 4, 0}), o.colours.bg);
  EXPECT_EQ(o.role_attr[0], 0x08 + 2 + 16 * 7);
  EXPECT_EQ(o.role_attr[2], 0x88 + 1 + 16 * 5);
  EXPECT_EQ(o.attribute, o.role_attr[0]);
}

}  // namespace
}  // namespace dv
