// The file record layer: hand-made records of both variants read under the
// main program's and the companion programs' rules, from read buffers of
// several sizes with the record starting at every place of the buffer; and
// the main program's load and the companion programs' reader fed the same
// bytes.
#include "core/dbrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/dbstream.h"
#include "tests/support/dbbytes.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using Text = std::optional<std::string>;

// The fixed part of a record: name "NAME", extension "TXT", then date,
// time, size and the two indices in the variant's width.
std::string fixed(bool large, uint32_t disk = 1, uint32_t dir = 2) {
  test::DbBytes b(large);
  b.raw(std::string("NAME\0junk", 9)).field("TXT", 4);
  b.w16(0x1A21).w16(0x6000).w32(4096).word(disk).word(dir);
  return b.bytes;
}

// What one rule reads: the result, how far a short record got, the texts
// (nullopt: none announced) and the bytes the record takes.
struct Read {
  int rc;
  DbFileView::Part part;
  Text comment, category;
  size_t size;
};

struct Case {
  const char* what;
  bool large, release1;
  std::string bytes;  // the record; for `at_end`, the whole rest of the file
  bool at_end;        // the file ends with the record (else other bytes follow)
  Read load, copy;
};

constexpr auto kWhole = DbFileView::kWhole;

std::vector<Case> cases() {
  const std::string f = fixed(false), F = fixed(true, 0x80000000u, 70001);
  const size_t n = f.size();
  const std::string c1023(1023, 'c'), c1024(1024, 'c'), c2000(2000, 'c'), k254(254, 'k'),
      k255(255, 'k');
  auto same = [](Read r) { return std::pair<Read, Read>{r, r}; };
  std::vector<Case> v;
  auto add = [&v](const char* what, bool large, bool release1, std::string bytes, bool at_end,
                  std::pair<Read, Read> reads) {
    v.push_back({what, large, release1, std::move(bytes), at_end, reads.first, reads.second});
  };
  add("no texts", false, false, f + "  ", false, same({kDbOk, kWhole, {}, {}, n + 2}));
  add("both texts", false, false, f + "CQuarterly report\nCOFFICE\n", false,
      same({kDbOk, kWhole, "Quarterly report", "OFFICE", n + 26}));
  add("empty lines", false, false, f + "C\nC\n", false, same({kDbOk, kWhole, "", "", n + 4}));
  add("lines at their limits", false, false, f + "C" + c1023 + "\nC" + k254 + "\n", false,
      same({kDbOk, kWhole, c1023, k254, n + 1281}));
  add("release 1: one marker", false, true, f + "Cnote\n", false,
      same({kDbOk, kWhole, "note", {}, n + 6}));
  add("large variant", true, false, F + "Cabc\n ", false,
      same({kDbOk, kWhole, "abc", {}, F.size() + 6}));
  {
    Case& c = v.emplace_back(
        Case{"any other marker", false, false, f + "Xany marker\nC320x200\n", false, {}, {}});
    c.load = {kDbOk, kWhole, {}, {}, n + 2};  // "X" and "a": no texts
    c.copy = {kDbOk, kWhole, "any marker", "320x200", n + 21};
  }
  // A line over its limit: the main program takes 1023 characters, passes
  // one more, and reads the next byte as the next marker; the companion
  // programs refuse the record.
  add("comment of 1024", false, false, f + "C" + c1024 + "\n ", false, {});
  v.back().load = {kDbOk, kWhole, c1023, {}, n + 1026};
  v.back().copy = {kDbLongLine, DbFileView::kFixed, {}, {}, 0};
  add("comment of 2000", false, false, f + "C" + c2000 + "\n ", false, {});
  v.back().load = {kDbOk, kWhole, c1023, {}, n + 1026};
  v.back().copy = {kDbLongLine, DbFileView::kFixed, {}, {}, 0};
  add("category of 255", true, false, F + " C" + k255 + "\n", false, {});
  v.back().load = {kDbOk, kWhole, {}, k254, F.size() + 257};
  v.back().copy = {kDbLongLine, DbFileView::kComment, {}, {}, 0};
  // Files that end inside the record.
  add("fixed part cut", false, false, f.substr(0, n - 1), true,
      same({kDbShort, DbFileView::kNothing, {}, {}, 0}));
  add("no comment marker", false, false, f, true,
      same({kDbShort, DbFileView::kNothing, {}, {}, 0}));
  add("comment without line feed", false, false, f + "Cabc", true,
      same({kDbShort, DbFileView::kFixed, {}, {}, 0}));
  add("no category marker", false, false, f + "Cabc\n", true,
      same({kDbShort, DbFileView::kComment, {}, {}, 0}));
  add("1023 characters, then the end", false, false, f + "C" + c1023, true,
      same({kDbShort, DbFileView::kFixed, {}, {}, 0}));
  add("1024 characters, then the end", false, false, f + "C" + c1024, true, {});
  v.back().load = {kDbShort, DbFileView::kComment, {}, {}, 0};  // cut, then no category marker
  v.back().copy = {kDbShort, DbFileView::kFixed, {}, {}, 0};
  add("1025 characters, then the end", false, false, f + "C" + c1024 + "c", true, {});
  v.back().load = {kDbOk, kWhole, c1023, {}, n + 1026};  // the last "c" is the category marker
  v.back().copy = {kDbLongLine, DbFileView::kFixed, {}, {}, 0};
  return v;
}

