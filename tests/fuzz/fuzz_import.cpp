// Fuzz target: arbitrary bytes as a comment list, read with a layout taken
// from the first bytes, against a small catalogue of two disks. Importing
// must never crash or hang; what it stores fits the longest comment and
// category, holds no control bytes, and only entries named by some line
// change (never a disk's .ID entry).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "comments/import.h"
#include "tests/support/harness.h"

namespace {

struct Entry {
  const char* name;
  const char* ext;
  uint16_t disk;
  const char* comment;
  const char* category;
};

// A disk's .ID entry, names that share first characters, one name with a
// graphic character, and one name on both disks.
constexpr Entry kEntries[] = {
    {"", "ID", 0, "First disk", "DISKS"}, {"FOO", "TXT", 0, "", ""}, {"FOO", "TXT", 1, "Kept", ""},
    {"FOOBAR", "", 0, "", "OLD"},         {"BAR", "EXE", 0, "", ""}, {"LONGNAME", "DOC", 1, "", ""},
    {"\x82T\xe9", "A", 1, "", ""},        {"Z", "Z", 1, "", ""},
};
constexpr int kCount = sizeof kEntries / sizeof kEntries[0];

struct Fixture {
  Fixture() : drive(&h.mount_temp('A')) {}
  dv::test::Harness h;
  dv::test::TempDir* drive;
};

// Column settings: 0-based, -1 for none, mostly near the start of a line
// and now and then far past it.
int column(uint8_t b, bool may_be_none) {
  if (may_be_none && b % 4 == 0) return -1;
  return b < 0xF0 ? b % 40 : 200 + b % 100;
}

bool clean(const std::string& s, int longest) {
  if (static_cast<int>(s.size()) > longest) return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<uint8_t>(c);
    return u < 32 || u == 127;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fx = new Fixture;
  if (size < 8) return 0;
  dv::ImportLayout l;
  l.fn_ext = data[0] & 1;
  l.replace = data[0] & 2;
  const bool strip = data[0] & 4;
  if (data[0] & 8) l.common_category = std::string("Common").substr(0, data[0] >> 5);
  l.name_col = column(data[1], false);
  l.ext_col = column(data[2], false);
  l.comment_col = column(data[3], true);
  l.category_col = column(data[4], true);
  const int longest_comment = data[5] % 80;
  const int longest_category = data[6] % 20;
  if (static_cast<int>(l.common_category.size()) > longest_category) l.common_category.clear();
  fx->drive->write("LIST.TXT", std::string(reinterpret_cast<const char*>(data) + 8, size - 8));

  fx->h.ctx = std::make_unique<dv::Context>(fx->h.os);
  dv::Context& ctx = *fx->h.ctx;
  dv::test::make_tables(ctx, 16, 2, 2);
  ctx.cat.disk_count = 2;
  for (const Entry& src : kEntries) {
    dv::FileEntry& e = ctx.cat.files[ctx.cat.file_count++];
    std::strncpy(e.name, src.name, 8);
    std::strncpy(e.ext, src.ext, 3);
    e.disk = src.disk;
    e.comment = src.comment;
    e.category = src.category;
  }
  ctx.set.max_comment_len = longest_comment;
  ctx.set.max_category_len = longest_category;

  dv::platform::DosFile f;
  if (f.open(ctx.os.drives, "A:\\LIST.TXT", dv::platform::OpenMode::kRead, true) !=
      dv::platform::kOk)
    std::abort();
  dv::ImportIndex index;
  dv::build_import_index(ctx, index);
  dv::ImportCounts n;
  dv::import_lines(ctx, f, strip, l, index, n);

  if (n.named > n.lines || n.comments > n.named * kCount || n.categories > n.named * kCount)
    std::abort();
  if (ctx.cat.selection_count != kCount) std::abort();
  for (int i = 0; i < kCount; ++i) {
    const dv::FileEntry& e = ctx.cat.files[static_cast<size_t>(i)];
    const Entry& src = kEntries[i];
    const bool changed = e.comment != src.comment || e.category != src.category;
    if (!changed) continue;
    if (i == 0 || (n.comments == 0 && n.categories == 0)) std::abort();
    if (e.comment != src.comment && !clean(e.comment, longest_comment)) std::abort();
    if (e.category != src.category && !clean(e.category, longest_category)) std::abort();
    // Without replace a text only goes where there was none.
    if (!l.replace && ((e.comment != src.comment && *src.comment) ||
                       (e.category != src.category && *src.category)))
      std::abort();
  }
  return 0;
}
