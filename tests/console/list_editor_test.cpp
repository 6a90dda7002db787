// The filespec list editor in line and grid mode, the list helpers, the
// splitting rule, and the pager of screen listings.
#include "console/list_editor.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

constexpr int kCtrlA = 1, kCtrlE = 5, kCtrlR = 18;

class ListEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { con.scr.method = kMethodVga; }
  bool on_screen(std::string_view text) const {
    for (const auto& r : h.screen())
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string names(const SpecList& l) {
    std::string s;
    for (const auto& f : l) s += f.name + "." + f.ext + " ";
    return s;
  }
  Harness h;
  Console& con = h.ctx->con;
};

TEST(SplitFilespec, Rules) {
  struct Case {
    const char* text;
    const char* name;
    const char* ext;
  } cases[] = {
      {"ABC", "ABC", ""},
      {"ABC*", "ABC*", "*"},
      {"*", "*", "*"},
      {"*.*", "*", "*"},
      {"ABC.", "ABC", ""},
      {"A.TXT", "A", "TXT"},
      {"LONGNAMES.TXT", "LONGNAME", "TXT"},
      {"ABCDEFGH*", "ABCDEFGH", "*"},
      {"ABCDEFGHIJ", "ABCDEFGH", ""},
      {"A.LONG", "A", "LON"},
      {"", "", ""},
      {".", "", ""},
      {"*.C", "*", "C"},
  };
  for (const auto& c : cases) {
    FileSpec s = split_filespec(c.text);
    EXPECT_EQ(s.name, c.name) << c.text;
    EXPECT_EQ(s.ext, c.ext) << c.text;
  }
}

TEST_F(ListEditorTest, Helpers) {
  SpecList l{{"A", "B"}, {"", ""}, {"C", "D"}};
  EXPECT_EQ(find_list(con, 2, l)->name, "C");
  EXPECT_EQ(find_list(con, 3, l), nullptr);
  h.dev.type(" ");
  EXPECT_EQ(find_list(con, -1, l), nullptr);
  EXPECT_TRUE(on_screen("find_list called with n < 0"));
  EXPECT_EQ(names(compact_list(l)), "A.B C.D ");
  EXPECT_EQ(list_length(l), 3);
  SpecList moved = copy_list(l);
  EXPECT_EQ(names(moved), "A.B . C.D ");
  EXPECT_TRUE(l.empty());
}

TEST_F(ListEditorTest, LineMode) {
  // An empty first Enter gives an empty list.
  h.dev.keys({kKeyEnter});
  EXPECT_TRUE(GET_LIST(con, {{"OLD", "X"}}, 0).empty());
  EXPECT_TRUE(on_screen("Hit TAB to edit filespec's in full-screen display"));
  EXPECT_TRUE(on_screen("Filespec:"));

  scr_clear(con);
  h.dev.type("*.txt\r*\rabc\r\r");
  EXPECT_EQ(names(GET_LIST(con, {{"OLD", "X"}}, 0)), "*.TXT *.* ABC. ");

  // TAB before anything was stored edits the given list on the grid.
  scr_clear(con);
  h.dev.keys({kKeyTab, kKeyEnd});
  h.dev.type("NEW.Y");
  h.dev.keys({kKeyF10});
  EXPECT_EQ(names(GET_LIST(con, {{"OLD", "X"}}, 0)), "OLD.X NEW.Y ");

  // Other keys sound the alert and the field is offered again.
  h.dev.out.clear();
  h.dev.keys({kKeyF1});
  h.dev.type("a\r\r");
  EXPECT_EQ(names(GET_LIST(con, {}, 0)), "A. ");
  EXPECT_NE(h.dev.out.find('\a'), std::string::npos);
}

// In the grid an edge key leaves a field only from the field's edge: the
// tests cut the field's text first (Ctrl+End), which stores nothing.
constexpr int kCut = kKeyCtrlEnd;

