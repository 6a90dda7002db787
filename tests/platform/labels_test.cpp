// Volume labels of directory drives (the label file, its date, code page 437
// text, write protection, changers) and starting the command processor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace dv::platform {
namespace {

class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.set_faults(&faults);
    ASSERT_TRUE(drives.mount('A', dir.path().string()));
  }
  test::TempDir dir;
  FileFaults faults;
  Drives drives;
};

TEST_F(LabelsTest, WrittenLabelReadsBackWithItsDate) {
  VolumeLabel l;
  ASSERT_EQ(drives.read_volume_label('A', l), kOk);
  EXPECT_FALSE(l.present);

  const uint16_t date = pack_dos_date(1993, 4, 5), time = pack_dos_time(6, 7, 8);
  ASSERT_EQ(drives.write_volume_label('A', "BACKUP DISK 1", date, time), kOk);
  EXPECT_EQ(dir.read(".dvxlabel"), "BACKUP DISK\n");
  ASSERT_EQ(drives.read_volume_label('A', l), kOk);
  EXPECT_TRUE(l.present);
  EXPECT_EQ(l.name, "BACKUP DISK");
  EXPECT_EQ(l.date, date);
  EXPECT_EQ(l.time, time);

  // Trailing blanks of the padded form are not stored; an empty name
  // removes the label.
  ASSERT_EQ(drives.write_volume_label('A', "WORK       ", 0, 0), kOk);
  EXPECT_EQ(dir.read(".dvxlabel"), "WORK\n");
  ASSERT_EQ(drives.write_volume_label('A', "", 0, 0), kOk);
  ASSERT_EQ(drives.read_volume_label('A', l), kOk);
  EXPECT_FALSE(l.present);
}

TEST_F(LabelsTest, LabelFileTextIsCutAndConverted) {
  struct Case {
    std::string file, name;
    bool present;
  } cases[] = {
      {"short\nsecond line\n", "short", true},
      {"\xC3\x9C" "ber Labels Extra\r\n", "\x9A" "ber Labels", true},
      {"\xE6\x97\xA5 disk", "? disk", true},
      {"\n", "", false},
      {"", "", false},
      // Control bytes (a terminal's escape sequences) are no label text.
      {"\x1b[2JWI\tPE\x7f\x01 DISK 12345", "[2JWIPE DIS", true},
      {"\x1b\x07\n", "", false},
  };
  for (const auto& c : cases) {
    dir.write(".dvxlabel", c.file);
    VolumeLabel l;
    ASSERT_EQ(drives.read_volume_label('A', l), kOk);
    EXPECT_EQ(l.present, c.present) << c.file;
    EXPECT_EQ(l.name, c.name) << c.file;
  }
}

// A label name that is a link off the drive or a pipe is no label: reading
// neither follows the link nor waits on the pipe, and writing replaces it
// without touching what the link points at.
TEST_F(LabelsTest, LinkOrPipeUnderTheLabelNameIsReplaced) {
  test::TempDir outside;
  outside.write("secret", "SECRET\n");
  const auto label_file = dir.path() / ".dvxlabel";
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "link");
    std::filesystem::remove(label_file);
    if (pipe)
      ASSERT_EQ(mkfifo(label_file.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink(outside.path() / "secret", label_file);
    VolumeLabel l;
    ASSERT_EQ(drives.read_volume_label('A', l), kOk);
    EXPECT_FALSE(l.present) << l.name;
    ASSERT_EQ(drives.write_volume_label('A', "MINE", 0, 0), kOk);
    EXPECT_EQ(dir.read(".dvxlabel"), "MINE\n");
    EXPECT_EQ(outside.read("secret"), "SECRET\n");
  }
}

TEST_F(LabelsTest, RefusedWhereTheDiskCannotTakeIt) {
  drives.set_read_only('A', true);
  EXPECT_EQ(drives.write_volume_label('A', "NOPE", 0, 0), kAccessDenied);
  EXPECT_EQ(drives.crit_error, kCritWriteProtect);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".dvxlabel"));

  VolumeLabel l;
  EXPECT_EQ(drives.read_volume_label('Q', l), kInvalidDrive);
  ASSERT_TRUE(drives.mount('B', dir.path().string() + "|" + dir.path().string()));
  drives.eject('B');
  drives.eject('B');
  drives.crit_error = 0;
  EXPECT_EQ(drives.read_volume_label('B', l), kFail);
  EXPECT_EQ(drives.crit_error, kCritNotReady);

  faults.set_write_budget(2);
  drives.set_read_only('A', false);
  EXPECT_EQ(drives.write_volume_label('A', "FULLDISK", 0, 0), kWriteFault);
  faults.set_write_budget(-1);
}

TEST(HostLabel, MountPointWithoutLabelFileUsesTheFileSystemLabel) {
  // Whatever the host's root file system is called, it comes in upper case
  // and within 11 characters; a plain directory has no such fallback.
  Drives drives;
  ASSERT_TRUE(drives.mount('Z', "/"));
  VolumeLabel l;
  ASSERT_EQ(drives.read_volume_label('Z', l), kOk);
  if (l.present) {
    EXPECT_LE(l.name.size(), 11u);
    for (char c : l.name) EXPECT_FALSE(c >= 'a' && c <= 'z') << l.name;
    EXPECT_EQ(l.date, 0);
  }
  test::TempDir t;
  ASSERT_TRUE(drives.mount('A', t.path().string()));
  ASSERT_EQ(drives.read_volume_label('A', l), kOk);
  EXPECT_FALSE(l.present);
}

TEST(Shell, RunsTheProgramWithTheGivenEnvironment) {
  test::TempDir t;
  t.write("prog", "#!/bin/sh\n[ -z \"$HOME_LEAK\" ] || exit 99\nexit \"$CODE\"\n");
  std::string prog = (t.path() / "prog").string();
  chmod(prog.c_str(), 0755);
  setenv("HOME_LEAK", "1", 1);  // not in the environment given: not seen
  EXPECT_EQ(run_program(prog, {{"CODE", "7"}}), 7);
  unsetenv("HOME_LEAK");
  EXPECT_EQ(run_program("prog", {{"CODE", "3"}, {"PATH", t.path().string()}}), 3);
  // No shell in between: the name is the program, not a command line.
  EXPECT_EQ(run_program(prog + " ; exit 5", {{"CODE", "0"}}), -1);
  EXPECT_EQ(run_program((t.path() / "missing").string(), {}), -1);
  EXPECT_EQ(run_program("", {}), -1);
}

}  // namespace
}  // namespace dv::platform
