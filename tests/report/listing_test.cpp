// Whole listings of the hand-made catalogue: to a disk file line for line
// (headers, margins, wrapped comments, group spacing, page breaks, form
// feeds), export checked by a CSV reader, the printer through the print
// command, the multi-column listing, and the faults: a file that cannot be
// made, a full disk, a failing print command, Ctrl-C and Ctrl-S.
#include "report/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/keyboard.h"
#include "platform/files.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

std::string cat_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_catalogue(ctx);
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
    ctx.con.scr.method = kMethodVga;
  }
  // Selection of every file, sorted by disk, name and subdirectory.
  void select_all_by_disk() { h.dev.type("\r3,1,5\r"); }
  bool shown(std::string_view text) const { return h.on_screen(text); }
  std::string file(const std::string& name) const { return dir->read(name); }

  test::Harness h;
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

using test::crlf;

TEST_F(ListingTest, DiskFileLineForLine) {
  Settings& s = ctx.set;
  s.paper_length = 16, s.top_margin = 1, s.bottom_margin = 1;  // 14 lines a page
  s.left_margin = 2;
  s.blank_between_headers = 1;
  s.out_seconds = 0;
  ctx.con.wrap_indent = 3;
  select_all_by_disk();
  // Disk file, headers (Enter: yes), margin (Enter: as headers), blank lines
  // at a disk change (Enter: the default 1).
  h.dev.type("dC:\\OUT.TXT\r\r\r\r");
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_TRUE(h.dev.input.empty());

  const std::string m = "  ";  // the left margin
  const std::string wrap = m + "   ";
  const std::string header =
      m + "DIRVAULT.DIR File Listing 12/21/26" + std::string(36, ' ') + "page   ";
  const std::string titles = m + "  File name     Size    Last updated   Disk volume Subdirectory";
  const std::string expected =
      crlf({"", header + "1", "", titles,
            m + "Volume label                           BACKUP       Root  SPARE",
            m + "LETTER   DOC      77   7/14/95   8:05  BACKUP       Root  A letter to the bank",
            wrap + "about the account that was closed without notice last spring",
            m + "README   TXT    1234   3/ 5/92  14:07  BACKUP       Root", "",
            m + "Volume label                           WORK1        Root  Main work disk",
            m + "Subdirectory                           WORK1        \\DOCS  Documents",
            m + "ARCHIVE  ZIP   20000  12/31/ 1   9:00  WORK1        \\DOCS",
            m + "NOTES    DOC     300   1/ 2/99  23:59  WORK1        \\DOCS  ARCHIVE.ZIP  Inside",
            wrap + "the zip"}) +
      "\f" +
      crlf({"", header + "2", "", titles,
            m + "README   TXT    1234   3/ 5/92  14:07  WORK1        Root  TEXT  Read me first,",
            wrap + "please"}) +
      "\f";
  test::expect_same_lines(file("OUT.TXT"), expected);
  EXPECT_FALSE(ctx.cat.unsaved);
}

TEST_F(ListingTest, DiskFileWithoutHeadersOrFormFeeds) {
  Settings& s = ctx.set;
  s.paper_length = 10, s.top_margin = 2, s.bottom_margin = 2;  // 6 lines a page
  s.form_feeds = 0;
  s.left_margin = 4;
  s.out_size = s.out_date = s.out_time = s.out_volume = s.out_subdir = 0;
  s.out_archive_name = s.out_comment = s.out_category = 0;
  // Sorted by name only: no blank lines are asked for or printed.
  h.dev.type("\r1\rdC:\\PLAIN.TXT\r");
  h.dev.type("nn\r");  // no headers, no margin allowance, blank lines
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_EQ(file("PLAIN.TXT"), crlf({"BACKUP", "WORK1", "\\DOCS", "ARCHIVE  ZIP", "LETTER   DOC",
                                     "NOTES    DOC", "README   TXT", "README   TXT"}));

  // With headers and no form feeds: blank lines fill each page to its end.
  h.dev.type("\r1\rdC:\\PAGED.TXT\r\r\r\r");
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  std::string got = file("PAGED.TXT");
  const std::string m = "    ";
  const std::string header =
      m + "DIRVAULT.DIR File Listing 12/21/26" + std::string(34, ' ') + "page   ";
  const std::string titles = m + "  File name";
  EXPECT_EQ(got, crlf({"", "", header + "1", titles, m + "BACKUP", m + "WORK1", m + "\\DOCS",
                       m + "ARCHIVE  ZIP", "", "", "", "", header + "2", titles, m + "LETTER   DOC",
                       m + "NOTES    DOC", m + "README   TXT", m + "README   TXT"}));
}

