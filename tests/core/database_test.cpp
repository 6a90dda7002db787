// Loading, merging and saving database files. Every input file is built
// here byte by byte from the documented layout (never by our writer), and
// saved files are compared with bytes built the same way.
#include "core/database.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "config/config_file.h"
#include "core/dbformat.h"
#include "core/dbstream.h"
#include "platform/dos.h"
#include "tests/support/dbbytes.h"
#include "tests/support/disk_word.h"
#include "tests/support/harness.h"
#include "tests/support/held_file.h"

namespace dv {
namespace {

using platform::pack_dos_date;
using platform::pack_dos_time;
using std::nullopt;
using Text = std::optional<std::string_view>;

using Bytes = test::DbBytes;

const uint16_t kDate = pack_dos_date(1992, 5, 29);
const uint16_t kTime = pack_dos_time(13, 45, 30);

// Two disks, the root and two subdirectories, three files; the offsets of
// places inside each section for the truncation cases.
struct Sample {
  Bytes b;
  size_t version, counts, disk1, root, subdir2, file0, file1_comment, last_category;
};

Sample sample() {
  Sample m;
  Bytes& b = m.b;
  b.line("DIRVAULT");
  m.version = b.pos() + 2;
  b.line("5.22");
  m.counts = b.pos() + 3;
  b.w16(2).w16(3).w16(3);
  b.disk_record("WORK", 1457664, 1000, 2, 1, kDate, 'N');
  m.disk1 = b.pos() + 13;
  b.disk_record("GAMES", 362496, 0, 1, 1, kDate, 'Y');
  m.root = b.pos() + 3;
  b.subdir(0, "Root");
  b.subdir(0, "\\DOCS");
  m.subdir2 = b.pos() + 3;
  b.subdir(1, "\\BIN");
  m.file0 = b.pos() + 10;
  b.file_record("", "ID", 0, 0).text("Work disk").text("OFFICE");
  b.file_record("REPORT", "TXT", 0, 1, 1234, kDate, kTime);
  m.file1_comment = b.pos() + 5;
  b.text("Quarterly report").text(nullopt);
  b.file_record("COMMAND", "COM", 1, 2, 47845, kDate, kTime).text(nullopt);
  m.last_category = b.pos() + 3;
  b.text("SYSTEM");
  return m;
}

class DatabaseTest : public ::testing::Test {
 protected:
  DatabaseTest() : drive(h.mount_temp('A')), ctx(*h.ctx) { tables(100, 50, 20); }

  // Fresh empty tables with the given capacities, as the size limits make them.
  void tables(int files, int subdirs, int disks) {
    free_catalog(ctx);
    ctx.set.limit_files = files;
    ctx.set.limit_subdirs = subdirs;
    ctx.set.limit_disks = disks;
    ASSERT_EQ(apply_size_limits(ctx, 5, keep), 0);
    make_root_entry(ctx);
  }

  // Loads bytes written as A:\<name> without the name prompt; `keys`
  // answer the questions and acknowledge the messages.
  int load(std::string_view bytes, std::initializer_list<int> keys = {},
           const char* name = "DB.DIR") {
    drive.write(name, bytes);
    return load_existing(name, keys);
  }
  int load_existing(const char* name, std::initializer_list<int> keys = {}) {
    ctx.prog.db_file_name = std::string("A:\\") + name;
    ctx.prog.db_name_given = true;
    h.dev.keys(keys);
    return getdvx(ctx, 0, keep);
  }
  int save(const char* name, std::initializer_list<int> keys = {13}) {
    ctx.prog.db_file_name = std::string("A:\\") + name;
    h.dev.keys(keys);
    return save_database(ctx);
  }

  int shown(std::string_view text) const {
    int n = 0;
    for (size_t p = h.dev.out.find(text); p != std::string::npos; p = h.dev.out.find(text, p + 1))
      ++n;
    return n;
  }
  void expect_empty() const {
    EXPECT_EQ(ctx.cat.disk_count, 0);
    EXPECT_EQ(ctx.cat.file_count, 0);
    ASSERT_EQ(ctx.cat.subdir_count, 1);
    EXPECT_EQ(ctx.cat.subdirs[0].path, "Root");
  }

