// The screen writers: the exact bytes of the DOS method, the video buffer of
// the direct methods (cursor clamping, scrolling under a menu box, control
// codes, fields and numbers), the method choice and the message routine.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

std::string blanks(size_t n) { return std::string(n, ' '); }

// Each test gets its own fixture, so the environment, console and device changed by one test do
// not reach the next. The tests act on the console and then compare the bytes the device received,
// the video buffer, or both.
class ScreenTest : public ::testing::Test {
 protected:
  // A VGA screen of 25 x 80, cleared.
  void use_vga() {
    // The variable has to be set before scr_apply_display, because -1 leaves the choice of method
    // to DVXDISP. The clear then puts the cursor at cell 0, so a test may call this again to start
    // over.
    h.os.env.set("DVXDISP", "V");
    scr_apply_display(con, -1);
    scr_clear(con);
  }
  // Returns fewer than n characters when the row ends first. A column beyond the end of the row
  // makes substr throw.
  std::string text_at(int row, int col, size_t n) const {
    return h.row(row).substr(static_cast<size_t>(col), n);
  }

  // Must stay the first member: con and s are references into it, and members are initialised in
  // the order they are declared.
  Harness h;
  Console& con = h.ctx->con;
  ScreenState& s = con.scr;
};

// One call on a fresh console. The expected string is everything the device received, so a stray
// extra byte fails the case as surely as a missing one.
struct DosCase {
  const char* what;
  std::function<void(Console&)> act;
  std::string out;
};

TEST_F(ScreenTest, DosMethodWritesAnsiSequences) {
  const DosCase cases[] = {
      {"clear", [](Console& c) { scr_clear(c); }, "\033[H\033[2J"},
      {"goto", [](Console& c) { scr_goto(c, 4, 2); }, "\033[3;5H"},
      {"goto clamps the row", [](Console& c) { scr_goto(c, 4, 99); }, "\033[25;5H"},
      {"clear to end of line", [](Console& c) { scr_clear_eol(c); }, "\033[K"},
      {"blank then back to the cursor",
       [](Console& c) {
         // The column comes first and both numbers count from 0, while the sequence has the row
         // first and counts from 1: (4, 2) becomes 3;5.
         scr_goto(c, 4, 2);
         scr_blank(c, 3);
       },
       "\033[3;5H   \033[3;5H"},
      {"forward", [](Console& c) { scr_forward(c, 3); }, "\033[3C"},
      {"skip on and back",
       [](Console& c) {
         // Three blanks reach column 3, two backspaces return to column 1, and the skip of -5 has
         // only one cell left to give up. That makes three backspaces, not seven.
         scr_skip(c, 3);
         scr_skip(c, -2);
         scr_skip(c, -5);  // not before the first cell
       },
       "   \b\b\b"},
      {"skip on", [](Console& c) { scr_skip(c, 2); }, "  "},
      {"carriage return", [](Console& c) { scr_cr(c); }, "\r"},
      {"bold white on black, black border", [](Console& c) { scr_role(c, 1); },
       "\033[0;1;1;37;40;50m"},
      {"normal role", [](Console& c) { scr_role(c, 0); }, "\033[0;0;0;37;40;50m"},
      {"selector bar", [](Console& c) { scr_role(c, 3); }, "\033[0;0;0;30;45;50m"},
      {"no such role", [](Console& c) { scr_role(c, 4); }, ""},
      {"blink and a cyan border",
       [](Console& c) {
         // Style 2 gives the pair 5;5, and entry 4 of fg is the border, which moves the last
         // number from 50 to 56. Role 2 keeps its own 30;47.
         c.scr.colours.style[2] = 2;
         c.scr.colours.fg[4] = 6;
         scr_role(c, 2);
       },
       "\033[0;5;5;30;47;56m"},
      {"bold+blink",
       [](Console& c) {
         // Style works as two bits: 1 alone gives 1;1 and 2 alone gives 5;5, so 3 gives 1;5.
         c.scr.colours.style[0] = 3;
         scr_role(c, 0);
       },
       "\033[0;1;5;37;40;50m"},
      {"highlight codes in a string", [](Console& c) { scr_puts(c, "\nHit \fspace\t now"); },
       "\nHit \033[0;1;1;37;40;50mspace\033[0;0;0;37;40;50m now"},
      {"number padded right", [](Console& c) { scr_number(c, -5, -4); }, "-5  "},
      {"paint does nothing", [](Console& c) { scr_paint(c, kPaintBar, 5); }, ""},
      {"display settings", [](Console& c) { scr_apply_display(c, kMethodDos); },
       "\033[=2h\033[0;0;0;37;40;50m"},
      {"display settings in colour",
       [](Console& c) {
         c.scr.use_colour = 1;
         scr_apply_display(c, kMethodDos);
       },
       "\033[=3h\033[0;0;0;37;40;50m"},
      {"alert", [](Console& c) { scr_alert(c); }, "\a"},
      {"alert switched off",
       [](Console& c) {
         c.scr.alarm_off = 1;
         scr_alert(c);
       },
       ""},
  };
  for (const auto& c : cases) {
    Harness fresh;
    // The method is set directly, not through scr_apply_display, because that call writes a mode
    // and colour sequence of its own, which would stand before the bytes of each case.
    fresh.ctx->con.scr.method = kMethodDos;
    c.act(fresh.ctx->con);
    EXPECT_EQ(fresh.dev.out, c.out) << c.what;
  }
}

