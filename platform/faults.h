// Faults a test injects into the file layer, beside the clock and memory
// seams of the platform: a disk that fills up after a number of bytes, the
// n-th fallible operation failing as a disk would, a file system without
// hard links. The product never sets them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dv::platform {

// The fallible operations: every write to the disk, fsync, close of a
// written file, rename and link.
enum class FileOp { kWrite, kSync, kClose, kRename, kLink };
const char* file_op_name(FileOp op);

class FileFaults {
 public:
  // Writes fail with a full disk once `bytes` more have been written; -1
  // for no limit.
  void set_write_budget(int64_t bytes) { write_budget_ = bytes < 0 ? -1 : bytes; }
  // How many of `n` bytes the next write may take (0: the disk is full).
  size_t writable(size_t n) const {
    if (write_budget_ < 0) return n;
    return n < static_cast<uint64_t>(write_budget_) ? n : static_cast<size_t>(write_budget_);
  }
  void wrote(size_t n) {
    if (write_budget_ >= 0) write_budget_ -= static_cast<int64_t>(n);
  }

  // The n-th operation after fail_op(n) fails (0: none fails, they are only
  // counted; -1: the seam is off). ops() lists those since the call.
  void fail_op(int nth) {
    counting_ = nth >= 0;
    fail_at_ = nth;
    ops_.clear();
  }
  const std::vector<FileOp>& ops() const { return ops_; }
  // Counts one operation; true when it must fail.
  bool inject(FileOp op) {
    if (!counting_) return false;
    ops_.push_back(op);
    return fail_at_ > 0 && static_cast<int>(ops_.size()) == fail_at_;
  }
  // Each hand-over of buffered data to the disk waits this long first: a
  // slow disk, for saves that overlap.
  void set_write_delay_us(int64_t us) { write_delay_us_ = us; }
  int64_t write_delay_us() const { return write_delay_us_; }

  // Every link fails as on a file system without hard links.
  void set_no_links(bool on) { no_links_ = on; }
  bool no_links() const { return no_links_; }

 private:
  int64_t write_budget_ = -1;
  bool counting_ = false;
  int fail_at_ = 0;
  std::vector<FileOp> ops_;
  bool no_links_ = false;
  int64_t write_delay_us_ = 0;
};

// Counts `op` on the seam (null: none); true, with errno set to `err`, when
// it must fail.
bool inject_fault(FileFaults* faults, FileOp op, int err);

}  // namespace dv::platform
