// A user indexes a folder, gives a file, a subdirectory and the disk a
// comment and a category in the comment editor, saves, quits, starts again
// and finds the texts back, in the editor and in the database file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

// The line of the screen that starts with `start`, or "".
std::string line_of(Tmux& t, std::string_view start) {
  for (const std::string& l : t.screen())
    if (l.rfind(start, 0) == 0) return l;
  return {};
}

// Which entry the editor shows: "disk", "subdir", "README" or "other".
std::string entry_shown(Tmux& t) {
  const std::string name = line_of(t, "Disk id:");
  const std::string sub = line_of(t, "Subdirectory:");
  if (name.find(".ID") != std::string::npos)
    return sub.find("\\DOCS") != std::string::npos ? "subdir" : "disk";
  return name.find("README.TXT") != std::string::npos ? "README" : "other";
}

// Opens the editor over every file (the option list and the sort keys as
// offered).
void open_editor(Tmux& t) {
  t.keys({"C"});
  ASSERT_TRUE(t.wait_for("Enter/edit list of desired options")) << t.screen_text();
  t.keys({"C-e", "Enter"});  // an empty list: every file (Ctrl-End clears a default)
  ASSERT_TRUE(t.wait_for("sort")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Add comments menu")) << t.screen_text();
}

const std::map<std::string, std::pair<std::string, std::string>> kTexts = {
    {"disk", {"The whole disk", "DISKS"}},
    {"subdir", {"Documents folder", "FOLDERS"}},
    {"README", {"Read this first", "TEXT"}},
};

TEST(CommentsEndToEnd, TextsTypedSavedAndBackAfterARestart) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  disk.write(".dvxlabel", "E2EDISK\n");
  disk.write("readme.txt", "hello\n");
  disk.write("docs/a.doc", "x\n");
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;
  {
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "E2EDISK"));
    ASSERT_NO_FATAL_FAILURE(open_editor(t));
    // The IBM layout of the function keys: F9 saves and advances, F7 skips.
    for (int i = 0; i < 4; ++i) {
      const std::string what = entry_shown(t);
      const std::string before = line_of(t, "Disk id:") + line_of(t, "Subdirectory:");
      auto it = kTexts.find(what);
      if (it == kTexts.end()) {
        t.keys({"F7"});
      } else {
        t.type(it->second.first);
        t.keys({"Enter"});
        t.type(it->second.second);
        t.keys({"F9"});
      }
      if (i < 3) {
        for (int k = 0; k < 50 && line_of(t, "Disk id:") + line_of(t, "Subdirectory:") == before;
             ++k)
          t.wait_for("\x01", 20);
      }
    }
    ASSERT_TRUE(t.wait_for("No more files match specification")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  std::ifstream f(fs::path(home.path) / "DIRVAULT.DIR", std::ios::binary);
  std::ostringstream bytes;
  bytes << f.rdbuf();
  for (const auto& [what, texts] : kTexts) {
    EXPECT_NE(bytes.str().find(texts.first), std::string::npos) << what;
    EXPECT_NE(bytes.str().find(texts.second), std::string::npos) << what;
  }

  Tmux t({}, opts);
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  ASSERT_NO_FATAL_FAILURE(open_editor(t));
  int seen = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string what = entry_shown(t);
    const std::string before = line_of(t, "Disk id:") + line_of(t, "Subdirectory:");
    auto it = kTexts.find(what);
    if (it != kTexts.end()) {
      EXPECT_EQ(line_of(t, "Current file:"), "Current file:" + it->second.first) << what;
      ++seen;
    }
    t.keys({"F7"});
    if (i < 3) {
      for (int k = 0; k < 50 && line_of(t, "Disk id:") + line_of(t, "Subdirectory:") == before; ++k)
        t.wait_for("\x01", 20);
    }
  }
  EXPECT_EQ(seen, 3);
  ASSERT_TRUE(t.wait_for("No more files match specification")) << t.screen_text();
  t.keys({"Space"});
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace dv::e2e
