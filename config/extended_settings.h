// The extended edition's own settings: plain data, handed as an argument to
// the layers that use them (indexing, extraction). They live in a companion
// file beside the configuration file (config/extended_file.h), so that the
// configuration file keeps the layout the standard edition and the tools
// read. The member initialisers are the defaults.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace dv {

// The extraction rows of the extended edition, in the order of the
// companion file and the menus.
enum class ExtFormat : uint8_t {
  kTar,
  kTgz,  // TGZ and TAR.GZ
  kTbz,  // TBZ and TAR.BZ2
  kTxz,  // TXZ and TAR.XZ
  kTarZst,
  k7z,
  kRar,
  kCab,
  kCpio,
  kXar,
  kIso,
  kZipBased,  // JAR, APK, EPUB, ODT, ODS, DOCX, XLSX through the ZIP reader
  kPng,
  kJpeg,
  kWebp,
  kCount
};
inline constexpr size_t kExtFormatCount = static_cast<size_t>(ExtFormat::kCount);

struct ExtendedSettings {
  // A name the 8.3 name could not hold is kept as the entry's comment.
  int long_names = 1;
  // Each extraction row on (1) or off (0).
  std::array<int, kExtFormatCount> formats = [] {
    std::array<int, kExtFormatCount> all{};
    all.fill(1);
    return all;
  }();
  // The most bytes read from one compressed archive to list it; 0 for no
  // bound.
  uint64_t read_bound = uint64_t{4} << 30;

  bool reads(ExtFormat f) const { return formats[static_cast<size_t>(f)] != 0; }
  bool operator==(const ExtendedSettings&) const = default;
};

}  // namespace dv
