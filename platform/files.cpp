// Buffered files on DOS and host paths, with DOS text-mode conversion, and
// delete/rename/exists through the drive table. A failed write, including a
// full disk found only when the buffer is flushed at close, is a write fault.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/hostfs.h"
#include "platform/hostvol.h"

namespace dv::platform {
namespace {

// Keeps one buffer for reading and one for writing over a file stream, with a writing flag that
// says which of them is live. The open calls resolve a path to a directory entry, get a stream
// from it and hand that to take(), which resets all buffer state. Reads go through fill(), writes
// collect until flush_out(), and a change of direction first settles the other side: pending
// output is flushed, or the stream is moved back over bytes read ahead. A write failure is
// remembered in error_, so callers must look at the result of flush(), sync() or close(). The path
// functions after the class build locking, deleting, linking and renaming on the same lookup and
// on the injected faults.
constexpr char kCtrlZ = 0x1A;

bool writes(OpenMode mode) { return mode != OpenMode::kRead; }
// The modes that may bring a new file into being. open() passes this to the lookup, so for the
// other modes a missing name is an error there.
bool creates(OpenMode mode) {
  return mode == OpenMode::kWrite || mode == OpenMode::kAppend || mode == OpenMode::kCreateNew;
}

// A path without a drive prefix belongs to the current drive. "c:\x" gives 'C', so letters can be
// compared directly, as locate_pair() does.
char drive_letter(const Drives& drives, std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
  return drives.current_drive();
}

// Refuses a change on a write-protected drive the way DOS does: a
// write-protect critical error and access denied.
bool refuse_write(Drives& drives, char letter) {
  // Records the critical error as a side effect, so callers ask only after the path has been found
  // good: a missing file then reports its own error and raises no write-protect fault.
  if (!drives.write_protected(letter)) return false;
  drives.crit_error = kCritWriteProtect;
  return true;
}

// Turns a host failure into a DOS error, noting hardware-like ones.
int fail(Drives& drives, int err) {
  // The critical error is noted beside the return value, and an errno that maps to none leaves the
  // earlier crit_error as it was.
  if (int crit = crit_for_errno(err)) drives.crit_error = crit;
  return dos_error_for_errno(err, true);
}

// The entry a path names must be a file (not a directory) for these calls.
int locate_file(Drives& drives, std::string_view dos_path, Location& loc, bool for_create) {
  int rc = drives.locate(dos_path, loc, for_create);
  if (rc != kOk) return rc;
  // A path that stands for a directory itself has no entry to open or delete.
  if (loc.self) return kAccessDenied;
  // Success with loc.found false is a valid result: the directory exists and the name is free.
  // Callers that create must test loc.found themselves.
  if (!loc.found) return kOk;
  EntryInfo info;
  rc = loc.dir->stat(loc.entry, info);
  if (rc != kOk) return rc;
  return info.type == EntryInfo::kDirectory ? kAccessDenied : kOk;
}

}  // namespace

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // The file held until now is flushed and closed before its members are overwritten. Its close
    // result is lost here, so a caller that cares closes it first.
    close();
    stream_ = std::move(other.stream_);
    faults_ = other.faults_;
    text_ = other.text_;
    // The source is left without a stream and not writing, so its destructor neither flushes nor
    // closes what now belongs to this object.
    writing_ = std::exchange(other.writing_, false);
    eof_ = other.eof_;
    error_ = std::exchange(other.error_, false);
    pending_cr_ = std::exchange(other.pending_cr_, false);
    inbuf_ = std::move(other.inbuf_);
    inlen_ = std::exchange(other.inlen_, 0);
    inpos_ = std::exchange(other.inpos_, 0);
    cr_at_ = std::exchange(other.cr_at_, kStale);
    ctrl_z_at_ = std::exchange(other.ctrl_z_at_, kStale);
    outbuf_ = std::move(other.outbuf_);
    outlen_ = std::exchange(other.outlen_, 0);
    bufsize_ = other.bufsize_;
    write_behind_ = other.write_behind_;
    unsynced_ = other.unsynced_;
    other.inlen_ = 0;
    other.outbuf_.clear();
  }
  return *this;
}

// A destructor cannot report a failed last flush; a writer that must know calls close() itself and
// checks the result.
DosFile::~DosFile() { close(); }

