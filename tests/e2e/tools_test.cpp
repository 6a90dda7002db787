// dvxsplit in a terminal: a database is split with one disk marked, and
// each half loads in dirvault with the counts expected.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/tmux.h"
#include "tests/support/dbbytes.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the splitter in a tmux terminal on a three-disk database written into a temporary
// directory, and checks what is left on disk afterwards. One test marks a disk, writes both halves
// and loads each through statistics_of to compare the counts; the other ends the program by signal
// while its outputs are open. Keys are sent only after a wait for the screen that takes them, so
// the order of waits and keys follows the program's dialogue. The directory lives as long as its
// Home object, which must outlast the terminal sessions run in it.
struct Home {
  // mkdtemp fills in the X's inside tmpl itself; path is set only on success, so an empty path
  // means there is no directory to remove.
  Home() {
    std::string tmpl = (fs::temp_directory_path() / "dve2e-tools-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Home() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

// Three disks; BRAVO holds an archive and its member in \B1.
std::string database() {
  // The header counts match what follows: 2 + 3 + 1 = 6 files on three disks. B lies in directory
  // 0, the root entry, which the disks share.
  test::DbBytes b;
  b.header(3, 4, 6).disk("ALPHA", 2, 1).disk("BRAVO", 3, 1).disk("CHARLIE", 1, 1);
  b.subdir(0, "Root").subdir(0, "\\A1").subdir(1, "\\B1").subdir(2, "\\C1");
  b.file("A", "TXT", 0, 0).file("A2", "TXT", 0, 1);
  b.file("ARC", "ZIP", 1, 2).file("M", "TXT", 1, 2, true).file("B", "TXT", 1, 0);
  b.file("C", "TXT", 2, 3);
  return b.bytes;
}

// Loads `name` (15 characters, typed over the default name) and returns the
// statistics screen.
std::string statistics_of(const Home& home, const std::string& name) {
  TmuxOptions opts;
  opts.cwd = home.path;
  Tmux t({}, opts);
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this function
  // returns a string.
  EXPECT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
  t.keys({"Space"});
  EXPECT_TRUE(t.wait_for("Enter/edit input database file name")) << t.screen_text();
  t.type(name);
  t.keys({"Enter"});
  EXPECT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  t.keys({"D"});
  EXPECT_TRUE(t.wait_for("Current database name: " + name)) << t.screen_text();
  // Copied while the statistics are still up; the keys after this leave the screen and end the
  // program.
  std::string shown = t.screen_text();
  t.keys({"Q"});
  EXPECT_TRUE(t.wait_for("Return to DOS? "));
  t.keys({"Y"});
  EXPECT_EQ(t.wait_exit(), 0);
  return shown;
}

TEST(ToolsE2E, SplitHalvesLoadInDirvault) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  Home home;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program opens it.
  std::ofstream(fs::path(home.path) / "IN.DIR", std::ios::binary) << database();
  {
    TmuxOptions opts;
    opts.cwd = home.path;
    Tmux t({"*", "IN.DIR"}, opts, DVXSPLIT_BIN);
    ASSERT_TRUE(t.wait_for("DVXSPLIT - DIRVAULT database splitting utility")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("3 disks, 4 subdirectories, 6 files")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("output database number 1")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("output database number 2")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("W - write, A - abort")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("CHARLIE"), std::string::npos) << t.screen_text();
    // Down goes from ALPHA to BRAVO, Space marks it, and w writes. The marked disk goes to the
    // second output.
    t.keys({"Down", "Space", "w"});
    ASSERT_TRUE(t.wait_for("** Done **")) << t.screen_text();
    EXPECT_EQ(t.wait_exit(), 0);
  }
  const std::string first = statistics_of(home, "C:\\1ST_HALF.DIR");
  // ALPHA and CHARLIE give 2 + 1 = 3 files. The blanks before the digit keep a count such as 13
  // from matching.
  EXPECT_NE(first.find("         3  files"), std::string::npos) << first;
  EXPECT_NE(first.find("         3  subdirectories"), std::string::npos) << first;
  EXPECT_NE(first.find("         2  disks"), std::string::npos) << first;
  const std::string second = statistics_of(home, "C:\\2ND_HALF.DIR");
  EXPECT_NE(second.find("         3  files"), std::string::npos) << second;
  // Root and \B1. Root is counted in both halves, so 3 + 2 is one more than the 4 of the input.
  EXPECT_NE(second.find("         2  subdirectories"), std::string::npos) << second;
  EXPECT_NE(second.find("         1  disks"), std::string::npos) << second;
}

// SIGTERM or SIGHUP while the outputs are being made (the marking screen,
// both outputs open): the run's temporary files go with it, and no output
// or input is changed.
TEST(ToolsE2E, AnEndingSignalLeavesNoTemporaryFile) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* sig : {"TERM", "HUP"}) {
    SCOPED_TRACE(sig);
    Home home;
    std::ofstream(fs::path(home.path) / "IN.DIR", std::ios::binary) << database();
    // An existing first output brings up the overwrite question, and its text shows later whether
    // the file was touched.
    std::ofstream(fs::path(home.path) / "1ST_HALF.DIR", std::ios::binary) << "older";
    TmuxOptions opts;
    opts.cwd = home.path;
    // Declared after home, so it is destroyed first, also when an ASSERT leaves the test early.
    Tmux t({"*", "IN.DIR", "*", "*"}, opts, DVXSPLIT_BIN);
    ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("output database number 1")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("overwrite")) << t.screen_text();
    t.keys({"Y"});
    ASSERT_TRUE(t.wait_for("output database number 2")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("W - write, A - abort")) << t.screen_text();
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(home.path)) names.push_back(e.path().filename());
    // One temporary file for each output. Without this check the clean directory below could just
    // mean that none had been made yet.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("DVTOOL.", 0) == 0; }),
              2);
    // kill with 0 would signal the test's own process group, and with -1 all processes it may
    // reach, so the pid must be positive first.
    ASSERT_GT(t.pid(), 0);
    ASSERT_EQ(kill(t.pid(), std::string(sig) == "TERM" ? SIGTERM : SIGHUP), 0);
    // Only that the program ended is required; the status itself is left open.
    EXPECT_TRUE(t.wait_exit().has_value());
    names.clear();
    for (auto& e : fs::directory_iterator(home.path)) names.push_back(e.path().filename());
    // Directory iteration has no set order. The comparison covers the whole directory, so a
    // 2ND_HALF.DIR would fail it too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1ST_HALF.DIR", "IN.DIR"}));
    std::ifstream older(fs::path(home.path) / "1ST_HALF.DIR");
    std::string text;
    older >> text;
    EXPECT_EQ(text, "older");
  }
}

}  // namespace
}  // namespace dv::e2e