// Text from disks and databases may hold terminal commands: on the DOS
// method they reach the terminal harmless, while the direct methods show
// the glyphs of the bytes.
TEST_F(ScreenTest, ControlBytesInTextNeverReachTheTerminalAsCommands) {
  // The label is 12 characters long and the field 11, so the B is cut off. Each control byte is
  // replaced by one question mark, which keeps the field at its exact width.
  const std::string label = "\x1b[2J\x1b]0;T\aAB";
  scr_field(con, 11, label.c_str());
  scr_putc(con, 0x1b);
  EXPECT_EQ(h.dev.out, "?[2J?]0;T?A?");  // 11 cells, then the lone ESC
  use_vga();
  scr_putc(con, 0x1b);
  EXPECT_EQ(h.row(0)[0], '\x1b');
}

// The DOS method keeps a grid of what it wrote (for redrawing the terminal):
// text and blanks as written, no painted attributes, and the whole screen
// scrolling as the console does, menu box included.
TEST_F(ScreenTest, DosMethodKeepsTheCursorAndAGridOfWhatItWrote) {
  // This relies on the harness starting on the DOS method. The blank covers columns 13 to 16,
  // which removes "def" and one cell that was already empty, and leaves the cursor at 13.
  scr_goto(con, 10, 3);
  scr_puts(con, "abcdef");
  scr_goto(con, 13, 3);
  scr_blank(con, 4);
  scr_paint(con, kPaintShadow, 4);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 13);
  EXPECT_EQ(h.row(3), blanks(10) + "abc" + blanks(67));
  EXPECT_EQ(h.attr(3, 10), 0x07);
  // At the bottom the console scrolls by itself: the layer follows.
  s.menu_intact = 1;
  // On a direct method this would hold rows 0 to 4 still. Here row 3 must move to row 2 all the
  // same, and the menu box no longer counts as intact.
  s.scroll_top = 5;
  scr_goto(con, 0, 24);
  scr_newline(con);
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.menu_intact, 0);
  EXPECT_EQ(h.row(2), blanks(10) + "abc" + blanks(67)) << "the whole screen scrolled";
}

// What a DVXDISP value must lead to. The segment is that of the text buffer: 0xB800 for the colour
// adapters, 0xB000 for monochrome, and 0 for the DOS method, which has none.
struct DisplayCase {
  const char* dvxdisp;  // nullptr: not set
  int method;
  uint16_t segment;
};

