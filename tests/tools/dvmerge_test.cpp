// dvmerge: the second input's records follow the first's with shifted
// indices, common categories for files without one, the large variant when
// the totals need it (asked for two standard inputs), duplicate disk names
// reported; bad inputs, refused names and a full disk leave no output.
#include "tools/dvmerge/dvmerge.h"

#include "tests/tools/bigdb.h"
#include "tests/tools/tool_test.h"
#include "tools/tool.h"

namespace dv::test {
namespace {

// A file record before it is laid out. For a member, dir is not a subdirectory but the index of
// its archive among the files of the same database.
struct Rec {
  std::string name, ext;
  uint32_t disk, dir;
  bool member = false;
  std::optional<std::string> comment, category;
};
// A database as lists whose positions are the indices used on disk, except that the root is left
// out of subdirs: subdirs[0] has index 1.
struct Db {
  std::vector<std::string> disks;
  std::vector<std::pair<uint32_t, std::string>> subdirs;  // after the root
  std::vector<Rec> files;
};

// Lays a Db out in either variant, so one model serves for inputs and expected outputs. The root
// is added here and counted in the header. Each disk record gets the same fixed figures (7 files,
// 1 subdirectory) whatever the model holds, so a merge that recounted them instead of copying
// would not match.
DbBytes bytes_of(const Db& db, bool large) {
  DbBytes b(large);
  b.header(static_cast<uint32_t>(db.disks.size()), static_cast<uint32_t>(db.subdirs.size() + 1),
           static_cast<uint32_t>(db.files.size()));
  for (const auto& d : db.disks) b.disk(d, 7, 1);
  b.subdir(0, "Root");
  for (const auto& [disk, path] : db.subdirs) b.subdir(disk, path);
  for (const Rec& r : db.files)
    b.file(r.name, r.ext, r.disk, r.dir, r.member, r.comment, r.category);
  return b;
}

// `disks` disks with one subdirectory each and `files` files spread over
// them in disk order; every fifth in its subdirectory.
Db make_db(const std::string& prefix, int disks, int files) {
  Db db;
  for (int d = 0; d < disks; ++d) {
    db.disks.push_back(prefix + std::to_string(d));
    db.subdirs.push_back({static_cast<uint32_t>(d), "\\DIR" + std::to_string(d)});
  }
  for (int i = 0; i < files; ++i) {
    // With 3 disks and 100 files, files 0 to 33 fall on disk 0, 34 to 66 on disk 1 and 67 to 99 on
    // disk 2. Disk d's own subdirectory has index d + 1 because the root takes 0.
    uint32_t d = static_cast<uint32_t>(static_cast<long>(i) * disks / files);
    db.files.push_back({"F" + std::to_string(i), "TXT", d, i % 5 == 0 ? d + 1 : 0, false, {}, {}});
  }
  return db;
}

// What the merge must give: the second input's indices shifted by the
// first's counts, its files without a category given `category`.
Db merged(const Db& a, const Db& b, std::optional<std::string> category) {
  Db out = a;
  // The first input's counts; s1 includes the root, as the header's count does.
  const uint32_t d1 = static_cast<uint32_t>(a.disks.size()),
                 s1 = static_cast<uint32_t>(a.subdirs.size() + 1),
                 f1 = static_cast<uint32_t>(a.files.size());
  for (const auto& d : b.disks) out.disks.push_back(d);
  for (const auto& [disk, path] : b.subdirs) out.subdirs.push_back({disk + d1, path});
  for (Rec r : b.files) {
    r.disk += d1;
    // Members come first: one whose archive is file 0 has dir 0 and would otherwise pass for a
    // file in the root. Both inputs share one root, so a root file keeps 0 and other
    // subdirectories move by one less than s1.
    if (r.member)
      r.dir += f1;
    else if (r.dir > 0)
      r.dir += s1 - 1;
    // Members get the common category too; a category already present stays.
    if (!r.category) r.category = category;
    out.files.push_back(r);
  }
  return out;
}

// Runs the merge with the given arguments and returns its exit status, 0 or 1 in these tests.
class DvmergeTest : public ToolTest {
 protected:
  int merge(std::vector<std::string> args) { return run(dvmerge_run, args); }
};

TEST_F(DvmergeTest, SecondInputFollowsWithShiftedIndicesAndItsCommonCategory) {
  // 3 and 2 disks, 5 and 4 subdirectories, 100 and 50 files.
  Db one = make_db("ONE", 3, 100);
  one.subdirs.push_back({2, "\\MORE"});
  Db two = make_db("TWO", 2, 50);
  two.subdirs.push_back({1, "\\EXTRA"});
  // An archive, its member and a file in a subdirectory take the three different index shifts
  // between them. The member and the picture bring their own categories, which must survive
  // PHOTOS.
  two.files[10] = {"ARC", "ZIP", 0, 0, false, "archive", {}};
  two.files[11] = {"MEMBER", "TXT", 0, 10, true, {}, "KEEP"};
  two.files[30] = {"PIC", "GIF", 1, 2, false, {}, "640x480x256"};
  drive.write("ONE.DIR", bytes_of(one, false).bytes);
  drive.write("TWO.DIR", bytes_of(two, false).bytes);

  // Six arguments: nothing is asked.
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "PHOTOS"}), 0);
  EXPECT_TRUE(shown("C:\\ONE.DIR: 3 disks, 5 subdirectories, 100 files")) << h.dev.out;
  EXPECT_TRUE(shown("C:\\TWO.DIR: 2 disks, 4 subdirectories, 50 files"));
  EXPECT_FALSE(shown("Enter"));
  EXPECT_FALSE(shown("duplicate"));
  Db want = merged(one, two, "PHOTOS");
  // Checks the model itself by hand before the output is compared with it: 2 + 5 - 1 = 6, and for
  // the member 10 + 100 = 110.
  EXPECT_EQ(want.files[130].dir, 6u);    // the second input's subdirectory 2
  EXPECT_EQ(want.files[111].dir, 110u);  // its member of archive 10
  EXPECT_EQ(drive.read("OUT.DIR"), bytes_of(want, false).bytes);
  // Comparing the whole listing also catches a temporary file left behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "ONE.DIR", "OUT.DIR", "TWO.DIR"}));
}

