// Directory search over real temporary trees: order, attributes (including
// the Samba/Wine extended attribute), DOS attribute selection, wildcards,
// clamped dates, big sizes, links and odd files, unreadable directories.
#include "platform/dirsearch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/hostvol.h"
#include "tests/support/harness.h"

namespace dv::platform {
namespace {

constexpr uint8_t kAll = kAttrHidden | kAttrSystem | kAttrDirectory;

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drives.mount('A', dir.path().string())); }

  // Every entry a search gives, in order.
  std::vector<FindData> list(std::string_view pattern, uint8_t attr = kAll, int* rc_out = nullptr) {
    std::vector<FindData> out;
    FindData d;
    int rc = find_first(drives, pattern, attr, d);
    if (rc_out) *rc_out = rc;
    while (rc == kOk) {
      out.push_back(d);
      rc = find_next(drives, d);
    }
    return out;
  }
  std::string names(std::string_view pattern, uint8_t attr = kAll) {
    std::string s;
    for (const auto& d : list(pattern, attr)) s += (s.empty() ? "" : " ") + d.name;
    return s;
  }
  const FindData* entry(std::string_view pattern, std::string_view name) {
    static FindData found;
    for (auto& d : list(pattern))
      if (d.name == name) return &(found = d);
    return nullptr;
  }
  void set_mtime(const std::string& rel, int year, int month, int day, int hour, int min, int sec) {
    test::set_mtime(dir.path() / rel, year, month, day, hour, min, sec);
  }

  test::TempDir dir;
  Drives drives;
};

TEST_F(DirSearchTest, OrderDotsAndSelectionByAttribute) {
  dir.write("b.txt", "bb");
  dir.write("A.TXT", "a");
  dir.write("Zeta", "");
  dir.write(".hidden", "");
  dir.mkdir("sub");
  dir.write("sub/inner.c", "x");
  dir.write(".dvxlabel", "LABEL\n");

  // Byte order of host names: "." < "A" < "Z" < "b" < "s". No dots in the
  // root, and the label file is never found.
  EXPECT_EQ(names("A:\\*.*"), "HIDDEN~1 A.TXT ZETA B.TXT SUB");
  EXPECT_EQ(names("A:\\*.*", 0), "A.TXT ZETA B.TXT");
  EXPECT_EQ(names("A:\\*.*", kAttrHidden), "HIDDEN~1 A.TXT ZETA B.TXT");
  EXPECT_EQ(names("A:\\*.*", kAttrDirectory), "A.TXT ZETA B.TXT SUB");
  EXPECT_EQ(names("A:\\SUB\\*.*"), ". .. INNER.C");
  EXPECT_EQ(names("A:\\SUB\\*.*", 0), "INNER.C");
  EXPECT_EQ(names("a:/sub/"), "");

  int rc = 0;
  list("A:\\NONE\\*.*", kAll, &rc);
  EXPECT_EQ(rc, kPathNotFound);
  list("A:\\A.TXT\\*.*", kAll, &rc);
  EXPECT_EQ(rc, kPathNotFound);
  list("A:\\*.XYZ", kAll, &rc);
  EXPECT_EQ(rc, kNoMoreFiles);
  list("Q:\\*.*", kAll, &rc);
  EXPECT_EQ(rc, kInvalidDrive);

  const FindData* b = entry("A:\\*.*", "B.TXT");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, 2u);
  EXPECT_EQ(b->host_path(), (dir.path() / "b.txt").string());
}

TEST_F(DirSearchTest, WildcardsMatchTheShortNameDosStyle) {
  for (const char* n : {"README", "README.TXT", "READ.ME", "R.C", "RX.TXT", "long name.text"})
    dir.write(n, "");
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"*.*", "R.C READ.ME README README.TXT RX.TXT LONGNA~1.TEX"},
      {"*", "README"},
      {"*.", "README"},
      {"R?.*", "R.C RX.TXT"},
      {"READ*.*", "READ.ME README README.TXT"},
      {"*.TXT", "README.TXT RX.TXT"},
      {"readme.txt", "README.TXT"},
      {"LONGNA~1.TE?", "LONGNA~1.TEX"},
      {"???.*", "R.C RX.TXT"},
      {"*.T*", "README.TXT RX.TXT LONGNA~1.TEX"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(std::string("A:\\") + c.pattern, 0), c.found) << c.pattern;
}

