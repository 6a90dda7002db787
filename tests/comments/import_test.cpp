// Comment import: a hand-made catalogue of two disks and list files in
// fn.ext and column layouts, through the whole dialogue and through the
// line matcher alone; files that are binary, have endless lines or are
// missing.
#include "comments/import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/keyboard_state.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : dir(h.mount_temp('A')) {
    test::make_tables(ctx, 40, 4, 4);
    ctx.cat.disk_count = 2;
    set_disk_name(ctx.cat.disks[0], "DISK1");
    set_disk_name(ctx.cat.disks[1], "DISK2");
    add(".", "ID", 0, "First disk");             // 0: a disk's .ID entry
    add("FOO", "TXT", 0);                        // 1
    add("BAR", "EXE", 0);                        // 2
    add("LONGNAME", "", 0);                      // 3
    add("FOO", "TXT", 1);                        // 4: the same name on the other disk
    add("README", "", 1, "Old comment", "OLD");  // 5
    add("ZIP", "ZIP", 1);                        // 6
    ctx.set.max_comment_len = 64;
    ctx.set.max_category_len = 10;
  }
  void add(const char* name, const char* ext, uint16_t disk, std::string comment = {},
           std::string category = {}) {
    FileEntry& e = ctx.cat.files[ctx.cat.file_count++];
    e = FileEntry{};
    if (std::strcmp(name, ".") != 0) std::strncpy(e.name, name, 8);
    std::strncpy(e.ext, ext, 3);
    e.disk = disk;
    e.comment = std::move(comment);
    e.category = std::move(category);
  }
  const FileEntry& file(int i) const { return ctx.cat.files[static_cast<size_t>(i)]; }
  // Runs the matcher over `text` as a file.
  ImportCounts lines(const std::string& text, const ImportLayout& l, bool strip = false) {
    dir.write("LIST.TXT", text);
    platform::DosFile f;
    EXPECT_EQ(f.open(ctx.os.drives, "A:\\LIST.TXT", platform::OpenMode::kRead, true),
              platform::kOk);
    ImportIndex index;
    build_import_index(ctx, index);
    ImportCounts n;
    EXPECT_EQ(import_lines(ctx, f, strip, l, index, n), 0);
    return n;
  }
  static ImportLayout fn_ext(int comment, int category = -1) {
    ImportLayout l;
    l.comment_col = comment;
    l.category_col = category;
    return l;
  }
  // Runs the command over typed keys ('\r' is Enter); they must end it.
  int run(std::string_view keys) {
    h.dev.type(keys);
    return dvimport(ctx);
  }

  Harness h;
  Context& ctx = *h.ctx;
  test::TempDir& dir;
};

// Names in columns 1 to 12, descriptions from 14, categories from 44.
const char kList[] =
    "FOO.TXT      My program                    TOOLS\n"
    "bar.exe\t     Tabbed   text  \x01\x7f      \t   GAMES\n"
    "longname     no extension at all\n"
    "NOSUCH.FIL   not catalogued                MISC\n"
    "ZIP.ZIP\n"
    "README       A new comment for the readme  NEWCAT\n"
    "LAST.TXT     a last line without its line end";

TEST_F(ImportTest, ListWithCategoryColumnThroughTheDialogue) {
  // File, strip (default Y), fn.ext, name column 1, comment 14, category
  // 44, replace N, no second pass.
  dir.write("LIST.TXT", kList);
  EXPECT_EQ(run("a:\\list.txt\r\rY\r14\r44\rNN"), 0);
  EXPECT_EQ(file(1).comment, "My program");
  EXPECT_EQ(file(1).category, "TOOLS");
  EXPECT_EQ(file(4).comment, "My program");  // every disk's FOO.TXT
  EXPECT_EQ(file(4).category, "TOOLS");
  EXPECT_EQ(file(2).comment, "Tabbed   text");  // TAB expanded, controls dropped
  EXPECT_EQ(file(2).category, "GAMES");
  EXPECT_EQ(file(3).comment, "no extension at all");
  EXPECT_EQ(file(3).category, "");
  EXPECT_EQ(file(5).comment, "Old comment");  // replace off
  EXPECT_EQ(file(5).category, "OLD");
  EXPECT_EQ(file(6).comment, "");
  EXPECT_EQ(file(0).comment, "First disk");
  EXPECT_TRUE(ctx.cat.unsaved);
  const std::string& out = h.dev.out;
  EXPECT_NE(out.find("6 input lines"), std::string::npos) << out;
  EXPECT_NE(out.find("5 appeared to have a filename and comment"), std::string::npos);
  EXPECT_NE(out.find("4 comments added to database"), std::string::npos);
  EXPECT_NE(out.find("3 categories added to database"), std::string::npos);
  EXPECT_NE(out.find("Beginning lines of comment file (and ruler):"), std::string::npos);
  EXPECT_NE(out.find("....+....1....+....2....+....3....+....4"), std::string::npos);
  // The listings' keys are now name and extension, the subset gone.
  EXPECT_EQ(ctx.sel.sort.keys[0].key, 1);
  EXPECT_EQ(ctx.sel.sort.keys[1].key, 2);
  EXPECT_FALSE(ctx.prog.previous_subset);
}

