// dvxsplit: the unmarked disks to the first output and the marked to the
// second, each renumbered to stand alone (disk, subdirectory and archive
// indices), counts patched; marks kept through re-sorting; aborts, bad
// inputs and a full disk leave no output.
#include "tools/dvxsplit/dvxsplit.h"

#include "tests/tools/bigdb.h"
#include "tests/tools/tool_test.h"
#include "tools/tool.h"

namespace dv::test {
namespace {

constexpr int kDown = 0x5000;

// ALPHA, BRAVO and CHARLIE with subdirectories, .ID entries, an archive and
// its member; DELTA without any file.
DbBytes input(bool large, const std::string& version = "5.22") {
  DbBytes b(large);
  b.header(4, 5, 8, version);
  b.disk("ALPHA", 1, 1, 500)
      .disk("BRAVO", 3, 2, 900)
      .disk("CHARLIE", 2, 1, 100)
      .disk("DELTA", 0, 0, 700);
  b.subdir(0, "Root").subdir(0, "\\A1").subdir(1, "\\B1").subdir(1, "\\B2").subdir(2, "\\C1");
  b.id(0, 0).file("A", "TXT", 0, 1, false, "a");
  b.id(1, 0).file("ARC", "ZIP", 1, 2).file("M", "TXT", 1, 3, true, {}, "m").file("B", "TXT", 1, 3);
  b.file("C", "TXT", 2, 4).file("C2", "TXT", 2, 0);
  return b;
}

DbBytes first_half(bool large) {
  DbBytes b(large);
  b.header(3, 3, 4).disk("ALPHA", 1, 1, 500).disk("CHARLIE", 2, 1, 100).disk("DELTA", 0, 0, 700);
  b.subdir(0, "Root").subdir(0, "\\A1").subdir(1, "\\C1");
  b.id(0, 0).file("A", "TXT", 0, 1, false, "a").file("C", "TXT", 1, 2).file("C2", "TXT", 1, 0);
  return b;
}

DbBytes second_half(bool large) {
  DbBytes b(large);
  b.header(1, 3, 4).disk("BRAVO", 3, 2, 900);
  b.subdir(0, "Root").subdir(0, "\\B1").subdir(0, "\\B2");
  b.id(0, 0).file("ARC", "ZIP", 0, 1).file("M", "TXT", 0, 1, true, {}, "m").file("B", "TXT", 0, 2);
  return b;
}

class DvxsplitTest : public ToolTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The input and both output names as offered, then the marking keys.
  int split(std::initializer_list<int> marking, std::vector<std::string> args = {"*", "IN.DIR"}) {
    h.dev.keys({13, 13, 13});
    h.dev.keys(marking);
    return run(dvxsplit_run, args);
  }
};

TEST_P(DvxsplitTest, MarkedDisksGoToTheSecondOutputRenumbered) {
  const bool large = GetParam();
  drive.write("IN.DIR", input(large, "4.10").bytes);
  EXPECT_EQ(split({kDown, ' ', 'w'}), 0);
  EXPECT_TRUE(shown("4 disks, 5 subdirectories, 8 files")) << h.dev.out;
  EXPECT_TRUE(shown("Enter/edit name for output database number 2:"));
  EXPECT_TRUE(
      shown("space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort"));
  EXPECT_TRUE(shown("** Done **"));
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), first_half(large).bytes);
  EXPECT_EQ(drive.read("2ND_HALF.DIR"), second_half(large).bytes);
  EXPECT_EQ(files(),
            (std::vector<std::string>{"1ST_HALF.DIR", "2ND_HALF.DIR", "DIRVAULT.CNF", "IN.DIR"}));
}

TEST_P(DvxsplitTest, InputLargerThanItsBuffer) {
  // D1 and D3 marked: both outputs take runs of records from the same
  // input buffer as it refills, renumbered to their own positions.
  const bool large = GetParam();
  drive.write("IN.DIR", big_input(large).bytes);
  DbBytes expect[2] = {DbBytes(large), DbBytes(large)};
  for (int k = 0; k < 2; ++k) {
    expect[k].header(2, 3, 2 * kBigPerDisk);
    expect[k]
        .disk("D" + std::to_string(k), kBigPerDisk, 1)
        .disk("D" + std::to_string(k + 2), kBigPerDisk, 1);
    expect[k]
        .subdir(0, "Root")
        .subdir(0, "\\SUB" + std::to_string(k))
        .subdir(1, "\\SUB" + std::to_string(k + 2));
  }
  for_each_big_record([&](const BigRecord& r) {
    const uint32_t disk = r.disk / 2, place = disk * kBigPerDisk + r.nth;
    put_big_record(expect[r.disk % 2], r, disk, r.member ? place - 1 : r.in_subdir ? disk + 1 : 0);
  });
  EXPECT_EQ(split({kDown, ' ', kDown, ' ', 'W'}), 0);
  EXPECT_TRUE(shown("** Done **")) << h.dev.out;
  EXPECT_TRUE(same_bytes(drive.read("1ST_HALF.DIR"), expect[0].bytes));
  EXPECT_TRUE(same_bytes(drive.read("2ND_HALF.DIR"), expect[1].bytes));
}

INSTANTIATE_TEST_SUITE_P(Variants, DvxsplitTest, ::testing::Bool());

