// The field editor and the prompts: editing keys and flags, the window,
// numbers, dates, names, file names, overwrite and drive checks.
#include "console/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

// Runs the field editor and the prompts built on it from scripted keys, then compares the result,
// the simulated screen and the number of bells sent to the device. Most tests are tables whose
// rows share one Harness, so the loops reset whatever a row could inherit, such as the screen or
// the insert mode. A script has to match the keys consumed: leftovers would answer the next row's
// prompt. Where a disk must change between question and answer, SwappingDevice takes the place of
// the fake device.
class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override { con.scr.method = kMethodVga; }
  // Counts bells over the whole output so far, so a table row has to compare the count before and
  // after its own call.
  int alerts() const {
    return static_cast<int>(std::count(h.dev.out.begin(), h.dev.out.end(), '\a'));
  }
  // Rows are searched one at a time, so a message spread over two rows must be looked for in
  // parts, as BlankNames does.
  bool on_screen(std::string_view text) const {
    for (const auto& r : h.screen())
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  Harness h;
  Console& con = h.ctx->con;
};

// One edit: the keys end with the key that makes edit_field return.
struct EditCase {
  const char* name;
  std::string text;
  int len, flags, insert;
  std::vector<int> keys;
  std::string expected;
  // The key that ended the edit, with a line feed reported as 13, and the bells expected during
  // this row.
  int returned, alerts;
};