TEST_F(DvmergeTest, TwoLargeStandardInputsAskForTheLargeVariant) {
  // Together 70 disks and 20000 files, which need the large variant; the 8 disks and 12000 files
  // of the buffer test below still fit the standard one.
  const Db one = make_db("A", 40, 10000), two = make_db("B", 30, 10000);
  drive.write("ONE.DIR", bytes_of(one, false).bytes);
  drive.write("TWO.DIR", bytes_of(two, false).bytes);
  const std::vector<std::string> args = {"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "-"};

  // Declining is not a failure: the status is 0, but nothing is written.
  h.dev.keys({'N'});
  EXPECT_EQ(merge(args), 0);
  EXPECT_TRUE(shown("Output database size will require Dirvault/Extended, is this acceptable: "));
  EXPECT_TRUE(shown("** Done **"));
  EXPECT_FALSE(exists("OUT.DIR"));

  h.dev.keys({'Y'});
  EXPECT_EQ(merge(args), 0);
  const std::string out = drive.read("OUT.DIR");
  EXPECT_EQ(out.substr(0, 14), "BIGVAULT\n5.22\n");
  EXPECT_EQ(out, bytes_of(merged(one, two, {}), true).bytes);
}

TEST_F(DvmergeTest, LargeAndStandardInputsThatFitGiveAStandardFile) {
  // The variant follows the totals, not the inputs: one large input does not make the output
  // large.
  const Db one = make_db("A", 2, 10), two = make_db("B", 2, 6);
  drive.write("ONE.DIR", bytes_of(one, true).bytes);
  drive.write("TWO.DIR", bytes_of(two, false).bytes);
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "-"}), 0);
  EXPECT_FALSE(shown("Extended"));
  EXPECT_EQ(drive.read("OUT.DIR"), bytes_of(merged(one, two, {}), false).bytes);
}