TEST_F(ImportTest, PreviewShowsTheFirstLinesAsRead) {
  // Empty lines are lines of the preview too, each one screen line of
  // the fifteen; Escape at the first column question ends the command.
  ctx.con.scr.method = kMethodVga;
  std::string text = "FOO.TXT      first\n\n\nBAR.EXE      fourth\n";
  for (int i = 5; i <= 20; ++i) text += "L" + std::to_string(i) + "\n";
  dir.write("GAPS.TXT", text);
  EXPECT_EQ(run("A:\\GAPS.TXT\r\rY\x1b"), 1);
  const std::vector<std::string> rows = h.screen();
  size_t r = 0;
  while (r < rows.size() && rows[r].find("Beginning lines of comment file") == std::string::npos)
    ++r;
  ASSERT_LT(r + 17, rows.size());
  auto shown = [&](size_t i) {
    return rows[r + i].substr(0, rows[r + i].find_last_not_of(' ') + 1);
  };
  const char* want[] = {"FOO.TXT      first", "", "", "BAR.EXE      fourth", "L5"};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(shown(i + 1), want[i]) << i;
  EXPECT_EQ(shown(15), "L15");
  EXPECT_EQ(shown(16), "....+....1");
}

TEST_F(ImportTest, SecondPassWithCommonCategoryAndColumnLayout) {
  dir.write("LIST.TXT", kList);
  // Column layout: names in 1-8, extensions from 10, comments from 14.
  dir.write("MORE.TXT",
            "ZIP      ZIP archives\n"
            "FOO      TXT Second comment\n"
            "README        Replaced\n");
  // First pass as before; second pass: column format, name 1, extension
  // 10, comment 14, no category column, common category "Misc", replace
  // Y for the third pass only.
  EXPECT_EQ(run("A:\\LIST.TXT\r\rY\r14\r44\rNY"
                "A:\\MORE.TXT\r\rN\r\r\r0\rMisc\rNY"
                "A:\\MORE.TXT\rNN\r\r\r\r\rYN"),
            0);
  // Pass 2 (replace N): ZIP.ZIP gets its comment and the common category;
  // FOO.TXT keeps both; README keeps its comment.
  // Pass 3 (replace Y, no common category): every named entry replaced.
  EXPECT_EQ(file(6).comment, "archives");
  EXPECT_EQ(file(6).category, "Misc");
  EXPECT_EQ(file(1).comment, "Second comment");
  EXPECT_EQ(file(1).category, "TOOLS");
  EXPECT_EQ(file(4).comment, "Second comment");
  EXPECT_EQ(file(5).comment, "Replaced");
  EXPECT_EQ(file(5).category, "OLD");
  const std::string& out = h.dev.out;
  EXPECT_NE(out.find("1 comments added to database"), std::string::npos) << out;
  EXPECT_NE(out.find("4 comments added to database"), std::string::npos);
}

// With long names kept as comments, a comment that reads as the long name
// of its entry is no comment of its own: an import without replacing gives
// the entry the imported one; a comment of the user's stays.
TEST_F(ImportTest, ImportedCommentWinsOverALongName) {
  ctx.cat.files[1].comment = "foo.txt";         // FOO.TXT: its long name
  ctx.cat.files[3].comment = "LongName";        // LONGNAME: its long name
  ctx.cat.files[2].comment = "a user's words";  // BAR.EXE
  for (bool long_names : {false, true}) {
    SCOPED_TRACE(long_names);
    ctx.prog.extended = long_names;
    ctx.cat.files[1].comment = "foo.txt";
    ctx.cat.files[3].comment = "LongName";
    lines("FOO.TXT      imported\nlongname     imported too\nBAR.EXE      not taken\n", fn_ext(13));
    EXPECT_EQ(file(1).comment, long_names ? "imported" : "foo.txt");
    EXPECT_EQ(file(3).comment, long_names ? "imported too" : "LongName");
    EXPECT_EQ(file(2).comment, "a user's words");
  }
}

