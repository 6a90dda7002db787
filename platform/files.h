// Files on DOS paths: binary byte streams, and text files that turn CR LF
// into LF and end at Ctrl-Z when read, and write CR LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv::platform {

class Drives;

enum class OpenMode { kRead, kWrite /* create or truncate */, kReadWrite, kAppend };

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();

  // Opens a DOS path through the drive table. Returns kOk or a DOS error.
  int open(Drives& drives, std::string_view dos_path, OpenMode mode, bool text = false);
  // Opens a host path directly (the companion programs' and tests' helper).
  int open_host(const std::string& host_path, OpenMode mode, bool text = false);
  bool is_open() const { return fd_ >= 0; }

  // Reads up to n bytes; `got` is what arrived (0 at end of file). kOk or
  // kReadFault.
  int read(void* buf, size_t n, size_t& got);
  // One byte, or -1 at end of file or on an error (error() tells).
  int getc();
  // Writes all n bytes; kOk, or kWriteFault (disk full, I/O error).
  int write(const void* buf, size_t n);
  int write(std::string_view s) { return write(s.data(), s.size()); }
  // Seeks (whence as lseek); the new position in `pos`.
  int seek(int64_t offset, int whence, int64_t& pos);
  int64_t size();
  // Writes out what is buffered; kOk or kWriteFault. A caller that must
  // know whether the data reached the disk flushes before closing.
  int flush();
  // Flushes and waits until the data is on the disk (fsync); kOk or
  // kWriteFault.
  int sync();
  // Closes, flushing buffered output; kOk or kWriteFault.
  int close();
  bool error() const { return error_; }

  // Tests: writes fail after this many bytes (a full disk).
  static void set_write_limit_for_tests(int64_t bytes);

 private:
  int flush_out();
  int fd_ = -1;
  bool text_ = false;
  bool writing_ = false;
  bool eof_ = false;
  bool error_ = false;
  bool pending_cr_ = false;
  std::string inbuf_;  // allocated once; inlen_ bytes of it are valid
  size_t inlen_ = 0;
  size_t inpos_ = 0;
  std::string outbuf_;
};

// Deletes, renames and tests DOS paths. kOk or a DOS error.
int dos_delete(Drives& drives, std::string_view dos_path);
int dos_rename(Drives& drives, std::string_view from, std::string_view to);
bool dos_exists(Drives& drives, std::string_view dos_path);
// Renames `from` onto `to`, replacing a file of that name in one step.
int dos_replace(Drives& drives, std::string_view from, std::string_view to);
// Gives the file `from` the second name `to` on the same drive (a hard
// link); kAccessDenied when `to` exists. Fails where the host file system
// has no links: the caller copies instead.
int dos_link(Drives& drives, std::string_view from, std::string_view to);
// Makes the directory that holds `dos_path` durable (fsync), so that a
// rename into it survives a crash.
int dos_sync_dir(Drives& drives, std::string_view dos_path);

// Tests: injected I/O faults. Every write to the host, fsync, close of a
// written file, rename and link is one operation; the n-th operation
// after fail_file_op_for_tests(n) fails as a disk would (0: none fails,
// the operations are only counted; -1: the seam is off, as in the product).
// file_ops_for_tests() lists the kinds of the operations since that call.
enum class FileOp { kWrite, kSync, kClose, kRename, kLink };
void fail_file_op_for_tests(int nth);
const std::vector<FileOp>& file_ops_for_tests();
// Tests: every link fails as on a file system without hard links.
void links_unsupported_for_tests(bool on);
const char* file_op_name(FileOp op);

}  // namespace dv::platform
