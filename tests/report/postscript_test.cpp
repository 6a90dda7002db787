// PostScript output: the bytes of a short listing as the writer must make
// them, the same listing rendered by Ghostscript with its text found again,
// landscape, and the screen untouched by any of it.
#include "report/postscript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "report/listing.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

// The prologue, every line ended CR LF as the text stream writes it.
std::string prologue(int font, int pitch, bool landscape) {
  std::string lines[] = {"\x04",
                         "/p",
                         "{\t/y currentpoint exch pop def y pgtop lt",
                         " {0.0 coffset sub 0 translate",
                         " /temp coffset def",
                         " /coffset noffset def",
                         " /noffset temp def",
                         " coffset 0 translate",
                         " copypage erasepage newpath 0 pgtop moveto} if",
                         "} def",
                         "/n",
                         "{ spacing 0 3 -1 roll ashow",
                         " 0 linepitch rmoveto",
                         " /y currentpoint exch pop def",
                         " y 0 lt",
                         " { p }",
                         " { 0 y moveto } ifelse",
                         "} def",
                         "/r",
                         "{ spacing 0 3 -1 roll ashow",
                         " /y currentpoint exch pop def",
                         " 0 y moveto",
                         "} def",
                         "/L { spacing 0 3 -1 roll ashow } def"};
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  s += "/Courier findfont " + std::to_string(font) + " scalefont setfont\r\n";
  s += "/linepitch -" + std::to_string(pitch) + " def\r\n";
  s += "/spacing 0 def\r\n/coffset 4 def\r\n/noffset 4 def\r\n";
  if (landscape) s += "90 rotate\r\n";
  s += "clippath pathbbox\r\n/pgtop exch def\r\npop /y exch def y translate\r\n"
       "/pgtop pgtop y sub linepitch add def\r\ncoffset 0 translate\r\nnewpath 0 pgtop moveto\r\n(";
  return s;
}

class PostScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_catalogue(ctx);
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
    ctx.con.scr.method = kMethodVga;
    Settings& s = ctx.set;
    s.use_postscript = s.ps_disk = 1;
    s.ps_font_size = 10, s.ps_spacing = 2;
    s.out_size = s.out_date = s.out_time = s.out_volume = s.out_subdir = 0;
    s.out_archive_name = s.out_category = 0;
    s.form_feeds = 0;
    // A bracket and a graphic character in a comment.
    ctx.cat.files[1].comment = "Read (me) \\first\xB3";
  }
  // Every file by name, to a disk file without headers or margin.
  void list_to(const std::string& name) {
    h.dev.type("\r1\rdC:\\" + name + "\rnn\r");
    ASSERT_EQ(list_files(ctx, kListSelect), 0);
  }
  test::Harness h;
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

TEST_F(PostScriptTest, ListingBytes) {
  ctx.con.wrap_indent = 2;
  list_to("OUT.PS");
  // Line ends close the string, show it and open the next; the wrapped
  // comment's continuation starts with the wrap indentation in blanks.
  const std::string body =
      ") n\r\n(WORK1         Main work disk) n\r\n(\\\\DOCS         Documents) n\r\n(ARCHIVE  ZIP) "
      "n\r\n("
      "LETTER   DOC  A letter to the bank about the account that was closed without) n\r\n("
      "  notice last spring) n\r\n(NOTES    DOC  Inside the zip) n\r\n(README   TXT) n\r\n("
      "README   TXT  Read \\(me\\) \\\\first?) n\r\n(";
  const std::string expected = prologue(10, 12, false) + "BACKUP" + body +
                               ") L currentpoint exch sub pgtop lt {p} if\r\n\x04";
  test::expect_same_lines(dir->read("OUT.PS"), expected);
}

TEST_F(PostScriptTest, CharactersAndBlocks) {
  OutputTarget out;
  out.destination = 'P';
  out.postscript = true;
  out.wrap_indent = 1, out.left_margin = 2;
  for (int c :
       std::initializer_list<int>{'a', '(', ')', '\\', 1, '\n', '\f', 0, 9, 27, 127, 128, 255})
    ps_char(ctx, out, static_cast<unsigned char>(c));
  EXPECT_EQ(out.printed, "a\\(\\)\\\\) n\r\n(   ) n\r\n() n p\r\n(???\x7f??");
  out.printed.clear();
  ps_raw_block(ctx, out, "0 0 moveto\x1b");
  ps_page_advance(ctx, out, "showpage");
  EXPECT_EQ(out.printed,
            ") L\r\ngsave 12 \r\n0 0 moveto? stroke grestore\r\n( ) L\r\nshowpage\r\n(");
  // Without PostScript the strings go as they are, line feeds and all.
  out.printed.clear();
  out.postscript = false;
  ps_raw_block(ctx, out, std::string("\x1b@\n\0", 4));
  EXPECT_EQ(out.printed, std::string("\x1b@\n\0", 4));
}

TEST_F(PostScriptTest, OnlyWhereConfigured) {
  // Disk output without "Disk output also postscript" stays text; the screen
  // never shows PostScript.
  ctx.set.ps_disk = 0;
  list_to("PLAIN.TXT");
  std::string plain = dir->read("PLAIN.TXT");
  EXPECT_EQ(plain.substr(0, 8), "BACKUP\r\n");
  ctx.set.ps_disk = 1;
  h.dev.type("\r1\rs");
  h.dev.type(" ");
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  for (const auto& row : h.screen()) {
    EXPECT_EQ(row.find(") n"), std::string::npos) << row;
    EXPECT_EQ(row.find("findfont"), std::string::npos) << row;
  }
}

// Ghostscript reads what we write: portrait and landscape render without
// an error, and the text comes back out of the text device.
TEST_F(PostScriptTest, GhostscriptRendersIt) {
  if (std::system("gs --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Ghostscript (gs) not installed";
  for (int landscape : {0, 1}) {
    ctx.set.ps_landscape = landscape;
    const std::string name = landscape ? "LAND.PS" : "PORT.PS";
    list_to(name);
    const std::string ps = (dir->path() / name).string();
    std::string got = dir->read(name);
    EXPECT_EQ(got.find("90 rotate") != std::string::npos, landscape == 1);
    const std::string png = ps + ".png", txt = ps + ".txt", log = ps + ".log";
    auto slurp = [&](const std::string& path) {
      return dir->read(std::filesystem::path(path).filename());
    };
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -sOutputFile=" + png +
                      " " + ps + " >" + log + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(log);
    EXPECT_EQ(slurp(log).find("Error"), std::string::npos) << slurp(log);
    std::string image = slurp(png);
    ASSERT_GT(image.size(), 8u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
    cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + txt + " " + ps +
          " >" + log + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(log);
    std::string text = slurp(txt);
    for (const char* s :
         {"BACKUP", "ARCHIVE  ZIP", "Read (me) \\first?", "account that was closed"})
      EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
  }
}

}  // namespace
}  // namespace dv
