// The save killed at random moments: whenever SIGKILL lands, the database
// name holds a whole database, the old one or the new one, and so does
// the .BAK; and the next save is not blocked by what the kill left. Two
// programs saving in one directory at the same time, one on a slow disk:
// each name holds one whole file, or the second save of one file is
// refused; never a mixed file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

pid_t start_driver(const std::string& dir, const char* mode) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(SAVE_DRIVER_BIN, SAVE_DRIVER_BIN, dir.c_str(), mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// One save of the driver (see save_driver.cpp): "save" or "config".
pid_t start_save(const std::string& dir, const char* mode, const char* name, int version,
                 long delay_us) {
  const std::string v = std::to_string(version), d = std::to_string(delay_us);
  pid_t pid = fork();
  if (pid == 0) {
    execl(SAVE_DRIVER_BIN, SAVE_DRIVER_BIN, dir.c_str(), mode, name, v.c_str(), d.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Waits until the slow save has its temporary file (it is writing).
bool writing(const fs::path& dir) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(dir / "DVSAVE.$$$")) return true;
    usleep(10000);
  }
  return false;
}

bool no_temporaries(const fs::path& dir) {
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("DVSAVE.", 0) == 0) return false;
  return true;
}

struct Race {
  const char* mode;
  const char* refs[2];  // version 0 and 1 as written alone
  long slow_us;         // the slow save's delay per hand-over to the disk
};
constexpr Race kRaces[] = {{"save", {"A.REF", "B.REF"}, 250000},
                           {"config", {"A.CRF", "B.CRF"}, 1500000}};

// A fresh directory that holds each race's versions as written alone.
class SaveRace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree.path.empty());
    ASSERT_EQ(exit_status(start_driver(dir, "refs")), 0);
  }
  TempTree tree;
  const fs::path dir = tree.path;
};

TEST_F(SaveRace, TwoFilesInOneDirectoryEachHoldTheirOwn) {
  for (const Race& r : kRaces) {
    SCOPED_TRACE(r.mode);
    pid_t slow = start_save(dir, r.mode, "ONE.DAT", 0, r.slow_us);
    ASSERT_TRUE(writing(dir));
    pid_t fast = start_save(dir, r.mode, "TWO.DAT", 1, 0);
    EXPECT_EQ(exit_status(fast), 0);
    EXPECT_TRUE(fs::exists(dir / "DVSAVE.$$$")) << "the slow save ended first: no overlap";
    EXPECT_EQ(exit_status(slow), 0);
    EXPECT_EQ(read_file(dir / "ONE.DAT"), read_file(dir / r.refs[0]));
    EXPECT_EQ(read_file(dir / "TWO.DAT"), read_file(dir / r.refs[1]));
    EXPECT_TRUE(no_temporaries(dir));
  }
}

TEST_F(SaveRace, ASecondSaveOfTheSameFileIsRefusedWhileTheFirstRuns) {
  for (const Race& r : kRaces) {
    SCOPED_TRACE(r.mode);
    const std::string v0 = read_file(dir / r.refs[0]), v1 = read_file(dir / r.refs[1]);
    fs::copy_file(dir / r.refs[0], dir / "SAME.DAT", fs::copy_options::overwrite_existing);
    pid_t slow = start_save(dir, r.mode, "SAME.DAT", 1, r.slow_us);
    ASSERT_TRUE(writing(dir));
    pid_t fast = start_save(dir, r.mode, "SAME.DAT", 0, 0);
    EXPECT_EQ(exit_status(fast), 3) << "the second save was not refused";
    EXPECT_EQ(exit_status(slow), 0);
    EXPECT_EQ(read_file(dir / "SAME.DAT"), v1);
    // Started together: whoever comes second is refused, or saves after
    // the first; the name holds one of them whole.
    for (int round = 0; round < 3; ++round) {
      pid_t a = start_save(dir, r.mode, "SAME.DAT", 0, r.slow_us / 4);
      pid_t b = start_save(dir, r.mode, "SAME.DAT", 1, 0);
      const int sa = exit_status(a), sb = exit_status(b);
      EXPECT_TRUE((sa == 0 || sa == 3) && (sb == 0 || sb == 3) && (sa == 0 || sb == 0))
          << sa << " " << sb;
      const std::string now = read_file(dir / "SAME.DAT");
      EXPECT_TRUE(now == v0 || now == v1) << now.size() << " bytes, not a whole file";
      if (sa != sb) {
        EXPECT_EQ(now, sa == 0 ? v0 : v1);
      }
    }
    EXPECT_TRUE(no_temporaries(dir));
  }
}

TEST(SaveKill, DatabaseNameAlwaysHoldsAWholeDatabase) {
  TempTree tree;
  ASSERT_FALSE(tree.path.empty());
  const fs::path dir = tree.path;
  int status = 0;
  pid_t refs = start_driver(dir, "refs");
  ASSERT_EQ(waitpid(refs, &status, 0), refs);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string a = read_file(dir / "A.REF"), b = read_file(dir / "B.REF");
  ASSERT_GT(a.size(), 1000000u);
  ASSERT_NE(a, b);
  fs::copy_file(dir / "A.REF", dir / "DIRVAULT.DIR");

  std::mt19937 rng(std::random_device{}());
  // Kills land anywhere in the loop's saves; on a slow machine, where no
  // save completes before the kills, they come later.
  int max_delay_us = 400000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int kills = 0, mid_save = 0, saves_seen = 0;
  std::string last = a;
  while (kills < 60 && std::chrono::steady_clock::now() < deadline) {
    pid_t pid = start_driver(dir, "loop");
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(20000, max_delay_us)(rng)));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the save loop ended by itself";
    ++kills;
    if (fs::exists(dir / "DVSAVE.$$$") || fs::exists(dir / "DVSAVE.$$B")) ++mid_save;
    const std::string db = read_file(dir / "DIRVAULT.DIR");
    ASSERT_TRUE(db == a || db == b)
        << "kill " << kills << ": " << db.size() << " bytes, not a whole database";
    if (db != last) ++saves_seen;
    if (saves_seen == 0 && kills % 10 == 0) max_delay_us = std::min(max_delay_us * 2, 5000000);
    last = db;
    if (fs::exists(dir / "DIRVAULT.BAK")) {
      const std::string bak = read_file(dir / "DIRVAULT.BAK");
      ASSERT_TRUE(bak == a || bak == b)
          << "kill " << kills << ": the backup is not a whole database";
    }
  }
  EXPECT_GE(kills, 50);
  EXPECT_GT(saves_seen, 0) << "no save ever completed: the kills came too early";
  std::cout << "kills: " << kills << ", with a save under way: " << mid_save
            << ", database changed between kills: " << saves_seen << "\n";
}

}  // namespace
}  // namespace dv::e2e
