// The archive and picture readers over the committed fixtures (made by
// arc, arj, lha and convert, or byte by byte by the scripts beside them):
// what each records, the settings, damaged and lying files.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/catalog_add.h"
#include "core/database.h"
#include "extract/extract.h"
#include "platform/dos.h"
#include "tests/extract/reader_fixture.h"
#include "tests/indexing/fixture.h"

namespace dv {
namespace {

using Strings = std::vector<std::string>;

// A member as "NAME.EXT size YYYY-MM-DD HH:MM:SS", with " | comment".
std::string describe(const FileEntry& m) {
  // Unpacks the DOS date and time words; >> binds tighter than &. The date 6333 gives 6333 >> 9 =
  // 12, so 1992, then 197 & 15 = 5 and 6333 & 31 = 29: 1992-05-29. Seconds are stored in twos, so
  // expected times end in even seconds. A name without extension keeps its dot, as in "empty.".
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s.%s %u %04d-%02d-%02d %02d:%02d:%02d", m.name, m.ext, m.size,
                1980 + (m.date >> 9), m.date >> 5 & 15, m.date & 31, m.time >> 11, m.time >> 5 & 63,
                (m.time & 31) * 2);
  return m.comment.empty() ? buf : std::string(buf) + " | " + m.comment;
}

// Adds reading the members back to the shared set-up. Members are taken to run from the archive's
// row to the end of the catalogue, so members() is right only for the file indexed last.
class ReadersTest : public test::ReaderTest {
 protected:
  // The members recorded behind the file at `archive`; each is checked to be
  // a member of it.
  Strings members(int archive) {
    Strings v;
    // Members are appended directly behind their archive, and their dir field holds the archive's
    // row instead of a directory number.
    for (int i = archive + 1; i < h.ctx->cat.file_count; ++i) {
      EXPECT_TRUE(file(i).is_member()) << i;
      EXPECT_EQ(file(i).dir, archive) << i;
      v.push_back(describe(file(i)));
    }
    return v;
  }
};

// One archive and what indexing it must record. The extension in `as` picks the reader, whatever
// the fixture itself is called; the part before the dot is a single letter, which the truncation
// test relies on when it takes the extension with substr(2).
struct ArchiveCase {
  const char* fixture;
  const char* as;  // the name it is indexed under
  // The comment expected on the archive's own row, empty for none; comments of members are part of
  // the strings in `members`.
  const char* comment;
  Strings members;
};

// Shared by three tests: the plain run, the truncation run and the save and reload at the end.
// That last one looks rows up by fixture, so rows with the same fixture must expect the same
// members and comment.
const ArchiveCase kArchives[] = {
    {"arc/members.arc",
     "X.ARC",
     "",
     {"BIG.DAT 401 1992-05-29 12:30:10", "empty. 0 1990-01-02 03:04:06",
      "readme.txt 10 1992-05-29 12:30:10"}},
    // The same bytes under the other names of the family.
    {"arc/members.arc",
     "X.SDN",
     "",
     {"BIG.DAT 401 1992-05-29 12:30:10", "empty. 0 1990-01-02 03:04:06",
      "readme.txt 10 1992-05-29 12:30:10"}},
    {"arc/oldstyle.ark",
     "X.ARK",
     "",
     {"OLD.TXT 5 1989-07-04 13:05:20", "new.c 3 1989-07-04 13:05:20"}},
    {"arc/remarks.pak",
     "X.PAK",
     "Archive  remark",
     {"BIG.DAT 401 1992-05-29 12:30:10", "empty. 0 1990-01-02 03:04:06 | second member",
      "readme.txt 10 1992-05-29 12:30:10"}},
    {"arc/blocks.pka",
     "X.PKA",
     "The archive  comment",
     {"BIG.DAT 401 1992-05-29 12:30:10 | first member", "empty. 0 1990-01-02 03:04:06",
      "readme.txt 10 1992-05-29 12:30:10 | third member"}},
    {"hyp/members.hyp",
     "X.HYP",
     "",
     {"MANUAL.TXT 2000 1993-08-01 08:00:00", "PROG.EXE 4 1994-02-28 17:45:02",
      "EMPTY. 0 1994-02-28 17:45:02"}},
    {"arj/comments.arj",
     "X.ARJ",
     "Archive  comment  second line",
     {"README.TXT 10 1992-05-29 12:30:10 | A  readme  file", "BIG.DAT 401 1992-05-29 12:30:10",
      "ONE.DOC 10 1992-05-29 12:30:10", "EMPTY. 0 2000-12-31 23:59:58"}},
    // noise.bin begins in the first volume and is recorded where it ends.
    {"arj/volume.arj", "V.ARJ", "", {"README.TXT 10 1992-05-29 12:30:10"}},
    {"arj/volume.a01", "V.A01", "", {"NOISE.BIN 4805 1992-05-29 12:30:10"}},
    {"lzh/level0.lzh",
     "X.LZH",
     "",
     {"README.TXT 10 1992-05-29 12:30:10", "BIG.DAT 401 1992-05-29 12:30:10",
      "ONE.DOC 10 1992-05-29 12:30:10", "EMPTY. 0 2000-12-31 23:59:58"}},
    {"lzh/level1.lzh",
     "X.LZS",
     "",
     {"README.TXT 10 1992-05-29 12:30:10", "BIG.DAT 401 1992-05-29 12:30:10",
      "ONE.DOC 10 1992-05-29 12:30:10", "EMPTY. 0 2000-12-31 23:59:58"}},
    {"lzh/level2.lzh",
     "X.LZH",
     "",
     {"README.TXT 10 1992-05-29 12:30:10", "BIG.DAT 401 1992-05-29 12:30:10",
      "ONE.DOC 10 1992-05-29 12:30:10", "EMPTY. 0 2000-12-31 23:59:58"}},
    // Dated 1971: raised to 1980.
    {"lzh/namefirst.lzh",
     "X.LZH",
     "",
     {"EARLY.TXT 4 1980-01-01 00:00:00", "DEEP.NAM 11 1992-05-22 10:30:10"}},
    // GONE.BAK is deleted.
    {"zoo/comments.zoo",
     "X.ZOO",
     "The  archive  comment",
     {"README.TXT 10 1991-03-14 09:15:30", "NOTES.DOC 11 1999-12-31 23:59:58 | Member  comment"}},
    {"lbr/members.lbr",
     "X.LBR",
     "",
     {"LEAP.DAY 128 1980-02-29 10:20:30", "MARCH.1 1 1980-03-01 00:00:00",
      "NEW YEAR.TXT 128 1980-01-01 23:59:58", "A.B 356 1981-01-01 12:00:00",
      "early.cpm 128 1980-01-01 01:02:04"}},
    {"lbr/textdate.lbr",
     "X.LBR",
     "",
     {"WHEN.TXT 128 1992-05-29 12:30:10", "Y2K.DOC 128 2000-01-02 03:04:06"}},
};

TEST_F(ReadersTest, ArchivesGiveTheirMembersAndComments) {
  for (const ArchiveCase& c : kArchives) {
    SCOPED_TRACE(c.fixture);
    // Empties the catalogue and the captured output, so the archive lands in row 0 and the output
    // check sees this case alone.
    reset();
    int a = index_file(c.as, test::fixture(c.fixture));
    EXPECT_EQ(members(a), c.members);
    EXPECT_EQ(file(a).comment, c.comment);
    // A sound archive is read without any message.
    EXPECT_EQ(h.dev.out, "");
  }
}

TEST_F(ReadersTest, PicturesGetTheirSizeAsCategory) {
  struct Case {
    const char* fixture;
    const char* category;
  } cases[] = {
      {"pic/gif87.gif", "40x30x8"},
      {"pic/grey89.gif", "24x16x4, monochrome"},
      {"pic/palette.pcx", "40x30x256"},
      {"pic/rgb.pcx", "40x30x0, monochrome"},  // no palette colour examined
      {"pic/mono.bmp", "40x30x2"},
      {"pic/c16.bmp", "40x30x16"},
      {"pic/c256.bmp", "40x30x256"},
      {"pic/rgb.bmp", "40x30x16777216"},
      {"pic/os2.bmp", "40x30x16"},
      {"pic/intel.tif", "40x30"},  // BitsPerSample of count 3: no colour part
      {"pic/motorola.tif", "40x30"},
      {"pic/grey.tif", "24x16x256, monochrome"},  // "MM"
      {"pic/mono.tif", "40x30x2, monochrome"},    // "II", bilevel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    reset();
    // The last three characters of the path become the extension: "pic/gif87.gif" has 13, so the
    // pointer moves on 10 and gives "P.gif". These names are in lower case, unlike those of the
    // other tests.
    std::string name = std::string("P.") + (c.fixture + std::string(c.fixture).size() - 3);
    int p = index_file(name, test::fixture(c.fixture), "auto");  // replaced
    EXPECT_EQ(file(p).category, c.category);
    // A picture adds no rows of its own, so the file stays the last one.
    EXPECT_EQ(h.ctx->cat.file_count, p + 1);
    EXPECT_EQ(h.dev.out, "");
  }
}

// Tries the format's own setting against the comment switch. By the expected counts, 1 records
// members, 2 records the archive comment without members, and 0 leaves the file alone even with
// comments on.
TEST_F(ReadersTest, SettingsChooseMembersAndComments) {
  struct Case {
    const char* fixture;
    const char* as;
    // `row` is the format's place in set.extract, `setting` the value put there, and `comments`
    // the value for extract_comments.
    int row, setting, comments;
    int members, member_comments;
    bool archive_comment;
  } cases[] = {
      {"arc/remarks.pak", "X.PAK", 5, 2, 1, 0, 0, true},   // the remark for member 2 has no entry
      {"arc/remarks.pak", "X.PAK", 5, 1, 0, 3, 0, false},  // nothing behind the end marker read
      {"arc/blocks.pka", "X.PKA", 6, 2, 1, 0, 0, true},
      {"arc/blocks.pka", "X.PKA", 6, 1, 0, 3, 0, false},
      {"arj/comments.arj", "X.ARJ", 9, 2, 1, 0, 0, true},
      {"arj/comments.arj", "X.ARJ", 9, 1, 0, 4, 0, false},
      {"zoo/comments.zoo", "X.ZOO", 8, 2, 1, 0, 0, true},
      {"zoo/comments.zoo", "X.ZOO", 8, 1, 0, 2, 0, false},
      {"zoo/comments.zoo", "X.ZOO", 8, 0, 1, 0, 0, false},  // the row is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.setting) +
                 std::to_string(c.comments));
    reset();
    h.ctx->set.extract[c.row] = c.setting;
    h.ctx->set.extract_comments = c.comments;
    int a = index_file(c.as, test::fixture(c.fixture));
    // The archive's own row is there under each setting; only the rows behind it depend on the
    // case.
    EXPECT_EQ(h.ctx->cat.file_count, a + 1 + c.members);
    int with_comment = 0;
    // Adds 1 for each member that has a comment, as a bool counts as 0 or 1.
    for (int i = a + 1; i < h.ctx->cat.file_count; ++i) with_comment += !file(i).comment.empty();
    EXPECT_EQ(with_comment, c.member_comments);
    EXPECT_EQ(!file(a).comment.empty(), c.archive_comment);
    // reset() does not touch the settings, so the row is put back by hand before the next case
    // uses it.
    h.ctx->set.extract[c.row] = 1;
  }
}

