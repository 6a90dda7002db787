// Files through the drive table: text-mode conversion both ways, buffered
// binary I/O with seeks, a full disk found at close, write-protected drives,
// and delete/rename/exists.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "tests/support/harness.h"

namespace dv::platform {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.set_faults(&faults);
    ASSERT_TRUE(drives.mount('A', dir.path().string()));
  }

  std::string read_all(std::string_view dos_path, bool text) {
    DosFile f;
    EXPECT_EQ(f.open(drives, dos_path, OpenMode::kRead, text), kOk);
    std::string out;
    char buf[7];  // small, so reads cross line ends and buffer ends
    size_t got = 0;
    while (f.read(buf, sizeof buf, got) == kOk && got > 0) out.append(buf, got);
    return out;
  }

  test::TempDir dir;
  FileFaults faults;
  Drives drives;
};

TEST_F(FilesTest, TextModeReadsLineEndsAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone\rcr\n", "lone\rcr\n"},
      {"end\r", "end\r"},
      {"a\r\nb\x1A"
       "after",
       "a\nb"},
      {"\x1A", ""},
      {"\r\r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    dir.write("T.TXT", c.bytes);
    EXPECT_EQ(read_all("A:\\T.TXT", true), c.text) << c.bytes;
    EXPECT_EQ(read_all("A:\\T.TXT", false), c.bytes);
  }
  // getc sees the same conversion, and -1 stays -1 after the end.
  dir.write("G.TXT", std::string("x\r\ny\x1Az"));
  DosFile f;
  ASSERT_EQ(f.open(drives, "a:\\g.txt", OpenMode::kRead, true), kOk);
  std::string got;
  for (int c; (c = f.getc()) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, "x\ny");
  EXPECT_EQ(f.getc(), -1);
  EXPECT_FALSE(f.error());
}

TEST_F(FilesTest, TextModeWritesCrLf) {
  DosFile f;
  ASSERT_EQ(f.open(drives, "A:\\OUT.TXT", OpenMode::kWrite, true), kOk);
  EXPECT_EQ(f.write("line 1\nline 2\n\n"), kOk);
  EXPECT_EQ(f.close(), kOk);
  EXPECT_EQ(dir.read("OUT.TXT"), "line 1\r\nline 2\r\n\r\n");
  ASSERT_EQ(f.open(drives, "A:\\OUT.TXT", OpenMode::kAppend, true), kOk);
  EXPECT_EQ(f.write("more\n"), kOk);
  EXPECT_EQ(f.close(), kOk);
  EXPECT_EQ(read_all("A:\\OUT.TXT", true), "line 1\nline 2\n\nmore\n");
}

TEST_F(FilesTest, BinaryStreamsAcrossBuffersWithSeeks) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7);
  DosFile f;
  ASSERT_EQ(f.open(drives, "A:\\BIG.BIN", OpenMode::kWrite), kOk);
  EXPECT_EQ(f.write(data.substr(0, 1000)), kOk);
  EXPECT_EQ(f.write(data.substr(1000)), kOk);
  EXPECT_EQ(f.size(), 200000);
  EXPECT_EQ(f.close(), kOk);
  EXPECT_EQ(dir.read("BIG.BIN"), data);

  // Read a little, then seek relative to where the caller is (not where the
  // read-ahead left the host position) and overwrite in place.
  ASSERT_EQ(f.open(drives, "A:\\BIG.BIN", OpenMode::kReadWrite), kOk);
  char buf[10];
  size_t got = 0;
  ASSERT_EQ(f.read(buf, 10, got), kOk);
  ASSERT_EQ(got, 10u);
  int64_t pos = -1;
  ASSERT_EQ(f.seek(5, SEEK_CUR, pos), kOk);
  EXPECT_EQ(pos, 15);
  EXPECT_EQ(f.getc(), static_cast<uint8_t>(data[15]));
  EXPECT_EQ(f.write("XY"), kOk);
  ASSERT_EQ(f.seek(-3, SEEK_END, pos), kOk);
  EXPECT_EQ(pos, 199997);
  EXPECT_EQ(f.close(), kOk);
  std::string expect = data;
  expect.replace(16, 2, "XY");
  EXPECT_EQ(dir.read("BIG.BIN"), expect);
}

