// The database file's records: header, disk, subdirectory and file records
// of the ordinary ("DIRVAULT") and the large ("BIGVAULT", 32-bit numbers)
// variant, read and written one at a time over a DosFile so that the main
// program and the companion programs can stream them.
//
// Layout, all numbers little-endian (W = 2 bytes ordinary, 4 large):
//   magic line, version line, disk count W, subdir count W, file count W,
//   disk records   name[11] total[4] free[4] files[W] subdirs[2] date[2] boot[1]
//   subdir records disk[W] path-line
//   file records   name[9] ext[4] date[2] time[2] size[4] disk[W] dir[W]
//                  comment marker, [comment line], category marker, [category line]
// A marker "C" is followed by its line; a blank means none. Release-1 files
// (version beginning with "1") have no category marker.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/catalog.h"
#include "platform/files.h"

namespace dv {

enum class DbVariant { kOrdinary, kLarge };

inline constexpr std::string_view kDbMagic = "DIRVAULT";
inline constexpr std::string_view kDbMagicLarge = "BIGVAULT";
inline constexpr std::string_view kDbVersion = "5.22";

// Longest lines the readers take (longer ones are outside the format: only
// this many characters are read, the rest stays in the stream).
inline constexpr size_t kDbMagicMax = 8;
inline constexpr size_t kDbVersionMax = 6;
inline constexpr size_t kDbPathMax = 254;
inline constexpr size_t kDbCommentMax = 1023;
inline constexpr size_t kDbCategoryMax = 254;

// Width of the counts and indices, and where the member flag sits.
inline constexpr size_t db_word_size(DbVariant v) { return v == DbVariant::kLarge ? 4 : 2; }
inline constexpr uint32_t db_member_flag(DbVariant v) {
  return v == DbVariant::kLarge ? 0x80000000u : MEMBER_FLAG;
}
// Sizes of the fixed records: disk 26/28, file 25/29 (21 bytes before the
// two indices).
inline constexpr size_t kDbFileHead = 21;
// Where a file record's fields lie; the indices start at kDbFileDisk.
inline constexpr size_t kDbFileName = 0, kDbFileExt = 9, kDbFileDate = 13, kDbFileTime = 15, kDbFileSize = 17,
                        kDbFileDisk = kDbFileHead;
inline constexpr size_t db_disk_record_size(DbVariant v) { return 11 + 8 + db_word_size(v) + 5; }
inline constexpr size_t db_file_fixed_size(DbVariant v) { return kDbFileHead + 2 * db_word_size(v); }

struct DbCounts {
  uint32_t disks = 0, subdirs = 0, files = 0;
};

// A disk record with the file count widened.
struct DbDisk {
  char name[12] = {};  // 11 bytes as stored, and a terminator
  uint32_t bytes_total = 0, bytes_free = 0, file_count = 0;
  uint16_t subdir_count = 0, date_indexed = 0;
  char bootable = 'N';
};

// The fixed part of a file record. `name` and `ext` are the stored bytes
// (after the terminator they carry no meaning); `disk` and `dir` are the
// stored words in the variant's width, the member flag included in `disk`.
struct DbFileFixed {
  char name[9] = {};
  char ext[4] = {};
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  uint32_t disk = 0, dir = 0;
};

// Results of the record readers.
enum DbRead : int {
  kDbOk = 0,
  kDbShort = 1,     // end of file or a read error inside the item
  kDbNotMagic = 2,  // the magic line is neither variant (text in `magic`)
  kDbLongLine = 3,  // a line longer than the format allows: a damaged file
};

// Which marker bytes announce a line: the main reader takes only "C"; the
// companion programs take anything but a blank.
enum class DbMarkers { kOnlyC, kAnyButBlank };

// In place, among the `avail` bytes shown at b: the marker at b[at] and,
// when it announces a line under `rule`, that line, if a line feed ends it
// within `limit` characters. kDbOk (`at` moved past them; `text` empty when
// no line is announced), kDbShort when the bytes shown end first, or
// kDbLongLine. Inline: the record loops call it twice a record.
inline int db_view_marked_line(const uint8_t* b, size_t avail, size_t& at, size_t limit, DbMarkers rule,
                               std::string_view& text, bool& present) {
  if (at >= avail) return kDbShort;
  const uint8_t marker = b[at++];
  present = rule == DbMarkers::kOnlyC ? marker == 'C' : marker != ' ';
  text = {};
  if (!present) return kDbOk;
  const size_t room = avail - at;
  const void* nl = std::memchr(b + at, '\n', std::min(room, limit + 2));
  if (!nl) return room >= limit + 2 ? int{kDbLongLine} : int{kDbShort};
  const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nl) - (b + at));
  if (len > limit) return kDbLongLine;
  text = std::string_view(reinterpret_cast<const char*>(b + at), len);
  at += len + 1;
  return kDbOk;
}

