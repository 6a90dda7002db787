// Buffered files on DOS and host paths, with DOS text-mode conversion, and
// delete/rename/exists through the drive table. A failed write, including a
// full disk found only when the buffer is flushed at close, is a write fault.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/hostfs.h"

namespace dv::platform {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

// The full-disk seam: bytes that may still be written, or -1 for no limit.
std::atomic<int64_t> g_write_budget{-1};

// The fault seam: operations counted since it was set, and the one to fail.
struct FaultSeam {
  bool on = false;
  bool no_links = false;
  int fail_at = 0;
  std::vector<FileOp> ops;
};
FaultSeam g_faults;

// Counts one fallible operation; true (with errno set) when it must fail.
bool inject_fault(FileOp op, int err) {
  if (!g_faults.on) return false;
  g_faults.ops.push_back(op);
  if (g_faults.fail_at <= 0 || static_cast<int>(g_faults.ops.size()) != g_faults.fail_at) return false;
  errno = err;
  return true;
}

// write(2) in a loop, honouring the test budget. False on a failure.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    size_t chunk = n;
    int64_t budget = g_write_budget.load();
    if (budget >= 0) {
      if (budget == 0) {
        errno = ENOSPC;
        return false;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(budget));
    }
    if (inject_fault(FileOp::kWrite, ENOSPC)) return false;
    ssize_t w = ::write(fd, p, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (budget >= 0) g_write_budget.fetch_sub(w);
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead: return O_RDONLY;
    case OpenMode::kWrite: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kReadWrite: return O_RDWR;
    case OpenMode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

bool writes(OpenMode mode) { return mode != OpenMode::kRead; }
bool creates(OpenMode mode) { return mode == OpenMode::kWrite || mode == OpenMode::kAppend; }

char drive_letter(const Drives& drives, std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
  return drives.current_drive();
}

// Refuses a change on a write-protected drive the way DOS does: a
// write-protect critical error and access denied.
bool refuse_write(Drives& drives, char letter) {
  if (!drives.write_protected(letter)) return false;
  drives.crit_error = kCritWriteProtect;
  return true;
}

// Turns a host failure into a DOS error, noting hardware-like ones.
int fail(Drives& drives, int err, bool last = true) {
  if (int crit = crit_for_errno(err)) drives.crit_error = crit;
  return dos_error_for_errno(err, last);
}

}  // namespace

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    text_ = other.text_;
    writing_ = std::exchange(other.writing_, false);
    eof_ = other.eof_;
    error_ = std::exchange(other.error_, false);
    pending_cr_ = std::exchange(other.pending_cr_, false);
    inbuf_ = std::move(other.inbuf_);
    inlen_ = std::exchange(other.inlen_, 0);
    inpos_ = std::exchange(other.inpos_, 0);
    outbuf_ = std::move(other.outbuf_);
    other.inlen_ = 0;
    other.outbuf_.clear();
  }
  return *this;
}

DosFile::~DosFile() { close(); }

void DosFile::set_write_limit_for_tests(int64_t bytes) { g_write_budget.store(bytes < 0 ? -1 : bytes); }

int DosFile::open(Drives& drives, std::string_view dos_path, OpenMode mode, bool text) {
  close();
  char letter = drive_letter(drives, dos_path);
  std::string host;
  int rc = drives.resolve(dos_path, host, creates(mode));
  if (rc != kOk) return rc;
  if (writes(mode) && refuse_write(drives, letter)) return kAccessDenied;
  struct stat st {};
  // Only regular files live on a drive: a pipe, socket or device found
  // there (directly or through a link) is refused, never waited on.
  if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kAccessDenied;
  rc = open_host(host, mode, text);
  if (rc != kOk && errno != 0) fail(drives, errno);
  return rc;
}

