// FAT12, FAT16 and FAT32 file systems in an image, read as DOS reads them.
#pragma once
#include <memory>

#include "platform/imagefs.h"

namespace dv::platform {

// The boot sector's figures, as checked and derived.
struct FatGeometry {
  int fat_bits = 0;  // 12, 16 or 32
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t reserved_sectors = 0;
  uint32_t fat_count = 0;
  uint32_t fat_sectors = 0;
  uint32_t root_entries = 0;  // FAT12/16: the fixed root directory
  uint32_t total_sectors = 0;
  uint32_t root_cluster = 0;  // FAT32
  uint32_t cluster_count = 0;
  uint64_t fat_offset = 0;   // bytes, first FAT
  uint64_t root_offset = 0;  // FAT12/16
  uint64_t data_offset = 0;  // cluster 2
  uint32_t label_field = 0;  // offset of the boot sector's label, 0: none
};

// Checks a boot sector (at least 512 bytes) the way DOS accepts a disk:
// kCritNone and the geometry, or kCritUnknownMedia.
int parse_fat_boot(const uint8_t* boot, FatGeometry& g);

// Opens the FAT file system at the start of `source`.
int open_fat(std::shared_ptr<ImageSource> source, std::unique_ptr<ImageFs>& out);

}  // namespace dv::platform
