// The sort keys: the key prompt, the comparison of two files key by key,
// and the sort of the SelectionList.
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/printf.h"
#include "select/select.h"
#include "select/sort_engine.h"
#include "select/tokens.h"

namespace dv {
namespace {

constexpr int kListLen = 79;

int sign_of(int v) { return (v > 0) - (v < 0); }

template <typename T>
int order(T a, T b) {
  return (a > b) - (a < b);
}

// Byte order, as unsigned characters.
int bytes(std::string_view a, std::string_view b) { return sign_of(a.compare(b)); }

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int folded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(fold(a[i])),
                  y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return order(a.size(), b.size());
}

// A missing text sorts first, then the texts with letters folded.
int optional_text(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return order(!a.empty(), !b.empty());
  return folded(a, b);
}

const FileEntry& archive_of(const Catalog& cat, const FileEntry& f) {
  return f.is_member() && f.dir < static_cast<uint32_t>(cat.file_count) ? cat.files[f.dir] : f;
}

std::string_view disk_name_of(const Catalog& cat, const FileEntry& f) {
  int d = f.disk_index();
  return d < cat.disk_count ? std::string_view(cat.disks[static_cast<size_t>(d)].name)
                            : std::string_view();
}

uint32_t subdir_index(const FileEntry& a) { return a.is_member() ? 0 : a.dir; }

std::string_view subdir_of(const Catalog& cat, const FileEntry& a) {
  uint32_t dir = subdir_index(a);
  return dir < static_cast<uint32_t>(cat.subdir_count) ? std::string_view(cat.subdirs[dir].path)
                                                       : std::string_view();
}

// One file of a comparison read straight from the catalogue: the file
// itself (f) and the archive holding it, or the file (a).
struct DirectSide {
  const Catalog& cat;
  const FileEntry& f;
  const FileEntry& a;
  int index;