TEST_F(PromptsTest, EditFieldKeys) {
  const int A = alt_key('A');
  // The typed 'X' marks where the cursor stood. It starts at 0, or after the text with EF_AT_END.
  // PgDn in "abcdefghij" moves it to 5, giving "abcdeXghij", and Ctrl+Left from the end of "one
  // two" stops on the blank at 3, giving "oneXtwo". At the length limit an overtyped key is
  // refused with a bell, whereas inserting earlier in a full field silently pushes out the last
  // character.
  const EditCase cases[] = {
      {"overtype last position", "abcde", 5, 0, 0, {kKeyEnd, kKeyLeft, 'X', 13}, "abcdX", 13, 0},
      {"overtype at len", "abcde", 5, 0, 0, {kKeyEnd, 'X', 13}, "abcde", 13, 1},
      {"insert drops last", "abcde", 5, 0, 1, {'X', 13}, "Xabcd", 13, 0},
      {"insert in the middle", "abc", 5, 0, 1, {kKeyRight, 'X', 13}, "aXbc", 13, 0},
      {"overtype extends", "ab", 5, EF_AT_END, 0, {'c', 13}, "abc", 13, 0},
      {"backspace", "abc", 5, EF_AT_END, 0, {8, 8, 13}, "a", 13, 0},
      {"backspace at 0", "abc", 5, 0, 0, {8, 13}, "abc", 13, 0},
      {"delete", "abc", 5, 0, 0, {kKeyDel, 13}, "bc", 13, 0},
      {"ctrl+end cuts", "abcde", 5, 0, 0, {kKeyRight, kKeyRight, kKeyCtrlEnd, 13}, "ab", 13, 0},
      {"home then type", "abc", 5, EF_AT_END, 0, {kKeyHome, 'X', 13}, "Xbc", 13, 0},
      {"pgdn to end", "abcdefghij", 10, 0, 0, {kKeyPgDn, 'X', 13}, "abcdeXghij", 13, 0},
      {"pgup from the end",
       "abcdefghij",
       10,
       EF_AT_END,
       0,
       {kKeyPgUp, 'X', 13},
       "abcdeXghij",
       13,
       0},
      {"pgup not below 0", "abc", 10, EF_AT_END, 0, {kKeyPgUp, 'X', 13}, "Xbc", 13, 0},
      {"upper", "", 5, EF_UPPER, 0, {'a', 'b', '1', 13}, "AB1", 13, 0},
      {"ctrl+left to the blank",
       "one two",
       10,
       EF_AT_END,
       0,
       {kKeyCtrlLeft, 'X', 13},
       "oneXtwo",
       13,
       0},
      {"ctrl+left twice to 0",
       "one two",
       10,
       EF_AT_END,
       0,
       {kKeyCtrlLeft, kKeyCtrlLeft, 'X', 13},
       "Xne two",
       13,
       0},
      {"ctrl+right to next word", "one two", 10, 0, 0, {kKeyCtrlRight, 'X', 13}, "one Xwo", 13, 0},
      {"ctrl+right to the end",
       "one two",
       10,
       0,
       0,
       {kKeyCtrlRight, kKeyCtrlRight, 'X', 13},
       "one twoX",
       13,
       0},
      {"backslash delimits",
       "C:\\DIR\\FILE",
       20,
       EF_AT_END,
       0,
       {kKeyCtrlLeft, 'X', 13},
       "C:\\DIRXFILE",
       13,
       0},
      {"macro appended to len", "xy", 8, EF_MACROS, 0, {A, 13}, "xyhello ", 13, 0},
      {"macro upper-cased", "xy", 8, EF_MACROS | EF_UPPER, 0, {A, 13}, "xyHELLO ", 13, 0},
      {"macro without the flag", "xy", 8, EF_SWALLOW, 0, {A, 13}, "xy", 13, 1},
      {"line feed is enter", "a", 5, 0, 0, {10}, "a", 13, 0},
      {"ctrl+r", "a", 5, 0, 0, {18}, "a", 18, 0},
      {"escape", "a", 5, 0, 0, {'b', 27}, "b", 27, 0},
      {"up ignored", "a", 5, 0, 0, {kKeyUp, kKeyDown, 13}, "a", 13, 0},
      {"edge: up", "a", 5, EF_EDGE_EXIT, 0, {kKeyUp}, "a", kKeyUp, 0},
      {"edge: left at 0", "a", 5, EF_EDGE_EXIT, 0, {kKeyLeft}, "a", kKeyLeft, 0},
      {"edge: left inside", "ab", 5, EF_EDGE_EXIT | EF_AT_END, 0, {kKeyLeft, 'X', 13}, "aX", 13, 0},
      {"edge: right at end", "a", 5, EF_EDGE_EXIT | EF_AT_END, 0, {kKeyRight}, "a", kKeyRight, 0},
      {"edge: home at 0", "a", 5, EF_EDGE_EXIT, 0, {kKeyHome}, "a", kKeyHome, 0},
      {"edge: end at end", "a", 5, EF_EDGE_EXIT | EF_AT_END, 0, {kKeyEnd}, "a", kKeyEnd, 0},
      {"edge: ctrl+left at 0", "a", 5, EF_EDGE_EXIT, 0, {kKeyCtrlLeft}, "a", kKeyCtrlLeft, 0},
      {"edge: ctrl+right at end",
       "a",
       5,
       EF_EDGE_EXIT | EF_AT_END,
       0,
       {kKeyCtrlRight},
       "a",
       kKeyCtrlRight,
       0},
      {"extended returns", "a", 5, 0, 0, {kKeyF1}, "a", kKeyF1, 0},
      {"extended swallowed", "a", 5, EF_SWALLOW, 0, {kKeyF1, 13}, "a", 13, 1},
      {"ext-return beats macros",
       "a",
       5,
       EF_MACROS | EF_EXT_RETURN | EF_SWALLOW,
       0,
       {A},
       "a",
       A,
       0},
      {"control returns", "a", 5, 0, 0, {1}, "a", 1, 0},
      {"control swallowed", "a", 5, EF_SWALLOW, 0, {1, 13}, "a", 13, 1},
      {"tab returns", "a", 5, EF_TAB_RETURN | EF_SWALLOW, 0, {9}, "a", 9, 0},
      {"tab swallowed", "a", 5, EF_SWALLOW, 0, {9, 13}, "a", 13, 1},
      {"too long text is cut", "abcdefg", 5, 0, 0, {13}, "abcde", 13, 0},
  };
  // Slot 0 belongs to Alt+A. In a field of 8 holding "xy" there is room for six more characters,
  // so "hello " goes in, blank included, and the rest is dropped without a bell.
  con.kbd.macros[0] = "hello world";
  for (const auto& c : cases) {
    std::string text = c.text;
    // The insert mode is console state that survives an edit, so it has to be set for each row.
    con.prm.insert_mode = c.insert;
    h.dev.input.clear();
    for (int k : c.keys) h.dev.keys({k});
    int before = alerts();
    // The length doubles as the width here, which keeps window scrolling out of these cases.
    EXPECT_EQ(edit_field(con, c.len, c.len, 0, 5, text, c.flags), c.returned) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_EQ(alerts() - before, c.alerts) << c.name;
    // The flag must also return to 0 in the rows after the escape row. Escape does not undo the
    // edit: that row ends with "b" in text.
    EXPECT_EQ(con.prm.esc_aborted, c.returned == 27 ? 1 : 0) << c.name;
    EXPECT_TRUE(h.dev.input.empty()) << c.name;
  }
}

