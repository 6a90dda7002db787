// The program in a real terminal: it gives the terminal back exactly as it
// found it on every way out, ends at once when its input ends, lives through
// the signals that should not end it, and draws into a small terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

constexpr char kBanner[] = "DIRVAULT disk indexing program version 5.22 - May 29, 1992";

class TerminalE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// From the banner to the main menu, whatever questions come first.
bool reach_main_menu(Tmux& t) {
  for (int i = 0; i < 8; ++i) {
    if (t.wait_for("Main Menu", 800)) return true;
    t.keys({"Enter"});
  }
  return false;
}

// The process state letter of /proc/<pid>/stat ('T' when stopped).
char process_state(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// The terminal after the program: same modes, main screen back, and a shell
// that reads and echoes a line.
void expect_terminal_given_back(Tmux& t) {
  EXPECT_FALSE(t.stty_before().empty());
  EXPECT_EQ(t.stty_after(), t.stty_before());
  ASSERT_TRUE(t.wait_for("dvsh$", 3000)) << t.screen_text();
  EXPECT_EQ(t.screen_text().find(kBanner), std::string::npos) << "still on the program's screen";
  t.type("echo ok-$((40+2))");
  t.keys({"Enter"});
  EXPECT_TRUE(t.wait_for("ok-42", 3000)) << t.screen_text();
}

TEST_F(TerminalE2E, QuitGivesTheTerminalBack) {
  Tmux t;
  ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
  ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
  expect_terminal_given_back(t);
}

// SIGTERM and SIGHUP end the program as ended input does (status 1, after
// its rescue); SIGQUIT ends it by the signal.
TEST_F(TerminalE2E, EndingSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    Tmux t;
    ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
    int pid = t.pid();
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    EXPECT_EQ(t.wait_exit(), sig == SIGQUIT ? 128 + sig : 1) << strsignal(sig);
    expect_terminal_given_back(t);
  }
}

TEST_F(TerminalE2E, OtherSignalsFromOutsideDoNotEndOrStopIt) {
  Tmux t;
  ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
  int pid = t.pid();
  ASSERT_GT(pid, 0);
  // SIGTSTP stops it as a job (below).
  for (int sig : {SIGINT, SIGWINCH, SIGCONT}) kill(pid, sig);
  EXPECT_FALSE(t.wait_exit(300).has_value());
  EXPECT_NE(process_state(pid), 'T');
  ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(TerminalE2E, EndedInputEndsTheProgramAtOnce) {
  for (const char* input : {"/dev/null", "-"}) {
    TmuxOptions o;
    o.stdin_from = input;
    Tmux t({}, o);
    // Even while the banner is held, ended input ends the program.
    EXPECT_EQ(t.wait_exit(1000), 1) << "standard input " << input;
    EXPECT_EQ(t.stty_after(), t.stty_before()) << input;
  }
}

TEST_F(TerminalE2E, SmallTerminalIsDrawnClippedAndRedrawnWhenItGrows) {
  TmuxOptions o;
  o.columns = 60;
  o.rows = 20;
  Tmux t({}, o);
  ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
  ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
  std::string small = t.screen_text();
  EXPECT_NE(small.find("Add or label disks"), std::string::npos) << small;
  EXPECT_EQ(small.find("mixed case"), std::string::npos) << "beyond column 60: " << small;
  t.resize(80, 25);
  EXPECT_TRUE(t.wait_for("^N rename with mixed case", 3000)) << t.screen_text();
  t.keys({"C-q"});
  EXPECT_EQ(t.wait_exit(), 0);
}

// The screen methods the redraw tests run with: the DOS method and a
// direct one.
constexpr const char* kMethods[] = {"D", "V"};

// The first `columns` characters of a screen row (UTF-8), trailing blanks
// cut as screen() cuts them.
std::string first_columns(const std::string& row, int columns) {
  size_t end = 0;
  for (int n = 0; end < row.size() && n < columns; ++n) do
      ++end;
    while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80);
  std::string s = row.substr(0, end);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TmuxOptions with_method(const char* letter) {
  TmuxOptions o;
  o.env["DVXDISP"] = letter;
  return o;
}

TEST_F(TerminalE2E, ResizedSmallerIsClippedWithANoteAndBackRedrawnExactly) {
  for (const char* method : kMethods) {
    Tmux t({}, with_method(method));
    ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
    ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
    const std::vector<std::string> whole = t.screen();
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for("Terminal smaller than 80 x 25", 3000)) << method << "\n"
                                                                   << t.screen_text();
    std::vector<std::string> small = t.screen();
    EXPECT_EQ(small[19].rfind("Terminal smaller than 80 x 25", 0), 0u)
        << method << ": " << small[19];
    EXPECT_NE(t.screen_text().find("Add or label disks"), std::string::npos) << method;
    for (int r = 0; r < 19; ++r) {
      EXPECT_EQ(small[static_cast<size_t>(r)], first_columns(whole[static_cast<size_t>(r)], 60))
          << method << " row " << r;
    }
    t.resize(80, 25);
    EXPECT_TRUE(t.wait_for_screen(whole, 3000)) << method << "\n" << t.screen_text();
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0) << method;
  }
}

TEST_F(TerminalE2E, CtrlLRedrawsOverWhatAnotherProcessWrote) {
  for (const char* method : kMethods) {
    Tmux t({}, with_method(method));
    ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
    ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
    const std::vector<std::string> whole = t.screen();
    t.write_to_terminal("\033[6;20Hwall: the system goes down at noon\r\n");
    ASSERT_TRUE(t.wait_for("goes down at noon", 3000)) << method;
    t.keys({"C-l"});
    EXPECT_TRUE(t.wait_for_screen(whole, 3000)) << method << "\n" << t.screen_text();
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0) << method;
  }
}

// Ctrl+Z and a SIGTSTP from outside stop it as a job, the terminal given
// back; fg brings it back with the screen drawn again.
TEST_F(TerminalE2E, CtrlZAndOutsideStopSuspendItAndFgRedraws) {
  for (const char* method : kMethods) {
    TmuxOptions o = with_method(method);
    o.job_control = true;
    Tmux t({}, o);
    ASSERT_TRUE(t.wait_for(kBanner)) << t.screen_text();
    ASSERT_TRUE(reach_main_menu(t)) << t.screen_text();
    const std::vector<std::string> whole = t.screen();
    const int pid = t.pid();
    ASSERT_GT(pid, 0);
    for (bool outside : {false, true}) {
      if (outside)
        kill(pid, SIGTSTP);
      else
        t.keys({"C-z"});
      ASSERT_TRUE(t.wait_for("dvsh-stopped", 3000)) << method << outside << "\n" << t.screen_text();
      EXPECT_EQ(process_state(pid), 'T') << method << outside;
      EXPECT_EQ(t.screen_text().find("Dirvault Main Menu"), std::string::npos)
          << "main screen back";
      t.type("fg");
      t.keys({"Enter"});
      EXPECT_TRUE(t.wait_for_screen(whole, 3000)) << method << outside << "\n" << t.screen_text();
    }
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0) << method;
    EXPECT_EQ(t.stty_after(), t.stty_before()) << method;
  }
}

}  // namespace
}  // namespace dv::e2e
