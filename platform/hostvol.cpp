// Host directories as volumes: directories by handle, opens relative to the
// checked directory (openat2 with RESOLVE_BENEATH where the kernel has it,
// else the same check by hand), attributes from the mode and user.DOSATTRIB,
// labels from `.dvxlabel` or the file system, free space from statvfs.
#include "platform/hostvol.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/fd.h"
#include "platform/hostfs.h"

namespace dv::platform {
namespace {

bool beneath(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The path by which an entry below an open directory can be named however
// deep the directory lies.
std::string fd_path(int dirfd, std::string_view name) {
  std::string p = "/proc/self/fd/" + std::to_string(dirfd);
  if (!name.empty()) {
    p += '/';
    p += name;
  }
  return p;
}

int openat2_beneath(int dirfd, const std::string& name, int flags) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? 0666 : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, dirfd, name.c_str(), &how, sizeof how));
#else
  (void)dirfd, (void)name, (void)flags;
  errno = ENOSYS;
  return -1;
#endif
}

// The check openat2 makes, by hand, for kernels without it: a name that is
// no link is opened without following one; a link is followed only when
// where it leads lies inside the root.
int open_checked_by_hand(int dirfd, const std::string& name, int flags, int root_fd) {
  struct stat st {};
  if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
    return openat(dirfd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
  char target[PATH_MAX], root[PATH_MAX];
  if (!realpath(fd_path(dirfd, name).c_str(), target) ||
      !realpath(fd_path(root_fd, "").c_str(), root))
    return -1;
  if (!beneath(target, root)) {
    errno = EXDEV;
    return -1;
  }
  return ::open(target, flags | O_CLOEXEC, 0666);
}

// user.DOSATTRIB of `name` below the directory open on `dirfd` (the link
// itself, not what it points to). getxattrat where the kernel has it, else
// by path: the directory's own when short enough, else through /proc.
// `unsupported` is set when the file system keeps no user attributes at
// all, so that the volume stops asking.
bool dos_attrib_xattr(int dirfd, const std::string& dir_path, const std::string& name,
                      uint8_t& bits, bool& unsupported) {
  constexpr const char* kName = "user.DOSATTRIB";
  char buf[64];
  ssize_t n = -1;
#if defined(__x86_64__) || defined(__aarch64__)
  struct {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
  } args{reinterpret_cast<uintptr_t>(buf), sizeof buf - 1, 0};
  constexpr long kGetxattrat = 464;  // Linux 6.13
  n = syscall(kGetxattrat, dirfd, name.c_str(), AT_SYMLINK_NOFOLLOW, kName, &args, sizeof args);
  if (n < 0 && errno == ENOSYS) {
#endif
    std::string path = dir_path.size() + name.size() + 2 < PATH_MAX ? host_join(dir_path, name)
                                                                    : fd_path(dirfd, name);
    n = lgetxattr(path.c_str(), kName, buf, sizeof buf - 1);
#if defined(__x86_64__) || defined(__aarch64__)
  }
#endif
  if (n < 0 && errno == EOPNOTSUPP) unsupported = true;
  return n > 0 && parse_dos_attrib(std::string_view(buf, static_cast<size_t>(n)), bits);
}

EntryInfo info_of(const struct stat& st, bool dot_name) {
  EntryInfo d;
  if (S_ISDIR(st.st_mode)) {
    d.type = EntryInfo::kDirectory;
    d.attr = kAttrDirectory;
  } else {
    d.type = S_ISREG(st.st_mode)   ? EntryInfo::kFile
             : S_ISLNK(st.st_mode) ? EntryInfo::kLink
                                   : EntryInfo::kOther;
    d.attr = kAttrArchive;
    d.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) d.attr |= kAttrReadOnly;
  if (dot_name) d.attr |= kAttrHidden;
  pack_host_time(st.st_mtime, d.date, d.time);
  return d;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kWrite:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

// What the volume and every directory opened from it share.
struct HostShared {
  HostShared(std::string r, const VolumeSite& s) : root(std::move(r)), site(s), crit(s.crit) {}
  std::string root;
  VolumeSite site;
  int& crit;
  DirCache cache;
  bool no_user_xattrs = false;

  // Notes a host failure that DOS would report as a critical error.
  int fail(int err, bool last = true) {
    if (int c = crit_for_errno(err)) crit = c;
    return dos_error_for_errno(err, last);
  }
};

// An flock held on a descriptor of its own (a duplicate shares the lock),
// so that it outlasts the file's handle.
class HostLock : public FileLock {
 public:
  explicit HostLock(Fd fd) : fd_(std::move(fd)) {}
  ~HostLock() override { flock(fd_.get(), LOCK_UN); }

 private:
  Fd fd_;
};

class HostFile : public FileStream {
 public:
  explicit HostFile(Fd fd) : fd_(std::move(fd)) {}
  int read(void* buf, size_t n, size_t& got) override {
    ssize_t r;
    do r = ::read(fd_.get(), buf, n);
    while (r < 0 && errno == EINTR);
    got = r > 0 ? static_cast<size_t>(r) : 0;
    return r < 0 ? kReadFault : kOk;
  }
  int write(const void* buf, size_t n) override {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      ssize_t w = ::write(fd_.get(), p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return kWriteFault;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return kOk;
  }
  int seek(int64_t offset, int whence, int64_t& pos) override {
    off_t r = lseek(fd_.get(), static_cast<off_t>(offset), whence);
    if (r < 0) return kGeneralFailure;
    pos = r;
    return kOk;
  }
  int64_t size() override {
    struct stat st {};
    return fstat(fd_.get(), &st) == 0 ? st.st_size : -1;
  }
  int sync() override { return ::fsync(fd_.get()) == 0 ? kOk : kWriteFault; }
  void start_writeback() override { ::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE); }
  int close() override { return fd_.close() == 0 ? kOk : kWriteFault; }
  int lock(std::unique_ptr<FileLock>& out) override {
    out.reset();
    Fd d(fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!d.valid()) return kTooManyOpen;
    if (flock(d.get(), LOCK_EX | LOCK_NB) != 0)
      // A file system without locks protects nothing, and refuses nothing.
      return errno == EWOULDBLOCK ? kSharingViolation : kOk;
    out = std::make_unique<HostLock>(std::move(d));
    return kOk;
  }
  bool identity(uint64_t& dev, uint64_t& ino) override {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
  }

 private:
  Fd fd_;
};

// A file just opened on `fd`: only a regular file lives on a drive (a pipe
// or device is refused, never waited on).
int take_regular(Fd fd, std::unique_ptr<FileStream>& out, bool devices_too = false) {
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !(S_ISREG(st.st_mode) || (devices_too && S_ISCHR(st.st_mode))))
    return kAccessDenied;
  // A regular file ignores O_NONBLOCK; a device must block as usual.
  if (S_ISCHR(st.st_mode)) fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  out = std::make_unique<HostFile>(std::move(fd));
  return kOk;
}

class HostDir : public VolumeDir {
 public:
  HostDir(std::shared_ptr<HostShared> vol, Fd fd, std::string path)
      : vol_(std::move(vol)), fd_(std::move(fd)), path_(std::move(path)) {}

  int entries(std::shared_ptr<const std::vector<DirEntry>>& out, bool fresh) override {
    int err = vol_->cache.list(fd_.get(), out, fresh);
    if (err == 0) return kOk;
    if (!out) out = std::make_shared<const std::vector<DirEntry>>();
    if (err == EACCES || err == EPERM) return kAccessDenied;
    int c = crit_for_errno(err);
    vol_->crit = c ? c : kCritGeneralFailure;
    return kFail;
  }

  int lookup(std::string_view dos_name, DirEntry& out, bool& found) override {
    found = false;
    const std::string as_host = cp437_to_utf8(dos_name);
    std::shared_ptr<const std::vector<DirEntry>> list;
    int rc = entries(list, false);
    if (rc == kOk && !pick(*list, dos_name, as_host, out)) {
      // Not there, or gone since the listing: read the directory again.
      rc = entries(list, true);
      if (rc == kOk && !pick(*list, dos_name, as_host, out)) return kOk;
    }
    if (rc == kAccessDenied) {
      // A directory we may pass through but not list: only the exact name.
      struct stat st {};
      if (fstatat(fd_.get(), as_host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return kOk;
      out = DirEntry{std::string(dos_name), as_host};
    } else if (rc != kOk) {
      return rc;
    }
    found = true;
    return kOk;
  }

  int stat(const DirEntry& e, EntryInfo& out) override { return stat_as(e, out, true); }
  int stat_quick(const DirEntry& e, EntryInfo& out) override { return stat_as(e, out, false); }

  int stat_self(EntryInfo& out) override {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) return vol_->fail(errno);
    out = info_of(st, false);
    return kOk;
  }

  std::string long_name(const DirEntry& e) override { return long_name_of(e.id, e.name); }

  bool leads_off(const DirEntry& e) override {
    struct stat st {};
    if (fstatat(fd_.get(), e.id.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
      return false;
    char target[PATH_MAX];
    // Dangling, or pointing out of the drive: never followed.
    return !realpath(fd_path(fd_.get(), e.id).c_str(), target) || !beneath(target, vol_->root);
  }

  int open_dir(const DirEntry& e, DirRef& out) override {
    // O_PATH: a directory we may pass through but not list is still open.
    Fd fd(open_below(e.id, O_PATH | O_DIRECTORY));
    if (!fd.valid()) {
      if (errno == EIO) {
        vol_->crit = kCritReadFault;
        return kFail;
      }
      return kPathNotFound;
    }
    out = std::make_shared<HostDir>(vol_, std::move(fd), host_join(path_, e.id));
    return kOk;
  }

  int open_file(const DirEntry& e, OpenMode mode, std::unique_ptr<FileStream>& out) override {
    // O_NONBLOCK: a pipe that took the file's place since it was looked at
    // must not block the open; it is refused.
    Fd fd(open_below(e.id, open_flags(mode) | O_NONBLOCK));
    // ENXIO: a pipe without a reader, opened for writing; not a file.
    if (!fd.valid())
      return errno == EXDEV ? kFileNotFound : errno == ENXIO ? kAccessDenied : vol_->fail(errno);
    return take_regular(std::move(fd), out);
  }

  int create_file(std::string_view dos_name, OpenMode mode,
                  std::unique_ptr<FileStream>& out) override {
    const std::string name = cp437_to_utf8(dos_name);
    Fd fd(openat(fd_.get(), name.c_str(),
                 open_flags(mode) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid()) return errno == ENXIO ? kAccessDenied : vol_->fail(errno);
    return take_regular(std::move(fd), out);
  }

  int remove(const DirEntry& e) override {
    if (unlinkat(fd_.get(), e.id.c_str(), 0) != 0) return vol_->fail(errno);
    return kOk;
  }

  int rename(const DirEntry& e, VolumeDir& to, const DirEntry& target, bool replace) override {
    auto* dst = dynamic_cast<HostDir*>(&to);
    if (!dst) return kNotSameDevice;
    const std::string name = target.id.empty() ? cp437_to_utf8(target.name) : target.id;
    struct stat st {};
    if (fstatat(dst->fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !(dst == this && name == e.id) && (!replace || !S_ISREG(st.st_mode)))
      return kAccessDenied;
    if (renameat(fd_.get(), e.id.c_str(), dst->fd_.get(), name.c_str()) != 0)
      return vol_->fail(errno);
    return kOk;
  }

  int link(const DirEntry& e, VolumeDir& to, const DirEntry& target) override {
    auto* dst = dynamic_cast<HostDir*>(&to);
    if (!dst) return kNotSameDevice;
    const std::string name = target.id.empty() ? cp437_to_utf8(target.name) : target.id;
    if (linkat(fd_.get(), e.id.c_str(), dst->fd_.get(), name.c_str(), 0) != 0)
      return vol_->fail(errno);
    return kOk;
  }

  int sync() override {
    // The handle is a path; fsync wants the directory opened for reading.
    Fd dir(openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || ::fsync(dir.get()) != 0)
      return vol_->fail(errno) == kFail ? kFail : kWriteFault;
    return kOk;
  }

  std::string host_path() const override { return path_; }

 private:
  // With `dos_bits` the hidden, system and archive bits of user.DOSATTRIB
  // replace those the name and mode give: a second host call per entry.
  int stat_as(const DirEntry& e, EntryInfo& out, bool dos_bits) {
    struct stat st {};
    if (fstatat(fd_.get(), e.id.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == EIO) {
        vol_->crit = kCritReadFault;
        return kFail;
      }
      return kFileNotFound;
    }
    out = info_of(st, !e.id.empty() && e.id[0] == '.');
    uint8_t bits = 0;
    if (dos_bits && !vol_->no_user_xattrs &&
        dos_attrib_xattr(fd_.get(), path_, e.id, bits, vol_->no_user_xattrs))
      out.attr =
          static_cast<uint8_t>((out.attr & ~(kAttrHidden | kAttrSystem | kAttrArchive)) | bits);
    return kOk;
  }
  // The directory's path below the root, for links that climb out of it.
  std::string rel() const {
    std::string r =
        path_.size() > vol_->root.size() ? path_.substr(vol_->root.size()) : std::string();
    while (!r.empty() && r.front() == '/') r.erase(0, 1);
    return r;
  }
  int open_below(const std::string& name, int flags) {
    Fd root(::open(vol_->root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Without the root (gone) a link cannot be checked: only plain names.
    return open_beneath(fd_.get(), name, flags, root.get(), rel());
  }
  static bool pick(const std::vector<DirEntry>& list, std::string_view dos_name,
                   const std::string& as_host, DirEntry& out);

  std::shared_ptr<HostShared> vol_;
  Fd fd_;
  std::string path_;
};

// The best match of a typed name: the host name as typed (the list is in
// byte order, so a binary search), then an 8.3 name, and only then each
// long name converted and compared without regard to case.
bool HostDir::pick(const std::vector<DirEntry>& list, std::string_view dos_name,
                   const std::string& as_host, DirEntry& out) {
  auto it = std::lower_bound(list.begin(), list.end(), as_host,
                             [](const DirEntry& e, const std::string& n) { return e.id < n; });
  if (it != list.end() && it->id == as_host) {
    out = *it;
    return true;
  }
  const std::string upper = cp437_upper(dos_name);
  for (const auto& e : list) {
    if (e.name == upper) {
      out = e;
      return true;
    }
  }
  for (const auto& e : list) {
    if (cp437_upper(utf8_to_cp437(e.id, '_')) == upper) {
      out = e;
      return true;
    }
  }
  return false;
}

class HostVolume : public Volume {
 public:
  HostVolume(const std::string& root, const VolumeSite& site)
      : vol_(std::make_shared<HostShared>(root, site)) {}

  int check_ready() override {
    struct stat st {};
    if (::stat(vol_->root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      vol_->crit = errno == EIO ? kCritReadFault : kCritNotReady;
      return kFail;
    }
    return kOk;
  }

  int open_root(DirRef& out) override {
    Fd fd(::open(vol_->root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
      vol_->crit = errno == EIO ? kCritReadFault : kCritNotReady;
      return kFail;
    }
    out = std::make_shared<HostDir>(vol_, std::move(fd), vol_->root);
    return kOk;
  }

  int read_label(VolumeLabel& label) override {
    return read_host_label(vol_->root, vol_->site, label);
  }
  int write_label(std::string_view name, uint16_t date, uint16_t time) override {
    return write_host_label(vol_->root, vol_->site, name, date, time);
  }

  int disk_free(DiskFree& out) override {
    struct statvfs vfs {};
    if (statvfs(vol_->root.c_str(), &vfs) != 0) {
      int crit = crit_for_errno(errno);
      vol_->crit = crit ? crit : kCritGeneralFailure;
      return kFail;
    }
    const uint64_t frsize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // A cluster of the host's fragment size where that is a whole number of
    // 512-byte sectors, so that clusters x sectors x bytes gives the host's
    // figures.
    uint64_t spc = frsize >= 512 && frsize % 512 == 0 ? frsize / 512 : 1;
    if (spc > 0x8000) spc = 0x8000;
    // Clusters are counted from the full byte figure: the byte counts
    // stored for a disk larger than 4 GB then reach 0xFFFFFFFF when they
    // are multiplied back and clamped, not a cluster short of it.
    auto clusters = [&](uint64_t blocks) {
      const unsigned __int128 bytes = static_cast<unsigned __int128>(blocks) * frsize;
      const unsigned __int128 n = bytes / (spc * 512);
      return static_cast<uint32_t>(std::min<unsigned __int128>(n, 0xFFFFFFFFu));
    };
    out.bytes_per_sector = 512;
    out.sectors_per_cluster = static_cast<uint16_t>(spc);
    out.total_clusters = clusters(vfs.f_blocks);
    out.free_clusters = clusters(vfs.f_bavail);
    return kOk;
  }

  bool write_protected() const override {
    struct statvfs vfs {};
    return statvfs(vol_->root.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
  }

  std::string host_root() const override { return vol_->root; }

 private:
  std::shared_ptr<HostShared> vol_;
};

}  // namespace

int open_beneath(int dirfd, const std::string& name, int flags, int root_fd,
                 const std::string& rel) {
  int fd = openat2_beneath(dirfd, name, flags);
  if (fd >= 0 || (errno != ENOSYS && errno != EXDEV)) return fd;
  if (errno == ENOSYS) {
    if (root_fd < 0) return openat(dirfd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    return open_checked_by_hand(dirfd, name, flags, root_fd);
  }
  // The link climbs out of this directory: it may still stay inside the
  // root. Where the path from the root is too long to name, it is refused.
  if (root_fd < 0) return -1;
  fd = openat2_beneath(root_fd, rel.empty() ? name : rel + "/" + name, flags);
  if (fd < 0 && errno == ENAMETOOLONG) errno = EXDEV;
  return fd;
}

int open_host_stream(const std::string& path, OpenMode mode, std::unique_ptr<FileStream>& out) {
  errno = 0;
  Fd fd(::open(path.c_str(), open_flags(mode) | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd.valid()) return dos_error_for_errno(errno, true);
  int rc = take_regular(std::move(fd), out, true);
  if (rc != kOk) errno = 0;
  return rc;
}

std::unique_ptr<Volume> make_host_volume(const std::string& root, const VolumeSite& site) {
  return std::make_unique<HostVolume>(root, site);
}

}  // namespace dv::platform