TEST_F(ScreenTest, DvxdispChoosesTheMethod) {
  const DisplayCase cases[] = {
      {"v", kMethodVga, 0xB800},    {"VGA", kMethodVga, 0xB800},
      {"cga", kMethodCga, 0xB800},  {"E", kMethodEga, 0xB800},
      {"mono", kMethodMda, 0xB000}, {"x", kMethodDos, 0},
      {"D", kMethodDos, 0},         {"", kMethodDos, 0},
      {nullptr, kMethodDos, 0},  // not a terminal: detection gives the DOS method
  };
  for (const auto& c : cases) {
    Harness fresh;
    // A null pointer leaves the variable out of the environment altogether, so that case goes
    // through detection and not through reading a value.
    if (c.dvxdisp) fresh.os.env.set("DVXDISP", c.dvxdisp);
    ScreenState& st = fresh.ctx->con.scr;
    scr_apply_display(fresh.ctx->con, -1);
    const char* what = c.dvxdisp ? c.dvxdisp : "(unset)";
    EXPECT_EQ(st.method, c.method) << what;
    EXPECT_EQ(st.start_method, c.method) << what;
    EXPECT_EQ(st.menu_method, c.method) << what;
    EXPECT_EQ(st.video_segment, c.segment) << what;
    EXPECT_EQ(st.start_segment, c.segment) << what;
  }
}

// The colour settings use the ANSI order, where red is 1 and blue is 4. The video attribute swaps
// those two bits, so red becomes 4 and blue 1; with 8 for bold the result is 0x10 + 0x08 + 0x04 =
// 0x1C.
TEST_F(ScreenTest, DisplaySettingsTakeTheConfiguredGeometryAndColours) {
  s.screen_height = 43;
  s.screen_width = 132;
  s.colours.style[0] = 1;
  s.colours.fg[0] = 1;  // red
  s.colours.bg[0] = 4;  // blue
  h.os.env.set("DVXDISP", "E");
  scr_apply_display(con, -1);
  EXPECT_EQ(s.rows, 43);
  EXPECT_EQ(s.columns, 132);
  EXPECT_EQ(s.centre, 66);
  EXPECT_EQ(con.video.rows, 43);
  EXPECT_EQ(con.video.columns, 132);
  EXPECT_EQ(s.role_attr[0], 0x1C);
  EXPECT_EQ(s.attribute, 0x1C);
  // The attribute is the high byte of a cell and the character the low byte, here 0x1C and a space
  // (0x20).
  EXPECT_EQ(s.blank_cell, 0x1C20);
  EXPECT_EQ(s.role_attr[1], 0x0F);
  EXPECT_EQ(s.role_attr[2], 0x70);
  EXPECT_EQ(s.role_attr[3], 0x50);
  // A damaged geometry still gives a usable screen.
  s.screen_height = 0;
  s.screen_width = -7;
  // 9 is no known method and falls back to DOS. The second call then chooses VGA explicitly while
  // the damaged sizes are still set.
  scr_apply_display(con, 9);
  EXPECT_EQ(s.method, kMethodDos);
  scr_apply_display(con, kMethodVga);
  EXPECT_GE(s.rows, 1);
  EXPECT_GE(s.columns, 1);
  // Nothing is compared after these two calls: the point is that writing and scrolling on the
  // corrected size come back at all. kMsgNoWait keeps the message from waiting for a key.
  scr_puts_line(con, "still writes");
  scr_message(con, "and messages", kMsgNoWait);
}

TEST_F(ScreenTest, GotoBeyondTheLastRowStaysOnTheLastRow) {
  use_vga();
  scr_goto(con, 7, 40);
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.col(), 7);
  scr_putc(con, 'X');
  EXPECT_EQ(h.row(24)[7], 'X');
  EXPECT_EQ(h.row(0), blanks(80)) << "no scrolling";
}

