// Disk labels and covers for three disks written to a disk file line for
// line, the alignment record, the control strings around labels, covers and
// multi-column listings, and a missing printer definition.
#include "report/labels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/screen.h"
#include "report/listing.h"
#include "report/printer_def.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

using test::crlf;

class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using platform::pack_dos_date;
    test::make_catalogue(ctx);
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
    ctx.con.scr.method = kMethodVga;
    Catalog& cat = ctx.cat;
    // WORK1 carries a comment longer than any label or cover line.
    cat.files[0].comment = "Main work disk with the letters, the accounts and the notes of 1993";
    DiskEntry& work = cat.disks[0];
    work.bytes_total = 1457664, work.bytes_free = 123456, work.subdir_count = 1;
    work.date_indexed = pack_dos_date(1993, 6, 15);
    DiskEntry& backup = cat.disks[1];
    backup.bytes_total = 1457664, backup.bytes_free = 1200000;
    backup.date_indexed = pack_dos_date(1994, 2, 3);
    // A third disk with a subdirectory and more files than a label or a
    // cover holds.
    DiskEntry& many = cat.disks[2];
    set_disk_name(many, "MANYFILES");
    many.bytes_total = 2000000, many.bytes_free = 100000;
    many.date_indexed = pack_dos_date(2026, 12, 1);
    many.file_count = 12, many.subdir_count = 2;
    cat.disk_count = 3;
    cat.subdirs[2] = {"\\SUB", 2};
    cat.subdir_count = 3;
    test::add_file(ctx, "", "ID", 0, 0, 0, 2, 0, "Data files");
    test::add_file(ctx, "", "ID", 0, 0, 0, 2, 2, "In the subdirectory");
    for (int i = 1; i <= 12; ++i) {
      const std::string name = (i < 10 ? "FILE0" : "FILE") + std::to_string(i);
      test::add_file(ctx, name.c_str(), "DAT", 1000u * static_cast<unsigned>(i),
                     pack_dos_date(2000, 1, 1), 0, 2, i > 6 ? 2 : 0);
    }
    Settings& s = ctx.set;
    s.out_size = 1;
    s.out_dup_flag = s.out_date = s.out_time = s.out_volume = s.out_subdir = 0;
    s.out_archive_name = s.out_comment = s.out_category = 0;
    s.left_margin = 0;

    PrinterDef& d = ctx.printer;
    d.loaded = true;
    d.label_id = "DIRVAULT DISK";
    d.multi_init =
        "\x1b"
        "M";
    d.label_init = std::string(
        "\x1b"
        "L\0",
        3);
    d.cover_init =
        "\x1b"
        "C\n";
    d.deinit =
        "\x1b"
        "@";
    d.label_margin = 2, d.label_columns = 2, d.label_width = 31, d.label_separation = 2;
    d.label_length = 11, d.label_printable = 10;
    d.cover_margin = 2, d.cover_width = 60, d.cover_length = 12;
    d.cover_advance = "\f";
    d.box_side = "|", d.box_top = "-";
    d.box_upper_left = d.box_upper_right = d.box_lower_left = d.box_lower_right = "+";
  }
  bool shown(std::string_view text) const { return h.on_screen(text); }
  // Lines of equal length side by side as a label row prints them.
  static std::vector<std::string> row(const std::vector<std::string>& a,
                                      const std::vector<std::string>& b) {
    std::vector<std::string> out;
    for (size_t i = 0; i < a.size(); ++i) {
      std::string line = a[i];
      if (!b.empty()) {
        line.resize(31 + 2, ' ');
        line += b[i];
      }
      // The margin comes before every line, the text without its blanks.
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back("  " + line);
    }
    out.push_back("");  // up to the label length
    return out;
  }
  static std::string lines(const std::vector<std::vector<std::string>>& rows) {
    std::string s;
    for (const auto& r : rows)
      for (const auto& l : r) s += l + "\r\n";
    return s;
  }

  test::Harness h;
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

