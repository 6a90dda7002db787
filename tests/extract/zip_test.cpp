// The ZIP reader and the extraction table over small archives made by a
// real zip tool (tests/fixtures/zip/make_zips.sh).
#include <gtest/gtest.h>

#include "console/screen.h"
#include "core/catalog.h"
#include "extract/extract.h"
#include "extract/reader.h"
#include "platform/dos.h"
#include "tests/extract/reader_fixture.h"
#include "tests/support/disk_word.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

// Each ZipTest case puts ZIP bytes on a drive, runs the extraction, then checks the catalogue
// entries and the captured screen output. index_file returns the archive's own index, so its
// members are expected from the next index up. A test that indexes several archives either sets
// file_count back to 0 or counts from each returned index. Bad input is mostly made by changing
// bytes of a good fixture in memory. The last two tests need no archive: they call the row lookup
// and the blank squeezing directly.
std::string fixture(const std::string& name) { return test::fixture("zip/" + name); }

using ZipTest = test::ReaderTest;

TEST_F(ZipTest, MembersTakeTheLastPathComponentUpperCased) {
  int a = index_file("PATHS.ZIP", fixture("paths.zip"));
  struct Expect {
    const char* name;
    const char* ext;
    uint32_t size;
  };
  // The two empty names are directory entries: nothing follows their last slash, yet each takes a
  // place in the catalogue. The last row shows a longer name cut to eight and three characters.
  const Expect expect[] = {{"README", "TXT", 6}, {"", "", 0}, {"ONE", "DOC", 10},
                           {"EMPTY", "", 0},     {"", "", 0}, {"LONGERNA", "TEX", 7}};
  ASSERT_EQ(h.ctx->cat.file_count, a + 1 + 6);
  for (int i = 0; i < 6; ++i) {
    const FileEntry& m = file(a + 1 + i);
    SCOPED_TRACE(i);
    EXPECT_STREQ(m.name, expect[i].name);
    EXPECT_STREQ(m.ext, expect[i].ext);
    EXPECT_EQ(m.size, expect[i].size);
    EXPECT_EQ(test::disk_word(m), test::kMemberWord);
    // For a member, dir holds the catalogue index of its archive, not a subdirectory number.
    EXPECT_EQ(m.dir, a);
    // DOS dates pack years since 1980, month and day: 12 << 9 | 5 << 5 | 29 = 6333.
    EXPECT_EQ(m.date, platform::pack_dos_date(1992, 5, 29));
    EXPECT_EQ(m.time, platform::pack_dos_time(12, 30, 10));
    EXPECT_TRUE(m.comment.empty());
  }
}

TEST_F(ZipTest, ControlCharactersOfAMemberNameBecomeUnderscores) {
  std::string zip = fixture("comments.zip");
  // The name follows the 46 fixed bytes of a central directory header. Only this copy is changed,
  // so the underscores below prove that the name is taken from here and not from the member's
  // local header.
  const size_t name = zip.find("PK\x01\x02") + 46;  // "readme.txt"
  ASSERT_EQ(zip.compare(name, 6, "readme"), 0);
  // Counting from 0, offset 1 is the first e and offset 8 the x of txt, so one control byte falls
  // in the name and one in the extension.
  zip[name + 1] = '\x1B';
  zip[name + 8] = '\x7F';
  int a = index_file("C.ZIP", zip);
  EXPECT_STREQ(file(a + 1).name, "R_ADME");
  EXPECT_STREQ(file(a + 1).ext, "T_T");
}

TEST_F(ZipTest, CommentsAreSqueezedAndAttached) {
  // Shorter than the 512-byte block: the end record is searched from the start.
  ASSERT_LT(fixture("comments.zip").size(), 512u);
  int a = index_file("C.ZIP", fixture("comments.zip"));
  ASSERT_EQ(h.ctx->cat.file_count, a + 3);
  // The archive's comment goes to the archive's own entry, and each member's comment to that
  // member.
  EXPECT_EQ(file(a).comment, "Archive  comment  second line");
  EXPECT_EQ(file(a + 1).comment, "A  readme  file");
  EXPECT_EQ(file(a + 2).comment, "the one doc");
}

