// Disk images as file systems: the bytes of an image file, a block device or
// a partition of either (ImageSource), and the read-only file systems found
// in them (FAT12/16/32, ISO 9660) behind one small interface (ImageFs).
// Every call answers with a critical-error code (dos.h: kCritNone when it
// went well), so damage shows the way a sick floppy does under DOS. Nothing
// ever reads outside the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/volume.h"

namespace dv::platform {

// The bytes of an image.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual uint64_t size() const = 0;
  // Exactly n bytes at `offset`: kCritNone, kCritReadFault (an I/O error, or
  // any byte outside the image), kCritNotReady (the medium is gone).
  virtual int read(uint64_t offset, void* buf, size_t n) = 0;
  // kCritNone, kCritWriteProtect (opened read-only), kCritReadFault outside
  // the image, or the code of the host's failure.
  virtual int write(uint64_t offset, const void* buf, size_t n) = 0;
};

// Bytes held in memory (tests, fuzzing). Writable.
std::shared_ptr<ImageSource> memory_source(std::vector<uint8_t> bytes);
// The window [base, base + length) of another source: a partition.
std::shared_ptr<ImageSource> slice_source(std::shared_ptr<ImageSource> whole, uint64_t base,
                                          uint64_t length);
// An image file or a block device. kCritNotReady for a drive without a
// medium or a path that is gone, kCritWriteProtect when `writable` is asked
// of a file or device that refuses it, kCritReadFault for an I/O error.
int open_file_source(const std::string& path, bool writable, std::shared_ptr<ImageSource>& out);

// One directory entry as the image records it.
struct ImageEntry {
  std::string name;  // "NAME.EXT" in code page 437, or "." / ".."
  uint8_t attr = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;    // clamped to 0xFFFFFFFF
  uint64_t length = 0;  // the true length of the data
  uint32_t start = 0;   // FAT: first cluster (0: none, or the root); ISO: first block
  // ISO 9660: further extents of a file recorded in several parts.
  struct Extent {
    uint32_t block;
    uint32_t bytes;
  };
  std::vector<Extent> more;
  // UTF-8: the name the 8.3 name was made from when it is not that name
  // (VolumeDir::long_name); "" when there is none.
  std::string long_name;
};

class ImageFs {
 public:
  virtual ~ImageFs() = default;
  // The entries of the root (dir null) or of a directory entry, in the order
  // they are recorded ("." and ".." included where the image has them;
  // deleted, long-name and volume-label entries left out). On a failure,
  // `out` holds the entries read before the damage (none where the kind
  // cannot tell them).
  virtual int list(const ImageEntry* dir, std::vector<ImageEntry>& out) = 0;
  // Gives `items` (the entries list gave for `dir`, without "." and "..",
  // in their order) the long names that cost reads a listing does not
  // make. A failure leaves the names found so far.
  virtual int long_names(const ImageEntry* /*dir*/, std::vector<ImageEntry>& /*items*/) {
    return kCritNone;
  }
  virtual int read_label(VolumeLabel& label) = 0;
  // Writes (an empty name: removes) the label; kCritWriteProtect where the
  // image or its kind refuses.
  virtual int write_label(std::string_view name, uint16_t date, uint16_t time) = 0;
  virtual int space(DiskFree& out) = 0;
  // Up to n bytes of a file from `offset`; `got` is 0 at the end.
  virtual int read(const ImageEntry& file, uint64_t offset, void* buf, size_t n, size_t& got) = 0;
  // A number that tells directories apart, to find a directory that contains
  // itself.
  virtual uint64_t dir_identity(const ImageEntry* dir) const = 0;
  // False for a kind that never writes a label (a CD-ROM).
  virtual bool label_writable() const { return true; }
};

// The file system of an image: with `partition` 0 a FAT boot sector, else the
// first FAT partition of an MBR, else an ISO 9660 volume; with 1 to 4 that
// partition of the MBR. kCritUnknownMedia when there is none.
int open_image_fs(std::shared_ptr<ImageSource> source, int partition,
                  std::unique_ptr<ImageFs>& out);

}  // namespace dv::platform
