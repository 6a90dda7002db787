// The catalogue operations: committing into the work slot up to the limits,
// removing a disk while keeping every index rule, the lookups, the
// statistics text and applying the size limits.
#include "core/catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "tests/core/shown.h"
#include "tests/core/tables.h"
#include "tests/support/disk_word.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;
using test::shown;
using namespace test::tables;

// Builds the tables through the same call the program uses, which also makes the root subdirectory
// and may clamp the limits. A failed ASSERT here returns from this helper only; the calling test
// carries on.
void allocate(Harness& h, int files, int subdirs, int disks) {
  h.ctx->set.limit_files = files;
  h.ctx->set.limit_subdirs = subdirs;
  h.ctx->set.limit_disks = disks;
  ASSERT_EQ(apply_size_limits(*h.ctx, 5), 0);
}

// Entries are written into the slot at file_count and then committed. With a limit of 1000, values
// 0 to 998 are accepted and the attempt with 999 is refused, so index 999 remains as the work
// slot.
TEST(CommitTest, FileLimitKeepsOneSlotFree) {
  Harness h;
  allocate(h, 1000, 20, 10);
  Catalog& c = h.ctx->cat;
  h.dev.keys({' '});  // acknowledges the alert
  int refused_at = -1;
  for (int i = 0; i < 1000; ++i) {
    // The slot is filled before the commit because the commit is what advances file_count past it.
    c.files[c.file_count].size = static_cast<uint32_t>(i);
    if (commit_file(*h.ctx) != 0) {
      refused_at = i;
      break;
    }
  }
  EXPECT_EQ(refused_at, 999);
  EXPECT_EQ(c.file_count, 999);
  EXPECT_EQ(c.files[998].size, 998u);
  EXPECT_TRUE(h.ctx->idx.abort);
  EXPECT_NE(shown(h).find("Reached limit of 1000 files"), std::string::npos);
}

