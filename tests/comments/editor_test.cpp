// The comment editor on small catalogues through the fake console: typing
// and saving on files, .ID entries and members, the copy buffers and the
// function keys, macros into the category, the configured length, texts
// at their greatest length with code-page-437 bytes saved and loaded back
// exactly, the new file pattern at the end, and auto-comment right
// after indexing a disk.
#include <gtest/gtest.h>

#include "comments/comments.h"
#include "console/keyboard.h"
#include "core/database.h"
#include "indexing/indexing.h"
#include "menus/menu.h"
#include "tests/indexing/fixture.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_catalogue(ctx);  // 8 entries on WORK1 and BACKUP
    ctx.con.scr.method = kMethodVga;
    ctx.con.kbd.ibm_fkeys = 0;
    ctx.set.max_comment_len = 80;
    for (auto& f : ctx.cat.files) f.comment.clear(), f.category.clear();
    select({1, 0, 3, 4});  // README.TXT, the disk's .ID, a member, a subdirectory's .ID
  }
  void select(std::initializer_list<int> entries) {
    ctx.cat.selection_count = 0;
    for (int i : entries) ctx.cat.selection[ctx.cat.selection_count++] = static_cast<uint16_t>(i);
  }
  std::string row(int r) const {
    std::string s = h.row(r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  const FileEntry& file(int i) const { return ctx.cat.files[static_cast<size_t>(i)]; }
  void type(std::string_view text) { h.dev.type(text); }
  void keys(std::initializer_list<int> k) { h.dev.keys(k); }
  bool shown(std::string_view text) const { return h.on_screen(text); }

  test::Harness h;
  Context& ctx = *h.ctx;
};

TEST_F(EditorTest, TypingSavingAndTheCopyBuffers) {
  // README: comment, Enter, category, F5. The .ID: F1 takes the copy (it has
  // none), F2 too, F5. The member: F3 with its own texts absent gives the
  // buffers again; then F10 leaves.
  type("Read me\rDOCS");
  keys({kKeyF5, kKeyF1, kKeyF2, kKeyF5});
  // Before F10, the screen of the member.
  keys({kKeyF10});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_EQ(file(1).comment, "Read me");
  EXPECT_EQ(file(1).category, "DOCS");
  EXPECT_EQ(file(0).comment, "Read me");
  EXPECT_EQ(file(0).category, "DOCS");
  EXPECT_TRUE(ctx.cat.unsaved);
  EXPECT_EQ(row(0), std::string(31, ' ') + "Add comments menu");
  EXPECT_EQ(row(2), "Disk id: WORK1       File name:   NOTES.DOC  [ARCHIVE.ZIP]");
  EXPECT_EQ(row(3), "Subdirectory:  \\DOCS");
  EXPECT_EQ(row(5), "Copy buffer: Read me");
  EXPECT_EQ(row(6), "             DOCS");
  EXPECT_EQ(row(14).substr(0, 17), "F1 - copy comment");
  EXPECT_NE(row(24).find(" Searching  forward "), std::string::npos);
  EXPECT_NE(row(24).find("INSERT OFF"), std::string::npos);
}

TEST_F(EditorTest, IdEntryShowsAsDotIdAndEditsItsDisk) {
  select({0});
  type("Main disk");
  keys({kKeyF5});
  keys({' '});  // acknowledges "No more files match specification"
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(0).comment, "Main disk");
  EXPECT_NE(row(2).find("File name:   .ID"), std::string::npos) << row(2);
  EXPECT_TRUE(h.dev.input.empty());
}

TEST_F(EditorTest, KeysThatChangeNothingOrWalk) {
  ctx.cat.files[1].comment = "old";
  ctx.cat.files[1].category = "KEEP";
  ctx.cat.unsaved = false;
  // F5 with both fields empty changes nothing and goes on; F8 turns back
  // and F4 returns to README; F1 on an entry with a comment gives that
  // comment to edit; F5 saves, and before the first entry the list ends.
  keys({kKeyF5, kKeyF8, kKeyF4, kKeyF1});
  type("er");
  keys({kKeyF5, ' '});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(1).comment, "older");
  EXPECT_EQ(file(1).category, "KEEP");
  EXPECT_EQ(file(0).comment, "");
  EXPECT_NE(row(24).find("No more files match specification"), std::string::npos);
  EXPECT_TRUE(h.dev.input.empty());

  // F8 then F4 on the first entry ends the list at once.
  keys({kKeyF8, kKeyF4, ' '});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_TRUE(h.dev.input.empty());
}

TEST_F(EditorTest, DeleteViewAndUnknownKeys) {
  ctx.cat.files[3].comment = "Inside";
  ctx.cat.files[3].category = "MEMBER";
  ctx.cat.unsaved = false;
  select({3});
  // Escape only sounds the alarm; F6 and F7 delete; F9 on a member
  // answers on the last row; Shift-F1 shows the macros, Alt-F1 the keys.
  keys({kKeyEscape, kKeyF6, kKeyF7, kKeyF9, 'x', kKeyShiftF1});
  keys({kKeyAltF1, kKeyF10});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(3).comment, "");
  EXPECT_EQ(file(3).category, "");
  EXPECT_TRUE(ctx.cat.unsaved);
  EXPECT_EQ(row(8), "Current file:(deleted)");
  EXPECT_EQ(ctx.prog.comment_help, 0);
  EXPECT_EQ(row(14).substr(0, 17), "F1 - copy comment");
  EXPECT_TRUE(h.dev.input.empty());

  // The help mode stays for the next run.
  keys({kKeyShiftF1, kKeyF10});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(ctx.prog.comment_help, 1);
  EXPECT_EQ(row(14).substr(0, 2), "A ");
}