// The same valid archive is offered under two names, so only the extension can make the
// difference: .ABC is passed over, .A07 is taken as a volume.
TEST_F(ReadersTest, ArjReadsOnlyArjAndNumberedVolumes) {
  h.ctx->set.ask_extract = 1;
  int a = index_file("X.ABC", test::fixture("arj/comments.arj"));
  EXPECT_EQ(h.ctx->cat.file_count, a + 1);
  EXPECT_EQ(h.dev.out, "");  // not even the question
  // Queued beforehand because index_file runs through the question without coming back here. Enter
  // accepts it.
  h.dev.keys({kKeyEnter});
  int v = index_file("X.A07", test::fixture("arj/comments.arj"));
  // There was no reset, so X.ABC still holds row 0 and v is 1: 1 + 1 + 4 = 6 rows.
  EXPECT_EQ(h.ctx->cat.file_count, v + 1 + 4);
  EXPECT_NE(h.dev.out.find("Extract file/comment info from X.A07? "), std::string::npos);
}

// Which message a reader gives for a broken file of each extension ("" for
// none: HYPER ends its list at the end of the file).
std::string broken_message(const std::string& ext) {
  // These texts follow "A:\" and the file name in the output. HYP falls through to the empty
  // string, which callers must treat as no message expected; the message HYPER gives for a bad
  // header is spelled out in the table of lying fields.
  if (ext == "ARC" || ext == "ARK" || ext == "PAK" || ext == "PKA" || ext == "SDN")
    return " is corrupted or not an ARC archive\n";
  if (ext == "ARJ" || ext == "A01") return " is corrupted or not an ARJ archive\n";
  if (ext == "LZH" || ext == "LZS") return " is corrupted or not an LZH archive\n";
  if (ext == "ZOO") return " is corrupted or not a ZOO archive\n";
  if (ext == "LBR") return " is not a valid Novosielski .LBR file\n";
  if (ext == "GIF") return " is corrupted or not a GIF image\n";
  if (ext == "PCX") return " is corrupted or not a PCX image\n";
  if (ext == "BMP") return " is corrupted or not a WIN-3 or OS/2 BMP image\n";
  if (ext == "TIF") return " is corrupted or not a TIF image\n";
  return "";
}

