// The indexing run: the disk record, naming (label, menu options, manual
// mode), the questions before a disk is replaced, comments carried over,
// dummy entries, starting subdirectories, limits, sick disks, alternating
// drives and changers; and the list-directory and label commands.
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>

#include "indexing/indexing.h"
#include "tests/indexing/fixture.h"
#include "tests/support/disk_word.h"

namespace dv::test {
namespace {

using Strings = std::vector<std::string>;
// Ctrl+E arrives as the control code 5, E being the fifth letter. The naming menu shows this
// option as ^E.
constexpr int kCtrlE = 5;

bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

// Runs a further indexing pass over whatever the drive holds by then. The closing q counts on the
// rule that any key but the space ends the run at the next disk prompt, so the answers must use up
// exactly the questions asked in between; one too few and q answers a question instead.
struct RunTest : IndexingTest {
  // Index the tree of A: once more, answering `answers` after the space.
  void index_again(std::initializer_list<int> answers) {
    h.dev.keys({' '});
    h.dev.keys(answers);
    h.dev.keys({'q'});
    diskadd(ctx, kPassIndex);
  }
};

TEST_F(RunTest, DiskRecordOfALabelledDisk) {
  label(a, "ARCHIVE1");
  // The .ID entry takes its date and time from the label, which the harness keeps as the file
  // .dvxlabel, so the test pins that file's time. DOS times have two-second steps: the even 10
  // comes back unchanged, an odd second could not.
  set_mtime(a.path() / ".dvxlabel", 2020, 5, 6, 7, 8, 10);
  a.write("readme.txt", "12345");
  a.write("dos/command.com", "c");
  a.write("dos/util/x.exe", "x");
  ctx.set.auto_category = 1;
  ctx.set.auto_category_text = "AUTO";
  ASSERT_EQ(index_one(), 0);

  ASSERT_EQ(ctx.cat.disk_count, 1);
  // Six entries are stored but three count as files: README.TXT, COMMAND.COM and X.EXE.
  // COMMAND.COM lies in \DOS here and the disk is still marked bootable, so the mark does not
  // depend on the file being in the root.
  const DiskEntry& d = ctx.cat.disks[0];
  EXPECT_EQ(disk(0), "ARCHIVE1   ");
  EXPECT_EQ(d.file_count, 3) << "the .ID entries are not counted";
  EXPECT_EQ(d.subdir_count, 2);
  EXPECT_EQ(d.bootable, 'Y');
  EXPECT_EQ(d.date_indexed, platform::pack_dos_date(2026, 12, 21));
  EXPECT_GT(d.bytes_total, 0u);
  EXPECT_LE(d.bytes_free, d.bytes_total);
  EXPECT_EQ(entries(), (Strings{"Root:.ID", "Root:README.TXT", "\\DOS:.ID", "\\DOS:COMMAND.COM",
                                "\\DOS\\UTIL:.ID", "\\DOS\\UTIL:X.EXE"}));
  const FileEntry& id = ctx.cat.files[0];
  EXPECT_EQ(id.date, platform::pack_dos_date(2020, 5, 6));
  EXPECT_EQ(id.time, platform::pack_dos_time(7, 8, 10));
  EXPECT_EQ(id.category, "") << "the disk's own entry never takes the auto-category";
  EXPECT_EQ(ctx.cat.files[2].category, "AUTO");
  EXPECT_TRUE(ctx.cat.unsaved);
  EXPECT_TRUE(
      contains(out(), "Hit space bar to read next disk from drive A, any other key if done: "));
  EXPECT_TRUE(contains(out(), "Volume name: ARCHIVE1   \n"));
  EXPECT_TRUE(contains(out(), "Indexing..."));
}

// A disk larger than 4 GB stores 0xFFFFFFFF for what does not fit 32 bits.
// The host's file system under the test is the disk: the case needs one of
// more than 4 GB (with more than 5 GB free for the free-space half).
TEST_F(RunTest, SpaceOfADiskLargerThan4GBIsStoredAsAll32Bits) {
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(a.path().c_str(), &vfs), 0);
  // Both factors are widened before the product, as a block count times a block size can pass 32
  // bits where the platform's types are that narrow.
  const uint64_t total = uint64_t{vfs.f_blocks} * vfs.f_frsize;
  const uint64_t avail = uint64_t{vfs.f_bavail} * vfs.f_frsize;
  if (total <= 0xFFFFFFFFull) GTEST_SKIP() << "the file system under the test holds 4 GB or less";
  label(a, "HUGE");
  ASSERT_EQ(index_one(), 0);
  EXPECT_EQ(ctx.cat.disks[0].bytes_total, 0xFFFFFFFFu);
  // This is 5 GB, one more than the field can hold. The margin keeps the check steady when
  // something else takes space on the host between this reading and the indexing run.
  if (avail > 0x140000000ull) {
    EXPECT_EQ(ctx.cat.disks[0].bytes_free, 0xFFFFFFFFu);
  }
}

TEST_F(RunTest, EmptyDiskAndNoCommandComInTheRoot) {
  label(a, "BLANK");
  // The extension is one letter short of COM, so a comparison that stopped early or matched a
  // prefix would wrongly mark the disk bootable.
  a.write("command.co", "not it");
  index_one();
  ASSERT_EQ(ctx.cat.disk_count, 1);
  EXPECT_EQ(ctx.cat.disks[0].bootable, 'N');
  EXPECT_EQ(ctx.cat.disks[0].file_count, 1);
  EXPECT_EQ(ctx.cat.disks[0].subdir_count, 0);
}

TEST_F(RunTest, ArchiveMembersFollowTheirArchiveAndCount) {
  label(a, "TOOLS");
  a.write("tools.zip", make_zip({{"bin/command.com", "c"}, {"readme.txt", "r"}}, 0x2821, 0));
  a.write("z.txt", "z");
  index_one();
  ASSERT_EQ(entries(),
            (Strings{"Root:.ID", "Root:TOOLS.ZIP", "+:COMMAND.COM", "+:README.TXT", "Root:Z.TXT"}));
  // For an archive member, dir is not a directory number but the index of its archive in the file
  // table: TOOLS.ZIP is entry 1. The path inside the archive is dropped, so bin/command.com is
  // listed as COMMAND.COM.
  EXPECT_EQ(ctx.cat.files[2].dir, 1);
  EXPECT_EQ(ctx.cat.disks[0].file_count, 4) << "members count as files";
  EXPECT_EQ(ctx.cat.disks[0].bootable, 'N') << "COMMAND.COM inside an archive does not boot";
}

TEST_F(RunTest, LowMemoryAfterADiskWarnsAndTheRunGoesOn) {
  label(a, "LOW");
  a.write("f.txt", "f");
  h.os.memory.set_override(4000);
  // The space starts the disk, x answers the message that waits, and q is left for the next disk
  // prompt, which must still appear because low memory does not end the run.
  h.dev.keys({' ', 'x', 'q'});
  EXPECT_EQ(diskadd(ctx, kPassIndex), 0);
  EXPECT_TRUE(contains(out(), "Almost out of memory, directory partially processed"));
  EXPECT_TRUE(contains(out(), "Warning, only 4000 bytes of memory left"));
  EXPECT_EQ(ctx.cat.disk_count, 1);
  // The search starts at the warning because the same prompt was already printed before the disk
  // was read; over the whole output it would succeed even if the run had stopped.
  EXPECT_TRUE(contains(out().substr(out().find("Warning, only")), "Hit space bar"));
}

TEST_F(RunTest, AutoCommentListsTheNewDisksEntries) {
  ctx.set.auto_comment = 1;
  label(a, "NOTES");
  a.write("f.txt", "f");
  a.write("g.txt", "g");
  index_one();
  index_one();  // replaces the first copy: its entries are the last ones again
  ASSERT_EQ(ctx.cat.file_count, 3);
  // The selection holds indexes into the file table. Each copy of the disk has three entries, so
  // indexes that still allowed for the replaced copy would read 3, 4, 5 rather than 0, 1, 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ctx.cat.selection[i], i);

  make_tables(ctx, 50, 10, 4);
  // Without .ID entries and with both files deleted, the disk adds nothing to the file table,
  // which leaves the auto-comment step with an empty list.
  ctx.set.make_id_entries = 0;
  std::filesystem::remove(a.path() / "f.txt");
  std::filesystem::remove(a.path() / "g.txt");
  index_one();
  EXPECT_TRUE(contains(out(), "No files for auto-commenting"));
}

TEST_F(RunTest, StartingSubdirectory) {
  label(a, "SRC");
  a.write("top.txt", "t");
  a.write("dos/x.com", "x");
  a.write("dos/util/y.exe", "y");
  // The setting is given in lower case, without a leading backslash and with a trailing backslash
  // and spaces; all of that has to come down to \DOS. TOP.TXT lies above the starting point and
  // must not be indexed.
  ctx.set.start_dir = "dos\\  ";
  index_one();
  EXPECT_EQ(subdirs(), (Strings{"\\DOS", "\\DOS\\UTIL"}));
  EXPECT_EQ(entries(), (Strings{"Root:.ID", "\\DOS:X.COM", "\\DOS\\UTIL:.ID", "\\DOS\\UTIL:Y.EXE"}))
      << "the starting directory has no .ID entry of its own";
  EXPECT_EQ(ctx.cat.disks[0].file_count, 2);
  EXPECT_EQ(ctx.cat.disks[0].subdir_count, 2);
}

TEST_F(RunTest, MissingStartingSubdirectoryRecordsNothing) {
  label(a, "SRC");
  a.write("top.txt", "t");
  ctx.set.start_dir = "\\NOWHERE";
  h.dev.keys({' ', 'x'});
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  EXPECT_TRUE(contains(out(), "Starting subdirectory not found"));
  // A starting directory that cannot be found must not leave a disk record without entries behind,
  // so both tables are checked, not just the return value.
  EXPECT_EQ(ctx.cat.disk_count, 0);
  EXPECT_EQ(ctx.cat.file_count, 0);
}

TEST_F(RunTest, DummyEntries) {
  label(a, "DUMMY");
  a.write("f.txt", "f");
  a.write("d1/d2/g.txt", "g");
  struct Case {
    int make_id, with_tree;
    Strings entries, subdirs;
    int disks;
  } cases[] = {
      {1, 0, {"Root:.ID"}, {}, 1},
      {1, 1, {"Root:.ID", "\\D1:.ID", "\\D1\\D2:.ID"}, {"\\D1", "\\D1\\D2"}, 1},
      {0, 0, {}, {}, 0},
  };
  for (const auto& c : cases) {
    // The trace number packs both switches: 2 is the disk entry alone, 3 adds the tree, and 0 is
    // the refused case without .ID entries.
    SCOPED_TRACE(c.with_tree + 2 * c.make_id);
    make_tables(ctx, 50, 10, 4);
    h.dev.out.clear();
    ctx.set.make_id_entries = c.make_id;
    ctx.set.dummy_subdirs = c.with_tree;
    index_one(kPassDummy);
    EXPECT_EQ(entries(), c.entries);
    EXPECT_EQ(subdirs(), c.subdirs);
    ASSERT_EQ(ctx.cat.disk_count, c.disks);
    if (c.disks) {
      // A dummy disk counts one file whether one or three .ID entries were made, while a really
      // indexed disk leaves .ID entries out of its count. The question mark stands where a real
      // reading would put Y or N.
      EXPECT_EQ(ctx.cat.disks[0].file_count, 1);
      EXPECT_EQ(ctx.cat.disks[0].bootable, '?');
      EXPECT_EQ(ctx.cat.disks[0].subdir_count, c.subdirs.size());
      EXPECT_TRUE(contains(out(), "Making dummy entries into database (file names not entered)"));
    } else {
      EXPECT_TRUE(contains(out(), "Must enable .ID entries to make dummy entries"));
    }
    // Keys that a case did not use would otherwise be taken as answers by the next one.
    h.dev.input.clear();
  }
}

// Each row types the answer to the mixed-case question, a space to read the disk, then the name. A
// typed name is upper-cased unless mixed case was chosen, and Return alone takes the label if
// there is one. An unlabelled disk given Return or Escape is not recorded. Names are padded with
// spaces to the 11 characters of a DOS label.
TEST_F(RunTest, ManualNaming) {
  struct Case {
    bool labelled;
    std::string mixed, typed, name;
    int disks;
  } cases[] = {
      {true, "N", "backup\r", "BACKUP     ", 1},
      {true, "Y", "Backup\r", "Backup     ", 1},
      {true, "N", "\r", "LBL        ", 1},
      {false, "N", "\r", "", 0},
      {false, "N", "\x1b", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + (c.labelled ? " labelled" : ""));
    make_tables(ctx, 50, 10, 4);
    h.dev.out.clear();
    h.dev.input.clear();
    // The directory is shared by the rows, so a label from an earlier row has to go before an
    // unlabelled one runs. Removing a file that is not there is no error.
    std::filesystem::remove(a.path() / ".dvxlabel");
    if (c.labelled) label(a, "LBL");
    h.dev.type(c.mixed + " " + c.typed + "q");
    diskadd(ctx, kPassManual);
    ASSERT_EQ(ctx.cat.disk_count, c.disks);
    EXPECT_TRUE(
        contains(out(), "Indexing with manual name override.  Do you want mixed-case labels? "));
    EXPECT_TRUE(contains(
        out(), c.labelled ? "Volume label is LBL         enter name in database if different: "
                          : "Disk is unlabeled, enter name to use in database: "));
    if (!c.disks) continue;
    EXPECT_EQ(disk(0), c.name);
    EXPECT_EQ(ctx.cat.files[0].date, 0) << "a disk named by hand has no label date";
    EXPECT_TRUE(contains(out(), "Name used but not written to disk"));
  }
}

// E upper-cases the name and reports that it was not written to the disk; Ctrl+E keeps the case as
// typed and prints no such notice. An empty name after E counts as no name, so the third row needs
// a second E before the disk is recorded as TWO. Return or an unlisted key at the menu records
// nothing.
TEST_F(RunTest, NamingMenuOfAnUnlabelledDisk) {
  a.write("f.txt", "f");
  struct Case {
    std::string keys, name;
    bool name_used;
  } cases[] = {
      {" Etape\rq", "TAPE       ", true},
      {std::string(" ") + char(kCtrlE) + "Tape\rq", "Tape       ", false},
      {" E\r Etwo\rq", "TWO        ", true},
      {" \r", "", false},
      {" X", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    make_tables(ctx, 50, 10, 4);
    h.dev.out.clear();
    h.dev.input.clear();
    h.dev.type(c.keys);
    diskadd(ctx, kPassIndex);
    EXPECT_TRUE(contains(out(), "No volume name found, enter"));
    EXPECT_TRUE(contains(out(), "  - to write a label on the disk in drive A"));
    EXPECT_TRUE(contains(out(), "Enter option L,E,^E,D,ENTER: "));
    EXPECT_EQ(contains(out(), "Name used but not written to disk"), c.name_used);
    if (c.name.empty()) {
      EXPECT_EQ(ctx.cat.disk_count, 0);
      continue;
    }
    ASSERT_EQ(ctx.cat.disk_count, 1);
    EXPECT_EQ(disk(0), c.name);
    EXPECT_EQ(ctx.cat.files[0].date, 0);
    EXPECT_FALSE(std::filesystem::exists(a.path() / ".dvxlabel")) << "nothing written on the disk";
  }
}

TEST_F(RunTest, ListOptionOfTheMenuListsTheDisk) {
  a.write("f.txt", "f");
  h.dev.type(" D ");
  h.dev.type("Ename\rq");
  diskadd(ctx, kPassIndex);
  EXPECT_TRUE(contains(out(), "A:\\*.*\n  F.TXT\n"));
  EXPECT_EQ(ctx.cat.disk_count, 1);
  // The listing and the indexing both show F.TXT, yet it is in the table once: the D option must
  // not leave entries behind when the user returns to naming the disk.
  EXPECT_EQ(entries(), (Strings{"Root:.ID", "Root:F.TXT"}));
}

TEST_F(RunTest, LabelWrittenDuringTheRunIsRecognisedLater) {
  a.write("f.txt", "f");
  ctx.set.ask_replace = 1;
  // L writes the label before the disk is recorded, so the .ID entry gets the label's date. The
  // second reading finds the same name and date and asks its question, which N declines; q then
  // ends the run.
  h.dev.type(" LFLOPPY7\r");
  h.dev.type(" N");
  h.dev.type("q");
  diskadd(ctx, kPassIndex);
  EXPECT_TRUE(contains(out(), "New volume label FLOPPY7     written\n"));
  EXPECT_EQ(a.read(".dvxlabel").substr(0, 7), "FLOPPY7");
  EXPECT_TRUE(contains(out(), "This looks like a previously cataloged disk, re-index? "));
  ASSERT_EQ(ctx.cat.disk_count, 1) << "declined: nothing of the second pass is recorded";
  EXPECT_EQ(disk(0), "FLOPPY7    ");
  EXPECT_EQ(ctx.cat.file_count, 2);
  EXPECT_NE(ctx.cat.files[0].date, 0);
  EXPECT_FALSE(contains(out(), "Name used but not written to disk"));
}

// The question depends on the label date kept in the .ID entry. An equal date means the same disk,
// and a changed one, here 2010 against 2011, suggests another disk of that name. Where no date was
// stored, because the disk was named by hand or has no .ID entry, the third wording is used. Y
// replaces the old copy in each case.
TEST_F(RunTest, TheThreeReindexQuestions) {
  const char* same = "This looks like a previously cataloged disk, re-index? ";
  const char* differs =
      "This volume name is already in the database, but judging by the\n"
      "volume date, this appears to be a different disk, index anyway? ";
  const char* unknown = "This volume is already in the database (date not available), replace it? ";
  struct Case {
    const char* name;
    int first_mode, make_id;
    bool relabel;
    const char* question;
  } cases[] = {
      {"same label date", kPassIndex, 1, false, same},
      {"label rewritten", kPassIndex, 1, true, differs},
      {"first named by hand", kPassManual, 1, false, unknown},
      {"no .ID entries", kPassIndex, 0, false, unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_tables(ctx, 50, 10, 4);
    h.dev.out.clear();
    h.dev.input.clear();
    ctx.set.ask_replace = 1;
    ctx.set.make_id_entries = c.make_id;
    label(a, "SAMENAME");
    set_mtime(a.path() / ".dvxlabel", 2010, 1, 1, 10, 0, 0);
    a.write("f.txt", "f");
    // The manual pass has one question more: N declines mixed case, the space reads the disk and
    // Return accepts SAMENAME from the label, so the name matches later although no label date is
    // stored.
    if (c.first_mode == kPassManual)
      h.dev.type("N \rq");
    else
      h.dev.type(" q");
    diskadd(ctx, c.first_mode);
    ASSERT_EQ(ctx.cat.disk_count, 1);
    if (c.relabel) set_mtime(a.path() / ".dvxlabel", 2011, 1, 1, 10, 0, 0);
    index_again({'Y'});
    EXPECT_TRUE(contains(out(), c.question)) << out();
    EXPECT_TRUE(contains(out(), "Volume SAMENAME    replaced "));
    EXPECT_EQ(ctx.cat.disk_count, 1);
    EXPECT_EQ(disk(0), "SAMENAME   ");
  }
}

TEST_F(RunTest, ReplacingWithoutAskingCarriesCommentsOver) {
  label(a, "KEEP");
  a.write("a.txt", "a");
  a.write("dos/a.txt", "other");
  a.write("dos/b.txt", "b");
  index_one();
  ASSERT_EQ(entries(),
            (Strings{"Root:.ID", "Root:A.TXT", "\\DOS:.ID", "\\DOS:A.TXT", "\\DOS:B.TXT"}));
  // This refers to the table itself, not to a copy, so the same name reads the new entries after
  // the second run. The indexes do shift: NEW.TXT pushes \DOS:.ID from 2 to 3.
  auto& f = ctx.cat.files;
  f[0].comment = "the disk";
  f[0].category = "BACKUPS";
  f[1].comment = "root a";
  f[2].comment = "dos dir";
  f[4].category = "DOCS";
  a.write("new.txt", "n");
  ctx.set.auto_category = 1;
  ctx.set.auto_category_text = "AUTO";
  index_again({});

  EXPECT_FALSE(contains(out(), "re-index? "));
  EXPECT_TRUE(contains(out(), "Volume KEEP        replaced "));
  ASSERT_EQ(ctx.cat.disk_count, 1);
  ASSERT_EQ(entries(), (Strings{"Root:.ID", "Root:A.TXT", "Root:NEW.TXT", "\\DOS:.ID",
                                "\\DOS:A.TXT", "\\DOS:B.TXT"}));
  // Comments follow directory and name together: "root a" returns to the root's A.TXT and not to
  // the one in \DOS. An old category wins over the automatic one, as DOCS does on B.TXT, and AUTO
  // fills only empty ones. The disk's own entry keeps BACKUPS.
  struct Want {
    int at;
    const char *comment, *category;
  } wants[] = {{0, "the disk", "BACKUPS"}, {1, "root a", "AUTO"}, {2, "", "AUTO"},
               {3, "dos dir", "AUTO"},     {4, "", "AUTO"},       {5, "", "DOCS"}};
  for (const auto& w : wants) {
    EXPECT_EQ(f[w.at].comment, w.comment) << w.at;
    EXPECT_EQ(f[w.at].category, w.category) << w.at;
  }
  EXPECT_EQ(ctx.cat.disks[0].subdir_count, 1);
  EXPECT_EQ(ctx.cat.subdir_count, 2) << "the old copy's subdirectories are gone";
  // Directory 0 is the root, so \DOS is 1 once the old copy is gone. The table then holds two
  // directories, and a link of 2, not moved down with it, would point past its end.
  EXPECT_EQ(f[4].dir, 1);
}

TEST_F(RunTest, CommentOfAFileMovedIntoAnArchiveIsKept) {
  label(a, "MOVED");
  a.write("a.txt", "12345");
  a.write("b.txt", "12345");
  // The times are set after the writes, since writing a file changes its time.
  set_mtime(a.path() / "a.txt", 2015, 3, 3, 12, 0, 0);
  set_mtime(a.path() / "b.txt", 2015, 3, 3, 12, 0, 0);
  index_one();
  ASSERT_EQ(entries(), (Strings{"Root:.ID", "Root:A.TXT", "Root:B.TXT"}));
  ctx.cat.files[1].comment = "kept";
  ctx.cat.files[2].comment = "size differs";

  std::filesystem::remove(a.path() / "a.txt");
  std::filesystem::remove(a.path() / "b.txt");
  // The members share the files' day but say 9:00 instead of 12:00, so the time of day must not
  // prevent a match. A.TXT has 5 bytes in both places and keeps its comment; B.TXT grew from 5 to
  // 6 and loses it.
  const uint16_t day = platform::pack_dos_date(2015, 3, 3);
  a.write("old.zip", make_zip({{"a.txt", "12345"}, {"b.txt", "123456"}}, day,
                              platform::pack_dos_time(9, 0, 0)));
  index_again({});
  ASSERT_EQ(entries(), (Strings{"Root:.ID", "Root:OLD.ZIP", "+:A.TXT", "+:B.TXT"}));
  EXPECT_EQ(ctx.cat.files[2].comment, "kept");
  EXPECT_EQ(ctx.cat.files[3].comment, "");
}

TEST_F(RunTest, FileLimitKeepsOneEntryFewerThanTheLimit) {
  make_tables(ctx, 1000, 10, 4);
  label(a, "BIG");
  for (int i = 0; i < 1005; ++i) a.write("f" + std::to_string(i) + ".dat", "");
  h.dev.keys({' ', 'x', 'q'});
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  EXPECT_TRUE(contains(out(), "Reached limit of 1000 files"));
  // Of 999 entries one is the disk's .ID, which leaves 998 counted files out of the 1005 on the
  // disk.
  EXPECT_EQ(ctx.cat.file_count, 999);
  ASSERT_EQ(ctx.cat.disk_count, 1) << "the disk keeps what fitted";
  EXPECT_EQ(ctx.cat.disks[0].file_count, 998);
  // After the limit the run returns by itself without offering another disk; the q queued above is
  // not needed.
  EXPECT_FALSE(contains(out().substr(out().find("Reached limit")), "Hit space bar"));
}

// A catalogue near its limit: reading a catalogued disk again, grown past
// the room left, must not trade the complete old copy for a partial one.
TEST_F(RunTest, ReindexThatHitsTheLimitKeepsTheOldCopy) {
  // OTHER takes 9 of the 30 entries, its .ID and eight files. GROWING first takes 4: two .ID
  // entries, A.TXT and B.TXT.
  make_tables(ctx, 30, 10, 4);
  label(a, "OTHER");
  for (int i = 0; i < 8; ++i) a.write("o" + std::to_string(i) + ".txt", "");
  index_one();
  TempDir& b = h.mount_temp('B');
  ctx.set.drive1 = 'B';
  label(b, "GROWING");
  b.write("a.txt", "a");
  b.write("sub/b.txt", "b");
  index_one();
  ASSERT_EQ(ctx.cat.disk_count, 2);
  ctx.cat.files[first_file_of_disk(ctx, 1)].comment = "the disk";
  ctx.cat.files[first_file_of_disk(ctx, 1) + 1].comment = "file a";
  const Strings before = entries();
  const int subdirs_before = ctx.cat.subdir_count;
  // Cleared so that the last check can tell whether the abandoned reading marked the catalogue as
  // changed; the two earlier runs and the comments would hide it.
  ctx.cat.unsaved = false;

  // The new reading needs 34 entries, which with OTHER's 9 makes 43. It would not fit even if the
  // old copy were removed first, so giving up the old copy could not make it complete.
  for (int i = 0; i < 30; ++i) b.write("sub/n" + std::to_string(i) + ".txt", "");
  h.dev.out.clear();
  index_again({'x'});  // acknowledges the limit alert

  EXPECT_TRUE(contains(out(), "Reached limit of 30 files"));
  const size_t limit = out().find("Reached limit");
  EXPECT_TRUE(contains(out().substr(limit),
                       "\nVolume GROWING     kept as catalogued: its new reading is incomplete\n"))
      << out();
  EXPECT_FALSE(contains(out(), "replaced"));
  ASSERT_EQ(ctx.cat.disk_count, 2);
  EXPECT_EQ(disk(1), "GROWING    ");
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(ctx.cat.subdir_count, subdirs_before);
  EXPECT_EQ(ctx.cat.files[first_file_of_disk(ctx, 1)].comment, "the disk");
  EXPECT_EQ(ctx.cat.files[first_file_of_disk(ctx, 1) + 1].comment, "file a");
  EXPECT_FALSE(ctx.cat.unsaved) << "nothing changed";
}

// The old copy came from a damaged database (kept as read): links past the
// tables carry nothing over and read nothing outside them.
TEST_F(RunTest, DamagedOldCopyCarriesOverOnlyWhatItsLinksReach) {
  label(a, "DAMAGED");
  a.write("a.txt", "a");
  a.write("b.txt", "b");
  a.write("readme.txt", "r");
  Catalog& c = ctx.cat;
  set_disk_name(c.disks[0], "DAMAGED");
  c.disk_count = 1;
  // Builds old entries straight in the table, bypassing the indexing code, because a normal run
  // would not produce such links. The caller gives the disk word and dir separately, as what dir
  // points at depends on whether the entry is a member.
  auto old = [&](const char* name, const char* ext, uint32_t disk, uint32_t dir,
                 const char* comment) {
    FileEntry& e = c.files[c.file_count++];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.ext, sizeof e.ext, "%s", ext);
    test::set_disk_word(e, disk);
    e.dir = dir;
    e.comment = comment;
  };
  // A link equal to the table size is the first number past the end, the tightest case for a range
  // check. A.TXT has it as a directory number and README.TXT as the index of its archive. B.TXT
  // has valid links and shows that one bad entry does not stop the others from getting their
  // comments.
  old("A", "TXT", 0, static_cast<uint32_t>(c.max_subdirs), "no such directory");
  old("README", "TXT", test::kMemberWord, static_cast<uint32_t>(c.max_files), "no such archive");
  old("B", "TXT", 0, 0, "kept");
  index_again({});
  EXPECT_TRUE(contains(out(), "Volume DAMAGED     replaced "));
  ASSERT_EQ(entries(), (Strings{"Root:.ID", "Root:A.TXT", "Root:B.TXT", "Root:README.TXT"}));
  EXPECT_EQ(c.files[1].comment, "");
  EXPECT_EQ(c.files[2].comment, "kept");
  EXPECT_EQ(c.files[3].comment, "");
}

TEST_F(RunTest, ReadErrorKeepsASickDiskAndTheOldCopy) {
  label(a, "FRAGILE");
  a.write("a1.txt", "1");
  a.write("a2.txt", "2");
  a.write("sub/b.txt", "b");
  index_one();
  ASSERT_EQ(ctx.cat.disk_count, 1);
  ctx.cat.files[1].comment = "old comment";

  // The second pass is short of memory after the first file; while its
  // alert waits for a key the disk goes away.
  ActingDevice dev;
  // From here keys come from this device and output goes to it, so the checks below read dev.out
  // instead of out().
  h.os.device = &dev;
  dev.type(" x x");
  dev.act_at = 2;
  dev.action = [&] {
    std::filesystem::rename(a.path(), a.path().string() + ".gone");
    // Memory is plentiful again before the run goes on, so what ends the pass is the vanished
    // directory and not a second shortage.
    h.os.memory.set_override(1 << 20);
  };
  h.os.memory.set_override(100);
  diskadd(ctx, kPassIndex);
  // The directory gets its name back so that the path held by the temporary drive is valid again.
  std::filesystem::rename(a.path().string() + ".gone", a.path());

  EXPECT_TRUE(contains(dev.out, "Drive not ready error reading disk.\n")) << dev.out;
  EXPECT_TRUE(contains(dev.out,
                       "Volume name changed to \"Sick Disk\" in database.\n"
                       "Any previous indexing of this disk has been preserved.\n"
                       "Suggest reviewing and then deleting database entry for"));
  EXPECT_TRUE(contains(dev.out, "volume \"Sick Disk\""));
  ASSERT_EQ(ctx.cat.disk_count, 2);
  EXPECT_EQ(disk(0), "FRAGILE    ");
  EXPECT_EQ(ctx.cat.files[1].comment, "old comment");
  EXPECT_EQ(disk(1), "Sick Disk  ");
  // The sick disk holds its .ID entry and A1.TXT, and only the latter counts. A2.TXT was not
  // reached, while FRAGILE keeps its own record and comment beside it.
  EXPECT_EQ(ctx.cat.disks[1].file_count, 1);
  EXPECT_EQ(ctx.cat.disks[1].subdir_count, 1) << "SUB was listed before the disk went";
  const int first = first_file_of_disk(ctx, 1);
  EXPECT_STREQ(ctx.cat.files[first + 1].name, "A1");
}

TEST_F(RunTest, TwoDrivesAlternate) {
  TempDir& b = h.mount_temp('B');
  label(a, "DISKA");
  label(b, "DISKB");
  ctx.set.drive1 = 'A';
  ctx.set.drive2 = 'b';
  // Three spaces read A, B and A again, and q answers the fourth prompt, which is for B; hence the
  // expected ABAB. The second drive is set as a lower-case b and still has to be shown as B.
  h.dev.type("   q");
  diskadd(ctx, kPassIndex);
  const std::string prompt = "Hit space bar to read next disk from drive ";
  std::string drives;
  for (size_t at = out().find(prompt); at != std::string::npos; at = out().find(prompt, at + 1))
    drives += out()[at + prompt.size()];
  EXPECT_EQ(drives, "ABAB");
  ASSERT_EQ(ctx.cat.disk_count, 2) << "the third disk, from A again, replaced the first";
  // A new reading is recorded at the end and the old copy is then dropped, so replacing DISKA
  // moves it behind DISKB.
  EXPECT_EQ(disk(0), "DISKB      ");
  EXPECT_EQ(disk(1), "DISKA      ");
}

TEST_F(RunTest, ChangerGivesOneDiskPerPassUntilEmpty) {
  TempDir d1, d2, d3;
  label(d1, "ONE");
  label(d2, "TWO");
  label(d3, "THREE");
  d2.write("x.txt", "x");
  // Paths joined by a bar are mounted as one drive that hands out the next directory on each pass.
  // The fourth space finds the changer empty, which reads as a drive error, and N at the retry
  // question cancels the run with result 1.
  ASSERT_TRUE(h.os.drives.mount(
      'A', d1.path().string() + "|" + d2.path().string() + "|" + d3.path().string()));
  h.dev.type("    N");
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  ASSERT_EQ(ctx.cat.disk_count, 3);
  EXPECT_EQ(disk(0), "ONE        ");
  EXPECT_EQ(disk(1), "TWO        ");
  EXPECT_EQ(disk(2), "THREE      ");
  EXPECT_TRUE(contains(out(), "Error reading drive A:, is disk properly inserted?"));
  EXPECT_TRUE(contains(out(), "Hit Y to retry, N to cancel operation: "));
}

TEST_F(RunTest, ListDirectoryCommand) {
  label(a, "LISTME");
  a.write("top.txt", "t");
  a.write("sub/inner.txt", "i");
  // Return takes the default of all files on the disk, and x answers the closing wait for a key.
  h.dev.type("\rx");
  EXPECT_EQ(list_directory(ctx), 0);
  EXPECT_TRUE(contains(out(), "Hit return for all files on disk A, or enter path and file spec\n"));
  EXPECT_TRUE(contains(out(), "Volume label is LISTME     \n"));
  EXPECT_TRUE(contains(out(), "  TOP.TXT\n"));
  EXPECT_TRUE(contains(out(), "A:\\SUB\\*.*\n  INNER.TXT\n"));
  EXPECT_TRUE(contains(out(), "Hit any key to return to menu..."));
  EXPECT_EQ(ctx.cat.file_count, 0);
  EXPECT_EQ(ctx.cat.disk_count, 0);

  // Cleared because the first listing showed TOP.TXT, and the check that the narrower path leaves
  // it out searches the whole output.
  h.dev.out.clear();
  h.dev.type("a:\\sub\\*.*\rx");
  list_directory(ctx);
  EXPECT_TRUE(contains(out(), "  INNER.TXT\n"));
  EXPECT_FALSE(contains(out(), "TOP.TXT"));
}

TEST_F(RunTest, ListingWithAStartingSubdirectoryChangesNothing) {
  a.write("dos/x.com", "x");
  ctx.set.start_dir = "DOS";
  h.dev.type("\rx");
  list_directory(ctx);
  EXPECT_TRUE(contains(out(), "A:\\DOS\\*.*\n  X.COM\n"));
  EXPECT_EQ(ctx.cat.file_count, 0);
  // The one directory left is the root, which is there even in an empty catalogue: \DOS was walked
  // for the listing but must not stay in the table.
  EXPECT_EQ(ctx.cat.subdir_count, 1);
}

// The steps build on each other: the label written first is the one the second call shows and
// changes, and SECOND must then survive both the empty name and the refused write.
TEST_F(RunTest, LabelDiskCommand) {
  h.dev.type("first\r");
  EXPECT_EQ(label_disk(ctx), 0);
  EXPECT_TRUE(contains(out(), "\nDisk is not labeled"));
  EXPECT_TRUE(contains(out(), "\nEnter desired volume name: "));
  EXPECT_TRUE(contains(out(), "New volume label FIRST       written\n"));

  h.dev.type("second\r");
  EXPECT_EQ(label_disk(ctx), 0);
  EXPECT_TRUE(contains(out(), "\nVolume name: FIRST      "));
  EXPECT_TRUE(contains(out(), "Volume label changed to SECOND     \n"));
  EXPECT_EQ(a.read(".dvxlabel").substr(0, 6), "SECOND");

  h.dev.type("\r");
  EXPECT_EQ(label_disk(ctx), 1) << "an empty name writes nothing";

  h.os.drives.set_read_only('A', true);
  // The extra x answers the message about the failed write.
  h.dev.type("third\rx");
  EXPECT_EQ(label_disk(ctx), 1);
  EXPECT_TRUE(contains(out(), "Unable to change volume name"));
  EXPECT_EQ(a.read(".dvxlabel").substr(0, 6), "SECOND");
}

// A tree of 300 folders that hold only folders: the Part's screen stops at
// "--More--" page after page of "No files match " lines; the progress line
// shows counts instead and never waits.
TEST_F(RunTest, EmptyFoldersWithAProgressLineNeverWaitForAKey) {
  // The tree has 20 folders with 14 each, 20 + 280 = 300, and the root makes 301. The limits of
  // 400 leave room for these and for an .ID entry per directory, so no limit message can add
  // output or take a key.
  make_tables(ctx, 400, 400, 10);
  label(a, "FOLDERS");
  for (int top = 0; top < 20; ++top)
    for (int sub = 0; sub < 14; ++sub)
      a.mkdir("t" + std::to_string(top) + "/s" + std::to_string(sub));
  for (bool progress : {false, true}) {
    SCOPED_TRACE(progress);
    h.dev.out.clear();
    // The counts are set back by hand so that the second round indexes a new disk instead of
    // replacing the first. The directory count goes to 1, not 0, because the root has to stay.
    ctx.cat.disk_count = 0;
    ctx.cat.file_count = 0;
    ctx.cat.subdir_count = 1;
    IndexDriving driving;
    driving.progress_line = progress;
    // Keys enough for every page; the first one a page does not take ends the run.
    h.dev.keys({' '});
    for (int i = 0; i < 40; ++i) h.dev.keys({'x'});
    EXPECT_EQ(diskadd(ctx, kPassIndex, driving), 0);
    EXPECT_EQ(ctx.cat.subdir_count, 301);
    size_t more = 0;
    // Each search resumes one character after the last hit, so a hit is counted once and the loop
    // ends when none is left.
    for (size_t at = out().find("--More--"); at != std::string::npos;
         at = out().find("--More--", at + 1))
      ++more;
    if (progress) {
      EXPECT_EQ(more, 0u);
      EXPECT_FALSE(contains(out(), "No files match"));
      EXPECT_TRUE(contains(out(), "1 disk, 301 directories, 0 files, 0 archives")) << out();
    } else {
      EXPECT_EQ(more, 12u);
    }
    // Of the 40 x keys the paged round uses 12 at the stops and one to end the run. The rest must
    // go, or the next round would read an x before its own space and end at once.
    h.dev.input.clear();
  }
}

}  // namespace
}  // namespace dv::test
