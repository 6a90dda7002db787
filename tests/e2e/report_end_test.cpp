// A report to a disk file or the printer that does not run to its end: the
// user's Ctrl-C leaves a file of whole lines and the program goes on; a
// SIGTERM or SIGHUP leaves no half report (the file removed, nothing half
// printed) and the unsaved catalogue in the rescue file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/rescue.h"
#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void sleep_ms(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool wait_file(const fs::path& p, int timeout_ms) {
  for (int waited = 0; !fs::exists(p); waited += 20) {
    if (waited > timeout_ms) return false;
    sleep_ms(20);
  }
  return true;
}

struct ReportRun {
  TempTree disk, home, tools;
  TmuxOptions opts;

  ReportRun() {
    disk.write(".dvxlabel", "REPORTED\n");
    for (int i = 0; i < 40; ++i) disk.write("file" + std::to_string(10 + i) + ".txt", "x\n");
    // The print command: takes the whole text, says it has, and takes a
    // while longer to finish.
    tools.write("lp.sh", "cat > \"$0.out\"; : > \"$0.done\"; sleep 3\n");
    opts.cwd = home.path;
    opts.env["DVXDRIVES"] = "A=" + disk.path;
    opts.env["DVXLP"] = "/bin/sh " + tools.path + "/lp.sh";
    opts.capture_stderr = true;
  }
  fs::path out_file() const { return fs::path(home.path) / "OUT.TXT"; }
  fs::path printed() const { return fs::path(tools.path) / "lp.sh.out"; }
  fs::path print_done() const { return fs::path(tools.path) / "lp.sh.done"; }
};

// From the main menu: every file by name to the disk file C:\OUT.TXT
// without headers; `then` is typed with the last answer, so that the
// report's first keyboard poll finds it.
void list_to_disk_file(Tmux& t, std::string_view then) {
  ASSERT_NO_FATAL_FAILURE(list_every_file_by_name(t));
  t.type("d");
  ASSERT_TRUE(t.wait_for("Enter disk file name")) << t.screen_text();
  t.type("C:\\OUT.TXT");
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Do you want headers in disk file?")) << t.screen_text();
  t.type("n");
  ASSERT_TRUE(t.wait_for("How many blank lines")) << t.screen_text();
  t.keys({"Enter", then});
}

TEST(ReportEndEndToEnd, CtrlCEndsADiskFileListingWithWholeLines) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  ReportRun run;
  Tmux t({}, run.opts);
  ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "REPORTED"));
  ASSERT_NO_FATAL_FAILURE(list_to_disk_file(t, "C-c"));
  ASSERT_TRUE(t.wait_for("Abort printing (Y/N)?")) << t.screen_text();
  t.type("y");
  ASSERT_TRUE(t.wait_for("File/volume listing Menu")) << t.screen_text();
  t.keys({"R"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  const std::string text = read_file(run.out_file());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line whole";
  EXPECT_EQ(text.find("FILE49"), std::string::npos) << "the listing ended early: " << text;
  // The catalogue is still there, unsaved.
  t.keys({"C-q"});
  EXPECT_TRUE(t.wait_for("Warning: in-memory data has not been saved to disk")) << t.screen_text();
  t.type("y");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ReportEndEndToEnd, EndingSignalsDuringAReportLeaveNoHalfReport) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  struct Case {
    const char* what;
    int sig;
    char destination;  // 'd' disk file, 'p' printer
    bool paused;       // Ctrl-S holds the report half written
  };
  const Case cases[] = {
      {"disk file, SIGTERM", SIGTERM, 'd', true},
      {"disk file, SIGHUP", SIGHUP, 'd', true},
      {"printer, collecting the text", SIGTERM, 'p', true},
      {"printer, the print command running", SIGHUP, 'p', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportRun run;
    Tmux t({}, run.opts);
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "REPORTED"));
    const int pid = t.pid();
    ASSERT_GT(pid, 0);
    if (c.destination == 'd') {
      ASSERT_NO_FATAL_FAILURE(list_to_disk_file(t, "C-s"));
      ASSERT_TRUE(wait_file(run.out_file(), 3000)) << t.screen_text();
      sleep_ms(200);
    } else {
      ASSERT_NO_FATAL_FAILURE(list_every_file_by_name(t));
      t.type("p");
      ASSERT_TRUE(t.wait_for("How many blank lines")) << t.screen_text();
      if (c.paused) {
        t.keys({"Enter", "C-s"});
        sleep_ms(300);
      } else {
        t.keys({"Enter"});
        ASSERT_TRUE(wait_file(run.print_done(), 3000)) << t.screen_text();
      }
    }
    const auto start = std::chrono::steady_clock::now();
    kill(pid, c.sig);
    EXPECT_EQ(t.wait_exit(5000), 1);
    EXPECT_LT(
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count(),
        2500)
        << "ended at once, not after the print command or a time bound";
    EXPECT_NE(volumes_of(rescue_path(t.stderr_text())).find("REPORTED"), std::string::npos)
        << t.stderr_text();
    EXPECT_FALSE(fs::exists(run.out_file())) << "half a report file left";
    if (c.destination == 'p' && c.paused) {
      EXPECT_FALSE(fs::exists(run.printed())) << "half a report printed";
    }
    if (!c.paused) {
      const std::string printed = read_file(run.printed());
      EXPECT_NE(printed.find("FILE49"), std::string::npos)
          << "a print job given whole: " << printed;
    }
  }
}

}  // namespace
}  // namespace dv::e2e