// Takes ownership of the stream and clears what the previous file left, a latched error included.
// The vectors keep their storage for reuse. Buffer size and write-behind return to their defaults,
// so other values have to be set after the open. `faults` is only borrowed and must outlive the
// file.
int DosFile::take(std::unique_ptr<FileStream> stream, bool text, FileFaults* faults) {
  stream_ = std::move(stream);
  faults_ = faults;
  text_ = text;
  writing_ = false;
  eof_ = false;
  error_ = false;
  pending_cr_ = false;
  inlen_ = 0;
  inpos_ = 0;
  cr_at_ = ctrl_z_at_ = kStale;
  outlen_ = 0;
  bufsize_ = kBufferSize;
  write_behind_ = 0;
  unsynced_ = 0;
  return kOk;
}

int DosFile::open(Drives& drives, std::string_view dos_path, OpenMode mode, bool text) {
  // Whatever was open is closed first, even if this open then fails, and the result of that close
  // is dropped.
  close();
  Location loc;
  int rc = locate_file(drives, dos_path, loc, creates(mode));
  if (rc != kOk) return rc;
  if (writes(mode) && refuse_write(drives, drive_letter(drives, dos_path))) return kAccessDenied;
  // DOS error for a name already taken. This early test spares the volume a call; a name that
  // appears later is left to create_file().
  if (mode == OpenMode::kCreateNew && loc.found) return kAccessDenied;
  std::unique_ptr<FileStream> s;
  rc = loc.found ? loc.dir->open_file(loc.entry, mode, s)
                 : loc.dir->create_file(loc.entry.name, mode, s);
  if (rc != kOk) return rc;
  return take(std::move(s), text, drives.faults());
}

// Opens from the directory and entry a search already holds, so the name is not resolved a second
// time. Reading is the only mode offered.
int DosFile::open_found(Drives& drives, const FindData& found, bool text) {
  close();
  if (!found.dir) return kFileNotFound;
  std::unique_ptr<FileStream> s;
  int rc = found.dir->open_file(found.entry, OpenMode::kRead, s);
  if (rc != kOk) return rc;
  return take(std::move(s), text, drives.faults());
}

// Bypasses the drive table, so neither DOS name lookup nor the write-protect check applies.
int DosFile::open_host(const std::string& host_path, OpenMode mode, bool text, FileFaults* faults) {
  close();
  std::unique_ptr<FileStream> s;
  int rc = open_host_stream(host_path, mode, s);
  if (rc != kOk) return rc;
  return take(std::move(s), text, faults);
}

// Hands the whole output buffer to the stream. An empty buffer gives kOk even after an earlier
// failure, which is why flush() and close() test error_ as well.
int DosFile::flush_out() {
  if (outlen_ == 0) return kOk;
  if (faults_ && faults_->write_delay_us() > 0)
    std::this_thread::sleep_for(std::chrono::microseconds(faults_->write_delay_us()));
  // After one failure later data is not written, since it would land behind a gap.
  bool ok = !error_;
  const char* p = outbuf_.data();
  size_t n = outlen_;
  while (ok && n > 0) {
    // With a budget of 100 and 300 bytes buffered, the first chunk of 100 reaches the stream, the
    // budget falls to 0 and the next pass fails as a full disk: a partial write, as on a real one.
    // A write refused by the budget is not counted as an operation, because the test for 0 comes
    // first.
    size_t chunk = faults_ ? faults_->writable(n) : n;
    if (chunk == 0 || inject_fault(faults_, FileOp::kWrite, ENOSPC) ||
        stream_->write(p, chunk) != kOk) {
      ok = false;
      break;
    }
    if (faults_) faults_->wrote(chunk);
    p += chunk;
    n -= chunk;
  }
  const size_t handed = outlen_;
  // The buffer counts as empty on failure too; the bytes are given up and not retried.
  outlen_ = 0;
  if (!ok) {
    error_ = true;
    return kWriteFault;
  }
  if (write_behind_ > 0) {
    unsynced_ += handed;
    // With a threshold of 1000 and flushes of 400 bytes, writeback starts at the third flush, at
    // 1200, and the count restarts from 0.
    if (unsynced_ >= write_behind_) {
      stream_->start_writeback();
      unsynced_ = 0;
    }
  }
  return kOk;
}

