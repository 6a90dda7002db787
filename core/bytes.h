// Byte helpers shared by the database format and the content readers:
// little-endian fields of a byte buffer, and reads and seeks over a DosFile
// that never go past what the file holds.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace dv {

// On a little-endian host the fields are copied whole (one load or store
// each, in the record loops); elsewhere they are put together byte by byte.
inline uint16_t le16(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put_le16(uint8_t* p, uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 2);
    return;
  }
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
    return;
  }
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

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