TEST_F(ReadersTest, EmptyFilesAreReportedAsBroken) {
  for (const char* ext :
       {"ARC", "PAK", "HYP", "ARJ", "A01", "LZH", "ZOO", "LBR", "GIF", "PCX", "BMP", "TIF"}) {
    SCOPED_TRACE(ext);
    reset();
    std::string name = std::string("E.") + ext;
    int a = index_file(name, "");
    // The file keeps its own row although nothing could be read from it.
    EXPECT_EQ(h.ctx->cat.file_count, a + 1);
    std::string message = broken_message(ext);
    // The whole output is compared, so a second message or a stray prompt would fail as well.
    EXPECT_EQ(h.dev.out, message.empty() ? "" : "A:\\" + name + message);
    EXPECT_TRUE(file(a).category.empty());
  }
}

// Every fixture cut short at many lengths: the entries kept are the first
// ones of the whole file, and a file that lost members says so.
TEST_F(ReadersTest, TruncatedFilesKeepWhatWasReadAndSaySo) {
  // The vector and max_files are raised together: the limit must not go beyond the rows that
  // exist.
  h.ctx->cat.files.resize(256);
  h.ctx->cat.max_files = 256;
  std::vector<std::pair<std::string, std::string>> all;
  for (const ArchiveCase& c : kArchives) all.emplace_back(c.fixture, c.as);
  for (const char* p : {"pic/gif87.gif", "pic/grey89.gif", "pic/palette.pcx", "pic/c16.bmp",
                        "pic/os2.bmp", "pic/intel.tif", "pic/motorola.tif", "pic/mono.tif"}) {
    std::string ext = std::string(p).substr(std::string(p).size() - 3);
    // toupper is undefined for negative values, hence the cast through unsigned char.
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    all.emplace_back(p, "P." + ext);
  }
  for (const auto& [path, as] : all) {
    SCOPED_TRACE(path);
    const std::string good = test::fixture(path);
    reset();
    // The uncut file is indexed first, and its members and category are the measure for the cuts
    // below.
    int a = index_file(as, good);
    const Strings whole = members(a);
    const std::string category = file(a).category;
    const std::string message = broken_message(as.substr(2));
    // Up to 600 bytes each length is tried; above that about 150 cuts are made. A file of 601
    // bytes gets step 4, so lengths 0, 4, 8 and on to 600. The full length is left out.
    const size_t step = good.size() <= 600 ? 1 : good.size() / 150;
    for (size_t n = 0; n < good.size(); n += step) {
      SCOPED_TRACE(n);
      reset();
      a = index_file(as, good.substr(0, n));
      Strings kept = members(a);
      // Must stop the test on failure, as the loop below indexes `whole` by the positions in
      // `kept`.
      ASSERT_LE(kept.size(), whole.size());
      for (size_t i = 0; i < kept.size(); ++i)  // comments may be cut off
        EXPECT_EQ(kept[i].substr(0, kept[i].find(" | ")), whole[i].substr(0, whole[i].find(" | ")));
      // A cut near the end may lose only bytes that carry no member, and then no message is
      // demanded. For pictures both member lists are empty, so the category decides; for archives
      // the category is empty on both sides and the member count decides.
      const bool complete = kept.size() == whole.size() && file(a).category == category;
      if (complete) continue;
      // A picture cut too short gets no category at all, not a partial one.
      EXPECT_TRUE(file(a).category.empty());
      // Depending on where the cut falls, the library reader finds the file invalid or fails on a
      // read, so either text will do.
      if (as.substr(2) == "LBR") {
        EXPECT_TRUE(h.dev.out.find(message) != std::string::npos ||
                    h.dev.out.find("Error reading A:\\" + as) != std::string::npos)
            << h.dev.out;
      } else if (!message.empty()) {
        EXPECT_NE(h.dev.out.find("A:\\" + as + message), std::string::npos) << h.dev.out;
      }
    }
  }
}

