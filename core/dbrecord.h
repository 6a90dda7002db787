// One file record of the database file, in either variant: the one place
// that knows its layout. A record is decoded in place from bytes the
// reader's peek guarantees (as many as the longest record takes), and
// encoded into a buffer, for the main program's load and save and the
// companion programs' copies alike.
//
//   name[9] ext[4] date[2] time[2] size[4] disk[W] dir[W]   (W = 2 or 4)
//   comment marker, [comment line], category marker, [category line]
// Release-1 files have no category marker.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/bytes.h"
#include "core/catalog.h"
#include "core/dbformat.h"
#include "platform/files.h"

namespace dv {

// What the main program and the companion programs read differently: which
// marker bytes announce a line, and what a line longer than its limit does.
// The main program cuts it (the first `limit` characters are the text, one
// more is passed over, and the rest stays where the next field is read);
// the companion programs refuse it as a damaged file (kDbLongLine), so that
// they never copy records out of step.
enum class DbMarkers { kOnlyC, kAnyButBlank };
struct DbLineRules {
  DbMarkers markers;
  bool refuse_long;
};
inline constexpr DbLineRules kDbLoadRules{DbMarkers::kOnlyC, false};
inline constexpr DbLineRules kDbCopyRules{DbMarkers::kAnyButBlank, true};

// The most bytes a reader must see to decode one record under either rule:
// the largest fixed part, both markers, and each line's limit with its line
// feed and the one character more that tells a line too long.
inline constexpr size_t kDbFileRecordMax =
    kDbFileFixedMax + 1 + (kDbCommentMax + 2) + 1 + (kDbCategoryMax + 2);

// A file record where it lies in the file's buffer (valid until the next
// read of that file).
struct DbFileView {
  const uint8_t* bytes = nullptr;  // the whole record, `size` bytes
  size_t size = 0;
  uint32_t disk = 0, dir = 0;  // the stored words, the member flag in `disk`
  bool has_comment = false, has_category = false;
  std::string_view comment, category;
  // Both markers are "C" or a blank, as the writers make them: the record's
  // bytes can be copied as they stand (read under the companion programs'
  // rules).
  bool canonical = false;
  // How far a record that ends early was decoded: the main program checks
  // an entry's fields, and keeps its comment, before it finds that out.
  enum Part : uint8_t { kNothing, kFixed, kComment, kWhole } part = kNothing;
};

// The marker at b[at] and the line it announces under `rules`, among the
// `avail` bytes at b: kDbOk with `at` past them (`text` empty when no line
// is announced), kDbShort when the bytes end first, or kDbLongLine.
// `canonical` is cleared when a marker other than "C" announces the line.
inline int db_decode_line(const uint8_t* b, size_t avail, size_t& at, size_t limit,
                          DbLineRules rules, bool& present, std::string_view& text,
                          bool& canonical) {
  if (at >= avail) return kDbShort;
  const uint8_t marker = b[at++];
  present = rules.markers == DbMarkers::kOnlyC ? marker == 'C' : marker != ' ';
  text = {};
  if (!present) return kDbOk;
  canonical &= marker == 'C';
  const uint8_t* line = b + at;
  const size_t room = avail - at;
  size_t len = 0;
  if (const void* nl = std::memchr(line, '\n', std::min(room, limit + 1))) {
    len = static_cast<size_t>(static_cast<const uint8_t*>(nl) - line);
    at += len + 1;
  } else if (room <= limit || (rules.refuse_long && room == limit + 1)) {
    return kDbShort;  // the file ends inside the line
  } else if (rules.refuse_long) {
    return kDbLongLine;
  } else {
    len = limit;
    at += limit + 1;
  }
  text = std::string_view(reinterpret_cast<const char*>(line), len);
  return kDbOk;
}

// Decodes the record at b among `avail` bytes (all of the file's bytes
// from there, or at least kDbFileRecordMax): kDbOk, kDbShort or
// kDbLongLine, with `r.part` telling what was decoded before.
inline int db_decode_file(const uint8_t* b, size_t avail, DbVariant v, bool release1,
                          DbLineRules rules, DbFileView& r) {
  const size_t fixed = db_file_fixed_size(v);
  if (avail <= fixed) {
    r.part = DbFileView::kNothing;
    return kDbShort;
  }
  r.bytes = b;
  r.disk = db_get_word(b + kDbFileDisk, v);
  r.dir = db_get_word(b + kDbFileDisk + db_word_size(v), v);
  size_t at = fixed;
  bool canonical = !release1;
  if (int rc =
          db_decode_line(b, avail, at, kDbCommentMax, rules, r.has_comment, r.comment, canonical);
      rc != kDbOk) {
    r.part = DbFileView::kFixed;
    return rc;
  }
  r.has_category = false;
  r.category = {};
  if (!release1)
    if (int rc = db_decode_line(b, avail, at, kDbCategoryMax, rules, r.has_category, r.category,
                                canonical);
        rc != kDbOk) {
      r.part = DbFileView::kComment;
      return rc;
    }
  r.canonical = canonical;
  r.part = DbFileView::kWhole;
  r.size = at;
  return kDbOk;
}

// The next file record of f, read in place: as db_decode_file, and on
// kDbOk the file's position is past the record.
inline int db_read_file(platform::DosFile& f, DbVariant v, bool release1, DbLineRules rules,
                        DbFileView& r) {
  size_t avail = 0;
  const uint8_t* b = f.peek(kDbFileRecordMax, avail);
  if (!b) {
    r.part = DbFileView::kNothing;
    return kDbShort;
  }
  const int rc = db_decode_file(b, avail, v, release1, rules, r);
  if (rc == kDbOk) f.consume(r.size);
  return rc;
}

// Copies a C string of N bytes at most into a fixed field, zero-filling
// after its terminator; the last byte always stays a terminator.
template <size_t N>
void db_copy_clean(char (&dst)[N], const void* src) {
  const auto* from = static_cast<const char*>(src);
  bool ended = false;
  for (size_t i = 0; i + 1 < N; ++i) {
    ended = ended || from[i] == 0;
    dst[i] = ended ? 0 : from[i];
  }
  dst[N - 1] = 0;
}

// The fixed fields of a decoded record into a catalogue entry (its texts
// are left alone): name and extension zero-filled after their terminators,
// the member flag taken apart from the disk index.
inline void db_file_fields(const DbFileView& r, DbVariant v, FileEntry& e) {
  db_copy_clean(e.name, r.bytes + kDbFileName);
  db_copy_clean(e.ext, r.bytes + kDbFileExt);
  e.date = le16(r.bytes + kDbFileDate);
  e.time = le16(r.bytes + kDbFileTime);
  e.size = le32(r.bytes + kDbFileSize);
  const uint32_t flag = db_member_flag(v);
  e.member = (r.disk & flag) != 0;
  e.set_disk(r.disk & (flag - 1));
  e.dir = r.dir;
}

// Encodes a record at p, which has room for kDbFileRecordMax bytes: the
// first 21 bytes of `head` (name to size), `disk` and `dir` in the
// variant's width, and each text (null: a blank marker) as "C", the text
// cut to its limit with any line feed made a blank, and a line feed, so
// that what is written can always be read back record for record. Returns
// the end.
uint8_t* db_encode_file(uint8_t* p, DbVariant v, const uint8_t* head, uint32_t disk, uint32_t dir,
                        const std::string_view* comment, const std::string_view* category);

}  // namespace dv
