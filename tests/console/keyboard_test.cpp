// Keys: remapping, macro keys, the type-ahead, the mouse keys, the end of
// input and the macro editor.
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "console/prompts.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;

// Feeds queued keys, mouse reports and a pending signal to the console's key reader, then checks
// the keys returned and the state left in con. A test first loads the fake device through h.dev,
// then makes the call that consumes those inputs. When the queue runs dry the program exit
// surfaces as a ProgramExit exception instead of a wait, so a script one key too short fails
// visibly. The macro editor tests extend the same fixture with stored macros and a counter in
// place of the configuration save.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { con.scr.method = kMethodVga; }
  Harness h;
  // This binds into h's context, so h has to be declared first: members are initialised in
  // declaration order.
  Console& con = h.ctx->con;
};

struct RemapCase {
  int invert_pages, ibm_fkeys, typed, expected;
};

// The two settings act independently. With ibm_fkeys set, F2 and F4 become F6 and F7, F3 and F9
// become F2 and F5, and F1 and F10 stay; pages swap under invert_pages alone.
TEST_F(KeyboardTest, GetKeyRemapsPagesAndFunctionKeys) {
  const RemapCase cases[] = {
      {1, 1, kKeyPgUp, kKeyPgDn},
      {1, 1, kKeyPgDn, kKeyPgUp},
      {1, 1, kKeyF3, kKeyF2},
      {0, 1, kKeyF1, kKeyF1},
      {0, 1, kKeyF10, kKeyF10},
      {0, 1, kKeyF2, kKeyF6},
      {0, 1, kKeyF4, kKeyF7},
      {0, 1, kKeyF9, kKeyF5},
      {0, 1, kKeyPgUp, kKeyPgUp},
      {0, 0, kKeyF3, kKeyF3},
      {1, 0, kKeyF2, kKeyF2},
      // Ordinary characters whose codes lie between F2 and F9 scan codes.
      {1, 1, '<', '<'},
      {0, 1, 'A', 'A'},
  };
  for (const auto& c : cases) {
    con.kbd.invert_pages = c.invert_pages;
    con.kbd.ibm_fkeys = c.ibm_fkeys;
    h.dev.keys({c.typed});
    EXPECT_EQ(get_key(con), c.expected)
        << std::hex << c.typed << " invert " << c.invert_pages << " ibm " << c.ibm_fkeys;
  }
}

// The index is the slot in con.kbd.macros, 0 for A up to 25 for Z. The rejected codes sit right
// beside the three letter rows, so a range bound that is one too wide shows up.
TEST_F(KeyboardTest, MacroIndexKnowsTheLetterKeysOnly) {
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(macro_index(alt_key(c)), c - 'A') << c;
  // Alt+5, scan codes between the letter rows, F1, a plain letter, Ctrl+A.
  for (int key : {0x0600, 0x1A00, 0x1D00, 0x2700, 0x2B00, 0x3300, int{kKeyF1}, int{'A'}, 1})
    EXPECT_EQ(macro_index(key), -1) << std::hex << key;
}

// Twenty pushes, 'a' to 't', meet room for nineteen, so 't' is dropped without an error. The
// twentieth read then falls through to the device and gets 'Z'.
TEST_F(KeyboardTest, TypeaheadComesFirstAndDropsBeyondNineteen) {
  for (int i = 0; i < 20; ++i) push_key(con, 'a' + i);
  EXPECT_EQ(con.kbd.typeahead_count, 19);
  h.dev.type("Z");
  std::string got;
  for (int i = 0; i < 20; ++i) got += static_cast<char>(read_key_byte(con));
  EXPECT_EQ(got, "abcdefghijklmnopqrsZ");

  // The twenty reads have drained the queue. An extended key pushed as a code must come back as
  // one key and leave the 'q' behind it intact.
  push_key_code(con, kKeyF10);
  push_key_code(con, 'q');
  EXPECT_EQ(get_key(con), kKeyF10);
  EXPECT_EQ(get_key(con), 'q');
}

TEST_F(KeyboardTest, EndedInputEndsTheProgram) {
  try {
    get_key(con);
    // Without this a normal return would pass, since the status check sits in the catch block.
    FAIL() << "get_key returned without input";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

// A termination ends the program with status 1 whatever the way out, after
// the rescue (once, with the time bound held) and the removal of a report
// file that was not finished.
TEST_F(KeyboardTest, TerminationEndsThroughTheRescueOnce) {
  test::TempDir& drive = h.mount_temp('C');
  int rescues = 0;
  bool held = false;
  // The status also serves as the pass number: one rescue is expected after pass 0 and two after
  // pass 1, hence 1 + status below.
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    drive.write("HALF.TXT", "half a rep");
    con.unfinished_file = "C:\\HALF.TXT";
    con.rescue = [&](Console&) {
      ++rescues;
      // Sampled while the rescue runs, because the flag must be down again by the time the exit
      // reaches the test.
      held = h.dev.rescue_held;
    };
    h.dev.terminating = SIGHUP;
    try {
      program_exit(con, status);
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(rescues, 1 + status);
    EXPECT_TRUE(held);
    EXPECT_FALSE(h.dev.rescue_held);
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "HALF.TXT"));
    EXPECT_TRUE(con.unfinished_file.empty());
    // Once: a second way out finds nothing left to do.
    EXPECT_THROW(get_key(con), ProgramExit);
    EXPECT_EQ(rescues, 1 + status);
  }
}

