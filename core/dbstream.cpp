// Record streams over whole database files for the companion programs.
#include "core/dbstream.h"

#include <cstdio>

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

int read_marked(platform::DosFile& f, uint8_t marker, size_t limit, std::string& text, bool& present) {
  present = marker != ' ';
  text.clear();
  return present ? read_limited(f, limit, text) : kDbOk;
}

int patch_at(platform::DosFile& f, int64_t at, const uint8_t* bytes, size_t n) {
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

int db_stream_file(platform::DosFile& f, const DbHead& h, uint32_t index, DbFileRecord& r) {
  uint8_t marker = ' ';
  if (db_read_file_fixed(f, h.variant, r.fixed, marker) != kDbOk) return kDbShort;
  int rc = read_marked(f, marker, kDbCommentMax, r.comment, r.has_comment);
  if (rc != kDbOk) return rc;
  if (h.release1) {
    r.has_category = false;
    r.category.clear();
  } else {
    if (db_read_marker(f, marker) != kDbOk) return kDbShort;
    rc = read_marked(f, marker, kDbCategoryMax, r.category, r.has_category);
    if (rc != kDbOk) return rc;
  }
  const DbVariant v = h.variant;
  if (db_disk_index(v, r.fixed.disk) >= h.counts.disks) return kDbBadIndex;
  const bool member = db_is_member(v, r.fixed.disk);
  if (member ? r.fixed.dir >= index : r.fixed.dir >= h.counts.subdirs) return kDbBadIndex;
  return kDbOk;
}

int db_stream_write_file(platform::DosFile& f, DbVariant v, const DbFileRecord& r,
                         const std::string* category) {
  const std::string_view comment = r.comment;
  const std::string_view cat = r.has_category ? std::string_view(r.category)
                               : category     ? std::string_view(*category)
                                              : std::string_view();
  return db_write_file(f, v, r.fixed, r.has_comment ? &comment : nullptr,
                       r.has_category || category ? &cat : nullptr);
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