TEST_F(DvxsplitTest, NoneOrAllMarked) {
  const std::string in = input(false).bytes;
  drive.write("IN.DIR", in);
  DbBytes empty;
  empty.header(0, 1, 0).subdir(0, "Root");

  EXPECT_EQ(split({'W'}), 0);
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), in);
  EXPECT_EQ(drive.read("2ND_HALF.DIR"), empty.bytes);

  // Space marks and moves down the column: four of them mark every disk.
  h.dev.keys({13, 13, 'Y', 13, 'Y'});  // both outputs exist now
  h.dev.keys({' ', ' ', ' ', ' ', 'W'});
  EXPECT_EQ(run(dvxsplit_run, {"*", "IN.DIR"}), 0);
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), empty.bytes);
  EXPECT_EQ(drive.read("2ND_HALF.DIR"), in);
}

TEST_F(DvxsplitTest, MarksSurviveResorting) {
  drive.write("IN.DIR", input(false).bytes);
  // By free space BRAVO is first; back by name it is second again.
  h.dev.keys({13, 13, 13, 'S'});
  h.dev.type("1\r");
  h.dev.keys({' ', 's'});
  h.dev.type("7\r0\r");  // 7 is asked again
  h.dev.keys({kDown, 'W'});
  EXPECT_EQ(run(dvxsplit_run, {"*", "IN.DIR"}), 0);
  EXPECT_TRUE(shown("3 = numeric volume name: ")) << h.dev.out;
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), first_half(false).bytes);
  EXPECT_EQ(drive.read("2ND_HALF.DIR"), second_half(false).bytes);
}

TEST_F(DvxsplitTest, AbortAndRefusalsLeaveTheFilesAsTheyWere) {
  drive.write("IN.DIR", input(false).bytes);
  drive.write("1ST_HALF.DIR", "old");
  h.dev.keys({13, 13, 'Y', 13, ' ', 'A'});
  EXPECT_EQ(run(dvxsplit_run, {"*", "IN.DIR"}), 1);
  EXPECT_TRUE(shown("Aborting")) << h.dev.out;
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), "old");
  EXPECT_EQ(files(), (std::vector<std::string>{"1ST_HALF.DIR", "DIRVAULT.CNF", "IN.DIR"}));

  // An output named like the input, or like the other output.
  h.dev.input.clear();
  h.dev.out.clear();
  h.dev.keys({13, 13, 13});
  EXPECT_EQ(run(dvxsplit_run, {"*", "IN.DIR", "IN.DIR"}), 1);
  EXPECT_TRUE(shown(kOutputIsInput));
  h.dev.out.clear();
  h.dev.keys({13, 13, 'Y', 13, 13});
  EXPECT_EQ(run(dvxsplit_run, {"*", "IN.DIR", "1ST_HALF.DIR", "1st_half.dir"}), 1);
  EXPECT_TRUE(shown(kOutputIsInput));
  EXPECT_EQ(drive.read("1ST_HALF.DIR"), "old");
}

TEST_F(DvxsplitTest, CommandLine) {
  // "=" names the input after the configuration file; a fifth argument is
  // named and ignored.
  drive.write("WORK.CNF", config_file_with());
  drive.write("WORK.DIR", input(false).bytes);
  EXPECT_EQ(split({'W'}, {"WORK.CNF", "=", "ONE.DIR", "*", "FIFTH"}), 0);
  EXPECT_TRUE(shown("Extra command line parameter(s) starting with FIFTH ignored")) << h.dev.out;
  EXPECT_TRUE(shown("Configuration initialized from file C:\\WORK.CNF"));
  EXPECT_EQ(drive.read("ONE.DIR"), input(false).bytes);
  EXPECT_TRUE(exists("2ND_HALF.DIR"));
}

TEST_F(DvxsplitTest, BadInputsAndAFullDiskLeaveNoOutput) {
  const std::string good = input(false).bytes;
  DbBytes wrong_dir;  // a file in another disk's subdirectory
  wrong_dir.header(2, 3, 1).disk("A").disk("B").subdir(0, "Root").subdir(0, "\\A").subdir(1, "\\B");
  wrong_dir.file("X", "TXT", 0, 2);
  DbBytes scattered;  // a disk's subdirectories apart
  scattered.header(2, 4, 0).disk("A").disk("B").subdir(0, "Root").subdir(0, "\\A").subdir(1, "\\B");
  scattered.subdir(0, "\\A2");
  DbBytes far_member;  // a member whose archive is on another disk
  far_member.header(2, 1, 2).disk("A").disk("B").subdir(0, "Root").file("Z", "ZIP", 0, 0);
  far_member.file("M", "TXT", 1, 0, true);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"not a database", "BIGVAULX\n", "Not a DIRVAULT database!"},
      {"release 1", "DIRVAULT\n1.2\n", "Bad version"},
      {"truncated disks", good.substr(0, 40), "Error reading input file"},
      {"truncated files", good.substr(0, good.size() - 3), "Error reading input file"},
      {"a file in another disk's directory", wrong_dir.bytes, "Error reading input file"},
      {"subdirectories out of order", scattered.bytes, "Error reading input file"},
      {"a member of another disk's archive", far_member.bytes, "Error reading input file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.write("IN.DIR", c.bytes);
    h.dev.out.clear();
    h.dev.input.clear();
    EXPECT_EQ(split({'W', 13, 13}), 1);
    EXPECT_TRUE(shown(c.message)) << h.dev.out;
    EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "IN.DIR"}));
  }

  drive.write("IN.DIR", good);
  h.os.files.set_write_budget(120);
  h.dev.input.clear();
  EXPECT_EQ(split({'W', 13}), 1);
  EXPECT_TRUE(shown("Error writing output file"));
  EXPECT_FALSE(shown("Error positioning")) << "the buffered writes failed, not a seek";
  EXPECT_EQ(drive.read("IN.DIR"), good);
  EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "IN.DIR"}));
}

}  // namespace
}  // namespace dv::test
