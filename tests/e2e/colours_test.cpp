// The colour screen in a real terminal: reached through the screen
// configuration menu, a foreground cycled, and the terminal shows the
// role's new colour on its label while the text says its name.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

std::string line_with(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return l;
  return "";
}

TEST(ColoursEndToEnd, CycledColourShowsOnTheLabel) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TmuxOptions opts;
  opts.env["DVXDISP"] = "V";
  Tmux t({}, opts);
  ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Enter/edit input database file name")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("not found")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  t.keys({"O"});
  ASSERT_TRUE(t.wait_for("Primary Configuration Menu"));
  t.keys({"M"});
  ASSERT_TRUE(t.wait_for("Screen, keyboard and miscellaneous configuration"));
  t.keys({"C"});
  ASSERT_TRUE(t.wait_for("Color Selection")) << t.screen_text();
  ASSERT_TRUE(t.wait_for("Border color"));
  // Status info starts black on white: ANSI 30 on 47.
  EXPECT_NE(line_with(t.screen_escapes(), "Status info").find("\033[30m\033[47m  Status info"),
            std::string::npos)
      << line_with(t.screen_escapes(), "Status info");
  // Down twice to status info, right to its foreground, + twice: green.
  t.keys({"Down", "Down", "Right", "+", "+"});
  ASSERT_TRUE(t.wait_for("green")) << t.screen_text();
  const std::string text = line_with(t.screen(), "Status info");
  EXPECT_NE(text.find("none        green       white"), std::string::npos) << text;
  const std::string coloured = line_with(t.screen_escapes(), "Status info");
  EXPECT_NE(coloured.find("\033[32m\033[47m  Status info"), std::string::npos) << coloured;
  // Enter leaves; the menu comes back.
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Screen, keyboard and miscellaneous configuration")) << t.screen_text();
  t.keys({"C-q"});
}

}  // namespace
}  // namespace dv::e2e
