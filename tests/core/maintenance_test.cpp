// The maintenance commands on small catalogues: removing the middle disk of
// three (links renumbered, the saved bytes equal to those of a catalogue
// that never held it), removal by the label in the drive, renaming, clearing
// and purging duplicates. Every command is followed by the link check.
#include "core/maintenance.h"

#include <gtest/gtest.h>

#include <string>

#include "core/database.h"
#include "platform/dos.h"
#include "tests/core/shown.h"
#include "tests/core/tables.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using namespace test::tables;
using platform::pack_dos_date;

// One disk: its root .ID entry, a file, an archive with a member, and a
// subdirectory with its .ID entry and a file.
void add_full_disk(Catalog& c, const char* name, const char* sub) {
  // Read before the disk is added, so the old count is the new disk's index.
  const int d = c.disk_count;
  add_disk(c, name);
  add_file(c, "", "ID", d, 0, false, name);
  add_file(c, "README", "TXT", d, 0);
  // A member's directory field holds the index of its archive in the file table, not a
  // subdirectory, so the index is kept for INNER.
  const int zip = add_file(c, "PACK", "ZIP", d, 0);
  add_file(c, "INNER", "EXE", d, zip, true, "member");
  add_subdir(c, sub, d);
  // The subdirectory just added is the last in the table. Entry 0 is the shared root, so the first
  // disk's own one is 1, the second's 2.
  add_file(c, "", "ID", d, c.subdir_count - 1, false, sub);
  add_file(c, "DEEP", "DAT", d, c.subdir_count - 1);
  c.disks[static_cast<size_t>(d)].file_count = 5;
  c.disks[static_cast<size_t>(d)].subdir_count = 1;
}

// GoogleTest builds a new fixture for every test, so each starts with its own harness and an empty
// catalogue.
class Maintenance : public ::testing::Test {
 protected:
  void SetUp() override { prepare(h); }
  // Static, with the harness passed in, so that a test can set up a second program exactly like
  // the fixture's own.
  static void prepare(test::Harness& x) {
    test::make_tables(*x.ctx, 60, 20, 8);
    x.mount_temp('C');
    x.set_clock(2026, 12, 21);
    x.ctx->prog.db_file_name = "C:\\DV.DIR";
    x.ctx->set.drive1 = 'A';
  }
  std::string out() const { return test::shown(h); }
  // The disk names in catalogue order, each closed by a bar. They come padded to 11 columns, so
  // the expected strings must keep their blanks.
  std::string names() const {
    std::string s;
    for (int i = 0; i < ctx.cat.disk_count; ++i)
      s += disk_name(ctx.cat.disks[static_cast<size_t>(i)]) + "|";
    return s;
  }

  test::Harness h;
  // Bound from h, so it must stay declared after it: members are initialised in order of
  // declaration.
  Context& ctx = *h.ctx;
};

TEST_F(Maintenance, RemovingTheMiddleDiskKeepsTheOthersAsIfItNeverWas) {
  add_full_disk(ctx.cat, "ALPHA", "\\A");
  add_full_disk(ctx.cat, "MIDDLE", "\\M");
  add_full_disk(ctx.cat, "OMEGA", "\\O");
  // The leading E is not part of the name; the message below shows MIDDLE alone.
  h.dev.type("EMIDDLE\r\r");
  EXPECT_EQ(remove_disks(ctx), 0);
  EXPECT_NE(out().find("Volume MIDDLE      deleted"), std::string::npos) << out();
  expect_ordering_rules(ctx.cat);
  EXPECT_EQ(names(), "ALPHA      |OMEGA      |");
  EXPECT_EQ(ctx.cat.file_count, 12);
  EXPECT_EQ(ctx.cat.subdir_count, 3);
  // Each disk has six file entries, so OMEGA's move from 12-17 to 6-11. Its subdirectory was entry
  // 3 and becomes 2 once MIDDLE's is gone.
  EXPECT_EQ(ctx.cat.files[10].dir, 2) << "OMEGA's subdirectory file names the moved entry";
  // PACK.ZIP was entry 14 and is now 8, so the link of INNER.EXE has to drop by six as well.
  EXPECT_EQ(ctx.cat.files[9].dir, 8) << "OMEGA's member names its archive's new index";
  EXPECT_TRUE(ctx.cat.unsaved);
  h.dev.type("\r");  // the name as it stands
  ASSERT_EQ(save_database(ctx), 0);

  test::Harness fresh;
  prepare(fresh);
  add_full_disk(fresh.ctx->cat, "ALPHA", "\\A");
  add_full_disk(fresh.ctx->cat, "OMEGA", "\\O");
  fresh.dev.type("\r");
  ASSERT_EQ(save_database(*fresh.ctx), 0);
  // Comparing whole files also catches leftovers of MIDDLE that the checks on single fields would
  // miss.
  EXPECT_EQ(h.temps[0]->read("DV.DIR"), fresh.temps[0]->read("DV.DIR"));
}

