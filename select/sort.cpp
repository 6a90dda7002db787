// The sort keys: the key prompt, the comparison of two files key by key,
// and the sort of the SelectionList.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/select.h"
#include "select/sort_engine.h"
#include "select/tokens.h"

namespace dv {
namespace {

constexpr int kMaxUserKey = 11;
constexpr int kCheckedDiskKey = 12;
constexpr int kListLen = 79;

constexpr const char* kSortMenu =
    "\nAvailable sorting options (change sign for decreasing order):\n"
    "   1 - filename             7 - date and time\n"
    "   2 - extension            8 - category\n"
    "   3 - disk name            9 - comment\n"
    "   4 - disk name as number  10 - archive file name\n"
    "   5 - subdirectory         11 - archive file extension\n"
    "   6 - size\n";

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
    unsigned char x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return order(a.size(), b.size());
}

// A missing text sorts first, then the texts with letters folded.
int optional_text(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return order(!a.empty(), !b.empty());
  return folded(a, b);
}

struct Sides {
  const FileEntry& f;  // the file itself
  const FileEntry& a;  // the archive holding it, or the file
  int index;
};

const FileEntry& archive_of(const Catalog& cat, const FileEntry& f) {
  return f.is_member() && f.dir < cat.file_count ? cat.files[f.dir] : f;
}

std::string_view disk_name_of(const Catalog& cat, const FileEntry& f) {
  int d = f.disk_index();
  return d < cat.disk_count ? std::string_view(cat.disks[static_cast<size_t>(d)].name) : std::string_view();
}

std::string_view subdir_of(const Catalog& cat, const FileEntry& a) {
  uint16_t dir = a.is_member() ? 0 : a.dir;
  return dir < cat.subdir_count ? std::string_view(cat.subdirs[dir].path) : std::string_view();
}

bool member_of(const Sides& m, const Sides& archive) {
  return m.f.is_member() && m.f.dir == archive.index;
}

void qsort_failure(void* arg) {
  scr_message(static_cast<Context*>(arg)->con, "qsort failure");
}

void say(Context& ctx, std::string_view text) { scr_say(ctx.con, ctx.con.scr.dos_prompts, {text}); }

// The menu and the key editor until a list passes; false on Escape.
bool edit_keys(Context& ctx, int mode) {
  const SortKeys before = ctx.sel.sort;
  const int fixed = mode == 2 ? before.count : 0;
  std::string text = ctx.set.default_sort_keys;
  for (;;) {
    say(ctx, kSortMenu);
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
    char buf[64];
    for (int e = 0; e < keys.count; ++e) {
      if (magnitude != 0 && keys.keys[static_cast<size_t>(e)].key == magnitude) {
        std::snprintf(buf, sizeof buf, "Duplicate sort option %d", magnitude);
        scr_message(ctx.con, buf, kMsgNoWait);
        return false;
      }
    }
    if (magnitude > kMaxUserKey) {
      std::snprintf(buf, sizeof buf, "Illegal sort option %d", typed);
      scr_message(ctx.con, buf, kMsgNoWait);
      return false;
    }
    keys.keys[static_cast<size_t>(keys.count++)] = {static_cast<int16_t>(magnitude),
                                                    static_cast<int8_t>(negative ? -1 : 1)};
    any = true;
  }
  if (!any && fixed == 0) keys.keys[static_cast<size_t>(keys.count++)] = {0, 1};
  return true;
}


int compare_files(Context& ctx, uint16_t ia, uint16_t ib) {
  const Catalog& cat = ctx.cat;
  ia &= ~kPageMark;
  ib &= ~kPageMark;
  const FileEntry& fa = cat.files[ia];
  const FileEntry& fb = cat.files[ib];
  const Sides A{fa, archive_of(cat, fa), ia}, B{fb, archive_of(cat, fb), ib};
  const SortKeys& keys = ctx.sel.sort;
  int archive_equal = 0;    // keys 10 and 11 passed as equal so far
  bool members_checked = false;
  for (int e = 0; e < keys.count; ++e) {
    const SortKey k = keys.keys[static_cast<size_t>(e)];
    int r = 0;
    switch (k.key) {
      case 1: case 2: case 10: case 11: {
        // .ID entries come first in both directions.
        bool ea = A.f.name[0] == 0, eb = B.f.name[0] == 0;
        if (ea != eb) return ea ? -1 : 1;
        if (ea) continue;
        if (k.key == 10 || k.key == 11) {
          r = k.key == 10 ? bytes(A.a.name, B.a.name) : bytes(A.a.ext, B.a.ext);
          if (r == 0) ++archive_equal;
          break;
        }
        if (archive_equal >= 2 && !members_checked) {
          // An archive comes before its own members in both directions.
          members_checked = true;
          if (member_of(B, A)) return -1;
          if (member_of(A, B)) return 1;
        }
        r = k.key == 1 ? bytes(A.f.name, B.f.name) : bytes(A.f.ext, B.f.ext);
        break;
      }
      case 3:
        r = bytes(disk_name_of(cat, A.a), disk_name_of(cat, B.a));
        break;
      case 4:
        r = order(disk_number(disk_name_of(cat, A.a)), disk_number(disk_name_of(cat, B.a)));
        break;
      case 5:
        r = bytes(subdir_of(cat, A.a), subdir_of(cat, B.a));
        break;
      case 6:
        r = order(A.f.size, B.f.size);
        break;
      case 7:
        r = A.f.date != B.f.date ? order(A.f.date, B.f.date) : order(A.f.time, B.f.time);
        break;
      case 8:
        r = optional_text(A.f.category, B.f.category);
        break;
      case 9:
        r = optional_text(A.f.comment, B.f.comment);
        break;
      case kCheckedDiskKey: {
        const int checked = ctx.sel.checked_disk;
        bool on_a = A.a.disk_index() == checked, on_b = B.a.disk_index() == checked;
        if (on_a) return on_b ? 0 : -1;
        if (on_b) return 1;
        continue;
      }
      default:
        continue;  // key 0 after the first
    }
    if (r != 0) return k.dir * r;
  }
  return 0;
}

void sort_selection(Context& ctx, uint16_t* v, int n, CompareFn cmp) {
  quick_insertion_sort(v, n, [&](uint16_t a, uint16_t b) { return cmp(ctx, a, b); }, qsort_failure, &ctx);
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
    s.keys[static_cast<size_t>(s.count++)] = {static_cast<int16_t>(std::abs(k)), static_cast<int8_t>(k < 0 ? -1 : 1)};
  }
}

int sort_options(Context& ctx, int mode) {
  if (mode != 1 && !edit_keys(ctx, mode)) return 1;
  sort_current(ctx);
  return 0;
}

}  // namespace dv