  test::Harness h;
  test::TempDir& drive;
  Context& ctx;
  LoadFilter keep;  // the filter of the tables made and the reads
};

TEST_F(DatabaseTest, ReadsEveryFieldOfBothMarkers) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  const Catalog& c = ctx.cat;
  ASSERT_EQ(c.disk_count, 2);
  ASSERT_EQ(c.subdir_count, 3);
  ASSERT_EQ(c.file_count, 3);
  EXPECT_STREQ(c.disks[0].name, "WORK       ");
  EXPECT_EQ(c.disks[0].bytes_total, 1457664u);
  EXPECT_EQ(c.disks[0].bytes_free, 1000u);
  EXPECT_EQ(c.disks[0].file_count, 2);
  EXPECT_EQ(c.disks[1].subdir_count, 1);
  EXPECT_EQ(c.disks[1].date_indexed, kDate);
  EXPECT_EQ(c.disks[1].bootable, 'Y');
  EXPECT_EQ(c.subdirs[2].path, "\\BIN");
  EXPECT_EQ(c.subdirs[2].disk, 1);
  EXPECT_TRUE(c.files[0].is_id());
  EXPECT_EQ(c.files[0].comment, "Work disk");
  EXPECT_EQ(c.files[0].category, "OFFICE");
  EXPECT_STREQ(c.files[1].name, "REPORT");
  EXPECT_STREQ(c.files[1].ext, "TXT");
  EXPECT_EQ(c.files[1].date, kDate);
  EXPECT_EQ(c.files[1].time, kTime);
  EXPECT_EQ(c.files[1].size, 1234u);
  EXPECT_EQ(c.files[1].dir, 1);
  EXPECT_EQ(c.files[1].comment, "Quarterly report");
  EXPECT_EQ(c.files[1].category, "");
  EXPECT_EQ(c.files[2].disk, 1);
  EXPECT_EQ(c.files[2].comment, "");
  EXPECT_EQ(c.files[2].category, "SYSTEM");
  EXPECT_FALSE(c.unsaved);
  EXPECT_EQ(shown("Loading from A:\\DB.DIR..."), 1);
  EXPECT_EQ(shown("Database load completed"), 1);
}

TEST_F(DatabaseTest, MarkerOtherThanCMeansNoTextAndJunkAfterNamesIsDropped) {
  Bytes b;
  b.header(1, 1, 4).disk_record("D", 0, 0, 4, 0, 0, 'N').subdir(0, "Root");
  // Bytes after the terminators carry no meaning.
  b.raw(std::string("A\0XYZ\0\0\0\0", 9))
      .raw(std::string("B\0Q\0", 4))
      .w16(0)
      .w16(0)
      .w32(7)
      .w16(0)
      .w16(0);
  b.raw("X").raw("c");
  b.file_record("NEXT", "", 0, 0).text("kept").text(nullopt);
  // High bytes before the terminator stay; a full name gets one.
  b.raw(std::string("\x90\xFF\0\x80YZ\0\0\0", 9))
      .raw(std::string("\xE9\0\xFF\0", 4))
      .w16(0)
      .w16(0)
      .w32(7)
      .w16(0)
      .w16(0);
  b.text(nullopt).text(nullopt);
  b.raw("ABCDEFGHZ").raw("EXEZ").w16(0).w16(0).w32(7).w16(0).w16(0).text(nullopt).text(nullopt);
  ASSERT_EQ(load(b.bytes), 0);
  const FileEntry& e = ctx.cat.files[0];
  EXPECT_EQ(std::string(e.name, 9), std::string("A\0\0\0\0\0\0\0\0", 9));
  EXPECT_EQ(std::string(e.ext, 4), std::string("B\0\0\0", 4));
  EXPECT_EQ(e.comment, "");
  EXPECT_EQ(e.category, "");
  EXPECT_EQ(ctx.cat.files[1].comment, "kept");
  EXPECT_EQ(std::string(ctx.cat.files[2].name, 9), std::string("\x90\xFF\0\0\0\0\0\0\0", 9));
  EXPECT_EQ(std::string(ctx.cat.files[2].ext, 4), std::string("\xE9\0\0\0", 4));
  EXPECT_EQ(std::string(ctx.cat.files[3].name, 9), std::string("ABCDEFGH\0", 9));
  EXPECT_EQ(std::string(ctx.cat.files[3].ext, 4), std::string("EXE\0", 4));
}

TEST_F(DatabaseTest, SaveWritesTheLayoutByteForByte) {
  Sample m = sample();
  ASSERT_EQ(load(m.b.bytes), 0);
  ctx.cat.unsaved = true;
  ASSERT_EQ(save("OUT.DIR"), 0);
  EXPECT_EQ(drive.read("OUT.DIR"), m.b.bytes);
  EXPECT_FALSE(ctx.cat.unsaved);
  EXPECT_EQ(shown("Saving to file A:\\OUT.DIR..."), 1);
  EXPECT_EQ(shown("Ready"), 1);
  // Nothing but the database is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 2);
}

TEST_F(DatabaseTest, SaveWritesCatalogueBuiltInMemory) {
  Catalog& c = ctx.cat;
  set_disk_name(c.disks[0], "MEM");
  c.disks[0].bytes_total = 0x01020304;
  c.disks[0].file_count = 2;
  c.disks[0].bootable = '?';
  c.subdirs[1] = {"\\A\\B", 0};
  FileEntry& f0 = c.files[0];
  std::strcpy(f0.name, "ARCH");
  std::strcpy(f0.ext, "ZIP");
  f0.dir = 1;
  f0.size = 0x80000001u;
  f0.category = "640x480x256";
  FileEntry& f1 = c.files[1];
  std::strcpy(f1.name, "INSIDE");
  f1.member = 1;
  f1.dir = 0;
  f1.comment = "member";
  c.disk_count = 1;
  c.subdir_count = 2;
  c.file_count = 2;
  Bytes want;
  want.header(1, 2, 2)
      .disk_record("MEM", 0x01020304, 0, 2, 0, 0, '?')
      .subdir(0, "Root")
      .subdir(0, "\\A\\B");
  want.file_record("ARCH", "ZIP", 0, 1, 0x80000001u).text(nullopt).text("640x480x256");
  want.file_record("INSIDE", "", 0x8000, 0).text("member").text(nullopt);
  ASSERT_EQ(save("MEM.DIR"), 0);
  EXPECT_EQ(drive.read("MEM.DIR"), want.bytes);
}

TEST_F(DatabaseTest, ReleaseOneFileIsSavedBackWithTwoMarkers) {
  Bytes old;
  old.header(1, 1, 2, "1.0").disk_record("OLD", 1, 2, 2, 0, kDate, 'N').subdir(0, "Root");
  old.file_record("A", "TXT", 0, 0).text("first");
  old.file_record("B", "TXT", 0, 0).text(nullopt);
  ASSERT_EQ(load(old.bytes), 0);
  ASSERT_EQ(ctx.cat.file_count, 2);
  EXPECT_EQ(ctx.cat.files[0].comment, "first");
  EXPECT_EQ(ctx.cat.files[0].category, "");
  EXPECT_EQ(ctx.cat.files[1].category, "");

  Bytes want;
  want.header(1, 1, 2).disk_record("OLD", 1, 2, 2, 0, kDate, 'N').subdir(0, "Root");
  want.file_record("A", "TXT", 0, 0).text("first").text(nullopt);
  want.file_record("B", "TXT", 0, 0).text(nullopt).text(nullopt);
  ASSERT_EQ(save("NEW.DIR"), 0);
  EXPECT_EQ(drive.read("NEW.DIR"), want.bytes);
}

TEST_F(DatabaseTest, RefusedFilesLeaveAPlainReadEmpty) {
  struct Case {
    std::string first_line, message;
  } cases[] = {
      {"BIGVAULT", "This database requires DIRVAULT/Extended"},
      {"DIRVAULX", "A:\\DB.DIR is not a DIRVAULT database!"},
      {"", "A:\\DB.DIR is not a DIRVAULT database!"},
  };
  // (The extended edition reads the large variant: see
  // LargeFileLoadsInTheExtendedEditionOnly.)
  for (const Case& k : cases) {
    SCOPED_TRACE(k.first_line);
    h.dev.out.clear();
    ASSERT_EQ(load(sample().b.bytes), 0);
    Bytes b;
    b.line(k.first_line).line("5.22").w32(0).w32(1).w32(0).w32(0).line("Root");
    // N: no merge; then the refusal is acknowledged.
    EXPECT_EQ(load(b.bytes, {'N', 13}), 1);
    EXPECT_EQ(shown(k.message), 1);
    expect_empty();
  }
}

// A large file laid out by the companion programs' builder, with what only
// 32 bits hold: a disk index past bit 15, a subdirectory index and a disk's
// file count past 16 bits, the member flag in bit 31.
TEST_F(DatabaseTest, LargeFileLoadsInTheExtendedEditionOnly) {
  constexpr uint32_t kDisks = 33000, kSubdirs = 70001, kLast = kDisks - 1;
  test::DbBytes b(true);
  b.header(kDisks, kSubdirs, 4);
  b.disk("FIRST", 1, 0, 77, kDate, 'Y', 0xFFFFFFF0u);
  for (uint32_t d = 1; d < kLast; ++d) b.disk("D" + std::to_string(d));
  b.disk("LAST", 70000, 70000 & 0xFFFF, 5);
  b.subdir(0, "Root");
  for (uint32_t k = 1; k < kSubdirs; ++k) b.subdir(kLast, "\\S" + std::to_string(k));
  b.id(0, 0);
  b.bytes.back() = 'C';  // the .ID entry's category marker
  b.bytes += "FLOPPIES\n";
  b.file("DEEP", "TXT", kLast, kSubdirs - 1, false, {}, "in the last subdirectory", 0x80000001u);
  b.file("PACK", "ZIP", kLast, 1, false, "an archive");
  b.file("INSIDE", "DOC", kLast, 2, true, "a member");
  const std::string bytes = b.bytes;

  // The standard edition refuses it and is left empty.
  EXPECT_EQ(load(bytes, {13}), 1);
  EXPECT_EQ(shown("This database requires DIRVAULT/Extended"), 1);
  expect_empty();

  ctx.prog.extended = true;
  h.os.memory.set_override(64u << 20);  // room for the paths' strings
  tables(100, 50, 20);                  // the limits do not bound the extended edition's tables
  h.dev.out.clear();
  ASSERT_EQ(load(bytes), 0);
  EXPECT_EQ(shown("Database load completed"), 1);
  EXPECT_EQ(shown("Inconsistent"), 0);
  EXPECT_EQ(shown("Invalid volume"), 0);
  const Catalog& c = ctx.cat;
  ASSERT_EQ(c.disk_count, static_cast<int>(kDisks));
  ASSERT_EQ(c.subdir_count, static_cast<int>(kSubdirs));
  ASSERT_EQ(c.file_count, 4);
  EXPECT_STREQ(c.disks[0].name, "FIRST      ");
  EXPECT_EQ(c.disks[0].bytes_total, 0xFFFFFFF0u);
  EXPECT_EQ(c.disks[0].bytes_free, 77u);
  EXPECT_EQ(c.disks[0].file_count, 1u);
  EXPECT_EQ(c.disks[0].date_indexed, kDate);
  EXPECT_EQ(c.disks[0].bootable, 'Y');
  EXPECT_STREQ(c.disks[kLast].name, "LAST       ");
  EXPECT_EQ(c.disks[kLast].file_count, 70000u);
  EXPECT_EQ(c.disks[kLast].subdir_count, 70000 & 0xFFFF);
  EXPECT_EQ(c.subdirs[kSubdirs - 1].path, "\\S70000");
  EXPECT_EQ(c.subdirs[kSubdirs - 1].disk, kLast);
  EXPECT_TRUE(c.files[0].is_id());
  EXPECT_EQ(c.files[0].category, "FLOPPIES");
  const FileEntry& deep = c.files[1];
  EXPECT_STREQ(deep.name, "DEEP");
  EXPECT_STREQ(deep.ext, "TXT");
  EXPECT_EQ(deep.date, 0x1A21);
  EXPECT_EQ(deep.time, 0x6000);
  EXPECT_EQ(deep.size, 0x80000001u);
  EXPECT_EQ(deep.disk_index(), static_cast<int>(kLast));
  EXPECT_FALSE(deep.is_member());
  EXPECT_EQ(deep.dir, kSubdirs - 1);
  EXPECT_EQ(deep.comment, "");
  EXPECT_EQ(deep.category, "in the last subdirectory");
  EXPECT_EQ(c.files[2].comment, "an archive");
  const FileEntry& member = c.files[3];
  EXPECT_TRUE(member.is_member());
  EXPECT_EQ(member.disk_index(), static_cast<int>(kLast));
  EXPECT_EQ(member.dir, 2u);
  EXPECT_EQ(member.comment, "a member");

  // Written back, the same bytes.
  ASSERT_EQ(save("BACK.DIR"), 0);
  EXPECT_EQ(drive.read("BACK.DIR"), bytes);
}

// In the extended edition a merge takes either variant into a catalogue
// read from either: the same offsets as a merge of two ordinary files.
TEST_F(DatabaseTest, ExtendedMergeAcrossVariants) {
  ctx.prog.extended = true;
  tables(100, 50, 20);
  // One disk: a file in subdirectory 1, an archive (file 2) and its member.
  auto other = [](bool large) {
    test::DbBytes b(large);
    b.header(1, 2, 4).disk("OTHER", 3, 1).subdir(0, "Root").subdir(0, "\\X");
    b.id(0, 0)
        .file("IN", "X", 0, 1)
        .file("PACK", "ZIP", 0, 0)
        .file("M", "TXT", 0, 2, true, "member");
    return b.bytes;
  };
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "large into ordinary" : "ordinary into large");
    h.dev.out.clear();
    // The first file of the other variant: sample() is ordinary; for the
    // ordinary merge the catalogue is first read from a large file.
    const std::string first = large ? sample().b.bytes : other(true);
    // Over the merged catalogue of the first round: no merge, and yes to
    // losing the unsaved merge.
    ASSERT_EQ(ctx.cat.disk_count > 0 ? load(first, {'N', 'Y'}) : load(first), 0);
    const int a = ctx.cat.disk_count, b = ctx.cat.file_count, c = ctx.cat.subdir_count;
    ASSERT_EQ(load(other(large), {'Y'}), 0);
    const Catalog& cat = ctx.cat;
    ASSERT_EQ(cat.disk_count, a + 1);
    ASSERT_EQ(cat.subdir_count, c + 1);
    ASSERT_EQ(cat.file_count, b + 4);
    EXPECT_STREQ(cat.disks[a].name, "OTHER      ");
    EXPECT_EQ(cat.subdirs[c].path, "\\X");
    EXPECT_EQ(cat.subdirs[c].disk, static_cast<uint32_t>(a));
    EXPECT_EQ(cat.files[b + 1].dir, static_cast<uint32_t>(c));
    const FileEntry& m = cat.files[b + 3];
    EXPECT_TRUE(m.is_member());
    EXPECT_EQ(m.disk_index(), a);
    EXPECT_EQ(m.dir, static_cast<uint32_t>(b + 2));
    EXPECT_EQ(m.comment, "member");
    EXPECT_TRUE(cat.unsaved);
    EXPECT_EQ(shown("Inconsistent"), 0);
  }
}

