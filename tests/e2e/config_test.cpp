// A new user's first runs: no configuration and no database at the start,
// one setting changed in a configuration menu and saved, and the setting
// back after the program is started again in the same directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

// The line of the "MaNual cursor motion in menus" item, value included.
std::string manual_cursor_line(Tmux& t) {
  for (const std::string& line : t.screen())
    if (line.find("MaNual cursor motion in menus") != std::string::npos) return line;
  return "";
}

// From the database name prompt of start-up to the main menu: the default
// name is taken and there is no such database yet.
void reach_main_menu(Tmux& t) {
  ASSERT_TRUE(t.wait_for("Enter/edit input database file name")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("File C:\\DIRVAULT.DIR not found")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
}

// Main menu, "Change cOnfiguration info", "Screen, keyboard and Miscellaneous".
void open_screen_menu(Tmux& t) {
  t.keys({"O"});
  ASSERT_TRUE(t.wait_for("Primary Configuration Menu"));
  t.keys({"M"});
  ASSERT_TRUE(t.wait_for("Screen, keyboard and miscellaneous configuration"));
}

TEST(ConfigEndToEnd, SavedSettingIsBackAfterARestart) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree home;
  ASSERT_FALSE(home.path.empty());
  TmuxOptions opts;
  opts.cwd = home.path;
  {
    Tmux t({}, opts);
    ASSERT_TRUE(t.wait_for("Configuration file C:\\DIRVAULT.CNF not found.")) << t.screen_text();
    EXPECT_TRUE(t.wait_for("Configuration unchanged"));
    t.keys({"Space"});
    ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
    EXPECT_TRUE(t.wait_for("No database loaded"));

    ASSERT_NO_FATAL_FAILURE(open_screen_menu(t));
    EXPECT_NE(manual_cursor_line(t).find(" NO"), std::string::npos) << t.screen_text();
    t.keys({"N"});
    ASSERT_TRUE(t.wait_for("YES"));
    EXPECT_NE(manual_cursor_line(t).find("YES"), std::string::npos) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Save configuration file"));
    t.keys({"S"});
    ASSERT_TRUE(t.wait_for("Enter/edit output configuration file name"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Configuration file C:\\DIRVAULT.CNF saved")) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(home.path) / "DIRVAULT.CNF"));

  Tmux t({}, opts);
  ASSERT_TRUE(t.wait_for("Configuration initialized from file C:\\DIRVAULT.CNF"))
      << t.screen_text();
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_NO_FATAL_FAILURE(open_screen_menu(t));
  EXPECT_NE(manual_cursor_line(t).find("YES"), std::string::npos) << t.screen_text();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Return to previous menu"));
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

// The extended edition, started by its installed name: its banner, and its
// own settings saved beside the configuration file; started again by the
// option, it reads them back.
TEST(ConfigEndToEnd, ExtendedEditionKeepsItsCompanionFile) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree home;
  ASSERT_FALSE(home.path.empty());
  TmuxOptions opts;
  opts.cwd = home.path;
  {
    Tmux t({}, opts, DIRVAULTX_BIN);
    ASSERT_TRUE(t.wait_for("Extended version for most MS/PC-DOS machines")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("Configuration file C:\\DIRVAULT.CNF not found.")) << t.screen_text();
    t.keys({"Space"});
    ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
    t.keys({"O"});
    ASSERT_TRUE(t.wait_for("Save configuration file"));
    t.keys({"S"});
    ASSERT_TRUE(t.wait_for("Enter/edit output configuration file name"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Extended settings file C:\\DIRVAULT.CNX saved")) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(home.path) / "DIRVAULT.CNX"));

  Tmux t({"-x"}, opts);
  ASSERT_TRUE(t.wait_for("Extended version for most MS/PC-DOS machines")) << t.screen_text();
  ASSERT_TRUE(t.wait_for("Extended settings initialized from file C:\\DIRVAULT.CNX"))
      << t.screen_text();
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace dv::e2e
