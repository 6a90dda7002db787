// The extended edition's rows: which file goes to which reader (8.3
// extensions and long-name endings), members of today's archives with their
// paths as comments, UTF-8 ZIP names, damaged and huge archives, the user
// break, files on an image drive, and PNG, JPEG and WebP sizes. What other
// tools list for the same fixtures is checked by tests/oracle/today.sh.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <vector>

#include "extract/reader.h"
#include "tests/extract/reader_fixture.h"

namespace dv::test {
namespace {

class TodayTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    opts.extended = opts.long_names = true;
    h.ctx->set.max_comment_len = 200;
  }

  // As index_file, with the extended options and the long name the entry's
  // 8.3 name was made from.
  int index_today(const std::string& name, const std::string& bytes,
                  const std::string& long_name = "", const std::string& category = "") {
    drive->write(name, bytes);
    EXPECT_EQ(add_file(*h.ctx, name, {0, 0, static_cast<uint32_t>(bytes.size())}, 0, 0, category),
              0);
    const int archive = h.ctx->cat.file_count - 1;
    extract_contents(*h.ctx, "A:\\*.*", name, nullptr, &opts, long_name);
    return archive;
  }

  // "NAME.EXT|comment" for each member of the archive at `archive`.
  std::vector<std::string> members(int archive) {
    std::vector<std::string> out;
    for (int i = archive + 1; i < h.ctx->cat.file_count; ++i) {
      const FileEntry& m = file(i);
      EXPECT_TRUE(m.is_member());
      EXPECT_EQ(m.dir, archive);
      out.push_back(std::string(m.name) + "." + m.ext + "|" + m.comment);
    }
    return out;
  }

  ExtractOptions opts;
};

TEST_F(TodayTest, RowsMatchTheShortExtensionAndWhereNeededTheLongName) {
  struct Case {
    const char* name;
    const char* long_name;
    const char* row;  // "" for none
  };
  const Case cases[] = {
      {"X.TAR", "", "TAR"},
      {"X.TGZ", "", "TAR.GZ"},
      {"MEMBER~1.GZ", "members.tar.gz", "TAR.GZ"},
      {"MEMBER~1.GZ", "members.gz", ""},  // a plain compressed file
      {"X.GZ", "", ""},
      {"X.TB2", "", "TAR.BZ2"},
      {"X~1.BZ2", "x.TAR.BZ2", "TAR.BZ2"},
      {"X~1.XZ", "x.tar.xz", "TAR.XZ"},
      {"X~1.ZST", "x.tar.zst", "TAR.ZST"},
      {"X.7Z", "", "7Z"},
      {"X.RAR", "", "RAR"},
      {"X.CPI", "x.cpio", "CPIO"},
      {"EGA.CPI", "", ""},  // a code page information file
      {"X.ISO", "", "ISO"},
      {"X.APK", "", "APK"},  // before the ARJ volumes' A??
      {"X.EPU", "x.epub", "EPUB"},
      {"REPORT~1.DOC", "report.docx", "DOCX"},
      {"REPORT.DOC", "", ""},  // Word's own format
      {"SHEET~1.XLS", "sheet.xlsx", "XLSX"},
      {"X.JPE", "x.jpeg", "JPEG"},
      {"X.WEB", "x.webp", "WEBP"},
      {"X.WEB", "", ""},
      {"X.ZIP", "", "ZIP"},
  };
  for (const Case& c : cases) {
    const int row = extract_row_for(*h.ctx, c.name, opts, c.long_name);
    const std::string got = row < 0 ? ""
                            : row < kExtractRows
                                ? std::string(extract_pattern(row))
                                : std::string(extended_row_name(row - kExtractRows));
    EXPECT_EQ(got, c.row) << c.name << " " << c.long_name;
  }
  // The standard edition: its 16 rows only, APK to the ARJ reader's row.
  EXPECT_EQ(extract_row_for(*h.ctx, "X.TGZ"), -1);
  EXPECT_EQ(extract_pattern(extract_row_for(*h.ctx, "X.APK")), "A??");
  // A row switched off.
  opts.rows[0] = 0;
  EXPECT_EQ(extract_row_for(*h.ctx, "X.TAR", opts), -1);
}

