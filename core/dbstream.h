// Whole database files as streams, for the companion programs: the header
// read and checked, each file record read in place (core/dbrecord.h) and
// written in either variant, runs of records that stay as they are copied
// as one block, and the counts patched in place once the records are out. Nothing is kept between
// records, so memory stays the same whatever the size of the file.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/dbformat.h"
#include "core/dbrecord.h"

namespace dv {

// A further result of the stream readers (beside those of DbRead).
enum DbStreamRead : int {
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

// The disk word's parts in a variant, and the word made from them.
inline uint32_t db_disk_index(DbVariant v, uint32_t word) { return word & ~db_member_flag(v); }
inline bool db_is_member(DbVariant v, uint32_t word) { return (word & db_member_flag(v)) != 0; }
inline uint32_t db_disk_word(DbVariant v, uint32_t index, bool member) {
  return index | (member ? db_member_flag(v) : 0);
}
// True when the record (its bytes) names no file: a .ID entry.
inline bool db_unnamed(const uint8_t* record) { return record[0] == 0; }

// Writes a viewed record of variant `from` in variant `v` with the disk
// word `disk` and `dir`; `category` (when not null) is written for a record
// that has none. 0, or 1 on a write error.
int db_write_view(platform::DosFile& f, DbVariant from, DbVariant v, const DbFileView& r,
                  uint32_t disk, uint32_t dir, const std::string_view* category = nullptr);
// A .ID entry for `disk` and `dir` (empty name, extension "ID", date,
// time and size 0, no texts), as above.
int db_write_id_entry(platform::DosFile& f, DbVariant v, uint32_t disk, uint32_t dir);

// Records that follow each other in the input and go out as they are, or
// with other indices only, handed to one output as one block (the indices
// patched in the output's buffer). The bytes stay in the input's buffer
// until then: a DbFileReader flushes the run before that buffer moves, and
// the run is flushed before anything else is written to its output.
class DbCopyRun {
 public:
  explicit DbCopyRun(platform::DosFile& out) : out_(out) {}
  // Record `r` of variant `from` out in variant `v` with the disk word
  // `disk` and `dir`, as db_write_view: into the run when only its indices
  // may change, else written on its own. 0, or 1 once a write has failed.
  int put(DbVariant from, DbVariant v, const DbFileView& r, uint32_t disk, uint32_t dir,
          const std::string_view* category = nullptr) {
    if (from == v && r.canonical && (r.has_category || !category)) {
      if (r.bytes != end_ || patches_ == kMaxPatches || r.bytes - begin_ > kMaxRun) {
        flush();
        begin_ = r.bytes;
        large_ = v == DbVariant::kLarge;
      }
      if (disk != r.disk || dir != r.dir)
        patch_[patches_++] = {static_cast<uint32_t>(r.bytes - begin_), disk, dir};
      end_ = r.bytes + r.size;
      return failed_;
    }
    if (flush() != 0 || db_write_view(out_, from, v, r, disk, dir, category) != 0) failed_ = 1;
    return failed_;
  }
  int flush();
  platform::DosFile& out() { return out_; }

 private:
  // A run goes out in pieces that fit the output's buffer.
  static constexpr size_t kMaxPatches = 512;
  static constexpr ptrdiff_t kMaxRun = 256 * 1024;
  struct Patch {
    uint32_t at, disk, dir;
  };
  platform::DosFile& out_;
  const uint8_t* begin_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool large_ = false;
  int failed_ = 0;
  size_t patches_ = 0;
  Patch patch_[kMaxPatches];
};

// The file records of one input in order, read in place under the
// companion programs' rules, as many at a time as the buffer holds; the
// runs attached are flushed before the read moves the buffer.
class DbFileReader {
 public:
  DbFileReader(platform::DosFile& f, const DbHead& h) : f_(f), h_(h) {}
  void attach(DbCopyRun& run) { runs_[nruns_++] = &run; }
  // Record `index` (the next one): kDbOk when it names a disk of the file,
  // and a subdirectory of the file or, for a member, a record before this
  // one; else a read result or kDbBadIndex. `r` stays valid until the next
  // call.
  int next(uint32_t index, const DbFileView*& r) {
    if (pos_ == count_)
      if (int rc = refill(index); rc != kDbOk) return rc;
    r = &batch_[pos_++];
    return kDbOk;
  }

 private:
  int refill(uint32_t index);
  platform::DosFile& f_;
  const DbHead& h_;
  DbCopyRun* runs_[2] = {};
  int nruns_ = 0;
  size_t pos_ = 0, count_ = 0;
  DbFileView batch_[256];
};

// Where the counts lie in a file this program wrote (after the magic and the
// version "5.22").
inline constexpr int64_t kDbCountsAt = 14;
// Overwrites the counts of a written file, then goes back to its end:
// 0, 1 when the file could not be positioned, 2 on a write error.
int db_patch_counts(platform::DosFile& f, DbVariant v, const DbCounts& c);
// Overwrites the file count alone (at kDbCountsAt + 2 words), as above.
int db_patch_file_count(platform::DosFile& f, DbVariant v, uint32_t files);

}  // namespace dv