TEST_F(ListingTest, ExportReadByCsv) {
  ctx.set.out_dup_flag = 1;
  h.dev.type("\r1,2,3\r");
  h.dev.type("e,y");  // export, comma, quote every string
  h.dev.type("C:\\OUT.CSV\r");
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  const std::string path = (dir->path() / "OUT.CSV").string();
  const std::string script = dir->path() / "read.py";
  dir->write("read.py",
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='cp437') as f:\n"
             "    for row in csv.reader(f):\n"
             "        print('|'.join(row))\n");
  std::string cmd = "python3 " + script + " " + path + " > " + path + ".rows";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(cat_file(path + ".rows"),
            "|.ID|||||||||BACKUP     |Root||SPARE|\n"
            "|.ID|||||||||WORK1      |Root|||Main work disk\n"
            "|.ID|||||||||WORK1      |\\DOCS|||Documents\n"
            "ARCHIVE|ZIP| |20000|12|31|1|9|0|0|WORK1      |\\DOCS|||\n"
            "LETTER|DOC| |77|7|14|95|8|5|4|BACKUP     |Root|||A letter to the bank about the "
            "account that was "
            "closed without notice last spring\n"
            "NOTES|DOC| |300|1|2|99|23|59|58|WORK1      |\\DOCS|ARCHIVE.ZIP||Inside the zip\n"
            "README|TXT| |1234|3|5|92|14|7|30|BACKUP     |Root|||\n"
            "README|TXT|*|1234|3|5|92|14|7|30|WORK1      |Root||TEXT|Read me first, please\n");
}

TEST_F(ListingTest, PrinterGetsTheTextThroughThePrintCommand) {
  dir->write("lp.sh", "#!/bin/sh\ncat > \"$1\"\nprintf '%s' \"$DVXPORT\" > \"$1.port\"\n");
  const std::string script = (dir->path() / "lp.sh").string();
  chmod(script.c_str(), 0755);
  const std::string out = (dir->path() / "printed").string();
  h.os.env.set("DVXLP", script + " " + out);
  ctx.set.printer_port = 2;
  ctx.set.out_size = ctx.set.out_date = ctx.set.out_time = ctx.set.out_volume = 0;
  ctx.set.out_subdir = ctx.set.out_archive_name = ctx.set.out_comment = ctx.set.out_category = 0;
  h.dev.type("\r1\rp\r");
  ASSERT_EQ(list_files(ctx, kListSelect), 0);
  std::string printed = cat_file(out);
  EXPECT_EQ(printed.substr(0, 9), "\r\n\r\n\r\nDIR");
  EXPECT_NE(printed.find("\r\nREADME   TXT\r\nREADME   TXT\r\n\f"), std::string::npos);
  EXPECT_EQ(cat_file(out + ".port"), "LPT2");

  // A print command that fails, or is missing: the message, and the program goes on.
  for (std::string lp : {"/bin/false", "/nonexistent/lp"}) {
    h.os.env.set("DVXLP", lp);
    h.dev.type("\r1\rp\r ");
    EXPECT_EQ(list_files(ctx, kListSelect), 1) << lp;
    EXPECT_TRUE(shown("Output error (full disk?)")) << lp;
    EXPECT_TRUE(h.dev.input.empty());
    EXPECT_FALSE(ctx.cat.unsaved);
  }
}