struct WindowCase {
  int len, width;
  std::string typed;
  std::vector<int> then;
  std::string window;
};

// A window of 12 shifts by 4. The twelfth letter puts the cursor at 12, past cells 0 to 11, so the
// window starts at 4; after sixteen letters it starts at 8. Eight Lefts bring the cursor to 8,
// still inside, and the ninth moves the start back to 4. Backspace shifts one step sooner, so that
// "EFGH" stays in view left of the cursor. A field as wide as its length does not scroll.
TEST_F(PromptsTest, EditFieldWindowScrollsByAThird) {
  const std::string sixty(60, 'a');
  const WindowCase cases[] = {
      {60, 60, sixty, {}, sixty},
      {30, 12, "ABCDEFGHIJK", {}, "ABCDEFGHIJK "},
      {30, 12, "ABCDEFGHIJKL", {}, "EFGHIJKL    "},
      {30, 12, "ABCDEFGHIJKLMNOP", {}, "IJKLMNOP    "},
      {30, 12, "ABCDEFGHIJKLMNOP", {kKeyHome}, "ABCDEFGHIJKL"},
      {30, 12, "ABCDEFGHIJKLMNOP", std::vector<int>(8, kKeyLeft), "IJKLMNOP    "},
      {30, 12, "ABCDEFGHIJKLMNOP", std::vector<int>(9, kKeyLeft), "EFGHIJKLMNOP"},
      {30, 12, "ABCDEFGHIJKLMNOP", std::vector<int>(8, kKeyBackspace), "EFGH        "},
  };
  for (const auto& c : cases) {
    scr_clear(con);
    std::string text;
    h.dev.type(c.typed);
    for (int k : c.then) h.dev.keys({k});
    h.dev.keys({13});
    edit_field(con, c.len, c.width, 0, 0, text, 0);
    EXPECT_EQ(h.row(0).substr(0, static_cast<size_t>(c.width)), c.window)
        << c.typed << " " << c.width;
    // Cells to the right of the window must stay untouched.
    EXPECT_EQ(h.row(0).substr(static_cast<size_t>(c.width)), std::string(80 - c.width, ' '));
  }
}

// The indicator is written in role 2 on the last row, and the previous role must be back before
// the field is drawn, or the field would take the indicator's colours.
TEST_F(PromptsTest, InsertIndicatorOnTheStatusLine) {
  std::string text;
  h.dev.keys({kKeyIns, 'a', 13});
  edit_field(con, 5, 5, 0, 0, text, 0);
  EXPECT_EQ(h.row(24).substr(67, 12), " INSERT  ON ");
  EXPECT_EQ(h.attr(24, 67), con.scr.role_attr[2]);
  EXPECT_EQ(con.prm.insert_mode, 1);
  EXPECT_EQ(con.scr.current_role, 0);
  EXPECT_EQ(h.attr(0, 0), con.scr.role_attr[0]);  // the field is written in the restored role
  // The mode carried over from the first edit, so the same key now switches it off.
  h.dev.keys({kKeyIns, 13});
  edit_field(con, 5, 5, 0, 0, text, 0);
  EXPECT_EQ(h.row(24).substr(67, 12), " INSERT OFF ");
  EXPECT_EQ(con.prm.insert_mode, 0);
}

// Moving the cursor and toggling insert leave the placeholder alone. Other keys wipe it, even
// Backspace on empty text or a function key that is swallowed. Ins appears twice in its row so
// that the insert mode ends as it began.
TEST_F(PromptsTest, PlaceholderStaysUntilTheFirstOtherKey) {
  struct {
    int flags;
    std::vector<int> keys;
    std::string shown;
  } cases[] = {
      {EF_PLACEHOLDER, {13}, "(none)  "},
      {EF_PLACEHOLDER, {kKeyLeft, kKeyIns, kKeyIns, 13}, "(none)  "},
      {EF_PLACEHOLDER | EF_SWALLOW, {8, 13}, "        "},
      {EF_PLACEHOLDER | EF_SWALLOW, {kKeyF1, 13}, "        "},
      {EF_PLACEHOLDER, {'a', 13}, "a       "},
      {0, {13}, "        "},
  };
  for (const auto& c : cases) {
    scr_goto(con, 0, 0);
    // The caller draws the placeholder; edit_field gets empty text and merely refrains from
    // painting over it. Without the flag the blank field covers it at once.
    scr_puts(con, "(none)  ");
    std::string text;
    for (int k : c.keys) h.dev.keys({k});
    edit_field(con, 8, 8, 0, 0, text, c.flags);
    EXPECT_EQ(h.row(0).substr(0, 8), c.shown) << c.flags << " " << c.keys.front();
  }
}

