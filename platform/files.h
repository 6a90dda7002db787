// Files on DOS paths: binary byte streams, and text files that turn CR LF
// into LF and end at Ctrl-Z when read, and write CR LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <string_view>

#include "platform/volume.h"

namespace dv::platform {

class Drives;
class FileFaults;
struct FindData;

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
  // Opens, for reading, the file a directory search found, without
  // resolving its path again.
  int open_found(Drives& drives, const FindData& found, bool text = false);
  // Opens a host path directly (the companion programs' and tests' helper);
  // `faults` is the test seam that applies (null: none).
  int open_host(const std::string& host_path, OpenMode mode, bool text = false, FileFaults* faults = nullptr);
  bool is_open() const { return stream_ != nullptr; }

  // Reads up to n bytes; `got` is what arrived (0 at end of file). kOk or
  // kReadFault.
  int read(void* buf, size_t n, size_t& got);
  // One byte, or -1 at end of file or on an error (error() tells).
  int getc();
  // Reads characters (as getc gives them) into `out` up to a line feed,
  // at most `max` of them: kLine when the line feed came (it is consumed,
  // not stored), kFull when `max` characters came first (the rest stays),
  // kEnd at end of file or on an error (`out` holds what came before).
  // Binary files are scanned a block at a time.
  enum LineEnd { kLine, kFull, kEnd };
  LineEnd read_line(std::string& out, size_t max);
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

  // Faults of the test seam reach this file only (see platform/faults.h).

 private:
  int flush_out();
  int fill();
  int take(std::unique_ptr<FileStream> stream, bool text, FileFaults* faults);
  std::unique_ptr<FileStream> stream_;
  FileFaults* faults_ = nullptr;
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

}  // namespace dv::platform