// Reads the next block into the input buffer: kOk (inlen_ 0 at the end).
int DosFile::fill() {
  // Output must reach the stream before reading, or the read would start from a position that
  // leaves out the buffered bytes.
  if (writing_ && flush_out() != kOk) return kWriteFault;
  writing_ = false;
  if (inbuf_.size() < bufsize_) inbuf_.resize(bufsize_);
  inpos_ = 0;
  inlen_ = 0;
  // Both are offsets into the old block and mean nothing in the new one.
  cr_at_ = ctrl_z_at_ = kStale;
  size_t got = 0;
  if (stream_->read(inbuf_.data(), bufsize_, got) != kOk) {
    error_ = true;
    return kReadFault;
  }
  inlen_ = got;
  if (got == 0) eof_ = true;
  return kOk;
}

// Reaching the end is not an error: the result is kOk with `got` below `n`. In text mode `got`
// counts converted characters, so the file bytes "a\r\nb" give 3.
int DosFile::read_slow(void* buf, size_t n, size_t& got) {
  got = 0;
  if (!stream_) return kInvalidHandle;
  auto* out = static_cast<char*>(buf);
  if (!text_) {
    if (writing_ && flush_out() != kOk) return kWriteFault;
    writing_ = false;
    while (got < n) {
      if (inpos_ >= inlen_) {
        // Tested only once the buffer is drained, so bytes read before the end was seen are still
        // delivered.
        if (eof_) break;
        if (int rc = fill()) return rc;
        if (inlen_ == 0) break;
      }
      size_t take = std::min(n - got, inlen_ - inpos_);
      std::memcpy(out + got, inbuf_.data() + inpos_, take);
      inpos_ += take;
      got += take;
    }
    return kOk;
  }
  while (got < n) {
    int c = getc();
    if (c < 0) break;
    out[got++] = static_cast<char>(c);
  }
  return error_ ? kReadFault : kOk;
}

// Shows at least `want` bytes without consuming them, or fewer at the end of the file; `avail` may
// also be larger than `want`. The pointer leads into the input buffer and holds only until the
// next call that refills or resizes it. Text files are refused, because raw bytes would bypass the
// line-end and Ctrl-Z rules.
const uint8_t* DosFile::peek_slow(size_t want, size_t& avail) {
  avail = 0;
  if (!stream_ || text_) return nullptr;
  if (writing_ && flush_out() != kOk) return nullptr;
  writing_ = false;
  // A buffer smaller than `want` grows to hold it.
  if (inbuf_.size() < std::max(bufsize_, want)) inbuf_.resize(std::max(bufsize_, want));
  // What is left moves to the front and the rest of the buffer is filled
  // behind it, so the stream stays just past the buffer's last byte.
  size_t left = inlen_ - inpos_;
  // With 10 bytes left and 16 wanted, the 10 move to offsets 0 to 9 and the next read lands at 10.
  // The ranges may overlap, hence memmove.
  if (left > 0 && inpos_ > 0) std::memmove(inbuf_.data(), inbuf_.data() + inpos_, left);
  inpos_ = 0;
  inlen_ = left;
  cr_at_ = ctrl_z_at_ = kStale;
  // One read may bring less than asked, so it repeats until `want` is met or a read returns
  // nothing.
  while (inlen_ < want && !eof_) {
    size_t got = 0;
    if (stream_->read(inbuf_.data() + inlen_, inbuf_.size() - inlen_, got) != kOk) {
      error_ = true;
      return nullptr;
    }
    if (got == 0) eof_ = true;
    inlen_ += got;
  }
  avail = inlen_;
  return reinterpret_cast<const uint8_t*>(inbuf_.data());
}