TEST_F(ListEditorTest, GridEditing) {
  SpecList given{{"COMMAND", "COM"}, {"A", "B"}, {"C", "D"}};
  // The cursor starts on the free cell; Ctrl+E on the second entry, then F10.
  h.dev.keys({kKeyHome, kKeyDown, kCtrlE, kKeyF10});
  EXPECT_EQ(names(GET_LIST(con, given, 1)), "COMMAND.COM C.D ");

  // Overwriting an entry, typing on the free cell, Escape keeps the changes.
  h.dev.keys({kKeyHome, kCut});
  h.dev.type("X.Y\r");
  h.dev.keys({kCut, kKeyEnd});
  h.dev.type("Z\r");
  h.dev.keys({kKeyEscape});
  EXPECT_EQ(names(GET_LIST(con, given, 1)), "X.Y A.B C.D Z. ");

  // Ctrl+A empties the list; Ctrl+R compacts it and the cursor goes to the
  // free cell after it.
  h.dev.keys({kCtrlA});
  h.dev.type("Q\r");
  h.dev.keys({kKeyF10});
  EXPECT_EQ(names(GET_LIST(con, given, 1)), "Q. ");
  h.dev.keys({kKeyHome, kCtrlE, kCtrlR});
  h.dev.type("R.S");
  h.dev.keys({kKeyF10});
  EXPECT_EQ(names(GET_LIST(con, given, 1)), "A.B C.D R.S ");

  // A deleted entry shows "(deleted)" until a key types over it.
  h.dev.keys({kKeyHome, kCtrlE});
  h.dev.type("N");
  h.dev.keys({kKeyF10});
  SpecList out = GET_LIST(con, given, 1);
  EXPECT_EQ(names(out), "N. A.B C.D ");
}

TEST_F(ListEditorTest, GridScreen) {
  SpecList given{{"A", "B"}, {"C", ""}};
  h.dev.keys({kKeyHome, kCtrlE, kKeyEnter});
  // The grid as it stands when the next key is read.
  h.dev.keys({kKeyF10});
  GET_LIST(con, given, 1);
  EXPECT_TRUE(h.dev.shown.cells.size() > 0);
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(h.dev.shown.at(r, c).ch);
    rows.push_back(line);
  }
  EXPECT_EQ(rows[0].substr(0, 12), "(deleted)   ");
  EXPECT_EQ(rows[1].substr(0, 12), "C.          ");
  EXPECT_EQ(rows[24].substr(0, 60), "^R - Redraw,  ^A - delete All, ^E - delete Entry, F10 - done");
}

TEST_F(ListEditorTest, GridMovesTable) {
  // 25 entries: column 0 full, column 1 rows 0-4, free cell at column 1 row 5.
  SpecList many;
  for (int i = 0; i < 25; ++i) many.push_back({"F" + std::to_string(i), ""});
  struct Case {
    const char* what;
    std::vector<int> keys;
    int replaced;  // index whose entry becomes "T" (25: appended)
  } cases[] = {
      {"home", {kKeyHome}, 0},
      {"end is the free cell", {kKeyEnd}, 25},
      {"up from row 0 wraps to 19", {kKeyHome, kKeyUp}, 19},
      {"up from row 0 of column 1 falls back to the free cell", {kKeyHome, kKeyRight, kKeyUp}, 25},
      {"down from row 19 wraps", {kKeyHome, kKeyUp, kKeyDown}, 0},
      {"down past the free cell goes to row 0", {kKeyEnd, kKeyDown}, 20},
      {"left from column 0 goes to the last column with an entry", {kKeyHome, kKeyLeft}, 20},
      {"left from column 0 on a row column 1 lacks", {kKeyHome, kKeyUp, kKeyLeft}, 19},
      {"right past the entries goes to column 0", {kKeyHome, kKeyUp, kKeyRight}, 19},
      {"ctrl+right", {kKeyHome, kKeyCtrlRight}, 20},
      {"ctrl+left", {kKeyEnd, kKeyCtrlLeft}, 5},
  };
  for (const auto& c : cases) {
    Harness hh;
    hh.ctx->con.scr.method = kMethodVga;
    for (int k : c.keys) hh.dev.keys({kCut, k});
    hh.dev.keys({kCut});
    hh.dev.type("T");
    hh.dev.keys({kKeyF10});
    SpecList out = GET_LIST(hh.ctx->con, many, 1);
    ASSERT_GT(out.size(), static_cast<size_t>(std::min(c.replaced, 25))) << c.what;
    EXPECT_EQ(out[static_cast<size_t>(c.replaced)].name, "T") << c.what;
  }
}

