// A shelf of floppy images mounted as a changer on A: is indexed in one run,
// saved, and reads back with the same counts after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/tmux.h"
#include "tests/support/sparse_image.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

// A temporary directory that lives as long as the object; the test uses one for the images and one
// as the program's working directory. path stays empty if creation failed, which the test checks
// before using it.
struct Shelf {
  Shelf() {
    std::string tmpl = (fs::temp_directory_path() / "dve2e-img-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Shelf() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// Opens the database information screen from the main menu and keeps just the lines holding both
// "(" and "max)". It uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::string counts(Tmux& t) {
  t.keys({"D"});
  EXPECT_TRUE(t.wait_for("Current database name: C:\\DIRVAULT.DIR")) << t.screen_text();
  std::string out;
  for (const std::string& line : t.screen())
    if (line.find("(") != std::string::npos && line.find("max)") != std::string::npos) out += line + "\n";
  return out;
}

// Stops right after accepting the database name, because what follows differs: the first run
// reports a missing file, the second goes on to the main menu. A failed ASSERT leaves only this
// function, hence the ASSERT_NO_FATAL_FAILURE around the calls.
void to_main_menu(Tmux& t) {
  ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Enter/edit input database file name")) << t.screen_text();
  t.keys({"Enter"});
}

TEST(ImageEndToEnd, ChangerOfFloppyImagesIndexedSavedAndReadBack) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  Shelf shelf, home;
  ASSERT_FALSE(shelf.path.empty());
  ASSERT_FALSE(home.path.empty());
  for (int n = 1; n <= 3; ++n) {
    std::string name = "disk" + std::to_string(n) + ".img";
    ASSERT_TRUE(test::write_bytes(shelf.path + "/" + name, test::fixture_image(DV_SOURCE_DIR, "fat/" + name)));
  }
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + shelf.path + "/*.img";

  std::string before;
  {
    // The inner block ends this session before the second one starts on the same home directory.
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(to_main_menu(t));
    ASSERT_TRUE(t.wait_for("File C:\\DIRVAULT.DIR not found")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"A"});
    ASSERT_TRUE(t.wait_for("Dirvault Indexing Menu"));
    t.keys({"I"});
    for (int n = 1; n <= 3; ++n) {
      ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
      t.keys({"Space"});
      // Waiting for SHELF1, SHELF2 and SHELF3 in turn also checks the order in which the images
      // are taken.
      ASSERT_TRUE(t.wait_for("Volume name: SHELF" + std::to_string(n))) << t.screen_text();
    }
    // The prompt comes back after the third image as well, so indexing has to be ended by a key.
    ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
    t.keys({"q"});
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();
    before = counts(t);
    // Each disk: its .ID entry, FILEn.TXT, DIRn's .ID entry and TOOL.EXE.
    EXPECT_NE(before.find("12  files"), std::string::npos) << before;
    EXPECT_NE(before.find("4  subdirectories"), std::string::npos) << before;
    EXPECT_NE(before.find("3  disks"), std::string::npos) << before;
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  Tmux t({}, opts);
  ASSERT_NO_FATAL_FAILURE(to_main_menu(t));
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  // Compares the complete count lines as text, so the limits shown beside the counts must match
  // too.
  EXPECT_EQ(counts(t), before);
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace dv::e2e
