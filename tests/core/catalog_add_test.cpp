// Adding entries: every operation refuses a table without a work slot (the
// alert, the abort flag, nothing written past the table), names are split
// and cleaned one way for files and members alike.
#include "core/catalog_add.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/core/shown.h"
#include "tests/support/disk_word.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::shown;

// Each case starts a table of six at a chosen count and tries one add. At 4 the add succeeds and
// leaves 5. At 5 the last slot is free but is the reserved work slot, so the add is refused. At 6
// there is no slot left to write into at all.
TEST(CatalogAddTest, EveryOperationRefusesAFullTable) {
  struct Case {
    const char* what;
    std::function<int(Context&)> op;
    // Selects the counter that the operation must move, so one loop body serves both the file and
    // the subdirectory table.
    int Catalog::*count;
    int start;  // entries in use before the attempt (the capacity is 6 each)
    const char* message;
  };
  // The wrappers give four different signatures one shape. The file, member and .ID adds pass a
  // category or comment so that the later check of slot 5 would notice text left by a refused add.
  auto file = [](Context& c) { return add_file(c, "A.TXT", {1, 2, 3}, 0, 0, "cat"); };
  auto member = [](Context& c) { return add_member(c, 0, "x/y.txt", true, {}, "a comment"); };
  auto id = [](Context& c) { return add_id_entry(c, 0, 0, 1, 2, "cat"); };
  auto subdir = [](Context& c) { return add_subdir(c, "\\DIR", 0); };
  const Case cases[] = {
      {"file, last slot", file, &Catalog::file_count, 5, "Reached limit of 6 files"},
      {"file, no slot", file, &Catalog::file_count, 6, "Reached limit of 6 files"},
      {"member, last slot", member, &Catalog::file_count, 5, "Reached limit of 6 files"},
      {"member, no slot", member, &Catalog::file_count, 6, "Reached limit of 6 files"},
      {".ID, last slot", id, &Catalog::file_count, 5, "Reached limit of 6 files"},
      {".ID, no slot", id, &Catalog::file_count, 6, "Reached limit of 6 files"},
      {"subdir, last slot", subdir, &Catalog::subdir_count, 5, "Reached limit of 6 subdirectories"},
      {"subdir, no slot", subdir, &Catalog::subdir_count, 6, "Reached limit of 6 subdirectories"},
      {"file with room", file, &Catalog::file_count, 4, nullptr},
      {"subdir with room", subdir, &Catalog::subdir_count, 4, nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Harness h;
    test::make_tables(*h.ctx, 6, 6, 2);
    Catalog& c = h.ctx->cat;
    // The count is set without filling any entries, so the member case names entry 0 as its
    // archive although nothing was added there.
    c.*tc.count = tc.start;
    // A refusal waits for one key, so a key is queued for those cases alone; the empty queue
    // checked at the end shows that it was taken.
    if (tc.message) h.dev.keys({' '});
    const int r = tc.op(*h.ctx);
    EXPECT_EQ(r, tc.message ? 1 : 0);
    EXPECT_EQ(c.*tc.count, tc.message ? tc.start : tc.start + 1);
    EXPECT_EQ(h.ctx->idx.abort, tc.message != nullptr);
    if (tc.message) {
      EXPECT_NE(shown(h).find(tc.message), std::string::npos);
      // A refused entry leaves nothing behind in the last slot.
      if (tc.start == 5 && tc.count == &Catalog::file_count) {
        // Index 5 exists because the table has six slots. With a start of 6 the same look would
        // fall past the table, hence the condition on 5.
        EXPECT_TRUE(c.files[5].category.empty());
        EXPECT_TRUE(c.files[5].comment.empty());
      }
      if (tc.start == 5 && tc.count == &Catalog::subdir_count) {
        EXPECT_TRUE(c.subdirs[5].path.empty());
      }
    }
    EXPECT_TRUE(h.dev.input.empty());
  }
}

// The name is what precedes the first dot, cut to eight characters, and the extension is the rest,
// cut to three: LONGNAME12.ABCD gives LONGNAME and ABC, while A.B.C gives A and B.C. Members first
// lose their path up to the last slash of either kind, so DOCS/ leaves both parts empty. Control
// characters, 0x7F included, become underscores.
TEST(CatalogAddTest, NamesSplitAtTheFirstDotAndLoseControlCharacters) {
  struct Case {
    const char* stored;
    bool member;
    // Passed to add_member alone; rows that go through add_file ignore it.
    bool upper;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"README.TXT", false, false, "README", "TXT"},
      {"LONGNAME12.ABCD", false, false, "LONGNAME", "ABC"},
      {"A.B.C", false, false, "A", "B.C"},
      {"NOEXT", false, false, "NOEXT", ""},
      {"docs/readme.txt", true, true, "README", "TXT"},
      {"DOCS/", true, true, "", ""},
      {"dos\\MixEd.Txt", true, false, "MixEd", "Txt"},
      {"bad\x01nm.t\x1bx", true, true, "BAD_NM", "T_X"},
      {"del\x7f.x", false, false, "del_", "x"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.stored);
    Harness h;
    test::make_tables(*h.ctx, 8, 4, 2);
    // The archive must come first: members name it as entry 0, and the entry under test then lands
    // at index 1 in both kinds of case.
    ASSERT_EQ(add_file(*h.ctx, "ARC.ZIP", {}, 1, 0), 0);
    int r = tc.member ? add_member(*h.ctx, 0, tc.stored, tc.upper, {})
                      : add_file(*h.ctx, tc.stored, {}, 1, 0);
    ASSERT_EQ(r, 0);
    const FileEntry& e = h.ctx->cat.files[1];
    EXPECT_STREQ(e.name, tc.name);
    EXPECT_STREQ(e.ext, tc.ext);
  }
}

