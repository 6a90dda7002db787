// Listing entries and export lines of the hand-made catalogue: columns on
// and off, .ID entries, members, wrapping, fixed widths, delimiters, the
// page header and the column titles.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "report/listing.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

// Each test fills a small catalogue, switches output columns on or off, formats one entry and
// compares the text with an exact string. Listing text comes from format_entry, which returns the
// number of lines and marks each continuation with a control byte; the tests turn that byte into
// '|' so that expected strings stay readable. Page headers, column titles and export lines are
// checked through functions of their own. Tables whose cases alter settings or entries build a new
// harness and catalogue for each case, so no change leaks into the next, while the other tests
// change the fixture's context step by step and depend on that order.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_catalogue(ctx);
    out.line_width = 80;
    out.separator = ',';
  }
  // Formats one entry of the fixture's catalogue at the current out.line_width. A previous of -1
  // means that no entry came before, so there is no name to repeat; lines, when given, receives
  // the line count.
  std::string entry(int index, int previous = -1, int* lines = nullptr) {
    std::string text;
    int n = format_entry(ctx, out.line_width, index, previous, text);
    if (lines) *lines = n;
    for (char& c : text)
      if (c == kContinuation) c = '|';
    return text;
  }
  test::Harness h;
  // A reference into h, so h must stay declared before it: members are initialised in the order of
  // their declaration.
  Context& ctx = *h.ctx;
  OutputTarget out;
};

// Leaves just the name column, so that a case can switch on what it tests. Seconds go off too, so
// a case that turns the time back on gets 14:07 and not 14:07:30. Name style, date style, widths
// and delimiters are not touched.
void only_name(Settings& s) {
  s.out_dup_flag = s.out_size = s.out_date = s.out_time = s.out_seconds = 0;
  s.out_volume = s.out_subdir = s.out_archive_name = s.out_comment = s.out_category = 0;
}