// Leading blanks and a sign are accepted, but a trailing blank, a lone sign or an overflow gives
// the default 99 with bad_number set and one bell. An empty answer also gives 99, but counts as
// valid.
TEST_F(PromptsTest, GetNumber) {
  struct {
    std::string typed;
    long expected;
    int bad;
  } cases[] = {
      {"12", 12, 0},         {" 12", 12, 0},
      {"-7", -7, 0},         {"+3", 3, 0},
      {"", 99, 0},           {"12x", 99, 1},
      {"12 ", 99, 1},        {"-", 99, 1},
      {"1 2", 99, 1},        {"2147483647", 2147483647, 0},
      {"9999999999", 99, 1},
  };
  for (const auto& c : cases) {
    h.dev.type(c.typed + "\r");
    int before = alerts();
    EXPECT_EQ(get_number(con, 99, 10), c.expected) << '"' << c.typed << '"';
    EXPECT_EQ(con.prm.bad_number, c.bad) << '"' << c.typed << '"';
    EXPECT_EQ(alerts() - before, c.bad) << '"' << c.typed << '"';
  }
  h.dev.type("42\x1b");
  // Escape still returns the number typed, so a caller has to look at esc_aborted to notice the
  // cancel.
  EXPECT_EQ(get_number(con, 99, 10), 42);
  EXPECT_EQ(con.prm.esc_aborted, 1);
}

// Packs a date in the DOS layout, with years counted from 1980: 29 February 1992 is 12 * 512 + 2 *
// 32 + 29 = 6237.
constexpr uint16_t date_of(int year_field, int month, int day) {
  return static_cast<uint16_t>(year_field * 512 + month * 32 + day);
}

// Two-digit years from 80 up belong to the 1900s and lower ones to the 2000s: 92 gives year field
// 12, 05 gives 25 and 79 gives 99. Style 0 reads month first, 1 and 3 day first, and 2 year first.
// An empty answer returns the default as it was passed.
TEST_F(PromptsTest, GetDateByStyle) {
  struct {
    int style;
    std::string typed;
    uint16_t expected;
  } cases[] = {
      {0, "2/29/92", date_of(12, 2, 29)}, {0, "1/1/05", date_of(25, 1, 1)},
      {0, "1/1/1995", date_of(15, 1, 1)}, {0, "12/31/79", date_of(99, 12, 31)},
      {1, "29/2/92", date_of(12, 2, 29)}, {2, "92/2/29", date_of(12, 2, 29)},
      {3, "29/2/92", date_of(12, 2, 29)}, {0, "", 1234},
  };
  for (const auto& c : cases) {
    con.prm.date_style = c.style;
    h.dev.type(c.typed + "\r");
    EXPECT_EQ(get_date(con, "earliest", 1234), c.expected) << c.style << " " << c.typed;
  }
}

TEST_F(PromptsTest, GetDatePromptAndReask) {
  con.prm.date_style = 3;
  h.dev.type("\r");
  // A default of 0xFFFF is shown as "(no limit)" rather than as a date.
  get_date(con, "latest", 0xFFFF);
  EXPECT_EQ(h.row(0).substr(0, 40), "Enter latest date (dd/mm/yy): (no limit)");

  scr_clear(con);
  con.prm.date_style = 0;
  // "1/2" lacks its third part, so the error appears and the prompt is repeated; the second answer
  // is the one returned.
  h.dev.type("1/2\r3/4/90\r");
  EXPECT_EQ(get_date(con, "earliest", 0), date_of(10, 3, 4));
  EXPECT_TRUE(on_screen("Invalid date"));
  EXPECT_EQ(h.row(0).substr(0, 32), "Enter earliest date (mm/dd/yy): ");
}

