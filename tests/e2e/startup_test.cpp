// Starting the real program in a terminal: the banner and its hold, the
// start-up questions when no configuration or database exists, the
// statistics, and quitting with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

constexpr char kBanner[] = "DIRVAULT disk indexing program version 5.22 - May 29, 1992";
constexpr char kEdition[] = "Standard version for most MS/PC-DOS machines";

class StartupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(StartupE2E, BannerHoldStatisticsAndQuit) {
  Tmux t;
  ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
  const auto banner_seen = std::chrono::steady_clock::now();
  EXPECT_NE(t.screen_text().find(kEdition), std::string::npos) << t.screen_text();

  // Nothing else comes until the banner has been held for one to two
  // seconds; then the missing configuration file is reported.
  ASSERT_TRUE(t.wait_for("Configuration file C:\\DIRVAULT.CNF not found.", 6000))
      << t.screen_text();
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - banner_seen)
                        .count();
  EXPECT_GE(held, 700);
  EXPECT_LE(held, 3500);

  // Without a configuration the database name is asked for; the default
  // file does not exist either.
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("database file name")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("File C:\\DIRVAULT.DIR not found")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();

  t.keys({"D"});
  ASSERT_TRUE(t.wait_for("Current database name: C:\\DIRVAULT.DIR")) << t.screen_text();
  const std::string stats = t.screen_text();
  EXPECT_NE(stats.find("         0  files          (3000 max)"), std::string::npos) << stats;
  EXPECT_NE(stats.find("         1  subdirectories (600 max)"), std::string::npos) << stats;
  EXPECT_NE(stats.find("         0  disks          (300 max)"), std::string::npos) << stats;
  EXPECT_NE(stats.find("bytes of (contiguous) memory remaining."), std::string::npos) << stats;

  t.keys({"Q"});
  ASSERT_TRUE(t.wait_for("Return to DOS? ")) << t.screen_text();
  t.keys({"Y"});
  EXPECT_EQ(t.wait_exit(), 0);

  // The terminal as it was: the same modes and a shell that answers.
  EXPECT_FALSE(t.stty_before().empty());
  EXPECT_EQ(t.stty_after(), t.stty_before());
  ASSERT_TRUE(t.wait_for("dvsh$", 3000)) << t.screen_text();
  t.type("echo ok-$((40+2))");
  t.keys({"Enter"});
  EXPECT_TRUE(t.wait_for("ok-42", 3000)) << t.screen_text();
}