TEST_F(DatabaseTest, TruncatedFileGivesTheReadErrorAndAnEmptyCatalogue) {
  Sample m = sample();
  struct Case {
    const char* where;
    size_t cut;
    const char* numbers;
  } cases[] = {
      {"empty file", 0, "-1, -1, -1"},
      {"magic", 5, "-1, -1, -1"},
      {"version", m.version, "-1, -1, -1"},
      {"counts", m.counts, "-1, -1, -1"},
      {"second disk record", m.disk1, "1, -1, -1"},
      {"root subdirectory", m.root, "1, -1, -1"},
      {"third subdirectory", m.subdir2, "1, 1, -1"},
      {"first file record", m.file0, "1, 2, 0"},
      {"second file's comment", m.file1_comment, "1, 2, 1"},
      {"last category", m.last_category, "1, 2, 2"},
      {"last line feed", m.b.bytes.size() - 1, "1, 2, 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    h.dev.out.clear();
    EXPECT_EQ(load(m.b.bytes.substr(0, k.cut), {13}), 1);
    EXPECT_EQ(shown(std::string("Error reading database, nv, ns, nf = ") + k.numbers + "."), 1)
        << h.dev.out;
    expect_empty();
  }
}

TEST_F(DatabaseTest, TruncatedMergeLeavesTheCatalogueAsItWas) {
  Sample m = sample();
  ASSERT_EQ(load(m.b.bytes), 0);
  ctx.cat.files[1].comment = "edited";
  ctx.cat.unsaved = true;
  EXPECT_EQ(load(m.b.bytes.substr(0, m.last_category), {'Y', 13}, "CUT.DIR"), 1);
  EXPECT_EQ(shown("Error reading database, nv, ns, nf = 3, 4, 5."), 1) << h.dev.out;
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_EQ(ctx.cat.subdir_count, 3);
  EXPECT_EQ(ctx.cat.file_count, 3);
  EXPECT_EQ(ctx.cat.files[1].comment, "edited");
  EXPECT_EQ(ctx.cat.files[3].comment, "");  // the merged strings are released
  EXPECT_TRUE(ctx.cat.unsaved);
}

TEST_F(DatabaseTest, MembersOnTheWrongDiskAreRepairedOrFlaggedForReindexing) {
  Bytes b;
  b.header(2, 1, 7)
      .disk_record("DISK0", 0, 0, 2, 0, 0, 'N')
      .disk_record("DISK1", 0, 0, 5, 0, 0, 'N')
      .subdir(0, "Root");
  b.file_record("A", "ZIP", 0, 0).text(nullopt).text(nullopt);  // 0
  b.file_record("IN", "A", 0x8001, 0)
      .text("member of A")
      .text(nullopt);                                                 // 1: wrong disk, archive fine
  b.file_record("B", "ZIP", 1, 0).text(nullopt).text(nullopt);        // 2
  b.file_record("LOST", "1", 0x8000, 0).text(nullopt).text(nullopt);  // 3: archive on another disk
  b.file_record("IN", "B", 0x8000, 2).text(nullopt).text(nullopt);    // 4: wrong disk, archive fine
  b.file_record("LOST", "2", 0x8000, 99).text(nullopt).text(nullopt);  // 5: no such archive
  b.file_record("SELF", "3", 0x8001, 6).text(nullopt).text(nullopt);  // 6: right disk, names itself
  ASSERT_EQ(load(b.bytes, {13, 13}), 0);
  struct Want {
    uint16_t disk, dir;
  } want[] = {{0, 0}, {0x8000, 0}, {1, 0}, {1, 0}, {0x8001, 2}, {1, 0}, {0x8001, 6}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(test::disk_word(ctx.cat.files[i]), want[i].disk);
    EXPECT_EQ(ctx.cat.files[i].dir, want[i].dir);
  }
  EXPECT_EQ(ctx.cat.files[1].comment, "member of A");
  EXPECT_EQ(shown("Invalid volume number found for archive file member(s)."), 1);
  EXPECT_EQ(shown("Please reindex DISK1      "), 1);
  EXPECT_EQ(shown("Please reindex"), 1);
  EXPECT_EQ(shown("Hit any key to return to menu..."), 1);
  EXPECT_TRUE(h.dev.input.empty());  // both waits took their key
}

TEST_F(DatabaseTest, InconsistentSubdirectoryIsReportedOnce) {
  Bytes b;
  b.header(2, 3, 4)
      .disk_record("FIRST", 0, 0, 1, 1, 0, 'N')
      .disk_record("SECOND", 0, 0, 3, 1, 0, 'N');
  b.subdir(0, "Root").subdir(0, "\\ONE").subdir(1, "\\TWO");
  b.file_record("OK", "", 0, 1).text(nullopt).text(nullopt);
  b.file_record("WRONG", "", 1, 1).text(nullopt).text(nullopt);  // \ONE belongs to FIRST
  b.file_record("WRONG2", "", 1, 1).text(nullopt).text(nullopt);
  b.file_record("OUTSIDE", "", 1, 7).text(nullopt).text(nullopt);
  ASSERT_EQ(load(b.bytes, {13}), 0);
  EXPECT_EQ(shown("Inconsistent subdirectory info found starting at disk SECOND     "), 1);
  EXPECT_EQ(shown("Inconsistent subdirectory"), 1);
  EXPECT_EQ(shown("Contact QMX for help with data recovery"), 1);
  EXPECT_EQ(ctx.cat.files[1].dir, 1);  // kept as read
  EXPECT_EQ(ctx.cat.files[3].dir, 7);  // no such subdirectory: kept as read too
}

// Damaged records that the checks report (or pass) but do not repair are
// kept as read, and a save writes the file back byte for byte. Removing a
// disk afterwards renumbers them without wrapping any index.
TEST_F(DatabaseTest, DamagedRecordsAreKeptAsReadAndSavedBackUnchanged) {
  Bytes b;
  b.header(2, 2, 7)
      .disk_record("FIRST", 10, 5, 3, 0, kDate, 'N')
      .disk_record("SECOND", 10, 5, 3, 1, kDate, 'N');
  b.subdir(0, "Root").subdir(1, "\\SUB");
  b.file_record("", "ID", 0, 0).text("first disk").text(nullopt);  // 0
  b.file_record("A", "ZIP", 0, 0).text(nullopt).text(nullopt);     // 1
  b.file_record("AHEAD", "TXT", 0x8000, 4)
      .text("ahead")
      .text(nullopt);                                            // 2: member, archive after it
  b.file_record("PAST", "DIR", 1, 9).text(nullopt).text("cat");  // 3: no subdirectory 9
  b.file_record("FAR", "DSK", 7, 0).text("far").text(nullopt);   // 4: no disk 7
  b.file_record("B", "TXT", 1, 1).text(nullopt).text(nullopt);   // 5
  b.file_record("BACK", "TXT", 0x8001, 0)
      .text(nullopt)
      .text(nullopt);  // 6: archive on the first disk
  ASSERT_EQ(load(b.bytes, {13}), 0);
  EXPECT_EQ(shown("Inconsistent subdirectory info found starting at disk SECOND"), 1);
  EXPECT_EQ(shown("Invalid volume number"), 0);
  EXPECT_TRUE(h.dev.input.empty());
  const Catalog& c = ctx.cat;
  EXPECT_EQ(test::disk_word(c.files[2]), 0x8000u);
  EXPECT_EQ(c.files[2].dir, 4);
  EXPECT_EQ(c.files[3].dir, 9);
  EXPECT_EQ(c.files[4].disk, 7);
  EXPECT_EQ(c.files[6].dir, 0);
  EXPECT_EQ(linked_disk(c, c.files[4]), nullptr);
  EXPECT_EQ(linked_subdir(c, c.files[3]), nullptr);
  EXPECT_EQ(linked_subdir(c, c.files[2]), &c.subdirs[0]) << "where its archive (entry 4) lives";

  ctx.cat.unsaved = true;
  ASSERT_EQ(save("OUT.DIR"), 0);
  EXPECT_EQ(drive.read("OUT.DIR"), b.bytes);

  ASSERT_EQ(remove_disk(ctx, "FIRST", "deleted", 0), 0);
  struct Want {
    const char* name;
    uint16_t disk, dir;
  } want[] = {{"PAST", 0, 9}, {"FAR", 6, 0}, {"B", 0, 1}, {"BACK", 0x8000, 0}};
  ASSERT_EQ(c.file_count, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_STREQ(c.files[i].name, want[i].name);
    EXPECT_EQ(test::disk_word(c.files[i]), want[i].disk);
    EXPECT_EQ(c.files[i].dir, want[i].dir);
  }
}

// A file whose entries have no disk at all is unreadable.
TEST_F(DatabaseTest, EntriesWithoutAnyDiskAreAReadError) {
  Bytes none;
  none.header(0, 1, 1)
      .subdir(0, "Root")
      .file_record("ORPHAN", "", 0, 0)
      .text(nullopt)
      .text(nullopt);
  EXPECT_EQ(load(none.bytes, {'N', 13}), 1);
  EXPECT_EQ(shown("Error reading database, nv, ns, nf = -1, 0, 0."), 1);
  expect_empty();
}

TEST_F(DatabaseTest, LongCommentsAreCutWithOneWarning) {
  const std::string hundred = std::string(60, 'x') + std::string(10, ' ') + std::string(30, 'y');
  const std::string exact(64, 'z');
  Bytes b;
  b.header(1, 1, 3).disk_record("D", 0, 0, 3, 0, 0, 'N').subdir(0, "Root");
  b.file_record("A", "", 0, 0).text(hundred).text(hundred);
  b.file_record("B", "", 0, 0).text(exact).text(nullopt);
  b.file_record("C", "", 0, 0).text(std::string(100, 'c')).text(nullopt);
  ASSERT_EQ(load(b.bytes, {13}), 0);
  EXPECT_EQ(ctx.cat.files[0].comment, std::string(60, 'x'));
  EXPECT_EQ(ctx.cat.files[0].category, hundred);  // categories are not cut
  EXPECT_EQ(ctx.cat.files[1].comment, exact);
  EXPECT_EQ(ctx.cat.files[2].comment, std::string(64, 'c'));
  EXPECT_EQ(shown("Warning, long comment(s) were found and truncated"), 1);
}

TEST_F(DatabaseTest, FilterIsAskedForEachEntryAndDroppedTextsAreStillChecked) {
  // The entries as read, with their indices, decide; the texts of those
  // dropped are still read, and still warn of a cut.
  Bytes b = sample().b;
  b.bytes.replace(sample().counts + 1, 2, std::string("\x04\0", 2));
  b.file_record("LONG", "DOC", 1, 2).text(std::string(100, 'c')).text("CAT");
  std::vector<int> asked;
  keep = [&asked](const FileEntry& e, int index) {
    asked.push_back(index);
    return e.is_id();
  };
  tables(100, 50, 20);
  ASSERT_EQ(load(b.bytes, {13}), 0);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
  const Catalog& c = ctx.cat;
  ASSERT_EQ(c.file_count, 1);
  EXPECT_EQ(c.files[0].comment, "Work disk");
  EXPECT_EQ(c.files[0].category, "OFFICE");
  EXPECT_EQ(c.disk_count, 2);
  EXPECT_EQ(c.subdir_count, 3);
  EXPECT_EQ(shown("Warning, long comment(s) were found and truncated"), 1);

  // A text left unread that lacks its line feed is still a read error.
  const Sample m = sample();
  tables(100, 50, 20);
  ASSERT_EQ(load(m.b.bytes.substr(0, m.b.bytes.size() - 1), {13}), 1);
  EXPECT_EQ(shown("Error reading database, nv, ns, nf = 1, 2, 2."), 1);
  expect_empty();
}

TEST_F(DatabaseTest, OnlyTheEntriesTheCallerWantsAreKeptWithTheirArchives) {
  // Kept: names starting with K. A kept member brings its archive along
  // (without texts) and names it by its new slot; the table grows no
  // further than the kept entries need.
  keep = [](const FileEntry& e, int) { return e.name[0] == 'K'; };
  tables(99, 50, 20);
  auto bytes = [](uint16_t last_disk, uint16_t last_dir) {
    Bytes b;
    b.header(1, 1, 10).disk_record("D", 0, 0, 10, 0, 0, 'N').subdir(0, "Root");
    b.file_record("", "ID", 0, 0).text("disk").text(nullopt);                        // 0
    b.file_record("A", "ZIP", 0, 0).text("archive").text("CAT");                     // 1
    b.file_record("KEEP", "TXT", 0x8000, 1).text("mine").text("CAT");                // 2
    b.file_record("KEEP2", "TXT", 0x8000, 1).text(nullopt).text(nullopt);            // 3
    b.file_record("KB", "ZIP", 0, 0).text("found").text(nullopt);                    // 4
    b.file_record("X", "TXT", 0x8000, 4).text(nullopt).text(nullopt);                // 5
    b.file_record("KX", "TXT", 0x8000, 4).text(nullopt).text(nullopt);               // 6
    b.file_record("C", "ZIP", 0, 0).text(nullopt).text(nullopt);                     // 7
    b.file_record("D", "ZIP", 0, 0).text(nullopt).text(nullopt);                     // 8
    b.file_record("KLAST", "TXT", last_disk, last_dir).text(nullopt).text(nullopt);  // 9
    return b.bytes;
  };
  ASSERT_EQ(load(bytes(0x8000, 8), {13}), 0);
  const Catalog& c = ctx.cat;
  struct Want {
    const char* name;
    uint16_t dir;
    const char* comment;
  } want[] = {{"A", 0, ""},  {"KEEP", 0, "mine"}, {"KEEP2", 0, ""}, {"KB", 0, "found"},
              {"KX", 3, ""}, {"D", 0, ""},        {"KLAST", 5, ""}};
  ASSERT_EQ(c.file_count, 7);
  EXPECT_LE(c.files.size(), 9u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_STREQ(c.files[i].name, want[i].name);
    EXPECT_EQ(c.files[i].dir, want[i].dir);
    EXPECT_EQ(c.files[i].comment, want[i].comment);
  }
  EXPECT_EQ(c.files[0].category, "");
  EXPECT_EQ(c.files[1].category, "CAT");

  // A member whose archive went before the last dropped one, one naming a
  // member or a later entry, and one the read would repair: the read gives
  // up without a word and leaves the catalogue empty.
  const struct {
    uint16_t disk, dir;
  } lost[] = {{0x8000, 7}, {0x8000, 2}, {0x8000, 9}, {0x8001, 8}};
  for (const auto& l : lost) {
    SCOPED_TRACE(l.dir);
    free_catalog(ctx);
    h.dev.out.clear();
    ASSERT_EQ(load(bytes(l.disk, l.dir), {13}), 2);
    expect_empty();
    EXPECT_EQ(shown("Invalid volume number"), 0);
  }
}

TEST_F(DatabaseTest, FilteredReadKeepsTheWholeReadsEntriesWhateverTheMarkers) {
  // Only "C" announces a line, for the entries a filter drops as for those
  // it keeps: each marker byte below is followed by the next marker, so a
  // reader taking it as the start of a line would run into the records
  // after it.
  const char markers[] = {' ', 'X', '\0', '\n', 'c', 'C'};
  Bytes b;
  constexpr int kFiles = 60;
  b.header(1, 1, kFiles).disk_record("D", 0, 0, kFiles, 0, 0, 'N').subdir(0, "Root");
  for (int i = 0; i < kFiles; ++i) {
    b.file_record((i % 2 ? "K" : "F") + std::to_string(i), "TXT", 0, 0, static_cast<uint32_t>(i));
    for (const char m : {markers[i % 6], markers[i / 6 % 6]})
      m == 'C' ? b.text("text " + std::to_string(i)) : b.raw(std::string(1, m));
  }
  ASSERT_EQ(load(b.bytes, {13}), 0);
  ASSERT_EQ(ctx.cat.file_count, kFiles);
  const std::vector<FileEntry> whole(ctx.cat.files.begin(), ctx.cat.files.begin() + kFiles);
  int wrong = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string text = "text " + std::to_string(i);
    wrong += whole[static_cast<size_t>(i)].size != static_cast<uint32_t>(i) ||
             whole[static_cast<size_t>(i)].comment != (markers[i % 6] == 'C' ? text : "") ||
             whole[static_cast<size_t>(i)].category != (markers[i / 6 % 6] == 'C' ? text : "");
  }
  EXPECT_EQ(wrong, 0);
  keep = [](const FileEntry& e, int) { return e.name[0] == 'K'; };
  tables(kFiles, 5, 5);
  ASSERT_EQ(load(b.bytes, {13}), 0);
  ASSERT_EQ(ctx.cat.file_count, kFiles / 2);
  for (int k = 0; k < kFiles / 2; ++k) {
    const FileEntry& e = ctx.cat.files[static_cast<size_t>(k)];
    const FileEntry& w = whole[static_cast<size_t>(2 * k + 1)];
    SCOPED_TRACE(w.name);
    EXPECT_STREQ(e.name, w.name);
    EXPECT_EQ(e.size, w.size);
    EXPECT_EQ(e.comment, w.comment);
    EXPECT_EQ(e.category, w.category);
  }
}

