// A database of a few megabytes for the companion programs' tests, larger
// than their buffers: records of every length up to the longest comment
// fall across each refill of the input. Four disks D0..D3, subdirectory d+1
// on disk d; every third file of a disk in its root, the rest in its
// subdirectory; every twentieth an archive's member (the file before it);
// markers other than "C" here and there. No .ID entries.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/dbbytes.h"

namespace dv::test {

struct BigRecord {
  uint32_t disk, nth;  // the disk, and the record's place on it
  uint32_t index;      // its place in the file
  std::string name, ext;
  bool in_subdir, member;
  std::optional<std::string> comment, category;
  char comment_marker = 'C', category_marker = 'C';
};

inline constexpr uint32_t kBigDisks = 4, kBigPerDisk = 1500;

inline void for_each_big_record(const std::function<void(const BigRecord&)>& fn) {
  for (uint32_t d = 0, g = 0; d < kBigDisks; ++d) {
    for (uint32_t j = 0; j < kBigPerDisk; ++j, ++g) {
      BigRecord r{
          d,  j, g, "F" + std::to_string(g), j % 20 == 18 ? "ZIP" : "TXT", j % 3 != 0, j % 20 == 19,
          {}, {}};
      const size_t len = g * 389 % 1024;
      if (len > 0) r.comment = std::string(len - 1, static_cast<char>('a' + g % 26)) + "!";
      if (g % 7 == 2) r.category = "CAT" + std::to_string(g);
      if (r.comment && g % 13 == 5) r.comment_marker = 'X';
      if (r.category && g % 17 == 3) r.category_marker = '*';
      fn(r);
    }
  }
}

// Appends a record with `disk` and `dir` as they stand in that file; with
// `odd_markers`, the markers as the input has them (a writer makes them "C").
inline void put_big_record(DbBytes& b, const BigRecord& r, uint32_t disk, uint32_t dir,
                           bool odd_markers = false) {
  const size_t at = b.bytes.size();
  b.file(r.name, r.ext, disk, dir, r.member, r.comment, r.category);
  if (!odd_markers) return;
  const size_t fixed = b.large ? 29 : 25;
  if (r.comment) b.bytes[at + fixed] = r.comment_marker;
  if (r.category) b.bytes[at + fixed + (r.comment ? r.comment->size() + 2 : 1)] = r.category_marker;
}

// The input: header, disks, subdirectories and records; `damage` may spoil
// a record on the way.
using BigDamage = std::function<void(BigRecord&, uint32_t& disk, uint32_t& dir)>;
inline DbBytes big_input(bool large, const BigDamage& damage = {},
                         const std::string& disk_prefix = "D") {
  DbBytes b(large);
  b.header(kBigDisks, 1 + kBigDisks, kBigDisks * kBigPerDisk);
  for (uint32_t d = 0; d < kBigDisks; ++d) b.disk(disk_prefix + std::to_string(d), kBigPerDisk, 1);
  b.subdir(0, "Root");
  for (uint32_t d = 0; d < kBigDisks; ++d) b.subdir(d, "\\SUB" + std::to_string(d));
  for_each_big_record([&](const BigRecord& record) {
    BigRecord r = record;
    uint32_t disk = r.disk, dir = r.member ? r.index - 1 : r.in_subdir ? r.disk + 1 : 0;
    if (damage) damage(r, disk, dir);
    put_big_record(b, r, disk, dir, true);
  });
  return b;
}

// Equal bytes, or where they part (megabytes are not worth printing).
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, " << want.size() << " expected; they differ from byte " << at;
}

}  // namespace dv::test