// Subdirectory and disk tables, and a table that a database read filled to
// the last slot (no work slot left).
TEST(CommitTest, OtherTablesAndFullTables) {
  struct Case {
    const char* what;
    int start;  // entries in use before the attempt
    int (*op)(Context&);
    int Catalog::*count;
    int expect_result;
    int expect_count;
    const char* message;
  };
  // The subdirectory table refuses at 4 of 5 because it keeps a work slot. The disk check still
  // passes at 2 of 3 and refuses only at 3, so disks can use their last slot; it also leaves the
  // count alone, being a check and not a commit.
  const Case cases[] = {
      {"subdir below limit", 3, commit_subdir, &Catalog::subdir_count, 0, 4, nullptr},
      {"subdir last slot", 4, commit_subdir, &Catalog::subdir_count, 1, 4,
       "Reached limit of 5 subdirectories"},
      {"subdir table full", 5, commit_subdir, &Catalog::subdir_count, 1, 5,
       "Reached limit of 5 subdirectories"},
      {"file table full", 8, commit_file, &Catalog::file_count, 1, 8, "Reached limit of 8 files"},
      {"disk room", 2, check_disk_room, &Catalog::disk_count, 0, 2, nullptr},
      {"disk table full", 3, check_disk_room, &Catalog::disk_count, 1, 3,
       "Reached limit of 3 disks"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Harness h;
    allocate(h, 8, 5, 3);
    h.ctx->cat.*tc.count = static_cast<uint16_t>(tc.start);
    if (tc.message) h.dev.keys({' '});
    EXPECT_EQ(tc.op(*h.ctx), tc.expect_result);
    EXPECT_EQ(h.ctx->cat.*tc.count, tc.expect_count);
    EXPECT_EQ(h.ctx->idx.abort, tc.message != nullptr);
    if (tc.message) {
      EXPECT_NE(shown(h).find(tc.message), std::string::npos);
    }
    EXPECT_TRUE(h.dev.input.empty());
  }
}

// Three disks with root .ID entries, archives with members, subdirectories
// and files in the root.
class ThreeDisks : public ::testing::Test {
 protected:
  // The trailing numbers are the indices that later lines refer to, so inserting an entry shifts
  // every reference after it. Entries must stay grouped by ascending disk, with an archive ahead
  // of its members. For a member the last number is its archive's file index: BM names 5, which is
  // B.ZIP.
  void SetUp() override {
    allocate(h, 100, 20, 10);
    Catalog& c = h.ctx->cat;
    add_disk(c, "DISK_A");
    add_disk(c, "DISK_B");
    add_disk(c, "DISK_C");
    add_subdir(c, "\\A1", 0);                          // 1
    add_subdir(c, "\\B1", 1);                          // 2
    add_subdir(c, "\\B2", 1);                          // 3
    add_subdir(c, "\\C1", 2);                          // 4
    add_subdir(c, "\\C2", 2);                          // 5
    add_file(c, "", "ID", 0, 0);                       // 0
    add_file(c, "A", "ZIP", 0, 1);                     // 1
    add_file(c, "AM", "TXT", 0, 1, true);              // 2
    add_file(c, "", "ID", 1, 0, false, "disk b");      // 3
    add_file(c, "B", "TXT", 1, 2);                     // 4
    add_file(c, "B", "ZIP", 1, 3);                     // 5
    add_file(c, "BM", "TXT", 1, 5, true);              // 6
    add_file(c, "", "ID", 2, 0, false, "disk c");      // 7
    add_file(c, "C", "ZIP", 2, 4);                     // 8
    add_file(c, "CM", "TXT", 2, 8, true, "member c");  // 9
    add_file(c, "C", "TXT", 2, 5);                     // 10
    add_file(c, "ROOT", "TXT", 2, 0);                  // 11
    // Checks the fixture itself, so that a later failure of the same rules points to the removal.
    expect_ordering_rules(c);
  }
  Harness h;
};

// DISK_B owns subdirectories 2 and 3 and files 3 to 6. Removing it leaves 8 of 12 files and 4 of 6
// subdirectories, and everything on DISK_C must move down: disk 2 to 1, subdirectory 4 to 2, and
// the archive at 8 to 4.
TEST_F(ThreeDisks, RemovingTheMiddleDiskRenumbersTheLaterOne) {
  Catalog& c = h.ctx->cat;
  ASSERT_EQ(remove_disk(*h.ctx, "DISK_B", "deleted", 0), 0);
  // The name is padded to 11 characters and followed by a separating blank, which accounts for the
  // six blanks.
  EXPECT_NE(shown(h).find("Volume DISK_B      deleted"), std::string::npos);
  EXPECT_TRUE(c.unsaved);

  ASSERT_EQ(c.disk_count, 2);
  EXPECT_EQ(disk_name(c.disks[0]), "DISK_A     ");
  EXPECT_EQ(disk_name(c.disks[1]), "DISK_C     ");

  ASSERT_EQ(c.subdir_count, 4);
  const std::pair<const char*, int> dirs[] = {{"Root", 0}, {"\\A1", 0}, {"\\C1", 1}, {"\\C2", 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.subdirs[i].path, dirs[i].first) << i;
    EXPECT_EQ(c.subdirs[i].disk, dirs[i].second) << i;
  }

  struct Want {
    const char* name;
    uint32_t disk;  // as the ordinary file's word
    // A subdirectory index for ordinary files and the archive's file index for members, so the two
    // shift by different amounts.
    uint32_t dir;
    const char* comment;
  };
  const Want files[] = {
      {"", 0, 0, ""},  // first disk untouched
      {"A", 0, 1, ""},
      {"AM", test::kMemberWord | 0, 1, ""},
      {"", 1, 0, "disk c"},                          // root keeps dir 0
      {"C", 1, 2, ""},                               // subdir 4 - 2 removed
      {"CM", test::kMemberWord | 1, 4, "member c"},  // archive 8 - 4 removed
      {"C", 1, 3, ""},
      {"ROOT", 1, 0, ""},
  };
  ASSERT_EQ(c.file_count, 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(c.files[i].name, files[i].name);
    EXPECT_EQ(test::disk_word(c.files[i]), files[i].disk);
    EXPECT_EQ(c.files[i].dir, files[i].dir);
    EXPECT_EQ(c.files[i].comment, files[i].comment);
  }
  expect_ordering_rules(c);
}

// Removing the last disk drops files 7 to 11 and needs no renumbering. Removing the first then
// shifts all that is left: three files and one subdirectory go, so \B1 moves from 2 to 1.
TEST_F(ThreeDisks, RemovingTheLastAndFirstDisks) {
  Catalog& c = h.ctx->cat;
  ASSERT_EQ(remove_disk(*h.ctx, "DISK_C", "replaced ", 0), 0);
  EXPECT_EQ(c.file_count, 7);
  EXPECT_EQ(c.subdir_count, 4);
  expect_ordering_rules(c);
  ASSERT_EQ(remove_disk(*h.ctx, "DISK_A", "deleted", 0), 0);
  ASSERT_EQ(c.disk_count, 1);
  EXPECT_EQ(c.file_count, 4);
  EXPECT_EQ(c.files[3].dir, 2);  // the member's archive moved from 5 to 2
  EXPECT_EQ(c.subdirs[1].path, "\\B1");
  EXPECT_EQ(c.files[1].dir, 1);
  expect_ordering_rules(c);
}

// The search begins at the given disk index and stops at the first match. From 1 it skips the
// first TWICE and removes the disk at 2; from 3, which equals the disk count, nothing is left to
// search and the result is 1.
TEST(RemoveDiskTest, OnlyTheFirstMatchAtOrAfterStart) {
  struct Case {
    const char* name;
    int start;
    int result;
    // Two disks share a name, so their first files are what tells which one was removed.
    std::vector<std::string> remaining;  // first file's name of each disk
  };
  const Case cases[] = {
      {"TWICE", 0, 0, {"Y", "X2"}},       {"TWICE", 1, 0, {"X1", "Y"}},
      {"TWICE      ", 2, 0, {"X1", "Y"}},  // padded form matches too
      {"TWICE", 3, 1, {"X1", "Y", "X2"}}, {"twice", 0, 1, {"X1", "Y", "X2"}},  // case counts
      {"OTHER", 0, 1, {"X1", "Y", "X2"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.name) + " from " + std::to_string(tc.start));
    Harness h;
    allocate(h, 20, 5, 5);
    Catalog& c = h.ctx->cat;
    add_disk(c, "TWICE");
    add_disk(c, "ONCE");
    add_disk(c, "TWICE");
    add_file(c, "X1", "", 0, 0);
    add_file(c, "Y", "", 1, 0);
    add_file(c, "X2", "", 2, 0);
    EXPECT_EQ(remove_disk(*h.ctx, tc.name, "deleted", tc.start), tc.result);
    // A search that finds nothing must not mark the catalogue as changed, nor print the volume
    // line checked below.
    EXPECT_EQ(c.unsaved, tc.result == 0);
    if (tc.result != 0) {
      EXPECT_EQ(h.dev.out.find("Volume"), std::string::npos);
    }
    ASSERT_EQ(c.disk_count, tc.remaining.size());
    for (size_t d = 0; d < tc.remaining.size(); ++d) {
      EXPECT_EQ(c.files[first_file_of_disk(*h.ctx, static_cast<int>(d))].name, tc.remaining[d]);
    }
  }
}

// Each inner list gives the number of files per disk, and a disk's start is the sum of the sizes
// before it: 1, 3, 1, 4 gives 0, 1, 4 and 5. Every disk here has at least one file.
TEST(FirstFileOfDiskTest, FindsEveryGroupStart) {
  const std::vector<std::vector<int>> layouts = {
      {1}, {1, 1}, {3}, {1, 3, 1, 4}, {5, 1}, {1, 1, 1, 1, 1, 1, 1}, {2, 7, 3}};
  for (const auto& sizes : layouts) {
    Harness h;
    allocate(h, 40, 5, 10);
    Catalog& c = h.ctx->cat;
    std::vector<int> starts;
    for (size_t d = 0; d < sizes.size(); ++d) {
      add_disk(c, "D");
      // Taken before the disk's files are added, when the count equals the index its first file
      // will get.
      starts.push_back(c.file_count);
      for (int i = 0; i < sizes[d]; ++i) add_file(c, "F", "", static_cast<int>(d), 0);
    }
    for (size_t d = 0; d < sizes.size(); ++d)
      EXPECT_EQ(first_file_of_disk(*h.ctx, static_cast<int>(d)), starts[d])
          << "disk " << d << " of " << sizes.size();
  }
}

// A stored name is 11 characters plus a zero at index 11. WORK gains seven blanks, and a longer
// name is cut without losing the terminator.
TEST(DiskNameTest, PadsAndCuts) {
  DiskEntry d;
  set_disk_name(d, "WORK");
  EXPECT_EQ(disk_name(d), "WORK       ");
  set_disk_name(d, "A_VERY_LONG_NAME");
  EXPECT_EQ(disk_name(d), "A_VERY_LONG");
  EXPECT_EQ(d.name[11], 0);
}

// Each guard returns true and shows its message when its table is empty, and returns false once
// there is an entry.
TEST(GuardTest, WarnWithoutWaiting) {
  Harness h;
  allocate(h, 10, 5, 5);
  // An empty key queue: a wait for a key would end the program.
  EXPECT_TRUE(no_disks_guard(*h.ctx));
  EXPECT_TRUE(no_files_guard(*h.ctx));
  EXPECT_NE(shown(h).find("No disks in database"), std::string::npos);
  EXPECT_NE(shown(h).find("No files in database"), std::string::npos);
  add_disk(h.ctx->cat, "D");
  add_file(h.ctx->cat, "F", "", 0, 0);
  EXPECT_FALSE(no_disks_guard(*h.ctx));
  EXPECT_FALSE(no_files_guard(*h.ctx));
}

// Freeing clears the texts and all three counts, the root's included, but keeps the tables and
// their capacities. The root has to be made again before subdirectory 0 can be relied on.
TEST(FreeCatalogTest, EmptiesAndRootIsRemade) {
  Harness h;
  allocate(h, 10, 5, 5);
  Catalog& c = h.ctx->cat;
  add_disk(c, "D");
  add_subdir(c, "\\S", 0);
  add_file(c, "F", "", 0, 1, false, "note");
  free_catalog(*h.ctx);
  EXPECT_NE(shown(h).find("Freeing previously used space..."), std::string::npos);
  EXPECT_EQ(c.file_count + c.disk_count + c.subdir_count, 0);
  EXPECT_TRUE(c.files[0].comment.empty());
  EXPECT_TRUE(c.subdirs[1].path.empty());
  make_root_entry(*h.ctx);
  EXPECT_EQ(c.subdir_count, 1);
  EXPECT_EQ(c.subdirs[0].path, "Root");
  EXPECT_EQ(c.max_files, 10);  // the tables stay
}

// Statistics right after allocating with the defaults for little memory.
TEST(StatisticsTest, ShowsCountsCapacitiesMemoryAndName) {
  Harness h;
  // Set before the defaults are chosen, because they depend on free memory: 100000 selects the
  // smaller limits shown below. The same figure appears in the memory line.
  h.os.memory.set_override(100000);
  scr_apply_display(h.ctx->con, kMethodVga);
  scr_clear(h.ctx->con);
  set_default_settings(*h.ctx);
  h.ctx->prog.db_file_name = "C:\\DIRVAULT.DIR";
  // Mode 6 is what prints the statistics here, so the screen is cleared and the database name set
  // beforehand. The one subdirectory counted is the root.
  ASSERT_EQ(apply_size_limits(*h.ctx, 6), 0);
  const std::vector<std::string> want = {
      "         0  files          (1000 max)",
      "         1  subdirectories (200 max)",
      "         0  disks          (100 max)",
      "    100000  bytes of (contiguous) memory remaining.",
      "",
      "Current database name: C:\\DIRVAULT.DIR",
  };
  auto rows = h.screen();
  for (size_t i = 0; i < want.size(); ++i) {
    std::string r = rows.at(i);
    // Drops the padding of a screen row. On a blank row the search returns npos, and adding one
    // wraps to 0, so the whole row is erased and matches the empty string.
    r.erase(r.find_last_not_of(' ') + 1);
    EXPECT_EQ(r, want[i]) << "row " << i;
  }
}

// The larger defaults need strictly more than 119000 bytes; exactly 119000 still gives the smaller
// set.
TEST(SizeLimitsTest, DefaultsFollowFreeMemory) {
  struct Case {
    uint64_t memory;
    int files, subdirs, disks;
  };
  for (const Case& tc :
       {Case{119001, 3000, 600, 300}, Case{119000, 1000, 200, 100}, Case{40000, 1000, 200, 100}}) {
    Harness h;
    h.os.memory.set_override(tc.memory);
    set_default_settings(*h.ctx);
    EXPECT_EQ(h.ctx->set.limit_files, tc.files) << tc.memory;
    EXPECT_EQ(h.ctx->set.limit_subdirs, tc.subdirs) << tc.memory;
    EXPECT_EQ(h.ctx->set.limit_disks, tc.disks) << tc.memory;
  }
}

// The results match taking the typed value modulo 65536 and then holding it between 1 and 16384:
// -5 becomes 65531 and gives 16384, while 65536 becomes 0 and gives 1.
TEST(SizeLimitsTest, LimitsAreClampedToWhatATableHolds) {
  struct Case {
    int typed, applied;
  };
  for (const Case& tc : {Case{20000, 16384}, Case{16384, 16384}, Case{16383, 16383}, Case{0, 1},
                         Case{-5, 16384}, Case{-25536, 16384}, Case{65536, 1}}) {
    Harness h;
    // Enough memory for three tables at the maximum, so that the clamp is tested and not the
    // memory question.
    h.os.memory.set_override(4u << 20);
    allocate(h, tc.typed, tc.typed, tc.typed);
    EXPECT_EQ(h.ctx->cat.max_files, tc.applied) << tc.typed;
    EXPECT_EQ(h.ctx->cat.max_subdirs, tc.applied) << tc.typed;
    EXPECT_EQ(h.ctx->cat.max_disks, tc.applied) << tc.typed;
    // The applied value is written back to the settings, so they agree with the tables afterwards.
    EXPECT_EQ(h.ctx->set.limit_files, tc.applied) << tc.typed;
    EXPECT_EQ(h.ctx->cat.files.size(), static_cast<size_t>(tc.applied));
    EXPECT_EQ(h.ctx->cat.subdir_count, 1);
  }
}

// Both answers return 0. N puts the changed limits back to the sizes of the tables in use and
// keeps the data; Y builds tables of the new sizes and drops the disks and files.
TEST(SizeLimitsTest, ChangingLimitsWithDisksLoadedAsksFirst) {
  for (char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Harness h;
    allocate(h, 100, 20, 10);
    Catalog& c = h.ctx->cat;
    add_disk(c, "KEEP");
    add_file(c, "F", "", 0, 0, false, "note");
    h.ctx->set.limit_files = 500;
    h.ctx->set.limit_disks = 50;
    h.dev.type(std::string(1, answer));
    EXPECT_EQ(apply_size_limits(*h.ctx, 5), 0);
    EXPECT_NE(shown(h).find("Size limits cannot be changed with a database in memory."),
              std::string::npos);
    if (answer == 'N') {
      EXPECT_EQ(h.ctx->set.limit_files, 100);
      EXPECT_EQ(h.ctx->set.limit_disks, 10);
      EXPECT_EQ(c.max_files, 100);
      EXPECT_EQ(c.disk_count, 1);
      EXPECT_EQ(c.file_count, 1);
      EXPECT_EQ(c.files[0].comment, "note");
    } else {
      EXPECT_EQ(c.max_files, 500);
      EXPECT_EQ(c.max_disks, 50);
      EXPECT_EQ(c.disk_count + c.file_count, 0);
      // The remaining entry is the root, made again with the new tables.
      EXPECT_EQ(c.subdir_count, 1);
    }
  }
}

// A limit above the largest table compares as its clamped value, so leaving
// the menu again does not offer to erase the data.
TEST(SizeLimitsTest, OverLargeLimitIsNoChangeAgainstItsClampedTable) {
  Harness h;
  allocate(h, 20000, 20, 10);
  add_disk(h.ctx->cat, "KEEP");
  // The first call already wrote 16384 back to the settings, so the larger number has to be
  // entered again to be compared with the clamped table.
  h.ctx->set.limit_files = 20000;
  EXPECT_EQ(apply_size_limits(*h.ctx, 5), 0);  // no question: no key is read
  EXPECT_EQ(h.ctx->cat.disk_count, 1);
  EXPECT_EQ(h.ctx->cat.max_files, 16384);
}

// Y ends the program with status 1, which the harness turns into an exception. N returns 1 and
// leaves no tables at all, not even the ones that existed before the attempt.
TEST(SizeLimitsTest, NotEnoughMemory) {
  for (char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Harness h;
    allocate(h, 100, 20, 10);
    // Lowered only after the first tables are made, so the failure falls on the change of limits.
    h.os.memory.set_override(2000);
    h.ctx->set.limit_files = 3000;
    h.dev.type(std::string(1, answer));
    if (answer == 'Y') {
      try {
        apply_size_limits(*h.ctx, 5);
        ADD_FAILURE() << "program did not end";
      } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
      }
    } else {
      EXPECT_EQ(apply_size_limits(*h.ctx, 5), 1);
      EXPECT_FALSE(h.ctx->cat.has_tables());
      EXPECT_EQ(h.ctx->cat.max_subdirs + h.ctx->cat.max_disks, 0);
      EXPECT_TRUE(h.ctx->cat.files.empty());
      // Smaller limits can be applied afterwards.
      h.os.memory.set_override(1 << 20);
      // The limit of 3000 is still in the settings, and with a megabyte free the same call now
      // succeeds.
      EXPECT_EQ(apply_size_limits(*h.ctx, 5), 0);
      EXPECT_EQ(h.ctx->cat.max_files, 3000);
    }
    EXPECT_NE(shown(h).find("Not enough memory.  Do you want to give up and return to DOS? "),
              std::string::npos);
  }
}

