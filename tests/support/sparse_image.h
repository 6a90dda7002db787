// Disk-image fixtures are committed packed (tests/fixtures/sparse.py): the
// image size, then runs of non-zero 512-byte blocks. These helpers give the
// image back, in memory or as a file.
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
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace dv::test