// From column 70, nine characters end at column 78 and nothing moves. The tenth is due in the last
// cell, so the screen scrolls first and the text ends up on row 23. With 90 characters the next 80
// fill row 24 and scroll again at its end, which leaves the first ten on row 22.
TEST_F(ScreenTest, WritingToTheLastCellScrollsFirst) {
  struct {
    std::string text;
    int row;  // where the text ends up
  } cases[] = {{"123456789", 24}, {"0123456789", 23}, {std::string(90, 'w'), 22}};
  for (const auto& c : cases) {
    use_vga();
    scr_puts(con, "top");
    scr_goto(con, 70, 24);
    scr_puts(con, c.text);
    // The added blank makes the nine-character text ten long, so this also checks that the last
    // cell stayed empty.
    EXPECT_EQ(text_at(c.row, 70, 10), (c.text + " ").substr(0, 10)) << c.text;
    EXPECT_EQ(h.row(0).substr(0, 3), c.row == 24 ? "top" : "   ") << c.text;
  }
  // These two lines look at the screen left by the last case, the 90 characters, so that case must
  // stay last in the table.
  EXPECT_EQ(h.row(23), std::string(80, 'w'));
  EXPECT_EQ(h.row(24), blanks(80)) << "the last cell is never written";
}

TEST_F(ScreenTest, ScrollingUnderTheMenuBoxKeepsTheBox) {
  use_vga();
  for (int r = 0; r < 3; ++r) {
    scr_goto(con, 0, r);
    scr_puts(con, "MENU");
  }
  // Only rows from scroll_top down take part in scrolling. With 3, row 3 is dropped, "last" moves
  // from row 24 to 23, and rows 0 to 2 stay where they are.
  s.scroll_top = 3;
  s.menu_intact = 1;
  scr_goto(con, 0, 3);
  scr_puts(con, "first");
  scr_goto(con, 0, 24);
  scr_puts(con, "last");
  scr_newline(con);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(text_at(r, 0, 4), "MENU");
  EXPECT_EQ(text_at(3, 0, 5), blanks(5)) << "the first scrolled row goes";
  EXPECT_EQ(text_at(23, 0, 4), "last");
  EXPECT_EQ(h.row(24), blanks(80));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.menu_intact, 1);

  // Clearing sets scroll_top back to 0, so the next scroll takes the box with it. The flag is set
  // again by hand below to show that the scroll is what drops it.
  scr_clear(con);
  EXPECT_EQ(s.scroll_top, 0);
  scr_puts(con, "MENU");
  s.menu_intact = 1;
  scr_goto(con, 0, 24);
  scr_newline(con);
  EXPECT_EQ(s.menu_intact, 0);
  EXPECT_EQ(h.row(0), blanks(80)) << "the whole screen scrolled";
}

TEST_F(ScreenTest, ClearResetsTheOutputArea) {
  use_vga();
  s.scroll_top = s.below_menu = 5;
  s.next_line = 9;
  s.output_below = s.menu_intact = 1;
  // Clearing fills with the attribute in force, not with the normal role. The check of the last
  // cell shows that the fill reaches the end of the screen.
  s.attribute = 0x1E;
  scr_puts(con, "junk");
  scr_clear(con);
  EXPECT_EQ(s.scroll_top + s.below_menu + s.next_line + s.output_below + s.menu_intact, 0);
  EXPECT_EQ(s.cursor, 0);
  EXPECT_EQ(s.blank_cell, 0x1E20);
  EXPECT_EQ(h.row(0), blanks(80));
  EXPECT_EQ(h.attr(24, 79), 0x1E);
}