TEST_F(Maintenance, RemovalByTheLabelInTheDrive) {
  add_full_disk(ctx.cat, "ALPHA", "\\A");
  add_full_disk(ctx.cat, "OMEGA", "\\O");
  test::TempDir& a = h.mount_temp('A');
  a.write(".dvxlabel", "OMEGA\n");
  struct Step {
    const char* label;  // null: no label file
    const char* expect;
  };
  // The order matters: the first step removes OMEGA, and the other two must leave ALPHA alone.
  const Step steps[] = {{"OMEGA", "Volume OMEGA       deleted"},
                        {"GAMMA", "Volume GAMMA      not found in database\n"},
                        {nullptr, "No volume name found\n"}};
  for (const Step& s : steps) {
    if (s.label)
      a.write(".dvxlabel", std::string(s.label) + "\n");
    else
      std::filesystem::remove(a.path() / ".dvxlabel");
    // Keys a step left unread would otherwise answer the prompts of the next one.
    h.dev.input.clear();
    h.dev.type(" \r");
    h.dev.out.clear();
    // A name that is not found, or no label at all, still returns 0; an empty catalogue returns 1,
    // as the clearing test shows.
    EXPECT_EQ(remove_disks(ctx), 0);
    EXPECT_NE(out().find(s.expect), std::string::npos) << out();
    expect_ordering_rules(ctx.cat);
  }
  EXPECT_EQ(names(), "ALPHA      |");
  // Ctrl-E opens a typed name just as the letter E does, and the name is looked up and shown in
  // the case it was typed.
  h.dev.type("\x05nope\r\r");
  EXPECT_EQ(remove_disks(ctx), 0);
  EXPECT_NE(out().find("Volume nope       not found in database"), std::string::npos) << out();
  EXPECT_NE(out().find("to read volume name from disk drive A"), std::string::npos);
}

TEST_F(Maintenance, RenameCases) {
  struct Case {
    bool upper;
    const char* keys;
    const char* message;
    const char* names;
  };
  // With upper set, both typed names are raised to capitals: "work" finds WORK and "spare"
  // collides with SPARE. Without it the case must match. A disk's own present name also counts as
  // taken.
  const Case cases[] = {
      {true, "work\rnew\r", "Name changed to NEW         in database.\n",
       "NEW        |SPARE      |"},
      {false, "work\rNew\r", "Not found in database", "WORK       |SPARE      |"},
      {false, "WORK\rNew\r", "Name changed to New         in database.\n",
       "New        |SPARE      |"},
      {true, "WORK\rWORK\r", "That name already exists in the database",
       "WORK       |SPARE      |"},
      {true, "WORK\rspare\r", "That name already exists in the database",
       "WORK       |SPARE      |"},
      {true, "WORK\r\x1b", "", "WORK       |SPARE      |"},
  };
  // A successful rename changes the catalogue, so every case gets its own harness.
  for (const Case& c : cases) {
    test::Harness x;
    prepare(x);
    add_full_disk(x.ctx->cat, "WORK", "\\W");
    add_full_disk(x.ctx->cat, "SPARE", "\\S");
    x.dev.type(c.keys);
    rename_disk(*x.ctx, c.upper);
    std::string shown = test::shown(x);
    // An empty message is found in any text, so the Esc case rests on the name and unsaved checks
    // below.
    EXPECT_NE(shown.find(c.message), std::string::npos) << c.keys << "\n" << shown;
    std::string n;
    for (int i = 0; i < x.ctx->cat.disk_count; ++i)
      n += disk_name(x.ctx->cat.disks[static_cast<size_t>(i)]) + "|";
    EXPECT_EQ(n, c.names) << c.keys;
    // rfind from position 0 tests for a prefix: the catalogue must be marked unsaved exactly when
    // the case expects a changed name.
    EXPECT_EQ(x.ctx->cat.unsaved, std::string(c.message).rfind("Name changed", 0) == 0) << c.keys;
    expect_ordering_rules(x.ctx->cat);
  }
}

