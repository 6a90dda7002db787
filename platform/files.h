// Files on DOS paths: binary byte streams, and text files that turn CR LF
// into LF and end at Ctrl-Z when read, and write CR LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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
  int open_host(const std::string& host_path, OpenMode mode, bool text = false,
                FileFaults* faults = nullptr);
  bool is_open() const { return stream_ != nullptr; }

  // Reads up to n bytes; `got` is what arrived (0 at end of file). kOk or
  // kReadFault.
  int read(void* buf, size_t n, size_t& got) {
    // Binary bytes already in the buffer are copied here, without a call.
    if (!text_ && !writing_ && inlen_ - inpos_ >= n && stream_) {
      std::memcpy(buf, inbuf_.data() + inpos_, n);
      inpos_ += n;
      got = n;
      return kOk;
    }
    return read_slow(buf, n, got);
  }
  // The next n bytes of a binary file in place, when its buffer holds them
  // whole (they stay valid until the next call); else null and nothing is
  // read.
  const uint8_t* read_view(size_t n) {
    if (text_ || writing_ || inlen_ - inpos_ < n) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(inbuf_.data() + inpos_);
    inpos_ += n;
    return p;
  }
  // The bytes of a binary file from the read position on, in place: at
  // least `want` of them unless the file ends first (`avail` tells how many;
  // the buffer grows when it is smaller than `want`). They stay valid until
  // the next call that reads or writes; nothing is consumed. Null on a read
  // error.
  const uint8_t* peek(size_t want, size_t& avail) {
    if (!text_ && !writing_ && stream_ && inlen_ - inpos_ >= want) {
      avail = inlen_ - inpos_;
      return reinterpret_cast<const uint8_t*>(inbuf_.data() + inpos_);
    }
    return peek_slow(want, avail);
  }
  // Bytes read ahead in the buffer, and the step past n of them (at most
  // what peek or peek_run showed).
  size_t buffered() const { return text_ || writing_ ? 0 : inlen_ - inpos_; }
  void consume(size_t n) { inpos_ += n; }
  // One byte, or -1 at end of file or on an error (error() tells).
  int getc() {
    if (inpos_ < inlen_) {
      // In a text file only CR (of CR LF) and Ctrl-Z (the end) need the
      // slow path; every other buffered byte comes as it is.
      const auto c = static_cast<uint8_t>(inbuf_[inpos_]);
      if (!text_ || (c != '\r' && c != 0x1A)) {
        ++inpos_;
        return c;
      }
    }
    return getc_slow();
  }
  // Up to `max` of the next bytes that getc would give, in place (valid
  // until the next call), ending before a line feed, and in a text file
  // before a CR or Ctrl-Z, which getc must see: the ordinary characters of
  // a line. The buffer is filled first when it is empty; empty at the end
  // of the file, on an error, or when the next byte is one of those.
  // consume(n) takes n of them.
  std::string_view peek_run(size_t max);
  // Reads characters (as getc gives them) into `out` up to a line feed,
  // at most `max` of them: kLine when the line feed came (it is consumed,
  // not stored), kFull when `max` characters came first (the rest stays),
  // kEnd at end of file or on an error (`out` holds what came before).
  // Binary files are scanned a block at a time.
  enum LineEnd { kLine, kFull, kEnd };
  LineEnd read_line(std::string& out, size_t max);
  // The same for a line nobody keeps: `count` tells how many characters
  // came, nothing is copied.
  LineEnd skip_line(size_t max, size_t& count);
  // Writes all n bytes; kOk, or kWriteFault (disk full, I/O error).
  int write(const void* buf, size_t n) {
    // Binary bytes that fit the output buffer are appended here.
    // (While writing, the buffer holds at least bufsize_ places.)
    if (!text_ && writing_ && !error_ && outlen_ + n < bufsize_) {
      std::memcpy(outbuf_.data() + outlen_, buf, n);
      outlen_ += n;
      return kOk;
    }
    return write_slow(buf, n);
  }
  int write(std::string_view s) { return write(s.data(), s.size()); }
  // Room for n bytes (at most the buffer size) at the end of a binary
  // file's output buffer, to be filled in place and handed over with
  // commit_write; null after a write error (or one found making room).
  uint8_t* reserve(size_t n) {
    if (!text_ && writing_ && !error_ && outlen_ + n <= outbuf_.size())
      return reinterpret_cast<uint8_t*>(outbuf_.data() + outlen_);
    return reserve_slow(n);
  }
  // Takes the first n bytes of the reserved room as written; kOk or
  // kWriteFault (a full buffer is handed on at once, as by write).
  int commit_write(size_t n) {
    outlen_ += n;
    return outlen_ >= bufsize_ ? flush_out() : kOk;
  }
  // Sizes both buffers (before the first read or write): large files read
  // and written in one pass take fewer, larger transfers.
  void set_buffer_size(size_t n) { bufsize_ = n; }
  // Asks the disk to start writing out what was handed on after every
  // `every` bytes, without waiting, so that a sync at the end finds little
  // left to do (0: never).
  void set_write_behind(size_t every) { write_behind_ = every; }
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
  // The file's lock, taken without waiting and kept after the file is
  // closed: kOk, or kSharingViolation while another program holds it.
  int lock(std::unique_ptr<FileLock>& out);
  // The file's identity on its disk; false where the volume gives none.
  bool identity(uint64_t& dev, uint64_t& ino);

  // Faults of the test seam reach this file only (see platform/faults.h).

 private:
  // Both buffers are allocated once per file; a write that fills the output
  // buffer is handed on at once.
  static constexpr size_t kBufferSize = 64 * 1024;
  int getc_slow();
  const uint8_t* peek_slow(size_t want, size_t& avail);
  uint8_t* reserve_slow(size_t n);
  int start_writing();
  int read_slow(void* buf, size_t n, size_t& got);
  int write_slow(const void* buf, size_t n);
  int flush_out();
  int fill();
  // read_line's walk; `take(from, n)` receives the characters in pieces.
  template <typename Take>
  LineEnd scan_line(size_t max, size_t& count, Take take);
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
  // Where the buffer's next CR and Ctrl-Z lie (inlen_ when it holds none),
  // as last searched; kStale after a fill, or once inpos_ has passed them.
  static constexpr size_t kStale = SIZE_MAX;
  size_t cr_at_ = kStale;
  size_t ctrl_z_at_ = kStale;
  std::string outbuf_;  // allocated once; outlen_ bytes of it are waiting
  size_t outlen_ = 0;
  size_t bufsize_ = kBufferSize;
  size_t write_behind_ = 0;
  size_t unsynced_ = 0;  // handed on since the last write-behind request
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
// Locks the file `dos_path` names now (not one that took the name since it
// was opened): kOk with `out` holding the lock (null where the volume has
// no locks), kSharingViolation while another program holds it, or the
// error of the open.
int dos_lock_name(Drives& drives, std::string_view dos_path, std::unique_ptr<FileLock>& out);
// Creates the new file `dos_path` for writing, locked before another
// program can take it: kOk, or kAccessDenied when the name exists (or
// kSharingViolation when another program took it meanwhile).
int dos_create_locked(Drives& drives, std::string_view dos_path, DosFile& f,
                      std::unique_ptr<FileLock>& lock);
// Deletes a file that no running program holds a lock on: kOk,
// kSharingViolation when one does, or the error of the open or delete.
int dos_remove_unheld(Drives& drives, std::string_view dos_path);
// The file `dos_path` names, through a symbolic link that leads to a file
// on the same drive (its DOS path from the drive's root); any other path
// as it is.
std::string dos_through_link(Drives& drives, std::string_view dos_path);
// Makes the directory that holds `dos_path` durable (fsync), so that a
// rename into it survives a crash.
int dos_sync_dir(Drives& drives, std::string_view dos_path);

}  // namespace dv::platform
