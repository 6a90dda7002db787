// The drive table: DVXDRIVES parsing and its errors, path resolution inside
// a drive's root, changers, vanished directories and free space.
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/env.h"
#include "tests/support/harness.h"

namespace dv::platform {
namespace {

// Resolves symbolic links with realpath, so comparisons with a drive's root hold even where the
// temporary directory is itself reached through a link. A path that cannot be resolved gives an
// empty string.
std::string real(const std::filesystem::path& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? buf : "";
}

// Cuts text into its newline-ended lines, without the newlines. For "a\nb\n" start moves 0, 2, 4
// and ends at the size; text left after the last newline is not returned but fails the check
// below. An empty string gives no lines and passes.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(s.substr(start, nl - start));
  EXPECT_EQ(start, s.size()) << "every message ends its line";
  return out;
}

TEST(DrivesConfigure, DefaultsAndEntries) {
  test::TempDir a, d;
  Environment env;
  env.isolate();
  Drives drives;
  std::string errors;
  drives.configure(env, &errors);
  EXPECT_EQ(errors, "");
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(drives.root('C'), real(cwd));
  EXPECT_EQ(drives.root('Z'), "/");
  EXPECT_EQ(drives.current_drive(), 'C');
  EXPECT_EQ(drives.current_directory(), "C:\\");
  EXPECT_FALSE(drives.mounted('A'));

  // The same Drives object is configured a second time, so entries must replace the defaults: C
  // moves from the working directory to d, while Z, not named, keeps its root. The string also
  // holds a lower-case letter, a space after a semicolon and empty entries, none of which may give
  // an error.
  env.isolate({{"DVXDRIVES", "a=" + a.path().string() + "; C=" + d.path().string() + ";;"}});
  drives.configure(env, &errors);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(drives.root('A'), real(a.path()));
  EXPECT_EQ(drives.mount_of('A').kind, Mount::kDirectory);
  EXPECT_EQ(drives.root('C'), real(d.path()));
  EXPECT_EQ(drives.root('Z'), "/");
}

TEST(DrivesConfigure, EachBadEntryGivesOneLineAndLeavesItsLetterUnmounted) {
  test::TempDir t;
  t.mkdir("ok");
  // A fifo exists but is neither a directory nor a regular file, so it reaches a different message
  // from that of a missing path.
  ASSERT_EQ(mkfifo((t.path() / "pipe").c_str(), 0600), 0);
  const std::string base = t.path().string();
  struct Case {
    std::string entry;
    // 0 where the entry yields no drive letter, so there is no mount to check.
    char letter;
    std::string message;
  } cases[] = {
      {"junk", 0, "DVXDRIVES: \"junk\" is not LETTER=PATH"},
      {"1=/tmp", 0, "DVXDRIVES: \"1=/tmp\" is not LETTER=PATH"},
      {"Q=" + base + "/missing", 'Q',
       "DVXDRIVES: Q: " + base + "/missing: no such file or directory"},
      {"R=", 'R', "DVXDRIVES: R: no path given"},
      {"S=" + base + "/pipe", 'S',
       "DVXDRIVES: S: " + base + "/pipe: not a directory or a disk image"},
      {"T=" + base + "/*.none", 'T', "DVXDRIVES: T: " + base + "/*.none: nothing matches"},
      {"U=" + base + "/ok||" + base, 'U',
       "DVXDRIVES: U: " + base + "/ok||" + base + ": empty path in the list"},
      {"C=" + base + "/gone", 'C', "DVXDRIVES: C: " + base + "/gone: no such file or directory"},
  };
  // The good entry goes first and the bad ones follow in table order, so message i belongs to case
  // i. B must still be mounted at the end, which shows that bad entries do not spoil a good one.
  std::string spec = "B=" + base + "/ok";
  for (const auto& c : cases) spec += ";" + c.entry;
  Environment env;
  env.isolate({{"DVXDRIVES", spec}});
  Drives drives;
  std::string errors;
  drives.configure(env, &errors);
  std::vector<std::string> got = lines(errors);
  // Stops the test on a wrong count, since the loop below indexes cases by the position of the
  // message.
  ASSERT_EQ(got.size(), std::size(cases)) << errors;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], cases[i].message);
    // C is among these letters: a bad entry for it must leave it unmounted, not fall back to the
    // working directory it has by default.
    if (cases[i].letter) {
      EXPECT_FALSE(drives.mounted(cases[i].letter)) << cases[i].letter;
    }
  }
  EXPECT_EQ(drives.root('B'), real(t.path() / "ok"));
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Long Directory/inner file.txt", "x");
    dir.write("Long Directory/deeper/LEAF.DAT", "x");
    dir.write("top.txt", "x");
    ASSERT_TRUE(drives.mount('A', dir.path().string()));
    // Lets the case "top.txt", which names no drive, resolve on A.
    drives.set_current_drive('A');
    root = real(dir.path());
  }
  test::TempDir dir;
  Drives drives;
  std::string root;
};

