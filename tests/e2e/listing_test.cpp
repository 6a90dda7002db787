// A user lists a catalogued folder on the screen (paged, then a listing of
// one page), and at the next start picks a database with the TAB browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ListingEndToEnd, ScreenListingsAndTheFileBrowser) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  disk.write(".dvxlabel", "BIG\n");
  for (int i = 0; i < 30; ++i) disk.write("file" + std::to_string(10 + i) + ".txt", "x\n");
  disk.write("few/one.txt", "1\n");
  disk.write("few/two.txt", "2\n");
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;
  {
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "BIG"));
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();

    // Every file, by name, on the screen: two pages.
    ASSERT_NO_FATAL_FAILURE(list_every_file_by_name(t));
    t.type("s");
    ASSERT_TRUE(t.wait_for("---Top: PgDn or Q for menu---")) << t.screen_text();
    std::vector<std::string> page = t.screen();
    EXPECT_NE(page[0].find("DIRVAULT.DIR File Listing"), std::string::npos) << t.screen_text();
    EXPECT_NE(page[0].find("page   1"), std::string::npos) << t.screen_text();
    EXPECT_NE(page[1].find("File name"), std::string::npos) << t.screen_text();
    t.keys({"PageDown"});
    ASSERT_TRUE(t.wait_for("---End: PgUp or Q for menu---")) << t.screen_text();
    EXPECT_NE(t.screen()[0].find("page   2"), std::string::npos) << t.screen_text();
    EXPECT_TRUE(t.wait_for("FILE39   TXT")) << t.screen_text();
    t.keys({"PageUp"});
    ASSERT_TRUE(t.wait_for("---Top: PgDn or Q for menu---")) << t.screen_text();
    t.type("q");
    ASSERT_TRUE(t.wait_for("File/volume listing Menu")) << t.screen_text();

    // The files of one subdirectory fit on one page: the closing message.
    t.keys({"P"});
    ASSERT_TRUE(t.wait_for("Enter/edit list of desired options")) << t.screen_text();
    t.type("2");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Enter subdirectory name")) << t.screen_text();
    t.type("\\FEW");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Enter/edit sort options")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Output to Printer, Screen, Disk or Export (P/S/D/E)?"))
        << t.screen_text();
    t.type("s");
    ASSERT_TRUE(t.wait_for("Hit any key to return to menu...")) << t.screen_text();
    EXPECT_TRUE(t.wait_for("TWO      TXT")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("File/volume listing Menu")) << t.screen_text();
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  fs::copy_file(fs::path(home.path) / "DIRVAULT.DIR", fs::path(home.path) / "OTHER.DIR");

  // TAB at the database prompt: the bar is on DIRVAULT.DIR; Down, Enter.
  Tmux t({}, opts);
  ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Enter/edit input database file name, TAB popup")) << t.screen_text();
  t.keys({"Tab"});
  ASSERT_TRUE(t.wait_for("Files matching C:\\*.DIR")) << t.screen_text();
  EXPECT_TRUE(t.wait_for("OTHER.DIR")) << t.screen_text();
  t.keys({"Down", "Enter"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  t.keys({"D"});
  EXPECT_TRUE(t.wait_for("Current database name: C:\\OTHER.DIR")) << t.screen_text();
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace dv::e2e
