// Disk-image fixtures are committed packed (tests/fixtures/sparse.py): the
// image size, then runs of non-zero 512-byte blocks. These helpers give the
// image back, in memory or as a file, and damage it the way tests need.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dv::test {

inline std::vector<uint8_t> unpack_sparse(const std::string& packed_path) {
  std::ifstream in(packed_path, std::ios::binary);
  std::vector<uint8_t> p((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u64 = [&](size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[at + static_cast<size_t>(i)];
    return v;
  };
  if (p.size() < 16 || std::memcmp(p.data(), "DVSPARSE", 8) != 0) return {};
  std::vector<uint8_t> img(static_cast<size_t>(u64(8)));
  size_t pos = 16;
  while (pos + 12 <= p.size()) {
    uint64_t off = u64(pos);
    uint32_t n = static_cast<uint32_t>(u64(pos + 8) & 0xFFFFFFFFu);
    pos += 12;
    if (off > img.size() || n > img.size() - off || n > p.size() - pos) return {};
    std::memcpy(img.data() + off, p.data() + pos, n);
    pos += n;
  }
  return img;
}

// The fixture tests/fixtures/DIR/NAME.sparse unpacked.
inline std::vector<uint8_t> fixture_image(const std::string& source_dir, const std::string& rel) {
  return unpack_sparse(source_dir + "/tests/fixtures/" + rel + ".sparse");
}

inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Damage for the 1.44M FAT12 fixtures (FAT at 512, root at 19 * 512): the
// root entry named `name11` (11 characters, blank-padded), and its first
// cluster made to point at itself, a directory or file that never ends.
inline size_t root_entry_144(const std::vector<uint8_t>& img, const char* name11) {
  for (size_t at = 19 * 512; at < 33 * 512; at += 32)
    if (std::memcmp(&img[at], name11, 11) == 0) return at;
  return 0;
}
inline void loop_first_cluster_144(std::vector<uint8_t>& img, const char* name11) {
  size_t at = root_entry_144(img, name11);
  if (at == 0) return;
  uint16_t c = static_cast<uint16_t>(img[at + 26] | (img[at + 27] << 8));
  size_t off = 512 + c + c / 2;
  uint16_t w = static_cast<uint16_t>(img[off] | (img[off + 1] << 8));
  w = (c & 1) ? static_cast<uint16_t>((w & 0x000F) | (c << 4))
              : static_cast<uint16_t>((w & 0xF000) | c);
  img[off] = static_cast<uint8_t>(w);
  img[off + 1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace dv::test