int DosFile::open_host(const std::string& host_path, OpenMode mode, bool text) {
  close();
  errno = 0;
  // O_NONBLOCK: a pipe that took the file's place since the caller looked
  // must not block the open; it is refused below.
  int fd = ::open(host_path.c_str(), open_flags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return dos_error_for_errno(errno, true);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    errno = 0;
    return kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  text_ = text;
  writing_ = false;
  eof_ = false;
  error_ = false;
  pending_cr_ = false;
  inlen_ = 0;
  inpos_ = 0;
  outbuf_.clear();
  return kOk;
}

int DosFile::flush_out() {
  if (outbuf_.empty()) return kOk;
  bool ok = !error_ && write_all(fd_, outbuf_.data(), outbuf_.size());
  outbuf_.clear();
  if (!ok) {
    error_ = true;
    return kWriteFault;
  }
  return kOk;
}

int DosFile::read(void* buf, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return kInvalidHandle;
  auto* out = static_cast<char*>(buf);
  if (!text_) {
    if (writing_ && flush_out() != kOk) return kWriteFault;
    writing_ = false;
    while (got < n) {
      if (inpos_ >= inlen_) {
        if (eof_) break;
        if (inbuf_.size() < kBufferSize) inbuf_.resize(kBufferSize);
        inpos_ = 0;
        ssize_t r;
        do r = ::read(fd_, inbuf_.data(), kBufferSize);
        while (r < 0 && errno == EINTR);
        if (r < 0) {
          inlen_ = 0;
          error_ = true;
          return kReadFault;
        }
        inlen_ = static_cast<size_t>(r);
        if (r == 0) {
          eof_ = true;
          break;
        }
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

int DosFile::getc() {
  if (fd_ < 0) return -1;
  auto raw = [this]() -> int {
    if (inpos_ >= inlen_) {
      if (eof_) return -1;
      if (writing_ && flush_out() != kOk) return -1;
      writing_ = false;
      if (inbuf_.size() < kBufferSize) inbuf_.resize(kBufferSize);
      inpos_ = 0;
      ssize_t r;
      do r = ::read(fd_, inbuf_.data(), kBufferSize);
      while (r < 0 && errno == EINTR);
      if (r <= 0) {
        inlen_ = 0;
        if (r < 0) error_ = true;
        else eof_ = true;
        return -1;
      }
      inlen_ = static_cast<size_t>(r);
    }
    return static_cast<uint8_t>(inbuf_[inpos_++]);
  };
  int c = raw();
  if (!text_ || c < 0) return c;
  if (c == kCtrlZ) {
    // The rest of a text file after Ctrl-Z is not text.
    eof_ = true;
    inlen_ = 0;
    inpos_ = 0;
    return -1;
  }
  if (c == '\r') {
    int next = raw();
    if (next == '\n') return '\n';
    if (next >= 0) --inpos_;  // not a line end: keep the byte for the next call
  }
  return c;
}

int DosFile::write(const void* buf, size_t n) {
  if (fd_ < 0) return kInvalidHandle;
  if (error_) return kWriteFault;
  if (!writing_ && inpos_ < inlen_) {
    // Reading ahead moved the host position past the caller's.
    lseek(fd_, -static_cast<off_t>(inlen_ - inpos_), SEEK_CUR);
  }
  inlen_ = 0;
  inpos_ = 0;
  eof_ = false;
  writing_ = true;
  const char* p = static_cast<const char*>(buf);
  if (text_) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') outbuf_ += '\r';
      outbuf_ += p[i];
    }
  } else {
    outbuf_.append(p, n);
  }
  if (outbuf_.size() >= kBufferSize) return flush_out();
  return kOk;
}

int DosFile::seek(int64_t offset, int whence, int64_t& pos) {
  if (fd_ < 0) return kInvalidHandle;
  if (writing_ && flush_out() != kOk) return kWriteFault;
  if (whence == SEEK_CUR && inpos_ < inlen_)
    offset -= static_cast<int64_t>(inlen_ - inpos_);
  inlen_ = 0;
  inpos_ = 0;
  eof_ = false;
  writing_ = false;
  off_t r = lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) return kGeneralFailure;
  pos = r;
  return kOk;
}

int64_t DosFile::size() {
  if (fd_ < 0) return -1;
  if (writing_ && flush_out() != kOk) return -1;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

int DosFile::flush() {
  if (fd_ < 0) return kInvalidHandle;
  if (error_ && writing_) return kWriteFault;
  return writing_ ? flush_out() : kOk;
}

int DosFile::sync() {
  if (flush() != kOk) return kWriteFault;
  if (inject_fault(FileOp::kSync, EIO) || ::fsync(fd_) != 0) {
    error_ = true;
    return kWriteFault;
  }
  return kOk;
}

int DosFile::close() {
  if (fd_ < 0) return kOk;
  int rc = writing_ ? flush_out() : kOk;
  if (error_ && writing_) rc = kWriteFault;
  if (writing_ && inject_fault(FileOp::kClose, EIO)) rc = kWriteFault;
  if (::close(fd_) != 0 && writing_) rc = kWriteFault;
  fd_ = -1;
  writing_ = false;
  inlen_ = 0;
  inpos_ = 0;
  outbuf_.clear();
  return rc;
}

int dos_delete(Drives& drives, std::string_view dos_path) {
  std::string host;
  int rc = drives.resolve(dos_path, host);
  if (rc != kOk) return rc;
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return fail(drives, errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (refuse_write(drives, drive_letter(drives, dos_path))) return kAccessDenied;
  if (unlink(host.c_str()) != 0) return fail(drives, errno);
  return kOk;
}

namespace {

// The two host paths of a change that gives a file another name on the
// same drive (`to` may be new); kOk or the DOS error that refuses it.
int resolve_pair(Drives& drives, std::string_view from, std::string_view to, std::string& src,
                 std::string& dst) {
  char from_letter = drive_letter(drives, from);
  if (drive_letter(drives, to) != from_letter) return kNotSameDevice;
  int rc = drives.resolve(from, src);
  if (rc != kOk) return rc;
  rc = drives.resolve(to, dst, true);
  if (rc != kOk) return rc;
  if (refuse_write(drives, from_letter)) return kAccessDenied;
  return kOk;
}

// Renames within one drive. DOS never renames onto an existing file; with
// `replace` an existing regular file is swapped out in one step.
int rename_on_drive(Drives& drives, std::string_view from, std::string_view to, bool replace) {
  std::string src, dst;
  if (int rc = resolve_pair(drives, from, to, src, dst); rc != kOk) return rc;
  struct stat st {};
  if (lstat(dst.c_str(), &st) == 0 && dst != src && (!replace || !S_ISREG(st.st_mode)))
    return kAccessDenied;
  if (inject_fault(FileOp::kRename, EIO) || ::rename(src.c_str(), dst.c_str()) != 0)
    return fail(drives, errno);
  return kOk;
}

}  // namespace

int dos_link(Drives& drives, std::string_view from, std::string_view to) {
  std::string src, dst;
  if (int rc = resolve_pair(drives, from, to, src, dst); rc != kOk) return rc;
  struct stat st {};
  if (lstat(dst.c_str(), &st) == 0) return kAccessDenied;
  if (inject_fault(FileOp::kLink, EIO)) return fail(drives, errno);
  if (g_faults.no_links) return fail(drives, EPERM);
  if (::link(src.c_str(), dst.c_str()) != 0) return fail(drives, errno);
  return kOk;
}

int dos_sync_dir(Drives& drives, std::string_view dos_path) {
  std::string host;
  int rc = drives.resolve(dos_path, host, true);
  if (rc != kOk) return rc;
  size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(drives, errno);
  bool ok = !inject_fault(FileOp::kSync, EIO) && ::fsync(fd) == 0;
  int err = errno;
  ::close(fd);
  return ok ? kOk : fail(drives, err);
}

void fail_file_op_for_tests(int nth) {
  g_faults.on = nth >= 0;
  g_faults.fail_at = nth;
  g_faults.ops.clear();
}

void links_unsupported_for_tests(bool on) { g_faults.no_links = on; }

const std::vector<FileOp>& file_ops_for_tests() { return g_faults.ops; }

const char* file_op_name(FileOp op) {
  switch (op) {
    case FileOp::kWrite: return "write";
    case FileOp::kSync: return "fsync";
    case FileOp::kClose: return "close";
    case FileOp::kRename: return "rename";
    case FileOp::kLink: return "link";
  }
  return "?";
}

int dos_rename(Drives& drives, std::string_view from, std::string_view to) {
  return rename_on_drive(drives, from, to, false);
}

int dos_replace(Drives& drives, std::string_view from, std::string_view to) {
  return rename_on_drive(drives, from, to, true);
}

bool dos_exists(Drives& drives, std::string_view dos_path) {
  std::string host;
  if (drives.resolve(dos_path, host) != kOk) return false;
  struct stat st {};
  return lstat(host.c_str(), &st) == 0;
}

}  // namespace dv::platform
