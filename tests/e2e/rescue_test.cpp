// The terminal closed (SIGHUP, or the window closed under the user's shell)
// or the program told to end (SIGTERM) with a freshly indexed disk not yet
// saved: the catalogue is in the rescue file beside the database, standard
// error says so, and the program starts again from it.
#include "tests/e2e/rescue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

// The disk every test indexes before the end comes.
void write_disk(const TempTree& disk) {
  disk.write(".dvxlabel", "RESCUEME\n");
  disk.write("a.txt", "a\n");
}

// A session with `disk` in A:, started in `home`, standard error kept.
TmuxOptions session(const TempTree& disk, const TempTree& home) {
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;
  opts.capture_stderr = true;
  return opts;
}

TEST(RescueEndToEnd, EndingSignalWithUnsavedDataWritesTheRescueFile) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempTree disk, home;
    ASSERT_FALSE(disk.path.empty());
    write_disk(disk);
    const TmuxOptions opts = session(disk, home);
    Tmux t({}, opts);
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "RESCUEME"));
    kill(t.pid(), sig);
    EXPECT_EQ(t.wait_exit(), 1);
    const fs::path sav = fs::path(home.path) / "DIRVAULT.SAV";
    EXPECT_NE(t.stderr_text().find("dirvault: unsaved data written to C:\\DIRVAULT.SAV (" +
                                   sav.string() + ")"),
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

using std::chrono::milliseconds;

void sleep_ms(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// The process state letter of /proc/<pid>/stat; 0 once it is gone, and a
// process nobody has reaped yet counts as gone.
char process_state(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
  return state == 'Z' || state == 'X' ? 0 : state;
}

bool wait_gone(int pid, int timeout_ms) {
  for (int waited = 0; process_state(pid) != 0; waited += 20) {
    if (waited > timeout_ms) return false;
    sleep_ms(20);
  }
  return true;
}

// A process whose parent is `pid`, 0 when there is none.
int child_of(int pid) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid)
      return std::atoi(name.c_str());
  }
  return 0;
}

// A FAT32 image of 2M clusters with nothing on it but its label: counting
// its free clusters keeps the indexing busy for a while. Sparse on disk.
void write_slow_image(const std::string& path) {
  constexpr uint32_t kClusters = 2u << 20, kBps = 512, kReserved = 32;
  constexpr uint32_t kFatSectors = ((kClusters + 2) * 4 + kBps - 1) / kBps;
  constexpr uint32_t kTotal = kReserved + kFatSectors + kClusters;
  std::string boot(512, '\0');
  auto le = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) boot[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  boot[0] = '\xEB';
  boot[1] = 0x58;
  boot[2] = '\x90';
  le(11, kBps, 2);
  boot[13] = 1;  // sectors per cluster
  le(14, kReserved, 2);
  boot[16] = 1;  // one FAT
  boot[21] = '\xF8';
  le(32, kTotal, 4);
  le(36, kFatSectors, 4);
  le(44, 2, 4);  // the root directory's cluster
  boot[66] = 0x29;
  boot.replace(71, 11, "SLOWDISK   ");
  boot[510] = 0x55;
  boot[511] = '\xAA';
  std::ofstream f(path, std::ios::binary);
  f << boot;
  f.seekp(kReserved * kBps);
  f.write("\xF8\xFF\xFF\x0F\xFF\xFF\xFF\x0F\xFF\xFF\xFF\x0F", 12);  // clusters 0, 1 and the root
  f.seekp(static_cast<std::streamoff>(kReserved + kFatSectors) * kBps);
  f.write("SLOWDISK   \x08", 12);  // the root's label entry
  f.close();
  std::filesystem::resize_file(path, uint64_t{kTotal} * kBps);
}

