// Master boot record: signature 55 AA, four 16-byte entries at offset 446
// (status, type at +4, first sector at +8, sector count at +12).
#include "platform/mbr.h"

#include "platform/dos.h"
#include "platform/imagefs.h"

namespace dv::platform {
namespace {

bool is_fat_type(uint8_t t) {
  switch (t) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:  // FAT12, 16, 16B, 32, 32 LBA, 16 LBA
    case 0x11:
    case 0x14:
    case 0x16:
    case 0x1B:
    case 0x1C:
    case 0x1E:  // the same, hidden
      return true;
    default:
      return false;
  }
}

}  // namespace

int read_mbr(ImageSource& image, std::vector<MbrPartition>& out) {
  out.clear();
  uint8_t s[512];
  if (image.size() < 512) return kCritUnknownMedia;
  if (int crit = image.read(0, s, sizeof s)) return crit;
  if (s[510] != 0x55 || s[511] != 0xAA) return kCritUnknownMedia;
  const uint64_t image_sectors = image.size() / 512;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = s + 446 + 16 * i;
    if (e[0] != 0x00 && e[0] != 0x80) return kCritUnknownMedia;  // boot code, not a table
    MbrPartition p;
    p.number = i + 1;
    p.type = e[4];
    p.first_sector = le32(e + 8);
    p.sectors = le32(e + 12);
    p.fat_type = is_fat_type(p.type);
    if (p.type == 0 || p.sectors == 0 || p.first_sector == 0 || p.first_sector >= image_sectors)
      continue;
    out.push_back(p);
  }
  return out.empty() ? kCritUnknownMedia : kCritNone;
}

int read_mbr_partition(ImageSource& image, int number, MbrPartition& out) {
  std::vector<MbrPartition> parts;
  if (int crit = read_mbr(image, parts)) return crit;
  for (const auto& p : parts)
    if (p.number == number) {
      out = p;
      return kCritNone;
    }
  return kCritUnknownMedia;
}

}  // namespace dv::platform
