// The terminal closed (SIGHUP) or the program told to end (SIGTERM) with a
// freshly indexed disk not yet saved: the catalogue is in the rescue file
// beside the database, standard error says so, and the program starts
// again from it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/temp_tree.h"
#include "tests/e2e/steps.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

TEST(RescueEndToEnd, EndingSignalWithUnsavedDataWritesTheRescueFile) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempTree disk, home;
    ASSERT_FALSE(disk.path.empty());
    disk.write(".dvxlabel", "RESCUEME\n");
    disk.write("a.txt", "a\n");
    TmuxOptions opts;
    opts.cwd = home.path;
    opts.env["DVXDRIVES"] = "A=" + disk.path;
    opts.capture_stderr = true;
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "RESCUEME"));
    kill(t.pid(), sig);
    EXPECT_EQ(t.wait_exit(), 1);
    const fs::path sav = fs::path(home.path) / "DIRVAULT.SAV";
    EXPECT_NE(t.stderr_text().find("dirvault: unsaved data written to C:\\DIRVAULT.SAV (" + sav.string() + ")"),
              std::string::npos)
        << t.stderr_text();
    ASSERT_TRUE(fs::exists(sav));
    EXPECT_FALSE(fs::exists(fs::path(home.path) / "DIRVAULT.DIR")) << "never over the database";

    // The rescue file loads as a database.
    Tmux again({"*", "DIRVAULT.SAV"}, opts);
    ASSERT_TRUE(again.wait_for("Configuration unchanged")) << again.screen_text();
    again.keys({"Space"});
    ASSERT_TRUE(again.wait_for("C:\\DIRVAULT.SAV")) << again.screen_text();
    again.keys({"Enter"});
    ASSERT_TRUE(again.wait_for("Dirvault Main Menu")) << again.screen_text();
    again.keys({"D"});
    EXPECT_TRUE(again.wait_for("1  disks")) << again.screen_text();
    again.keys({"C-q"});
    EXPECT_EQ(again.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace dv::e2e
