// Sort keys and the sort engine: the keys' edge cases as a table, the key
// prompt and its messages, and the engine on large ordered, reversed and
// equal lists.
#include <algorithm>
#include <numeric>
#include <random>

#include "console/keyboard_state.h"
#include "select/sort_engine.h"
#include "tests/select/fixture.h"

namespace dv::test {
namespace {

// Builds the catalogue that the Sorting tests share. Files are numbered in the order they are
// added: 0 is the .ID entry of DISK 2, 1 and 3 are the two ONE.TXT, 4 is PKG.ZIP with its members
// 5 and 6, and 8 is the last .ID entry. Tests that check raw indexes or the unsorted order depend
// on this, so an entry added in the middle shifts them.
struct Sorting : SelectTest {
  Sorting() {
    int a = disk("DISK 2");
    int b = disk("DISK 10");
    int c = disk("N2000000000");
    int sub = subdir("\\SUB", a);
    id_entry(a, 0);
    file(a, 0, {"ONE", "TXT", 1, date(1990, 1, 1), hm(10, 0), "", "abc"});
    file(a, sub, {"BIG", "ISO", 3000000000u, date(1990, 1, 1), hm(9, 0)});
    file(b, 0, {"ONE", "TXT", 500, date(1990, 1, 1), hm(9, 0), "", "ABC"});
    int zip = file(b, 0, {"PKG", "ZIP", 10, date(1991, 1, 1), 0, "", "zz"});
    member(zip, {"b", "C", 5, date(1980, 1, 1)});
    member(zip, {"A", "TXT", 7, date(1980, 1, 1), 0, "note"});
    file(c, 0, {"ZED", "DOC", 2, date(1989, 1, 1)});
    id_entry(c, 0);
    select_all();
  }
};

// One row of the key table. A negative key sorts in decreasing order, and the first key is the
// most significant.
struct KeyCase {
  const char* name;
  std::initializer_list<int> keys;
  // Names only: the two ONE.TXT and the two .ID entries look alike here, so a test that must tell
  // them apart reads the indexes in ctx.cat.selection.
  Strings expected;
};

TEST_F(Sorting, KeysTable) {
  // The rows rest on small differences in the fixture. As text "DISK 10" comes before "DISK 2",
  // because '1' is less than '2', while key 4 compares 2, 10 and 2000000000. The size 3000000000
  // does not fit a signed 32-bit integer and would sort before 1 if taken as one. The categories
  // "abc" and "ABC" must tie, so key 1 decides after them. An archive stays ahead of its own
  // members even when key 1 is decreasing.
  const KeyCase cases[] = {
      {"name, then largest first",
       {1, -6},
       {".ID", ".ID", "A.TXT", "BIG.ISO", "ONE.TXT", "ONE.TXT", "PKG.ZIP", "ZED.DOC", "b.C"}},
      {".ID first in decreasing order too",
       {-1},
       {".ID", ".ID", "b.C", "ZED.DOC", "PKG.ZIP", "ONE.TXT", "ONE.TXT", "BIG.ISO", "A.TXT"}},
      {"3 GB after 1 byte",
       {6},
       {".ID", ".ID", "ONE.TXT", "ZED.DOC", "b.C", "A.TXT", "PKG.ZIP", "ONE.TXT", "BIG.ISO"}},
      {"archive then its members, names up",
       {10, 11, 1},
       {".ID", ".ID", "BIG.ISO", "ONE.TXT", "ONE.TXT", "PKG.ZIP", "A.TXT", "b.C", "ZED.DOC"}},
      {"archive then its members, names down",
       {10, 11, -1},
       {".ID", ".ID", "BIG.ISO", "ONE.TXT", "ONE.TXT", "PKG.ZIP", "b.C", "A.TXT", "ZED.DOC"}},
      {"first key 0 leaves the order",
       {0, 3},
       {".ID", "ONE.TXT", "BIG.ISO", "ONE.TXT", "PKG.ZIP", "b.C", "A.TXT", "ZED.DOC", ".ID"}},
      {"categories: none first, folded",
       {8, 1},
       {".ID", ".ID", "A.TXT", "BIG.ISO", "ZED.DOC", "b.C", "ONE.TXT", "ONE.TXT", "PKG.ZIP"}},
      {"categories decreasing: none last",
       {-8, 1},
       {"PKG.ZIP", "ONE.TXT", "ONE.TXT", ".ID", ".ID", "A.TXT", "BIG.ISO", "ZED.DOC", "b.C"}},
      {"comment",
       {9, 2},
       {".ID", ".ID", "b.C", "ZED.DOC", "BIG.ISO", "ONE.TXT", "ONE.TXT", "PKG.ZIP", "A.TXT"}},
      {"disk number, not disk name",
       {4, 1},
       {".ID", "BIG.ISO", "ONE.TXT", "A.TXT", "ONE.TXT", "PKG.ZIP", "b.C", ".ID", "ZED.DOC"}},
      {"disk name in byte order",
       {3, 1},
       {"A.TXT", "ONE.TXT", "PKG.ZIP", "b.C", ".ID", "BIG.ISO", "ONE.TXT", ".ID", "ZED.DOC"}},
      {"subdirectory of members is their archive's",
       {-5, 1},
       {"BIG.ISO", ".ID", ".ID", "A.TXT", "ONE.TXT", "ONE.TXT", "PKG.ZIP", "ZED.DOC", "b.C"}},
      {"date then time",
       {7, 1},
       {".ID", ".ID", "A.TXT", "b.C", "ZED.DOC", "BIG.ISO", "ONE.TXT", "ONE.TXT", "PKG.ZIP"}},
      {"extension",
       {2, -3, 1},
       {".ID", ".ID", "b.C", "ZED.DOC", "BIG.ISO", "ONE.TXT", "A.TXT", "ONE.TXT", "PKG.ZIP"}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the selection back in catalogue order. Without it a row would start from the result of
    // the row before, and the row whose first key is 0 would fail.
    select_all();
    set_sort_keys(ctx, c.keys);
    // With 1 as the second argument the keys already set are used and nothing is typed; 0 and 2
    // bring up the prompt.
    EXPECT_EQ(sort_options(ctx, 1), 0);
    EXPECT_EQ(selected(), c.expected);
  }
}

TEST_F(Sorting, TimeOrdersEqualDates) {
  // Both ONE.TXT have the same name and date, so only the time part of key 7 separates them. The
  // two .ID entries, A.TXT and BIG.ISO fill places 0 to 3, which leaves 4 and 5 for the pair.
  set_sort_keys(ctx, {1, 7});
  sort_current(ctx);
  // ONE.TXT 09:00 on DISK 10 before ONE.TXT 10:00 on DISK 2.
  EXPECT_EQ(ctx.cat.selection[4], 3);
  EXPECT_EQ(ctx.cat.selection[5], 1);
}

TEST_F(Sorting, CheckedDiskFirstWithoutDirection) {
  // A disk index, not a number taken from a name: 1 is DISK 10, which holds ONE.TXT, PKG.ZIP and
  // the two members.
  ctx.sel.checked_disk = 1;
  // Key 12 can be set from code, although the prompt refuses it when typed.
  set_sort_keys(ctx, {12, 1});
  sort_current(ctx);
  // Key 12 ends the comparison of two files on the checked disk, so only
  // the others are in name order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx.cat.files[ctx.cat.selection[i]].disk_index(), 1);
  // The first four have no fixed order among themselves, so they are dropped before the names are
  // compared.
  Strings rest = selected();
  rest.erase(rest.begin(), rest.begin() + 4);
  EXPECT_EQ(rest, (Strings{".ID", ".ID", "BIG.ISO", "ONE.TXT", "ZED.DOC"}));
}

TEST_F(Sorting, KeyPromptAndMessages) {
  // Duplicates are found without regard to sign, so "3,-3" is refused and reported as 3, while an
  // illegal key is shown with its sign. The last row has 13 keys with 0 given twice, and must be
  // reported as too many, not as a duplicate.
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"3,3", "Duplicate sort option 3"},
      {"3,-3", "Duplicate sort option 3"},
      {"12", "Illegal sort option 12"},
      {"-13", "Illegal sort option -13"},
      {"1,2,3,4,5,6,7,8,9,10,11,0,0", "Too many sort keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    h.dev.out.clear();
    h.dev.input.clear();
    h.dev.type(c.typed);
    h.dev.type("\r");
    // After the message the prompt asks again, so Escape is queued to leave it; that is why the
    // call returns 1.
    h.dev.keys({27});
    EXPECT_EQ(sort_options(ctx, 0), 1);
    // The menu is also printed before the message, so the searches below start at the message to
    // find only what follows it.
    size_t msg = out().find(c.message);
    ASSERT_NE(msg, std::string::npos) << out();
    EXPECT_EQ(out().find(" - hit any key", msg), std::string::npos) << "no wait";
    EXPECT_NE(out().find("Available sorting options", msg), std::string::npos) << "the menu again";
  }
  // A bad token waits for a key.
  h.dev.out.clear();
  // Enter ends the bad answer, the space satisfies the wait for a key, and Escape leaves the
  // prompt that comes back.
  h.dev.type("X1\r \x1b");
  EXPECT_EQ(sort_options(ctx, 0), 1);
  EXPECT_TRUE(shown("Error, bad sort option X1"));
  EXPECT_TRUE(shown(" - hit any key"));
}

TEST_F(Sorting, KeyPromptAcceptsAndSorts) {
  // A space separates keys as well as the comma that the prompt mentions.
  h.dev.type("3 -6\r");
  ASSERT_EQ(sort_options(ctx, 0), 0);
  EXPECT_TRUE(
      shown("\nAvailable sorting options (change sign for decreasing order):\n"
            "   1 - filename             7 - date and time\n"
            "   2 - extension            8 - category\n"
            "   3 - disk name            9 - comment\n"
            "   4 - disk name as number  10 - archive file name\n"
            "   5 - subdirectory         11 - archive file extension\n"
            "   6 - size\n"
            "Enter/edit sort options separated by commas (none for unsorted) or ESC:\n"));
  EXPECT_TRUE(shown("Sorting..."));
  EXPECT_EQ(ctx.sel.sort.count, 2);
  // Disk names go up and sizes go down within each disk: DISK 10 gives 500, 10, 7, 5, then DISK 2
  // gives 3000000000, 1, 0, and the last disk 2, 0.
  EXPECT_EQ(selected(), (Strings{"ONE.TXT", "PKG.ZIP", "A.TXT", "b.C", "BIG.ISO", "ONE.TXT", ".ID",
                                 "ZED.DOC", ".ID"}));

  // An empty answer: unsorted; the default keys are offered.
  h.dev.out.clear();
  ctx.set.default_sort_keys = "1";
  // Ctrl-End removes the offered "1", so that Enter sends an empty line and not the default.
  h.dev.keys({kKeyCtrlEnd, '\r'});
  ASSERT_EQ(sort_options(ctx, 0), 0);
  // Unsorted is held as a single key 0, not as a count of zero.
  EXPECT_EQ(ctx.sel.sort.count, 1);
  EXPECT_EQ(ctx.sel.sort.keys[0].key, 0);
  EXPECT_FALSE(shown("Sorting..."));

  // Escape keeps the keys.
  set_sort_keys(ctx, {3, 1});
  h.dev.keys({27});
  EXPECT_EQ(sort_options(ctx, 0), 1);
  EXPECT_EQ(ctx.sel.sort.count, 2);
}

TEST_F(Sorting, FixedLeadingKeys) {
  set_sort_keys(ctx, {3});
  // In mode 2 the keys already set are shown as a fixed start, "3,", and what is typed is added
  // after them.
  h.dev.type("-1\r");
  ASSERT_EQ(sort_options(ctx, 2), 0);
  EXPECT_TRUE(shown("ESC:\n3,"));
  ASSERT_EQ(ctx.sel.sort.count, 2);
  EXPECT_EQ(ctx.sel.sort.keys[1].key, 1);
  EXPECT_EQ(ctx.sel.sort.keys[1].dir, -1);
  // Nothing typed: the fixed key stays alone; a repeat of it is refused.
  h.dev.type("\r");
  // The call before left two keys, so the fixed part is set back to 3 alone.
  set_sort_keys(ctx, {3});
  ASSERT_EQ(sort_options(ctx, 2), 0);
  EXPECT_EQ(ctx.sel.sort.count, 1);
  h.dev.type("-3\r");
  h.dev.keys({27});
  EXPECT_EQ(sort_options(ctx, 2), 1);
  EXPECT_TRUE(shown("Duplicate sort option 3"));
}

// Counts the comparisons of one sort.
struct Counted {
  // A pointer, so that the total reaches the caller even if the engine copies the comparator.
  long* count;
  int operator()(int a, int b) const {
    ++*count;
    // Gives -1, 0 or 1 without subtracting the values, which could overflow.
    return (a > b) - (a < b);
  }
};

TEST(SortEngine, OrderedReversedAndEqualListsSortFast) {
  // With n = 2^14, n log2 n is 14n comparisons and a quadratic sort needs about n * n / 2 = 8192n.
  // The limit of 40n below lies well between them, so it catches a bad case without depending on
  // the exact count.
  constexpr int n = 16384;
  std::vector<int> v(n);
  const struct {
    const char* name;
    std::function<int(int)> make;
  } shapes[] = {
      {"ordered", [](int i) { return i; }},
      {"reversed", [](int i) { return n - i; }},
      {"all equal", [](int) { return 7; }},
      {"few values", [](int i) { return i % 3; }},
      {"random", [](int i) { return static_cast<int>((i * 2654435761u) >> 7); }},
  };
  for (const auto& s : shapes) {
    for (int i = 0; i < n; ++i) v[i] = s.make(i);
    long count = 0;
    quick_insertion_sort(v.data(), n, Counted{&count});
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << s.name;
    EXPECT_LT(count, 40L * n) << s.name << ": no quadratic case";
  }
}

TEST(SortEngine, ShortListsByTheInsertionPassAlone) {
  // Equal keys keep their order in a list of up to 6 entries.
  std::vector<std::pair<int, int>> v = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 5}};
  // Only the first member is compared. The second records the starting place, so comparing whole
  // pairs below also shows that equal keys kept their order.
  quick_insertion_sort(v.data(), static_cast<int>(v.size()), [](const auto& a, const auto& b) {
    return (a.first > b.first) - (a.first < b.first);
  });
  const std::vector<std::pair<int, int>> want = {{1, 1}, {1, 4}, {2, 3}, {3, 0}, {3, 2}, {3, 5}};
  EXPECT_EQ(v, want);
  std::vector<int> none;
  // The null counter would be written through on the first comparison, so an empty list must make
  // none.
  quick_insertion_sort(none.data(), 0, Counted{nullptr});
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// The comparison is passed as a plain function with no state of its own, so the count is kept here
// and must be set to 0 before each sort.
long g_compares = 0;
int counting_compare(Context& ctx, uint32_t a, uint32_t b) {
  ++g_compares;
  return compare_files(ctx, a, b);
}

TEST(SortFullCatalogue, InOrderAndReversedStayFast) {
  Harness h;
  Context& ctx = *h.ctx;
  const int n = kMaxTable;
  make_tables(ctx, n, 4, 2);
  set_disk_name(ctx.cat.disks[0], "ONE");
  ctx.cat.disk_count = 1;
  for (int i = 0; i < n; ++i) {
    FileEntry& e = ctx.cat.files[i];
    // The zero padding makes name order equal index order: F00002 comes before F00010, whereas F10
    // would come before F2. The check after the sort relies on this.
    std::snprintf(e.name, sizeof e.name, "F%05d", i);
    std::snprintf(e.ext, sizeof e.ext, "TXT");
    e.size = static_cast<uint32_t>(i % 7);
  }
  ctx.cat.file_count = n;
  for (int shape = 0; shape < 2; ++shape) {
    for (int i = 0; i < n; ++i)
      ctx.cat.selection[i] = static_cast<uint32_t>(shape == 0 ? i : n - 1 - i);
    ctx.cat.selection_count = n;
    set_sort_keys(ctx, {1});
    g_compares = 0;
    sort_selection(ctx, ctx.cat.selection.data(), n, counting_compare);
    EXPECT_LT(g_compares, 40L * n) << (shape == 0 ? "in order" : "reversed");
    for (int i = 0; i < n; ++i) ASSERT_EQ(ctx.cat.selection[i], static_cast<uint32_t>(i));
  }
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// The catalogue's own comparison behind a pointer of its own, so that the
// sort takes its general path and compares texts at every step.
int texts_compare(Context& ctx, uint32_t a, uint32_t b) { return compare_files(ctx, a, b); }

// The sort works out the keys of the entries before it starts; the order
// must be the one that comparing the catalogue's texts gives, ties, .ID
// entries, members, equal disk names and page marks included.
TEST(SortFullCatalogue, WorkedOutKeysGiveTheSameOrder) {
  Harness h;
  Context& ctx = *h.ctx;
  const int n = 3000;
  make_tables(ctx, n, 40, 12);
  // A fixed seed repeats the same tables and keys on each run, so the round number in a failure is
  // enough to find it again.
  std::mt19937 rng(7);
  auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
  const char* disks[] = {"DISK 2", "DISK 10", "disk 2", "DISK 2", "",   "N2000000000",
                         "A",      "B",       "A B",    "Z",      "10", "9"};
  for (int d = 0; d < 12; ++d) set_disk_name(ctx.cat.disks[d], disks[d]);
  ctx.cat.disk_count = 11;  // disk 11 is out of the table
  const char* dirs[] = {"Root", "\\A", "\\A\\B", "\\a", "\\A", "\\Z"};
  for (int s = 0; s < 40; ++s) ctx.cat.subdirs[s] = {dirs[s % 6], static_cast<uint32_t>(s % 11)};
  // Entries 38 and 39 are filled in but lie outside the count, and pick(40) below can still choose
  // them, so both paths must treat such a directory alike.
  ctx.cat.subdir_count = 38;
  const char* names[] = {"", "A", "AB", "B", "b", "ZZZZZZZZ", "A\xE9"};
  const char* exts[] = {"", "C", "TXT", "ZIP", "ID", "\xE9"};
  const char* texts[] = {"", "abc", "ABC", "abd", "x"};
  for (int i = 0; i < n; ++i) {
    FileEntry& e = ctx.cat.files[i];
    std::snprintf(e.name, sizeof e.name, "%s", names[pick(7)]);
    std::snprintf(e.ext, sizeof e.ext, "%s", exts[pick(6)]);
    // About a third of the sizes lie above the signed 32-bit range; the others are 0 to 3, which
    // gives many ties.
    e.size = pick(3) == 0 ? 3000000000u + pick(3) : static_cast<uint32_t>(pick(4));
    // Gives 0, 40000 or 14464, as 80000 wraps in 16 bits; 40000 has the top bit set.
    e.date = static_cast<uint16_t>(pick(3) * 40000);
    e.time = static_cast<uint16_t>(pick(3));
    e.set_disk(static_cast<uint32_t>(pick(12)));
    e.dir = static_cast<uint32_t>(pick(40));
    // Members of an archive before them (or of a damaged link).
    if (i > 0 && pick(3) == 0) {
      // For a member, dir is the index of its archive in the file table, not a subdirectory. The
      // link is either n + 5, past the end of the table, or one of up to five entries before it.
      // With i = 1 that can only be 0, and the limit of min(i, 5) keeps it from going below 0.
      e.member = 1;
      e.dir = static_cast<uint32_t>(pick(4) == 0 ? n + 5 : i - 1 - pick(std::min(i, 5)));
    }
    e.comment = texts[pick(5)];
    e.category = texts[pick(5)];
  }
  ctx.cat.file_count = n;
  ctx.sel.checked_disk = 2;
  std::vector<uint32_t> base(n);
  // Drawn with repeats, so the same entry can stand in the list more than once.
  for (int i = 0; i < n; ++i) base[i] = static_cast<uint32_t>(pick(n));
  for (int round = 0; round < 200; ++round) {
    SortKeys& keys = ctx.sel.sort;
    keys.count = 1 + pick(4);
    // The first key is 1 to 12, since a leading 0 would leave the list unsorted; later keys may be
    // 0 or repeat an earlier one, which the prompt would not accept.
    for (int e = 0; e < keys.count; ++e)
      keys.keys[e] = {static_cast<int16_t>(e == 0 ? 1 + pick(12) : pick(13)),
                      static_cast<int8_t>(pick(2) ? 1 : -1)};
    std::vector<uint32_t> fast = base, slow = base;
    // Passing compare_files itself lets the sort use its worked-out keys; texts_compare gives the
    // same answers through the general path. Both start from the same list, and indexes are
    // compared, so tied entries must also end in the same places.
    sort_selection(ctx, fast.data(), n, compare_files);
    sort_selection(ctx, slow.data(), n, texts_compare);
    ASSERT_EQ(fast, slow) << "round " << round;
  }
}

}  // namespace
}  // namespace dv::test
