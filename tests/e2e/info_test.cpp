// --help (and -h) and --version of every installed program: printed on standard
// output before the terminal is touched, so a script or a package check can
// ask them anywhere.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

struct Program {
  const char* path;
  const char* name;
};

const Program kPrograms[] = {
    {DIRVAULT_BIN, "dirvault"},
    {DVXSPLIT_BIN, "dvxsplit"},
    {DVMERGE_BIN, "dvmerge"},
    {IDSTAMP_BIN, "idstamp"},
};

// In a real terminal: exit 0, the text shown, the terminal modes as they
// were (no raw mode, no alternate screen left behind).
TEST(ProgramInfoE2E, HelpAndVersionLeaveTheTerminalAlone) {
  for (const Program& p : kPrograms) {
    for (const char* arg : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(std::string(p.name) + " " + arg);
      TmuxOptions opts;
      opts.capture_stderr = true;
      opts.rows = 60;  // the whole of the longest help text stays on the screen
      Tmux t({arg}, opts, p.path);
      ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
      const std::string shows = arg != std::string("--version") ? std::string("Usage: ") + p.name
                                                                : std::string(p.name) + " 5.22";
      EXPECT_NE(t.screen_text().find(shows), std::string::npos) << t.screen_text();
      EXPECT_FALSE(t.stty_before().empty());
      EXPECT_EQ(t.stty_after(), t.stty_before());
      EXPECT_EQ(t.stderr_text(), "");
    }
  }
}

}  // namespace
}  // namespace dv::e2e