TEST_F(ZipTest, CommentSettingsChooseWhatIsStored) {
  struct Case {
    int setting;
    int comments;
    int members;
    bool archive_comment;
  };
  // Setting 1 lists members. Setting 2 lists none and takes the archive's comment only when
  // extract_comments is on. Setting 0 turns the row off, even with comments on.
  const Case cases[] = {{1, 0, 2, false}, {2, 1, 0, true}, {2, 0, 0, false}, {0, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting * 10 + c.comments);
    h.ctx->cat.file_count = 0;
    // Index 7 is the row of the ZIP pattern.
    h.ctx->set.extract[7] = c.setting;
    h.ctx->set.extract_comments = c.comments;
    int a = index_file("C.ZIP", fixture("comments.zip"));
    EXPECT_EQ(h.ctx->cat.file_count, a + 1 + c.members);
    EXPECT_EQ(!file(a).comment.empty(), c.archive_comment);
    // The next case uses the same index again, so a comment left here could be taken for one of
    // its own.
    h.ctx->cat.files[a].comment.clear();
  }
}

TEST_F(ZipTest, CommentIsCutToTheLongestAllowed) {
  h.ctx->set.max_comment_len = 7;
  int a = index_file("C.ZIP", fixture("comments.zip"));
  EXPECT_EQ(file(a).comment, "Archive");  // "Archive " with the blank trimmed
  // Blanks count towards the limit: A, two blanks and "read" make seven.
  EXPECT_EQ(file(a + 1).comment, "A  read");
}

TEST_F(ZipTest, BrokenArchivesKeepWhatWasReadAndSaySo) {
  int a = index_file("LONG.ZIP", fixture("longcomment.zip"));
  EXPECT_EQ(h.ctx->cat.file_count, a + 1);
  EXPECT_NE(h.dev.out.find("A:\\LONG.ZIP is corrupted or not a ZIP archive"), std::string::npos);

  h.dev.out.clear();
  // The count was not reset, so this archive sits at index 1, behind the entry of the first.
  int d = index_file("DAMAGED.ZIP", fixture("damaged.zip"));
  EXPECT_EQ(h.ctx->cat.file_count, d + 2);  // the first member stays
  EXPECT_STREQ(file(d + 1).name, "README");
  EXPECT_NE(h.dev.out.find("A:\\DAMAGED.ZIP is corrupted or not a ZIP archive"), std::string::npos);
}