TEST_F(DatabaseTest, RecordsAcrossTheReadBufferAndAnOverlongLine) {
  // Enough records that some straddle the edges of the file's read buffer.
  // The last comment runs past the format's 1023 characters: 1024 of them
  // are taken and the comment is cut; the byte after them stands where the
  // category marker would, so that record has no category.
  constexpr int kFiles = 4000;
  tables(kFiles + 1, 5, 5);
  auto comment = [](int i) {
    return "Comment " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.');
  };
  Bytes b;
  b.header(1, 1, kFiles).disk_record("D", 0, 0, kFiles, 0, 0, 'N').subdir(0, "Root");
  for (int i = 0; i + 1 < kFiles; ++i)
    b.file_record("F" + std::to_string(i), "TXT", 0, 0, static_cast<uint32_t>(i))
        .text(comment(i))
        .text(i % 3 ? Text("CAT") : nullopt);
  b.file_record("LAST", "", 0, 0).text(std::string(1030, 'x'));
  // The whole read, and one that keeps every seventh entry and the last.
  for (const int every : {1, 7}) {
    SCOPED_TRACE(every);
    if (every > 1) {
      keep = [every](const FileEntry& e, int index) {
        return index % every == 0 || std::string_view(e.name) == "LAST";
      };
      tables(kFiles + 1, 5, 5);
    }
    ASSERT_EQ(load(b.bytes, {13}), 0);
    const Catalog& c = ctx.cat;
    const int kept = (kFiles - 2) / every + 2;
    ASSERT_EQ(c.file_count, kept);
    int wrong = 0;
    for (int k = 0; k + 1 < kept; ++k) {
      const FileEntry& e = c.files[static_cast<size_t>(k)];
      const int i = k * every;
      wrong += e.name != "F" + std::to_string(i) || e.size != static_cast<uint32_t>(i) ||
               e.comment != comment(i) || e.category != (i % 3 ? "CAT" : "");
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_STREQ(c.files[kept - 1].name, "LAST");
    EXPECT_EQ(c.files[kept - 1].comment, std::string(64, 'x'));
    EXPECT_EQ(c.files[kept - 1].category, "");
    EXPECT_EQ(shown("Warning, long comment(s) were found and truncated"), every == 1 ? 1 : 2);
  }
}

TEST_F(DatabaseTest, FileCapacityIsAcceptedButNotExceeded) {
  for (int files : {4, 5}) {
    SCOPED_TRACE(files);
    tables(4, 5, 5);
    h.dev.out.clear();
    Bytes b;
    b.header(1, 1, static_cast<uint16_t>(files))
        .disk_record("D", 0, 0, 0, 0, 0, 'N')
        .subdir(0, "Root");
    for (int i = 0; i < files; ++i) b.file_record("F", "", 0, 0).text(nullopt).text(nullopt);
    int r = load(b.bytes, {13});
    if (files == 4) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(ctx.cat.file_count, 4);
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(shown("Database too large, requires 5 files, 1 subdirectories, 1 disks"), 1);
      EXPECT_EQ(shown("Configuration info must be changed to read this database."), 1);
      expect_empty();
    }
  }
}