// The start-up and reload sequences around the configuration read and the
// database load.
TEST(SizeLimitsTest, StartupAndReloadSequences) {
  struct Case {
    int mode;
    int getconf_result;
    // Whether a database name was already given before the call; the next field is what the load
    // must see.
    bool given_before;
    bool given_at_load;
    const char* db_at_load;
  };
  // In mode 0 a given name survives to the load only if the configuration was found. In mode 3 the
  // name is derived from the configuration's, WORK.CNF giving WORK.DIR in the same directory, and
  // counts as given even though that file is missing.
  const Case cases[] = {
      {0, 0, true, true, "C:\\MY.DIR"},
      {0, 1, true, false, "C:\\MY.DIR"},  // no configuration: the name is asked
      {0, 0, false, false, "C:\\MY.DIR"},
      {3, 1, false, true, "C:\\CFG\\WORK.DIR"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.mode * 10 + tc.getconf_result);
    Harness h;
    Context& ctx = *h.ctx;
    // A reload starts with tables in place, while start-up has none yet. No disks are loaded, so
    // changing limits asks nothing.
    if (tc.mode == 3) allocate(h, 100, 20, 10);
    ctx.prog.cnf_file_name = "C:\\CFG\\WORK.CNF";
    ctx.prog.db_file_name = "C:\\MY.DIR";
    ctx.prog.db_name_given = tc.given_before;
    // This flag and the paper width are set to values the sequences must replace: start-up
    // restores the default width of 80, and a reload clears the flag.
    ctx.cat.unsaved = true;
    ctx.set.paper_width = 132;
    // The configuration file is there (and read) when the case says so.
    test::TempDir& drive = h.mount_temp('C');
    drive.mkdir("CFG");
    if (tc.getconf_result == 0)
      drive.write("CFG/WORK.CNF",
                  test::config_file_with([](Context& k) { k.set.width_archive = 7; }));
    else
      h.dev.type(" ");  // for the "not found" message
    int loads = 0;
    bool given_at_load = false;
    std::string db_at_load;
    // Stands in for the database load and records the state at that moment, since db_name_given is
    // cleared again before apply_size_limits returns. The load is called with mode 0 whatever mode
    // the sequence itself runs in.
    ctx.hooks.getdvx = [&](Context& c, int m, const LoadFilter&) {
      EXPECT_EQ(m, 0);
      ++loads;
      given_at_load = c.prog.db_name_given;
      db_at_load = c.prog.db_file_name;
      EXPECT_EQ(c.cat.subdir_count, 1);  // tables made before the load
      return 0;
    };
    EXPECT_EQ(apply_size_limits(ctx, tc.mode), 0);
    // Read without asking for the name.
    EXPECT_EQ(ctx.set.width_archive, tc.getconf_result == 0 ? 7 : 0);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(given_at_load, tc.given_at_load);
    EXPECT_EQ(db_at_load, tc.db_at_load);
    EXPECT_FALSE(ctx.prog.db_name_given);
    if (tc.mode == 0) {
      EXPECT_EQ(ctx.set.paper_width, 80);  // defaults set first
    } else {
      EXPECT_FALSE(ctx.cat.unsaved);
    }
    EXPECT_TRUE(ctx.cat.has_tables());
  }
}

}  // namespace
}  // namespace dv