TEST_F(Maintenance, ClearAsksWithTheDefaultByUnsavedData) {
  add_full_disk(ctx.cat, "WORK", "\\W");
  ctx.cat.unsaved = true;
  h.dev.type("\r");  // default No
  EXPECT_EQ(clear_catalog(ctx), 1);
  EXPECT_NE(out().find("Warning: in-memory data has not been saved to disk"), std::string::npos);
  EXPECT_EQ(ctx.cat.disk_count, 1);

  // The same lone Enter now clears, because nothing would be lost.
  ctx.cat.unsaved = false;
  h.dev.out.clear();
  h.dev.type("\r");  // default Yes
  EXPECT_EQ(clear_catalog(ctx), 0);
  EXPECT_EQ(out().find("Warning"), std::string::npos);
  EXPECT_EQ(ctx.cat.disk_count, 0);
  EXPECT_EQ(ctx.cat.file_count, 0);
  // The root entry outlives the clearing, so an empty catalogue has one subdirectory, not none.
  EXPECT_EQ(ctx.cat.subdir_count, 1);
  EXPECT_EQ(ctx.cat.subdirs[0].path, "Root");
  expect_ordering_rules(ctx.cat);
  EXPECT_EQ(remove_disks(ctx), 1);
  EXPECT_NE(out().find("No disks in database"), std::string::npos);
}

TEST_F(Maintenance, PurgeKeepsTheNewestWithTheMostFilesEarliest) {
  Catalog& c = ctx.cat;
  struct Disk {
    const char* name;
    int day, files;
  };
  // The first WORK loses by date, day 1 against day 3. The last two tie on date and file count, so
  // the earlier of them stays and two disks go.
  const Disk disks[] = {{"WORK", 1, 10}, {"OTHER", 2, 1}, {"WORK", 3, 12}, {"WORK", 3, 12}};
  for (const Disk& d : disks) {
    add_full_disk(c, d.name, "\\X");
    c.disks[c.disk_count - 1u].date_indexed = pack_dos_date(1992, 5, d.day);
    c.disks[c.disk_count - 1u].file_count = static_cast<uint16_t>(d.files);
  }
  c.files[c.file_count - 1u].comment = "last";
  // The two tied disks look alike in names(), so a comment on the last file of each tells which
  // one survived: the third disk owns entries 12-17, the fourth ends at 23.
  c.files[17].comment = "kept";  // DEEP.DAT of the third disk
  c.unsaved = false;
  EXPECT_EQ(purge_dups(ctx), 0);
  EXPECT_NE(out().find("2 duplicates removed"), std::string::npos) << out();
  EXPECT_NE(out().find("Volume WORK        - duplicate deleted\n"), std::string::npos);
  EXPECT_EQ(names(), "OTHER      |WORK       |");
  EXPECT_EQ(c.files[c.file_count - 1u].comment, "kept");
  expect_ordering_rules(c);

  h.dev.out.clear();
  // Reset because the first purge changed the catalogue; a purge that finds no duplicates must
  // leave the flag alone.
  c.unsaved = false;
  EXPECT_EQ(purge_dups(ctx), 0);
  EXPECT_NE(out().find("0 duplicates removed"), std::string::npos);
  EXPECT_FALSE(c.unsaved);
  EXPECT_EQ(names(), "OTHER      |WORK       |");
}

}  // namespace
}  // namespace dv
