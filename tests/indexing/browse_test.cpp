// The TAB file browser on real directories: what it lists, walking down and
// up the tree, moving the bar, picking, Escape.
#include "indexing/browse.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    con.scr.method = kMethodVga;
    auto& d = h.mount_temp('C');
    d.write("DIRVAULT.CNF", "x");
    d.write("TOP.TXT", "x");
    d.write("WORK/DIRVAULT.CNF", "x");
    d.write("WORK/OTHER.CNF", "x");
    d.write("WORK/README.TXT", "x");
    d.mkdir("WORK/SUB");
  }
  // The screen as presented at the last key wait.
  std::string shown_row(int r) const {
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(h.dev.shown.at(r, c).ch);
    return line;
  }
  Harness h;
  Console& con = h.ctx->con;
};

TEST_F(BrowseTest, ListsAndPicks) {
  std::string answer = "C:\\WORK\\DIRVAULT.CNF";
  // Entries run down the columns; the bar starts on the first file (after
  // "..", SUB); Right finds no entry beside it and wraps; Down moves on.
  h.dev.keys({kKeyRight, kKeyDown, kKeyEnter});
  EXPECT_EQ(browse_files(*h.ctx, answer), 0);
  EXPECT_EQ(answer, "C:\\WORK\\OTHER.CNF");
  EXPECT_EQ(shown_row(0).substr(0, 15), "[..]           ");
  EXPECT_EQ(shown_row(1).substr(0, 15), "[SUB]          ");
  EXPECT_EQ(shown_row(2).substr(0, 15), "DIRVAULT.CNF   ");
  EXPECT_EQ(shown_row(3).substr(0, 15), "OTHER.CNF      ");
  EXPECT_EQ(shown_row(23).substr(0, 32), "Files matching C:\\WORK\\*.CNF    ");
  EXPECT_EQ(shown_row(24).substr(0, 55), "Space/enter - select, arrows or PgUp/PgDn - move cursor");
}

TEST_F(BrowseTest, WalksUpAndDown) {
  std::string answer = "C:\\WORK\\DIRVAULT.CNF";
  // Home is [..]: C:\ with the same pattern; pick its one file.
  h.dev.keys({kKeyHome, kKeyEnter, ' '});
  EXPECT_EQ(browse_files(*h.ctx, answer), 0);
  EXPECT_EQ(answer, "C:\\DIRVAULT.CNF");
  // Down into WORK\SUB: an empty page; Escape leaves the answer alone.
  answer = "C:\\WORK\\X.CNF";
  h.dev.keys({kKeyHome, kKeyDown, kKeyEnter, kKeyEscape});
  EXPECT_EQ(browse_files(*h.ctx, answer), 1);
  EXPECT_EQ(answer, "C:\\WORK\\X.CNF");
  EXPECT_EQ(con.prm.esc_aborted, 1);
  EXPECT_EQ(shown_row(0).substr(0, 5), "[..] ");
  EXPECT_EQ(shown_row(23).substr(0, 32), "Files matching C:\\WORK\\SUB\\*.CNF");
}

TEST_F(BrowseTest, OpenedFromTheDatabasePrompt) {
  install_file_browser(*h.ctx);
  h.temps[0]->write("WORK/CAT.DIR", "x");
  std::string name = "C:\\TOP.DIR";
  // No *.DIR at C:\: the bar is on [WORK]; in there the bar is on CAT.DIR.
  h.dev.keys({kKeyTab, kKeyEnter, kKeyEnter});
  EXPECT_EQ(ask_db_file_name(con, 0, name), 0);
  EXPECT_EQ(name, "C:\\WORK\\CAT.DIR");
  // Escape in the browser abandons the prompt with the name as it was.
  h.dev.keys({kKeyTab, kKeyEscape});
  EXPECT_EQ(ask_db_file_name(con, 0, name), 1);
  EXPECT_EQ(name, "C:\\WORK\\CAT.DIR");
}

TEST_F(BrowseTest, PagesOfManyFiles) {
  auto& d = h.mount_temp('D');
  for (int i = 0; i < 130; ++i) d.write("F" + std::to_string(1000 + i) + ".TXT", "x");
  std::string answer = "D:\\*.TXT";
  // 23 rows x 5 columns = 115 a page: PgDn shows the rest, Ctrl+End its last.
  h.dev.keys({kKeyPgDn, kKeyCtrlEnd, kKeyEnter});
  EXPECT_EQ(browse_files(*h.ctx, answer), 0);
  EXPECT_EQ(answer, "D:\\F1129.TXT");
  answer = "D:\\*.TXT";
  h.dev.keys({kKeyPgDn, kKeyPgUp, kKeyUp, kKeyEnter});
  EXPECT_EQ(browse_files(*h.ctx, answer), 0);
  EXPECT_EQ(answer, "D:\\F1022.TXT");
}

}  // namespace
}  // namespace dv