TEST_F(ListingTest, FileThatCannotBeMadeAndFullDisk) {
  h.dev.type("\r1\rdC:\\NODIR\\OUT.TXT\r\r ");
  EXPECT_EQ(list_files(ctx, kListSelect), 1);
  EXPECT_TRUE(shown("Unable to open C:\\NODIR\\OUT.TXT for output"));
  EXPECT_TRUE(h.dev.input.empty());

  h.os.files.set_write_budget(100);
  h.dev.type("\r1\rdC:\\FULL.TXT\r\r\r ");
  EXPECT_EQ(list_files(ctx, kListSelect), 1);
  h.os.files.set_write_budget(-1);
  EXPECT_TRUE(shown("Output error (full disk?)"));
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_FALSE(ctx.cat.unsaved);
  EXPECT_EQ(ctx.cat.file_count, 8);
}

TEST_F(ListingTest, CtrlCAbortsAndCtrlSPauses) {
  ctx.set.out_size = ctx.set.out_date = ctx.set.out_time = ctx.set.out_volume = 0;
  ctx.set.out_subdir = ctx.set.out_archive_name = ctx.set.out_comment = ctx.set.out_category = 0;
  // Ctrl-C after the first entry; "Abort printing (Y/N)? " answered Y.
  h.dev.type("\r1\rdC:\\A.TXT\rn\r");
  h.dev.keys({3, 'y'});
  EXPECT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_EQ(file("A.TXT"), crlf({"BACKUP"}));
  EXPECT_TRUE(shown("Abort printing (Y/N)? Y"));
  // Answered N: the listing goes on. Ctrl-S pauses until the next key, which
  // is not kept.
  h.dev.type("\r1\rdC:\\B.TXT\rn\r");
  h.dev.keys({3, 'n', 19, 'x'});
  EXPECT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_EQ(file("B.TXT"), crlf({"BACKUP", "WORK1", "\\DOCS", "ARCHIVE  ZIP", "LETTER   DOC",
                                 "NOTES    DOC", "README   TXT", "README   TXT"}));
  EXPECT_EQ(ctx.con.kbd.typeahead_count, 0);
}

TEST_F(ListingTest, CtrlCOnTheScreenAsksOnTheLastRow) {
  ctx.set.out_size = ctx.set.out_date = ctx.set.out_time = ctx.set.out_volume = 0;
  ctx.set.out_subdir = ctx.set.out_archive_name = ctx.set.out_comment = ctx.set.out_category = 0;
  h.dev.type("\r1\rs");
  // Ctrl-C after the first entry, a wrong key, N: the listing goes on to
  // its end on the same page, the question gone.
  h.dev.keys({3, 'x', 'n', ' '});
  EXPECT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_EQ(h.row(2).substr(0, 6), "BACKUP");
  EXPECT_EQ(h.row(9).substr(0, 12), "README   TXT");
  EXPECT_EQ(h.row(24).substr(0, 32), "Hit any key to return to menu...");
  EXPECT_FALSE(shown("Abort printing"));
}

TEST_F(ListingTest, ScreenListingPages) {
  ctx.con.scr.method = kMethodVga;
  for (int i = 0; i < 30; ++i)
    test::add_file(ctx, ("F" + std::to_string(100 + i)).c_str(), "TXT", 1, 0x1821, 0, 1, 0);
  h.dev.type("\r1\rs");
  // Page 1, PgDn, page 2 (PgUp back to 1, PgDn, PgDn), the end, Q.
  h.dev.keys({kKeyPgDn, kKeyPgUp, kKeyPgDn, kKeyPgDn, 'q'});
  EXPECT_EQ(list_files(ctx, kListSelect), 0);
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_TRUE(shown("---End: PgUp or Q for menu---"));
  EXPECT_EQ(h.row(0).substr(0, 34), "DIRVAULT.DIR File Listing 12/21/26");
  EXPECT_NE(h.row(0).find("page   2"), std::string::npos);
}

