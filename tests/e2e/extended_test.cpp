// A disk with more files than the standard edition's tables hold,
// catalogued by the extended edition: indexed, saved (in the large format,
// which it says), loaded again, and found from the shell.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kDirs = 40, kPerDir = 1000;  // 40,000 empty files

// The three count lines of "Display statistics".
std::string statistics(Tmux& t) {
  t.keys({"D"});
  EXPECT_TRUE(t.wait_for("Current database name: C:\\DIRVAULT.DIR")) << t.screen_text();
  std::string counts;
  for (const std::string& line : t.screen())
    if (line.find("  files ") != std::string::npos ||
        line.find("  subdirectories ") != std::string::npos ||
        line.find("  disks ") != std::string::npos)
      counts += line.substr(0, line.find('(')) + "\n";
  return counts;
}

// Standard output and the exit status of a shell-mode run.
std::pair<int, std::string> run_shell(const std::string& args) {
  std::string out;
  int status = -1;
  if (FILE* p = popen((shell_quote(DIRVAULT_BIN) + " " + args + " </dev/null 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int w = pclose(p);
    status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  }
  return {status, out};
}

TEST(ExtendedEndToEnd, DiskPastTheStandardLimitIndexedSavedLoadedAndFound) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  disk.write(".dvxlabel", "BIGDISK\n");
  for (int d = 0; d < kDirs; ++d) {
    const fs::path dir = fs::path(disk.path) / ("D" + std::to_string(d));
    fs::create_directory(dir);
    for (int f = 0; f < kPerDir; ++f)
      std::ofstream(dir / ("F" + std::to_string(d * kPerDir + f) + ".TXT"));
  }
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;
  const std::string db = (fs::path(home.path) / "DIRVAULT.DIR").string();

  std::string before;
  {
    Tmux t({"--extended"}, opts);
    ASSERT_TRUE(t.wait_for("Extended version")) << t.screen_text();
    ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "BIGDISK"));
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for("Enter/edit output database file name")) << t.screen_text();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("saved in the large format: the standard edition cannot read it", 20000))
        << t.screen_text();
    ASSERT_TRUE(t.wait_for("Ready")) << t.screen_text();
    before = statistics(t);
    EXPECT_EQ(before.find("Reached limit"), std::string::npos);
    // Every file, with the .ID entries of the root and the 40 folders.
    EXPECT_NE(before.find("40041  files"), std::string::npos) << before;
    EXPECT_NE(before.find("41  subdirectories"), std::string::npos) << before;
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
  std::ifstream saved(db, std::ios::binary);
  std::string magic(9, '\0');
  saved.read(magic.data(), 9);
  EXPECT_EQ(magic, "BIGVAULT\n");

  {
    Tmux t({"-x"}, opts);
    ASSERT_TRUE(t.wait_for("Extended version")) << t.screen_text();
    ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
    ASSERT_TRUE(t.wait_for("Dirvault Main Menu", 20000)) << t.screen_text();
    EXPECT_EQ(statistics(t), before);
    t.keys({"C-q"});
    EXPECT_EQ(t.wait_exit(), 0);
  }

  const auto [found, lines] = run_shell("--find 'F39999.*' --extended --db " + shell_quote(db));
  EXPECT_EQ(found, 0) << lines;
  EXPECT_NE(lines.find("F39999"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("F39998"), std::string::npos) << lines;
  const auto [refused, message] = run_shell("--find 'F39999.*' --db " + shell_quote(db));
  EXPECT_EQ(refused, 2);
  EXPECT_NE(message.find("This database requires DIRVAULT/Extended"), std::string::npos) << message;
}

}  // namespace
}  // namespace dv::e2e