TEST_F(FilesTest, BytesSeenInPlaceAndRoomFilledInPlace) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 23);
  dir.write("P.BIN", bytes);
  DosFile f;
  ASSERT_EQ(f.open(drives, "A:\\P.BIN", OpenMode::kReadWrite), kOk);
  f.set_buffer_size(100000);
  // A peek past the buffered bytes keeps what is left and reads on behind it.
  std::string head(99990, '\0');
  size_t got = 0, avail = 0;
  ASSERT_EQ(f.read(head.data(), head.size(), got), kOk);
  const uint8_t* p = f.peek(5000, avail);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(avail, 5000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 5000), bytes.substr(99990, 5000));
  f.consume(4000);
  int64_t pos = 0;
  ASSERT_EQ(f.seek(0, SEEK_CUR, pos), kOk);
  EXPECT_EQ(pos, 103990);
  // Near the end it shows what there is.
  ASSERT_EQ(f.seek(-10, SEEK_END, pos), kOk);
  p = f.peek(5000, avail);
  EXPECT_EQ(avail, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 10), bytes.substr(bytes.size() - 10));
  // Room reserved after reading is written where the reading stood.
  f.consume(4);
  uint8_t* room = f.reserve(3);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, "XYZ", 3);
  ASSERT_EQ(f.commit_write(3), kOk);
  ASSERT_EQ(f.close(), kOk);
  EXPECT_EQ(dir.read("P.BIN"),
            bytes.substr(0, bytes.size() - 6) + "XYZ" + bytes.substr(bytes.size() - 3));

  // A full disk refuses the room once the buffer it filled could not go out.
  faults.set_write_budget(10);
  ASSERT_EQ(f.open(drives, "A:\\FULL.DAT", OpenMode::kWrite), kOk);
  f.set_buffer_size(100);
  ASSERT_NE(f.reserve(100), nullptr);
  EXPECT_EQ(f.commit_write(100), kWriteFault);
  EXPECT_EQ(f.reserve(1), nullptr);
  EXPECT_EQ(f.close(), kWriteFault);
  faults.set_write_budget(-1);
}

TEST_F(FilesTest, FullDiskIsAWriteFault) {
  // Small writes stay in the buffer: the failure shows at close.
  faults.set_write_budget(10);
  DosFile f;
  ASSERT_EQ(f.open(drives, "A:\\FULL.DAT", OpenMode::kWrite), kOk);
  EXPECT_EQ(f.write("0123456789abcdef"), kOk);
  EXPECT_EQ(f.close(), kWriteFault);
  EXPECT_EQ(dir.read("FULL.DAT"), "0123456789");

  // A write large enough to flush fails at once, and every later one too.
  faults.set_write_budget(1000);
  ASSERT_EQ(f.open(drives, "A:\\FULL.DAT", OpenMode::kWrite), kOk);
  EXPECT_EQ(f.write(std::string(100000, 'x')), kWriteFault);
  EXPECT_TRUE(f.error());
  EXPECT_EQ(f.write("y"), kWriteFault);
  EXPECT_EQ(f.close(), kWriteFault);

  faults.set_write_budget(-1);
  ASSERT_EQ(f.open(drives, "A:\\FULL.DAT", OpenMode::kWrite), kOk);
  EXPECT_EQ(f.write("fine"), kOk);
  EXPECT_EQ(f.close(), kOk);
}

TEST_F(FilesTest, ALinkSwappedInAfterTheSearchLeadsNowhere) {
  // The name was checked by the search; by the time it is opened a link
  // out of the drive has taken its place. The open is made relative to the
  // directory already open, and the link is not followed out of it.
  test::TempDir outside;
  outside.write("secret.txt", "secret");
  dir.write("sub/a.zip", "zip");
  dir.write("inside.txt", "inside");
  FindData found, inner;
  ASSERT_EQ(find_first(drives, "A:\\*.*", 0, found), kOk);
  ASSERT_EQ(found.name, "INSIDE.TXT");
  ASSERT_EQ(find_first(drives, "A:\\SUB\\*.*", 0, inner), kOk);
  std::filesystem::remove(dir.path() / "sub/a.zip");
  ASSERT_EQ(symlink((outside.path() / "secret.txt").c_str(), (dir.path() / "sub/a.zip").c_str()),
            0);
  DosFile f;
  EXPECT_NE(f.open_found(drives, inner), kOk);
  EXPECT_FALSE(f.is_open());
  // A link that stays inside the drive may still be followed.
  std::filesystem::remove(dir.path() / "sub/a.zip");
  ASSERT_EQ(symlink("../inside.txt", (dir.path() / "sub/a.zip").c_str()), 0);
  ASSERT_EQ(f.open_found(drives, inner), kOk);
  char buf[16];
  size_t got = 0;
  ASSERT_EQ(f.read(buf, sizeof buf, got), kOk);
  EXPECT_EQ(std::string(buf, got), "inside");
  EXPECT_EQ(drives.crit_error, kCritNone);
}

