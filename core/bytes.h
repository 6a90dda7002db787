// Byte helpers shared by the database format and the content readers: the
// little-endian fields of platform/bytes.h, and reads and seeks over a
// DosFile that never go past what the file holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/bytes.h"
#include "platform/files.h"

namespace dv {

// Reads up to n bytes into buf; `got` is how many arrived before the end of
// the file. 1 on a read error, else 0.
inline int read_at_most(platform::DosFile& f, void* buf, size_t n, size_t& got) {
  got = 0;
  while (got < n) {
    size_t k = 0;
    if (f.read(static_cast<uint8_t*>(buf) + got, n - got, k) != 0) return 1;
    if (k == 0) break;
    got += k;
  }
  return 0;
}

// True when all n bytes were read.
inline bool read_exact(platform::DosFile& f, void* buf, size_t n) {
  size_t got = 0;
  return read_at_most(f, buf, n, got) == 0 && got == n;
}

// True when the file is now at `pos` (never before its start).
inline bool seek_to(platform::DosFile& f, int64_t pos) {
  int64_t at = 0;
  return pos >= 0 && f.seek(pos, SEEK_SET, at) == 0 && at == pos;
}

// Moves n bytes on; true unless the seek failed.
inline bool skip(platform::DosFile& f, size_t n) {
  int64_t at = 0;
  return n == 0 || f.seek(static_cast<int64_t>(n), SEEK_CUR, at) == 0;
}

}  // namespace dv
