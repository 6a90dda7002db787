// Bytes of buffers and texts: the fields of the image, archive
// and database layouts, and the scans of texts that the listings, the
// readers and the shell share. Plain shifts and loops: the compiler makes
// one load or store of each field, and turns a loop without an early exit
// into block-wide steps where the build allows (-O3).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dv {

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Big-endian fields, as some archive and picture formats and Joliet names
// store them.
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The length of the text in a field of `size` bytes: up to its first zero
// byte, or the whole field when it has none (a damaged record).
inline size_t text_length(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return n;
}

// Printable ASCII: 0x20 (blank) to 0x7E.
inline bool is_printable_ascii(char c) { return static_cast<uint8_t>(c - 0x20) <= 0x7E - 0x20; }

// True when every byte of the text is printable ASCII: the whole text is
// looked at, without an early exit.
inline bool printable_ascii(std::string_view s) {
  unsigned char others = 0;
  for (char c : s) others |= !is_printable_ascii(c);
  return others == 0;
}

// True when the byte is in the text; the whole text is looked at, as above.
inline bool contains_byte(std::string_view s, char byte) {
  unsigned char found = 0;
  for (char c : s) found |= c == byte;
  return found != 0;
}

}  // namespace dv