TEST_F(EditorTest, MacrosGoIntoTheCategory) {
  ctx.con.kbd.macros[6] = "GAMES";  // Alt-G
  select({1, 5});
  keys({alt_key('G'), kKeyF5});
  type("\rABC");
  keys({alt_key('G'), kKeyF5});
  keys({' '});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(1).category, "GAMES");
  EXPECT_EQ(file(5).category, "ABC, GAMES");
}

TEST_F(EditorTest, ConfiguredAndGreatestLengthsRoundTripExactly) {
  ctx.set.max_comment_len = 10;
  select({1});
  type("0123456789abc");
  keys({kKeyF5, ' '});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(1).comment, "0123456789");

  // The longest comment and category, with code-page-437 letters and box
  // characters, typed, saved and loaded back byte for byte.
  ctx.set.max_comment_len = 1023;
  std::string comment, category;
  for (int i = 0; i < 1023; ++i)
    comment += static_cast<char>(i % 7 == 0 ? 0x82 : i % 7 == 1 ? 0xE1 : 'a' + i % 26);
  for (int i = 0; i < 64; ++i) category += static_cast<char>(i % 2 ? 0x9A : 'Z');
  select({7});
  type(comment + "TOO LONG\r" + category + "MORE");
  keys({kKeyF5, ' '});
  ASSERT_EQ(addcom(ctx, kCommentList), 0);
  EXPECT_EQ(file(7).comment, comment);
  EXPECT_EQ(file(7).category, category);

  test::TempDir& c = h.mount_temp('C');
  ctx.prog.db_file_name = "C:\\DIRVAULT.DIR";
  type("\r");
  ASSERT_EQ(save_database(ctx), 0);
  const std::string bytes = c.read("DIRVAULT.DIR");
  EXPECT_NE(bytes.find(comment), std::string::npos);
  EXPECT_NE(bytes.find(category), std::string::npos);
  free_catalog(ctx);
  make_root_entry(ctx);
  ctx.prog.db_name_given = true;
  ASSERT_EQ(getdvx(ctx, 0), 0);
  EXPECT_EQ(file(7).comment, comment);
  EXPECT_EQ(file(7).category, category);
}

TEST_F(EditorTest, NewFilePatternAtTheEndOfTheList) {
  // The user selects by file names only: after the list the editor asks
  // for new patterns and goes on with them.
  type("1\r*.DOC\r\r");  // option list, patterns
  type("\r");            // sort keys as offered
  type("one");
  keys({kKeyF5});  // LETTER.DOC or NOTES.DOC first, as sorted
  type("two");
  keys({kKeyF5});
  type("README.TXT\r\r");  // the new pattern
  type("three");
  keys({kKeyF5, kKeyF5});  // both READMEs
  keys({kKeyEscape});      // no more: Escape at the pattern
  ASSERT_EQ(addcom(ctx, kCommentSelect), 0);
  EXPECT_TRUE(h.dev.input.empty());
  EXPECT_FALSE(file(3).comment.empty());
  EXPECT_FALSE(file(7).comment.empty());
  EXPECT_EQ(file(1).comment == "three" || file(5).comment == "three", true);
}

TEST_F(EditorTest, NoDisks) {
  ctx.cat.disk_count = 0;
  EXPECT_EQ(addcom(ctx, kCommentSelect), 1);
  EXPECT_TRUE(shown("No disks in database"));
}

struct AutoComment : test::IndexingTest {};

TEST_F(AutoComment, RightAfterIndexingADisk) {
  ctx.set.auto_comment = 1;
  ctx.set.make_id_entries = 1;
  ctx.set.max_comment_len = 64;
  ctx.con.scr.method = kMethodVga;
  ctx.con.kbd.ibm_fkeys = 1;  // F9 is "add comment and advance"
  install_command_hooks(ctx);
  label(a, "NEWDISK");
  a.write("ONE.TXT", "1");
  a.write("TWO.TXT", "2");
  // Space reads the disk; the editor opens on its .ID entry and the two
  // files: a comment for each, then the next-disk question ends the run.
  h.dev.keys({' '});
  h.dev.type("the disk");
  h.dev.keys({kKeyF9});
  h.dev.type("first");
  h.dev.keys({kKeyF9});
  h.dev.type("second");
  h.dev.keys({kKeyF9, ' ', 'q'});
  EXPECT_EQ(diskadd(ctx, kPassIndex), 0);
  EXPECT_TRUE(h.dev.input.empty());
  ASSERT_EQ(ctx.cat.file_count, 3);
  EXPECT_EQ(ctx.cat.files[0].comment, "the disk");
  EXPECT_EQ(ctx.cat.files[1].comment, "first");
  EXPECT_EQ(ctx.cat.files[2].comment, "second");
}

}  // namespace
}  // namespace dv
