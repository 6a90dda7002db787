// The save killed at random moments: whenever SIGKILL lands, the database
// name holds a whole database, the old one or the new one, and so does
// the .BAK; and the next save is not blocked by what the kill left.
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
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save loop ended by itself";
    ++kills;
    if (fs::exists(dir / "DVSAVE.$$$") || fs::exists(dir / "DVSAVE.$$B")) ++mid_save;
    const std::string db = read_file(dir / "DIRVAULT.DIR");
    ASSERT_TRUE(db == a || db == b) << "kill " << kills << ": " << db.size() << " bytes, not a whole database";
    if (db != last) ++saves_seen;
    if (saves_seen == 0 && kills % 10 == 0) max_delay_us = std::min(max_delay_us * 2, 5000000);
    last = db;
    if (fs::exists(dir / "DIRVAULT.BAK")) {
      const std::string bak = read_file(dir / "DIRVAULT.BAK");
      ASSERT_TRUE(bak == a || bak == b) << "kill " << kills << ": the backup is not a whole database";
    }
  }
  EXPECT_GE(kills, 50);
  EXPECT_GT(saves_seen, 0) << "no save ever completed: the kills came too early";
  std::cout << "kills: " << kills << ", with a save under way: " << mid_save
            << ", database changed between kills: " << saves_seen << "\n";
}

}  // namespace
}  // namespace dv::e2e