// Fields whose sizes, offsets or lengths lie about the file: each gives the
// message, keeps what was read before it and reads nothing outside the file.
TEST_F(ZipTest, LyingFieldsAreReportedAsCorrupted) {
  const std::string good = fixture("comments.zip");
  const size_t central = good.find("PK\x01\x02"), end = good.find("PK\x05\x06");
  ASSERT_NE(central, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  struct Case {
    const char* what;
    size_t at;  // a 16- or 32-bit field, set to all ones
    int width;
    // How many members stay. The first four lies are met before the first member is complete, so
    // nothing is added; the archive comment's length matters only after both members are in.
    int members;
  } cases[] = {
      {"central directory larger than the file", end + 12, 4, 0},
      {"name longer than 512", central + 28, 2, 0},
      {"extra field beyond the end", central + 30, 2, 0},
      {"member comment beyond the end", central + 32, 2, 0},
      {"archive comment beyond the end", end + 20, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    // Two such bytes make 65535 and four make 4294967295, far past the end of this small file.
    for (int i = 0; i < c.width; ++i) bad[c.at + i] = '\xFF';
    h.ctx->cat.file_count = 0;
    h.dev.out.clear();
    int a = index_file("BAD.ZIP", bad);
    EXPECT_EQ(h.ctx->cat.file_count, a + 1 + c.members);
    // Even in the last case, where the archive comment has readable bytes, none of it is stored.
    EXPECT_TRUE(file(a).comment.empty());
    EXPECT_NE(h.dev.out.find("A:\\BAD.ZIP is corrupted or not a ZIP archive\n"), std::string::npos);
  }
}

TEST_F(ZipTest, QueryAsksOncePerArchive) {
  h.ctx->set.ask_extract = 1;
  // Keys must be queued before the call that reads them. Enter counts as yes, and this one key
  // covers the archive and both its members.
  h.dev.keys({kKeyEnter});
  int a = index_file("C.ZIP", fixture("comments.zip"));
  EXPECT_EQ(h.ctx->cat.file_count, a + 3);
  EXPECT_NE(h.dev.out.find("Extract file/comment info from C.ZIP? "), std::string::npos);
  h.dev.out.clear();
  scr_puts(h.ctx->con, "Indexing...");  // what the run has just written
  h.dev.keys({kKeyEnter});
  index_file("E.ZIP", fixture("comments.zip"));
  // The cursor stood behind "Indexing...", so the question has to start on a new line.
  EXPECT_NE(h.dev.out.find("Indexing...\nExtract file/comment info from E.ZIP? "),
            std::string::npos)
      << h.dev.out;

  h.dev.keys({'N'});
  int b = index_file("D.ZIP", fixture("comments.zip"));
  // After N the archive keeps its own entry, without members or comment.
  EXPECT_EQ(h.ctx->cat.file_count, b + 1);
  EXPECT_TRUE(file(b).comment.empty());
}

TEST_F(ZipTest, AFullTableStopsTheWalk) {
  h.ctx->cat.max_files = 4;  // the archive and two members fit; the third does not
  h.dev.keys({kKeyEnter, kKeyEnter});
  index_file("PATHS.ZIP", fixture("paths.zip"));
  // Two of the six members are added: the count stops one below max_files, and the abort flag is
  // set.
  EXPECT_EQ(h.ctx->cat.file_count, 3);
  EXPECT_TRUE(h.ctx->idx.abort);
}

TEST_F(ZipTest, MissingFileIsReported) {
  // Only the catalogue entry is made. index_file would also write the file to the drive, and the
  // open would then succeed.
  add_file(*h.ctx, "GONE.ZIP", {}, 0, 0);
  scr_puts(h.ctx->con, "Indexing...");
  extract_contents(*h.ctx, "A:\\*.*", "GONE.ZIP");
  EXPECT_NE(h.dev.out.find("Indexing...\nUnable to open A:\\GONE.ZIP\n"), std::string::npos)
      << h.dev.out;
  EXPECT_EQ(h.ctx->cat.file_count, 1);
}

// Damaged copies of every fixture: truncated at every length and with each
// byte flipped. Nothing may crash, hang or add more than the archive holds.
TEST_F(ZipTest, DamagedArchivesNeverCrash) {
  // A large table keeps the full-table stop out of the way, so a walk that adds too many entries
  // shows up in the count.
  h.ctx->cat.files.resize(4096);
  h.ctx->cat.max_files = 4096;
  for (const char* name : {"paths.zip", "comments.zip", "damaged.zip"}) {
    std::string good = fixture(name);
    for (size_t i = 0; i < good.size(); ++i) {
      std::string bad = good;
      // The exclusive or turns over all eight bits, so the byte is certain to differ from the good
      // one.
      bad[i] = static_cast<char>(bad[i] ^ 0xFF);
      h.ctx->cat.file_count = 0;
      index_file("X.ZIP", bad);
      EXPECT_LE(h.ctx->cat.file_count, 21);
      h.ctx->cat.file_count = 0;
      // The lengths run from 0, an empty file, to one byte short of the whole.
      index_file("X.ZIP", good.substr(0, i));
      EXPECT_LE(h.ctx->cat.file_count, 21);
    }
  }
}

TEST(ExtractTable, FirstRowWithASettingAndAMatchingPattern) {
  test::Harness h;
  struct Case {
    const char* name;
    int arc_setting;
    int row;
  };
  const Case cases[] = {
      {"X.ZIP", 1, 7},  {"x.zip", 1, 7},  {"X.A99", 1, 9},  {"X.ARJ", 1, 9},
      {"A.A", 1, 9},    {"X.ARC", 1, 0},  {"X.ARC", 0, 9},  {"X.ZI", 1, -1},
      {"X.TXT", 1, -1}, {"NOEXT", 1, -1}, {"X.GIF", 1, 10}, {"X.HYP", 1, 15},
  };
  for (const Case& c : cases) {
    h.ctx->set.extract[0] = c.arc_setting;
    EXPECT_EQ(extract_row_for(*h.ctx, c.name), c.row) << c.name;
  }
  // No other row's pattern fits ZIP, so switching row 7 off leaves no match.
  h.ctx->set.extract[7] = 0;
  EXPECT_EQ(extract_row_for(*h.ctx, "X.ZIP"), -1);
}

TEST(SqueezeBlanks, RunsBecomeOneOrTwoBlanks) {
  struct Case {
    std::string in, out;
  };
  // A single blank stays single and a longer run becomes two. Control characters and box-drawing
  // bytes count as blanks, so CR LF gives two and a tab one. Leading blanks go, but a trailing run
  // is kept, shortened to two.
  const Case cases[] = {
      {"  lead", "lead"},
      {"a b", "a b"},
      {"a  b", "a  b"},
      {"a     b", "a  b"},
      {"a\r\nb", "a  b"},
      {"a\tb", "a b"},
      {std::string("a\xB3\xC4z"), "a  z"},
      {"trail   ", "trail  "},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    // squeeze_blanks changes its argument in place, so it gets a copy and the case stays intact
    // for the message.
    std::string t = c.in;
    squeeze_blanks(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

}  // namespace
}  // namespace dv
