// Indexing from the shell: a changer of images and a folder indexed and
// indexed again (comments added in between kept), disks without a label,
// the progress line only on a terminal, and an ending signal during the
// run leaving the database as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_items.h"
#include "core/database.h"
#include "dirvault/shell.h"
#include "tests/support/harness.h"
#include "tests/support/sparse_image.h"

namespace dv {
namespace {

using test::Harness;
using test::TempDir;

bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

class ShellIndexTest : public ::testing::Test {
 protected:
  ShellIndexTest() : home(h.mount_temp('C')), folder(h.mount_temp('B')) {
    h.os.process.stdout_sink = [this](std::string_view s) { out += s; };
    h.os.process.stderr_sink = [this](std::string_view s) {
      err += s;
      if (on_stderr) on_stderr(s);
    };
    h.os.process.stderr_terminal = [this] { return terminal; };
    folder.write(".dvxlabel", "FOLDER1\n");
    folder.write("docs/a.txt", "a");
    folder.write("readme.txt", "r");
  }
  std::string image(int n) {
    const std::string path = (shelf.path() / ("disk" + std::to_string(n) + ".img")).string();
    EXPECT_TRUE(test::write_bytes(
        path, test::fixture_image(DV_SOURCE_DIR, "fat/disk" + std::to_string(n) + ".img")));
    return path;
  }
  void mount(char letter, const std::string& what) {
    std::string why;
    ASSERT_TRUE(h.os.drives.mount(letter, what, &why)) << why;
  }
  void mount_shelf() { mount('A', image(1) + "|" + image(2) + "|" + image(3)); }
  int run(std::vector<std::string> args) {
    out.clear();
    err.clear();
    return shell_main(h.os, args);
  }
  // The disk names of the catalogue, as --volumes lists them.
  std::vector<std::string> volumes() {
    const std::string before = err;
    EXPECT_EQ(run({"--volumes"}), kShellFound) << err;
    std::vector<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(' ')));
    err = before;
    return names;
  }
  // Gives the entries named `name` (and the disk's own .ID entry of
  // `disk`) a comment, as a user would between two runs.
  void comment(const std::string& name, const std::string& disk, const std::string& text) {
    Context c(h.os);
    set_config_defaults(c);
    test::make_tables(c, 500, 100, 20);
    c.prog.db_file_name = "C:\\DIRVAULT.DIR";
    c.prog.db_name_given = true;
    ASSERT_EQ(getdvx(c, 0), 0);
    for (int i = 0; i < c.cat.file_count; ++i) {
      FileEntry& e = c.cat.files[i];
      const bool disk_id = e.is_id() && e.dir == 0 &&
                           disk_name(c.cat.disks[e.disk_index()]).rfind(disk + " ", 0) == 0;
      if (std::string(e.name) + "." + e.ext == name || disk_id) e.comment = text;
    }
    c.cat.unsaved = true;
    ASSERT_EQ(save_database(c, SaveQuestions::kDefaults), 0);
  }

  Harness h;
  TempDir& home;
  TempDir& folder;
  TempDir shelf;
  std::string out, err;
  bool terminal = false;
  std::function<void(std::string_view)> on_stderr;
};

TEST_F(ShellIndexTest, ChangerAndFolderIndexedTwiceKeepComments) {
  mount_shelf();
  ASSERT_EQ(run({"--index", "A:", "B:"}), kShellFound) << err;
  EXPECT_EQ(err, "") << "quiet when all went well";
  EXPECT_EQ(volumes(), (std::vector<std::string>{"FOLDER1", "SHELF1", "SHELF2", "SHELF3"}));

  ASSERT_NO_FATAL_FAILURE(comment("A.TXT", "SHELF2", "kept across runs"));
  folder.write("docs/new.txt", "n");
  mount_shelf();  // the shelf back in the drive
  // Again, in the other edition: the same database.
  ASSERT_EQ(run({"--index", "b", "A", "--extended"}), kShellFound) << err;
  EXPECT_EQ(volumes(), (std::vector<std::string>{"FOLDER1", "SHELF1", "SHELF2", "SHELF3"}))
      << "replaced, not added";
  ASSERT_EQ(run({"--search", "kept across"}), kShellFound) << err;
  EXPECT_TRUE(contains(out, "A        TXT")) << out;
  EXPECT_TRUE(contains(out, "SHELF2")) << out;
  ASSERT_EQ(run({"--find", "NEW.TXT"}), kShellFound) << "the folder was read again";
  EXPECT_TRUE(home.read("DIRVAULT.BAK").size() > 0) << "saved as the full screen saves";
}

