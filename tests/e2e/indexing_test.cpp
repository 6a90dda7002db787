// A new user catalogues a folder holding a ZIP archive from drive A:, saves
// the database, quits, and finds the same counts after starting again; and
// the same with a shelf of floppy images mounted as a changer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"
#include "tests/support/sparse_image.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

// Each test runs the program twice in tmux with the same options: the first run indexes, saves and
// keeps the count lines, the second loads the saved database and must show identical lines.
// DIRVAULT.DIR in the shared home directory carries the catalogue across, so the first session is
// closed before the second starts. Fixtures are read as binary; one that cannot be opened yields
// an empty string, and its archive members would then be missing from the expected totals.
std::string fixture(const std::string& name) {
  std::ifstream f(std::string(DV_SOURCE_DIR) + "/tests/fixtures/zip/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The three count lines of "Display statistics".
std::string statistics(Tmux& t) {
  t.keys({"D"});
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(t.wait_for("Current database name: C:\\DIRVAULT.DIR")) << t.screen_text();
  std::string counts;
  // The memory line has a bracket too, in "(contiguous)", but no "max)", so it stays out of the
  // comparison between runs.
  for (const std::string& line : t.screen())
    if (line.find("(") != std::string::npos && line.find("max)") != std::string::npos)
      counts += line + "\n";
  return counts;
}

TEST(IndexingEndToEnd, CataloguedFolderSurvivesSaveAndRestart) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  // Supplies the volume name that index_first_disk waits for; the label file itself is not among
  // the 11 files expected below.
  disk.write(".dvxlabel", "E2EDISK\n");
  disk.write("readme.txt", "hello\n");
  disk.write("docs/a.doc", "x\n");
  disk.write("docs/ARCH.ZIP", fixture("paths.zip"));
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;

  std::string before;
  {
    Tmux t({}, opts);
    // A fatal failure inside a helper only returns from that helper; this wrapper ends the test as
    // well, so no keys go to the wrong screen.
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "E2EDISK"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();
    before = statistics(t);
    // The root and the docs .ID entries, two files, the archive and its six
    // members; the root and \DOCS; one disk.
    EXPECT_NE(before.find("11  files"), std::string::npos) << before;
    EXPECT_NE(before.find("2  subdirectories"), std::string::npos) << before;
    EXPECT_NE(before.find("1  disks"), std::string::npos) << before;
    t.keys({"C-q"});  // saved: no question
    EXPECT_EQ(t.wait_exit(), 0);
  }
  ASSERT_TRUE(fs::exists(fs::path(home.path) / "DIRVAULT.DIR"));

  Tmux t({}, opts);
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  // Compares the whole lines, so the limits in brackets must match as well as the counts.
  EXPECT_EQ(statistics(t), before);
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(IndexingEndToEnd, ChangerOfFloppyImagesIndexedSavedAndReadBack) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree shelf, home;
  ASSERT_FALSE(shelf.path.empty());
  ASSERT_FALSE(home.path.empty());
  for (int n = 1; n <= 3; ++n) {
    std::string name = "disk" + std::to_string(n) + ".img";
    ASSERT_TRUE(test::write_bytes(shelf.path + "/" + name,
                                  test::fixture_image(DV_SOURCE_DIR, "fat/" + name)));
  }
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + shelf.path + "/*.img";

  std::string before;
  {
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(start_indexing(t));
    for (int n = 1; n <= 3; ++n) {
      ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
      t.keys({"Space"});
      ASSERT_TRUE(t.wait_for("Volume name: SHELF" + std::to_string(n))) << t.screen_text();
    }
    ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
    t.keys({"q"});
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();
    before = statistics(t);
    // Each disk: its .ID entry, FILEn.TXT, DIRn's .ID entry and TOOL.EXE.
    EXPECT_NE(before.find("12  files"), std::string::npos) << before;
    EXPECT_NE(before.find("4  subdirectories"), std::string::npos) << before;
    EXPECT_NE(before.find("3  disks"), std::string::npos) << before;
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  Tmux t({}, opts);
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  EXPECT_EQ(statistics(t), before);
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace dv::e2e