TEST_F(ImportTest, LineRules) {
  // Comment column 40 and category column 20 (1-based): the category ends
  // at 0-based 38, the comment runs to the end of the line.
  std::string line = "FOO.TXT" + std::string(12, ' ') + std::string(19, 'c') + "X" + "the comment";
  ctx.set.max_category_len = 64;
  ImportCounts n = lines(line + "\n", fn_ext(39, 19));
  EXPECT_EQ(file(1).category, std::string(19, 'c') + "X");
  EXPECT_EQ(file(1).comment, "the comment");
  EXPECT_EQ(n.comments, 2);

  // A name of more than 8 characters before the dot is cut and has no
  // extension; blanks end a name.
  ctx.set.max_comment_len = 8;
  lines("LONGNAMEXX.TXT  cut to eight characters\nBAR .EXE        blank before the dot\n",
        fn_ext(16));
  EXPECT_EQ(file(3).comment, "cut to e");
  EXPECT_EQ(file(2).comment, "blank be");

  // A long line is a 254-character line and the rest (the reader drops
  // the 255th character): the rest names ZIP.ZIP from its first column.
  std::string very = "ZIP.ZIP" + std::string(248, ' ') + "ZIP.ZIP      the rest\n";
  n = lines(very, fn_ext(13));
  EXPECT_EQ(n.lines, 2);
  EXPECT_EQ(file(6).comment, "the rest");

  // A comment left of the name stops before it.
  ctx.set.max_comment_len = 64;
  ImportLayout l = fn_ext(0);
  l.name_col = 10;
  lines("Left text FOO.TXT\n", l);
  EXPECT_EQ(file(1).comment, "the comment");  // replace off: kept
  l.replace = true;
  lines("Left text FOO.TXT\n", l);
  EXPECT_EQ(file(1).comment, "Left text");
  // A line with texts but no name names nothing, not the .ID entries.
  l = fn_ext(13);
  l.replace = true;
  n = lines("             blank name\n", l);
  EXPECT_EQ(n.named, 1);
  EXPECT_EQ(file(0).comment, "First disk");
  // A NUL byte in the name names nothing, not the name before it; the
  // names of one first letter are told apart to their last character.
  n = lines(
      std::string("FOO\0.TXT     NUL in the name\nZIP.ZI       one short\nLONGNAMF     one past\n",
                  74),
      l);
  EXPECT_EQ(n.named, 3);
  EXPECT_EQ(n.comments, 0);
  EXPECT_EQ(file(1).comment, "Left text");
}

TEST_F(ImportTest, HostileFiles) {
  const std::vector<FileEntry> before(ctx.cat.files.begin(),
                                      ctx.cat.files.begin() + ctx.cat.file_count);
  // Binary bytes, every value, with one good line in the middle.
  std::string bin;
  // Ctrl-Z would end the text file early; every other byte comes.
  auto noise = [](int v) { return static_cast<char>((v & 0xFF) == 0x1A ? 0x1B : v & 0xFF); };
  for (int i = 0; i < 4096; ++i) bin += noise(i * 97 + 13);
  bin += "\nZIP.ZIP      found in the noise\n";
  for (int i = 0; i < 4096; ++i) bin += noise(i * 31 + 7);
  bin += "\n";
  ImportCounts n = lines(bin, fn_ext(13));
  // A line of 100,000 bytes, then a good line.
  std::string huge(100000, 'x');
  huge += "\nBAR.EXE      after the long line\n";
  ImportCounts m = lines(huge, fn_ext(13));
  EXPECT_EQ(m.lines, 100000 / 255 + 2);
  EXPECT_EQ(file(6).comment, "found in the noise");
  EXPECT_EQ(file(2).comment, "after the long line");
  for (int i = 0; i < ctx.cat.file_count; ++i) {
    if (i == 2 || i == 6) continue;
    EXPECT_EQ(file(i).comment, before[static_cast<size_t>(i)].comment) << i;
    EXPECT_EQ(file(i).category, before[static_cast<size_t>(i)].category) << i;
  }
  EXPECT_GT(n.lines, 2);
  // No such file: the message, and the name is asked again.
  EXPECT_EQ(run("A:\\NOFILE.TXT\r \r"), 0);
  EXPECT_NE(h.dev.out.find("Can't open A:\\NOFILE.TXT"), std::string::npos) << h.dev.out;
}

TEST_F(ImportTest, EmptyCatalogueAndEscape) {
  EXPECT_EQ(run("\x1b"), 1);  // Escape at the name
  ctx.cat.file_count = 0;
  EXPECT_EQ(dvimport(ctx), 1);
  EXPECT_NE(h.dev.out.find("No files in database"), std::string::npos);
}

}  // namespace
}  // namespace dv