int DosFile::getc_slow() {
  if (!stream_) return -1;
  // The next byte unconverted, refilling when needed; -1 stands for both the end and a read error,
  // which error_ tells apart. The cast keeps byte 0xFF from looking like -1.
  auto raw = [this]() -> int {
    if (inpos_ >= inlen_) {
      if (eof_ || fill() != kOk || inlen_ == 0) return -1;
    }
    return static_cast<uint8_t>(inbuf_[inpos_++]);
  };
  int c = raw();
  if (!text_ || c < 0) return c;
  if (c == kCtrlZ) {
    // The rest of a text file after Ctrl-Z is not text.
    eof_ = true;
    // Emptying the buffer together with eof_ makes each later call return -1 as well, until a seek
    // or a switch to writing clears eof_.
    inlen_ = 0;
    inpos_ = 0;
    return -1;
  }
  if (c == '\r') {
    int next = raw();
    if (next == '\n') return '\n';
    // Stepping back works even when the look-ahead refilled the buffer: the byte was then taken
    // from offset 0 and inpos_ is 1.
    if (next >= 0) --inpos_;  // not a line end: keep the byte for the next call
  }
  return c;
}

// Gives the plain bytes ahead that need no conversion, without consuming them. In text mode
// "ab\rc\n" yields "ab", since the carriage return needs getc() to decide on it. An empty result
// can mean the end, an error, or a special byte that comes next.
std::string_view DosFile::peek_run(size_t max) {
  if (!stream_) return {};
  if (inpos_ >= inlen_ && (eof_ || fill() != kOk || inlen_ == 0)) return {};
  const char* from = inbuf_.data() + inpos_;
  size_t n = std::min(inlen_ - inpos_, max);
  if (const void* nl = std::memchr(from, '\n', n))
    n = static_cast<size_t>(static_cast<const char*>(nl) - from);
  if (text_) {
    // Each search runs once over the bytes it passes, not once per call.
    auto next = [this](size_t& at, char c) {
      // A cached offset stays good while it is not behind inpos_. When the byte is absent inlen_
      // is stored, which puts the limit at the end of the block and saves another search.
      if (at == kStale || at < inpos_) {
        const void* p = std::memchr(inbuf_.data() + inpos_, c, inlen_ - inpos_);
        at = p ? static_cast<size_t>(static_cast<const char*>(p) - inbuf_.data()) : inlen_;
      }
      return at;
    };
    n = std::min(n, std::min(next(cr_at_, '\r'), next(ctrl_z_at_, kCtrlZ)) - inpos_);
  }
  return {from, n};
}

template <typename Take>
DosFile::LineEnd DosFile::scan_line(size_t max, size_t& count, Take take) {
  count = 0;
  if (text_) {
    while (count < max) {
      int c = getc();
      if (c < 0) return kEnd;
      if (c == '\n') return kLine;
      const char ch = static_cast<char>(c);
      take(&ch, 1);
      ++count;
    }
    return kFull;
  }
  if (!stream_) return kEnd;
  while (count < max) {
    if (inpos_ >= inlen_ && (eof_ || fill() != kOk || inlen_ == 0)) return kEnd;
    const char* from = inbuf_.data() + inpos_;
    const size_t avail = std::min(inlen_ - inpos_, max - count);
    const void* nl = std::memchr(from, '\n', avail);
    const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - from) : avail;
    take(from, n);
    count += n;
    inpos_ += n;
    if (nl) {
      // Steps over the line feed, which is neither passed on nor counted.
      ++inpos_;
      return kLine;
    }
  }
  return kFull;
}

DosFile::LineEnd DosFile::read_line(std::string& out, size_t max) {
  out.clear();
  size_t count;
  return scan_line(max, count, [&out](const char* from, size_t n) { out.append(from, n); });
}

DosFile::LineEnd DosFile::skip_line(size_t max, size_t& count) {
  return scan_line(max, count, [](const char*, size_t) {});
}

// Has to run before anything enters the output buffer. A latched error, even one from reading,
// refuses further writing.
int DosFile::start_writing() {
  if (!stream_) return kInvalidHandle;
  if (error_) return kWriteFault;
  if (!writing_ && inpos_ < inlen_) {
    // Reading ahead moved the position past the caller's.
    int64_t pos = 0;
    // If a block of 4096 was read and 100 bytes of it used, the stream goes back 3996, so the
    // write lands where the caller believes it is.
    stream_->seek(-static_cast<int64_t>(inlen_ - inpos_), SEEK_CUR, pos);
  }
  inlen_ = 0;
  inpos_ = 0;
  eof_ = false;
  writing_ = true;
  return kOk;
}