// The in-memory side of the merge: 5 disks, 8 subdirectories, 40 files.
void fill_memory(Catalog& c) {
  for (int d = 0; d < 5; ++d) set_disk_name(c.disks[d], "MEM" + std::to_string(d));
  for (int s = 1; s < 8; ++s)
    c.subdirs[s] = {"\\S" + std::to_string(s), static_cast<uint16_t>(s * 5 / 8)};
  for (int f = 0; f < 40; ++f) {
    c.files[f] = {};
    c.files[f].set_disk(static_cast<uint32_t>(f / 8));
    c.files[f].comment = "mem" + std::to_string(f);
  }
  c.disk_count = 5;
  c.subdir_count = 8;
  c.file_count = 40;
}

TEST_F(DatabaseTest, MergeShiftsTheFilesIndices) {
  fill_memory(ctx.cat);
  int listed = 0;
  ctx.hooks.list_duplicate_volumes = [&](Context&) { ++listed; };
  Bytes b;
  b.header(2, 3, 10)
      .disk_record("NEW0", 0, 0, 5, 1, 0, 'N')
      .disk_record("NEW1", 0, 0, 5, 1, 0, 'N');
  b.subdir(0, "Root").subdir(0, "\\X").subdir(1, "\\Y");
  b.file_record("ROOTFILE", "", 0, 0).text(nullopt).text(nullopt);  // file 0
  b.file_record("INX", "", 0, 1).text(nullopt).text(nullopt);
  for (int i = 2; i < 5; ++i)
    b.file_record("F", "", 1, 2).text(nullopt).text(nullopt);  // 4 is the archive
  b.file_record("MEMBER", "", 0x8001, 4).text("in archive").text(nullopt);
  for (int i = 6; i < 10; ++i) b.file_record("G", "", 1, 0).text(nullopt).text(nullopt);
  ASSERT_EQ(load(b.bytes, {'Y'}), 0);
  const Catalog& c = ctx.cat;
  EXPECT_EQ(c.disk_count, 7);
  EXPECT_EQ(c.subdir_count, 10);
  EXPECT_EQ(c.file_count, 50);
  EXPECT_STREQ(c.disks[5].name, "NEW0       ");
  EXPECT_EQ(c.subdirs[8].path, "\\X");
  EXPECT_EQ(c.subdirs[8].disk, 5);
  EXPECT_EQ(c.subdirs[9].disk, 6);
  EXPECT_EQ(c.files[40].dir, 0);
  EXPECT_EQ(c.files[40].disk, 5);
  EXPECT_EQ(c.files[41].dir, 8);
  EXPECT_EQ(c.files[42].dir, 9);
  EXPECT_EQ(test::disk_word(c.files[45]), 6 | test::kMemberWord);
  EXPECT_EQ(c.files[45].dir, 44);
  EXPECT_EQ(c.files[39].comment, "mem39");
  EXPECT_TRUE(c.unsaved);
  EXPECT_EQ(listed, 1);
  EXPECT_FALSE(ctx.prog.merging);
  EXPECT_EQ(shown("Invalid volume number"), 0);
  EXPECT_EQ(shown("Inconsistent subdirectory"), 0);
}