TEST_F(KeyboardTest, ReadShowsTheScreenAndTakesTheBreakFlag) {
  // scr_goto takes the column first, while shown.at takes the row first, so both name the same
  // cell.
  scr_goto(con, 3, 2);
  scr_puts(con, "hello");
  h.dev.pending_break = true;
  h.dev.type("k");
  EXPECT_EQ(read_key_byte(con), 'k');
  EXPECT_EQ(con.kbd.user_break, 1);
  ASSERT_GT(h.dev.presents, 0);
  EXPECT_EQ(h.dev.shown.at(2, 3).ch, 'h');
}

struct MouseCase {
  const char* name;
  std::vector<platform::MouseReport> events;
  int key;
  // Motion still summed after the key was delivered; it counts towards a later key.
  int16_t dx_after, dy_after;
};

// Ctrl+L and Ctrl+Z where a key means nothing else: in a name prompt they
// redraw and stop the program, neither typing nor sounding the alert.
TEST_F(KeyboardTest, TerminalKeysRedrawAndStop) {
  constexpr int kCtrlL = 12, kCtrlZ = 26;
  EXPECT_FALSE(terminal_key(con, 'l'));
  h.dev.keys({'a', kCtrlL, 'b', kCtrlZ, kKeyEnter});
  EXPECT_EQ(getname(con, 8, false, ""), std::optional<std::string>("ab"));
  // One redraw comes from Ctrl+L and the other from Ctrl+Z.
  EXPECT_EQ(h.dev.invalidates, 2) << "a stop redraws too";
  EXPECT_EQ(h.dev.stops, 1);
  EXPECT_EQ(h.dev.out.find('\a'), std::string::npos) << "no alert";
}

// With sensitivity 10, sideways motion must exceed 30 and vertical motion must exceed 10. Reaching
// the limit clears that axis entirely, so -31 leaves 0, while the other axis keeps its sum.
TEST_F(KeyboardTest, MouseGivesSpaceEnterAndArrows) {
  const MouseCase cases[] = {
      {"left button", {{1, 0, 0, 0}}, kKeySpace, 0, 0},
      {"right button", {{0, 1, 0, 0}}, kKeyEnter, 0, 0},
      {"left beyond 3x", {{0, 0, -31, 5}}, kKeyLeft, 0, 5},
      {"right beyond 3x", {{0, 0, 31, 0}}, kKeyRight, 0, 0},
      {"sums over reports", {{0, 0, -20, 0}, {0, 0, -11, 0}}, kKeyLeft, 0, 0},
      {"exactly 3x is not enough", {{0, 0, -30, 0}, {1, 0, 0, 0}}, kKeySpace, -30, 0},
      {"down beyond 1x", {{0, 0, 20, 11}}, kKeyDown, 20, 0},
      {"up beyond 1x", {{0, 0, 0, -11}}, kKeyUp, 0, 0},
      {"horizontal first", {{0, 0, 40, 40}}, kKeyRight, 0, 40},
      {"motion with a press is kept", {{1, 0, -50, 3}}, kKeySpace, -50, 3},
  };
  for (const auto& c : cases) {
    con.kbd.use_mouse = 1;
    con.kbd.mouse_sensitivity = 10;
    // The sums outlive a call. Without this reset, the -30 left by the "exactly 3x" row would turn
    // the next row's remaining 20 into -10.
    con.kbd.mouse_dx = con.kbd.mouse_dy = 0;
    h.dev.mouse_events.assign(c.events.begin(), c.events.end());
    EXPECT_EQ(get_key(con), c.key) << c.name;
    EXPECT_EQ(con.kbd.mouse_dx, c.dx_after) << c.name;
    EXPECT_EQ(con.kbd.mouse_dy, c.dy_after) << c.name;
    EXPECT_TRUE(h.dev.mouse_events.empty()) << c.name;
  }
  EXPECT_TRUE(h.dev.mouse_on);
}

// One report yields three keys over three calls, buttons before motion; the second report is empty
// and adds nothing.
TEST_F(KeyboardTest, BothButtonsAndMotionInOneReportAreAllDelivered) {
  con.kbd.use_mouse = 1;
  con.kbd.mouse_sensitivity = 10;
  h.dev.mouse_events.push_back({1, 1, 0, 15});
  h.dev.mouse_events.push_back({});
  EXPECT_EQ(get_key(con), kKeySpace);
  EXPECT_EQ(get_key(con), kKeyEnter);
  EXPECT_EQ(get_key(con), kKeyDown);
}

