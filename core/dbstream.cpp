// Record streams over whole database files for the companion programs.
#include "core/dbstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/textline.h"

namespace dv {
namespace {

// A line of at most `limit` characters; a longer one is a damaged file (the
// writers never make one), so the records after it are never read out of
// step.
int read_limited(platform::DosFile& f, size_t limit, std::string& out) {
  if (!read_text_line(f, out, limit + 2)) return kDbShort;
  if (out.size() > limit) return kDbLongLine;
  return kDbOk;
}

int patch_at(platform::DosFile& f, int64_t at, const uint8_t* bytes, size_t n) {
  // The writes still buffered go out first: their failure (a full disk) is
  // a write error, not one of positioning.
  if (f.flush() != platform::kOk) return 2;
  int64_t end = 0;
  if (f.seek(0, SEEK_END, end) != platform::kOk || !seek_to(f, at)) return 1;
  if (f.write(bytes, n) != platform::kOk) return 2;
  return seek_to(f, end) ? 0 : 1;
}

void put_word(uint8_t* p, DbVariant v, uint32_t value) {
  if (v == DbVariant::kLarge)
    put_le32(p, value);
  else
    put_le16(p, static_cast<uint16_t>(value));
}

}  // namespace

int db_read_head(platform::DosFile& f, DbHead& h) {
  int rc = db_read_magic(f, h.variant, h.magic);
  if (rc != kDbOk) return rc;
  rc = db_read_version(f, h.version, h.release1);
  if (rc != kDbOk || h.release1) return rc;
  rc = db_read_counts(f, h.variant, h.counts);
  if (rc != kDbOk) return rc;
  // Every file holds at least the root record.
  if (h.counts.subdirs == 0) return kDbBadIndex;
  return kDbOk;
}

int db_stream_subdir(platform::DosFile& f, const DbHead& h, uint32_t index, DbSubdirRecord& r) {
  uint8_t b[4];
  if (!read_exact(f, b, db_word_size(h.variant))) return kDbShort;
  r.disk = h.variant == DbVariant::kLarge ? le32(b) : le16(b);
  int rc = read_limited(f, kDbPathMax, r.path);
  if (rc != kDbOk) return rc;
  if (r.disk >= h.counts.disks && !(index == 0 && r.disk == 0)) return kDbBadIndex;
  return kDbOk;
}

namespace {

// A marker at p[at] and the line it announces, as read_limited takes it.
int view_marked(const uint8_t* p, size_t avail, size_t& at, size_t limit, std::string_view& text,
                bool& present, bool& canonical) {
  if (at < avail) canonical &= p[at] == ' ' || p[at] == 'C';
  return db_view_marked_line(p, avail, at, limit, DbMarkers::kAnyButBlank, text, present);
}

}  // namespace

int db_view_file(platform::DosFile& f, const DbHead& h, uint32_t index, DbFileView& r) {
  const DbVariant v = h.variant;
  const size_t w = db_word_size(v), fixed = db_file_fixed_size(v);
  size_t avail = 0;
  const uint8_t* p = f.peek(kDbFileRecordMax, avail);
  if (!p || avail <= fixed) return kDbShort;
  r.bytes = p;
  r.disk = v == DbVariant::kLarge ? le32(p + kDbFileHead) : le16(p + kDbFileHead);
  r.dir = v == DbVariant::kLarge ? le32(p + kDbFileHead + w) : le16(p + kDbFileHead + w);
  size_t at = fixed;
  r.canonical = !h.release1;
  int rc = view_marked(p, avail, at, kDbCommentMax, r.comment, r.has_comment, r.canonical);
  if (rc != kDbOk) return rc;
  if (h.release1) {
    r.has_category = false;
    r.category = {};
  } else {
    rc = view_marked(p, avail, at, kDbCategoryMax, r.category, r.has_category, r.canonical);
    if (rc != kDbOk) return rc;
  }
  r.size = at;
  f.consume(at);
  if (db_disk_index(v, r.disk) >= h.counts.disks) return kDbBadIndex;
  const bool member = db_is_member(v, r.disk);
  if (member ? r.dir >= index : r.dir >= h.counts.subdirs) return kDbBadIndex;
  return kDbOk;
}

namespace {

// The first line feed among the n bytes at p. Lines are short: they are
// scanned 16 bytes at a time in place, which may look at up to 15 bytes past
// the n (the batch reader keeps that much in the buffer behind a record).
inline const uint8_t* find_line_end(const uint8_t* p, size_t n) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (size_t off = 0; off < n; off += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) {
      const size_t at = off + static_cast<size_t>(__builtin_ctz(mask));
      return at < n ? p + at : nullptr;
    }
  }
  return nullptr;
#else
  return static_cast<const uint8_t*>(std::memchr(p, '\n', n));
#endif
}