// Without options of its own, extraction follows the program state: the
// edition and the extended edition's settings.
TEST_F(TodayTest, TheProgramStateChoosesTheRows) {
  Context& ctx = *h.ctx;
  EXPECT_EQ(extract_row_for(ctx, "X.PNG", extract_options(ctx)), -1);  // the standard edition
  ctx.prog.extended = true;
  ctx.set.extended.formats[static_cast<size_t>(ExtFormat::kZipBased)] = 0;
  ctx.set.extended.long_names = 0;
  ctx.set.extended.read_bound = 12345;
  const ExtractOptions o = extract_options(ctx);
  EXPECT_EQ(extended_row_name(extract_row_for(ctx, "X.PNG", o) - kExtractRows), "PNG");
  EXPECT_EQ(extract_row_for(ctx, "X.JAR", o), -1);
  EXPECT_EQ(extract_pattern(extract_row_for(ctx, "X.APK", o)), "A??");
  EXPECT_FALSE(o.long_names);
  EXPECT_EQ(o.read_bound, 12345u);
  // Indexed through the table: the members of a .TGZ, their paths as
  // comments with long names on.
  ctx.set.extended.long_names = 1;
  drive->write("MEMBERS.TGZ", fixture("today/members.tgz"));
  ASSERT_EQ(add_file(ctx, "MEMBERS.TGZ", {}, 0, 0), 0);
  extract_contents(ctx, "A:\\*.*", "MEMBERS.TGZ");
  EXPECT_EQ(members(0).size(), 4u);
  EXPECT_EQ(members(0)[1], "QUARTERL.DOC|docs/Quarterly Report 1992.doc");
}

TEST_F(TodayTest, ArchiveMembersWithTheirPathsAsComments) {
  const std::vector<std::string> tar = {
      "README.TXT|", "QUARTERL.DOC|docs/Quarterly Report 1992.doc",
      "CAF\x82.TXT|docs/sub/Caf\x82.txt", "NOTES.TAR|docs/sub/notes.tar.txt"};
  struct Case {
    const char* fixture;
    const char* name;
    const char* long_name;
  };
  for (const Case& c :
       {Case{"members.tar", "MEMBERS.TAR", ""}, Case{"members.tgz", "MEMBERS.TGZ", ""},
        Case{"members.tar.xz", "MEMBER~1.XZ", "members.tar.xz"},
        Case{"members.tar.zst", "MEMBER~1.ZST", "members.tar.zst"},
        Case{"members.cpio", "MEMBERS.CPI", "members.cpio"},
        Case{"members.iso", "MEMBERS.ISO", ""}}) {
    reset();
    const int a = index_today(c.name, fixture(std::string("today/") + c.fixture), c.long_name);
    EXPECT_EQ(members(a), tar) << c.fixture << h.dev.out;
    EXPECT_EQ(h.dev.out, "") << c.fixture;
  }
  // Date, time and size as stored; a RAR laid by hand; the path without
  // long names, and the name cut to 8.3.
  reset();
  opts.long_names = false;
  const int a = index_today("MEMBERS.RAR", fixture("today/members.rar"));
  ASSERT_EQ(members(a),
            (std::vector<std::string>{"README.TXT|", "QUARTERL.DOC|", "LONGERNA.TEX|"}));
  EXPECT_EQ(file(a + 3).date, (2024 - 1980) << 9 | 2 << 5 | 29);
  EXPECT_EQ(file(a + 3).time, 23 << 11 | 59 << 5 | 29);
  EXPECT_EQ(file(a + 2).size, 10u);
}