// Copies a C string of N bytes at most into a fixed field, zero-filling
// after its terminator; the last byte always stays a terminator.
// Without a call: the fields are a few bytes long and every record has two.
template <size_t N>
void db_copy_clean(char (&dst)[N], const void* src) {
  if constexpr ((N == 9 || N == 4) && std::endian::native == std::endian::little) {
    // A name's eight bytes (an extension's four) as one word, the last
    // byte of an extension the terminator: the bytes from the first zero
    // on are cleared with a mask.
    using Word = std::conditional_t<N == 9, uint64_t, uint32_t>;
    constexpr Word kLow7 = static_cast<Word>(0x7F7F7F7F7F7F7F7Fu);
    Word w;
    std::memcpy(&w, src, sizeof w);
    if constexpr (N == 4) w &= 0x00FFFFFFu;
    const Word zeros = static_cast<Word>(~(((w & kLow7) + kLow7) | w | kLow7));  // the high bit of each zero byte
    if (zeros != 0) w &= static_cast<Word>((zeros & (~zeros + 1)) - 1);
    std::memcpy(dst, &w, sizeof w);
  } else {
    const auto* from = static_cast<const char*>(src);
    bool ended = false;
    for (size_t i = 0; i + 1 < N; ++i) {
      ended = ended || from[i] == 0;
      dst[i] = ended ? 0 : from[i];
    }
  }
  dst[N - 1] = 0;
}

// The fixed part of an ordinary file record at b into `e`, as
// file_from_record puts it (its texts are left alone): the 16-bit disk
// word carries the member flag where the catalogue keeps it.
inline void db_ordinary_fields(const uint8_t* b, FileEntry& e) {
  db_copy_clean(e.name, b + kDbFileName);
  db_copy_clean(e.ext, b + kDbFileExt);
  e.date = le16(b + kDbFileDate);
  e.time = le16(b + kDbFileTime);
  e.size = le32(b + kDbFileSize);
  e.disk = le16(b + kDbFileDisk);
  e.dir = le16(b + kDbFileDisk + 2);
}

// Reads the magic line; the variant it names, or kDbNotMagic.
int db_read_magic(platform::DosFile& f, DbVariant& variant, std::string& magic);
// Reads the version line; `release1` when it begins with "1".
int db_read_version(platform::DosFile& f, std::string& version, bool& release1);
// Reads the three counts in the variant's width. With `got`, how many of
// them arrived whole (0..3) before a short read.
int db_read_counts(platform::DosFile& f, DbVariant v, DbCounts& c, int* got = nullptr);
int db_read_disk(platform::DosFile& f, DbVariant v, DbDisk& d);
int db_read_subdir(platform::DosFile& f, DbVariant v, uint32_t& disk, std::string& path);
// The fixed part and the comment marker byte.
int db_read_file_fixed(platform::DosFile& f, DbVariant v, DbFileFixed& r, uint8_t& comment_marker);
// The line behind a marker (when the marker announces one under `rule`,
// else `text` is cleared and nothing is read); `present` tells which.
int db_read_marked_line(platform::DosFile& f, uint8_t marker, DbMarkers rule, size_t limit,
                        std::string& text, bool& present);