TEST_F(DirSearchTest, Attributes) {
  dir.write("plain.txt", "");
  dir.write("locked.txt", "");
  dir.write(".profile", "");
  dir.mkdir("folder");
  chmod((dir.path() / "locked.txt").c_str(), 0444);
  struct Case {
    const char* name;
    uint8_t attr;
  } cases[] = {
      {"PLAIN.TXT", kAttrArchive},
      {"LOCKED.TXT", kAttrArchive | kAttrReadOnly},
      {"PROFIL~1", kAttrArchive | kAttrHidden},
      {"FOLDER", kAttrDirectory},
  };
  for (const auto& c : cases) {
    const FindData* d = entry("A:\\*.*", c.name);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->attr, c.attr) << c.name;
  }
}

TEST_F(DirSearchTest, DosAttribExtendedAttribute) {
  struct Case {
    const char* name;
    std::string value;
    uint8_t attr;
  } cases[] = {
      {"sys.bin", std::string("0x6"), kAttrHidden | kAttrSystem},
      {"nul.bin", std::string("0x24\0", 5), kAttrSystem | kAttrArchive},
      {".shown", std::string("0x20"), kAttrArchive},  // hidden comes from the attribute
      {"junk.bin", std::string("hello"), kAttrArchive},
  };
  for (const auto& c : cases) {
    dir.write(c.name, "");
    std::string p = (dir.path() / c.name).string();
    if (setxattr(p.c_str(), "user.DOSATTRIB", c.value.data(), c.value.size(), 0) != 0)
      GTEST_SKIP() << "the temporary file system refuses user extended attributes";
  }
  std::vector<FindData> all = list("A:\\*.*");
  ASSERT_EQ(all.size(), 4u);
  // Byte order: ".shown", "junk.bin", "nul.bin", "sys.bin".
  const uint8_t expect[] = {cases[2].attr, cases[3].attr, cases[1].attr, cases[0].attr};
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].attr, expect[i]) << all[i].name;
  // A system file is found only when the search asks for system files.
  EXPECT_EQ(names("A:\\S*.*", kAttrHidden), "SHOWN~1");
  EXPECT_EQ(names("A:\\S*.*", kAttrHidden | kAttrSystem), "SHOWN~1 SYS.BIN");
}

TEST_F(DirSearchTest, DatesAreLocalAndClamped) {
  dir.write("mid.txt", "");
  dir.write("old.txt", "");
  dir.write("new.txt", "");
  set_mtime("mid.txt", 1994, 6, 15, 13, 45, 31);
  set_mtime("old.txt", 1975, 3, 1, 10, 0, 0);
  set_mtime("new.txt", 2110, 3, 1, 10, 0, 0);
  struct Case {
    const char* name;
    uint16_t date, time;
  } cases[] = {
      {"MID.TXT", pack_dos_date(1994, 6, 15), pack_dos_time(13, 45, 30)},
      {"OLD.TXT", pack_dos_date(1980, 1, 1), 0},
      {"NEW.TXT", pack_dos_date(2107, 12, 31), pack_dos_time(23, 59, 58)},
  };
  for (const auto& c : cases) {
    const FindData* d = entry("A:\\*.*", c.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->date, c.date) << c.name;
    EXPECT_EQ(d->time, c.time) << c.name;
  }
}

TEST_F(DirSearchTest, HugeFileSizeSaturates) {
  dir.write("huge.bin", "");
  ASSERT_EQ(truncate((dir.path() / "huge.bin").c_str(), 5LL << 30), 0);
  const FindData* d = entry("A:\\*.*", "HUGE.BIN");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->size, 0xFFFFFFFFu);
}