// Each disk that is not indexed is said, naming it, and the others are
// indexed: disks without a label, a disk that cannot be read, a drive that
// is not there.
TEST_F(ShellIndexTest, DisksNotIndexedAreSaidAndTheOthersIndexed) {
  TempDir bare1, bare2;
  bare1.write("x.txt", "x");
  bare2.write("y.txt", "y");
  const std::string junk = (shelf.path() / "junk.img").string();
  ASSERT_TRUE(test::write_bytes(junk, std::vector<uint8_t>(4096, 0xE5)));
  struct Case {
    std::string shelf;  // the changer of A:
    std::vector<std::string> args;
    std::vector<std::string> disks;
    std::vector<std::string> said;  // on standard error
  };
  const std::string bare = bare1.path().string();
  const std::string place1 = "disk in A (2 of 3, " + bare + ")";
  const std::string place2 = "disk in D (" + bare2.path().string() + ")";
  const std::string no_label =
      ": the disk has no volume label (give it one, or name it with --label); not indexed\n";
  const Case cases[] = {
      {"bare",
       {"--index", "A:", "D:"},
       {"SHELF1", "SHELF3"},
       {"dirvault: " + place1 + no_label, "dirvault: " + place2 + no_label}},
      // --label names the first one without a label of its own only.
      {"bare",
       {"--index", "A:", "D:", "--label", "Spare"},
       {"SHELF1", "SHELF3", "Spare"},
       {"dirvault: " + place2 + no_label}},
      {"bare",
       {"--index", "A:", "Q:", "--label", "Spare"},
       {"SHELF1", "SHELF3", "Spare"},
       {"dirvault: disk in Q: no such drive; not indexed\n"}},
      {"junk",
       {"--index", "A:"},
       {"SHELF1", "SHELF3"},
       {"dirvault: disk in A (2 of 3): Unknown media type error reading disk; not indexed\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shelf + " " + c.args.back());
    std::filesystem::remove(home.path() / "DIRVAULT.DIR");
    mount('A', image(1) + "|" + (c.shelf == "bare" ? bare : junk) + "|" + image(3));
    mount('D', bare2.path().string());
    EXPECT_EQ(run(c.args), kShellNothing);
    std::string rest = err;
    for (const std::string& s : c.said) {
      EXPECT_TRUE(contains(rest, s)) << err;
      if (size_t at = rest.find(s); at != std::string::npos) rest.erase(at, s.size());
    }
    EXPECT_EQ(rest, "") << "nothing else said";
    EXPECT_EQ(volumes(), c.disks);
  }
}

TEST_F(ShellIndexTest, UsageAndUnreadableDatabaseDoNothing) {
  mount_shelf();
  const std::vector<std::string> usage[] = {{"--index"},
                                            {"--index", "A:", "--csv"},
                                            {"--index", "AB:"},
                                            {"--index", "A:", "--label", "TWELVE CHARS"},
                                            {"--volumes", "--label", "X"}};
  for (const auto& args : usage) EXPECT_EQ(run(args), kShellError) << args.back();
  home.write("DIRVAULT.DIR", "not a database\n");
  EXPECT_EQ(run({"--index", "A:"}), kShellError);
  EXPECT_TRUE(contains(err, "is not a DIRVAULT database")) << err;
  EXPECT_EQ(home.read("DIRVAULT.DIR"), "not a database\n");
}

TEST_F(ShellIndexTest, AFullCatalogueEndsTheRunWithTheDiskAsFarAsItFitted) {
  home.write("DIRVAULT.CNF", test::config_file_with([](Context& c) { c.set.limit_files = 6; }));
  mount_shelf();
  EXPECT_EQ(run({"--index", "A:"}), kShellNothing);
  EXPECT_TRUE(contains(err, "dirvault: Reached limit of 6 files")) << err;
  EXPECT_TRUE(contains(err,
                       "dirvault: disk in A (2 of 3): the catalogue is full: recorded as far as it "
                       "fitted, not whole\n"))
      << err;
  EXPECT_EQ(volumes(), (std::vector<std::string>{"SHELF1", "SHELF2"})) << "saved as it stands";
}

TEST_F(ShellIndexTest, ProgressLineOnlyOnATerminal) {
  for (bool tty : {false, true}) {
    SCOPED_TRACE(tty);
    terminal = tty;
    mount_shelf();
    ASSERT_EQ(run({"--index", "A:", "B:"}), kShellFound) << err;
    if (!tty) {
      EXPECT_EQ(err, "");
      continue;
    }
    // One line rewritten in place, ended when the run is over.
    EXPECT_TRUE(contains(err, "\r1 disk, ")) << err;
    EXPECT_TRUE(contains(err, "\r4 disks, 8 directories, 8 files, 0 archives\033[K\n")) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

TEST_F(ShellIndexTest, EndingSignalLeavesTheDatabaseAsItWas) {
  mount_shelf();
  ASSERT_EQ(run({"--index", "B:"}), kShellFound) << err;
  const std::string before = home.read("DIRVAULT.DIR");
  // The signal arrives while the second disk is read.
  terminal = true;
  bool sent = false;
  on_stderr = [&](std::string_view s) {
    if (!sent && contains(std::string(s), "1 disk,")) {
      sent = true;
      std::raise(SIGTERM);
    }
  };
  mount_shelf();
  EXPECT_EQ(run({"--index", "A:", "B:"}), kShellNothing);
  EXPECT_TRUE(sent);
  EXPECT_EQ(home.read("DIRVAULT.DIR"), before);
  EXPECT_TRUE(contains(err, "dirvault: stopped by SIGTERM: the database is left as it was")) << err;
  // The disk read whole before the signal is in the rescue file.
  EXPECT_TRUE(contains(err, "dirvault: unsaved data written to C:\\DIRVAULT.SAV")) << err;
  on_stderr = nullptr;
  EXPECT_EQ(run({"--volumes", "--db", "C:\\DIRVAULT.SAV"}), kShellFound) << err;
  EXPECT_TRUE(contains(out, "SHELF1")) << out;
  EXPECT_FALSE(contains(out, "SHELF2")) << out;
  // Signals are the default ones again.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace dv