// The same for a text the caller does not keep: read past it, and its
// `length` as db_read_marked_line would have stored it.
int db_skip_marked_line(platform::DosFile& f, uint8_t marker, DbMarkers rule, size_t limit, size_t& length,
                        bool& present);
// The ordinary file records that lie whole in the file's buffer, one
// after another, at most `max`, each with every line announced by a "C"
// ending within its limit: take(record, comment, category) gets the
// record's bytes (for db_ordinary_fields) and its texts as views (empty
// for any other marker), valid during the call, and returns false to stop
// after it. Stops before the first record that the buffer does not hold
// whole or whose line is too long: the caller reads that one piece by
// piece, as the rules for a long or cut line ask. Returns how many were
// taken. A template, so that the caller's loop and this one are one.
template <typename Take>
size_t db_view_ordinary_files(platform::DosFile& f, bool release1, size_t max, Take take) {
  constexpr size_t kFixed = db_file_fixed_size(DbVariant::kOrdinary);
  const size_t avail = f.buffered();
  if (avail <= kFixed) return 0;
  size_t shown;
  const uint8_t* b = f.peek(kFixed + 1, shown);
  if (!b || shown != avail) return 0;
  size_t at = 0, n = 0;
  bool more = true;
  while (more && n < max && avail - at > kFixed) {
    size_t end = at + kFixed;
    std::string_view comment, category;
    bool present;
    if (db_view_marked_line(b, avail, end, kDbCommentMax, DbMarkers::kOnlyC, comment, present) != kDbOk) break;
    if (!release1 && db_view_marked_line(b, avail, end, kDbCategoryMax, DbMarkers::kOnlyC, category, present) != kDbOk)
      break;
    more = take(b + at, comment, category);
    at = end;
    ++n;
  }
  f.consume(at);
  return n;
}
// The category marker byte (not in release-1 files: the caller skips it).
int db_read_marker(platform::DosFile& f, uint8_t& marker);

// Writers: 0, or 1 on a write error. Lines are cut to the readers' limits
// and a line feed inside one becomes a blank, so that what is written can
// always be read back record for record.
int db_write_header(platform::DosFile& f, DbVariant v, const DbCounts& c);
int db_write_disk(platform::DosFile& f, DbVariant v, const DbDisk& d);
int db_write_subdir(platform::DosFile& f, DbVariant v, uint32_t disk, std::string_view path);
// `comment` / `category`: nullopt writes a blank marker, a text writes "C",
// the text and a line feed.
int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r,
                  std::optional<std::string_view> comment, std::optional<std::string_view> category);
// The same with the texts by pointer (null: a blank marker), for the record
// loops that write millions of them.
int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r, const std::string_view* comment,
                  const std::string_view* category);

// Puts a marker and its line (or the blank marker alone, for null) at `p`:
// the text cut at `limit`, a line feed in it made a blank. Returns the end.
uint8_t* db_put_marked(uint8_t* p, const std::string_view* text, size_t limit);

// Conversions between records and catalogue entries. The catalogue keeps
// name and extension zero-filled after their terminators and 16-bit indices
// with the member flag in bit 15; a large record's indices are cut to 16 bits
// (callers check the ranges first).
DbDisk disk_record(const DiskEntry& e);
void disk_from_record(const DbDisk& r, DiskEntry& e);
DbFileFixed file_record(const FileEntry& e, DbVariant v);
void file_from_record(const DbFileFixed& r, DbVariant v, FileEntry& e);

// Writes the whole catalogue (header, every record, both markers): 0, or 1 on
// a write error.
int db_write_catalog(platform::DosFile& f, const Catalog& cat, DbVariant v = DbVariant::kOrdinary);

}  // namespace dv