TEST_F(ListEditorTest, OutOfMemoryEndsTheEditor) {
  h.os.memory.set_override(0);
  h.dev.type("A\r ");
  SpecList out = GET_LIST(con, {{"KEPT", "X"}}, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "KEPT");
  // The message as shown while it waited (the editor then clears the screen).
  std::string last;
  for (int c = 0; c < 80; ++c) last += static_cast<char>(h.dev.shown.at(24, c).ch);
  EXPECT_EQ(last.substr(0, 25), "Out of memory in GET_LIST");
  EXPECT_TRUE(h.dev.input.empty());
}

TEST_F(ListEditorTest, PagerTexts) {
  std::vector<bool> list{true, false, false, true, false, true, false};  // page starts
  struct Case {
    const char* what;
    int pages;
    bool at_end;
    bool inverted;
    const char* text;
  } cases[] = {
      {"first page", 1, false, false, "---Top: PgDn or Q for menu---"},
      {"later page", 2, false, false, "---PgUp/PgDn or Q for menu---"},
      {"end", 3, true, false, "---End: PgUp or Q for menu---"},
      {"inverted keys", 1, false, true, "---Top: PgUp or Q for menu---"},
  };
  for (const auto& c : cases) {
    Harness hh;
    Console& cc = hh.ctx->con;
    cc.scr.method = kMethodVga;
    cc.kbd.invert_pages = c.inverted;
    hh.dev.type("q");
    int index = 5, pages = c.pages;
    EXPECT_EQ(screen_pager(cc, index, pages, c.at_end, list), 1) << c.what;
    EXPECT_EQ(hh.row(24).substr(0, std::string(c.text).size()), c.text) << c.what;
  }
}

TEST_F(ListEditorTest, PagerKeys) {
  std::vector<bool> list{true, false, false, true, false, true, false};  // page starts
  int index = 5, pages = 2;
  // Ignored keys, then PgUp: back to the page before this one.
  h.dev.keys({'x', kKeyPgUp});
  EXPECT_EQ(screen_pager(con, index, pages, false, list), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pages, 0);
  index = 7, pages = 3;
  h.dev.keys({kKeyPgUp});
  EXPECT_EQ(screen_pager(con, index, pages, true, list), 0);
  EXPECT_EQ(index, 3);
  // PgDn goes on with the entry given; on the first page PgUp is ignored.
  index = 3, pages = 1;
  h.dev.keys({kKeyPgUp, kKeyPgDn});
  EXPECT_EQ(screen_pager(con, index, pages, false, list), 0);
  EXPECT_EQ(index, 3);
  // At the end PgDn is ignored; Home starts again.
  index = 7, pages = 3;
  h.dev.keys({kKeyPgDn, kKeyHome});
  EXPECT_EQ(screen_pager(con, index, pages, true, list), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pages, 0);
  // One page at the end: only the closing message.
  pages = 1;
  h.dev.keys({kKeyUp, 'z'});
  EXPECT_EQ(screen_pager(con, index, pages, true, list), 1);
  EXPECT_EQ(h.row(24).substr(0, 32), "Hit any key to return to menu...");
  EXPECT_TRUE(h.dev.input.empty());
}

}  // namespace
}  // namespace dv