TEST_F(FormatTest, Entries) {
  // With all columns on, the first case's fixed part is name 12, size 8, date 2+8, time 2+8 and
  // volume 2+11, or 53 columns. "  Root" and "  TEXT" bring it to 65 and "  Read me" to 74; "
  // first," would end at 81, past the 80 of the line, so the break falls before it.
  struct Case {
    const char* what;
    std::function<void(Settings&)> set;
    int index, previous;
    const char* text;  // '|' marks a continuation line
    int lines;
  } cases[] = {
      {"all columns: the comment wraps at a blank", [](Settings&) {}, 1, -1,
       "README   TXT    1234   3/ 5/92  14:07:30  WORK1        Root  TEXT  Read me|first, please",
       2},
      {"only the name", only_name, 1, -1, "README   TXT", 1},
      {"name style FN.EXT, dup flag on a repeated name",
       [](Settings& s) {
         only_name(s);
         s.name_style = 1;
         // The flag stands directly after the 12 columns of the name: README.TXT is 10 characters,
         // two blanks fill it up, and '*' is the 13th.
         s.out_dup_flag = 1;
       },
       5, 1, "README.TXT  *", 1},
      {"dup flag blank for another name",
       [](Settings& s) {
         only_name(s);
         // The flag's blank would be the last character of the line, and the expected text shows
         // that it is not kept.
         s.out_dup_flag = 1;
       },
       5, 3, "README   TXT", 1},
      {"date styles and no seconds",
       [](Settings& s) {
         only_name(s);
         s.out_date = s.out_time = 1;
         // This style is nine columns wide, one more than the numeric ones. The day is padded with
         // a blank, which gives three blanks before "5-Mar-92": two between the columns and one of
         // padding.
         s.date_style = 3;
       },
       1, -1, "README   TXT   5-Mar-92  14:07", 1},
      {"yy/mm/dd",
       [](Settings& s) {
         only_name(s);
         s.out_date = 1;
         s.date_style = 2;
       },
       2, -1, "ARCHIVE  ZIP   1/12/31", 1},
      {"a member: its archive's subdirectory, the archive name delimited",
       [](Settings& s) {
         // The member has no category, and that field then takes no room: just two blanks separate
         // the archive name from the comment.
         s.out_size = s.out_date = s.out_time = 0;
         s.archive_delim = 1;
       },
       3, -1, "NOTES    DOC  WORK1        \\DOCS  (ARCHIVE.ZIP)  Inside the zip", 1},
      {"root .ID with the volume column off", [](Settings& s) { s.out_volume = 0; }, 0, -1,
       "Volume label WORK1                        Root  Main work disk", 1},
      {"root .ID with the volume column on", [](Settings&) {}, 0, -1,
       "Volume label                              WORK1        Root  Main work disk", 1},
      {"root .ID with only the name field",
       [](Settings& s) {
         only_name(s);
         s.out_comment = 1;
       },
       0, -1, "WORK1         Main work disk", 1},
      {"subdirectory .ID with its column off", [](Settings& s) { s.out_subdir = 0; }, 4, -1,
       "Subdirectory \\DOCS                        WORK1        Documents", 1},
      {"subdirectory .ID with its column on", [](Settings& s) { s.out_volume = 0; }, 4, -1,
       "Subdirectory                              \\DOCS  Documents", 1},
      {"category first, delimited",
       [](Settings& s) {
         only_name(s);
         s.out_comment = s.out_category = 1;
         // The delimiter goes round the category here, as it is the first of the two fields; the
         // next case puts the comment first and finds it round the comment instead.
         s.comment_delim = 3;
       },
       6, -1, "BACKUP        [SPARE]", 1},
      {"comments before categories",
       [](Settings& s) {
         only_name(s);
         s.out_comment = s.out_category = 1;
         s.comments_first = 1;
         s.comment_delim = 2;
       },
       1, -1, "README   TXT  <Read me first, please>  TEXT", 1},
      {"new line for comments",
       [](Settings& s) {
         only_name(s);
         s.out_comment = 1;
         // The comment would fit on the first line, so the break comes from this setting and not
         // from the width.
         s.comment_new_line = 1;
       },
       1, -1, "README   TXT|Read me first, please", 2},
      {"at most two wrapped lines",
       [](Settings& s) {
         only_name(s);
         s.out_comment = 1;
         // Name, size and two blanks take 22 columns and leave 58. The text up to "closed" is 54
         // long and " without" would make it 62, so the line ends at "closed".
         s.out_size = 1;
       },
       7, -1,
       "LETTER   DOC      77  A letter to the bank about the account that was closed|without "
       "notice last spring",
       2},
      {"no wrapped lines: cut at the line end",
       [](Settings& s) {
         only_name(s);
         s.out_comment = s.out_size = 1;
         // With no continuation allowed the same 58 columns are filled to the last one, in the
         // middle of a word: 54 up to "closed", then " wit".
         s.max_wrap_lines = 0;
       },
       7, -1, "LETTER   DOC      77  A letter to the bank about the account that was closed wit",
       1},
      {"fixed comment width: cut, never wrapped",
       [](Settings& s) {
         only_name(s);
         s.out_comment = 1;
         // The width applies to the first of the two fields, here the category: TEXT is padded to
         // 10, and two more blanks lead to the comment, which is longer than 10 and still shown
         // whole.
         s.width_comment = 10;
         s.out_category = 1;
       },
       1, -1, "README   TXT  TEXT        Read me first, please", 1},
      {"fixed archive width pads a file with a comment",
       [](Settings& s) {
         only_name(s);
         s.out_comment = s.out_archive_name = 1;
         // This entry is in no archive, yet the column keeps its place so that comments line up: 2
         // blanks, 6 of width and 2 more make the 10 between name and comment.
         s.width_archive = 6;
       },
       1, -1, "README   TXT          Read me first, please", 1},
  };
  for (const auto& c : cases) {
    test::Harness hh;
    Context& cx = *hh.ctx;
    test::make_catalogue(cx);
    c.set(cx.set);
    std::string text;
    int lines = format_entry(cx, out.line_width, c.index, c.previous, text);
    for (char& ch : text)
      if (ch == kContinuation) ch = '|';
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(FormatTest, WrapIndentAndLongWords) {
  only_name(ctx.set);
  ctx.set.out_comment = 1;
  // The indent is not part of the text but narrows continuation lines: 30 - 4 leaves 26 columns
  // there, while the first line has 30 - 12 - 2 = 16 for the comment. "Short words then" is
  // exactly 16, and the long word is cut after its 26th letter.
  ctx.con.wrap_indent = 4;
  out.line_width = 30;
  ctx.cat.files[1].comment = "Short words then averyveryveryverylongwordthatcannotfit end";
  // The long word moves to a continuation line whole and is broken hard there.
  EXPECT_EQ(entry(1), "README   TXT  Short words then|averyveryveryverylongwordt|hatcannotfit end");
  // A word too long for the first line moves whole to a continuation line.
  ctx.cat.files[1].comment = "Averyveryveryverylongword";
  EXPECT_EQ(entry(1), "README   TXT|Averyveryveryverylongword");
  int lines = 0;
  // A limit above the three lines needed, so the breaks come from the width alone. "aaaa bbbb
  // cccc" is 14 and a fourth word would make 19, over 16; five words make 24 on the next line and
  // a sixth 29, over 26.
  ctx.set.max_wrap_lines = 5;
  ctx.cat.files[1].comment = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk";
  EXPECT_EQ(entry(1, -1, &lines),
            "README   TXT  aaaa bbbb cccc|dddd eeee ffff gggg hhhh|iiii jjjj kkkk");
  EXPECT_EQ(lines, 3);
  // A continuation mark inside a comment is shown, not obeyed.
  ctx.cat.files[1].comment = "one\x01two";
  EXPECT_EQ(entry(1), "README   TXT  one?two");
}

// The fixed columns are put a word at a time: names that fill their arrays
// (a damaged entry's, without terminators), a zero inside a name, a
// continuation mark in a name or a disk name, sizes at each digit count.
TEST_F(FormatTest, FixedColumnsAtTheirLimits) {
  // The name column is nine characters for the name and three for the extension, so a ninth letter
  // takes the blank between them. In the NAME.EXT style the joined text is limited to 12 instead.
  // The size is right-aligned in eight columns, but a longer number is never cut: it pushes the
  // volume to the right.
  struct Case {
    const char* what;
    std::function<void(FileEntry&, DiskEntry&)> set;
    int name_style;
    const char* text;
  } cases[] = {
      {"eight letters", [](FileEntry& e, DiskEntry&) { std::memcpy(e.name, "ABCDEFGH", 8); }, 0,
       "ABCDEFGH TXT    1234  WORK1"},
      {"nine letters, no terminator",
       [](FileEntry& e, DiskEntry&) { std::memcpy(e.name, "ABCDEFGHI", 9); }, 0,
       "ABCDEFGHITXT    1234  WORK1"},
      {"nine letters as NAME.EXT, cut at 12",
       [](FileEntry& e, DiskEntry&) { std::memcpy(e.name, "ABCDEFGHI", 9); }, 1,
       "ABCDEFGHI.TX    1234  WORK1"},
      {"extension of four, no terminator",
       [](FileEntry& e, DiskEntry&) { std::memcpy(e.ext, "ABCD", 4); }, 0,
       "README   ABC    1234  WORK1"},
      {"extension of four as NAME.EXT",
       [](FileEntry& e, DiskEntry&) { std::memcpy(e.ext, "ABCD", 4); }, 1,
       "README.ABCD     1234  WORK1"},
      {"a zero ends the name",
       [](FileEntry& e, DiskEntry&) { std::memcpy(e.name, "AB\0CDEFG", 8); }, 0,
       "AB       TXT    1234  WORK1"},
      {"marks in the name and the disk name",
       [](FileEntry& e, DiskEntry& d) {
         e.name[2] = kContinuation;
         // Index 10 is the last of the 11 columns of the disk name, so the '?' stands after five
         // blanks and shows that the whole width is read.
         d.name[10] = kContinuation;
       },
       0, "RE?DME   TXT    1234  WORK1     ?"},
      {"size 0", [](FileEntry& e, DiskEntry&) { e.size = 0; }, 0, "README   TXT       0  WORK1"},
      {"size 9", [](FileEntry& e, DiskEntry&) { e.size = 9; }, 0, "README   TXT       9  WORK1"},
      {"size 10", [](FileEntry& e, DiskEntry&) { e.size = 10; }, 0, "README   TXT      10  WORK1"},
      {"size 9999", [](FileEntry& e, DiskEntry&) { e.size = 9999; }, 0,
       "README   TXT    9999  WORK1"},
      {"size 10000", [](FileEntry& e, DiskEntry&) { e.size = 10000; }, 0,
       "README   TXT   10000  WORK1"},
      {"size of eight digits", [](FileEntry& e, DiskEntry&) { e.size = 99999999; }, 0,
       "README   TXT99999999  WORK1"},
      {"size of nine digits", [](FileEntry& e, DiskEntry&) { e.size = 100000000; }, 0,
       "README   TXT100000000  WORK1"},
      {"the largest size", [](FileEntry& e, DiskEntry&) { e.size = 4294967295u; }, 0,
       "README   TXT4294967295  WORK1"},
  };
  for (const auto& c : cases) {
    test::Harness hh;
    Context& cx = *hh.ctx;
    test::make_catalogue(cx);
    only_name(cx.set);
    cx.set.out_size = cx.set.out_volume = 1;
    cx.set.name_style = c.name_style;
    // Entry 1 lies on disk 0, so changes to either one show in the same line.
    c.set(cx.cat.files[1], cx.cat.disks[0]);
    std::string text;
    EXPECT_EQ(format_entry(cx, 80, 1, -1, text), 1) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// A plain field is put whole when it fits its line exactly and moves to a
// continuation line one byte later; marks inside fields of each length
// show as '?'.
TEST_F(FormatTest, FieldsAtTheLineEnd) {
  only_name(ctx.set);
  ctx.set.out_comment = 1;
  out.line_width = 30;  // 12 for the name, 2 blanks: 16 for the comment
  // Some literals are split after \x01 because a hex escape takes in every hex digit that follows:
  // unsplit, the 'e' and 'f' of "efg" would become part of the escape. The last case shows that a
  // leading blank is dropped.
  struct Case {
    const char* comment;
    const char* text;
  } cases[] = {
      {"abcdefghijklmnop", "README   TXT  abcdefghijklmnop"},
      {"abcdefghijklmnopq", "README   TXT|abcdefghijklmnopq"},
      {"abc\x01"
       "efg",
       "README   TXT  abc?efg"},
      {"abcdefg\x01", "README   TXT  abcdefg?"},
      {"\x01"
       "bcdefghijklmnop",
       "README   TXT  ?bcdefghijklmnop"},
      {"abcdefgh\x01jklmnopq", "README   TXT|abcdefgh?jklmnopq"},
      {" abc", "README   TXT  abc"},
  };
  for (const auto& c : cases) {
    ctx.cat.files[1].comment = c.comment;
    EXPECT_EQ(entry(1), c.text) << c.comment;
  }
}

TEST_F(FormatTest, HeaderAndTitles) {
  // The left part is 12 + 13 + 1 + 8 = 34 characters and "page   3" is 8, so 38 blanks bring the
  // page number to the right edge at 80.
  EXPECT_EQ(header_text(ctx, " File Listing", 3, 80),
            "DIRVAULT.DIR File Listing 12/21/26" + std::string(38, ' ') + "page   3");
  ctx.set.date_style = 3;
  // Here the text needs 35 + 1 + 8 = 44 columns and the line has 40: one blank is kept and the
  // header runs over rather than losing characters.
  EXPECT_EQ(header_text(ctx, " File Listing", 12, 40),
            "DIRVAULT.DIR File Listing 21-Dec-26 page  12");
  ctx.set.date_style = 0;
  EXPECT_EQ(column_titles(ctx.set),
            "  File name     Size     Last updated     Disk volume Subdirectory");
  // Without seconds the date and time title gets three columns less, one before it and two after,
  // and the flag adds one column between the name and size titles.
  ctx.set.out_seconds = 0;
  ctx.set.out_dup_flag = 1;
  EXPECT_EQ(column_titles(ctx.set),
            "  File name      Size    Last updated   Disk volume Subdirectory");
  only_name(ctx.set);
  ctx.set.out_date = 1;
  ctx.set.date_style = 3;
  EXPECT_EQ(column_titles(ctx.set), "  File name    Updated ");
  // 12 for the name, 2 blanks and 9 for the date; the title line above has the same length.
  EXPECT_EQ(fields_width(ctx.set), 23);
}

TEST_F(FormatTest, ExportLines) {
  // Date and time export as three fields each, in the order of the date style, so 3/5/92 becomes
  // 5,3,92 in style 1. An entry without a value keeps its separators, as the .ID entry does, so
  // every line has the same number of fields. The disk name is padded to 11 and quoted even when
  // quote_all is off.
  struct Case {
    const char* what;
    std::function<void(Settings&, OutputTarget&)> set;
    int index;
    const char* line;
  } cases[] = {
      {"size and date",
       [](Settings& s, OutputTarget&) {
         only_name(s);
         s.out_size = s.out_date = 1;
       },
       1, "README,TXT,1234,3,5,92"},
      {"quoted strings, numbers never",
       [](Settings& s, OutputTarget& o) {
         only_name(s);
         s.out_size = s.out_date = 1;
         o.quote_all = true;
       },
       1, "\"README\",\"TXT\",1234,3,5,92"},
      {".ID entry",
       [](Settings& s, OutputTarget&) {
         only_name(s);
         s.out_size = s.out_date = 1;
       },
       0, ",.ID,,,,"},
      {"comment with the separator is quoted",
       [](Settings& s, OutputTarget&) {
         only_name(s);
         s.out_comment = 1;
       },
       1, "README,TXT,\"Read me first, please\""},
      {"every field", [](Settings& s, OutputTarget&) { s.out_dup_flag = 1; }, 3,
       "NOTES,DOC, ,300,1,2,99,23,59,58,\"WORK1      \",\\DOCS,ARCHIVE.ZIP,,Inside the zip"},
      {"every field, quoted, date style dd/mm/yy",
       [](Settings& s, OutputTarget& o) {
         s.date_style = 1;
         o.quote_all = true;
       },
       1,
       "\"README\",\"TXT\",1234,5,3,92,14,7,30,\"WORK1      \",\"Root\",\"\",\"TEXT\",\"Read me "
       "first, please\""},
      {"tab separator",
       [](Settings& s, OutputTarget& o) {
         only_name(s);
         s.out_volume = 1;
         o.separator = '\t';
       },
       6, "\t.ID\t\"BACKUP     \""},
  };
  for (const auto& c : cases) {
    test::Harness hh;
    Context& cx = *hh.ctx;
    test::make_catalogue(cx);
    OutputTarget o;
    o.separator = ',';
    c.set(cx.set, o);
    // The entry just before serves as the previous one for the flag; index 0 gives -1, no previous
    // entry.
    EXPECT_EQ(export_line(cx, o, c.index, c.index - 1), c.line) << c.what;
  }
  std::string line;
  out.quote_all = false;
  // Each call puts the separator before its text, even on an empty line, so the result starts with
  // a comma. Quotes inside are doubled and force quoting; the empty text adds a bare separator,
  // where quote_all would give "".
  export_text(out, "say \"hi\"", line);
  export_text(out, "", line);
  EXPECT_EQ(line, ",\"say \"\"hi\"\"\",");
}

}  // namespace
}  // namespace dv