TEST(DbRecord, EveryRecordAtEveryPlaceOfSmallAndDefaultBuffers) {
  test::TempDir dir;
  const std::string path = (dir.path() / "R.DIR").string();
  const std::string tail = "  the next record" + std::string(1500, '.');
  int checked = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const DbVariant v = c.large ? DbVariant::kLarge : DbVariant::kOrdinary;
    for (size_t shift = 0; shift < 130; ++shift) {
      const std::string bytes = std::string(shift, '-') + c.bytes + (c.at_end ? "" : tail);
      dir.write("R.DIR", bytes);
      for (size_t buffer : {size_t{64}, size_t{97}, size_t{0}}) {
        for (const bool copy : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "shift " << shift << " buffer " << buffer << " copy " << copy);
          const Read& want = copy ? c.copy : c.load;
          platform::DosFile in;
          ASSERT_EQ(in.open_host(path, platform::OpenMode::kRead), platform::kOk);
          if (buffer) in.set_buffer_size(buffer);
          std::string skipped(shift, '\0');
          size_t got = 0;
          ASSERT_EQ(in.read(skipped.data(), shift, got), platform::kOk);
          DbFileView r;
          ASSERT_EQ(db_read_file(in, v, c.release1, copy ? kDbCopyRules : kDbLoadRules, r),
                    want.rc);
          ASSERT_EQ(r.part, want.part);
          ++checked;
          if (want.rc != kDbOk) continue;
          ASSERT_EQ(r.size, want.size);
          ASSERT_EQ(std::string(reinterpret_cast<const char*>(r.bytes), r.size),
                    c.bytes.substr(0, r.size));
          ASSERT_EQ(r.has_comment, want.comment.has_value());
          ASSERT_EQ(r.has_category, want.category.has_value());
          ASSERT_EQ(r.comment, want.comment.value_or(""));
          ASSERT_EQ(r.category, want.category.value_or(""));
          // The file goes on right after the record.
          const size_t next = shift + r.size;
          ASSERT_EQ(in.getc(), next < bytes.size() ? static_cast<uint8_t>(bytes[next]) : -1);
        }
      }
    }
  }
  EXPECT_EQ(checked, static_cast<int>(cases().size()) * 130 * 6);
}