// Offers room for `n` bytes directly in the output buffer; outlen_ does not move here, so the
// bytes do not yet count as written. Text files are refused because their line feeds need
// expanding.
uint8_t* DosFile::reserve_slow(size_t n) {
  if (text_ || start_writing() != kOk) return nullptr;
  if (outbuf_.size() < std::max(n, bufsize_)) outbuf_.resize(std::max(n, bufsize_));
  // In a buffer of 4096 holding 4000, a request for 200 flushes first and starts at offset 0. The
  // resize above ensures that `n` fits an empty buffer.
  if (outlen_ + n > outbuf_.size() && flush_out() != kOk) return nullptr;
  return reinterpret_cast<uint8_t*>(outbuf_.data() + outlen_);
}

int DosFile::write_slow(const void* buf, size_t n) {
  if (int rc = start_writing()) return rc;
  // The whole write is buffered (a line feed may take two places), then
  // handed on once the buffer is full.
  const size_t room = outlen_ + (text_ ? 2 * n : n);
  if (outbuf_.size() < std::max(room, bufsize_)) outbuf_.resize(std::max(room, bufsize_));
  const char* p = static_cast<const char*>(buf);
  char* to = outbuf_.data();
  if (text_) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') to[outlen_++] = '\r';
      to[outlen_++] = p[i];
    }
  } else {
    std::memcpy(to + outlen_, p, n);
    outlen_ += n;
  }
  if (outlen_ >= bufsize_) return flush_out();
  return kOk;
}

int DosFile::seek(int64_t offset, int whence, int64_t& pos) {
  if (!stream_) return kInvalidHandle;
  if (writing_ && flush_out() != kOk) return kWriteFault;
  // The stream stands past the caller by the unread bytes. At stream position 1000 with 300 unread
  // the caller is at 700, so a move of +10 becomes -290 and ends at 710. Offsets count raw file
  // bytes, in text mode too.
  if (whence == SEEK_CUR && inpos_ < inlen_) offset -= static_cast<int64_t>(inlen_ - inpos_);
  inlen_ = 0;
  inpos_ = 0;
  eof_ = false;
  writing_ = false;
  return stream_->seek(offset, whence, pos);
}

int64_t DosFile::size() {
  if (!stream_) return -1;
  // Buffered bytes are not part of the stream's size until they are flushed.
  if (writing_ && flush_out() != kOk) return -1;
  return stream_->size();
}

int DosFile::flush() {
  if (!stream_) return kInvalidHandle;
  // An earlier failed flush emptied the buffer, so flush_out() alone would now report success.
  if (error_ && writing_) return kWriteFault;
  return writing_ ? flush_out() : kOk;
}

int DosFile::sync() {
  // The buffer goes first, as the stream can only sync what it has been given.
  if (flush() != kOk) return kWriteFault;
  if (inject_fault(faults_, FileOp::kSync, EIO) || stream_->sync() != kOk) {
    error_ = true;
    return kWriteFault;
  }
  return kOk;
}

// Reports failures only for a file being written, so a read error does not turn into a write
// fault. A second call finds no stream and returns kOk.
int DosFile::close() {
  if (!stream_) return kOk;
  int rc = writing_ ? flush_out() : kOk;
  if (error_ && writing_) rc = kWriteFault;
  if (writing_ && inject_fault(faults_, FileOp::kClose, EIO)) rc = kWriteFault;
  // The stream is closed whatever failed before; its result counts only after writing.
  if (stream_->close() != kOk && writing_) rc = kWriteFault;
  stream_.reset();
  writing_ = false;
  inlen_ = 0;
  inpos_ = 0;
  outlen_ = 0;
  return rc;
}

int DosFile::lock(std::unique_ptr<FileLock>& out) {
  out.reset();
  return stream_ ? stream_->lock(out) : kInvalidHandle;
}

bool DosFile::identity(uint64_t& dev, uint64_t& ino) {
  dev = ino = 0;
  return stream_ && stream_->identity(dev, ino);
}

namespace {

// True when the file open in `f` is the one `dos_path` names now (where
// the volume cannot tell, it is taken to be).
bool still_named(Drives& drives, DosFile& f, std::string_view dos_path) {
  uint64_t dev = 0, ino = 0;
  // Compares the open file with a second open of the same name. A name that is gone, or that
  // cannot be identified the second time, counts as moved.
  if (!f.identity(dev, ino)) return true;
  DosFile again;
  if (again.open(drives, dos_path, OpenMode::kRead) != kOk) return false;
  uint64_t dev2 = 0, ino2 = 0;
  return again.identity(dev2, ino2) && dev2 == dev && ino2 == ino;
}

}  // namespace

