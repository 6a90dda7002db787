// Record streams over whole database files for the companion programs.
#include "core/dbstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "config/textline.h"

namespace dv {
namespace {

// A line of at most `limit` characters; a longer one is a damaged file (the
// writers never make one), so the records after it are never read out of
// step.
int read_limited(platform::DosFile& f, size_t limit, std::string& out) {
  // Reading up to two characters past the limit lets an overlong line come back longer than
  // `limit`, so the next test can tell it from one that just fits.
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

}  // namespace

int db_read_head(platform::DosFile& f, DbHead& h) {
  int rc = db_read_magic(f, h.variant, h.magic);
  if (rc != kDbOk) return rc;
  rc = db_read_version(f, h.version, h.release1);
  // One test serves two exits: a failed read, and a release-1 file, which leaves with kDbOk before
  // its counts are read. Callers must look at `release1` before they use `counts`.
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
  r.disk = db_get_word(b, h.variant);
  int rc = read_limited(f, kDbPathMax, r.path);
  if (rc != kDbOk) return rc;
  if (r.disk >= h.counts.disks && !(index == 0 && r.disk == 0)) return kDbBadIndex;
  return kDbOk;
}

int DbCopyRun::flush() {
  const size_t n = static_cast<size_t>(end_ - begin_);
  if (n > 0 && !failed_) {
    uint8_t* p = out_.reserve(n);
    if (p) {
      std::memcpy(p, begin_, n);
      for (size_t i = 0; i < patches_; ++i) {
        const DbVariant v = large_ ? DbVariant::kLarge : DbVariant::kOrdinary;
        uint8_t* words = p + patch_[i].at + kDbFileDisk;
        db_put_word(words, v, patch_[i].disk);
        db_put_word(words + db_word_size(v), v, patch_[i].dir);
      }
    }
    if (!p || out_.commit_write(n) != platform::kOk) failed_ = 1;
  }
  begin_ = end_ = nullptr;
  patches_ = 0;
  return failed_;
}

namespace {

// Decodes the records from `index` on among the `avail` bytes at p, each
// while at least the longest record's worth is shown (or the file's end),
// at most `max`: how many are sound, with `used` the bytes they take.
// kDbOk, or what is wrong with the first one when none is.
template <DbVariant v>
int decode_batch(const uint8_t* p, size_t avail, const DbHead& h, uint32_t index, DbFileView* out,
                 size_t max, size_t& n, size_t& used) {
  const bool release1 = h.release1;
  const uint32_t disks = h.counts.disks, subdirs = h.counts.subdirs;
  size_t at = 0;
  n = 0;
  do {
    DbFileView& r = out[n];
    int rc = db_decode_file(p + at, avail - at, v, release1, kDbCopyRules, r);
    if (rc == kDbOk && (db_disk_index(v, r.disk) >= disks ||
                        (db_is_member(v, r.disk) ? r.dir >= index : r.dir >= subdirs)))
      rc = kDbBadIndex;
    if (rc != kDbOk) {
      used = at;
      return n == 0 ? rc : kDbOk;  // the next batch starts with it
    }
    at += r.size;
    ++index;
  } while (++n < max && avail - at >= kDbFileRecordMax);
  used = at;
  return kDbOk;
}

}  // namespace

int DbFileReader::refill(uint32_t index) {
  // The views of the last batch are all used: the buffer may move now.
  if (f_.buffered() < kDbFileRecordMax)
    for (int i = 0; i < nruns_; ++i) runs_[i]->flush();
  size_t avail = 0, used = 0;
  const uint8_t* p = f_.peek(kDbFileRecordMax, avail);
  if (!p) return kDbShort;
  pos_ = 0;
  const int rc = h_.variant == DbVariant::kLarge
                     ? decode_batch<DbVariant::kLarge>(p, avail, h_, index, batch_,
                                                       std::size(batch_), count_, used)
                     : decode_batch<DbVariant::kOrdinary>(p, avail, h_, index, batch_,
                                                          std::size(batch_), count_, used);
  f_.consume(used);
  return rc;
}

int db_write_view(platform::DosFile& f, DbVariant from, DbVariant v, const DbFileView& r,
                  uint32_t disk, uint32_t dir, const std::string_view* category) {
  if (from == v && r.canonical && (r.has_category || !category)) {
    uint8_t* p = f.reserve(r.size);
    if (!p) return 1;
    std::memcpy(p, r.bytes, r.size);
    db_put_word(p + kDbFileDisk, v, disk);
    db_put_word(p + kDbFileDisk + db_word_size(v), v, dir);
    return f.commit_write(r.size) == platform::kOk ? 0 : 1;
  }
  const std::string_view* cat = r.has_category ? &r.category : category;
  uint8_t* p = f.reserve(db_file_fixed_size(v) + 2 + r.comment.size() + 2 +
                         (cat ? std::min(cat->size(), kDbCategoryMax) : 0));
  if (!p) return 1;
  const uint8_t* end =
      db_encode_file(p, v, r.bytes, disk, dir, r.has_comment ? &r.comment : nullptr, cat);
  return f.commit_write(static_cast<size_t>(end - p)) == platform::kOk ? 0 : 1;
}

int db_write_id_entry(platform::DosFile& f, DbVariant v, uint32_t disk, uint32_t dir) {
  DbFileFixed id;
  // The other fields keep their zero defaults, which gives the empty name that db_unnamed looks
  // for and ends the extension after "ID".
  std::memcpy(id.ext, "ID", 2);
  id.disk = db_disk_word(v, disk, false);
  id.dir = dir;
  return db_write_file(f, v, id, nullptr, nullptr);
}

int db_patch_counts(platform::DosFile& f, DbVariant v, const DbCounts& c) {
  uint8_t b[12];
  return patch_at(f, kDbCountsAt, b, db_put_counts(b, v, c));
}

int db_patch_file_count(platform::DosFile& f, DbVariant v, uint32_t files) {
  uint8_t b[4];
  db_put_word(b, v, files);
  const size_t w = db_word_size(v);
  return patch_at(f, kDbCountsAt + static_cast<int64_t>(2 * w), b, w);
}

}  // namespace dv