TEST_F(LabelsTest, AlignmentRecordThenOneLabelPerDisk) {
  // All disks; a disk file with headers; one alignment row, then the labels.
  h.dev.type("\rdC:\\LABELS.TXT\r\ryn");
  ASSERT_EQ(print_labels(ctx), 0);
  const std::vector<std::string> sample = {"DIRVAULTSMP   360K, 123K free",
                                           "01/01/80  222 files, 2 subdirs",
                                           "",
                                           "Comment about this disk",
                                           "",
                                           "Filename Ext   123456  01/01/80",
                                           "Filename Ext   123456  01/01/80",
                                           "Filename Ext   123456  01/01/80",
                                           "",
                                           "DIRVAULT DISK"};
  // Sorted by disk name, the largest files first; the comments of the
  // disk's .ID entries before its files, cut to the label width.
  const std::vector<std::string> backup = {"BACKUP       1457K, 1200K free",
                                           "2/ 3/94  3 files",
                                           "",
                                           "README   TXT     1234   3/ 5/92",
                                           "LETTER   DOC       77   7/14/95",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "DIRVAULT DISK"};
  const std::vector<std::string> many = {"MANYFILES    2000K, 100K free",
                                         "12/ 1/26  12 files,  2 subdirs",
                                         "",
                                         "Data files",
                                         "In the subdirectory",
                                         "",
                                         "FILE12   DAT    12000   1/ 1/ 0",
                                         "FILE11   DAT    11000   1/ 1/ 0",
                                         "",
                                         "DIRVAULT DISK"};
  const std::vector<std::string> work = {"WORK1        1457K, 123K free",
                                         "6/15/93  5 files,  1 subdirs",
                                         "",
                                         "Main work disk with the letters",
                                         "Documents",
                                         "",
                                         "ARCHIVE  ZIP    20000  12/31/ 1",
                                         "README   TXT     1234   3/ 5/92",
                                         "",
                                         "DIRVAULT DISK"};
  test::expect_same_lines(dir->read("LABELS.TXT"),
                          std::string("\x1b"
                                      "L\0",
                                      3) +
                              lines({row(sample, sample), row(backup, many), row(work, {})}) +
                              "\x1b@");
}

TEST_F(LabelsTest, ShortLabelsAndTheMonthNameStyle) {
  // Four printable lines with a label id leave room for the name and date
  // lines only; the id takes the last line. One label across, unsorted.
  struct Case {
    int printable;
    std::string id;
    std::vector<std::string> backup;
  } cases[] = {
      {4, "ID", {"BACKUP       1457K, 1200K free", " 3-Feb-94  3 files", "", "ID"}},
      // A file line of the month-name style is one longer than the label.
      {5,
       "",
       {"BACKUP       1457K, 1200K free", " 3-Feb-94  3 files", "",
        "README   TXT     1234   5-Mar-9", "LETTER   DOC       77  14-Jul-9"}},
  };
  ctx.set.date_style = 3;
  for (const auto& c : cases) {
    PrinterDef& d = ctx.printer;
    d.label_columns = 1, d.label_printable = c.printable, d.label_length = c.printable;
    d.label_id = c.id;
    d.label_init.clear(), d.deinit.clear();
    const std::string name = "S" + std::to_string(c.printable) + ".TXT";
    h.dev.type("1\rBACKUP\rdC:\\" + name + "\r\rn");
    ASSERT_EQ(print_labels(ctx), 0) << c.printable;
    std::string expected;
    for (const auto& l : c.backup) {
      expected += "  " + l + "\r\n";
    }
    test::expect_same_lines(dir->read(name), expected);
  }
}