  bool no_name() const { return f.name[0] == 0; }
  bool member_of(const DirectSide& archive) const {
    return f.is_member() && f.dir == static_cast<uint32_t>(archive.index);
  }
  bool on_disk(int d) const { return a.disk_index() == d; }
  int name(const DirectSide& o) const { return bytes(f.name, o.f.name); }
  int ext(const DirectSide& o) const { return bytes(f.ext, o.f.ext); }
  int archive_name(const DirectSide& o) const { return bytes(a.name, o.a.name); }
  int archive_ext(const DirectSide& o) const { return bytes(a.ext, o.a.ext); }
  int disk(const DirectSide& o) const {
    return bytes(disk_name_of(cat, a), disk_name_of(cat, o.a));
  }
  int disk_number_of(const DirectSide& o) const {
    return order(disk_number(disk_name_of(cat, a)), disk_number(disk_name_of(cat, o.a)));
  }
  int subdir(const DirectSide& o) const { return bytes(subdir_of(cat, a), subdir_of(cat, o.a)); }
  int size(const DirectSide& o) const { return order(f.size, o.f.size); }
  int when(const DirectSide& o) const {
    return f.date != o.f.date ? order(f.date, o.f.date) : order(f.time, o.f.time);
  }
  int category(const DirectSide& o) const { return optional_text(f.category, o.f.category); }
  int comment(const DirectSide& o) const { return optional_text(f.comment, o.f.comment); }
};

// A name or an extension (up to 8 bytes) as one number whose order is the
// bytes' order (shorter names first, as the terminator is 0), read from
// the entry's own array. False for an array without its terminator (a
// damaged entry), which the sort then compares as the catalogue reads it.
template <size_t N>
bool pack(const char (&a)[N], uint64_t& v) {
  static_assert(N <= 9);
  v = 0;
  bool ended = false;
  for (size_t i = 0; i < 8; ++i) {
    const unsigned char b = i < N ? static_cast<unsigned char>(a[i]) : 0;
    ended = ended || b == 0;
    v = v << 8 | (ended ? 0u : b);
  }
  return ended || (N == 9 && a[N - 1] == 0);
}

// Ranks of texts: equal texts share a rank, and ranks keep the texts'
// byte order. The last slot stands for an index out of the table (an
// empty text).
template <typename TextOf>
std::vector<uint32_t> ranks(int n, TextOf text_of) {
  std::vector<uint32_t> by_text(static_cast<size_t>(n) + 1), rank(static_cast<size_t>(n) + 1);
  auto text = [&](uint32_t i) {
    return i < static_cast<uint32_t>(n) ? text_of(static_cast<int>(i)) : std::string_view();
  };
  for (int i = 0; i <= n; ++i) by_text[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  std::sort(by_text.begin(), by_text.end(),
            [&](uint32_t x, uint32_t y) { return text(x) < text(y); });
  uint32_t r = 0;
  for (size_t i = 0; i < by_text.size(); ++i) {
    if (i > 0 && text(by_text[i]) != text(by_text[i - 1])) ++r;
    rank[by_text[i]] = r;
  }
  return rank;
}

// One entry of a sort with its keys worked out beforehand, so that a
// comparison reads numbers rather than texts; what it cannot hold as a
// number (categories, comments) it reads from the catalogue.
struct PreparedSide {
  const Catalog* cat;
  uint64_t own_name, arc_name;
  uint32_t own_ext, arc_ext;
  uint32_t bytes_, stamp;
  long disk_no;
  uint32_t disk_rank, subdir_rank;
  uint32_t value;  // the list entry as it was
  uint32_t index;  // the file
  int archive_disk;
  uint32_t archive;  // the archive a member lies in
  bool member, empty;

  const FileEntry& file() const { return cat->files[index]; }
  bool no_name() const { return empty; }
  bool member_of(const PreparedSide& o) const { return member && archive == o.index; }
  bool on_disk(int d) const { return archive_disk == d; }
  int name(const PreparedSide& o) const { return order(own_name, o.own_name); }
  int ext(const PreparedSide& o) const { return order(own_ext, o.own_ext); }
  int archive_name(const PreparedSide& o) const { return order(arc_name, o.arc_name); }
  int archive_ext(const PreparedSide& o) const { return order(arc_ext, o.arc_ext); }
  int disk(const PreparedSide& o) const { return order(disk_rank, o.disk_rank); }
  int disk_number_of(const PreparedSide& o) const { return order(disk_no, o.disk_no); }
  int subdir(const PreparedSide& o) const { return order(subdir_rank, o.subdir_rank); }
  int size(const PreparedSide& o) const { return order(bytes_, o.bytes_); }
  int when(const PreparedSide& o) const { return order(stamp, o.stamp); }
  int category(const PreparedSide& o) const {
    return optional_text(file().category, o.file().category);
  }
  int comment(const PreparedSide& o) const {
    return optional_text(file().comment, o.file().comment);
  }
};

// How a key treats two files besides its own comparison.
enum class KeyRule {
  kName,         // .ID entries first in both directions; an archive before its own members
  kArchive,      // .ID entries first; counts towards the archive rule of kName
  kValue,        // its comparison alone
  kCheckedDisk,  // the files on the checked disk first, equal among themselves
};

// The sort keys, one row each: the number the user types, the words of the
// menu (none for a key the program sets itself), the rule, the comparison
// straight from the catalogue and over prepared keys, and for the keys a
// sort by words can take, the number whose order is the key's.
struct SortKeyRow {
  int number;
  const char* menu;
  KeyRule rule;
  int (DirectSide::*direct)(const DirectSide&) const;
  int (PreparedSide::*prepared)(const PreparedSide&) const;
  uint64_t (*word)(const PreparedSide&);
};

using R = KeyRule;
using D = DirectSide;
using P = PreparedSide;
constexpr SortKeyRow kSortKeys[] = {
    {1, "filename", R::kName, &D::name, &P::name,
     [](const P& p) -> uint64_t { return p.own_name; }},
    {2, "extension", R::kName, &D::ext, &P::ext, [](const P& p) -> uint64_t { return p.own_ext; }},
    {3, "disk name", R::kValue, &D::disk, &P::disk,
     [](const P& p) -> uint64_t { return p.disk_rank; }},
    {4, "disk name as number", R::kValue, &D::disk_number_of, &P::disk_number_of,
     [](const P& p) {
       return static_cast<uint64_t>(static_cast<int64_t>(p.disk_no)) ^ (uint64_t{1} << 63);
     }},
    {5, "subdirectory", R::kValue, &D::subdir, &P::subdir,
     [](const P& p) -> uint64_t { return p.subdir_rank; }},
    {6, "size", R::kValue, &D::size, &P::size, [](const P& p) -> uint64_t { return p.bytes_; }},
    {7, "date and time", R::kValue, &D::when, &P::when,
     [](const P& p) -> uint64_t { return p.stamp; }},
    {8, "category", R::kValue, &D::category, &P::category, nullptr},
    {9, "comment", R::kValue, &D::comment, &P::comment, nullptr},
    {10, "archive file name", R::kArchive, &D::archive_name, &P::archive_name, nullptr},
    {11, "archive file extension", R::kArchive, &D::archive_ext, &P::archive_ext, nullptr},
    {12, nullptr, R::kCheckedDisk, nullptr, nullptr, nullptr},
};
constexpr int kMaxUserKey = 11;  // the keys of the menu

// The row of a key; nullptr for 0 (no key) or a number without one.
const SortKeyRow* key_row(int number) {
  return number >= 1 && number <= static_cast<int>(std::size(kSortKeys)) ? &kSortKeys[number - 1]
                                                                         : nullptr;
}

template <typename Side>
int compare_by(const SortKeyRow& row, const Side& a, const Side& b) {
  if constexpr (std::is_same_v<Side, DirectSide>)
    return (a.*row.direct)(b);
  else
    return (a.*row.prepared)(b);
}

// The menu: the first six keys in the left column, the others beside them.
std::string sort_menu() {
  constexpr size_t kRows = 6, kLeft = 28;
  std::string menu = "\nAvailable sorting options (change sign for decreasing order):\n";
  for (size_t i = 0; i < kRows; ++i) {
    auto item = [](const SortKeyRow& k) { return std::to_string(k.number) + " - " + k.menu; };
    std::string line = "   " + item(kSortKeys[i]);
    if (i + kRows < static_cast<size_t>(kMaxUserKey)) {
      line.resize(kLeft, ' ');
      line += item(kSortKeys[i + kRows]);
    }
    menu += line + "\n";
  }
  return menu;
}

// The comparison by the keys in order, over any reading of the two files
// (straight from the catalogue, or the sort's prepared keys).
template <typename Side>
int compare_sides(const SortKeys& keys, int checked_disk, const Side& A, const Side& B) {
  int archive_equal = 0;  // archive keys passed as equal so far
  bool members_checked = false;
  for (int e = 0; e < keys.count; ++e) {
    const SortKey k = keys.keys[static_cast<size_t>(e)];
    const SortKeyRow* row = key_row(k.key);
    if (!row) continue;  // key 0 after the first
    int r = 0;
    switch (row->rule) {
      case KeyRule::kName:
      case KeyRule::kArchive: {
        bool ea = A.no_name(), eb = B.no_name();
        if (ea != eb) return ea ? -1 : 1;
        if (ea) continue;
        if (row->rule == KeyRule::kArchive) {
          r = compare_by(*row, A, B);
          if (r == 0) ++archive_equal;
          break;
        }
        if (archive_equal >= 2 && !members_checked) {
          members_checked = true;
          if (B.member_of(A)) return -1;
          if (A.member_of(B)) return 1;
        }
        r = compare_by(*row, A, B);
        break;
      }
      case KeyRule::kValue:
        r = compare_by(*row, A, B);
        break;
      case KeyRule::kCheckedDisk: {
        bool on_a = A.on_disk(checked_disk), on_b = B.on_disk(checked_disk);
        if (on_a) return on_b ? 0 : -1;
        if (on_b) return 1;
        continue;
      }
    }
    if (r != 0) return k.dir * r;
  }
  return 0;
}

bool uses_key(const SortKeys& keys, int key) {
  for (int e = 0; e < keys.count; ++e)
    if (keys.keys[static_cast<size_t>(e)].key == key) return true;
  return false;
}

// What the keys in use need of the catalogue as a whole: ranks of the
// disk names and subdirectories, the disks' numbers.
struct KeyTables {
  std::vector<uint32_t> disk_ranks, subdir_ranks;
  std::vector<long> disk_numbers;
};

KeyTables key_tables(const Context& ctx) {
  const Catalog& cat = ctx.cat;
  const SortKeys& keys = ctx.sel.sort;
  KeyTables t;
  if (uses_key(keys, 3))
    t.disk_ranks = ranks(cat.disk_count, [&](int d) {
      return std::string_view(cat.disks[static_cast<size_t>(d)].name);
    });
  if (uses_key(keys, 4)) {
    t.disk_numbers.resize(static_cast<size_t>(cat.disk_count) + 1);
    for (int d = 0; d <= cat.disk_count; ++d)
      t.disk_numbers[static_cast<size_t>(d)] =
          disk_number(d < cat.disk_count ? std::string_view(cat.disks[static_cast<size_t>(d)].name)
                                         : std::string_view());
  }
  if (uses_key(keys, 5))
    t.subdir_ranks = ranks(cat.subdir_count, [&](int s) {
      return std::string_view(cat.subdirs[static_cast<size_t>(s)].path);
    });
  return t;
}

// One list entry with its keys worked out; false when a name is too long
// to be held as a number (a damaged catalogue), and the sort then compares
// the catalogue's texts.
bool prepare(const Catalog& cat, const KeyTables& t, uint32_t value, PreparedSide& p) {
  p.cat = &cat;
  p.value = value;
  p.index = value;
  const FileEntry& f = cat.files[p.index];
  const FileEntry& a = archive_of(cat, f);
  uint64_t ext = 0, arc_ext = 0;
  if (!pack(f.name, p.own_name) || !pack(a.name, p.arc_name) || !pack(f.ext, ext) ||
      !pack(a.ext, arc_ext))
    return false;
  p.own_ext = static_cast<uint32_t>(ext >> 32);
  p.arc_ext = static_cast<uint32_t>(arc_ext >> 32);
  if (static_cast<uint32_t>(ext) != 0 || static_cast<uint32_t>(arc_ext) != 0) return false;
  p.bytes_ = f.size;
  p.stamp = static_cast<uint32_t>(f.date) << 16 | f.time;
  const int disk = std::min<int>(a.disk_index(), cat.disk_count);
  p.disk_rank = t.disk_ranks.empty() ? 0 : t.disk_ranks[static_cast<size_t>(disk)];
  p.disk_no = t.disk_numbers.empty() ? 0 : t.disk_numbers[static_cast<size_t>(disk)];
  const int dir = std::min<int>(subdir_index(a), cat.subdir_count);
  p.subdir_rank = t.subdir_ranks.empty() ? 0 : t.subdir_ranks[static_cast<size_t>(dir)];
  p.archive_disk = a.disk_index();
  p.archive = f.dir;
  p.member = f.is_member();
  p.empty = f.name[0] == 0;
  return true;
}

void qsort_failure(void* arg) { scr_message(static_cast<Context*>(arg)->con, "qsort failure"); }

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

// The menu and the key editor until a list passes; false on Escape.
bool edit_keys(Context& ctx, int mode) {
  const SortKeys before = ctx.sel.sort;
  const int fixed = mode == 2 ? before.count : 0;
  std::string text = ctx.set.default_sort_keys;
  for (;;) {
    say(ctx, sort_menu());
    say(ctx, "Enter/edit sort options separated by commas (none for unsorted) or ");
    say(ctx, "ESC");
    say(ctx, ":\n");
    int used = 0;
    for (int e = 0; e < fixed; ++e) {
      const SortKey& k = before.keys[static_cast<size_t>(e)];
      std::string shown = std::to_string(k.key * k.dir) + ",";
      scr_puts(ctx.con, shown);
      used += static_cast<int>(shown.size());
    }
    const int len = std::max(1, kListLen - used);
    text = getname(ctx.con, len, true, text).value_or("");
    if (ctx.con.prm.esc_aborted) {
      ctx.sel.sort = before;
      return false;
    }
    SortKeys keys = before;
    if (parse_sort_keys(ctx, text, fixed, keys)) {
      ctx.sel.sort = keys;
      return true;
    }
  }
}

// The keys with a word (and 0, passed over) need no text and no rule
// between two files: each becomes one or two numbers per entry, the
// direction folded in, and a comparison is the first unequal number.
bool word_keys(const SortKeys& keys) {
  for (int e = 0; e < keys.count; ++e) {
    const int key = keys.keys[static_cast<size_t>(e)].key;
    const SortKeyRow* row = key_row(key);
    if (key != 0 && !(row && row->word)) return false;
  }
  return true;
}

int fill_words(const SortKeys& keys, const PreparedSide& p, uint64_t* w) {
  int n = 0;
  for (int e = 0; e < keys.count; ++e) {
    const SortKey k = keys.keys[static_cast<size_t>(e)];
    const SortKeyRow* row = key_row(k.key);
    if (!row) continue;
    uint64_t v = row->word(p);
    if (row->rule == KeyRule::kName) {
      // A .ID entry first whatever the direction; two of them pass the
      // key, extensions and all.
      w[n++] = p.empty ? 0 : 1;
      if (p.empty) v = 0;
    }
    w[n++] = k.dir < 0 ? ~v : v;
  }
  return n;
}

// A list entry and its words side by side, for lists of few words: the
// comparisons then read the entries themselves.
template <int W>
struct WordEntry {
  uint64_t w[W];
  uint32_t value;
};

template <int W>
void sort_entries(Context& ctx, const uint64_t* words, size_t stride, uint32_t* v, int n) {
  std::vector<WordEntry<W>> entries(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    WordEntry<W>& e = entries[static_cast<size_t>(i)];
    std::copy_n(words + stride * static_cast<size_t>(i), W, e.w);
    e.value = v[i];
  }
  quick_insertion_sort(
      entries.data(), n,
      [](const WordEntry<W>& x, const WordEntry<W>& y) {
        for (int k = 0; k < W; ++k)
          if (x.w[k] != y.w[k]) return x.w[k] < y.w[k] ? -1 : 1;
        return 0;
      },
      qsort_failure, &ctx);
  for (int i = 0; i < n; ++i) v[i] = entries[static_cast<size_t>(i)].value;
}

// Sorts by the words of word_keys. The words live in the context between
// sorts, so that a long list does not fault fresh pages in each time.
bool by_words(Context& ctx, const KeyTables& t, uint32_t* v, int n) {
  const SortKeys& keys = ctx.sel.sort;
  const size_t stride = static_cast<size_t>(2 * keys.count);
  std::vector<uint64_t>& words = ctx.sel.sort_words;
  if (words.size() < stride * static_cast<size_t>(n)) words.resize(stride * static_cast<size_t>(n));
  int used = 0;
  for (int i = 0; i < n; ++i) {
    PreparedSide p;
    if (!prepare(ctx.cat, t, v[i], p)) return false;
    used = fill_words(keys, p, words.data() + stride * static_cast<size_t>(i));
  }
  const uint64_t* base = words.data();
  switch (used) {
    case 1:
      sort_entries<1>(ctx, base, stride, v, n);
      return true;
    case 2:
      sort_entries<2>(ctx, base, stride, v, n);
      return true;
    case 3:
      sort_entries<3>(ctx, base, stride, v, n);
      return true;
    case 4:
      sort_entries<4>(ctx, base, stride, v, n);
      return true;
    default:
      break;
  }
  std::vector<uint32_t> values(v, v + n), slots(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) slots[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  quick_insertion_sort(
      slots.data(), n,
      [&](uint32_t a, uint32_t b) {
        const uint64_t* x = base + stride * a;
        const uint64_t* y = base + stride * b;
        for (int k = 0; k < used; ++k)
          if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
        return 0;
      },
      qsort_failure, &ctx);
  for (int i = 0; i < n; ++i) v[i] = values[slots[static_cast<size_t>(i)]];
  return true;
}

}  // namespace

bool parse_sort_keys(Context& ctx, std::string_view text, int fixed, SortKeys& keys) {
  keys.count = fixed;
  bool any = false;
  for (const NumberToken& t : number_tokens(text)) {
    if (!t.number) {
      scr_message(ctx.con, "Error, bad sort option " + std::string(t.text));
      return false;
    }
    if (keys.count == SortKeys::kMax) {
      scr_message(ctx.con, "Too many sort keys", kMsgNoWait);
      return false;
    }
    const int typed = t.value;
    const bool negative = typed < 0 || (typed == 0 && t.text[0] == '-');
    int magnitude = std::abs(typed);
    for (int e = 0; e < keys.count; ++e) {
      if (magnitude != 0 && keys.keys[static_cast<size_t>(e)].key == magnitude) {
        scr_message(ctx.con, printf_string("Duplicate sort option %d", magnitude), kMsgNoWait);
        return false;
      }
    }
    if (magnitude > kMaxUserKey) {
      scr_message(ctx.con, printf_string("Illegal sort option %d", typed), kMsgNoWait);
      return false;
    }
    keys.keys[static_cast<size_t>(keys.count++)] = {static_cast<int16_t>(magnitude),
                                                    static_cast<int8_t>(negative ? -1 : 1)};
    any = true;
  }
  if (!any && fixed == 0) keys.keys[static_cast<size_t>(keys.count++)] = {0, 1};
  return true;
}

int compare_files(Context& ctx, uint32_t ia, uint32_t ib) {
  const Catalog& cat = ctx.cat;
  const FileEntry& fa = cat.files[ia];
  const FileEntry& fb = cat.files[ib];
  return compare_sides(ctx.sel.sort, ctx.sel.checked_disk,
                       DirectSide{cat, fa, archive_of(cat, fa), static_cast<int>(ia)},
                       DirectSide{cat, fb, archive_of(cat, fb), static_cast<int>(ib)});
}

void sort_selection(Context& ctx, uint32_t* v, int n, CompareFn cmp) {
  if (cmp == compare_files && n > 1) {
    // The same steps over entries whose keys are worked out beforehand:
    // the same order.
    const SortKeys& keys = ctx.sel.sort;
    const KeyTables tables = key_tables(ctx);
    if (word_keys(keys)) {
      if (by_words(ctx, tables, v, n)) return;
    } else {
      std::vector<PreparedSide> sides(static_cast<size_t>(n));
      bool ok = true;
      for (int i = 0; i < n && ok; ++i)
        ok = prepare(ctx.cat, tables, v[i], sides[static_cast<size_t>(i)]);
      if (ok) {
        const int checked = ctx.sel.checked_disk;
        quick_insertion_sort(
            sides.data(), n,
            [&](const PreparedSide& a, const PreparedSide& b) {
              return compare_sides(keys, checked, a, b);
            },
            qsort_failure, &ctx);
        for (int i = 0; i < n; ++i) v[i] = sides[static_cast<size_t>(i)].value;
        return;
      }
    }
  }
  quick_insertion_sort(
      v, n, [&](uint32_t a, uint32_t b) { return cmp(ctx, a, b); }, qsort_failure, &ctx);
}

void sort_current(Context& ctx) {
  const SortKeys& keys = ctx.sel.sort;
  if (keys.count == 0 || keys.keys[0].key == 0) return;
  scr_puts(ctx.con, "Sorting...");
  sort_selection(ctx, ctx.cat.selection.data(), ctx.cat.selection_count, compare_files);
  scr_newline(ctx.con);
}

void set_sort_keys(Context& ctx, std::initializer_list<int> keys) {
  SortKeys& s = ctx.sel.sort;
  s.count = 0;
  for (int k : keys) {
    if (s.count == SortKeys::kMax) break;
    s.keys[static_cast<size_t>(s.count++)] = {static_cast<int16_t>(std::abs(k)),
                                              static_cast<int8_t>(k < 0 ? -1 : 1)};
  }
}

int sort_options(Context& ctx, int mode) {
  if (mode != 1 && !edit_keys(ctx, mode)) return 1;
  sort_current(ctx);
  return 0;
}

}  // namespace dv