TEST_F(DirSearchTest, LinksAreFilesAndOddFilesAreNotFound) {
  test::TempDir outside;
  outside.write("secret/s.txt", "s");
  dir.write("target.txt", "0123456789");
  dir.mkdir("inside");
  std::string out_dir = (outside.path() / "secret").string();
  ASSERT_EQ(symlink(out_dir.c_str(), (dir.path() / "escape").c_str()), 0);
  ASSERT_EQ(symlink("inside", (dir.path() / "lnkdir").c_str()), 0);
  ASSERT_EQ(symlink("target.txt", (dir.path() / "lnkfile").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0644), 0);

  EXPECT_EQ(names("A:\\*.*"), "ESCAPE INSIDE LNKDIR LNKFILE TARGET.TXT");
  const FindData* e = entry("A:\\*.*", "ESCAPE");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->attr, kAttrArchive);
  EXPECT_EQ(e->size, out_dir.size());  // the link's own size
  EXPECT_EQ(entry("A:\\*.*", "LNKDIR")->attr, kAttrArchive);

  // A link out of the drive is never followed; one inside may be.
  int rc = 0;
  list("A:\\ESCAPE\\*.*", kAll, &rc);
  EXPECT_EQ(rc, kPathNotFound);
  std::string host;
  EXPECT_EQ(drives.resolve("A:\\ESCAPE\\S.TXT", host), kPathNotFound);
  EXPECT_EQ(drives.resolve("A:\\ESCAPE", host), kFileNotFound);
  EXPECT_EQ(drives.resolve("A:\\LNKFILE", host), kOk);
}

TEST_F(DirSearchTest, ChangesToASettledDirectoryAreSeen) {
  // A directory untouched for long may be answered from memory; any change
  // to it must still show at once.
  dir.write("old/first.txt", "");
  set_mtime("old", 2001, 1, 1, 0, 0, 0);
  EXPECT_EQ(names("A:\\OLD\\*.*", 0), "FIRST.TXT");
  dir.write("old/second.txt", "");
  EXPECT_EQ(names("A:\\OLD\\*.*", 0), "FIRST.TXT SECOND.TXT");
  std::filesystem::rename(dir.path() / "old/first.txt", dir.path() / "old/renamed.txt");
  EXPECT_EQ(names("A:\\OLD\\*.*", 0), "RENAMED.TXT SECOND.TXT");
  std::string host;
  EXPECT_EQ(drives.resolve("A:\\OLD\\FIRST.TXT", host), kFileNotFound);
  EXPECT_EQ(drives.resolve("A:\\OLD\\RENAMED.TXT", host), kOk);
}

TEST_F(DirSearchTest, ListingCacheDropsTheLeastRecentlyUsed) {
  // Three settled directories in a cache of two. A file slipped into each
  // with the directory's time put back is seen only where the listing had
  // to be read again: in the one least recently used.
  DirCache cache(2);
  int fds[3];
  for (int i = 0; i < 3; ++i) {
    std::string d = "d" + std::to_string(i);
    dir.write(d + "/old.txt", "");
    set_mtime(d, 2001, 1, 1, 0, 0, 0);
    fds[i] = open((dir.path() / d).c_str(), O_RDONLY | O_DIRECTORY);
  }
  std::shared_ptr<const std::vector<DirEntry>> got;
  for (int i : {0, 1, 0, 2}) ASSERT_EQ(cache.list(fds[i], got, false), 0);  // d1 is dropped
  EXPECT_EQ(cache.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    std::string d = "d" + std::to_string(i);
    dir.write(d + "/new.txt", "");
    set_mtime(d, 2001, 1, 1, 0, 0, 0);
  }
  // Looked at in an order that keeps the cache as it was until d1.
  const size_t expect[] = {1, 2, 1};
  for (int i : {0, 2, 1}) {
    ASSERT_EQ(cache.list(fds[i], got, false), 0);
    EXPECT_EQ(got->size(), expect[i]) << "d" << i;
    close(fds[i]);
  }
}

TEST_F(DirSearchTest, UnreadableDirectoryIsEmpty) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  dir.write("locked/file.txt", "x");
  chmod((dir.path() / "locked").c_str(), 0311);
  EXPECT_EQ(names("A:\\LOCKED\\*.*", 0), "");
  EXPECT_EQ(drives.crit_error, kCritNone);
  // The names can still be reached when known.
  std::string host;
  EXPECT_EQ(drives.resolve("A:\\LOCKED\\file.txt", host), kOk);
}

}  // namespace
}  // namespace dv::platform
