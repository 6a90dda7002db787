// File selection: the pattern helpers, every option and rejection form on
// one catalogue, the option menu and its messages, the previous subset.
#include "console/keyboard_state.h"
#include "console/screen.h"
#include "tests/select/fixture.h"

namespace dv::test {
namespace {

// Checks file selection from its pattern helpers up to the full command. The Wildcard tests call
// the matchers directly. The Selection tests share one catalogue of 18 entries, put option numbers
// into ctx.sel.options or type them at the menu, queue the answers and call select_files, whose
// second argument true skips the menu. The result is the list of file indices in
// ctx.cat.selection, and ctx.prog.previous_subset says whether a later selection may start from
// it.
TEST(Wildcard, Matches) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"ABC", "ABC", true},
      {"ABC", "ABCD", false},
      {"ABC", "AB", false},
      {"ABC", "abc", true},  // the text is folded, the pattern is upper case
      {"abc", "abc", false},
      {"ABC*", "ABCDEF", true},
      {"ABC*", "AB", false},
      {"A*C", "AXYZ", true},  // whatever follows the first * is ignored
      {"*BC", "XXBCYY", true},
      {"*BC", "XXB", false},
      {"*BC", "", false},
      {"*", "", true},
      {"*", "ANY", true},
      {"*?X", "A?X", true},  // rest is plain text
      {"*?X", "ABX", false},
      {"READ??", "READ", true},
      {"READ??", "README", true},
      {"READ??", "READMEX", false},
      {"?", "", true},
      {"", "", true},
      {"", "A", false},
      {"A?C", "AXC", true},
      {"A?C", "AC", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wild_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// any_spec is the yardstick: SpecTest, prepared once from a list of specs, has to give the same
// answer for each entry.
TEST(Wildcard, ReadyPatternsAnswerAsTheListDoes) {
  // Every pattern against every field, one spec at a time and all at once:
  // plain texts of each length, lower case on either side, stray bytes
  // after a terminator and fields that have none.
  const std::vector<std::string> names = {"*",    "",         "README",  "READ??",    "READ*",
                                          "*EAD", "F0123456", "F012345", "F01234567", "abc",
                                          "A",    "ÄBC",      "?"};
  const std::vector<std::string> exts = {"*",   "",   "TXT", "TX", "T",
                                         "T?T", "*X", "txt", "ID", "TXTX"};
  // Copies raw bytes without adding a terminator, so a name that fills its field has none. The
  // tail goes one place behind the terminator: for "READ" byte 4 stays zero and byte 5 becomes Z,
  // which a matcher that reads past the end would notice.
  auto entry = [](std::string_view name, std::string_view ext, char tail) {
    FileEntry e;
    std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
    std::memcpy(e.ext, ext.data(), std::min(ext.size(), sizeof e.ext));
    if (name.size() + 1 < sizeof e.name) e.name[name.size() + 1] = tail;
    if (ext.size() + 1 < sizeof e.ext) e.ext[ext.size() + 1] = tail;
    return e;
  };
  std::vector<FileEntry> entries;
  // Ten names, eight extensions and two tails make 160 entries. The byte 0xC4 is negative where
  // char is signed, which matters to code that compares or folds characters.
  for (const char* n :
       {"README", "readme", "READ", "READMEX", "F0123456", "F012345", "F01234567", "", "ABC", "A"})
    for (const char* x : {"TXT", "txt", "TX", "T", "", "ID", "TXTX", "T\xc4T"})
      for (char tail : {'\0', 'Z'}) entries.push_back(entry(n, x, tail));
  std::vector<FileSpec> all;
  for (const std::string& n : names)
    for (const std::string& x : exts) {
      // One spec at a time, so that a failure names the spec and the entry that disagree.
      const std::vector<FileSpec> one = {{n, x}};
      const SpecTest ready(one);
      for (const FileEntry& e : entries)
        ASSERT_EQ(ready.any(e), any_spec(one, e))
            << n << "." << x << " / " << std::string_view(e.name, 9) << "."
            << std::string_view(e.ext, 4);
      all.push_back({n, x});
    }
  // The first spec added was *.*, which matches each entry and would hide any mistake in the
  // others.
  all.erase(all.begin());  // without *.*
  const SpecTest ready(all);
  for (const FileEntry& e : entries) EXPECT_EQ(ready.any(e), any_spec(all, e));
}

// The first run of digits counts, so A7B8 gives 7. A name without digits gives 0, and a number too
// large for an int stops at the largest one, 2147483647.
TEST(Wildcard, DiskNumber) {
  EXPECT_EQ(disk_number("DISK 12    "), 12);
  EXPECT_EQ(disk_number("NODIGITS   "), 0);
  EXPECT_EQ(disk_number("A7B8"), 7);
  EXPECT_EQ(disk_number("99999999999"), 0x7FFFFFFF);
}

// A catalogue with something for every option.
struct Selection : SelectTest {
  // The order of these calls fixes the file indices that later tests use: 0 to 11 are on ABC, 12
  // to 14 on ABCD, 15 on XBC, 16 and 17 on DISK 12. Adding an entry shifts the indices behind it
  // and changes the expected counts.
  Selection() {
    int abc = disk("ABC");
    int src = subdir("\\SRC", abc);
    id_entry(abc, 0, "the first disk");
    file(abc, 0, {"README", "", 100, date(1990, 1, 1), 0, "read me first", ""});
    file(abc, 0, {"READM", "", 5, date(1991, 1, 1)});
    file(abc, 0, {"READ", "", 0, date(1999, 12, 31)});
    file(abc, 0, {"README", "TXT", 7, date(2000, 1, 1)});
    file(abc, 0, {"OLD", "BAK", 9, date(2000, 1, 2), 0, "", "junk"});
    int zip = file(abc, src, {"PKG", "ZIP", 300, date(2001, 1, 1)});
    // For a member the dir field holds the index of its archive, here 6, and not a subdirectory.
    // Selecting by \SRC therefore has to go through the archive.
    member(zip, {"A", "TXT", 20, date(2001, 1, 1), 0, "member comment", ""});
    member(zip, {"b", "c", 30, date(2001, 1, 1)});
    file(abc, src, {"PIC", "GIF", 50, date(2002, 1, 1), 0, "", "640x480x256"});
    file(abc, src, {"TOOL", "ARJ", 60, date(2002, 1, 1)});
    file(abc, 0, {"COMMAND", "COM", 70, date(2002, 1, 1)});
    int abcd = disk("ABCD");
    id_entry(abcd, 0);
    file(abcd, 0, {"DATA", "DAT", 0, date(2003, 1, 1), 0, "", "misc"});
    // Larger than a signed 32-bit number can hold, so a signed comparison of sizes would take it
    // for negative.
    file(abcd, 0, {"BIG", "DAT", 4000000000u, date(2003, 1, 1)});
    int xbc = disk("XBC");
    file(xbc, 0, {"NOTE", "TXT", 10, date(2004, 1, 1), 0, "foo bar", ""});
    int d12 = disk("DISK 12");
    file(d12, 0, {"M", "TXT", 1, date(2005, 1, 1)});
    file(d12, 0, {"ZED", "TXT", 2, date(2005, 1, 1)});
  }
};

// One row of the table. A negative option is the rejection form of the same number, and the
// expected files stand in table order.
struct SelectCase {
  const char* name;
  std::vector<int> options;
  const char* answers;  // typed at the prompts, in list order
  Strings expected;
};

TEST_F(Selection, OptionsTable) {
  const Strings all_named = {"README.", "READM.",   "READ.",       "README.TXT",
                             "OLD.BAK", "PKG.ZIP",  "A.TXT",       "b.c",
                             "PIC.GIF", "TOOL.ARJ", "COMMAND.COM", "DATA.DAT",
                             "BIG.DAT", "NOTE.TXT", "M.TXT",       "ZED.TXT"};
  Strings all = all_named;
  all.insert(all.begin(), ".ID");
  // Position 12 counts the .ID just put in front: it and the eleven named entries of ABC fill
  // places 0 to 11.
  all.insert(all.begin() + 12, ".ID");
  // A file has to pass the options one after another. Option 17 is the exception: a hit keeps the
  // file at once, so 17 before 3 lets NOTE.TXT through from disk XBC, while 3 before 17 has
  // already dropped it. Starting names compare by character code, which puts "b" after "M". The
  // .ID entries have date 0 and size 0, so they pass a range without a lower limit. The default
  // size range ends at 10000000, which leaves out BIG.DAT.
  const SelectCase cases[] = {
      {"no option keeps everything", {0}, "", all},
      {"spec *.BAK", {1}, "*.BAK\r\r", {"OLD.BAK"}},
      {"spec READ?? has no extension", {1}, "READ??\r\r", {"README.", "READM.", "READ."}},
      {"two specs; M alone has no extension", {1}, "M\rZED.*\rM.*\r\r", {"M.TXT", "ZED.TXT"}},
      {"rejection specs",
       {-1},
       "*.TXT\r*.\r\r",
       {".ID", "OLD.BAK", "PKG.ZIP", "b.c", "PIC.GIF", "TOOL.ARJ", "COMMAND.COM", ".ID", "DATA.DAT",
        "BIG.DAT"}},
      {"subdirectory, members by their archive",
       {2},
       "\\SRC\r",
       {"PKG.ZIP", "A.TXT", "b.c", "PIC.GIF", "TOOL.ARJ"}},
      {"disk ABC is exactly ABC",
       {3},
       "ABC\r",
       {".ID", "README.", "READM.", "READ.", "README.TXT", "OLD.BAK", "PKG.ZIP", "A.TXT", "b.c",
        "PIC.GIF", "TOOL.ARJ", "COMMAND.COM"}},
      {"disk ABC* ", {3, 1}, "ABC*\r*.DAT\r\r", {"DATA.DAT", "BIG.DAT"}},
      {"disk *BC contains BC", {3, 1}, "*BC\r*.TXT\r\r", {"README.TXT", "A.TXT", "NOTE.TXT"}},
      {"disk rejection", {-3, 14}, "ABC*\r", {"NOTE.TXT", "M.TXT", "ZED.TXT"}},
      {"names from M: lower case after upper",
       {4, 3},
       "M\rABC\r",
       {"README.", "READM.", "READ.", "README.TXT", "OLD.BAK", "PKG.ZIP", "b.c", "PIC.GIF",
        "TOOL.ARJ"}},
      {"names from M rejected",
       {-4, 14},
       "M\r",
       {".ID", "COMMAND.COM", ".ID", "DATA.DAT", "BIG.DAT"}},
      {"empty initial name: no restriction", {4, 3}, "\rXBC\r", {"NOTE.TXT"}},
      {"extensions from T",
       {5},
       "T\r",
       {"README.TXT", "PKG.ZIP", "A.TXT", "b.c", "NOTE.TXT", "M.TXT", "ZED.TXT"}},
      {"subdirs from \\S", {6, -5}, "\\S\rT\r", {"PIC.GIF", "TOOL.ARJ"}},
      {"disks from X", {7}, "X\r", {"NOTE.TXT"}},
      {"disks from X rejected", {-7, 3}, "X\rDISK 12\r", {"M.TXT", "ZED.TXT"}},
      {"disks from A rejected", {-7}, "A\r", {}},
      {"disks numerically from 12", {8}, "12\r", {"M.TXT", "ZED.TXT"}},
      {"disks numerically from 1 rejected", {-8, 3}, "1\rXBC\r", {"NOTE.TXT"}},
      {"comment *", {9}, "*\r", {".ID", "README.", "A.TXT", "NOTE.TXT"}},
      {"comment substring", {9}, "*BAR\r", {"NOTE.TXT"}},
      {"comment empty keeps the uncommented", {9, 3}, "\rABCD\r", {".ID", "DATA.DAT", "BIG.DAT"}},
      {"comment rejected",
       {-9, 3},
       "*\rABC\r",
       {"READM.", "READ.", "README.TXT", "OLD.BAK", "PKG.ZIP", "b.c", "PIC.GIF", "TOOL.ARJ",
        "COMMAND.COM"}},
      {"category prefix, folded text", {10}, "MI*\r", {"DATA.DAT"}},
      {"category rejected",
       {-10, 14, 3},
       "*\rABC\r",
       {".ID", "README.", "READM.", "READ.", "README.TXT", "PKG.ZIP", "TOOL.ARJ", "COMMAND.COM"}},
      {"dates, both ends in", {11}, "1/1/90\r12/31/99\r", {"README.", "READM.", "READ."}},
      {"dates 1/1/00 is the year 2000",
       {11},
       "\r1/1/00\r",
       {".ID", "README.", "READM.", "READ.", "README.TXT", ".ID"}},
      {"dates without limits", {11, 3}, "\r\rXBC\r", {"NOTE.TXT"}},
      {"sizes up to 0", {12}, "\r0\r", {".ID", "READ.", ".ID", "DATA.DAT"}},
      {"sizes, largest values", {12}, "3000000000\r4294967295\r", {"BIG.DAT"}},
      {"sizes, defaults", {12, 3}, "\r\rABCD\r", {".ID", "DATA.DAT"}},
      {"exceptions excluded",
       {13, 3},
       "ABC\r",
       {".ID", "README.", "READM.", "READ.", "README.TXT", "OLD.BAK", "PKG.ZIP", "A.TXT", "b.c",
        "PIC.GIF", "TOOL.ARJ"}},
      {"members excluded", {14, 6}, "\\\r", {"PKG.ZIP", "PIC.GIF", "TOOL.ARJ"}},
      {"archives and members, not A??", {15}, "", {"PKG.ZIP", "A.TXT", "b.c", "PIC.GIF"}},
      {"by archive name", {16}, "PKG.ZIP\r", {"PKG.ZIP", "A.TXT", "b.c"}},
      {"by archive name with wildcards", {16}, "P*\r", {"PKG.ZIP", "A.TXT", "b.c", "PIC.GIF"}},
      {"universal in name, ext, comment, category",
       {17},
       "DAT\rBAR\r480\r\r",
       {"PIC.GIF", "DATA.DAT", "BIG.DAT", "NOTE.TXT"}},
      {"universal NAME.EXT matches nothing", {17, 3}, "OLD.BAK\r\rABC\r", {}},
      {"17 then 3: a hit is kept on any disk", {17, 3}, "FOO\r\rABC\r", {"NOTE.TXT"}},
      {"3 then 17: the disk test first", {3, 17}, "ABC\rFOO\r\r", {}},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.sel.options = c.options;
    // Option 1 keeps its specs from one call to the next, so without clearing them a row would
    // start with those of the row before.
    ctx.sel.specs.clear();
    ctx.sel.reject_specs.clear();
    h.dev.input.clear();
    h.dev.type(c.answers);
    // An empty result shows a message and waits. The key is queued only then, because the check
    // for left-over keys below would fail on an unused one.
    if (c.expected.empty()) h.dev.type(" ");  // the key for "No files match"
    int r = select_files(ctx, true);
    EXPECT_EQ(r, c.expected.empty() ? 1 : 0);
    EXPECT_EQ(selected(), c.expected);
    // Keys left over mean that fewer prompts appeared than the row has answers for.
    EXPECT_TRUE(h.dev.input.empty()) << "keys left: " << h.dev.input.size();
  }
}

// In the options table the same comment pattern also keeps the .ID entry of ABC, whose comment is
// "the first disk". In this mode it is dropped for its missing name.
TEST_F(Selection, AnalysisDropsEntriesWithoutName) {
  reset_selection_mode(ctx, true);
  ctx.sel.options = {9};
  h.dev.type("*\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_EQ(selected(), (Strings{"README.", "A.TXT", "NOTE.TXT"}));
}

TEST_F(Selection, PromptsInListOrder) {
  ctx.sel.options = {12, -3, 8, 2, -9};
  // Two Returns accept the size defaults, then come the disk, the number, the directory and the
  // comment. The last blank serves the wait after an empty result; what was selected is not
  // checked here.
  h.dev.type("\r\rX\r1\r\\\r\r ");
  select_files(ctx, true);
  const char* prompts[] = {"Enter minimum file size: 0",
                           "Enter maximum file size: 10000000",
                           "Enter disk rejection name: ",
                           "Enter initial disk number: ",
                           "Enter subdirectory name (with leading \\): ",
                           "Enter comment to reject (* matches any, return matches none): "};
  size_t at = 0;
  for (const char* p : prompts) {
    // Each search starts at the previous hit, so a prompt that appears out of order is not found.
    size_t found = out().find(p, at);
    ASSERT_NE(found, std::string::npos) << p;
    at = found;
  }
}

TEST_F(Selection, EscapeOrEmptyNumberEndsAndKeepsTheList) {
  // A full list and a set flag make any early change visible: a command that ends at a prompt must
  // leave both as they were.
  select_all();
  ctx.prog.previous_subset = true;
  const struct {
    std::vector<int> options;
    std::vector<int> keys;
  } cases[] = {
      {{3}, {27}},  {{8}, {'\r'}},     {{-8}, {'X', '\r'}}, {{16}, {'\r'}},
      {{11}, {27}}, {{12}, {'5', 27}}, {{17}, {27}},        {{1}, {27}},
  };
  for (const auto& c : cases) {
    ctx.sel.options = c.options;
    h.dev.input.clear();
    for (int k : c.keys) h.dev.keys({k});
    EXPECT_EQ(select_files(ctx, true), 1) << c.options[0];
    EXPECT_EQ(ctx.cat.selection_count, ctx.cat.file_count);
    EXPECT_TRUE(ctx.prog.previous_subset);
  }
}

TEST_F(Selection, OptionOneKeepsItsListAndAsksAgainWhileEmpty) {
  ctx.sel.options = {1};
  // The first Return leaves the spec list empty, so the heading is shown a second time. Then one
  // spec is entered, and the empty line after it closes the list.
  h.dev.type("\r*.ZIP\r\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_EQ(selected(), (Strings{"PKG.ZIP"}));
  EXPECT_EQ(ctx.sel.specs.size(), 1u);
  size_t first = out().find("Enter file selection specs (one per line):\n");
  EXPECT_NE(out().find("Enter file selection specs (one per line):\n", first + 1),
            std::string::npos);
  // The editor is offered the kept list: TAB shows it, F10 takes it.
  h.dev.keys({kKeyTab, kKeyF10});
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_EQ(selected(), (Strings{"PKG.ZIP"}));
  EXPECT_TRUE(h.dev.input.empty());
}

TEST_F(Selection, MenuText) {
  const std::string base =
      "Available selection options (-1 through -10 are rejection options):\n"
      "   (-)1 - file names and extensions  (-)10 - category\n"
      "   (-)2 - subdirectory name             11 - date range\n"
      "   (-)3 - disk name                     12 - size range\n"
      "   (-)4 - files starting from           13 - exclude configured exceptions\n"
      "   (-)5 - extensions starting from      14 - exclude archive file members\n"
      "   (-)6 - subdirs starting from         15 - only archive files and members\n"
      "   (-)7 - disks starting from           16 - archives/members by archive name\n"
      "   (-)8 - disks numerically from        17 - name, comment or category\n"
      "   (-)9 - comment";
  EXPECT_EQ(selection_menu_text(false), base + "\n");
  // The line for option 18 is there only when a previous subset exists to select from.
  EXPECT_EQ(selection_menu_text(true),
            base + "                       18 - select from previous subset\n");

  // The editor opens with this text already in it, so the first Return accepts option 3 and XBC
  // answers its prompt.
  ctx.set.default_selection = "3";
  h.dev.type("\rXBC\r");
  ASSERT_EQ(select_files(ctx, false), 0) << "the editor starts with the default list";
  EXPECT_TRUE(shown(selection_menu_text(false)));
  EXPECT_TRUE(shown("\nEnter/edit list of desired options (none for all files) or ESC:\n"));
  EXPECT_EQ(selected(), (Strings{"NOTE.TXT"}));
  EXPECT_TRUE(shown("1 files match selection criteria\n"));

  // Escape in the option editor ends the command before anything is selected, so the list of the
  // run before has to survive.
  h.dev.keys({27});
  EXPECT_EQ(select_files(ctx, false), 1);
  EXPECT_TRUE(shown("*** Command aborted ***"));
  EXPECT_EQ(selected(), (Strings{"NOTE.TXT"})) << "the list stays";
}

TEST_F(Selection, ListMessagesShowTheMenuAgain) {
  std::string many;
  // 31 entries, one above the limit. The zeros are duplicates as well, yet the message is about
  // their number.
  for (int i = 0; i < 31; ++i) many += "0,";
  const struct {
    std::string typed;
    const char* message;
  } cases[] = {
      {"3,X1", "Error, bad selection option X1\n"},
      {"-", "Error, bad selection option -\n"},
      {many, "Too many selection options\n"},
      {"19", "Illegal selection option 19\n"},
      {"-11", "Illegal selection option -11\n"},
      {"18", "Illegal selection option 18\n"},
      {"14,14", "Duplicate selection option 14\n"},
      {"99999999999", "Illegal selection option 2147483647\n"},
  };
  // After a refused list the command does not end but asks again, so each round needs an Escape to
  // get out, and that gives the result 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    h.dev.out.clear();
    h.dev.input.clear();
    h.dev.type(c.typed + "\r");
    h.dev.keys({27});
    EXPECT_EQ(select_files(ctx, false), 1);
    // The menu is searched for from the message onwards, so the one shown at the start does not
    // count.
    size_t msg = out().find(c.message);
    ASSERT_NE(msg, std::string::npos);
    EXPECT_NE(out().find("Available selection options", msg), std::string::npos)
        << "the menu again";
    EXPECT_NE(out().find('\a'), std::string::npos);
  }
  // On the screen the message stays above the menu shown again.
  ctx.con.scr.method = kMethodVga;
  h.dev.type("19\r");
  h.dev.keys({27});
  EXPECT_EQ(select_files(ctx, false), 1);
  // -1 stands for not found. Rows are counted from the top, so the menu must have the larger
  // number.
  int message_row = -1, menu_row = -1;
  for (int r = 0; r < 25; ++r) {
    if (h.row(r).find("Illegal selection option 19") != std::string::npos) message_row = r;
    if (h.row(r).find("Available selection options") != std::string::npos) menu_row = r;
  }
  EXPECT_GE(message_row, 0);
  EXPECT_GT(menu_row, message_row);
  // Back to the output that out() collects, which the checks below read.
  ctx.con.scr.method = kMethodDos;

  // 30 options are allowed.
  std::string thirty = "0";
  // One zero before the loop and 29 from it make exactly 30, so the count is accepted and the list
  // fails only for its repeated option.
  for (int i = 1; i < 30; ++i) thirty += " 0";
  h.dev.out.clear();
  h.dev.type(thirty + "\r");
  h.dev.keys({27});
  EXPECT_EQ(select_files(ctx, false), 1) << "0 given twice";
  EXPECT_TRUE(shown("Duplicate selection option 0\n"));
  EXPECT_FALSE(shown("Too many"));
}

// Without the menu there is nobody to correct the list, so a bad one ends the call with its
// message instead of asking again.
TEST_F(Selection, NonInteractiveBadListReturns) {
  ctx.sel.options = {18};
  EXPECT_EQ(select_files(ctx, true), 1);
  EXPECT_TRUE(shown("Illegal selection option 18\n"));
  // File selection refuses a repeated option, whereas disk selection accepts 3,3 and lets the last
  // answer count.
  ctx.sel.options = {3, 3};
  h.dev.type("ABC\r");
  EXPECT_EQ(select_files(ctx, true), 1);
  EXPECT_TRUE(shown("Duplicate selection option 3\n"));
}

TEST_F(Selection, PreviousSubsetNarrowsInItsOrder) {
  // A previous subset in an order of its own.
  const int order[] = {17, 15, 1, 14, 3};
  // The entries are ZED.TXT, NOTE.TXT, README, BIG.DAT and READ. Rejecting ABCD removes only
  // BIG.DAT, and the other four must keep this order and not fall back to table order.
  for (int i = 0; i < 5; ++i) ctx.cat.selection[i] = static_cast<uint32_t>(order[i]);
  ctx.cat.selection_count = 5;
  ctx.prog.previous_subset = true;
  ctx.sel.options = {18, -3};
  h.dev.type("ABCD\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_TRUE(shown("Selection starting from previous subset\n"));
  EXPECT_EQ(selected(), (Strings{"ZED.TXT", "NOTE.TXT", "README.", "READ."}));

  // Nothing left: the subset is forgotten.
  ctx.sel.options = {18, 3};
  // No disk is called NONE. The blank answers the wait after the message.
  h.dev.type("NONE\r ");
  EXPECT_EQ(select_files(ctx, true), 1);
  EXPECT_TRUE(shown("No files match selection criteria")) << out();
  // An empty result clears the list and the flag, unlike Escape at a prompt, which leaves both
  // alone.
  EXPECT_FALSE(ctx.prog.previous_subset);
  EXPECT_EQ(ctx.cat.selection_count, 0);
}

TEST_F(Selection, BackupCheckModeLimitsOptionTwo) {
  // Disk 0 is ABC. For it option 2 keeps only what lies in \SRC, while the files of the other
  // disks pass untouched, because copies may lie in any directory there. Option 14 takes out the
  // two archive members.
  ctx.sel.checked_disk = 0;
  ctx.sel.options = {2, 14};
  h.dev.type("\\SRC\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_TRUE(
      shown("Subdirectory selection will only be applied to disk being checked for backups\n"));
  EXPECT_EQ(selected(), (Strings{"PKG.ZIP", "PIC.GIF", "TOOL.ARJ", ".ID", "DATA.DAT", "BIG.DAT",
                                 "NOTE.TXT", "M.TXT", "ZED.TXT"}));
  // The rejection form applies on every disk.
  ctx.sel.options = {-2};
  h.dev.out.clear();
  h.dev.type("\\SRC\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_FALSE(shown("Subdirectory selection will only"));
  // The five rejected are PKG.ZIP, its two members, PIC.GIF and TOOL.ARJ, which leaves 13 of 18.
  EXPECT_EQ(ctx.cat.selection_count, ctx.cat.file_count - 5);
}

TEST_F(Selection, LongAnswersEveryWildcardAndLargestNumbers) {
  const struct {
    std::vector<int> options;
    std::string typed;
    // A kept value of 0 means that the selection ran and found nothing, which empties the list; -1
    // means that the old list must still be there in full.
    int result, kept;  // kept: -1 when the command ended before selecting
  } cases[] = {
      // After a leading '*' the rest is plain text: 78 stars are in no comment.
      {{9}, std::string(79, '*') + "\r", 1, 0},
      // '?' also matches the end, so every category matches and is rejected.
      {{-10}, std::string(79, '?') + "\r", 0, 15},
      {{2}, std::string(60, '?') + "\r", 0, 18},
      {{3}, "*?*?*?*?*?*\r", 1, 0},
      {{1}, "*?.*?\r?*?*?*?*.???\r\r", 0, 18},
      {{1}, "?*?*?*?*?*?.???\r\r", 0, 3},  // the field takes 12: "?*?*?*?*?*?." has no extension
      {{17}, "*?*?*?*?*?*?\r" + std::string(12, '%') + "\r\r", 1, 0},
      {{16}, "????????????\r", 0, 3},  // no '.' and no '*': names without extension
      {{8}, "99999999999\r", 1, -1},
      {{-8}, "-99999999999\r", 1, -1},
      {{12}, "-1\r99999999999999\r", 1, 0},  // both ends 4294967295
      {{11}, "99/99/99\r0/0/0\r", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Filled again for each case, since a case that finds nothing leaves the list empty and the
    // next one may have to show that it was kept.
    select_all();
    ctx.sel.options = c.options;
    h.dev.input.clear();
    h.dev.type(c.typed);
    h.dev.type(" ");  // for "No files match"
    EXPECT_EQ(select_files(ctx, true), c.result);
    EXPECT_EQ(ctx.cat.selection_count, c.kept < 0 ? ctx.cat.file_count : c.kept);
  }
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// The selection holds indices into the file table, so it is valid only as long as the table stays
// as it is.
TEST_F(Selection, RemovingADiskForgetsTheSubset) {
  ctx.sel.options = {3};
  h.dev.type("XBC\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  // NOTE.TXT was selected as index 15, and the twelve entries of ABC stand before it. Once they
  // are gone that index no longer leads to NOTE.TXT, so the list has to be dropped.
  ASSERT_EQ(remove_disk(ctx, "ABC", "deleted", 0), 0);
  EXPECT_FALSE(ctx.prog.previous_subset) << "the indices name other files now";
  EXPECT_EQ(ctx.cat.selection_count, 0);
  // With the flag cleared option 18 is refused, so a stale list cannot become the start of a new
  // selection.
  ctx.sel.options = {18};
  EXPECT_EQ(select_files(ctx, true), 1);
  EXPECT_TRUE(shown("Illegal selection option 18\n"));
}

}  // namespace
}  // namespace dv::test