// The pager's keys, those of other terminal pagers among them, each acting
// as the page key it stands for (exchanged with it when the page keys are
// inverted). The listing has two pages; every row ends by leaving it.
TEST_F(ListingTest, PagerKeysTurnThePagesTheyStandFor) {
  for (int i = 0; i < 30; ++i)
    test::add_file(ctx, ("F" + std::to_string(100 + i)).c_str(), "TXT", 1, 0x1821, 0, 1, 0);
  constexpr int kCtrlL = 12;
  struct Case {
    std::vector<int> keys;
    bool inverted;
    int page;  // the page shown when the listing is left
  } cases[] = {
      {{kKeyPgDn, 'q'}, false, 2},
      {{kKeySpace, 'q'}, false, 2},
      {{kKeyDown, 'q'}, false, 2},
      {{'j', 'q'}, false, 2},
      {{kKeyPgDn, kKeyPgUp, 'q'}, false, 1},
      {{kKeyPgDn, kKeyUp, 'q'}, false, 1},
      {{kKeyPgDn, 'k', 'q'}, false, 1},
      {{kKeyUp, 'k', 'q'}, false, 1},
      {{'q'}, false, 1},
      {{kKeyEscape}, false, 1},
      {{'Q'}, false, 1},
      {{kCtrlL, 'x', 'q'}, false, 1},
      {{kKeyPgDn, kKeyEscape}, false, 2},
      {{kKeyPgUp, 'q'}, true, 2},
      {{'k', 'q'}, true, 2},
      {{kKeyUp, 'q'}, true, 2},
      {{kKeySpace, kKeyDown, 'j', 'q'}, true, 1},
      {{kKeyPgUp, kKeySpace, 'q'}, true, 1},
  };
  for (const Case& c : cases) {
    ctx.con.kbd.invert_pages = c.inverted;
    h.dev.type("\r1\rs");
    for (int k : c.keys) h.dev.keys({k});
    std::string what = "keys";
    for (int k : c.keys) what += " " + std::to_string(k);
    EXPECT_EQ(list_files(ctx, kListSelect), 0) << what;
    EXPECT_TRUE(h.dev.input.empty()) << what;
    EXPECT_NE(h.row(0).find("page   " + std::to_string(c.page)), std::string::npos) << what << "\n"
                                                                                    << h.row(0);
    h.dev.input.clear();
  }
}

// Names, comments and categories come from outside: on the screen their
// control bytes show as characters and never reach the terminal as
// commands, on the DOS method as on a direct one.
TEST_F(ListingTest, ControlBytesInOutsideTextNeverReachTheTerminal) {
  ctx.cat.files[1].comment = "title\x1b]0;pwned\x07 and\nline\fbreak\x01mark";
  ctx.cat.files[1].category = "\x1b[2J";
  ctx.prog.db_file_name = "C:\\\x1b[5mDB.DIR";
  for (int method : {kMethodDos, kMethodVga}) {
    ctx.con.scr.method = method;
    h.dev.out.clear();
    h.dev.type("\r1\rs ");
    EXPECT_EQ(list_files(ctx, kListSelect), 0);
    EXPECT_EQ(h.dev.out.find("\x1b]0;pwned"), std::string::npos) << method;
    EXPECT_EQ(h.dev.out.find("\x1b[2J\x1b"), std::string::npos) << method;
    EXPECT_EQ(h.dev.out.find("\x1b[5m"), std::string::npos) << method;
    EXPECT_EQ(h.dev.out.find('\x07'), std::string::npos) << method;
  }
  // On the direct method the bytes are cells: the comment stays on its row.
  std::string row;
  for (const auto& r : h.screen())
    if (r.find("title") != std::string::npos) row = r;
  EXPECT_NE(row.find("title\x1b]0;pwned\x07 and\nline\fbreak?mark"), std::string::npos) << row;
}

