// The partition table of a hard-disk image (the master boot record): its
// four primary entries.
#pragma once
#include <cstdint>
#include <vector>

namespace dv::platform {

class ImageSource;

struct MbrPartition {
  int number = 0;  // 1..4
  uint8_t type = 0;
  bool fat_type = false;  // a type byte DOS gives to FAT12/16/32 partitions
  uint64_t first_sector = 0;
  uint64_t sectors = 0;
};

// The used entries of the table, in table order. kCritUnknownMedia when the
// first sector is not a partition table.
int read_mbr(ImageSource& image, std::vector<MbrPartition>& out);
// Entry `number` (1..4); kCritUnknownMedia when the table or the entry is
// missing or lies outside the image.
int read_mbr_partition(ImageSource& image, int number, MbrPartition& out);

}  // namespace dv::platform