// Locks the file that bears the name, not merely the one that was opened. If another program
// renames a new file into place between the open and the lock, the lock would sit on the old file,
// so the name is checked again once it is held.
int dos_lock_name(Drives& drives, std::string_view dos_path, std::unique_ptr<FileLock>& out) {
  out.reset();
  // A name that moved to another file between the open and the lock is
  // tried again, a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DosFile f;
    int rc = f.open(drives, dos_path, OpenMode::kRead);
    if (rc != kOk) return rc;
    rc = f.lock(out);
    if (rc != kOk) return rc;
    if (still_named(drives, f, dos_path)) return kOk;
    // The lock on the wrong file is let go before the next attempt.
    out.reset();
  }
  return kSharingViolation;
}

int dos_create_locked(Drives& drives, std::string_view dos_path, DosFile& f,
                      std::unique_ptr<FileLock>& lock) {
  lock.reset();
  int rc = f.open(drives, dos_path, OpenMode::kCreateNew);
  if (rc != kOk) return rc;
  // Until the lock is taken the new file looks like a leftover to another
  // program, which may take it away: then it is not ours.
  rc = f.lock(lock);
  if (rc == kOk && !still_named(drives, f, dos_path)) rc = kSharingViolation;
  if (rc != kOk) {
    // The file is closed but not deleted: the name may by now belong to another program's file.
    f.close();
    lock.reset();
  }
  return rc;
}

int dos_remove_unheld(Drives& drives, std::string_view dos_path) {
  std::unique_ptr<FileLock> held;
  int rc = dos_lock_name(drives, dos_path, held);
  // A lock that cannot be had means no delete. Once taken, it is held until the function returns,
  // so it covers the delete.
  if (rc != kOk) return rc;
  return dos_delete(drives, dos_path);
}

// Gives the DOS path of the file a link leads to, and the path as given whenever a step cannot be
// done, so the result is usable without an error check.
std::string dos_through_link(Drives& drives, std::string_view dos_path) {
  const std::string as_given(dos_path);
  Location loc;
  if (drives.locate(dos_path, loc) != kOk || !loc.dir || loc.self || !loc.found) return as_given;
  EntryInfo info;
  if (loc.dir->stat_quick(loc.entry, info) != kOk || info.type != EntryInfo::kLink ||
      loc.dir->leads_off(loc.entry))
    return as_given;
  const std::string root = drives.root(loc.letter);
  char real[PATH_MAX];
  if (root.empty() || !realpath(host_join(loc.dir->host_path(), loc.entry.id).c_str(), real))
    return as_given;
  std::string rel = real;
  // Length of the root and the slash behind it. For root /mnt/c and /mnt/c/sub/a.txt it is 7,
  // which leaves sub/a.txt; the root / is itself the slash, so 1.
  const size_t skip = root == "/" ? 1 : root.size() + 1;
  if (rel.size() <= skip || rel.compare(0, skip - 1, root == "/" ? "" : root) != 0) return as_given;
  rel.erase(0, skip);
  // The same file by the names the drive gives its entries, from the root.
  std::string out = std::string(1, loc.letter) + ":";
  DirRef dir;
  if (drives.open_dir(out + "\\", dir) != kOk) return as_given;
  // Walks down one host name at a time, matching each to an entry by its id and appending that
  // entry's DOS name. The last part is only looked up, never opened as a directory.
  for (size_t from = 0; from <= rel.size();) {
    size_t slash = rel.find('/', from);
    if (slash == std::string::npos) slash = rel.size();
    const std::string part = rel.substr(from, slash - from);
    std::shared_ptr<const std::vector<DirEntry>> list;
    if (dir->entries(list) != kOk) return as_given;
    auto it =
        std::find_if(list->begin(), list->end(), [&](const DirEntry& e) { return e.id == part; });
    if (it == list->end()) return as_given;
    out += "\\" + it->name;
    if (slash == rel.size()) break;
    DirRef next;
    if (dir->open_dir(*it, next) != kOk) return as_given;
    dir = std::move(next);
    from = slash + 1;
  }
  return out;
}