TEST_F(ScreenTest, BlankClearAndPaintWorkOnCellsInPlace) {
  use_vga();
  scr_puts(con, "abcdefghij");
  scr_goto(con, 2, 0);
  scr_blank(con, 3);
  EXPECT_EQ(text_at(0, 0, 10), "ab   fghij");
  EXPECT_EQ(s.col(), 2) << "blank does not move the cursor";
  // The bar covers columns 2 and 3 only; columns 1 and 4 are checked as the neighbours that must
  // keep 0x07.
  scr_paint(con, kPaintBar, 2);
  scr_goto(con, 6, 0);
  scr_paint(con, kPaintShadow, 0);  // 0 means one cell
  EXPECT_EQ(h.attr(0, 1), 0x07);
  EXPECT_EQ(h.attr(0, 2), 0x50);
  EXPECT_EQ(h.attr(0, 3), 0x50);
  EXPECT_EQ(h.attr(0, 4), 0x07);
  EXPECT_EQ(h.attr(0, 6), 0x00);
  EXPECT_EQ(h.attr(0, 7), 0x07);
  EXPECT_EQ(text_at(0, 6, 2), "gh") << "paint keeps the characters";
  // Clears from the cursor at column 6 onwards, so the f in column 5 survives and the cursor stays
  // put.
  scr_clear_eol(con);
  EXPECT_EQ(text_at(0, 0, 10), "ab   f    ");
  EXPECT_EQ(s.col(), 6);
  // 99 lies beyond the screen and must be cut to it without an effect on the cursor.
  scr_clear_rows(con, 0, 99);
  EXPECT_EQ(h.row(0), blanks(80));
  EXPECT_EQ(s.row(), 0);
}

// A positive width pads on the left and a negative one on the right: -5 in width -4 is two
// characters and two blanks. A number wider than its field is written in full, and width 0 adds
// nothing.
TEST_F(ScreenTest, NumbersPadToTheWidth) {
  struct {
    long value;
    int width;
    const char* shown;
  } cases[] = {{-5, -4, "-5  "},
               {42, 5, "   42"},
               {123456, 3, "123456"},
               {0, 0, "0"},
               {-32768, 0, "-32768"}};
  use_vga();
  for (const auto& c : cases) {
    scr_goto(con, 0, 1);
    // All cases share row 1, so without this the digits of a longer number would remain behind a
    // shorter one.
    scr_clear_eol(con);
    scr_number(con, c.value, c.width);
    EXPECT_EQ(text_at(1, 0, 10), (c.shown + blanks(10)).substr(0, 10)) << c.shown;
    EXPECT_EQ(s.col(), static_cast<int>(std::string(c.shown).size())) << c.shown;
  }
}

TEST_F(ScreenTest, ControlCodesOfAString) {
  use_vga();
  con.wrap_indent = 4;
  // Differs from the normal 0x07, so the check after the tab can tell a return to the starting
  // attribute from a return to the normal role.
  s.attribute = 0x1E;
  scr_puts(con, "a\fB\tc\x01w\n\vx\vy");
  EXPECT_EQ(text_at(0, 0, 3), "aBc");
  EXPECT_EQ(h.attr(0, 0), 0x1E);
  EXPECT_EQ(h.attr(0, 1), 0x0F) << "form feed highlights";
  EXPECT_EQ(h.attr(0, 2), 0x1E) << "tab returns to the starting attribute";
  EXPECT_EQ(text_at(1, 0, 5), "    w") << "0x01 indents the continuation";
  EXPECT_EQ(text_at(2, 0, 2), "x ") << "vertical tab at column 0 adds no line";
  EXPECT_EQ(text_at(3, 0, 2), "y ") << "elsewhere it does";
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.col(), 1);
  // The explicit length carries the NUL and the q into the call; a plain literal would end at the
  // NUL before scr_puts saw it.
  scr_puts(con, std::string_view("z\0q", 3));
  EXPECT_EQ(text_at(3, 0, 3), "yz ") << "NUL ends the string";
  scr_putc(con, '\n');
  EXPECT_EQ(h.row(3)[2], '\n') << "putc interprets nothing";
}

