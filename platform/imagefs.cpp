// Image sources (memory, partition windows, host files and block devices) and
// the choice of file system an image holds.
#include "platform/imagefs.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/fat.h"
#include "platform/fd.h"
#include "platform/hostfs.h"
#include "platform/iso9660.h"
#include "platform/mbr.h"

namespace dv::platform {
namespace {

// Compares by subtraction because `offset + n` could wrap past 64 bits and look small. With size
// 1000, offset 600 and n 401 are refused (401 > 400), while offset 1000 with n 0 passes.
bool inside(uint64_t offset, size_t n, uint64_t size) {
  return offset <= size && n <= size - offset;
}

class MemorySource : public ImageSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  int read(uint64_t offset, void* buf, size_t n) override {
    if (!inside(offset, n, bytes_.size())) return kCritReadFault;
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(buf, bytes_.data() + offset, n);
    return kCritNone;
  }
  int write(uint64_t offset, const void* buf, size_t n) override {
    if (!inside(offset, n, bytes_.size())) return kCritReadFault;
    if (n) std::memcpy(bytes_.data() + offset, buf, n);
    return kCritNone;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Offsets count from the start of the window and are checked against its length first, so a
// request cannot reach neighbouring bytes of the whole source. The shared pointer keeps that
// source alive as long as the window.
class SliceSource : public ImageSource {
 public:
  SliceSource(std::shared_ptr<ImageSource> whole, uint64_t base, uint64_t length)
      : whole_(std::move(whole)), base_(base), length_(length) {}
  uint64_t size() const override { return length_; }
  int read(uint64_t offset, void* buf, size_t n) override {
    if (!inside(offset, n, length_)) return kCritReadFault;
    return whole_->read(base_ + offset, buf, n);
  }
  int write(uint64_t offset, const void* buf, size_t n) override {
    if (!inside(offset, n, length_)) return kCritReadFault;
    return whole_->write(base_ + offset, buf, n);
  }

 private:
  std::shared_ptr<ImageSource> whole_;
  uint64_t base_;
  uint64_t length_;
};

// Turns an errno into a critical-error code. The two groups tested here take precedence over
// crit_for_errno, and a zero from it becomes a general failure, so a failed call is not reported
// as success.
int crit_of(int err) {
  if (err == ENOMEDIUM || err == ENOENT || err == ENXIO || err == ENODEV) return kCritNotReady;
  if (err == EACCES || err == EPERM || err == EROFS) return kCritWriteProtect;
  int crit = crit_for_errno(err);
  return crit ? crit : kCritGeneralFailure;
}

// The size is the one measured at opening, and pread and pwrite carry their own offset, so the
// descriptor's file position plays no part.
class FileSource : public ImageSource {
 public:
  FileSource(Fd fd, uint64_t size, bool writable)
      : fd_(std::move(fd)), size_(size), writable_(writable) {}
  uint64_t size() const override { return size_; }
  int read(uint64_t offset, void* buf, size_t n) override {
    if (!inside(offset, n, size_)) return kCritReadFault;
    auto* p = static_cast<uint8_t*>(buf);
    // One call may deliver less than asked: after 1000 of 4096 bytes the next asks for 3096 at
    // offset + 1000. A fault midway leaves the buffer partly filled.
    while (n > 0) {
      ssize_t got = ::pread(fd_.get(), p, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno == ENOMEDIUM ? kCritNotReady : kCritReadFault;
      if (got == 0) return kCritReadFault;  // shrunk under us
      p += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<size_t>(got);
    }
    return kCritNone;
  }
  int write(uint64_t offset, const void* buf, size_t n) override {
    if (!writable_) return kCritWriteProtect;
    // Keeps a write from growing the file past its size at opening.
    if (!inside(offset, n, size_)) return kCritReadFault;
    const auto* p = static_cast<const uint8_t*>(buf);
    while (n > 0) {
      ssize_t put = ::pwrite(fd_.get(), p, n, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      // Zero bytes written counts as a failure, since going round again might never end.
      if (put <= 0) return put < 0 ? crit_of(errno) : kCritGeneralFailure;
      p += put;
      offset += static_cast<uint64_t>(put);
      n -= static_cast<size_t>(put);
    }
    return kCritNone;
  }

 private:
  Fd fd_;
  uint64_t size_;
  bool writable_;
};

}  // namespace

std::shared_ptr<ImageSource> memory_source(std::vector<uint8_t> bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

std::shared_ptr<ImageSource> slice_source(std::shared_ptr<ImageSource> whole, uint64_t base,
                                          uint64_t length) {
  // Taken before `whole` is moved from below.
  uint64_t size = whole->size();
  // Must come before the next line, whose `size - base` would otherwise wrap. With size 1000, base
  // 600 and length 500 become 600 and 400; base 1200 gives an empty window at 1000.
  if (base > size) base = size;
  if (length > size - base) length = size - base;  // a partition past the end is cut
  return std::make_shared<SliceSource>(std::move(whole), base, length);
}

int open_file_source(const std::string& path, bool writable, std::shared_ptr<ImageSource>& out) {
  // O_NONBLOCK: a device is never waited on; a FIFO is refused below.
  Fd fd(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return crit_of(errno);
  struct stat st {};
  uint64_t size = 0;
  int crit = kCritNone;
  if (fstat(fd.get(), &st) != 0) {
    crit = crit_of(errno);
  } else if (S_ISREG(st.st_mode)) {
    size = static_cast<uint64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    // st_size does not give a block device's capacity, so the kernel is asked for it in bytes.
    if (ioctl(fd.get(), BLKGETSIZE64, &size) != 0) crit = crit_of(errno);
  } else {
    // Neither a regular file nor a block device, such as a FIFO, a character device or a directory
    // opened for reading.
    crit = kCritUnknownMedia;
  }
  if (crit == kCritNone && S_ISBLK(st.st_mode) && size == 0) crit = kCritNotReady;  // no disk in it
  if (crit != kCritNone) return crit;
  int flags = fcntl(fd.get(), F_GETFL);
  // The flag was wanted only for the opening; later reads and writes may block as usual.
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  out = std::make_shared<FileSource>(std::move(fd), size, writable);
  return kCritNone;
}

int open_image_fs(std::shared_ptr<ImageSource> source, int partition,
                  std::unique_ptr<ImageFs>& out) {
  out.reset();
  if (partition != 0) {
    MbrPartition p;
    if (int crit = read_mbr_partition(*source, partition, p)) return crit;
    // Sector numbers become byte offsets: first sector 63 starts the window at 32256. The
    // partition's type is not consulted here; open_fat judges the contents.
    return open_fat(slice_source(source, p.first_sector * 512, p.sectors * 512), out);
  }
  int crit = open_fat(source, out);
  // Only "unknown media" lets the search go on. Success ends it, and so does a read fault, which
  // is not hidden behind a later guess.
  if (crit != kCritUnknownMedia) return crit;
  std::vector<MbrPartition> parts;
  crit = read_mbr(*source, parts);
  if (crit != kCritNone && crit != kCritUnknownMedia) return crit;
  for (const auto& p : parts) {
    if (!p.fat_type) continue;
    crit = open_fat(slice_source(source, p.first_sector * 512, p.sectors * 512), out);
    // A partition marked FAT but not recognised as such is passed over for the next one.
    if (crit != kCritUnknownMedia) return crit;
  }
  return open_iso9660(source, out);
}

}  // namespace dv::platform