TEST_F(DvmergeTest, LargeInputsLargerThanTheirBuffersGiveAStandardFile) {
  // Every record is rewritten in the narrower variant, the second input's
  // shifted and given the common category where it has none.
  drive.write("ONE.DIR", big_input(true).bytes);
  // The prefix E keeps the disk names of the two inputs apart, so no duplicate is reported.
  drive.write("TWO.DIR", big_input(true, {}, "E").bytes);
  DbBytes expect(false);
  // Nine subdirectories in all: four from each input and a single root.
  expect.header(2 * kBigDisks, 1 + 2 * kBigDisks, 2 * kBigDisks * kBigPerDisk);
  for (const char* prefix : {"D", "E"})
    for (uint32_t d = 0; d < kBigDisks; ++d)
      expect.disk(prefix + std::to_string(d), kBigPerDisk, 1);
  expect.subdir(0, "Root");
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t d = 0; d < kBigDisks; ++d)
      expect.subdir(d + k * kBigDisks, "\\SUB" + std::to_string(d));
  for (uint32_t k = 0; k < 2; ++k) {
    for_each_big_record([&](const BigRecord& record) {
      BigRecord r = record;
      if (k == 1 && !r.category) r.category = "NEW";
      const uint32_t shift = k * kBigDisks, files = k * kBigDisks * kBigPerDisk;
      // The second input's record 19 is a member of record 18, so it points to 18 + 6000 = 6018. A
      // file in the subdirectory of its disk 0 points to 0 + 1 + 4 = 5. Odd markers of the input
      // are expected as "C" here.
      put_big_record(expect, r, r.disk + shift,
                     r.member      ? r.index - 1 + files
                     : r.in_subdir ? r.disk + 1 + shift
                                   : 0);
    });
  }
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "NEW"}), 0);
  EXPECT_FALSE(shown("Extended")) << h.dev.out;
  EXPECT_TRUE(same_bytes(drive.read("OUT.DIR"), expect.bytes));
}

TEST_F(DvmergeTest, DuplicateNamesAreReportedAndCategoriesAsked) {
  Db one = make_db("X", 2, 4), two = make_db("Y", 2, 4);
  one.disks[1] = "GAMES";
  two.disks[0] = "GAMES";
  two.files[0].category = "OWN";
  drive.write("ONE.DIR", bytes_of(one, false).bytes);
  drive.write("TWO.DIR", bytes_of(two, false).bytes);
  h.dev.type("first\r\r");  // a category for the first input, none for the second
  h.dev.keys({13});         // the duplicate message
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR"}), 0);
  EXPECT_TRUE(shown("existing categories will not be overwritten")) << h.dev.out;
  EXPECT_TRUE(shown("Enter common category for files from second database:"));
  // The name is shown padded to the 11 characters of a disk record.
  const std::string dup = "Error: duplicate volume name GAMES      ";
  // Must stop the test when the message is absent, as the next check would then compare npos with
  // npos and pass. That check proves the message came once.
  ASSERT_TRUE(shown(dup));
  EXPECT_EQ(h.dev.out.find(dup), h.dev.out.rfind(dup));
  Db want = merged(one, {}, "first");
  // merged gives a category only to the second database's files, so the first's are filled in
  // here.
  for (Rec& r : want.files) r.category = r.category.value_or("first");
  want = merged(want, two, {});
  // Both disks named GAMES stay in the output; the duplicate is reported, not resolved.
  EXPECT_EQ(drive.read("OUT.DIR"), bytes_of(want, false).bytes);
}

