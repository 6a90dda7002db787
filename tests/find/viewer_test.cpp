// The file viewer: the cleaning of lines as a table, a text file shown page
// by page from a mounted directory drive, the label check, and every way a
// file cannot be shown (member, missing, outside the drive, a pipe, a
// directory, binary and huge files).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/keyboard.h"
#include "find/find.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

// The first test checks the cleaning of single lines; the others run view_file on a catalogue
// entry and read the result from the emulated screen. Keys are queued before each call, because
// the viewer takes them while it runs, and an empty queue afterwards proves that it took them all.
// SetUp fixes the catalogue indexes, and each test creates the files it needs on drive A before
// viewing them.
TEST(ViewLine, Cleaning) {
  struct Case {
    const char* raw;
    bool strip;
    const char* shown;
  };
  // Control characters, 127, 255 and box-drawing bytes act as blanks, and a run of blanks shrinks
  // to two at most. A CR at the end vanishes, but the last byte of the stripped "caf" line stays
  // as a blank. Stripping clears the high bit before bytes are judged: 0xC1 becomes 0x41, an A,
  // where unstripped it would be a box-drawing byte.
  const Case cases[] = {
      {"plain text", false, "plain text"},
      {"two\twords", false, "two words"},
      {"three   blanks", false, "three  blanks"},
      {"      ", false, ""},
      {"   leading", false, "leading"},
      {"line\r", false, "line"},
      {"a\x1b[2Jb", false, "a [2Jb"},
      {"box\xc4\xc4\xc4lines", false, "box  lines"},
      {"\xff\x7f\x01x", false, "x"},
      {"caf\x82", false, "caf\x82"},
      {"caf\x82", true, "caf "},  // 0x82 & 0x7F is a control character
      {"\xc1\xc2z", true, "ABz"},
  };
  for (const Case& c : cases) EXPECT_EQ(view_line(c.raw, c.strip), c.shown) << c.raw;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_tables(ctx, 20, 6, 2);
    set_disk_name(ctx.cat.disks[0], "TEXTS");
    ctx.cat.disk_count = 1;
    ctx.cat.subdirs[1] = {"\\DOCS", 0};
    // This path climbs above the root, so a file recorded in it must be refused.
    ctx.cat.subdirs[2] = {"\\..\\..", 0};
    ctx.cat.subdirs[3] = {"\\OUT", 0};
    ctx.cat.subdir_count = 4;
    test::add_file(ctx, "LONG", "TXT", 0, 0, 0, 0, 1);                // 0
    test::add_file(ctx, "PKG", "ZIP", 0, 0, 0, 0, 0);                 // 1
    // For a member the last number is the index of its archive, here 1 for PKG.ZIP; for the other
    // entries it is a subdirectory number.
    test::add_file(ctx, "IN", "TXT", 0, 0, 0, test::kMemberWord, 1);  // 2
    test::add_file(ctx, "GONE", "TXT", 0, 0, 0, 0, 0);                // 3
    test::add_file(ctx, "PASSWD", "", 0, 0, 0, 0, 2);                 // 4
    test::add_file(ctx, "SECRET", "TXT", 0, 0, 0, 0, 3);              // 5
    test::add_file(ctx, "PIPE", "", 0, 0, 0, 0, 0);                   // 6
    test::add_file(ctx, "BIN", "DAT", 0, 0, 0, 0, 0);                 // 7
    test::add_file(ctx, "HUGE", "DAT", 0, 0, 0, 0, 0);                // 8
    test::add_file(ctx, "SHORT", "TXT", 0, 0, 0, 0, 0);               // 9
    test::add_file(ctx, "ADIR", "TXT", 0, 0, 0, 0, 0);                // 10
    ctx.set.drive1 = 'A';
    ctx.con.scr.method = kMethodVga;
    a = &h.mount_temp('A');
    // The label has to equal the disk name set above, or view_file stops with the wrong-disk
    // message.
    a->write(".dvxlabel", "TEXTS\n");
  }
  std::string row(int r) const {
    std::string s = h.row(r);
    // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string bottom() const { return row(24); }

  test::Harness h;
  // This has to stay below h, since members are initialised in the order they are declared.
  Context& ctx = *h.ctx;
  test::TempDir* a = nullptr;
};

TEST_F(ViewerTest, PagesHomeAndEndOfFile) {
  std::string text;
  for (int i = 1; i <= 25; ++i) text += "line\t" + std::to_string(i) + "\r\n";
  a->write("DOCS/LONG.TXT", text);
  // Ten lines a page on 25 rows: page 1, page 2, Home, page 2, page 3 (the
  // end), a key that is not taken, F10.
  h.dev.keys({' ', kKeyHome, ' ', ' ', 'x', kKeyF10});
  ctx.con.scr.rows = 25;
  view_file(ctx, 0);
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_EQ(row(14), "line 21");
  EXPECT_EQ(row(18), "line 25");
  EXPECT_EQ(row(19), "");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(bottom(),
            std::string(10, ' ') + "At end-of-file, HOME for top-of-file or F10 to return");
}