TEST_F(TodayTest, TheStandardEditionReadsNoneOfIt) {
  opts = ExtractOptions{};
  const int tar = index_today("MEMBERS.TGZ", fixture("today/members.tgz"));
  const int png = index_today("RGB.PNG", fixture("today/rgb.png"), "", "AUTO");
  EXPECT_EQ(h.ctx->cat.file_count, 2);
  EXPECT_EQ(file(tar).comment, "");
  EXPECT_EQ(file(png).category, "AUTO");
}

TEST_F(TodayTest, ZipUtf8NamesAndLongNames) {
  const std::string jar = fixture("today/members.jar");
  // The extended edition: UTF-8 names in code page 437, directory entries
  // kept as the ZIP reader keeps them, paths as comments.
  int a = index_today("MEMBERS.JAR", jar);
  EXPECT_EQ(members(a),
            (std::vector<std::string>{".|docs/", "QUARTERL.DOC|docs/Quarterly Report 1992.doc",
                                      ".|docs/sub/", "CAF\x82.TXT|docs/sub/Caf\x82.txt",
                                      "NOTES.TAR|docs/sub/notes.tar.txt", "README.TXT|"}));
  // The standard edition keeps the stored bytes (and reads a JAR only as a
  // .ZIP).
  reset();
  opts = ExtractOptions{};
  a = index_today("MEMBERS.ZIP", jar);
  EXPECT_EQ(std::string(file(a + 4).name), "CAF\xC3\xA9");
  EXPECT_EQ(file(a + 4).comment, "");
  // Without the flag names are as stored; a member's own comment wins over
  // its path; a long name is cut like any comment.
  reset();
  opts.extended = opts.long_names = true;
  h.ctx->set.max_comment_len = 10;
  a = index_today("COMMENTS.ZIP", fixture("zip/comments.zip"));
  EXPECT_EQ(members(a), (std::vector<std::string>{"README.TXT|A  readme", "ONE.DOC|the one do"}));
  reset();
  a = index_today("PATHS.ZIP", fixture("zip/paths.zip"));
  EXPECT_EQ(members(a)[0], "README.TXT|");
  EXPECT_EQ(members(a).back(), "LONGERNA.TEX|docs/sub/l");
}

// Every reader adds its members through the same step, which keeps a path
// or a long name where the member has no comment of its own.
TEST_F(TodayTest, EveryReadersMembersKeepPathsAndLongNames) {
  struct Case {
    const char* stored;
    const char* own_comment;
    bool long_names;
    const char* comment;
  };
  const Case cases[] = {
      {"DOCS\\README.TXT", "", true, "DOCS\\README.TXT"},
      {"longfilename.text", "", true, "longfilename.text"},
      {"archive.tar.gz", "", true, "archive.tar.gz"},
      {"readme.txt", "", true, ""},  // letter case alone is no long name
      {"README", "", true, ""},
      {"docs/longfilename.text", "its own", true, "its own"},
      {"docs/longfilename.text", "", false, ""},
  };
  add_file(*h.ctx, "X.LZH", {}, 0, 0);
  for (const Case& c : cases) {
    opts.long_names = c.long_names;
    ReaderCall call{*h.ctx, "A:\\*.*", "X.LZH", 1, 0, nullptr, &opts, {}};
    ASSERT_EQ(add_member(call, c.stored, true, {}, c.own_comment), 0);
    EXPECT_EQ(file(h.ctx->cat.file_count - 1).comment, c.comment) << c.stored;
  }
}