TEST_F(LabelsTest, CoversForThreeDisks) {
  // Two columns in 60 - 2 - 4 characters; sorted by disk name and the file
  // name the user adds; no blank lines at name changes.
  h.dev.type("2\rdC:\\COVERS.TXT\r\r\r1\r\r");
  ASSERT_EQ(list_columns(ctx, kListCovers), 0);
  const int w = 54;
  auto boxed = [&](std::string a, std::string b = "") {
    std::string text = a;
    if (!b.empty()) {
      text.resize(28, ' ');
      text += b;
    }
    text.resize(w, ' ');
    return "  | " + text + " |";
  };
  const std::string edge = "  +" + std::string(w + 2, '-') + "+";
  auto cover = [&](std::vector<std::string> inside) {
    std::vector<std::string> c = {edge};
    for (auto& l : inside) c.push_back(boxed(l));
    while (c.size() < 11) c.push_back(boxed(""));
    c.push_back(edge);
    return c;
  };
  auto pair = [&](const std::string& a, const std::string& b) {
    std::string s = a;
    s.resize(28, ' ');
    return s + b;
  };
  auto file = [](int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "FILE%02d   DAT   %5d", i, i * 1000);
    return std::string(buf);
  };
  const std::vector<std::string> many_head = {
      "MANYFILES    2000K,  100K free", "12/ 1/26  12 files,  2 subdirs", "", "Data files", ""};
  std::vector<std::string> many1 = many_head, many2 = many_head;
  many1.push_back(pair("Subdirectory \\SUB", file(5)));
  for (int i = 1; i <= 4; ++i) many1.push_back(pair(file(i), file(i + 5)));
  for (int i = 10; i <= 12; ++i) many2.push_back(file(i));
  std::vector<std::vector<std::string>> covers = {
      cover({"BACKUP       1457K,  1200K free", "2/ 3/94  3 files", "", "LETTER   DOC      77",
             "README   TXT    1234"}),
      cover(many1),
      cover(many2),
      cover({"WORK1        1457K,  123K free", "6/15/93  5 files,  1 subdirs", "",
             "Main work disk with the letters, the accounts and the ", "", "Subdirectory \\DOCS",
             "ARCHIVE  ZIP   20000", "NOTES    DOC     300", "README   TXT    1234"}),
  };
  std::string expected =
      "\x1b"
      "C\n";
  for (const auto& c : covers) {
    for (const auto& l : c) expected += l + "\r\n";
    expected += "\f";
  }
  expected += "\x1b@";
  test::expect_same_lines(dir->read("COVERS.TXT"), expected);
  EXPECT_EQ(ctx.set.out_volume, 0);
}