TEST_F(DvmergeTest, NamesAskedForAndRefused) {
  const std::string one = bytes_of(make_db("A", 1, 2), false).bytes;
  drive.write("ONE.DIR", one);
  drive.write("TWO.DIR", bytes_of(make_db("B", 1, 2), false).bytes);
  // No arguments: an empty name is asked again; the output may not be an
  // input.
  h.dev.keys({0x7500, 13, 13});  // empty name, the message
  // Typed without its extension, though the file on the drive is ONE.DIR.
  h.dev.type("ONE\r");
  h.dev.keys({0x7500});
  h.dev.type("TWO\r");
  h.dev.keys({0x7500});
  // The full path must be recognised as the input that was typed as plain ONE.
  h.dev.type("C:\\ONE.DIR\r");
  h.dev.keys({13, 0x7500});  // the refusal
  // The two further Enters leave both common categories empty.
  h.dev.type("NEW.DIR\r\r\r");
  EXPECT_EQ(merge({}), 0) << h.dev.out;
  EXPECT_TRUE(shown("Need a file name!")) << h.dev.out;
  EXPECT_TRUE(shown(kOutputIsInput));
  EXPECT_EQ(drive.read("ONE.DIR"), one);
  EXPECT_TRUE(exists("NEW.DIR"));

  // Given on the command line, such an output ends the program.
  h.dev.out.clear();
  h.dev.keys({13});
  // The lower-case name shows that letter case doesn't get an input past the refusal. The extra
  // argument only draws a warning.
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "two.dir", "-", "-", "EXTRA"}), 1);
  EXPECT_TRUE(shown("Extra command line parameter(s) starting with EXTRA ignored"));
  EXPECT_TRUE(shown(kOutputIsInput));
}

TEST_F(DvmergeTest, BadInputsAndAFullDiskLeaveNoOutput) {
  const std::string good = bytes_of(make_db("A", 2, 10), false).bytes;
  drive.write("ONE.DIR", good);
  struct Case {
    const char* what;
    std::string second;
    const char* message;
  };
  // Cutting 7 bytes takes both markers, both index words and one byte of the size, so only the
  // last record is short. The first 16 bytes end after the disk count, in the middle of the
  // header.
  const std::vector<Case> cases = {
      {"not a database", "HELLO\n", "C:\\TWO.DIR is not a DIRVAULT database!"},
      {"release 1", "DIRVAULT\n1.0\n", "C:\\TWO.DIR is a release 1 database."},
      {"truncated", good.substr(0, good.size() - 7), "Error reading input file C:\\TWO.DIR"},
      {"header only", good.substr(0, 16), "Error reading input file C:\\TWO.DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.write("TWO.DIR", c.second);
    // Output and keys left from the case before are dropped, so neither can affect this one.
    h.dev.out.clear();
    h.dev.input.clear();
    h.dev.keys({13, 13});
    EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "-"}), 1);
    EXPECT_TRUE(shown(c.message)) << h.dev.out;
    EXPECT_FALSE(exists("OUT.DIR"));
  }
  EXPECT_EQ(merge({"*", "ONE.DIR", "NONE.DIR", "OUT.DIR", "-", "-"}), 1);
  EXPECT_TRUE(shown("Can't open file C:\\NONE.DIR"));

  drive.write("TWO.DIR", bytes_of(make_db("B", 2, 10), false).bytes);
  drive.write("OUT.DIR", "old");
  // The twenty records alone take 540 bytes, so the output can't be completed within 100.
  h.os.files.set_write_budget(100);
  h.dev.keys({'Y', 13});
  EXPECT_EQ(merge({"*", "ONE.DIR", "TWO.DIR", "OUT.DIR", "-", "-"}), 1);
  EXPECT_TRUE(shown("Error writing output file")) << h.dev.out;
  // The file that was there before must come through a failed merge unchanged.
  EXPECT_EQ(drive.read("OUT.DIR"), "old");
  EXPECT_EQ(drive.read("ONE.DIR"), good);
  EXPECT_EQ(files(), (std::vector<std::string>{"DIRVAULT.CNF", "ONE.DIR", "OUT.DIR", "TWO.DIR"}));
}

}  // namespace
}  // namespace dv::test