TEST_F(TodayTest, DamagedAndEncryptedArchivesKeepWhatWasListed) {
  index_today("CUT.TGZ", fixture("today/cut.tgz"));
  EXPECT_EQ(h.dev.out, "A:\\CUT.TGZ is corrupted or not a TAR.GZ archive\n");
  reset();
  index_today("LOCKED.7Z", fixture("today/locked.7z"));
  EXPECT_EQ(h.dev.out, "A:\\LOCKED.7Z is corrupted or not a 7Z archive\n");
  // A tar cut after its second member: the first two stay.
  reset();
  const int a = index_today("HALF.TAR", fixture("today/members.tar").substr(0, 1536 + 512));
  EXPECT_EQ(members(a).size(), 2u);
  EXPECT_NE(h.dev.out.find("is corrupted or not a TAR archive"), std::string::npos) << h.dev.out;
  reset();
  index_today("NOISE.7Z", std::string(300, '\x37'));
  EXPECT_EQ(h.dev.out, "A:\\NOISE.7Z is corrupted or not a 7Z archive\n");
}

// A .tar.gz of `count` members of `each` bytes that do not compress.
std::string noisy_tgz(int count, size_t each) {
  std::vector<char> out(count * each + (1 << 20));
  size_t used = 0;
  struct archive* w = archive_write_new();
  archive_write_set_format_pax_restricted(w);
  archive_write_add_filter_gzip(w);
  archive_write_open_memory(w, out.data(), out.size(), &used);
  uint32_t seed = 12345;
  std::string data(each, '\0');
  for (int i = 0; i < count; ++i) {
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, ("part" + std::to_string(i) + ".bin").c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(each));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_mtime(e, 700000000, 0);
    archive_write_header(w, e);
    archive_write_data(w, data.data(), data.size());
    archive_entry_free(e);
  }
  archive_write_close(w);
  archive_write_free(w);
  return std::string(out.data(), used);
}

TEST_F(TodayTest, ABoundInBytesReadStopsAHugeArchiveAndProgressShows) {
  const std::string big = noisy_tgz(6, 512 * 1024);
  opts.read_bound = 1 << 20;
  int a = index_today("BIG.TGZ", big);
  const size_t listed = members(a).size();
  EXPECT_GE(listed, 1u);
  EXPECT_LT(listed, 6u);
  EXPECT_NE(h.dev.out.find("Reading BIG.TGZ ."), std::string::npos) << h.dev.out;
  EXPECT_NE(h.dev.out.find("A:\\BIG.TGZ is too large to read whole, partially processed\n"),
            std::string::npos)
      << h.dev.out;
  EXPECT_FALSE(h.ctx->idx.abort);
  // Within the bound: all of it, with a dot per MiB read.
  reset();
  opts.read_bound = 64 << 20;
  a = index_today("BIG.TGZ", big);
  EXPECT_EQ(members(a).size(), 6u);
  EXPECT_NE(h.dev.out.find("Reading BIG.TGZ ...\n"), std::string::npos) << h.dev.out;
  EXPECT_EQ(h.dev.out.find("too large"), std::string::npos);
  // The user's break inside the stream: what was listed, no message.
  reset();
  h.ctx->con.kbd.user_break = 1;
  a = index_today("BIG.TGZ", big);
  EXPECT_EQ(members(a).size(), 0u);
  EXPECT_EQ(h.dev.out.find("corrupted"), std::string::npos) << h.dev.out;
}

TEST_F(TodayTest, ArchivesAndPicturesOnAnImageDrive) {
  ASSERT_TRUE(
      h.os.drives.mount('B', std::string(DV_SOURCE_DIR) + "/tests/fixtures/today/shelf.iso"));
  platform::FindData fd;
  ASSERT_EQ(platform::find_first(h.os.drives, "B:\\*.*", 0, fd), platform::kOk);
  std::vector<std::string> seen;
  do {
    ASSERT_EQ(add_file(*h.ctx, fd.name, {fd.date, fd.time, fd.size}, 0, 0), 0);
    const int own = h.ctx->cat.file_count - 1;
    extract_contents(*h.ctx, "B:\\*.*", fd.name, &fd, &opts);
    seen.push_back(fd.name + "=" + std::to_string(h.ctx->cat.file_count - 1 - own) + " " +
                   file(own).category);
  } while (platform::find_next(h.os.drives, fd) == platform::kOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"MEMBERS.TGZ=4 ", "PHOTO.JPG=0 64x48x16777216"}))
      << h.dev.out;
}

