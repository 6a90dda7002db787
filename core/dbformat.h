// The database file's records: header, disk, subdirectory and file records
// of the ordinary ("DIRVAULT") and the large ("BIGVAULT", 32-bit numbers)
// variant, read and written one at a time over a DosFile so that the main
// program and the companion programs can stream them (core/dbrecord.h has
// the file record).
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
#include <cstddef>
#include <cstdint>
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

// Longest lines the readers take. Longer ones are outside the format: the
// main program reads only this many characters and leaves the rest in the
// stream, the companion programs refuse the file.
inline constexpr size_t kDbMagicMax = 8;
inline constexpr size_t kDbVersionMax = 6;
inline constexpr size_t kDbPathMax = 254;
inline constexpr size_t kDbCommentMax = 1023;
inline constexpr size_t kDbCategoryMax = 254;

// Width of the counts and indices, and where the member flag sits.
inline constexpr size_t db_word_size(DbVariant v) { return v == DbVariant::kLarge ? 4 : 2; }
inline constexpr uint32_t db_member_flag(DbVariant v) {
  return v == DbVariant::kLarge ? 0x80000000u : 0x8000u;
}
// Sizes of the fixed records: disk 26/28, file 25/29 (21 bytes before the
// two indices).
inline constexpr size_t kDbFileHead = 21;
// Where a file record's fields lie; the indices start at kDbFileDisk.
inline constexpr size_t kDbFileName = 0, kDbFileExt = 9, kDbFileDate = 13, kDbFileTime = 15,
                        kDbFileSize = 17, kDbFileDisk = kDbFileHead;
inline constexpr size_t db_disk_record_size(DbVariant v) { return 11 + 8 + db_word_size(v) + 5; }
inline constexpr size_t db_file_fixed_size(DbVariant v) {
  return kDbFileHead + 2 * db_word_size(v);
}
inline constexpr size_t kDbFileFixedMax = db_file_fixed_size(DbVariant::kLarge);

// A count or index of the variant's width.
inline uint32_t db_get_word(const uint8_t* p, DbVariant v) {
  return v == DbVariant::kLarge ? le32(p) : le16(p);
}
inline void db_put_word(uint8_t* p, DbVariant v, uint32_t value) {
  if (v == DbVariant::kLarge)
    put_le32(p, value);
  else
    put_le16(p, static_cast<uint16_t>(value));
}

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

// Reads the magic line; the variant it names, or kDbNotMagic.
int db_read_magic(platform::DosFile& f, DbVariant& variant, std::string& magic);
// Reads the version line; `release1` when it begins with "1".
int db_read_version(platform::DosFile& f, std::string& version, bool& release1);
// Reads the three counts in the variant's width. With `got`, how many of
// them arrived whole (0..3) before a short read.
int db_read_counts(platform::DosFile& f, DbVariant v, DbCounts& c, int* got = nullptr);
int db_read_disk(platform::DosFile& f, DbVariant v, DbDisk& d);
int db_read_subdir(platform::DosFile& f, DbVariant v, uint32_t& disk, std::string& path);

// Writers: 0, or 1 on a write error. Lines are cut to the readers' limits
// and a line feed inside one becomes a blank, so that what is written can
// always be read back record for record.
int db_write_header(platform::DosFile& f, DbVariant v, const DbCounts& c);
// The three counts in the variant's width at b (room for 12 bytes); how
// many bytes they take.
size_t db_put_counts(uint8_t* b, DbVariant v, const DbCounts& c);
int db_write_disk(platform::DosFile& f, DbVariant v, const DbDisk& d);
int db_write_subdir(platform::DosFile& f, DbVariant v, uint32_t disk, std::string_view path);
// `comment` / `category`: nullopt writes a blank marker, a text writes "C",
// the text and a line feed.
int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r,
                  std::optional<std::string_view> comment,
                  std::optional<std::string_view> category);
// The same with the texts by pointer (null: a blank marker), for the record
// loops that write millions of them.
int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r,
                  const std::string_view* comment, const std::string_view* category);

// Conversions between records and catalogue entries (a file record's fields
// are taken by db_file_fields).
DbDisk disk_record(const DiskEntry& e);
void disk_from_record(const DbDisk& r, DiskEntry& e);
DbFileFixed file_record(const FileEntry& e, DbVariant v);

// Writes the whole catalogue (header, every record, both markers): 0, or 1 on
// a write error.
int db_write_catalog(platform::DosFile& f, const Catalog& cat, DbVariant v = DbVariant::kOrdinary);

}  // namespace dv