TEST_F(FilesTest, OpenErrors) {
  dir.mkdir("SUB");
  ASSERT_EQ(mkfifo((dir.path() / "PIPE.ZIP").c_str(), 0600), 0);  // never waited on
  struct Case {
    const char* path;
    OpenMode mode;
    int rc;
  } cases[] = {
      {"A:\\MISSING.TXT", OpenMode::kRead, kFileNotFound},
      {"A:\\NODIR\\X.TXT", OpenMode::kWrite, kPathNotFound},
      {"A:\\SUB", OpenMode::kRead, kAccessDenied},
      {"A:\\SUB", OpenMode::kWrite, kAccessDenied},
      {"A:\\PIPE.ZIP", OpenMode::kRead, kAccessDenied},
      {"A:\\PIPE.ZIP", OpenMode::kWrite, kAccessDenied},
      {"A:\\*.TXT", OpenMode::kWrite, kAccessDenied},
      {"Q:\\X.TXT", OpenMode::kRead, kInvalidDrive},
  };
  for (const auto& c : cases) {
    DosFile f;
    EXPECT_EQ(f.open(drives, c.path, c.mode), c.rc) << c.path;
    EXPECT_FALSE(f.is_open());
  }
  EXPECT_EQ(drives.crit_error, kCritNone);
}