// Escape at the first question gives earliest its default 0 and skips the second question, so
// latest keeps its old 7. On the second run an empty answer sets latest to 0xFFFF.
TEST_F(PromptsTest, GetDateRangeStopsAfterEscape) {
  uint16_t earliest = 7, latest = 7;
  h.dev.type("\x1b");
  get_date_range(con, earliest, latest);
  EXPECT_EQ(earliest, 0);
  EXPECT_EQ(latest, 7);
  h.dev.type("1/1/90\r\r");
  get_date_range(con, earliest, latest);
  EXPECT_EQ(earliest, date_of(10, 1, 1));
  EXPECT_EQ(latest, 0xFFFF);
}

// The default is cut to maxlen and edited from its start, so "Q" over "def" gives "Qef". Both an
// empty result and Escape return nullopt, so the return value alone does not tell them apart.
TEST_F(PromptsTest, GetnameAnswers) {
  struct {
    int maxlen;
    bool upper;
    std::string def, typed;
    std::optional<std::string> expected;
  } cases[] = {
      {11, false, "", "abc\r", "abc"},     {11, true, "", "abc\r", "ABC"},
      {11, false, "", "\r", std::nullopt}, {2, false, "xyz", "\r", "xy"},
      {11, false, "def", "Q\r", "Qef"},    {11, false, "def", "ab\x1b", std::nullopt},
  };
  for (const auto& c : cases) {
    h.dev.type(c.typed);
    EXPECT_EQ(getname(con, c.maxlen, c.upper, c.def), c.expected) << c.typed;
  }
  EXPECT_EQ(con.scr.output_below, 1);
}

// The message takes 23 cells of an 80-column row. From column 56 it ends at 79 and fits; two typed
// characters move the start to 58, it would need 81, and it goes to the next row.
TEST_F(PromptsTest, GetnameAbortMessageStartsANewLineNearTheEdge) {
  struct {
    int col;
    std::string typed;
    int row, at;
  } cases[] = {{10, "ab", 0, 12}, {56, "", 0, 56}, {56, "ab", 1, 0}, {70, "", 1, 0}};
  for (const auto& c : cases) {
    scr_clear(con);
    scr_goto(con, c.col, 0);
    h.dev.type(c.typed + "\x1b");
    EXPECT_EQ(getname(con, 20, false, ""), std::nullopt);
    EXPECT_EQ(h.row(c.row).substr(static_cast<size_t>(c.at), 23), "*** Command aborted ***")
        << c.col;
    EXPECT_EQ(con.scr.col(), 0) << c.col;
  }
}

// A default of 0xFF stands for none: Enter then comes back as 13 with a blank echo. Letters are
// returned in upper case, control keys are echoed with a caret, and the arrow keys are passed
// over. Escape returns 27 but leaves the default letter on the screen.
TEST_F(PromptsTest, KeyAnswers) {
  struct {
    int def;
    std::vector<int> keys;
    int expected;
    std::string echo;
  } cases[] = {
      {'N', {13}, 'N', "N"},
      {0xFF, {13}, 13, " "},
      {'N', {'y'}, 'Y', "Y"},
      {0xFF, {1}, 1, "^A"},
      {0xFF, {kKeyUp, kKeyLeft, 'q'}, 'Q', "Q"},
      {'N', {27}, 27, "N"},
  };
  for (const auto& c : cases) {
    scr_clear(con);
    for (int k : c.keys) h.dev.keys({k});
    EXPECT_EQ(get_key_answer(con, c.def), c.expected) << c.expected;
    EXPECT_EQ(h.row(0).substr(0, c.echo.size()), c.echo) << c.expected;
    EXPECT_EQ(con.scr.row(), 1);
  }
}

// With -1 there is no default, so Enter repeats the question. Escape is no way out here either:
// "x", Escape, "Y" ends with yes.
TEST_F(PromptsTest, AskYesNo) {
  struct {
    int def;
    std::string typed;
    int expected;
    bool reasked;
  } cases[] = {
      {0, "\r", 0, false},  {1, "\r", 1, false},    {0, "y", 1, false},
      {-1, "\rn", 0, true}, {1, "x\x1bY", 1, true},
  };
  for (const auto& c : cases) {
    scr_clear(con);
    h.dev.type(c.typed);
    EXPECT_EQ(ask_yes_no(con, c.def), c.expected) << c.typed;
    EXPECT_EQ(on_screen("Y or N answer required: "), c.reasked) << c.typed;
  }
}

