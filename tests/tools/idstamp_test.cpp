// idstamp: .ID entries inserted where disks and subdirectories begin
// without one, dummy entries turned into root .ID entries, member references
// moved by the insertions, the file count patched; complete files copied
// unchanged; bad inputs and a full disk leave no output.
#include "tools/idstamp/idstamp.h"

#include "tests/tools/bigdb.h"
#include "tests/tools/tool_test.h"
#include "tools/tool.h"

namespace dv::test {
namespace {

class IdstampTest : public ToolTest, public ::testing::WithParamInterface<bool> {
 protected:
  int stamp(std::vector<std::string> args = {"*", "IN.DIR"}) { return run(idstamp_run, args); }
};

// Two disks: files in the root and in \WORK without .ID entries; an old
// dummy entry, an archive in \SUB and its member.
DbBytes input(bool large, const std::string& version = "5.22") {
  DbBytes b(large);
  b.header(2, 3, 6, version).disk("DISK1", 3, 1).disk("DISK2", 3, 1);
  b.subdir(0, "Root").subdir(0, "\\WORK").subdir(1, "\\SUB");
  b.file("A", "TXT", 0, 0).file("B", "TXT", 0, 1, false, "note").file("C", "TXT", 0, 1);
  b.file("DUMMY_EN", "TRY", 1, 0, false, "old disk");
  b.file("X", "ZIP", 1, 2, false, {}, "arch").file("M1", "TXT", 1, 4, true);
  return b;
}

DbBytes stamped(bool large) {
  DbBytes b(large);
  b.header(2, 3, 9).disk("DISK1", 3, 1).disk("DISK2", 3, 1);
  b.subdir(0, "Root").subdir(0, "\\WORK").subdir(1, "\\SUB");
  inserted_id(b, 0, 0);
  b.file("A", "TXT", 0, 0);
  inserted_id(b, 0, 1);
  b.file("B", "TXT", 0, 1, false, "note").file("C", "TXT", 0, 1);
  b.file("", "ID", 1, 0, false, "old disk");  // the dummy, keeping its fields
  inserted_id(b, 1, 2);
  b.file("X", "ZIP", 1, 2, false, {}, "arch").file("M1", "TXT", 1, 7, true);
  return b;
}

TEST_P(IdstampTest, InsertsMissingEntriesAndCopiesACompleteFileUnchanged) {
  const bool large = GetParam();
  drive.write("IN.DIR", input(large, "4.10").bytes);
  h.dev.keys({13});  // the default output name
  EXPECT_EQ(stamp(), 0);
  EXPECT_TRUE(shown("2 disks, 3 subdirectories, 6 files")) << h.dev.out;
  EXPECT_TRUE(shown("Writing to C:\\ID-STAMP.DIR..."));
  EXPECT_TRUE(shown("3 .ID entries made"));
  EXPECT_TRUE(shown("** Done **"));
  EXPECT_EQ(drive.read("ID-STAMP.DIR"), stamped(large).bytes);

  // Its own output needs nothing more: the same bytes, no count.
  drive.write("IN.DIR", drive.read("ID-STAMP.DIR"));
  h.dev.out.clear();
  h.dev.keys({13, 'Y'});  // the default name, which exists: overwrite
  EXPECT_EQ(stamp(), 0);
  EXPECT_FALSE(shown(".ID entries made"));
  EXPECT_EQ(drive.read("ID-STAMP.DIR"), stamped(large).bytes);
  EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "ID-STAMP.DIR", "IN.DIR"}));
}