// Names from the command line. The configuration file is missing, so the
// database name is offered in the prompt instead of being used as is.
TEST_F(StartupE2E, CommandLineNames) {
  struct Case {
    std::vector<std::string> args;
    const char* cnf_message;
    const char* db_offered;
    const char* extra;  // the ignored-arguments line, or null
  };
  const Case cases[] = {
      {{"WORK.CNF", "="}, "Configuration file C:\\WORK.CNF not found.", "C:\\WORK.DIR", nullptr},
      {{"A.CNF", "B.DIR", "C.XYZ", "D"},
       "Configuration file C:\\A.CNF not found.",
       "C:\\B.DIR",
       "Extra command line parameter(s) starting with C.XYZ ignored"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.args[0]);
    Tmux t(tc.args);
    ASSERT_TRUE(t.wait_for(tc.cnf_message, 6000)) << t.screen_text();
    if (tc.extra) {
      EXPECT_NE(t.screen_text().find(tc.extra), std::string::npos) << t.screen_text();
    }
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for(tc.db_offered)) << t.screen_text();
    EXPECT_NE(t.screen_text().find("database file name"), std::string::npos) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// A DVXDRIVES entry naming nothing usable: one line on standard error, the
// program runs, and that letter is no drive.
TEST_F(StartupE2E, BadDriveEntryIsOneLineOnStandardError) {
  TmuxOptions o;
  o.capture_stderr = true;
  o.env["DVXDRIVES"] = "A=/nonexistent/dv-floppy";
  o.env["DVXIDIR"] = "A:\\";
  Tmux t({}, o);
  ASSERT_TRUE(t.wait_for("Configuration file C:\\DIRVAULT.CNF not found.", 6000))
      << t.screen_text();
  EXPECT_EQ(t.stderr_text(), "DVXDRIVES: A: /nonexistent/dv-floppy: no such file or directory\n");
  EXPECT_EQ(t.screen_text().find("DVXDRIVES"), std::string::npos) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("A:\\DIRVAULT.DIR")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Invalid drive mode letter A:")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.stderr_text(), "DVXDRIVES: A: /nonexistent/dv-floppy: no such file or directory\n")
      << "nothing else went to standard error";
}

// The program with `args`, standard output into a pipe and standard error
// into a file: its exit status and both texts.
struct PlainRun {
  int status = -1;
  std::string out, err;
};
PlainRun run_plain(const std::string& args) {
  char err_name[] = "/tmp/dv-stderr-XXXXXX";
  const int fd = mkstemp(err_name);
  if (fd < 0) return {};
  close(fd);
  PlainRun r;
  const std::string cmd = std::string(DIRVAULT_BIN) + " " + args + " </dev/null 2>" + err_name;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int w = pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  }
  if (FILE* e = std::fopen(err_name, "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
    std::fclose(e);
  }
  std::remove(err_name);
  return r;
}

// --help and --version answer on standard output and end at once: status 0,
// no terminal set-up (no escape byte), nothing on standard error.
TEST(StartupInfoE2E, HelpAndVersionPrintWithoutTheTerminal) {
  struct Case {
    const char* args;
    const char* shows;
  };
  for (const Case& tc : {Case{"--help", "Usage: dirvault [CONFIGURATION [DATABASE]]"},
                         Case{"--version", "dirvault 5.22"}}) {
    SCOPED_TRACE(tc.args);
    const PlainRun r = run_plain(tc.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(tc.shows), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// The shell modes in the real program, which ends the process itself once
// the answer is out: every line arrives, and the exit status tells found,
// nothing found or an unreadable database.
TEST(StartupInfoE2E, ShellModesAnswerInFullWithTheirStatus) {
  TempTree tree("shell");
  // One disk, the root and 300 files (more than one block of output):
  // the layout written byte by byte.
  constexpr int kFiles = 300;
  auto w16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8);
  };
  std::string db = "DIRVAULT\n5.22\n";
  w16(db, 1), w16(db, 1), w16(db, kFiles);
  db += "WORK       " + std::string(8, '\0');
  w16(db, kFiles), w16(db, 0), w16(db, 0);
  db += 'N';
  w16(db, 0);
  db += "Root\n";
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "F" + std::to_string(i);
    name.resize(9, '\0');
    db += name + std::string(i % 2 ? "TXT\0" : "DOC\0", 4) + std::string(8, '\0');
    w16(db, 0), w16(db, 0);
    db += "C" + std::string(200, 'c') + "\n ";
  }
  tree.write("CAT.DIR", db);
  setenv("DVXICNF", (tree.path + "/NONE.CNF").c_str(), 1);

  const PlainRun found = run_plain("--find '*.TXT' --db " + tree.path + "/CAT.DIR");
  EXPECT_EQ(found.status, 0) << found.err;
  size_t lines = 0;
  for (size_t p = found.out.find("TXT"); p != std::string::npos; p = found.out.find("TXT", p + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kFiles / 2));
  EXPECT_NE(found.out.find("F299"), std::string::npos);
  EXPECT_EQ(found.out.back(), '\n');

  // The extended edition answers alike.
  const PlainRun extended = run_plain("-x --find '*.TXT' --db " + tree.path + "/CAT.DIR");
  EXPECT_EQ(extended.status, 0) << extended.err;
  EXPECT_EQ(extended.out, found.out);

  const PlainRun none = run_plain("--find '*.EXE' --db " + tree.path + "/CAT.DIR");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");

  const PlainRun missing = run_plain("--volumes --db " + tree.path + "/GONE.DIR");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("GONE.DIR not found"), std::string::npos) << missing.err;
  unsetenv("DVXICNF");
}

}  // namespace
}  // namespace dv::e2e
