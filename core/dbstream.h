// Whole database files as streams, for the companion programs: the header
// read and checked, each record read whole (fixed part, markers and their
// lines) and written in either variant, and the counts patched in place once
// the records are out. Nothing is kept between records, so memory stays the
// same whatever the size of the file.
#pragma once
#include <cstdint>
#include <string>

#include "core/dbformat.h"

namespace dv {

// Further results of the stream readers (beside kDbOk, kDbShort, kDbNotMagic).
enum DbStreamRead : int {
  kDbLongLine = 3,  // a line longer than the format allows: a damaged file
  kDbBadIndex = 4,  // an index that names no record of the file
};

struct DbHead {
  DbVariant variant = DbVariant::kOrdinary;
  std::string magic, version;
  bool release1 = false;
  DbCounts counts;
};

// Magic, version and counts. kDbOk, kDbShort, kDbNotMagic, or kDbBadIndex
// for a file without even the root record. A release-1 file stops after its
// version line (kDbOk, `release1` set): the companion programs refuse it.
int db_read_head(platform::DosFile& f, DbHead& h);

struct DbSubdirRecord {
  uint32_t disk = 0;
  std::string path;
};
// Subdirectory record `index` of the file: its disk must be one of the
// file's disks (the root record, 0, may name disk 0 of a file without disks).
int db_stream_subdir(platform::DosFile& f, const DbHead& h, uint32_t index, DbSubdirRecord& r);

// A file record with its texts. Any marker byte but a blank announces a
// line, as the companion programs have always read them.
struct DbFileRecord {
  DbFileFixed fixed;
  bool has_comment = false, has_category = false;
  std::string comment, category;
};
// File record `index`: a disk of the file, and a `dir` that names a
// subdirectory of the file, or for a member a record before this one.
int db_stream_file(platform::DosFile& f, const DbHead& h, uint32_t index, DbFileRecord& r);

// The disk word's parts in a variant, and the word made from them.
inline uint32_t db_disk_index(DbVariant v, uint32_t word) { return word & ~db_member_flag(v); }
inline bool db_is_member(DbVariant v, uint32_t word) { return (word & db_member_flag(v)) != 0; }
inline uint32_t db_disk_word(DbVariant v, uint32_t index, bool member) {
  return index | (member ? db_member_flag(v) : 0);
}
// True when the record names no file: a .ID entry.
inline bool db_unnamed(const DbFileFixed& r) { return r.name[0] == 0; }

// Writes a file record in variant `v`; `category` (when not null) is
// written for a record that has none. 0, or 1 on a write error.
int db_stream_write_file(platform::DosFile& f, DbVariant v, const DbFileRecord& r,
                         const std::string* category = nullptr);

// Where the counts lie in a file this program wrote (after the magic and the
// version "5.22").
inline constexpr int64_t kDbCountsAt = 14;
// Overwrites the counts of a written file, then goes back to its end:
// 0, 1 when the file could not be positioned, 2 on a write error.
int db_patch_counts(platform::DosFile& f, DbVariant v, const DbCounts& c);
// Overwrites the file count alone (at kDbCountsAt + 2 words), as above.
int db_patch_file_count(platform::DosFile& f, DbVariant v, uint32_t files);

}  // namespace dv