TEST_P(IdstampTest, InputLargerThanItsBuffer) {
  // Records of every length fall across the refills; those that change
  // (markers made "C", members moved by the insertions) and the inserted
  // entries sit among the runs copied whole.
  const bool large = GetParam();
  drive.write("IN.DIR", big_input(large).bytes);
  DbBytes expect(large);
  expect.header(kBigDisks, 1 + kBigDisks, kBigDisks * kBigPerDisk + 2 * kBigDisks);
  for (uint32_t d = 0; d < kBigDisks; ++d) expect.disk("D" + std::to_string(d), kBigPerDisk, 1);
  expect.subdir(0, "Root");
  for (uint32_t d = 0; d < kBigDisks; ++d) expect.subdir(d, "\\SUB" + std::to_string(d));
  for_each_big_record([&](const BigRecord& r) {
    if (r.nth == 0) inserted_id(expect, r.disk, 0);
    if (r.nth == 1) inserted_id(expect, r.disk, r.disk + 1);
    const uint32_t made = 2 * r.disk + (r.nth == 0 ? 1 : 2);
    put_big_record(expect, r, r.disk, r.member ? r.index - 1 + made : r.in_subdir ? r.disk + 1 : 0);
  });
  h.dev.keys({13});
  EXPECT_EQ(stamp(), 0);
  EXPECT_TRUE(shown("8 .ID entries made")) << h.dev.out;
  EXPECT_TRUE(same_bytes(drive.read("ID-STAMP.DIR"), expect.bytes));

  // A record gone bad far from the end stops the copy as near the end.
  const std::vector<std::pair<const char*, BigDamage>> damages = {
      {"comment longer than the format allows",
       [](BigRecord& r, uint32_t&, uint32_t&) {
         if (r.index == 3000) r.comment = std::string(2000, 'L');
       }},
      {"disk index out of range",
       [](BigRecord& r, uint32_t& disk, uint32_t&) {
         if (r.index == 3000) disk = 9;
       }},
      {"member after its archive",
       [](BigRecord& r, uint32_t&, uint32_t& dir) {
         if (r.index == 3019) dir = 3019;
       }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    drive.write("IN.DIR", big_input(large, damage).bytes);
    std::filesystem::remove(drive.path() / "ID-STAMP.DIR");
    h.dev.out.clear();
    h.dev.keys({13});
    EXPECT_EQ(stamp(), 1);
    EXPECT_TRUE(shown("Error reading input file")) << h.dev.out;
    EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "IN.DIR"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, IdstampTest, ::testing::Bool());

struct BadInput {
  const char* what;
  std::string bytes;
  const char* message;
};

TEST_F(ToolTest, IdstampRefusesBadInputsWithoutOutput) {
  const std::string good = input(false).bytes;
  DbBytes long_path;
  long_path.header(1, 2, 0).disk("D").subdir(0, "Root").subdir(0, "\\" + std::string(10000, 'P'));
  DbBytes lying;  // a disk index beyond the disks
  lying.header(1, 1, 1).disk("D").subdir(0, "Root").file("A", "TXT", 5, 0);
  DbBytes member;  // a member whose archive comes after it
  member.header(1, 1, 1).disk("D").subdir(0, "Root").file("M", "TXT", 0, 3, true);
  DbBytes release1;
  release1.header(1, 1, 0, "1.0").disk("D").subdir(0, "Root");
  const std::vector<BadInput> cases = {
      {"not a database", "DIRVAULX\n5.22\n", "Not a DIRVAULT database!"},
      {"release 1", release1.bytes, "Bad version"},
      {"empty", "", "Error reading input file"},
      {"truncated in the files", good.substr(0, good.size() - 20), "Error reading input file"},
      {"count that lies", good.substr(0, 18) + '\x09' + good.substr(19),
       "Error reading input file"},
      {"no line end after the last comment", good + "", "Error reading input file"},
      {"10,000-byte path", long_path.bytes, "Error reading input file"},
      {"disk index out of range", lying.bytes, "Error reading input file"},
      {"member before its archive", member.bytes, "Error reading input file"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    if (std::string_view(c.what) == "no line end after the last comment") {
      DbBytes b;
      b.header(1, 1, 1).disk("D").subdir(0, "Root").file("A", "TXT", 0, 0, false, "cut");
      bytes = b.bytes.substr(0, b.bytes.size() - 2);  // "\n" and the category marker
    }
    drive.write("IN.DIR", bytes);
    h.dev.out.clear();
    h.dev.input.clear();
    h.dev.keys({13, 13, 13});
    EXPECT_EQ(run(idstamp_run, {"*", "IN.DIR"}), 1);
    EXPECT_TRUE(shown(c.message)) << h.dev.out;
    EXPECT_TRUE(shown("** Done **"));
    EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "IN.DIR"}));
    EXPECT_EQ(drive.read("IN.DIR"), bytes);
  }
}

TEST_F(ToolTest, IdstampOnAFullDiskLeavesTheInputAndNoOutput) {
  const std::string in = input(false).bytes;
  drive.write("IN.DIR", in);
  drive.write("ID-STAMP.DIR", "old");
  h.os.files.set_write_budget(60);
  h.dev.keys({13, 'Y', 13});
  EXPECT_EQ(run(idstamp_run, {"*", "IN.DIR"}), 1);
  EXPECT_TRUE(shown("Error writing output file")) << h.dev.out;
  EXPECT_FALSE(shown("Error positioning")) << "the buffered writes failed, not a seek";
  EXPECT_EQ(drive.read("IN.DIR"), in);
  EXPECT_EQ(drive.read("ID-STAMP.DIR"), "old");
  EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "ID-STAMP.DIR", "IN.DIR"}));
}

TEST_F(ToolTest, IdstampCommandLine) {
  // "*" keeps the default database; a third argument is named and ignored;
  // an output named like the input is refused and asked again.
  drive.write("DIRVAULT.DIR", input(false).bytes);
  h.dev.keys({0x7500});  // Ctrl+End empties the field
  h.dev.type("C:\\DIRVAULT.DIR\r");
  h.dev.keys({13, 0x7500});
  h.dev.type("STAMPED\r");
  EXPECT_EQ(run(idstamp_run, {"*", "*", "EXTRA"}), 0);
  EXPECT_TRUE(shown("Extra command line parameter(s) starting with EXTRA ignored")) << h.dev.out;
  EXPECT_TRUE(shown(kOutputIsInput));
  EXPECT_FALSE(shown("input database file name"));
  EXPECT_EQ(drive.read("STAMPED"), stamped(false).bytes);
  EXPECT_EQ(drive.read("DIRVAULT.DIR"), input(false).bytes);
}

TEST_F(ToolTest, IdstampAsksForAMissingInputAgain) {
  drive.write("REAL.DIR", input(false).bytes);
  h.dev.keys({0x7500});
  h.dev.type("C:\\REAL.DIR\r\r");
  EXPECT_EQ(run(idstamp_run, {"*", "NONE.DIR"}), 0);
  EXPECT_TRUE(shown("Can't open file C:\\NONE.DIR")) << h.dev.out;
  EXPECT_EQ(drive.read("ID-STAMP.DIR"), stamped(false).bytes);
}

}  // namespace
}  // namespace dv::test