TEST_F(LabelsTest, CoverGroupLinesNeverFollowTheHeader) {
  // File name added, one blank line at each change: the root entry's
  // comment sits in the header, so the first file is no group change.
  h.dev.type("1\rdC:\\COVERS.TXT\r\r\r1\r1\r");
  ASSERT_EQ(list_columns(ctx, kListCovers), 0);
  std::istringstream in(dir->read("COVERS.TXT"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  size_t date = 0;
  while (date < lines.size() && lines[date].find("2/ 3/94  3 files") == std::string::npos) ++date;
  ASSERT_LT(date + 3, lines.size());
  EXPECT_NE(lines[date + 2].find("LETTER   DOC"), std::string::npos) << lines[date + 2];
  EXPECT_EQ(lines[date + 3].find_first_not_of("| \r"), std::string::npos) << lines[date + 3];
  EXPECT_NE(lines[date + 4].find("README   TXT"), std::string::npos) << lines[date + 4];
}

TEST_F(LabelsTest, CoverPageAdvanceOnThePrinter) {
  // Without an advance string the printer waits for the user before every
  // cover; a single zero byte sends nothing between covers and asks once.
  dir->write("lp.sh", "#!/bin/sh\ncat > \"$1\"\n");
  const std::string script = (dir->path() / "lp.sh").string();
  chmod(script.c_str(), 0755);
  const std::string printed = (dir->path() / "printed").string();
  h.os.env.set("DVXLP", script + " " + printed);
  ctx.printer.cover_init.clear(), ctx.printer.deinit.clear();
  struct Case {
    std::string advance;
    int ready;  // "Ready printer" answered
  } cases[] = {{"", 4}, {std::string(1, '\0'), 1}, {"\f", 1}};
  const std::string edge = "  +" + std::string(56, '-') + "+\r\n";
  for (const auto& c : cases) {
    ctx.printer.cover_advance = c.advance;
    h.dev.type("2\rp\r\r\r" + std::string(static_cast<size_t>(c.ready), 'x'));
    ASSERT_EQ(list_columns(ctx, kListCovers), 0) << c.ready;
    EXPECT_TRUE(h.dev.input.empty()) << c.ready;
    std::ifstream f(printed, std::ios::binary);
    std::ostringstream got;
    got << f.rdbuf();
    const std::string between = c.advance == std::string(1, '\0') ? "" : c.advance;
    EXPECT_NE(got.str().find(edge + between + edge), std::string::npos) << c.ready;
    EXPECT_EQ(got.str().find('\0'), std::string::npos) << c.ready;
  }
}

TEST_F(LabelsTest, ControlStringsOnlyOnPaperWithHeaders) {
  // Multi-column listings and covers send theirs on paper with headers;
  // labels whenever the output is not the screen. The screen never shows
  // them.
  ctx.set.paper_length = 20, ctx.set.top_margin = ctx.set.bottom_margin = 1;
  ctx.set.paper_width = 80;
  struct Case {
    const char* keys;
    const char* file;  // empty: the screen
    int kind;          // list_columns kind, or -1 for labels
    bool strings;
  } cases[] = {
      {"2\rdC:\\M1.TXT\r\r\r1\r\r", "M1.TXT", kListSelect, true},
      {"2\rdC:\\M2.TXT\rn\r1\r\r", "M2.TXT", kListSelect, false},
      {"2\rdC:\\C2.TXT\rn\r\r\r", "C2.TXT", kListCovers, false},
      {"\rdC:\\L2.TXT\rnn", "L2.TXT", -1, true},
      {"2\rs\r1\r ", "", kListSelect, false},
      {"2\rs\r\r ", "", kListCovers, false},
      {"\rsn ", "", -1, false},
  };
  ctx.printer.label_init =
      "\x1b"
      "L";
  for (const auto& c : cases) {
    h.dev.type(c.keys);
    ASSERT_EQ(c.kind < 0 ? print_labels(ctx) : list_columns(ctx, c.kind), 0) << c.keys;
    if (!*c.file) {
      for (const auto& r : h.screen()) EXPECT_EQ(r.find('\x1b'), std::string::npos) << r;
      continue;
    }
    const std::string got = dir->read(c.file);
    const std::string init = c.kind < 0              ? "\x1b"
                                                       "L"
                             : c.kind == kListCovers ? "\x1b"
                                                       "C\n"
                                                     : "\x1b"
                                                       "M";
    EXPECT_EQ(got.compare(0, init.size(), init) == 0, c.strings) << c.file;
    EXPECT_EQ(got.size() >= 2 && got.compare(got.size() - 2, 2, "\x1b@") == 0, c.strings) << c.file;
    if (c.strings) {
      EXPECT_EQ(got.find('\x1b', init.size()), got.size() - 2) << c.file;
    }
  }
}

TEST_F(LabelsTest, OutsideTextCannotBreakACell) {
  ctx.cat.files[6].comment =
      "line\x01"
      "break\x1b[2J";
  ctx.printer.label_columns = 1;
  h.dev.type("1\rBACKUP\rdC:\\CTL.TXT\r\rn");
  ASSERT_EQ(print_labels(ctx), 0);
  const std::string got = dir->read("CTL.TXT");
  EXPECT_NE(got.find("\r\n  line?break?[2J\r\n"), std::string::npos) << got;
}

TEST_F(LabelsTest, MissingDefinitionAndNoRoom) {
  ctx.printer = PrinterDef{};
  h.dev.type("\r");
  EXPECT_EQ(print_labels(ctx), 1);
  EXPECT_TRUE(shown("File DVXPRINT.DEF not found"));
  EXPECT_TRUE(h.dev.input.empty());
  h.dev.type("\r");
  EXPECT_EQ(list_columns(ctx, kListCovers), 1);
  EXPECT_TRUE(h.dev.input.empty());
  // A definition whose labels have no width is refused before any question.
  ctx.printer.loaded = true;
  ctx.printer.label_columns = 2;
  h.dev.type(" ");
  EXPECT_EQ(print_labels(ctx), 1);
  EXPECT_TRUE(shown("No room for labels in printer definition"));
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// The PostScript sample's box pieces draw a closed box around each cover:
// Ghostscript renders one page a cover without an error, finds the text
// again, and the marks of every page end where the box's edges must be.
TEST_F(LabelsTest, PostScriptCoversFromTheSample) {
  if (std::system("gs --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Ghostscript (gs) not installed";
  std::ifstream f(std::string(DV_SOURCE_DIR) + "/share/DV35A4PS.DEF", std::ios::binary);
  std::ostringstream sample;
  sample << f.rdbuf();
  dir->write("A4PS.DEF", sample.str());
  ASSERT_EQ(load_printer_def(ctx, "C:\\A4PS.DEF"), 0);
  Settings& s = ctx.set;
  s.use_postscript = s.ps_disk = 1;
  s.ps_font_size = 10, s.ps_spacing = 1;
  h.dev.type("2\rdC:\\COVER.PS\r\r\r\r\r");
  ASSERT_EQ(list_columns(ctx, kListCovers), 0);
  const std::string base = (dir->path() / "COVER").string();
  auto run = [&](const std::string& device, const std::string& out) {
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=a4 -sDEVICE=" + device +
                            " " + out + " " + base + ".PS >" + base + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << dir->read("COVER.log");
    return dir->read("COVER.log");
  };
  // At 72 dots an inch the page's points are whole pixels: the trailer's
  // test for a drawn page sees the top exactly.
  EXPECT_EQ(run("png16m", "-r72 -sOutputFile=" + base + "%d.png").find("Error"), std::string::npos);
  for (int page = 1; page <= 3; ++page)
    EXPECT_TRUE(std::filesystem::exists(base + std::to_string(page) + ".png")) << page;
  EXPECT_FALSE(std::filesystem::exists(base + "4.png"));
  run("txtwrite", "-sOutputFile=" + base + ".txt");
  const std::string text = dir->read("COVER.txt");
  for (const char* t : {"BACKUP", "MANYFILES", "FILE12", "Main work disk with the letters"})
    EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
  // A4 is 842 points high; 11 points a line, 6 a character, the page
  // offset 4. The sides stand in the middle of the first and the last cell
  // (margin 4, 82 + 4 cells across), the edges 4 points above the baselines
  // of the first and the 64th line; the lines are 1 point wide.
  const double left = 4 + 4 * 6 + 3 - 0.5, right = 4 + (4 + 85) * 6 + 3 + 0.5;
  const double top = 842 - 11 + 4 + 0.5, bottom = 842 - 11 * 64 + 4 - 0.5;
  std::istringstream boxes(run("bbox", ""));
  int pages = 0;
  for (std::string line; std::getline(boxes, line);) {
    double x0, y0, x1, y1;
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1) !=
            4 ||
        x1 == 0)
      continue;
    ++pages;
    EXPECT_NEAR(x0, left, 0.5) << line;
    EXPECT_NEAR(x1, right, 0.5) << line;
    EXPECT_NEAR(y1, top, 0.5) << line;
    EXPECT_NEAR(y0, bottom, 0.5) << line;
  }
  EXPECT_EQ(pages, 3);
}

}  // namespace
}  // namespace dv
