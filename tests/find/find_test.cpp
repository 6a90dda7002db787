// The find listings on a small catalogue: text search over names,
// extensions, comments and categories separately, quick find with members,
// nothing found, Escape, and the found files kept as the previous subset.
#include "find/find.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "report/listing.h"
#include "select/select.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_tables(ctx, 40, 10, 4);
    set_disk_name(ctx.cat.disks[0], "WORK");
    ctx.cat.disk_count = 1;
    using test::add_file;
    add_file(ctx, "CHANGE", "LOG", 10, 0, 0, 0, 0);
    add_file(ctx, "LOGO", "PCX", 10, 0, 0, 0, 0);
    add_file(ctx, "NOTES", "TXT", 10, 0, 0, 0, 0, "from my bLog");
    add_file(ctx, "TOOL", "EXE", 10, 0, 0, 0, 0, "", "Logs");
    add_file(ctx, "PKG", "ZIP", 10, 0, 0, 0, 0);
    add_file(ctx, "SETUP", "EXE", 10, 0, 0, test::kMemberWord, 4);
    add_file(ctx, "PLAIN", "DOC", 10, 0, 0, 0, 0, "see x.log");
    ctx.con.scr.method = kMethodVga;
    ctx.prog.db_file_name = "C:\\DIRVAULT.DIR";
  }
  std::string found() const {
    std::string s;
    for (int i = 0; i < ctx.cat.selection_count; ++i) {
      const FileEntry& e = ctx.cat.files[ctx.cat.selection[static_cast<size_t>(i)]];
      s += std::string(e.name) + "." + e.ext + " ";
    }
    return s;
  }
  std::string screen() const {
    std::string s;
    for (const auto& r : h.screen()) s += r + "\n";
    return s;
  }

  test::Harness h;
  Context& ctx = *h.ctx;
};

TEST_F(FindTest, TextSearchLooksAtEachFieldApart) {
  struct Case {
    const char* keys;
    const char* found;
  };
  const Case cases[] = {
      {"log\r\r", "CHANGE.LOG LOGO.PCX NOTES.TXT TOOL.EXE PLAIN.DOC "},
      {".log\r\r", "PLAIN.DOC "},  // a point can only match inside a comment or category
      {"GO.P\r\r", ""},
      {"pcx\rzip\r\r", "LOGO.PCX PKG.ZIP "},
  };
  ctx.sel.sort.keys[0] = {3, 1};  // a key of the last listing must not reorder these
  ctx.sel.sort.count = 1;
  for (const Case& c : cases) {
    h.dev.type(c.keys);
    h.dev.type("q");
    const int rc = find_files(ctx, kListTextSearch);
    if (*c.found) {
      EXPECT_EQ(rc, 0) << c.keys;
      EXPECT_EQ(found(), c.found) << c.keys;
      EXPECT_TRUE(ctx.prog.previous_subset);
    } else {
      EXPECT_EQ(rc, 1) << c.keys;
      EXPECT_NE(screen().find("No files match selection criteria"), std::string::npos);
    }
    EXPECT_TRUE(h.dev.input.empty()) << c.keys;
    h.dev.input.clear();
  }
  // Lower case is upper-cased as it is typed.
  h.dev.type("log\r\rq");
  ASSERT_EQ(find_files(ctx, kListTextSearch), 0);
  EXPECT_EQ(ctx.sel.values[17 + 10].strings, std::vector<std::string>{"*LOG"});
}

TEST_F(FindTest, QuickFindListsMembersOnTheScreen) {
  h.dev.type("*.EXE\r\r");
  h.dev.type("q");
  ASSERT_EQ(find_files(ctx, kListQuickFind), 0);
  EXPECT_EQ(found(), "TOOL.EXE SETUP.EXE ");
  const std::string s = screen();
  EXPECT_NE(s.find("DIRVAULT.DIR File Listing"), std::string::npos) << s;
  EXPECT_NE(s.find("TOOL     EXE"), std::string::npos) << s;
  EXPECT_NE(s.find("SETUP    EXE"), std::string::npos) << s;
  EXPECT_EQ(h.dev.out.find("Output to"), std::string::npos) << "no destination question";

  // Narrowing by the previous subset.
  ctx.sel.options = {18, 14};
  h.dev.type("\r");
  ASSERT_EQ(select_files(ctx, true), 0);
  EXPECT_EQ(found(), "TOOL.EXE ");
}

TEST_F(FindTest, EscapeAndEmptyCatalogue) {
  h.dev.type("\x1b");
  EXPECT_EQ(find_files(ctx, kListTextSearch), 1);
  h.dev.type("\x1b");
  EXPECT_EQ(find_files(ctx, kListFind), 1);
  EXPECT_TRUE(h.dev.input.empty());
  // Find a file: the option menu and its list.
  h.dev.type("1\r*.PCX\r\rq");
  EXPECT_EQ(find_files(ctx, kListFind), 0);
  EXPECT_EQ(found(), "LOGO.PCX ");
  ctx.cat.file_count = 0;
  EXPECT_EQ(find_files(ctx, kListQuickFind), 1);
  EXPECT_NE(screen().find("No files in database"), std::string::npos);
}

}  // namespace
}  // namespace dv