TEST_F(ResolveTest, PathsResolveInsideTheRoot) {
  struct Case {
    const char* dos;
    bool create;
    int rc;
    // An empty string stands for the root itself, and nullptr marks a failure, after which host is
    // not compared.
    const char* host;  // relative to the root
  } cases[] = {
      {"A:\\", false, kOk, ""},
      {"A:", false, kOk, ""},
      {"A:\\TOP.TXT", false, kOk, "/top.txt"},
      {"top.txt", false, kOk, "/top.txt"},
      {"A:\\LONGDI~1\\INNERF~1.TXT", false, kOk, "/Long Directory/inner file.txt"},
      {"a:/longdi~1/innerf~1.txt", false, kOk, "/Long Directory/inner file.txt"},
      {"A:\\long directory\\INNER FILE.TXT", false, kOk, "/Long Directory/inner file.txt"},
      {"A:\\LONGDI~1\\DEEPER\\leaf.dat", false, kOk, "/Long Directory/deeper/LEAF.DAT"},
      {"A:\\..\\..\\TOP.TXT", false, kOk, "/top.txt"},
      {"A:\\LONGDI~1\\..\\..\\..\\TOP.TXT", false, kOk, "/top.txt"},
      {"A:\\.\\LONGDI~1\\.\\DEEPER\\..\\INNERF~1.TXT", false, kOk,
       "/Long Directory/inner file.txt"},
      {"A:\\..\\..\\..", false, kOk, ""},
      {"A:\\LONGDI~1\\New.Txt", true, kOk, "/Long Directory/New.Txt"},
      {"A:\\TOP.TXT", true, kOk, "/top.txt"},
      {"A:\\MISSING.TXT", false, kFileNotFound, nullptr},
      {"A:\\NODIR\\X.TXT", false, kPathNotFound, nullptr},
      {"A:\\NODIR\\X.TXT", true, kPathNotFound, nullptr},
      {"A:\\TOP.TXT\\X", false, kPathNotFound, nullptr},
      {"A:\\NEW?.TXT", true, kAccessDenied, nullptr},
      {"B:\\X", false, kInvalidDrive, nullptr},
      {"?:\\X", false, kInvalidDrive, nullptr},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that a success which never writes the result fails the comparison.
    std::string host = "unchanged";
    EXPECT_EQ(drives.resolve(c.dos, host, c.create), c.rc) << c.dos;
    if (c.host) {
      EXPECT_EQ(host, c.host[0] ? root + c.host : root) << c.dos;
    }
  }
  // Missing names and unmounted letters are plain return codes; none of the failures above may
  // raise a critical error.
  EXPECT_EQ(drives.crit_error, kCritNone);
}

TEST_F(ResolveTest, SymbolicLinksNeverLeadOutOfTheRoot) {
  test::TempDir outside;
  outside.write("secret.txt", "s");
  // The link's target is the parent of the drive's root. As a middle part of a path it gives
  // kPathNotFound, whereas the outside link that ends a path gives kFileNotFound.
  ASSERT_EQ(symlink("..", (dir.path() / "up").c_str()), 0);
  ASSERT_EQ(symlink((outside.path() / "secret.txt").c_str(), (dir.path() / "leak.txt").c_str()), 0);
  ASSERT_EQ(symlink((outside.path() / "new.txt").c_str(), (dir.path() / "dangle.txt").c_str()), 0);
  ASSERT_EQ(symlink("Long Directory", (dir.path() / "alias").c_str()), 0);
  std::string host;
  EXPECT_EQ(drives.resolve("A:\\UP\\TOP.TXT", host), kPathNotFound);
  EXPECT_EQ(drives.resolve("A:\\LEAK.TXT", host), kFileNotFound);
  // Creating through a dangling link would make a file outside the drive.
  EXPECT_EQ(drives.resolve("A:\\DANGLE.TXT", host, true), kAccessDenied);
  // A link whose target stays inside the root is followed, and short names work beneath it.
  EXPECT_EQ(drives.resolve("A:\\ALIAS\\INNERF~1.TXT", host), kOk);
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "new.txt"));
}