TEST_F(ListingTest, MultiColumn) {
  ctx.printer.loaded = true;  // a definition without control strings
  Settings& s = ctx.set;
  s.out_size = s.out_date = s.out_time = s.out_volume = s.out_subdir = 0;
  s.out_archive_name = s.out_category = 0;
  s.paper_length = 12, s.top_margin = 1, s.bottom_margin = 1;  // 10 lines a page
  s.paper_width = 80;
  // Three columns of 25 on 80: the comment wraps within its column.
  h.dev.type("3\rdC:\\COLS.TXT\r\r\r1\r\r");
  ASSERT_EQ(list_columns(ctx, kListSelect), 0);
  const std::string header =
      "DIRVAULT.DIR File Listing 12/21/26" + std::string(37, ' ') + "page   ";
  const std::string titles = "  File name                  File name                  File name";
  EXPECT_EQ(file("COLS.TXT"),
            crlf({"", header + "1", titles, "BACKUP                     NOTES    DOC  Inside the",
                  "WORK1         Main work    zip", "disk                       README   TXT",
                  "\\DOCS         Documents    README   TXT  Read me",
                  "ARCHIVE  ZIP               first, please", "LETTER   DOC  A letter to",
                  "the bank about the", "account that was closed w"}));
  // Eight columns are too narrow.
  h.dev.type("8\rs ");
  EXPECT_EQ(list_columns(ctx, kListSelect), 1);
  EXPECT_TRUE(shown("Columns too narrow"));
  EXPECT_EQ(ctx.prog.column_count, 8);
}

TEST_F(ListingTest, MultiColumnFullPageWithAnEmptyRowAndAMargin) {
  // One column of five lines: the letter's two lines do not fit after
  // four entries, so the first page ends with an empty row, which is an
  // empty line, not the margin's blanks.
  ctx.printer.loaded = true;
  Settings& s = ctx.set;
  s.out_size = s.out_date = s.out_time = s.out_volume = s.out_subdir = 0;
  s.out_archive_name = s.out_category = 0;
  s.paper_length = 9, s.top_margin = 1, s.bottom_margin = 1;  // 7 lines a page
  s.paper_width = 80, s.left_margin = 2;
  h.dev.type("1\rdC:\\COLS.TXT\r\r\r\r1\r\r");
  ASSERT_EQ(list_columns(ctx, kListSelect), 0);
  const std::string m = "  ";
  const std::string header =
      m + "DIRVAULT.DIR File Listing 12/21/26" + std::string(36, ' ') + "page   ";
  const std::string titles = m + "  File name";
  EXPECT_EQ(
      file("COLS.TXT"),
      crlf({"", header + "1", titles, m + "BACKUP", m + "WORK1         Main work disk",
            m + "\\DOCS         Documents", m + "ARCHIVE  ZIP", ""}) +
          "\f" +
          crlf({"", header + "2", titles,
                m + "LETTER   DOC  A letter to the bank about the account that was closed without",
                m + "notice last spring", m + "NOTES    DOC  Inside the zip", m + "README   TXT",
                m + "README   TXT  Read me first, please"}));
}

TEST_F(ListingTest, MultiColumnDuplicatesAskForBlankLines) {
  // Only the unbacked kind and the screen go without the question.
  ctx.printer.loaded = true;
  h.dev.type("2\rdC:\\DUPS.TXT\r\r\rnn2\r");
  ASSERT_EQ(list_columns(ctx, kListDuplicates), 0);
  EXPECT_TRUE(shown("How many blank lines do you want when first sort key changes?"));
  EXPECT_TRUE(h.dev.input.empty());
}

}  // namespace
}  // namespace dv