// Drive, directory, name and extension are filled in separately, from the fallback path and then
// the built-in name, so "B:" keeps its drive and gains the rest. A trailing dot counts as an empty
// extension, which is why "NAME." does not become "NAME.DIR". Names are cut to 8 characters,
// extensions to 3 and directory parts to 12.
TEST_F(PromptsTest, MergeFileName) {
  struct {
    std::string name, fallback, builtin, expected;
  } cases[] = {
      {"B:", "C:\\WORK\\", "DIRVAULT.CNF", "B:\\WORK\\DIRVAULT.CNF"},
      {"", "C:\\WORK\\", "DIRVAULT.CNF", "C:\\WORK\\DIRVAULT.CNF"},
      {"MY", "C:\\", "DIRVAULT.CNF", "C:\\MY.CNF"},
      {"D:\\X\\Y.DAT", "C:\\WORK\\", "DIRVAULT.CNF", "D:\\X\\Y.DAT"},
      {"NAME.", "C:\\", "DIRVAULT.DIR", "C:\\NAME."},
      {"", "", "DIRVAULT.CNF", "DIRVAULT.CNF"},
      {"LONGFILENAME.TEXT", "", "X.Y", "LONGFILE.TEX"},
      {"/tmp/", "C:\\", "D.X", "C:/tmp/D.X"},
      {"\\ABCDEFGHIJKLMNOP\\F.X", "", "", "\\ABCDEFGHIJKL\\F.X"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(merge_file_name(c.name, c.fallback, c.builtin), c.expected)
        << c.name << " + " << c.fallback;

  std::string deep = "C:";
  // Six parts of 13 characters after "C:" make 80, so the merged path has to be cut to its limit
  // of 60.
  for (int i = 0; i < 6; ++i) deep += "\\" + std::string(12, static_cast<char>('A' + i));
  std::string merged = merge_file_name(deep + "\\", "", "DIRVAULT.CNF");
  EXPECT_EQ(merged.size(), 60u);
  EXPECT_EQ(merged.substr(0, 15), "C:\\AAAAAAAAAAAA");
}

// Trailing blanks are trimmed from the caller's string and accepted; a blank inside the name is
// refused after a key press, without a bell.
TEST_F(PromptsTest, BlankNames) {
  std::string name = "FILE.TXT   ";
  EXPECT_EQ(check_blank_name(con, name), 0);
  EXPECT_EQ(name, "FILE.TXT");
  name = "MY FILE.TXT ";
  h.dev.type("k");
  EXPECT_EQ(check_blank_name(con, name), 1);
  EXPECT_TRUE(on_screen("You don't really want a blank in the middle"));
  EXPECT_TRUE(on_screen("of the file name do you?"));
  EXPECT_EQ(alerts(), 0);
}

// A result of 0 means go ahead and 1 means do not write. A name with an inner blank and a drive
// that does not exist are turned down before the overwrite question, each after one key.
TEST_F(PromptsTest, ConfirmOverwrite) {
  auto& dir = h.mount_temp('A');
  dir.write("X.TXT", "old");
  struct {
    std::string name, typed;
    int expected;
    bool asked;
  } cases[] = {
      {"A:\\NEW.TXT", "", 0, false},   {"A:\\X.TXT", "N", 1, true},  {"A:\\X.TXT", "Y", 0, true},
      {"A:\\MY X.TXT", "k", 1, false}, {"Q:\\X.TXT", "k", 1, false},
  };
  for (const auto& c : cases) {
    scr_clear(con);
    std::string name = c.name;
    h.dev.type(c.typed);
    EXPECT_EQ(confirm_overwrite(con, name), c.expected) << c.name;
    EXPECT_EQ(on_screen("File A:\\X.TXT already exists, OK to overwrite it (Y/N)? "), c.asked)
        << c.name;
    EXPECT_TRUE(h.dev.input.empty()) << c.name;
  }
  // Answering Y gives permission and nothing more; the old file is still intact.
  EXPECT_EQ(dir.read("X.TXT"), "old");
}

// Runs a step when a key is read, as a person swaps a disk before answering.
class SwappingDevice : public test::FakeDevice {
 public:
  int read_key_byte() override {
    // Runs before the key is taken, thus after the question is on the screen. The test is needed
    // because calling an empty std::function throws, and the second half of
    // CheckDriveRetriesUntilTheDiskIsBack clears it.
    if (on_read) on_read();
    return FakeDevice::read_key_byte();
  }
  std::function<void()> on_read;
};

TEST_F(PromptsTest, CheckDriveRetriesUntilTheDiskIsBack) {
  SwappingDevice dev;
  // The console now reads from and writes to dev, so keys and bells go through it and not through
  // h.dev.
  h.os.device = &dev;
  auto& dir = h.mount_temp('A');
  const auto root = dir.path();
  // The drive stays mounted while its directory is gone, which acts as a disk taken out; the step
  // below puts it back just before the Y is read.
  std::filesystem::remove_all(root);
  dev.on_read = [&] { std::filesystem::create_directories(root); };
  dev.type("Y");
  EXPECT_EQ(check_drive(con, "A:\\DIRVAULT.DIR"), 0);
  EXPECT_TRUE(on_screen("Error reading drive A:, is disk properly inserted?"));
  EXPECT_TRUE(on_screen("Hit Y to retry, N to cancel operation: "));
  EXPECT_EQ(std::count(dev.out.begin(), dev.out.end(), '\a'), 1);

  scr_clear(con);
  std::filesystem::remove_all(root);
  dev.on_read = nullptr;
  dev.type("N");
  // A lower-case drive letter is accepted and shown in upper case.
  EXPECT_EQ(check_drive(con, "a:"), 1);
  EXPECT_TRUE(on_screen("Error reading drive A:"));
  EXPECT_TRUE(dev.input.empty());
}

// An unknown drive gets a message and one key press, with no offer to retry, unlike a known drive
// that cannot be read.
TEST_F(PromptsTest, CheckDriveRefusesAMissingDrive) {
  h.mount_temp('A');
  h.dev.type("k");
  EXPECT_EQ(check_drive(con, "Q:\\X"), 1);
  EXPECT_TRUE(on_screen("Invalid drive mode letter Q:"));

  h.os.drives.set_current_drive('A');
  // Without a colon the current drive is the one checked, so the same name passes on A and fails
  // on P.
  EXPECT_EQ(check_drive(con, "NOCOLON"), 0);
  h.os.drives.set_current_drive('P');
  h.dev.type("k");
  EXPECT_EQ(check_drive(con, "NOCOLON"), 1);
  EXPECT_TRUE(on_screen("Invalid drive mode letter P:"));
  EXPECT_TRUE(h.dev.input.empty());
}

TEST_F(PromptsTest, FileNamePrompts) {
  int browsed = 0;
  // Stands in for the popup: it replaces the name and returns 0, which the prompt passes on as its
  // own success.
  con.file_browser = [&](Console&, std::string& name) {
    ++browsed;
    name = "A:\\PICKED.CNF";
    return 0;
  };
  std::string name = "C:\\DIRVAULT.CNF";
  h.dev.keys({kKeyTab});
  EXPECT_EQ(ask_file_name(con, 0, name), 0);
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(name, "A:\\PICKED.CNF");
  EXPECT_EQ(h.row(0).substr(0, 60), "Enter/edit input configuration file name, TAB popup, or ESC:");

  // The companion programs: no popup, TAB sounds the alert.
  scr_clear(con);
  con.prm.tab_popup = false;
  name = "";
  h.dev.keys({kKeyTab});
  h.dev.type("x.dir\r");
  EXPECT_EQ(ask_db_file_name(con, 1, name), 0);
  EXPECT_EQ(name, "X.DIR");
  EXPECT_EQ(browsed, 1);
  // The single bell comes from the TAB in this second part; opening the popup earlier made none.
  EXPECT_EQ(alerts(), 1);
  EXPECT_EQ(h.row(0).substr(0, 47), "Enter/edit output database file name or ESC:   ");
  EXPECT_EQ(h.row(1).substr(0, 5), "X.DIR");

  // Escape keeps what was typed.
  h.dev.type("Y\x1b");
  // The field still holds "X.DIR", so typing Y over its first cell gives "Y.DIR". The cancel shows
  // in the result 1, not in an unchanged name.
  EXPECT_EQ(ask_db_file_name(con, 0, name), 1);
  EXPECT_EQ(name, "Y.DIR");
  EXPECT_EQ(con.prm.esc_aborted, 1);
}

}  // namespace
}  // namespace dv