TEST(Changer, DisksInOrderThenNotReady) {
  test::TempDir t;
  // Made out of alphabetical order, so the a, b, c sequence expected of drive A must come from
  // sorting the wildcard's matches. Drive B's explicit list keeps the order given, with disk-b
  // first.
  for (const char* d : {"disk-c", "disk-a", "disk-b"})
    t.write(std::string(d) + "/" + d + ".txt", "x");
  Drives drives;
  std::string err;
  ASSERT_TRUE(drives.mount('A', t.path().string() + "/disk-?", &err)) << err;
  ASSERT_TRUE(drives.mount(
      'B', (t.path() / "disk-b").string() + "|" + (t.path() / "disk-a").string(), &err))
      << err;
  EXPECT_EQ(drives.mount_of('A').kind, Mount::kChanger);
  ASSERT_EQ(drives.mount_of('B').disks.size(), 2u);

  for (const char* expect : {"DISK-A.TXT", "DISK-B.TXT", "DISK-C.TXT"}) {
    FindData d;
    ASSERT_EQ(find_first(drives, "A:\\*.*", 0, d), kOk);
    EXPECT_EQ(d.name, expect);
    EXPECT_EQ(drives.crit_error, kCritNone);
    // Moves on to the next disk; the third eject leaves the drive with none, which the searches
    // after the loop rely on.
    drives.eject('A');
  }
  FindData d;
  EXPECT_EQ(find_first(drives, "A:\\*.*", 0, d), kFail);
  EXPECT_EQ(drives.crit_error, kCritNotReady);
  // Cleared by hand so that the next check proves disk_free raises the error itself.
  drives.crit_error = 0;
  // Drive numbers count from 1 for A, and 0xFFFF sectors per cluster signals failure.
  EXPECT_EQ(drives.disk_free(1).sectors_per_cluster, 0xFFFF);
  EXPECT_EQ(drives.crit_error, kCritNotReady);
  drives.eject('A');  // stays empty
  EXPECT_EQ(drives.root('A'), "");

  // B still shows its first disk, since ejecting from A does not move B's position.
  ASSERT_EQ(find_first(drives, "B:\\*.*", 0, d), kOk);
  EXPECT_EQ(d.name, "DISK-B.TXT");
}

TEST(Drives, VanishedDirectoryIsNotReady) {
  // Held by pointer so that the directory can be destroyed while the drive is still mounted on it.
  auto t = std::make_unique<test::TempDir>();
  Drives drives;
  ASSERT_TRUE(drives.mount('D', t->path().string()));
  t.reset();
  std::string host;
  // A lost root gives kFail with a critical error, unlike a missing directory below a live root,
  // which gives kPathNotFound.
  EXPECT_EQ(drives.resolve("D:\\X.TXT", host), kFail);
  EXPECT_EQ(drives.crit_error, kCritNotReady);
}

TEST(Drives, FreeSpaceFromStatvfs) {
  test::TempDir t;
  Drives drives;
  ASSERT_TRUE(drives.mount('A', t.path().string()));
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(t.path().c_str(), &vfs), 0);
  DiskFree f = drives.disk_free(1);
  ASSERT_EQ(f.bytes_per_sector, 512);
  // Must hold before going on, because the cluster size computed from it is a divisor below.
  ASSERT_GT(f.sectors_per_cluster, 0);
  const uint64_t cluster = uint64_t{f.sectors_per_cluster} * f.bytes_per_sector;
  // Clusters of the whole figure (a count the 32 bits can hold); the byte
  // counts made of them are clamped where a disk record stores them.
  auto expect = [&](uint64_t blocks) {
    // Multiplies before dividing, so only the final result is rounded down. With 4096-byte
    // fragments and 32768-byte clusters, 1000 blocks are 4096000 bytes, or 125 clusters.
    return std::min<uint64_t>(blocks * vfs.f_frsize / cluster, 0xFFFFFFFFu);
  };
  EXPECT_EQ(f.total_clusters, expect(vfs.f_blocks));
  // Free space moves as other programs write: allow a little slack.
  EXPECT_NEAR(static_cast<double>(f.free_clusters), static_cast<double>(expect(vfs.f_bavail)),
              4096.0);
  EXPECT_LE(f.free_clusters, f.total_clusters);

  EXPECT_EQ(drives.disk_free(2).sectors_per_cluster, 0xFFFF);
  drives.set_current_drive('A');
  // Drive 0 means the current drive, hence the switch to A first. Total clusters are compared
  // because free space may change between the two calls.
  EXPECT_EQ(drives.disk_free(0).total_clusters, f.total_clusters);
}

}  // namespace
}  // namespace dv::platform