// On a host drive the search gives the long name: a .tar.gz is read as one,
// a plain .gz is left alone.
TEST_F(TodayTest, TheSearchsLongNameChoosesTheRow) {
  drive->write("members.tar.gz", fixture("today/members.tgz"));
  drive->write("notes.gz", std::string("\x1f\x8b not a tar", 13));
  platform::DirRef dir;
  bool at_root = false;
  ASSERT_EQ(h.os.drives.open_dir("A:\\", dir, &at_root), platform::kOk);
  platform::FindData fd;
  std::vector<std::string> seen;
  for (int rc = platform::find_first_in(h.os.drives, dir, at_root, "*.*", 0, fd, true, true);
       rc == platform::kOk; rc = platform::find_next(h.os.drives, fd)) {
    ASSERT_EQ(add_file(*h.ctx, fd.name, {}, 0, 0), 0);
    const int own = h.ctx->cat.file_count - 1;
    extract_contents(*h.ctx, "A:\\*.*", fd.name, &fd, &opts);
    seen.push_back(fd.long_name + "=" + std::to_string(h.ctx->cat.file_count - 1 - own));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"members.tar.gz=4", "notes.gz=0"}));
  EXPECT_EQ(h.dev.out, "");
}

TEST_F(TodayTest, PictureSizesAndColours) {
  struct Case {
    const char* fixture;
    const char* name;
    const char* category;
  };
  const Case cases[] = {
      {"rgb.png", "RGB.PNG", "40x30x16777216"},
      {"grey.png", "GREY.PNG", "17x9x256"},
      {"palette.png", "PALETTE.PNG", "12x10x256"},
      {"alpha16.png", "ALPHA16.PNG", "21x13x281474976710656"},
      {"photo.jpg", "PHOTO.JPG", "64x48x16777216"},
      {"greyprog.jpg", "GREYPROG.JPG", "33x22x256"},
      {"lossy.webp", "LOSSY.WEB", "40x30x16777216"},
      {"lossless.webp", "LOSSLESS.WEB", "17x9x16777216"},
      {"alpha.webp", "ALPHA.WEB", "21x13x16777216"},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    const int i = index_today(name, fixture(std::string("today/") + c.fixture), c.fixture, "AUTO");
    EXPECT_EQ(file(i).category, c.category) << c.fixture;
  }
  EXPECT_EQ(h.dev.out, "");
}

TEST_F(TodayTest, BrokenPictureHeaders) {
  const std::string png = fixture("today/rgb.png"), jpg = fixture("today/photo.jpg"),
                    webp = fixture("today/lossy.webp");
  std::string bad_type = png;
  bad_type[25] = 5;
  std::string no_frame = jpg.substr(0, 2) + "\xFF\xD9";
  std::string riff = webp;
  riff.replace(8, 4, "WAVE");
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"A.PNG", png.substr(0, 20), "A:\\A.PNG is corrupted or not a PNG image\n"},
      {"B.PNG", bad_type, "A:\\B.PNG is corrupted or not a PNG image\n"},
      {"C.JPG", jpg.substr(0, 30), "A:\\C.JPG is corrupted or not a JPEG image\n"},
      {"D.JPG", no_frame, "A:\\D.JPG is corrupted or not a JPEG image\n"},
      {"E.WEB", riff, "A:\\E.WEB is corrupted or not a WebP image\n"},
      {"F.WEB", webp.substr(0, 24), "A:\\F.WEB is corrupted or not a WebP image\n"},
  };
  for (const Case& c : cases) {
    reset();
    const int i =
        index_today(c.name, c.bytes, std::string(c.name) + (c.name[2] == 'W' ? "p" : ""), "AUTO");
    EXPECT_EQ(h.dev.out, c.message);
    EXPECT_EQ(file(i).category, "AUTO");
  }
}

}  // namespace
}  // namespace dv::test