TEST_F(DatabaseTest, MergingAFileIntoItselfDoublesEveryDisk) {
  Sample m = sample();
  ASSERT_EQ(load(m.b.bytes), 0);
  ASSERT_EQ(load(m.b.bytes, {'Y'}), 0);
  const Catalog& c = ctx.cat;
  ASSERT_EQ(c.disk_count, 4);
  ASSERT_EQ(c.subdir_count, 5);
  ASSERT_EQ(c.file_count, 6);
  for (int d = 0; d < 2; ++d) EXPECT_STREQ(c.disks[d + 2].name, c.disks[d].name);
  for (int s = 1; s < 3; ++s) {
    EXPECT_EQ(c.subdirs[s + 2].path, c.subdirs[s].path);
    EXPECT_EQ(c.subdirs[s + 2].disk, c.subdirs[s].disk + 2);
  }
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(c.files[f + 3].disk, c.files[f].disk + 2);
    EXPECT_EQ(c.files[f + 3].dir, c.files[f].dir == 0 ? 0 : c.files[f].dir + 2);
    EXPECT_EQ(c.files[f + 3].comment, c.files[f].comment);
    EXPECT_EQ(c.files[f + 3].category, c.files[f].category);
  }
  EXPECT_TRUE(c.unsaved);
}

TEST_F(DatabaseTest, UnsavedDataIsOnlyDestroyedOnRequest) {
  Sample m = sample();
  ASSERT_EQ(load(m.b.bytes), 0);
  ctx.cat.unsaved = true;
  EXPECT_EQ(load(m.b.bytes, {'N', 'N'}), 1);
  EXPECT_EQ(shown("Database has not been saved, reading will destroy the in-memory data."), 1);
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_TRUE(ctx.cat.unsaved);
  EXPECT_EQ(load(m.b.bytes, {'N', 'Y'}), 0);
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_FALSE(ctx.cat.unsaved);
}

TEST_F(DatabaseTest, MissingFileKeepsTheCatalogueAndTheNewName) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  EXPECT_EQ(load_existing("NONE.DIR", {'N', 13}), 1);
  EXPECT_EQ(shown("File A:\\NONE.DIR not found, any in-memory"), 1);
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_EQ(ctx.prog.db_file_name, "A:\\NONE.DIR");
}

TEST_F(DatabaseTest, OutOfMemoryReleasesTheRead) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  h.os.memory.set_override(2048 + 40);  // the buffer and one path, no more
  EXPECT_EQ(load(sample().b.bytes, {'N', 13}), 1);
  EXPECT_EQ(shown("Out of memory in routine getdvx, quit and restart recommended"), 1);
  expect_empty();
}

TEST_F(DatabaseTest, SavingAgainKeepsThePreviousFileAsBackup) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  std::string first, second;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    h.dev.out.clear();
    ctx.cat.files[0].comment = "round " + std::to_string(round);
    ASSERT_EQ(save("DB.DIR"), 0);
    EXPECT_EQ(shown("Old file renamed A:\\DB.BAK"), 1);
    EXPECT_EQ(shown("Erasing old .BAK file"), round == 0 ? 0 : 1);
    // Each backup step on a line of its own, after the saving line.
    EXPECT_EQ(
        shown(round == 0 ? "DB.DIR...\nOld file renamed" : "DB.DIR...\nErasing old .BAK file\nOld"),
        1);
    EXPECT_EQ(drive.read("DB.BAK"), round == 0 ? sample().b.bytes : second);
    second = drive.read("DB.DIR");
    EXPECT_NE(second.find("round " + std::to_string(round)), std::string::npos);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 2);
}

TEST_F(DatabaseTest, SaveOntoAFullDiskKeepsTheOldFiles) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  drive.write("DB.BAK", "older backup");
  ctx.cat.unsaved = true;
  ctx.cat.files[0].comment = std::string(64, 'n');
  for (int64_t limit : {0, 30, 150}) {
    SCOPED_TRACE(limit);
    h.dev.out.clear();
    h.os.files.set_write_budget(limit);
    EXPECT_EQ(save("DB.DIR", {13, 13}), 1);
    h.os.files.set_write_budget(-1);
    // Flushed before the close: a write error whatever the size.
    EXPECT_EQ(shown("Error writing file"), 1);
    EXPECT_EQ(shown("Error closing file"), 0);
    EXPECT_EQ(drive.read("DB.DIR"), sample().b.bytes);
    EXPECT_EQ(drive.read("DB.BAK"), "older backup");
    EXPECT_TRUE(ctx.cat.unsaved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 2);
  }
}

TEST_F(DatabaseTest, LeftoversOfKilledSavesNeverBlockASave) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  // Every temporary name of ours left by killed runs, one of each family
  // still held by a running program.
  for (const std::string& n : test::temp_names()) drive.write(n, "left by a kill");
  std::vector<std::unique_ptr<test::HeldFile>> held;
  for (const char* n : {"DVSAVE.$$4", "DVSAVE.$$B", "DVTOOL.$$7"}) {
    held.push_back(std::make_unique<test::HeldFile>((drive.path() / n).string()));
    ASSERT_TRUE(held.back()->held());
  }
  ctx.cat.unsaved = true;
  ASSERT_EQ(save("DB.DIR", {13}), 0);
  EXPECT_EQ(drive.read("DB.BAK"), sample().b.bytes);
  EXPECT_FALSE(ctx.cat.unsaved);
  // Ours by name and no longer held: cleared once the new database is in
  // place; the held ones are left as they are.
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(drive.path()))
    left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DB.BAK", "DB.DIR", "DVSAVE.$$4", "DVSAVE.$$B",
                                            "DVTOOL.$$7"}));
  EXPECT_EQ(drive.read("DVSAVE.$$4"), "left by a kill");
  held.clear();
  for (const char* n : {"DVSAVE.$$4", "DVSAVE.$$B", "DVTOOL.$$7"})
    std::filesystem::remove(drive.path() / n);

  // Names that are not files of ours refuse the save, and it says why.
  const std::string saved = drive.read("DB.DIR");
  for (char c : std::string_view("$123456789")) drive.mkdir(std::string("DVSAVE.$$") + c);
  ctx.cat.unsaved = true;
  EXPECT_EQ(save("DB.DIR", {13, 13}), 1);
  EXPECT_EQ(shown("Unable to open file A:\\DB.DIR for output\n(A:\\DVSAVE.$$$: access denied)"), 1);
  EXPECT_EQ(drive.read("DB.DIR"), saved);
  EXPECT_EQ(drive.read("DB.BAK"), sample().b.bytes);
  EXPECT_TRUE(ctx.cat.unsaved);
}