TEST_F(ViewerTest, FirstPageAndItsPrompt) {
  a->write("SHORT.TXT", "only   line\n");
  h.dev.keys({kKeyF10});
  view_file(ctx, 9);
  EXPECT_EQ(row(14), "only  line");
  EXPECT_EQ(bottom(),
            std::string(10, ' ') + "At end-of-file, HOME for top-of-file or F10 to return");

  std::string text;
  // Twelve lines are more than the ten of a page, so the prompt must offer to continue instead of
  // reporting the end.
  for (int i = 0; i < 12; ++i) text += "x\n";
  a->write("SHORT.TXT", text);
  h.dev.keys({kKeyF10});
  view_file(ctx, 9);
  EXPECT_EQ(bottom(),
            std::string(10, ' ') + "HOME for top-of-file, F10 to return, any other to continue");
}

TEST_F(ViewerTest, RefusalsAndTheirMessages) {
  // The process id in the name keeps test runs at the same time from sharing this file.
  std::filesystem::path outside =
      std::filesystem::temp_directory_path() / ("dv_secret_" + std::to_string(getpid()));
  { std::ofstream(outside) << "secret\n"; }
  std::filesystem::create_directories(a->path() / "OUT");
  // The link lies on the drive but its target does not, so the viewer must answer as if the file
  // were missing.
  std::filesystem::create_symlink(outside, a->path() / "OUT" / "SECRET.TXT");
  // An ordinary open for reading waits until a pipe has a writer. There is none here, so a viewer
  // that opened it that way would hang.
  mkfifo((a->path() / "PIPE").c_str(), 0644);
  std::filesystem::create_directories(a->path() / "ADIR.TXT");
  // The file does exist in the root, so a lookup that merely stopped ".." at the root would find
  // it and fail this case.
  a->write("PASSWD", "in the root, where \\..\\..\\ would lead if it were followed\n");
  struct Case {
    int index;
    const char* message;
  };
  const Case cases[] = {
      {2, "Sorry, viewing member of archive members not implemented - hit any key"},
      {3, "File A:\\GONE.TXT not found"},
      {4, "File A:\\PASSWD. not found"},
      {5, "File A:\\OUT\\SECRET.TXT not found"},
      {6, "File A:\\PIPE. not found"},
      {10, "File A:\\ADIR.TXT not found"},
  };
  for (const Case& c : cases) {
    h.dev.keys({' '});
    view_file(ctx, c.index);
    // Only the start of the bottom line is compared, as more text may follow the message.
    EXPECT_EQ(bottom().substr(0, std::string(c.message).size()), c.message) << c.index;
    EXPECT_TRUE(h.dev.input.empty()) << c.index;
  }
  std::filesystem::remove(outside);

  // The wrong disk is said on the bottom line and the viewer returns at
  // once; then an unlabeled disk is never refused.
  a->write("GONE.TXT", "here\n");
  a->write(".dvxlabel", "OTHER\n");
  // No key is queued here: the wrong-disk message does not wait for one.
  view_file(ctx, 3);
  EXPECT_EQ(bottom(), "Wrong disk, label is OTHER");
  std::filesystem::remove(a->path() / ".dvxlabel");
  h.dev.keys({kKeyF10});
  view_file(ctx, 3);
  EXPECT_EQ(row(14), "here");
}

TEST_F(ViewerTest, BinaryAndHugeFiles) {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    if (i != 26) bytes += static_cast<char>(i);  // Ctrl-Z would end the text
  // The 255 bytes are written twice, 510 in all, to be paged through with three blanks.
  a->write("BIN.DAT", bytes + bytes);
  h.dev.keys({' ', ' ', ' ', kKeyF10});
  view_file(ctx, 7);
  EXPECT_TRUE(h.dev.input.empty());
  for (int r = 14; r < 24; ++r)
    for (char c : h.row(r)) {
      // char may be signed, and bytes above 127 would then be negative and fail the range checks
      // below.
      const unsigned u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 32 && u != 127 && u != 255 && !(u >= 176 && u <= 223))
          << "row " << r << " byte " << u;
    }

  // A 6 GB sparse file: the first page comes at once.
  {
    std::ofstream f(a->path() / "HUGE.DAT");
    f << "start of a huge file\n";
  }
  // Growing the file writes no data, so the test stays quick. 6 << 30 is 6442450944, which does
  // not fit in 32 bits, hence the ull.
  std::filesystem::resize_file(a->path() / "HUGE.DAT", 6ull << 30);
  // The blank asks for a page from the zero bytes, which hold no line end, so a viewer that looked
  // for one without a limit would read the whole file.
  h.dev.keys({' ', kKeyF10});
  view_file(ctx, 8);
  EXPECT_TRUE(h.dev.input.empty());
}

}  // namespace
}  // namespace dv