// Works on its own copy, so the fixtures can be used again for other cases. at() throws for an
// offset past the end, so a wrong offset fails the test instead of writing outside the string. The
// length stays the same.
std::string with_bytes(std::string s, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) s.at(at++) = static_cast<char>(b);
  return s;
}

// Fields that lie about the file: sizes, counts, offsets and name lengths
// beyond its end, and chains that come back to themselves. Each gives the
// reader's message (or ends quietly), keeps what was read before and reads
// nothing outside the file.
TEST_F(ReadersTest, LyingFieldsNeverReadOutsideTheFile) {
  // Each case below alters a few bytes of one of these sound files, so the reader gets as far as
  // the lying field before anything is wrong.
  const std::string arc = test::fixture("arc/members.arc"), arj = test::fixture("arj/comments.arj"),
                    lzh0 = test::fixture("lzh/level0.lzh"), lzh2 = test::fixture("lzh/level2.lzh"),
                    zoo = test::fixture("zoo/comments.zoo"), lbr = test::fixture("lbr/members.lbr"),
                    hyp = test::fixture("hyp/members.hyp"), tif = test::fixture("pic/intel.tif"),
                    bmp = test::fixture("pic/c16.bmp"), gif = test::fixture("pic/gif87.gif");
  // ARJ: the main header's basic size, then its CRC and the first
  // extended-header size; the first member's basic header after that.
  const size_t arj_ext = 4 + (static_cast<uint8_t>(arj[2]) | static_cast<uint8_t>(arj[3]) << 8) + 4,
               arj_member = arj_ext + 2 + 4;
  // Bytes 4 and 5 are the low half of the offset of the TIFF directory, low byte first as the file
  // is in Intel order. The entry count at that place is what one case overwrites.
  const size_t ifd = static_cast<uint8_t>(tif[4]) | static_cast<uint8_t>(tif[5]) << 8;
  // ZOO: the archive header (43), the archive comment (23), then README.TXT
  // (51 + 10 bytes), then the deleted GONE.BAK.
  const size_t readme = 66, gone = readme + 61;
  // README.TXT starts at 43 + 23 = 66 and GONE.BAK at 66 + 61 = 127. Both fit in one byte, so the
  // four-byte link at offset 6 of an entry is this value followed by three zeros.
  const uint8_t readme_lo = readme, gone_lo = gone;
  struct Case {
    const char* what;
    const char* as;
    // The GIF case is put together by hand: 13 header bytes, 8 colours of 3 bytes, an extension
    // with a 4-byte block, then a block length of 0x7F with nothing behind it. "abcd" is a literal
    // of its own because the escape \x04 would otherwise take in its letters as hex digits.
    std::string bytes;
    // Members recorded before the damage stops the reader. An ARC or HYPER member whose packed
    // size is too large still counts, as its header was read before its data had to be skipped.
    int members;
    const char* message;  // after "A:\" and the name; "" for none
  } cases[] = {
      {"ARC packed size beyond the end", "X.ARC", with_bytes(arc, 15, {0xFF, 0xFF, 0xFF, 0xFF}), 1,
       " is corrupted or not an ARC archive\n"},
      {"ARC header type above 127", "X.ARC", with_bytes(arc, 1, {0x80}), 0,
       " is corrupted or not an ARC archive\n"},
      {"ARJ main header longer than the file", "X.ARJ", with_bytes(arj, 2, {0xFF, 0xFF}), 0,
       " is corrupted or not an ARJ archive\n"},
      {"ARJ extended header beyond the end", "X.ARJ", with_bytes(arj, arj_ext, {0xFF, 0xFF}), 0,
       " is corrupted or not an ARJ archive\n"},
      {"ARJ fixed part of size 0", "X.ARJ", with_bytes(arj, arj_member, {0}), 0,
       " is corrupted or not an ARJ archive\n"},
      {"LZH name beyond the end", "X.LZH", with_bytes(lzh0, 21, {0xFF}), 0,
       " is corrupted or not an LZH archive\n"},
      {"LZH level-2 header shorter than its fields", "X.LZH", with_bytes(lzh2, 0, {5, 0}), 0,
       " is corrupted or not an LZH archive\n"},
      {"LZH extended header beyond its header", "X.LZH", with_bytes(lzh2, 24, {0xFF, 0x7F}), 0,
       " is corrupted or not an LZH archive\n"},
      {"LZH header level 3", "X.LZH", with_bytes(lzh0, 20, {3}), 1,
       " header format not recognized or not an LZH archive\n"},
      {"ZOO entry whose next is itself", "X.ZOO", with_bytes(zoo, readme + 6, {readme_lo, 0, 0, 0}),
       1, " is corrupted or not a ZOO archive\n"},
      {"ZOO deleted entry whose next is itself", "X.ZOO",
       with_bytes(zoo, gone + 6, {gone_lo, 0, 0, 0}), 1, " is corrupted or not a ZOO archive\n"},
      {"ZOO chain back to the first entry", "X.ZOO",
       with_bytes(zoo, gone + 6, {readme_lo, 0, 0, 0}), 1, " is corrupted or not a ZOO archive\n"},
      {"ZOO archive comment beyond the end", "X.ZOO", with_bytes(zoo, 35, {0xF0, 0xFF, 0, 0}), 0,
       " is corrupted or not a ZOO archive\n"},
      {"ZOO first entry beyond the end", "X.ZOO", with_bytes(zoo, 24, {0xFF, 0xFF, 0xFF, 0x7F}), 0,
       " is corrupted or not a ZOO archive\n"},
      {"LBR directory not at sector 0", "X.LBR", with_bytes(lbr, 12, {1}), 0,
       " is not a valid Novosielski .LBR file\n"},
      {"LBR pad count beyond the member", "X.LBR", with_bytes(lbr, 32 + 14, {0, 0}), 5, ""},
      {"HYPER packed size beyond the end", "X.HYP", with_bytes(hyp, 4, {0xFF, 0xFF, 0xFF, 0xFF}), 1,
       ""},
      {"HYPER name beyond the end", "X.HYP", with_bytes(hyp, 21, {0xFF}), 0,
       " is corrupted or not a HYPER archive\n"},
      {"HYPER neither packed nor stored", "X.HYP", with_bytes(hyp, 1, {'X'}), 0,
       " is corrupted or not a HYPER archive\n"},
      {"TIFF directory beyond the end", "P.TIF", with_bytes(tif, 4, {0xF0, 0xFF, 0xFF, 0xFF}), 0,
       " is corrupted or not a TIF image\n"},
      {"TIFF with 65535 directory entries", "P.TIF", with_bytes(tif, ifd, {0xFF, 0xFF}), 0,
       " is corrupted or not a TIF image\n"},
      {"TIFF of neither byte order", "P.TIF", with_bytes(tif, 0, {'I', 'M'}), 0,
       " is corrupted or not a TIF image\n"},
      {"BMP header size below 12", "P.BMP", with_bytes(bmp, 14, {11, 0, 0, 0}), 0,
       " is corrupted or not a WIN-3 or OS/2 BMP image\n"},
      {"GIF extension that never ends", "P.GIF",
       gif.substr(0, 13 + 8 * 3) + "\x21\xF9\x04" + "abcd" + "\x7F", 0,
       " is corrupted or not a GIF image\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    int a = index_file(c.as, c.bytes);
    // An exact count: a chain followed round again would add README.TXT a second time.
    EXPECT_EQ(h.ctx->cat.file_count, a + 1 + c.members);
    // Compared as a whole, so the message must come once and alone; an empty one demands silence.
    EXPECT_EQ(h.dev.out, *c.message ? std::string("A:\\") + c.as + c.message : "");
  }
}

// Short of memory after a member: the alert, and the rest of the archive
// is passed over (LZH and LBR make no such check); a picture keeps its text.
TEST_F(ReadersTest, LowMemoryStopsAfterTheFirstMember) {
  // Stays in force for all the cases, as reset() does not touch it.
  h.os.memory.set_override(4000);
  struct Case {
    const char* fixture;
    const char* as;
    // Also tells which readers check memory: those that do are down to 1 member or, for the
    // picture, 0, while LZH and LBR record all of theirs.
    int members;
  } cases[] = {{"arc/members.arc", "X.ARC", 1},  {"hyp/members.hyp", "X.HYP", 1},
               {"arj/comments.arj", "X.ARJ", 1}, {"zoo/comments.zoo", "X.ZOO", 1},
               {"lzh/level1.lzh", "X.LZH", 4},   {"lbr/members.lbr", "X.LBR", 5},
               {"pic/grey89.gif", "P.GIF", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    reset();
    const bool checks = c.members < 2;
    // The alert waits for a key. It is queued only where an alert is due, since a key left over
    // would be taken by a later case.
    if (checks) h.dev.keys({kKeyEnter});
    int a = index_file(c.as, test::fixture(c.fixture));
    EXPECT_EQ(h.ctx->cat.file_count, a + 1 + c.members);
    EXPECT_EQ(
        h.dev.out.find("Almost out of memory, directory partially processed") != std::string::npos,
        checks);
  }
  // Reads what the last case left in row 0, so the picture must stay at the end of the table.
  EXPECT_EQ(file(0).category, "24x16x4, monochrome");
}

TEST_F(ReadersTest, MissingFilesAreReported) {
  for (const char* name : {"GONE.ARC", "GONE.LZH", "GONE.TIF"}) {
    reset();
    // The row is added by hand, because index_file would also write the file to the drive.
    add_file(*h.ctx, name, {}, 0, 0);
    extract_contents(*h.ctx, "A:\\*.*", name);
    EXPECT_EQ(h.dev.out, std::string("Unable to open A:\\") + name + "\n");
  }
  // The library reader words it as a message and an alert at the cursor.
  reset();
  add_file(*h.ctx, "GONE.LBR", {}, 0, 0);
  h.dev.keys({kKeyEnter});
  extract_contents(*h.ctx, "A:\\*.*", "GONE.LBR");
  EXPECT_NE(h.dev.out.find("Unable to open "), std::string::npos);
  // The alert's text is searched from the path onwards, which checks the order of the two as well.
  const size_t path = h.dev.out.find("A:\\GONE.LBR");
  ASSERT_NE(path, std::string::npos);
  EXPECT_NE(h.dev.out.find(" - hit any key", path), std::string::npos);
  // Only the row added here; a library that can't be opened gives no members.
  EXPECT_EQ(h.ctx->cat.file_count, 1);
}

TEST_F(ReadersTest, LbrPadCountLargerThanTheMemberGivesSizeZero) {
  // Directory entries take 32 bytes and the first describes the directory itself, so the first
  // member's entry starts at 32. Bytes 14 and 15 of it are the length in 128-byte sectors, set to
  // 0 here while the pad count stays.
  std::string lbr = with_bytes(test::fixture("lbr/members.lbr"), 32 + 14, {0, 0});  // length 0
  int a = index_file("X.LBR", lbr);
  EXPECT_EQ(file(a + 1).size, 0u);  // not 0 * 128 - pad wrapped round
}

// 65,535 members in a table of 1,000: the table fills, the walk is ended,
// and nothing is written past the table.
TEST_F(ReadersTest, AnArchiveLargerThanTheTableFillsItAndStops) {
  // Vector and limit are set to the same size, so a row written past the limit would also be past
  // the vector.
  h.ctx->cat.files.resize(1000);
  h.ctx->cat.max_files = 1000;
  std::string arc;
  for (int i = 0; i < 65535; ++i) {
    // Zero-filled, so the 10 characters of a name such as M00000.DAT are padded to the fixed 13
    // bytes of the header field.
    char name[13] = {};
    std::snprintf(name, sizeof name, "M%05d.DAT", i);
    // Each header comes to 2 + 13 + 14 = 29 bytes with no data behind it, so the next one follows
    // at once.
    arc += "\x1a\x02";
    arc.append(name, 13);
    arc.append(4 + 2 + 2 + 2 + 4, '\0');  // packed size 0, date, time, CRC, size
  }
  // The length is given because the zero byte would otherwise end the literal; type 0 marks the
  // end of the archive.
  arc += std::string("\x1a\x00", 2);
  h.dev.keys({kKeyEnter});
  index_file("BIG.ARC", arc);
  // The archive's own row and 998 members; the last of the 1000 rows is left free.
  EXPECT_EQ(h.ctx->cat.file_count, 999);
  // The full table sets the flag that ends the walk. It lasts until cleared, which is why reset()
  // does so for tests with several cases.
  EXPECT_TRUE(h.ctx->idx.abort);
}

// Stands outside the fixture class, so it sets up its own harness, drive and tables.
TEST(LbrDates, CpmDayNumbersBecomeDosDates) {
  // Through the reader, one member a case: the day number at offset 18.
  test::Harness h;
  test::TempDir& a = h.mount_temp('A');
  test::make_tables(*h.ctx, 16, 4, 2);
  struct Case {
    // Day 1 is 1 January 1978, so 1980 starts at 365 + 365 + 1 = 731, and earlier days are raised
    // to that date. Day 790 is 59 days later, 29 February; 1097 is 731 + 366, the start of 1981.
    // Day 8095 checks that 2000 is a leap year.
    int day;
    int y, m, d;
  } cases[] = {{1, 1980, 1, 1},   {730, 1980, 1, 1},  {731, 1980, 1, 1},  {790, 1980, 2, 29},
               {791, 1980, 3, 1}, {1097, 1981, 1, 1}, {7671, 1999, 1, 1}, {8095, 2000, 2, 29}};
  std::string lbr = test::fixture("lbr/members.lbr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // The day is stored low byte first: 7671 is 0x1DF7, so 0xF7 goes to offset 18 of the member's
    // entry and 0x1D to 19.
    lbr[32 + 18] = static_cast<char>(c.day & 0xFF);
    lbr[32 + 19] = static_cast<char>(c.day >> 8);
    a.write("D.LBR", lbr);
    // Puts the library back in row 0, so that its first member is files[1] below.
    h.ctx->cat.file_count = 0;
    add_file(*h.ctx, "D.LBR", {}, 0, 0);
    extract_contents(*h.ctx, "A:\\*.*", "D.LBR");
    EXPECT_EQ(h.ctx->cat.files[1].date, platform::pack_dos_date(c.y, c.m, c.d));
  }
}

// A folder holding one file of every format, indexed from A: and saved:
// the database read back holds each archive's members and each picture's
// text.
using EndToEnd = test::IndexingTest;

// Indexes the folder, saves, empties the catalogue and loads the file again, then checks each
// archive and picture against what the direct tests expect. Anything lost in the saved form shows
// up here.
TEST_F(EndToEnd, EveryFormatIndexedSavedAndLoadedAgain) {
  struct File {
    const char* name;
    const char* fixture;
  } files[] = {
      {"M.ARC", "arc/members.arc"},   {"O.ARK", "arc/oldstyle.ark"}, {"R.PAK", "arc/remarks.pak"},
      {"B.PKA", "arc/blocks.pka"},    {"S.SDN", "arc/members.arc"},  {"H.HYP", "hyp/members.hyp"},
      {"C.ARJ", "arj/comments.arj"},  {"V.A01", "arj/volume.a01"},   {"L.LZH", "lzh/level0.lzh"},
      {"N.LZS", "lzh/namefirst.lzh"}, {"Z.ZOO", "zoo/comments.zoo"}, {"B.LBR", "lbr/members.lbr"},
      {"G.GIF", "pic/grey89.gif"},    {"P.PCX", "pic/palette.pcx"},  {"W.BMP", "pic/rgb.bmp"},
      {"T.TIF", "pic/grey.tif"},
  };
  label(a, "FORMATS");
  // M.ARC and S.SDN hold the same bytes, so they must come back with equal members, each list tied
  // to its own archive.
  for (const File& f : files) a.write(f.name, test::fixture(f.fixture));
  ctx.set.extract_comments = 1;
  index_one();
  ASSERT_EQ(ctx.cat.disk_count, 1);
  test::TempDir& c = h.mount_temp('C');
  ctx.prog.db_file_name = "C:\\FORMATS.DIR";
  // Answers the save dialogue with the file name set just above.
  h.dev.keys({kKeyEnter});
  ASSERT_EQ(save_database(ctx), 0);
  // Clears the catalogue, so that what is checked below can only come from the saved file; the
  // root entry is then made anew before loading.
  free_catalog(ctx);
  make_root_entry(ctx);
  ctx.prog.db_name_given = true;
  ASSERT_EQ(getdvx(ctx, 0), 0) << out();
  ASSERT_EQ(ctx.cat.disk_count, 1);
  // The members are 3+2+3+3+3+3 for the ARC family and HYPER, 4+1 for ARJ, 4+2 for LZH, 2 for ZOO
  // and 5 for LBR, 35 in all; with 16 files and the .ID entry that makes 52.
  EXPECT_EQ(ctx.cat.file_count, 1 + 16 + 35);  // the .ID entry, the files, their members
  (void)c;

  auto find = [this](const std::string& name) {
    // Members are skipped, so that a name inside an archive can't be taken for a file of the
    // folder. Returns -1 when nothing matches.
    for (int i = 0; i < ctx.cat.file_count; ++i)
      if (!ctx.cat.files[i].is_member() &&
          name == std::string(ctx.cat.files[i].name) + "." + ctx.cat.files[i].ext)
        return i;
    return -1;
  };
  auto members_of = [this](int archive) {
    Strings v;
    // Ends at the first row that is not a member, because other files of the folder follow here,
    // unlike in ReadersTest::members.
    for (int i = archive + 1; i < ctx.cat.file_count && ctx.cat.files[i].is_member(); ++i) {
      // After loading, dir must again be the row the archive has now.
      EXPECT_EQ(ctx.cat.files[i].dir, archive);
      v.push_back(describe(ctx.cat.files[i]));
    }
    return v;
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    int i = find(f.name);
    // Stops the test before -1 could be used as an index.
    ASSERT_GE(i, 0);
    const ArchiveCase* expected = nullptr;
    // Without a break the last matching row wins. That does no harm for arc/members.arc, whose two
    // rows expect the same.
    for (const ArchiveCase& k : kArchives)
      if (std::string(k.fixture) == f.fixture) expected = &k;
    if (expected) {
      EXPECT_EQ(members_of(i), expected->members);
      EXPECT_EQ(ctx.cat.files[i].comment, expected->comment);
    } else {
      // Fixtures that are not in kArchives are the pictures: no members, but a category.
      EXPECT_TRUE(members_of(i).empty());
      EXPECT_FALSE(ctx.cat.files[i].category.empty());
    }
  }
  // The loop has already found both names, so find can't return -1 here. These are the longest
  // text and the largest colour count among the pictures saved.
  EXPECT_EQ(ctx.cat.files[find("T.TIF")].category, "24x16x256, monochrome");
  EXPECT_EQ(ctx.cat.files[find("W.BMP")].category, "40x30x16777216");
}

}  // namespace
}  // namespace dv