TEST_F(FilesTest, WriteProtectedDriveRefusesChanges) {
  dir.write("KEEP.TXT", "keep");
  drives.set_read_only('A', true);
  DosFile f;
  EXPECT_EQ(f.open(drives, "A:\\NEW.TXT", OpenMode::kWrite), kAccessDenied);
  EXPECT_EQ(drives.crit_error, kCritWriteProtect);
  drives.crit_error = 0;
  EXPECT_EQ(f.open(drives, "A:\\KEEP.TXT", OpenMode::kReadWrite), kAccessDenied);
  EXPECT_EQ(dos_delete(drives, "A:\\KEEP.TXT"), kAccessDenied);
  EXPECT_EQ(dos_rename(drives, "A:\\KEEP.TXT", "A:\\OTHER.TXT"), kAccessDenied);
  EXPECT_EQ(drives.crit_error, kCritWriteProtect);
  // Reading is fine.
  EXPECT_EQ(read_all("A:\\KEEP.TXT", false), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.TXT"));
}

TEST_F(FilesTest, DeleteRenameExists) {
  dir.write("old name.txt", "x");
  dir.write("TAKEN.TXT", "y");
  EXPECT_TRUE(dos_exists(drives, "A:\\OLDNAM~1.TXT"));
  EXPECT_TRUE(dos_exists(drives, "a:/old name.txt"));
  EXPECT_FALSE(dos_exists(drives, "A:\\NOPE"));
  EXPECT_EQ(dos_rename(drives, "A:\\OLDNAM~1.TXT", "A:\\TAKEN.TXT"), kAccessDenied);
  EXPECT_EQ(dos_rename(drives, "A:\\OLDNAM~1.TXT", "B:\\X.TXT"), kNotSameDevice);
  EXPECT_EQ(dos_rename(drives, "A:\\OLDNAM~1.TXT", "A:\\NEW.TXT"), kOk);
  EXPECT_EQ(dir.read("NEW.TXT"), "x");
  EXPECT_EQ(dos_delete(drives, "A:\\new.txt"), kOk);
  EXPECT_EQ(dos_delete(drives, "A:\\NEW.TXT"), kFileNotFound);
  dir.mkdir("D");
  EXPECT_EQ(dos_delete(drives, "A:\\D"), kAccessDenied);
}

TEST_F(FilesTest, ReplaceSwapsTheNewFileInOverTheOld) {
  dir.write("NEW.TMP", "new");
  dir.write("DB.DIR", "old");
  EXPECT_EQ(dos_replace(drives, "A:\\NEW.TMP", "A:\\db.dir"), kOk);
  EXPECT_EQ(dir.read("DB.DIR"), "new");
  EXPECT_FALSE(dos_exists(drives, "A:\\NEW.TMP"));
  dir.write("NEW.TMP", "x");
  dir.mkdir("SUB");
  EXPECT_EQ(dos_replace(drives, "A:\\NEW.TMP", "A:\\SUB"), kAccessDenied);
  EXPECT_EQ(dos_replace(drives, "A:\\NEW.TMP", "A:\\FRESH.DIR"), kOk);
  EXPECT_EQ(dir.read("FRESH.DIR"), "x");
}

// New files made only where no file is, locked before anyone else may take
// them; a file is removed only while no other program holds it, and a lock
// is on the file that holds the name now.
TEST_F(FilesTest, ExclusiveLockedFiles) {
  DosFile f;
  std::unique_ptr<FileLock> lock;
  ASSERT_EQ(dos_create_locked(drives, "A:\\T.$$$", f, lock), kOk);
  ASSERT_NE(lock, nullptr);
  DosFile g;
  std::unique_ptr<FileLock> other;
  EXPECT_EQ(dos_create_locked(drives, "A:\\T.$$$", g, other), kAccessDenied);
  // The lock outlasts the file's handle.
  ASSERT_EQ(f.write("mine"), kOk);
  ASSERT_EQ(f.close(), kOk);
  EXPECT_EQ(dos_lock_name(drives, "A:\\T.$$$", other), kSharingViolation);
  EXPECT_EQ(dos_remove_unheld(drives, "A:\\T.$$$"), kSharingViolation);
  EXPECT_EQ(dir.read("T.$$$"), "mine");
  lock.reset();
  EXPECT_EQ(dos_lock_name(drives, "A:\\T.$$$", other), kOk);
  other.reset();
  EXPECT_EQ(dos_remove_unheld(drives, "A:\\T.$$$"), kOk);
  EXPECT_FALSE(dos_exists(drives, "A:\\T.$$$"));
  EXPECT_EQ(dos_lock_name(drives, "A:\\T.$$$", other), kFileNotFound);
  dir.mkdir("D");
  EXPECT_EQ(dos_remove_unheld(drives, "A:\\D"), kAccessDenied);
}

// The file a link names, as the drive names it; a link that leaves the
// drive or leads nowhere, and anything not a link, stay as they are.
TEST_F(FilesTest, ThroughALinkToItsFile) {
  test::TempDir outside;
  outside.write("FAR.DIR", "far");
  dir.write("SUB/a long name.dir", "x");
  dir.write("PLAIN.DIR", "p");
  std::filesystem::create_symlink("SUB/a long name.dir", dir.path() / "LINK.DIR");
  std::filesystem::create_symlink("LINK.DIR", dir.path() / "CHAIN.DIR");
  std::filesystem::create_symlink(outside.path() / "FAR.DIR", dir.path() / "OFF.DIR");
  std::filesystem::create_symlink("GONE.DIR", dir.path() / "DANGLE.DIR");
  const std::pair<const char*, const char*> cases[] = {
      {"A:\\LINK.DIR", "A:\\SUB\\ALONGN~1.DIR"},
      {"a:\\chain.dir", "A:\\SUB\\ALONGN~1.DIR"},
      {"A:\\OFF.DIR", "A:\\OFF.DIR"},
      {"A:\\DANGLE.DIR", "A:\\DANGLE.DIR"},
      {"A:\\PLAIN.DIR", "A:\\PLAIN.DIR"},
      {"A:\\NEW.DIR", "A:\\NEW.DIR"},
  };
  for (const auto& [given, file] : cases) EXPECT_EQ(dos_through_link(drives, given), file) << given;
}

}  // namespace
}  // namespace dv::platform