// The typed key wins although the mouse report was queued earlier, and the press is delayed rather
// than lost.
TEST_F(KeyboardTest, TypedKeyBeatsTheMouse) {
  con.kbd.use_mouse = 1;
  h.dev.mouse_events.push_back({1, 0, 0, 0});
  h.dev.type("q");
  EXPECT_EQ(get_key(con), 'q');
  EXPECT_EQ(get_key(con), kKeySpace);
}

// get_key clears use_mouse itself after showing the message, and the key that dismisses the
// message is not returned to the caller.
TEST_F(KeyboardTest, MissingMouseSwitchesItOff) {
  con.kbd.use_mouse = 1;
  h.dev.mouse_available = false;
  h.dev.type("mx");  // the first acknowledges the message
  EXPECT_EQ(get_key(con), 'x');
  EXPECT_EQ(con.kbd.use_mouse, 0);
  bool shown = false;
  for (const auto& r : h.screen())
    shown |= r.find("Mouse driver not installed") != std::string::npos;
  EXPECT_TRUE(shown);
}

class MacroEditorTest : public KeyboardTest {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it must be called explicitly.
    KeyboardTest::SetUp();
    // Mode 0 wipes the macros, so it has to run before the assignments below.
    edit_macros(con, 0);
    con.kbd.macros[0] = "hello";
    con.kbd.macros[2] = "old";
    con.kbd.macros[8] = "ii";
    con.kbd.macros[25] = "zed";
    con.save_config = [this](Console&) { ++saves; };
  }
  int saves = 0;
};

// No key is queued, so mode 0 must finish without reading one.
TEST_F(MacroEditorTest, ModeZeroEmptiesEveryMacro) {
  edit_macros(con, 0);
  for (const auto& m : con.kbd.macros) EXPECT_EQ(m, "");
}

TEST_F(MacroEditorTest, ScreenLayoutAndNoQuestionWithoutChanges) {
  h.dev.type("x");
  EXPECT_EQ(edit_macros(con, 1), 0);
  EXPECT_EQ(h.row(0).substr(22, 30), "Keyboard macros (with Alt key)");
  EXPECT_EQ(h.row(2).substr(0, 9), " A: hello");
  EXPECT_EQ(h.row(2).substr(26, 4), " J: ");
  EXPECT_EQ(h.row(9).substr(52, 7), " Z: zed");
  EXPECT_EQ(h.row(10).substr(0, 6), " I: ii");
  EXPECT_EQ(h.row(10).substr(26, 4), " R: ");
  EXPECT_EQ(h.row(10).substr(52), std::string(28, ' '));
  EXPECT_EQ(h.row(12).substr(1, 53), "Hit Alt+key to be changed, or any other to continue: ");
  // The text sits in a highlighted field of 22 cells.
  EXPECT_EQ(h.attr(2, 4), con.scr.role_attr[1]);
  EXPECT_EQ(h.attr(2, 25), con.scr.role_attr[1]);
  EXPECT_EQ(h.attr(2, 3), con.scr.role_attr[0]);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(h.row(14).find("Save configuration"), std::string::npos);
}

TEST_F(MacroEditorTest, ChangeAsksToSave) {
  for (int answer : {'Y', 'N'}) {
    saves = 0;
    h.dev.keys({alt_key('B')});
    h.dev.type("abc\r");
    // The 'x' leaves the editor, and the answer goes to the save question that follows.
    h.dev.keys({'x', answer});
    edit_macros(con, 1);
    EXPECT_EQ(con.kbd.macros[1], "abc");
    EXPECT_EQ(h.row(3).substr(0, 7), " B: abc");
    EXPECT_EQ(saves, answer == 'Y' ? 1 : 0);
    EXPECT_EQ(h.row(14).substr(0, 31), "Save configuration file (Y/N)? ");
    // If "abc" stayed stored, typing it again in the next pass could count as no change, and the
    // question would not come.
    con.kbd.macros[1].clear();
  }
}

// The final 'N' is needed because emptying C counts as a change, even though A was left alone.
TEST_F(MacroEditorTest, EscapeKeepsAndEmptyAnswerClears) {
  // Alt+A then Escape: kept. Alt+C, cut the default, Enter: emptied.
  h.dev.keys({alt_key('A'), kKeyEscape, alt_key('C'), kKeyCtrlEnd, kKeyEnter, 'x', 'N'});
  edit_macros(con, 1);
  EXPECT_EQ(con.kbd.macros[0], "hello");
  EXPECT_EQ(con.kbd.macros[2], "");
  EXPECT_EQ(h.row(4).substr(0, 8), " C:     ");
}

TEST_F(MacroEditorTest, ReenteringTheSameTextIsNoChange) {
  h.dev.keys({alt_key('A'), kKeyEnter, 'x'});
  edit_macros(con, 1);  // asking would run out of keys and end the program
  EXPECT_EQ(con.kbd.macros[0], "hello");
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace dv