TEST_F(ScreenTest, FieldsAndHighlights) {
  use_vga();
  // The widths 5, 4, 3 and 3 put the exclamation mark at column 15. Text too long is cut, short
  // text is padded, and a null pointer gives a field of blanks.
  scr_field(con, 5, "abcdefgh");
  scr_field(con, 4, "xy");
  scr_field(con, 3, nullptr);
  scr_field_hl(con, 3, "h");
  scr_putc(con, '!');
  EXPECT_EQ(text_at(0, 0, 16), "abcdexy     h  !");
  EXPECT_EQ(h.attr(0, 12), 0x0F);
  EXPECT_EQ(h.attr(0, 14), 0x0F) << "the padding is highlighted too";
  EXPECT_EQ(h.attr(0, 15), 0x07);
  scr_goto(con, 0, 2);
  // The line feed still starts a new row and the highlight carries on across it; afterwards the
  // attribute is back at 0x07.
  scr_put_hl(con, "one\ntwo");
  EXPECT_EQ(text_at(2, 0, 3), "one");
  EXPECT_EQ(text_at(3, 0, 3), "two");
  EXPECT_EQ(h.attr(3, 2), 0x0F);
  EXPECT_EQ(s.attribute, 0x07);
}

// A listing device that keeps what it is given.
struct Collect : OutputSink {
  void write(std::string_view t) override { got += t; }
  std::string got;
};

TEST_F(ScreenTest, DestinationsListingScreenAndDos) {
  use_vga();
  Collect sink;
  scr_puts(con, "to screen", kDestOutput);  // no listing open: the screen
  EXPECT_EQ(text_at(0, 0, 9), "to screen");
  con.listing = &sink;
  scr_goto(con, 0, 1);
  scr_puts(con, "line\x01more\f", kDestOutput);
  scr_newline(con, kDestOutput);
  // A listing has no cursor to move, so the skip is written as two blanks. With "  7" from the
  // number that makes the four blanks expected before the 7.
  scr_skip(con, 2, kDestOutput);
  scr_number(con, 7, 3, kDestOutput);
  scr_field(con, 3, "ab", kDestOutput);
  EXPECT_EQ(sink.got, "line\x01more\f\n    7ab ");
  // With a listing open, neither the video buffer nor the cursor nor the device may change.
  EXPECT_EQ(h.row(1), blanks(80));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 0);
  EXPECT_EQ(h.dev.out, "");
  // Destination 2 on a direct method: through standard output, and into
  // video memory as DOS output would be.
  scr_number(con, 42, 0, kDestDos);
  EXPECT_EQ(h.dev.out, "42");
  EXPECT_EQ(text_at(1, 0, 2), "42");
  EXPECT_GT(h.dev.presents, 0) << "the screen is brought up to date first";
}

TEST_F(ScreenTest, ShowPresentsTheBufferWithTheCursor) {
  use_vga();
  scr_goto(con, 12, 5);
  scr_puts(con, "hi");
  scr_show(con);
  EXPECT_EQ(h.dev.presents, 1);
  EXPECT_EQ(h.dev.shown.cursor_row, 5);
  EXPECT_EQ(h.dev.shown.cursor_col, 14);
  EXPECT_EQ(h.dev.shown.at(5, 12).ch, 'h');
  // Switching the method directly keeps the buffer and the frame counts, so the next call shows
  // only the effect of the method.
  s.method = kMethodDos;
  scr_show(con);
  EXPECT_EQ(h.dev.presents, 1) << "no frame on the DOS method";
  EXPECT_EQ(h.dev.written_presents, 1) << "its grid, for the terminal to redraw from";
  EXPECT_EQ(h.dev.written.cursor_row, 5);
  EXPECT_EQ(h.dev.written.text_attr, s.attribute);
}

// Each case starts with "abc" on row 5 and the cursor at column 3. A message on a fresh line
// therefore begins on row 6, and one at the cursor at column 3. A message that waited there moves
// on one more row, while one on the last row leaves the cursor on it.
struct MessageCase {
  const char* what;
  int flags;
  std::string keys;
  int text_row, text_col;  // where the message starts
  bool alert, waits;
  int result;
  int row_after;  // cursor row afterwards
};