// A database that is a symbolic link to a file of the drive is saved
// through it: that file is replaced and its backup made beside it.
TEST_F(DatabaseTest, ADatabaseThatIsALinkIsSavedThroughIt) {
  drive.write("DATA/REAL.DIR", sample().b.bytes);
  std::filesystem::create_symlink("DATA/REAL.DIR", drive.path() / "DB.DIR");
  ASSERT_EQ(load_existing("DB.DIR"), 0);
  ctx.cat.files[0].comment = "through the link";
  ctx.cat.unsaved = true;
  ASSERT_EQ(save("DB.DIR"), 0);
  EXPECT_EQ(shown("Old file renamed A:\\DATA\\REAL.BAK"), 1) << h.dev.out;
  EXPECT_FALSE(ctx.cat.unsaved);
  EXPECT_TRUE(std::filesystem::is_symlink(drive.path() / "DB.DIR"));
  EXPECT_EQ(std::filesystem::read_symlink(drive.path() / "DB.DIR"), "DATA/REAL.DIR");
  EXPECT_NE(drive.read("DATA/REAL.DIR").find("through the link"), std::string::npos);
  EXPECT_EQ(drive.read("DATA/REAL.BAK"), sample().b.bytes);
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "DB.BAK"));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::recursive_directory_iterator(drive.path()))
    left.push_back(e.path().lexically_relative(drive.path()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DATA", "DATA/REAL.BAK", "DATA/REAL.DIR", "DB.DIR"}));
}

// While another program holds the database (it is saving it), a save is
// refused and says why: nothing written, the catalogue still unsaved.
TEST_F(DatabaseTest, ASaveOfADatabaseAnotherProgramIsSavingIsRefused) {
  ASSERT_EQ(load(sample().b.bytes), 0);
  ctx.cat.files[0].comment = "changed";
  ctx.cat.unsaved = true;
  {
    test::HeldFile other((drive.path() / "DB.DIR").string());
    ASSERT_TRUE(other.held());
    EXPECT_EQ(save("DB.DIR", {13, 13}), 1);
    EXPECT_EQ(
        shown("Unable to open file A:\\DB.DIR for output\n(A:\\DB.DIR: in use by another program)"),
        1)
        << h.dev.out;
    EXPECT_TRUE(ctx.cat.unsaved);
    EXPECT_EQ(drive.read("DB.DIR"), sample().b.bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 1);
  }
  ASSERT_EQ(save("DB.DIR"), 0);
  EXPECT_EQ(drive.read("DB.BAK"), sample().b.bytes);
}

// Every operation of a save fails in turn, as a disk or file system would
// fail it. Whatever fails, the database name holds the old or the new file
// whole, and the older backup goes only once the new database is in place.
TEST_F(DatabaseTest, EveryFailingStepOfASaveLeavesWholeFiles) {
  using platform::FileOp;
  enum Outcome { kOld, kSaved, kSavedKeepingOlderBackup, kInPlaceNotConfirmed };
  struct Point {
    FileOp op;
    Outcome outcome;
    const char* message;
  };
  // The steps of a save with a backup, in order.
  const char* no_backup = "Unable to rename A:\\DB.DIR as A:\\DB.BAK, new file not saved";
  const std::vector<Point> with_links = {
      {FileOp::kWrite, kOld, "Error writing file"},
      {FileOp::kSync, kOld, "Error writing file"},
      {FileOp::kClose, kOld, "Error closing file"},
      {FileOp::kLink, kSaved, nullptr},  // the backup is then a copy
      {FileOp::kRename, kOld, "Unable to rename A:\\DVSAVE.$$$ as A:\\DB.DIR, new file not saved"},
      {FileOp::kRename, kSavedKeepingOlderBackup,
       "Unable to rename A:\\DVSAVE.$$B as A:\\DB.BAK, previous database kept as A:\\DVSAVE.$$B"},
      {FileOp::kSync, kInPlaceNotConfirmed, "Error writing file"},
  };
  // Where the file system has no links the backup is a copy, with its own
  // write, sync and close.
  std::vector<Point> without_links;
  without_links.reserve(with_links.size() + 3);
  without_links.assign(with_links.begin(), with_links.begin() + 4);
  without_links.push_back({FileOp::kWrite, kOld, no_backup});
  without_links.push_back({FileOp::kSync, kOld, no_backup});
  without_links.push_back({FileOp::kClose, kOld, no_backup});
  without_links.insert(without_links.end(), with_links.begin() + 4, with_links.end());

  const std::string old_db = sample().b.bytes, older = "older backup";
  auto start = [&] {
    for (auto& e : std::filesystem::directory_iterator(drive.path()))
      std::filesystem::remove_all(e.path());
    drive.write("DB.DIR", old_db);
    drive.write("DB.BAK", older);
    h.dev.out.clear();
    h.dev.input.clear();
    ctx.cat.unsaved = true;
  };
  ASSERT_EQ(load(old_db), 0);
  ctx.cat.files[1].comment = "changed since";
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "with links" : "without links");
    const std::vector<Point>& points = links ? with_links : without_links;
    h.os.files.set_no_links(!links);
    start();
    h.os.files.fail_op(0);  // counts the steps of a save that works
    ASSERT_EQ(save("DB.DIR"), 0);
    const std::vector<FileOp> ops = h.os.files.ops();
    const std::string new_db = drive.read("DB.DIR");
    ASSERT_NE(new_db, old_db);
    EXPECT_EQ(drive.read("DB.BAK"), old_db);
    ASSERT_EQ(ops.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      SCOPED_TRACE(std::to_string(i + 1) + ": " + platform::file_op_name(p.op));
      ASSERT_EQ(ops[i], p.op);
      start();
      h.os.files.fail_op(static_cast<int>(i + 1));
      const int rc = save("DB.DIR", {13, ' '});
      h.os.files.fail_op(-1);
      if (p.message) {
        EXPECT_EQ(shown(p.message), 1) << h.dev.out;
      }
      // What each outcome leaves: result, database, backup, `unsaved`.
      struct Expect {
        int rc;
        const std::string &db, &bak;
        bool unsaved;
      };
      const Expect e[] = {{1, old_db, older, true},
                          {0, new_db, old_db, false},
                          {0, new_db, older, false},
                          {1, new_db, old_db, true}};
      const Expect& x = e[p.outcome];
      EXPECT_EQ(rc, x.rc);
      EXPECT_EQ(drive.read("DB.DIR"), x.db);
      EXPECT_EQ(drive.read("DB.BAK"), x.bak);
      EXPECT_EQ(ctx.cat.unsaved, x.unsaved);
      long files = 2;
      if (p.outcome == kSavedKeepingOlderBackup) {
        EXPECT_EQ(drive.read("DVSAVE.$$B"), old_db);
        files = 3;
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), files);
    }
  }
  h.os.files.set_no_links(false);
}

// A hang-up or termination signal with unsaved data: the catalogue goes to
// the rescue file beside the database (never over it), a disk still being
// indexed left out, and standard error says where. Each failing step of
// that write leaves the previous rescue file whole; a rescue never replaces
// an earlier one.
TEST_F(DatabaseTest, TerminationWritesUnsavedDataToTheRescueFile) {
  using platform::FileOp;
  std::string err;  // standard error
  h.os.process.stderr_sink = [&](std::string_view text) { err += text; };
  auto terminate = [&] {
    install_rescue(ctx);
    err.clear();
    h.dev.terminating = SIGTERM;
    EXPECT_THROW(program_exit(ctx.con, 1), test::ProgramExit);
    h.dev.terminating = 0;
  };
  ASSERT_EQ(load(sample().b.bytes), 0);
  terminate();  // nothing unsaved: nothing written
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "DB.SAV"));
  EXPECT_EQ(err, "");

  ctx.cat.files[1].comment = "changed since";
  ctx.set.make_bak = 0;
  ASSERT_EQ(save("WANTED.DIR"), 0);
  const std::string wanted = drive.read("WANTED.DIR");
  // A third disk half read: its subdirectory and files carry disk 2.
  Catalog& c = ctx.cat;
  c.subdirs[c.subdir_count].disk = 2;
  c.subdirs[c.subdir_count++].path = "\\HALF";
  for (uint16_t dir : {uint16_t{0}, uint16_t{3}}) {
    c.files[c.file_count] = FileEntry{};
    std::strcpy(c.files[c.file_count].name, "PART");
    c.files[c.file_count].disk = 2;
    c.files[c.file_count++].dir = dir;
  }
  ctx.cat.unsaved = true;
  ctx.prog.db_file_name = "A:\\DB.DIR";
  terminate();
  EXPECT_EQ(drive.read("DB.SAV"), wanted);
  EXPECT_EQ(drive.read("DB.DIR"), sample().b.bytes);
  EXPECT_EQ(err, "dirvault: unsaved data written to A:\\DB.SAV (" +
                     (drive.path() / "DB.SAV").string() + ")\n");
  EXPECT_EQ(rescue_name("A:\\KEEP.SAV"), "A:\\KEEP.SV$");
  // A second rescue keeps the first and says where it went.
  ctx.cat.unsaved = true;
  terminate();
  EXPECT_EQ(drive.read("DB.SAV"), wanted);
  EXPECT_EQ(drive.read("DB.SA1"), wanted);
  EXPECT_EQ(err, "dirvault: unsaved data written to A:\\DB.SA1 (" +
                     (drive.path() / "DB.SA1").string() + ")\n");
  const std::vector<std::string> names = rescue_names("A:\\X.SA1");
  EXPECT_EQ(names.size(), 99u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"A:\\X.SAV", "A:\\X.SA2", "A:\\X.SA3"}));
  EXPECT_EQ(names.back(), "A:\\X.S99");
  std::filesystem::remove(drive.path() / "DB.SA1");

  const FileOp steps[] = {FileOp::kWrite, FileOp::kSync, FileOp::kClose, FileOp::kRename,
                          FileOp::kSync};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(std::to_string(i + 1) + ": " + platform::file_op_name(steps[i]));
    drive.write("DB.SAV", "older rescue");
    ctx.cat.unsaved = true;
    h.os.files.fail_op(static_cast<int>(i + 1));
    terminate();
    ASSERT_EQ(h.os.files.ops().at(i), steps[i]);
    h.os.files.fail_op(-1);
    // Only the directory's sync failed: the new file is in place beside
    // the older one.
    const bool in_place = i + 1 == std::size(steps);
    EXPECT_EQ(drive.read("DB.SAV"), "older rescue");
    EXPECT_EQ(std::filesystem::exists(drive.path() / "DB.SA1"), in_place);
    EXPECT_EQ(drive.read("DB.DIR"), sample().b.bytes);
    EXPECT_EQ(err.rfind("dirvault: unsaved data lost, could not write A:\\DB.SA1", 0), 0u) << err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 3 + in_place);
  }
}