// The batch reader for one width of the indices.
template <bool kLarge>
size_t view_batch(const uint8_t* p, size_t avail, const DbCounts& c, uint32_t index, DbFileView* out,
                  size_t max, size_t& used) {
  constexpr size_t w = kLarge ? 4 : 2;
  constexpr uint32_t flag = kLarge ? 0x80000000u : 0x8000u;
  size_t at = 0, n = 0;
  while (n < max && avail - at >= kDbFileRecordMax) {
    const uint8_t* q = p + at;
    const uint32_t disk = kLarge ? le32(q + kDbFileHead) : le16(q + kDbFileHead);
    const uint32_t dir = kLarge ? le32(q + kDbFileHead + w) : le16(q + kDbFileHead + w);
    if ((disk & ~flag) >= c.disks || ((disk & flag) ? dir >= index : dir >= c.subdirs)) break;
    DbFileView& r = out[n];
    size_t k = kDbFileHead + 2 * w;
    bool canonical = true;
    // A marker and its line, found whole within the format's limit.
    auto line = [&](size_t limit, bool& present, std::string_view& text) {
      const uint8_t marker = q[k++];
      present = marker != ' ';
      text = {};
      if (!present) return true;
      canonical &= marker == 'C';
      const void* nl = find_line_end(q + k, limit + 1);
      if (!nl) return false;
      const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nl) - (q + k));
      text = std::string_view(reinterpret_cast<const char*>(q + k), len);
      k += len + 1;
      return true;
    };
    if (!line(kDbCommentMax, r.has_comment, r.comment) || !line(kDbCategoryMax, r.has_category, r.category))
      break;
    r.bytes = q;
    r.size = k;
    r.disk = disk;
    r.dir = dir;
    r.canonical = canonical;
    at += k;
    ++n;
    ++index;
  }
  used = at;
  return n;
}

}  // namespace

size_t db_view_files(platform::DosFile& f, const DbHead& h, uint32_t index, DbFileView* out, size_t max) {
  size_t avail = 0;
  if (h.release1 || max == 0) return 0;
  const uint8_t* p = f.peek(kDbFileRecordMax, avail);
  if (!p) return 0;
  size_t used = 0;
  const size_t n = h.variant == DbVariant::kLarge ? view_batch<true>(p, avail, h.counts, index, out, max, used)
                                                  : view_batch<false>(p, avail, h.counts, index, out, max, used);
  f.consume(used);
  return n;
}

int DbCopyRun::flush() {
  const size_t n = static_cast<size_t>(end_ - begin_);
  if (n > 0 && !failed_) {
    uint8_t* p = out_.reserve(n);
    if (p) {
      std::memcpy(p, begin_, n);
      for (size_t i = 0; i < patches_; ++i) {
        uint8_t* words = p + patch_[i].at + kDbFileHead;
        if (large_) {
          put_le32(words, patch_[i].disk);
          put_le32(words + 4, patch_[i].dir);
        } else {
          put_le16(words, static_cast<uint16_t>(patch_[i].disk));
          put_le16(words + 2, static_cast<uint16_t>(patch_[i].dir));
        }
      }
    }
    if (!p || out_.commit_write(n) != platform::kOk) failed_ = 1;
  }
  begin_ = end_ = nullptr;
  patches_ = 0;
  return failed_;
}

int DbFileReader::refill(uint32_t index, const DbFileView*& r) {
  // The views of the last batch are all used: the buffer may move now.
  if (f_.buffered() < kDbFileRecordMax)
    for (int i = 0; i < nruns_; ++i) runs_[i]->flush();
  pos_ = 0;
  count_ = db_view_files(f_, h_, index, batch_, std::size(batch_));
  if (count_ == 0) {
    // One record the batch reader leaves alone: a damaged one, or one at
    // the end of the file.
    r = &batch_[0];
    return db_view_file(f_, h_, index, batch_[0]);
  }
  r = &batch_[pos_++];
  return kDbOk;
}

int db_write_view(platform::DosFile& f, DbVariant from, DbVariant v, const DbFileView& r, uint32_t disk,
                  uint32_t dir, const std::string_view* category) {
  const size_t w = db_word_size(v);
  if (from == v && r.canonical && (r.has_category || !category)) {
    uint8_t* p = f.reserve(r.size);
    if (!p) return 1;
    std::memcpy(p, r.bytes, r.size);
    put_word(p + kDbFileHead, v, disk);
    put_word(p + kDbFileHead + w, v, dir);
    return f.commit_write(r.size) == platform::kOk ? 0 : 1;
  }
  const std::string_view* cat = r.has_category ? &r.category : category;
  uint8_t* p = f.reserve(db_file_fixed_size(v) + 2 + r.comment.size() + 2 + (cat ? std::min(cat->size(), kDbCategoryMax) : 0));
  if (!p) return 1;
  std::memcpy(p, r.bytes, kDbFileHead);
  put_word(p + kDbFileHead, v, disk);
  put_word(p + kDbFileHead + w, v, dir);
  uint8_t* end = db_put_marked(p + kDbFileHead + 2 * w, r.has_comment ? &r.comment : nullptr, kDbCommentMax);
  end = db_put_marked(end, cat, kDbCategoryMax);
  return f.commit_write(static_cast<size_t>(end - p)) == platform::kOk ? 0 : 1;
}

int db_write_id_entry(platform::DosFile& f, DbVariant v, uint32_t disk, uint32_t dir) {
  DbFileFixed id;
  std::memcpy(id.ext, "ID", 2);
  id.disk = db_disk_word(v, disk, false);
  id.dir = dir;
  return db_write_file(f, v, id, nullptr, nullptr);
}

int db_patch_counts(platform::DosFile& f, DbVariant v, const DbCounts& c) {
  uint8_t b[12];
  const size_t w = db_word_size(v);
  put_word(b, v, c.disks);
  put_word(b + w, v, c.subdirs);
  put_word(b + 2 * w, v, c.files);
  return patch_at(f, kDbCountsAt, b, 3 * w);
}

int db_patch_file_count(platform::DosFile& f, DbVariant v, uint32_t files) {
  uint8_t b[4];
  put_word(b, v, files);
  const size_t w = db_word_size(v);
  return patch_at(f, kDbCountsAt + static_cast<int64_t>(2 * w), b, w);
}

}  // namespace dv