TEST_F(ScreenTest, MessageFlags) {
  const MessageCase cases[] = {
      {"fresh line below a half-written one", 0, "x", 6, 0, true, true, 0, 7},
      {"no alert", kMsgNoAlert, "x", 6, 0, false, true, 0, 7},
      {"no wait", kMsgNoWait, "", 6, 0, true, false, 0, 6},
      {"last row returns the key", kMsgLastRow, "y", 24, 0, true, true, 'y', 24},
      {"at the cursor", kMsgAtCursor | kMsgNoAlert, "x", 5, 3, false, true, 0, 6},
      {"all at once", kMsgLastRow | kMsgNoAlert | kMsgNoWait, "", 24, 0, false, false, 0, 24},
  };
  for (const auto& c : cases) {
    Harness fresh;
    Console& k = fresh.ctx->con;
    fresh.os.env.set("DVXDISP", "V");
    scr_apply_display(k, -1);
    scr_clear(k);
    scr_goto(k, 0, 5);
    scr_puts(k, "abc");
    fresh.dev.type(c.keys);
    int got = scr_message(k, "Disk full", c.flags);
    EXPECT_EQ(got, c.result) << c.what;
    std::string row = fresh.row(c.text_row).substr(static_cast<size_t>(c.text_col));
    std::string want = c.waits ? "Disk full - hit any key" : "Disk full";
    // The blank after the wanted text shows that the message ends there, so a message that does
    // not wait must not carry the prompt.
    EXPECT_EQ(row.substr(0, want.size() + 1), want + " ") << c.what;
    EXPECT_EQ(fresh.attr(c.text_row, c.text_col), 0x0F) << c.what << ": highlighted";
    // On the VGA method the text goes to the video buffer alone; the bell is the only byte the
    // device may receive.
    EXPECT_EQ(fresh.dev.out, c.alert ? "\a" : "") << c.what;
    // A case that waits must use up exactly the one key typed for it.
    EXPECT_TRUE(fresh.dev.input.empty()) << c.what;
    EXPECT_EQ(k.scr.row(), c.row_after) << c.what;
    EXPECT_EQ(k.scr.output_below, 1) << c.what;
  }
}

TEST_F(ScreenTest, MessagesStackAndCtrlCBreaks) {
  use_vga();
  // The first message does not wait, so the Ctrl-C stays queued until the second one reads it and
  // sets user_break.
  h.dev.type("\x03");
  scr_message(con, "one", kMsgNoWait | kMsgNoAlert);
  scr_goto(con, 0, 0);  // a prompt further up does not pull messages up
  scr_message(con, "two", kMsgNoAlert);
  EXPECT_EQ(text_at(0, 0, 3), "one");
  EXPECT_EQ(text_at(1, 0, 3), "two");
  EXPECT_EQ(con.kbd.user_break, 1);
  // At the bottom the screen scrolls to make room for a full row.
  scr_goto(con, 10, 24);
  scr_message(con, "three", kMsgNoWait | kMsgNoAlert);
  EXPECT_EQ(text_at(23, 0, 5), "three");
  EXPECT_EQ(h.row(24), blanks(80));
}

// What a terminal of 25 x 80 shows of the DOS method's bytes: text (with
// the terminal's deferred wrap at the last column), line feeds (the output
// processing adds the carriage return), carriage returns, cursor positions,
// erasing; colours, modes and the bell change no text.
std::vector<std::string> terminal_rows(std::string_view bytes) {
  std::vector<std::string> rows(25, blanks(80));
  int r = 0, c = 0;
  bool wrap = false;
  // Moves to the start of the next row. Past row 24 the top row is dropped and a blank one added,
  // so there are 25 rows at all times.
  auto down = [&] {
    c = 0;
    wrap = false;
    if (++r < 25) return;
    rows.erase(rows.begin());
    rows.push_back(blanks(80));
    r = 24;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[j]))) ++j;
      const std::string params(bytes.substr(i + 2, j - i - 2));
      // Missing parameters count as 1, so a bare H goes to the top left corner. Parameters that
      // are not numbers leave both values alone as well.
      int a = 1, b = 1;
      std::sscanf(params.c_str(), "%d;%d", &a, &b);
      if (j < bytes.size() && bytes[j] == 'H') r = a - 1, c = b - 1, wrap = false;
      if (j < bytes.size() && bytes[j] == 'K')
        rows[static_cast<size_t>(r)].replace(static_cast<size_t>(c), 80,
                                             blanks(80 - static_cast<size_t>(c)));
      // Leaves i on the final letter of the sequence, which the loop then steps over.
      i = j;
    } else if (ch == '\n') {
      down();
    } else if (ch == '\r') {
      c = 0, wrap = false;
    } else if (ch != '\a') {
      // The wrap waits for the next printable character. A full row followed by a line feed
      // therefore moves down one row, not two.
      if (wrap) down();
      rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = ch;
      if (c == 79)
        wrap = true;
      else
        ++c;
    }
  }
  return rows;
}