// The successful adds fill entries 0 to 3 in order: the root .ID, the subdirectory's .ID, the
// archive and its member. The checks below rely on those positions.
TEST(CatalogAddTest, EntriesCarryTheirLinks) {
  Harness h;
  test::make_tables(*h.ctx, 8, 4, 4);
  Context& ctx = *h.ctx;
  Catalog& c = ctx.cat;
  ctx.set.max_comment_len = 12;
  ASSERT_EQ(add_id_entry(ctx, 2, 0, 0x1234, 0x5678), 0);
  ASSERT_EQ(add_subdir(ctx, "\\DOCS", 2), 0);
  const auto dir = static_cast<uint16_t>(c.subdir_count - 1);
  ASSERT_EQ(add_id_entry(ctx, 2, dir, 0, 0, "auto"), 0);
  // The braced values are date, time and size, as the checks on entry 2 read them back.
  ASSERT_EQ(add_file(ctx, "A.ZIP", {0x21, 0x42, 99}, 2, dir, "auto"), 0);
  // Leading blanks go, and the three blanks and the line break with its indent each shrink to two
  // blanks. Cutting the raw text to 12 first would have stopped before "three".
  ASSERT_EQ(add_member(ctx, 2, "sub/m.txt", true, {7, 8, 9}, "  one   two\r\n  three four five"),
            0);

  EXPECT_EQ(dir, 1);
  EXPECT_EQ(c.subdirs[1].path, "\\DOCS");
  EXPECT_EQ(c.subdirs[1].disk, 2);
  const FileEntry& root_id = c.files[0];
  EXPECT_TRUE(root_id.is_id());
  EXPECT_EQ(root_id.disk, 2);
  EXPECT_EQ(root_id.dir, 0);
  EXPECT_EQ(root_id.date, 0x1234);
  EXPECT_EQ(root_id.time, 0x5678);
  EXPECT_TRUE(c.files[1].is_id());
  EXPECT_EQ(c.files[1].dir, 1);
  EXPECT_EQ(c.files[1].category, "auto");
  EXPECT_EQ(c.files[2].size, 99u);
  EXPECT_EQ(c.files[2].date, 0x21);
  EXPECT_EQ(c.files[2].time, 0x42);
  const FileEntry& m = c.files[3];
  // The two 2s here differ in meaning: the disk number comes from the archive, as add_member takes
  // no disk, while dir holds the archive's entry index instead of a subdirectory.
  EXPECT_EQ(test::disk_word(m), test::kMemberWord | 2);
  EXPECT_EQ(m.dir, 2);
  EXPECT_EQ(m.size, 9u);
  EXPECT_EQ(m.comment, "one  two  th");  // squeezed, then cut to 12
  // A member of a member, or of no entry at all, is refused.
  EXPECT_EQ(add_member(ctx, 3, "x", true, {}), 1);
  EXPECT_EQ(add_member(ctx, c.file_count, "x", true, {}), 1);
  EXPECT_EQ(c.file_count, 4);
  // A bad archive link is refused without the abort flag, unlike a full table, and no key is
  // queued for it.
  EXPECT_FALSE(ctx.idx.abort);
}

}  // namespace
}  // namespace dv