int dos_delete(Drives& drives, std::string_view dos_path) {
  Location loc;
  int rc = locate_file(drives, dos_path, loc, false);
  if (rc != kOk) return rc;
  // Comes after the lookup, so deleting a missing file on a protected drive reports the missing
  // file.
  if (refuse_write(drives, drive_letter(drives, dos_path))) return kAccessDenied;
  return loc.dir->remove(loc.entry);
}

namespace {

// The two places of a change that gives a file another name on the same
// drive (`to` may be new); kOk or the DOS error that refuses it.
int locate_pair(Drives& drives, std::string_view from, std::string_view to, Location& src,
                Location& dst) {
  char from_letter = drive_letter(drives, from);
  // Compared before any lookup. With C current, "a.txt" and "c:\b.txt" are on the same drive.
  if (drive_letter(drives, to) != from_letter) return kNotSameDevice;
  int rc = drives.locate(from, src);
  if (rc != kOk) return rc;
  if (src.self) return kAccessDenied;
  rc = drives.locate(to, dst, true);
  if (rc != kOk) return rc;
  if (dst.self) return kAccessDenied;
  if (refuse_write(drives, from_letter)) return kAccessDenied;
  return kOk;
}

// Renames within one drive. DOS never renames onto an existing file; with
// `replace` an existing regular file is swapped out in one step.
int rename_on_drive(Drives& drives, std::string_view from, std::string_view to, bool replace) {
  Location src, dst;
  if (int rc = locate_pair(drives, from, to, src, dst)) return rc;
  // The fault strikes before the volume is touched, so both names stay as they were.
  // inject_fault() has set errno for fail() to translate.
  if (inject_fault(drives.faults(), FileOp::kRename, EIO)) return fail(drives, errno);
  return src.dir->rename(src.entry, *dst.dir, dst.entry, replace);
}

}  // namespace

int dos_link(Drives& drives, std::string_view from, std::string_view to) {
  Location src, dst;
  if (int rc = locate_pair(drives, from, to, src, dst)) return rc;
  // A link never takes over an existing name.
  if (dst.found) return kAccessDenied;
  // Counted ahead of the no-links test, so a test sees the attempt in ops() in either case.
  if (inject_fault(drives.faults(), FileOp::kLink, EIO)) return fail(drives, errno);
  if (drives.faults() && drives.faults()->no_links()) return fail(drives, EPERM);
  return src.dir->link(src.entry, *dst.dir, dst.entry);
}

int dos_sync_dir(Drives& drives, std::string_view dos_path) {
  Location loc;
  // Looked up as for creation, so the directory can be synced even when the last name is gone, as
  // after a delete or a rename. Unless the path stands for a directory itself, the directory that
  // holds the entry is the one synced.
  int rc = drives.locate(dos_path, loc, true);
  if (rc != kOk) return rc;
  VolumeDir& dir = loc.self ? *loc.self : *loc.dir;
  if (inject_fault(drives.faults(), FileOp::kSync, EIO)) return fail(drives, errno);
  return dir.sync();
}

bool inject_fault(FileFaults* faults, FileOp op, int err) {
  // With no seam or no hit errno is left alone; callers that go on to fail() rely on it being set
  // on a hit.
  if (!faults || !faults->inject(op)) return false;
  errno = err;
  return true;
}

const char* file_op_name(FileOp op) {
  switch (op) {
    case FileOp::kWrite:
      return "write";
    case FileOp::kSync:
      return "fsync";
    case FileOp::kClose:
      return "close";
    case FileOp::kRename:
      return "rename";
    case FileOp::kLink:
      return "link";
  }
  return "?";
}

int dos_rename(Drives& drives, std::string_view from, std::string_view to) {
  return rename_on_drive(drives, from, to, false);
}

int dos_replace(Drives& drives, std::string_view from, std::string_view to) {
  return rename_on_drive(drives, from, to, true);
}

// Looks at no entry type, so a directory exists too.
bool dos_exists(Drives& drives, std::string_view dos_path) {
  Location loc;
  return drives.locate(dos_path, loc) == kOk;
}

}  // namespace dv::platform