// Records whose markers are "C" or a blank and whose lines are within the
// limits read alike under both rules: the main program's load and the
// companion programs' reader must give the same fields for every record.
TEST(DbRecord, MainLoadAndCompanionReaderAgreeOnEveryField) {
  constexpr int kDisks = 3, kFiles = 3000;
  std::mt19937 rng(23);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  test::DbBytes b;
  b.header(kDisks, 1 + 2 * kDisks, kFiles);
  for (int d = 0; d < kDisks; ++d) b.disk("DISK" + std::to_string(d), kFiles / kDisks, 2);
  b.subdir(0, "Root");
  for (int d = 0; d < kDisks; ++d) b.subdir(d, "\\A").subdir(d, "\\B");
  struct Want {
    std::string name, ext, comment, category;
    uint32_t size, disk, dir;
    bool member;
  };
  std::vector<Want> want;
  int last_archive = -1;
  for (int i = 0; i < kFiles; ++i) {
    const uint32_t disk = static_cast<uint32_t>(i * kDisks / kFiles);
    if (i > 0 && disk != want.back().disk) last_archive = -1;
    Want w;
    w.name = std::string("ABCDEFGH").substr(0, pick(9));
    w.ext = std::string("XYZ").substr(0, pick(4));
    w.member = last_archive >= 0 && pick(4) == 0;
    w.disk = disk;
    w.dir = w.member       ? static_cast<uint32_t>(last_archive)
            : pick(3) == 0 ? 0
                           : 1 + 2 * disk + pick(2);
    if (!w.member && pick(3) == 0) last_archive = i;
    w.size = static_cast<uint32_t>(rng());
    const uint32_t length = pick(5) == 0 ? (pick(2) ? 1023 : 1000 + pick(24)) : pick(80);
    w.comment = pick(3) ? std::string(length, static_cast<char>('a' + i % 26)) : "";
    w.category = pick(2) ? std::string(pick(3) == 0 ? 254 : pick(30), 'K') : "";
    std::string name = w.name + '\0' + "garbage";  // junk after the terminator
    name.resize(9, '\0');
    b.raw(name).field(w.ext, 4);
    b.num(static_cast<uint32_t>(i), 2).num(static_cast<uint32_t>(i) * 7, 2);  // date, time
    b.w32(w.size).word(disk | (w.member ? 0x8000u : 0)).word(w.dir);
    b.text(w.comment.empty() ? Text() : Text(w.comment));
    b.text(w.category.empty() ? Text() : Text(w.category));
    want.push_back(w);
  }

  test::Harness h;
  test::TempDir& drive = h.mount_temp('A');
  drive.write("SAME.DIR", b.bytes);
  Context& ctx = *h.ctx;
  ctx.set.limit_files = kFiles + 1;
  ctx.set.max_comment_len = 1023;
  ASSERT_EQ(apply_size_limits(ctx, 5), 0);
  ctx.prog.db_file_name = "A:\\SAME.DIR";
  ctx.prog.db_name_given = true;
  ASSERT_EQ(getdvx(ctx, 0), 0);
  ASSERT_EQ(ctx.cat.file_count, kFiles);

  platform::DosFile in;
  ASSERT_EQ(in.open_host((drive.path() / "SAME.DIR").string(), platform::OpenMode::kRead),
            platform::kOk);
  in.set_buffer_size(97);
  DbHead head;
  ASSERT_EQ(db_read_head(in, head), kDbOk);
  for (uint32_t d = 0; d < head.counts.disks; ++d) {
    DbDisk disk;
    ASSERT_EQ(db_read_disk(in, head.variant, disk), kDbOk);
  }
  for (uint32_t s = 0; s < head.counts.subdirs; ++s) {
    DbSubdirRecord sub;
    ASSERT_EQ(db_stream_subdir(in, head, s, sub), kDbOk);
  }
  DbFileReader reader(in, head);
  int differ = 0;
  for (uint32_t i = 0; i < head.counts.files; ++i) {
    const DbFileView* r = nullptr;
    ASSERT_EQ(reader.next(i, r), kDbOk);
    const FileEntry& e = ctx.cat.files[i];
    const Want& w = want[i];
    // The companion programs' fields, taken from the record's bytes.
    const auto* p = r->bytes;
    const std::string name(reinterpret_cast<const char*>(p),
                           strnlen(reinterpret_cast<const char*>(p), 8));
    const std::string ext(reinterpret_cast<const char*>(p + 9),
                          strnlen(reinterpret_cast<const char*>(p + 9), 3));
    const bool fields = name == w.name && ext == w.ext && uint32_t{le16(p + 13)} == i &&
                        uint32_t{le16(p + 15)} == i * 7 && le32(p + 17) == w.size &&
                        db_disk_index(head.variant, r->disk) == w.disk &&
                        db_is_member(head.variant, r->disk) == w.member && r->dir == w.dir &&
                        r->comment == w.comment && r->category == w.category &&
                        r->has_comment == !w.comment.empty() &&
                        r->has_category == !w.category.empty();
    // The main program's entry, field for field.
    const bool same =
        e.name == name && e.ext == ext && e.date == le16(p + 13) && e.time == le16(p + 15) &&
        e.size == le32(p + 17) &&
        static_cast<uint32_t>(e.disk_index()) == db_disk_index(head.variant, r->disk) &&
        e.is_member() == db_is_member(head.variant, r->disk) && e.dir == r->dir &&
        e.comment == r->comment && e.category == r->category;
    differ += !fields || !same;
  }
  EXPECT_EQ(differ, 0);
  const DbFileView* end = nullptr;
  EXPECT_EQ(reader.next(kFiles, end), kDbShort);
}

}  // namespace
}  // namespace dv
