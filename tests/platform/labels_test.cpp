// Volume labels of directory drives (the label file, its date, code page 437
// text, write protection, changers) and starting the command processor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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
      {"\xC3\x9C"
       "ber Labels Extra\r\n",
       "\x9A"
       "ber Labels",
       true},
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

// A wait for the command processor that the program's end stops: what
// must be done first runs while the shell still runs, then the shell gets
// a hang-up; one that ignores it is left to finish on its own.
TEST(Shell, StoppedWaitRunsTheRescueThenHangsUpTheShell) {
  test::TempDir t;
  // (Its output away from the test's, which it may outlive.)
  t.write("shell",
          "#!/bin/sh\nexec >/dev/null 2>&1\necho $$ > \"$PIDFILE\"\n"
          "if [ -n \"$IGNORE\" ]; then trap '' HUP; else trap 'echo hup > \"$PIDFILE.hup\"; exit "
          "0' HUP; fi\n"
          "sleep 3 & wait; wait\n");
  const std::string shell = (t.path() / "shell").string();
  chmod(shell.c_str(), 0755);
  for (bool ignores : {false, true}) {
    SCOPED_TRACE(ignores ? "ignores the hang-up" : "ends on the hang-up");
    const std::string pidfile = (t.path() / (ignores ? "p2" : "p1")).string();
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    // Stop once the shell is there.
    std::thread later([&] {
      for (int i = 0; i < 200 && !std::filesystem::exists(pidfile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ssize_t ignored = write(stop[1], "x", 1);
      (void)ignored;
    });
    bool alive_at_rescue = false;
    int rescues = 0;
    WaitStop ws;
    ws.fd = stop[0];
    ws.before_end = [&] {
      ++rescues;
      int pid = 0;
      std::ifstream(pidfile) >> pid;
      alive_at_rescue = pid > 0 && kill(pid, 0) == 0;
    };
    std::map<std::string, std::string> env = {{"PIDFILE", pidfile}};
    if (ignores) env["IGNORE"] = "1";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_program(shell, env, ws), kProgramStopped);
    later.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count(),
              2500);
    EXPECT_EQ(rescues, 1);
    EXPECT_TRUE(alive_at_rescue);
    EXPECT_EQ(std::filesystem::exists(pidfile + ".hup"), !ignores);
    close(stop[0]);
    close(stop[1]);
  }
}

}  // namespace
}  // namespace dv::platform