// Closing the terminal window with unsaved work, dirvault started from an
// interactive shell as a user starts it: at the menu, in a prompt and
// while a second disk is being indexed, each several times. The program
// gets end of input before any signal; every close leaves a rescue file
// that holds the catalogue, says so on standard error, and the program is
// gone.
TEST(RescueEndToEnd, ClosingTheWindowWritesTheRescueFile) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, images;
  ASSERT_FALSE(disk.path.empty());
  write_disk(disk);
  const std::string slow = images.path + "/slow.img";
  ASSERT_NO_FATAL_FAILURE(write_slow_image(slow));
  enum State { kMenu, kPrompt, kIndexing };
  for (int round = 0; round < 2; ++round) {
    for (State state : {kMenu, kPrompt, kIndexing}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", state " + std::to_string(state));
      TempTree home;
      TmuxOptions opts;
      opts.cwd = home.path;
      // A changer: the small disk, then the slow one.
      opts.env["DVXDRIVES"] = "A=" + disk.path + "|" + slow;
      opts.capture_stderr = true;
      opts.interactive_shell = true;
      Tmux t({}, opts);
      ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "RESCUEME"));
      const int pid = t.pid();
      ASSERT_GT(pid, 0);
      if (state == kPrompt) {
        t.keys({"W"});
        ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
      } else if (state == kIndexing) {
        t.keys({"A"});
        ASSERT_TRUE(t.wait_for("Dirvault Indexing Menu")) << t.screen_text();
        t.keys({"I"});
        ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
        t.keys({"Space"});
        // Busy counting the slow disk's clusters, not waiting for a key.
        bool busy = false;
        // (A loaded machine may take a while to deliver the key.)
        for (int i = 0; i < 1000 && !busy; ++i) {
          const char st = process_state(pid);
          busy = st == 'R' || st == 'D';
          if (!busy) sleep_ms(2);
        }
        ASSERT_TRUE(busy) << "the indexing ended before the close";
      }
      t.close();
      ASSERT_TRUE(wait_gone(pid, 9000));
      const std::string err = t.stderr_text();
      const std::string sav = rescue_path(err);
      ASSERT_FALSE(sav.empty()) << err;
      EXPECT_EQ(std::filesystem::path(sav).parent_path(), std::filesystem::path(home.path));
      const std::string volumes = volumes_of(sav);
      EXPECT_NE(volumes.find("RESCUEME"), std::string::npos) << volumes;
    }
  }
}

// SIGTERM while the user is in the DOS shell with unsaved work: the wait
// for the shell wakes, the rescue file is written, the shell and the job it
// runs get their hang-up and end, and the program ends at once (not after
// its time bound), leaving a terminal the user's own shell can use.
TEST(RescueEndToEnd, TerminationInTheDosShellWritesTheRescueAndEndsTheShell) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  write_disk(disk);
  TmuxOptions opts = session(disk, home);
  opts.env["COMSPEC"] = "/bin/sh";
  opts.interactive_shell = true;
  Tmux t({}, opts);
  ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "RESCUEME"));
  const int pid = t.pid();
  ASSERT_GT(pid, 0);
  t.keys({"S"});
  ASSERT_TRUE(t.wait_for("type EXIT to return to DIRVAULT")) << t.screen_text();
  int shell = 0;
  for (int i = 0; i < 100 && shell == 0; ++i) {
    shell = child_of(pid);
    if (shell == 0) sleep_ms(20);
  }
  ASSERT_GT(shell, 0) << "no DOS shell";
  sleep_ms(200);  // the shell at its prompt
  // A job in the shell's foreground, as a terminal's hang-up reaches it.
  t.type("sleep 30");
  t.keys({"Enter"});
  int job = 0;
  for (int i = 0; i < 100 && job == 0; ++i) {
    job = child_of(shell);
    if (job == 0) sleep_ms(20);
  }
  ASSERT_GT(job, 0) << t.screen_text();

  const auto start = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  EXPECT_EQ(t.wait_exit(8000), 1);
  EXPECT_LT(
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count(),
      5000);
  EXPECT_TRUE(wait_gone(shell, 3000)) << "the DOS shell still runs";
  EXPECT_TRUE(wait_gone(job, 3000)) << "the shell's job still runs";
  const std::string err = t.stderr_text();
  const std::string sav = rescue_path(err);
  ASSERT_FALSE(sav.empty()) << err;
  EXPECT_NE(volumes_of(sav).find("RESCUEME"), std::string::npos);
  ASSERT_TRUE(t.wait_for("dvsh$", 3000)) << t.screen_text();
  t.type("echo ok-$((40+2))");
  t.keys({"Enter"});
  EXPECT_TRUE(t.wait_for("ok-42", 3000)) << t.screen_text();
}

}  // namespace
}  // namespace dv::e2e
