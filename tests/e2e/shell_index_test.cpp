// dirvault --index run by a person at a terminal and by a script: the
// progress line on the terminal, nothing at all through a pipe; and the
// full screen's indexing of a tree of empty folders in each edition.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"
#include "tests/support/sparse_image.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

struct Shelf {
  TempTree images{"shelf"}, folder{"folder"}, home{"home"};
  Shelf() {
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "disk" + std::to_string(n) + ".img";
      EXPECT_TRUE(test::write_bytes(images.path + "/" + name,
                                    test::fixture_image(DV_SOURCE_DIR, "fat/" + name)));
    }
    folder.write(".dvxlabel", "FOLDER1\n");
    folder.write("docs/a.txt", "a");
    folder.write("readme.txt", "r");
  }
  std::string drives() const { return "A=" + images.path + "/*.img;B=" + folder.path; }
};

TEST(ShellIndexEndToEnd, ProgressOnATerminalNothingThroughAPipe) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  Shelf s;
  TmuxOptions opts;
  opts.cwd = s.home.path;
  opts.env["DVXDRIVES"] = s.drives();
  {
    Tmux t({"--index", "A:", "B:"}, opts);
    EXPECT_TRUE(t.wait_for("4 disks, 8 directories, 8 files, 0 archives")) << t.screen_text();
    EXPECT_EQ(t.wait_exit(), 0);
    // One line, rewritten: no earlier count is left on the screen.
    EXPECT_EQ(t.screen_text().find("3 disks"), std::string::npos) << t.screen_text();
  }
  ASSERT_TRUE(fs::exists(fs::path(s.home.path) / "DIRVAULT.DIR"));

  // Again from a script: the disks re-indexed, not a byte on the pipe.
  const std::string cmd = "cd " + shell_quote(s.home.path) +
                          " && DVXDRIVES=" + shell_quote(s.drives()) + " " +
                          shell_quote(DIRVAULT_BIN) + " --index A: B: 2>&1; echo status $?";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  EXPECT_EQ(out, "status 0\n");
  EXPECT_TRUE(fs::exists(fs::path(s.home.path) / "DIRVAULT.BAK"))
      << "the second run saved over the first";
}

// 300 folders that hold only folders: the standard edition pages its
// "No files match " lines at "--More--"; the extended edition counts on one
// line and comes back to the next disk's question without a stop.
TEST(ShellIndexEndToEnd, TreeOfEmptyFoldersOnTheFullScreen) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree tree("empty"), home("home");
  tree.write(".dvxlabel", "EMPTYDIRS\n");
  for (int top = 0; top < 20; ++top)
    for (int sub = 0; sub < 14; ++sub)
      fs::create_directories(fs::path(tree.path) / ("t" + std::to_string(top)) /
                             ("s" + std::to_string(sub)));
  struct Case {
    std::vector<std::string> args;
    bool pages;
  };
  const Case cases[] = {{{}, true}, {{"--extended"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "standard" : c.args[0]);
    TmuxOptions opts;
    opts.cwd = home.path;
    opts.env["DVXDRIVES"] = "A=" + tree.path;
    Tmux t(c.args, opts);
    ASSERT_NO_FATAL_FAILURE(start_indexing(t));
    ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
    t.keys({"Space"});
    if (c.pages) {
      EXPECT_TRUE(t.wait_for("--More--")) << t.screen_text();
    } else {
      EXPECT_TRUE(t.wait_for("1 disk, 301 directories, 0 files, 0 archives")) << t.screen_text();
      EXPECT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
      EXPECT_EQ(t.screen_text().find("--More--"), std::string::npos) << t.screen_text();
    }
  }
}

}  // namespace
}  // namespace dv::e2e