TEST_F(ScreenTest, DosMethodMessageAtTheBottomGoesBelowWhatWasWritten) {
  // The layer scrolls to make room for the message; the console must have
  // scrolled with it before the message is placed by position.
  struct Case {
    const char* what;
    const char* last;  // the last text written, from the last row
    int flags;
    int text_row, message_row;
  };
  const Case cases[] = {
      {"fresh line after a line end", "Suggest reviewing\n", 0, 22, 23},
      {"fresh line under a half-written row", "Suggest reviewing", 0, 22, 23},
      {"last row under a half-written row", "Suggest reviewing", kMsgLastRow, 23, 24},
  };
  for (const Case& c : cases) {
    Harness fresh;
    Console& k = fresh.ctx->con;
    k.scr.method = kMethodDos;
    scr_clear(k);
    for (int i = 0; i < 24; ++i) scr_puts(k, "line " + std::to_string(i) + "\n");
    scr_puts(k, c.last);
    fresh.dev.type(" ");
    scr_message(k, "volume \"Sick Disk\"", c.flags);
    const std::vector<std::string> rows = terminal_rows(fresh.dev.out);
    EXPECT_EQ(rows[static_cast<size_t>(c.text_row)].substr(0, 18), "Suggest reviewing ") << c.what;
    EXPECT_EQ(rows[static_cast<size_t>(c.message_row)].substr(0, 33),
              "volume \"Sick Disk\" - hit any key ")
        << c.what;
    EXPECT_EQ(rows[static_cast<size_t>(c.text_row - 1)].substr(0, 8), "line 23 ") << c.what;
  }
}

TEST_F(ScreenTest, MessagesForScreenReadersGoThroughDos) {
  use_vga();
  // Makes messages go out as plain DOS output even on a direct method. The text must reach the
  // device and also appear in video memory, in the normal attribute.
  s.dos_prompts = 1;
  scr_message(con, "Plain", kMsgNoWait | kMsgNoAlert);
  EXPECT_EQ(h.dev.out, "Plain");
  EXPECT_EQ(text_at(0, 0, 5), "Plain");
  EXPECT_EQ(h.attr(0, 0), 0x07) << "not highlighted";
}

TEST_F(ScreenTest, RestoreReturnsToTheStartMethodColoursAndClears) {
  h.os.env.set("DVXDISP", "M");
  scr_apply_display(con, -1);
  // The explicit choice replaces the monochrome one taken from the environment: after the restore
  // the segment is 0xB800, not 0xB000.
  scr_apply_display(con, kMethodVga);
  scr_puts(con, "xyz");
  s.raw_mode = 1;
  scr_raw_mode(con, 1);
  EXPECT_TRUE(s.device_info_saved);
  scr_restore(con);
  EXPECT_EQ(s.method, kMethodVga);
  EXPECT_EQ(s.video_segment, 0xB800);
  EXPECT_EQ(h.row(0), blanks(80));
  EXPECT_EQ(s.cursor, 0);
  EXPECT_EQ(h.dev.out, "") << "nothing to report when nothing fails";
}

}  // namespace
}  // namespace dv