TEST_F(DatabaseTest, WithoutBackupTheOldFileIsReplacedOnlyAfterYes) {
  ctx.set.make_bak = 0;
  Sample m = sample();
  ASSERT_EQ(load(m.b.bytes), 0);
  ctx.cat.files[0].comment = "changed";
  ctx.cat.unsaved = true;
  EXPECT_EQ(save("DB.DIR", {13, 'N', 13}), 1);
  EXPECT_EQ(shown("A:\\DB.DIR already exists, OK to overwrite it (Y/N)? "), 1);
  EXPECT_EQ(shown("Database not saved"), 1);
  EXPECT_EQ(drive.read("DB.DIR"), m.b.bytes);
  EXPECT_EQ(save("DB.DIR", {13, 'Y'}), 0);
  EXPECT_NE(drive.read("DB.DIR").find("changed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "DB.BAK"));
  EXPECT_FALSE(ctx.cat.unsaved);
}

TEST_F(DatabaseTest, SaveRefusals) {
  EXPECT_EQ(save("DB.DIR", {}), 1);  // no disks: nothing is asked
  EXPECT_EQ(shown("No disks in database"), 1);
  ASSERT_EQ(load(sample().b.bytes), 0);
  EXPECT_EQ(save("DB.BAK", {13, 13}), 1);
  EXPECT_EQ(shown("You don't really want to use .BAK as the file extension do you?"), 1);
  EXPECT_EQ(save("DB.DIR", {27}), 1);  // Escape at the name
  h.dev.out.clear();
  EXPECT_EQ(save("DB.DIR", {kKeyCtrlEnd, 13, 13}), 1);  // the name erased
  EXPECT_EQ(shown("Database not saved"), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.path()), {}), 1);
}

TEST_F(DatabaseTest, GetWithConfigurationReloadsAndKeepsTheMergeAnswer) {
  drive.write("WORK.DIR", sample().b.bytes);
  ASSERT_EQ(load(sample().b.bytes), 0);
  // The configuration holds the limits in use, and one change that shows it
  // was read.
  ctx.set.width_archive = 7;
  drive.write("WORK.CNF", config_file_bytes(ctx));
  ctx.set.width_archive = 0;
  ctx.prog.cnf_file_name = "A:\\WORK.CNF";
  // Yes to the merge, Enter at the configuration name: the reload merges
  // WORK.DIR without asking again.
  h.dev.keys({'Y', 13});
  getdvx(ctx, 1);
  EXPECT_EQ(ctx.set.width_archive, 7);  // the configuration was read
  EXPECT_EQ(ctx.prog.db_file_name, "A:\\WORK.DIR");
  EXPECT_EQ(ctx.cat.disk_count, 4);
  EXPECT_EQ(shown("Merge with in-memory database?"), 1);
  EXPECT_FALSE(ctx.prog.merging);
  EXPECT_TRUE(ctx.cat.unsaved);
  // No: the question comes again after the reload; No again reads afresh.
  ctx.cat.unsaved = false;
  h.dev.keys({'N', 13, 'N'});
  getdvx(ctx, 1);
  EXPECT_EQ(shown("Merge with in-memory database?"), 3);
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_FALSE(ctx.cat.unsaved);
}

// In the extended edition "^G" brings the configuration's companion file
// along with it.
TEST_F(DatabaseTest, GetWithConfigurationReadsTheCompanionInTheExtendedEdition) {
  ctx.prog.extended = true;
  drive.write("WORK.DIR", sample().b.bytes);
  drive.write("WORK.CNF", config_file_bytes(ctx));
  drive.write("WORK.CNX", "DVXCNX\nCAB=N\n");
  ctx.prog.cnf_file_name = "A:\\WORK.CNF";
  h.dev.keys({13});
  getdvx(ctx, 1);
  EXPECT_EQ(ctx.cat.disk_count, 2);
  EXPECT_FALSE(ctx.set.extended.reads(ExtFormat::kCab));
  EXPECT_TRUE(ctx.set.extended.reads(ExtFormat::kTar));
}

// The record layer on its own, for the large variant the companion programs
// stream: 32-bit counts and indices, the member flag in bit 31, and markers
// other than a blank announcing a line.
TEST(DbFormat, LargeVariantRecordsReadAndWriteBack) {
  Bytes b;
  b.line("BIGVAULT").line("5.22").w32(1).w32(2).w32(1);
  std::string name = "BIG";
  name.resize(11, ' ');
  b.raw(name).w32(100).w32(50).w32(70000).w16(1).w16(kDate);
  b.bytes.push_back('N');
  b.w32(0).line("Root").w32(0).line("\\DEEP");
  b.field("PIC", 9).field("GIF", 4).w16(kDate).w16(kTime).w32(9).w32(0x80000000u).w32(70001);
  b.raw("X").line("any marker").text("320x200x16");
  test::TempDir dir;
  dir.write("BIG.DIR", b.bytes);

  platform::DosFile in;
  ASSERT_EQ(in.open_host((dir.path() / "BIG.DIR").string(), platform::OpenMode::kRead),
            platform::kOk);
  DbVariant v;
  std::string magic, version, path;
  bool release1;
  DbCounts n;
  DbDisk d;
  uint32_t sdisk[2];
  std::string paths[2];
  DbFileView r;
  ASSERT_EQ(db_read_magic(in, v, magic), kDbOk);
  ASSERT_EQ(v, DbVariant::kLarge);
  ASSERT_EQ(db_read_version(in, version, release1), kDbOk);
  ASSERT_EQ(db_read_counts(in, v, n), kDbOk);
  EXPECT_EQ(n.subdirs, 2u);
  ASSERT_EQ(db_read_disk(in, v, d), kDbOk);
  EXPECT_EQ(d.file_count, 70000u);
  EXPECT_EQ(d.date_indexed, kDate);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(db_read_subdir(in, v, sdisk[i], paths[i]), kDbOk);
  EXPECT_EQ(paths[1], "\\DEEP");
  ASSERT_EQ(db_read_file(in, v, release1, kDbCopyRules, r), kDbOk);
  EXPECT_EQ(r.disk, 0x80000000u);
  EXPECT_EQ(r.dir, 70001u);
  EXPECT_TRUE(r.has_comment);
  EXPECT_EQ(r.comment, "any marker");
  EXPECT_EQ(r.category, "320x200x16");
  EXPECT_FALSE(r.canonical);

  platform::DosFile out;
  ASSERT_EQ(out.open_host((dir.path() / "COPY.DIR").string(), platform::OpenMode::kWrite),
            platform::kOk);
  ASSERT_EQ(db_write_header(out, v, n), 0);
  ASSERT_EQ(db_write_disk(out, v, d), 0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(db_write_subdir(out, v, sdisk[i], paths[i]), 0);
  ASSERT_EQ(db_write_view(out, v, v, r, r.disk, r.dir), 0);
  ASSERT_EQ(out.close(), platform::kOk);
  EXPECT_EQ(db_read_file(in, v, release1, kDbCopyRules, r), kDbShort);  // nothing follows
  std::string want = b.bytes;
  want.replace(want.find("Xany"), 1, "C");  // written back as "C"
  EXPECT_EQ(dir.read("COPY.DIR"), want);
}

// A dot counts only in the last part of the path. The one in the directory V1.2 is passed over and
// .BAK is added, while A:X.Y shows that a drive letter without a backslash also works.
TEST(BackupName, ReplacesOnlyTheLastComponentsExtension) {
  EXPECT_EQ(backup_name("C:\\DATA\\DIRVAULT.DIR"), "C:\\DATA\\DIRVAULT.BAK");
  EXPECT_EQ(backup_name("C:\\V1.2\\NOEXT"), "C:\\V1.2\\NOEXT.BAK");
  EXPECT_EQ(backup_name("A:X.Y"), "A:X.BAK");
}

}  // namespace
}  // namespace dv
