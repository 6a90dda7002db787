// Duplicates, unique files and files not backed up, on catalogues made for
// each question.
#include "tests/select/fixture.h"

namespace dv::test {
namespace {

// Checks find_duplicates and find_unbacked on catalogues built with the builders of SelectTest.
// The duplicate search narrows a selection that already exists, so duplicates() first selects all
// named files and only then queues the date and size answers and starts the search. find_unbacked
// asks for a disk and makes its own selection. Both leave their result in ctx.cat.selection, which
// where() turns into names with their disks, since equal names on different disks are the point of
// these tests.
struct Analysis : SelectTest {
  // Runs find_duplicates on every named file with the two answers.
  // A key for the closing wait when nothing is left.
  int duplicates(int kind, char date_answer, char size_answer, bool wait = false) {
    // With true, entries without a name are left out. Otherwise the .ID entries of two disks would
    // count as files of equal name.
    reset_selection_mode(ctx, true);
    ctx.sel.options = {0};
    EXPECT_EQ(select_files(ctx, true), 0);
    // The order matters: the date question comes before the size question. Option 0 asks nothing,
    // so no key is taken by the selection before.
    h.dev.keys({date_answer, size_answer});
    if (wait) h.dev.keys({' '});
    return find_duplicates(ctx, kind);
  }
  // "NAME.EXT@DISK" of the selection, disk names trimmed.
  Strings where() const {
    Strings v;
    for (int i = 0; i < ctx.cat.selection_count; ++i) {
      const FileEntry& e = ctx.cat.files[ctx.cat.selection[i]];
      std::string d = disk_name(ctx.cat.disks[e.disk_index()]);
      // A name of blanks only becomes empty, because npos + 1 wraps to 0.
      d.erase(d.find_last_not_of(' ') + 1);
      v.push_back(std::string(e.name) + "." + e.ext + "@" + d);
    }
    return v;
  }
};

TEST_F(Analysis, DuplicatesAndUnique) {
  int a = disk("A"), b = disk("B");
  id_entry(a, 0);
  // Against disk B, SAME.TXT agrees in everything, SIZE differs by one byte and TIME by one
  // minute. ALONE has no partner, and SAME.DOC shares only the name without its extension.
  file(a, 0, {"SAME", "TXT", 10, date(2000, 1, 1), hm(1, 0)});
  file(a, 0, {"ALONE", "TXT", 10, date(2000, 1, 1), hm(1, 0)});
  file(a, 0, {"SIZE", "TXT", 10, date(2000, 1, 1), hm(1, 0)});
  file(a, 0, {"TIME", "TXT", 10, date(2000, 1, 1), hm(1, 0)});
  id_entry(b, 0);
  file(b, 0, {"SAME", "TXT", 10, date(2000, 1, 1), hm(1, 0)});
  file(b, 0, {"SIZE", "TXT", 11, date(2000, 1, 1), hm(1, 0)});
  file(b, 0, {"TIME", "TXT", 10, date(2000, 1, 1), hm(1, 1)});
  file(b, 0, {"SAME", "DOC", 10, date(2000, 1, 1), hm(1, 0)});

  // Kind 5 keeps files that have a duplicate, kind 6 those that have none, so with equal answers
  // the two results share out the eight named files: 2 and 6 for Y Y, 6 and 2 for N N. Return at
  // the date question counts as yes: TIME drops out while SIZE stays.
  const struct {
    int kind;
    char date, size;
    Strings expected;
  } cases[] = {
      {5, 'Y', 'Y', {"SAME.TXT@A", "SAME.TXT@B"}},
      {6,
       'Y',
       'Y',
       {"ALONE.TXT@A", "SAME.DOC@B", "SIZE.TXT@A", "SIZE.TXT@B", "TIME.TXT@A", "TIME.TXT@B"}},
      {5,
       'N',
       'N',
       {"SAME.TXT@A", "SAME.TXT@B", "SIZE.TXT@A", "SIZE.TXT@B", "TIME.TXT@A", "TIME.TXT@B"}},
      {6, 'N', 'N', {"ALONE.TXT@A", "SAME.DOC@B"}},
      {5, 'N', 'Y', {"SAME.TXT@A", "SAME.TXT@B", "TIME.TXT@A", "TIME.TXT@B"}},
      {5, '\r', 'N', {"SAME.TXT@A", "SAME.TXT@B", "SIZE.TXT@A", "SIZE.TXT@B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.date) + c.size + std::to_string(c.kind));
    h.dev.out.clear();
    EXPECT_EQ(duplicates(c.kind, c.date, c.size), 0);
    EXPECT_EQ(where(), c.expected);
    EXPECT_TRUE(shown(std::to_string(c.expected.size()) +
                      " of these match dup/unique/backedup criteria\n"));
    EXPECT_TRUE(shown("Require matching date and time before files are considered duplicates: "));
    EXPECT_TRUE(shown("Require matching size before files are considered duplicates: "));
  }
}

TEST_F(Analysis, CopiesOfEqualSizeAreFoundWhereverTheDatesPutThem) {
  int a = disk("A");
  // Sizes run 10, 20, 10, 20 by date, so no two neighbours in the sorted list are equal. A search
  // that compared only neighbours would find nothing, yet all four files have a partner.
  for (int i = 0; i < 4; ++i) file(a, 0, {"COPY", "TXT", i % 2 ? 20u : 10u, date(2000, 1, 1 + i)});
  EXPECT_EQ(duplicates(5, 'N', 'Y'), 0);
  ASSERT_EQ(ctx.cat.selection_count, 4);
  // The listing keeps its order: by date within the name.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx.cat.selection[i], i);
  EXPECT_EQ(ctx.sel.sort.keys[2].key, 7);
  // No file is unique here, so the result is empty, the call returns 1 and a key is needed for the
  // closing wait.
  EXPECT_EQ(duplicates(6, 'N', 'Y', true), 1);
  EXPECT_TRUE(shown("0 of these match dup/unique/backedup criteria\n"));
}

TEST_F(Analysis, OneFileIsUnique) {
  int a = disk("A");
  file(a, 0, {"ONLY", "TXT", 1});
  // A single entry has no neighbour on either side to be compared with, and must still be kept as
  // unique.
  EXPECT_EQ(duplicates(6, 'Y', 'Y'), 0);
  EXPECT_EQ(where(), (Strings{"ONLY.TXT@A"}));
  EXPECT_EQ(duplicates(5, 'Y', 'Y', true), 1);
  EXPECT_TRUE(shown("0 of these match dup/unique/backedup criteria\n"));
  EXPECT_TRUE(shown("Hit any key to return to menu..."));
  EXPECT_TRUE(h.dev.input.empty()) << "waited for the key";
}

// A file counts as backed up when another disk holds a copy of the same name that is at least as
// new.
TEST_F(Analysis, NotBackedUp) {
  int work = disk("WORK"), old = disk("OLD"), bak = disk("backup");
  int docs = subdir("\\DOCS", work);
  id_entry(work, 0);
  file(work, 0, {"NEWER", "TXT", 1, date(2001, 1, 1), hm(10, 1)});    // copy one minute older
  file(work, 0, {"SAMEAGE", "TXT", 1, date(2001, 1, 1), hm(10, 0)});  // copy as old
  file(work, 0, {"OLDER", "TXT", 1, date(2001, 1, 1), hm(10, 0)});    // copy newer
  file(work, 0, {"NOCOPY", "TXT", 1, date(2001, 1, 1)});
  file(work, 0, {"TWICE", "TXT", 1, date(2001, 1, 1)});
  file(work, docs, {"TWICE", "TXT", 1, date(2003, 1, 1)});  // only a copy on its own disk
  file(work, 0, {"INZIP", "DOC", 1, date(2001, 1, 1)});
  id_entry(old, 0);
  file(old, 0, {"NEWER", "TXT", 1, date(2001, 1, 1), hm(10, 0)});
  file(old, 0, {"SAMEAGE", "TXT", 1, date(2001, 1, 1), hm(10, 0)});
  file(old, 0, {"TWICE", "TXT", 1, date(2002, 1, 1)});
  // This copy is too old, but the one on "backup" at 10:05 is newer than 10:00. One good copy on
  // any other disk is enough.
  file(old, 0, {"OLDER", "TXT", 1, date(1999, 1, 1), hm(10, 0)});
  int zip = file(bak, 0, {"SAVE", "ZIP", 1, date(2005, 1, 1)});
  // Archive members count as copies: this one is a day newer than INZIP.DOC on WORK.
  member(zip, {"INZIP", "DOC", 1, date(2001, 1, 2)});
  file(bak, 0, {"OLDER", "TXT", 1, date(2001, 1, 1), hm(10, 5)});

  // The disk name, then an empty option list, which keeps all files of the question.
  h.dev.type("work\r\r");
  ASSERT_EQ(find_unbacked(ctx), 0);
  EXPECT_EQ(ctx.sel.checked_disk, work);
  EXPECT_EQ(where(), (Strings{"NEWER.TXT@WORK", "NOCOPY.TXT@WORK", "TWICE.TXT@WORK"}))
      << "the newer TWICE in \\DOCS has a copy of 2002 only";
  // Both TWICE entries look the same in where(); the directory shows that the one of 2003 was
  // kept.
  EXPECT_EQ(ctx.cat.files[ctx.cat.selection[2]].dir, docs);
  EXPECT_TRUE(shown("Enter name (no wildcards) of disk to check for backups: "));
  EXPECT_TRUE(shown("3 of these match dup/unique/backedup criteria\n"));

  // A disk name is compared with its letters folded.
  h.dev.out.clear();
  // Seen from this disk, its INZIP.DOC and OLDER.TXT are newer than the copies elsewhere and
  // SAVE.ZIP has none, so all three are listed.
  h.dev.type("BACKUP\r\r");
  ASSERT_EQ(find_unbacked(ctx), 0);
  EXPECT_EQ(where(), (Strings{"INZIP.DOC@backup", "OLDER.TXT@backup", "SAVE.ZIP@backup"}));
}

TEST_F(Analysis, NotBackedUpEnds) {
  int a = disk("A");
  file(a, 0, {"X", "TXT", 1});
  // The blank after Return answers the wait that follows the message.
  h.dev.type("NOSUCH\r ");
  EXPECT_EQ(find_unbacked(ctx), 1);
  EXPECT_TRUE(shown("Disk not found in database"));
  EXPECT_TRUE(h.dev.input.empty()) << "waited for a key";
  h.dev.type("\r");
  EXPECT_EQ(find_unbacked(ctx), 1) << "an empty answer";
  h.dev.type("A\r");
  h.dev.keys({27});
  EXPECT_EQ(find_unbacked(ctx), 1) << "Escape at the selection";
}

}  // namespace
}  // namespace dv::test
