// Volume labels of directory drives: the `.dvxlabel` file in the drive's
// root, or for a root that is a mount point the host file system's own label
// (read only). Labels are code page 437, at most 11 characters.
#include "platform/labels.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/fd.h"
#include "platform/files.h"
#include "platform/hostfs.h"
#include "platform/hostvol.h"

namespace dv::platform {
namespace {

// Counted in code page 437 bytes, one per character, so the cut comes after the conversion from
// UTF-8 and never splits a character.
constexpr size_t kLabelMax = 11;

// Compares the root with its parent: another device number means a mount, and the same inode on
// the same device means "/", whose ".." is itself.
bool is_mount_point(const std::string& root, const struct stat& st) {
  struct stat up {};
  if (stat(host_join(root, "..").c_str(), &up) != 0) return false;
  return up.st_dev != st.st_dev || up.st_ino == st.st_ino;
}

// Asks the file system first; without an answer or with an empty one, it searches udev's links for
// the block device that holds the root.
std::string host_fs_label(const std::string& root, const struct stat& st) {
#ifdef FS_IOC_GETFSLABEL
  if (const Fd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd.valid()) {
    char buf[FSLABEL_MAX + 1] = {};
    if (ioctl(fd.get(), FS_IOC_GETFSLABEL, buf) == 0 && buf[0])
      return std::string(buf, strnlen(buf, FSLABEL_MAX));
  }
#endif
  DIR* d = opendir("/dev/disk/by-label");
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat dev {};
    std::string link = std::string("/dev/disk/by-label/") + e->d_name;
    // stat follows the link to the device node, whose st_rdev names the device it stands for;
    // st.st_dev is the device the root lives on.
    if (stat(link.c_str(), &dev) == 0 && S_ISBLK(dev.st_mode) && dev.st_rdev == st.st_dev) {
      found = unescape_udev(e->d_name);
      break;
    }
  }
  closedir(d);
  return found;
}

// Up to 11 printable code page 437 characters of host text.
std::string label_text(std::string_view utf8) {
  std::string s;
  for (char c : utf8_to_cp437(utf8, '?')) {
    auto b = static_cast<uint8_t>(c);
    // Dropped before the cut, so control characters don't use up the 11 places. The unsigned copy
    // keeps bytes from 0x80 up from comparing as negative.
    if (b >= 0x20 && b != 0x7F) s += c;
  }
  if (s.size() > kLabelMax) s.resize(kLabelMax);
  return s;
}

// Unpacks DOS fields as local time: date 0x586F gives tm_year 44 + 80 = 124, tm_mon 3 - 1 = 2 and
// day 15 (15 March 2024); time 0x6DAF gives 13:45 and 15 * 2 = 30 seconds.
void set_mtime(const std::string& path, uint16_t date, uint16_t time) {
  struct tm lt {};
  lt.tm_year = (date >> 9) + 80;
  lt.tm_mon = ((date >> 5) & 0x0F) - 1;
  lt.tm_mday = date & 0x1F;
  lt.tm_hour = time >> 11;
  lt.tm_min = (time >> 5) & 0x3F;
  lt.tm_sec = (time & 0x1F) * 2;
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  if (t == static_cast<time_t>(-1)) return;
  // The access time stays as it is; only the modification time is set.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

}  // namespace

std::string unescape_udev(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // All four characters must be there and both digits be hex, so stoi cannot throw: `MY\x20DISK`
    // becomes "MY DISK". Anything else is copied unchanged.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string label_from_text(std::string_view bytes) {
  return label_text(bytes.substr(0, bytes.find_first_of("\r\n")));
}

int read_host_label(const std::string& base, const VolumeSite& site, VolumeLabel& label) {
  int& crit_error = site.crit;
  label = VolumeLabel{};
  const std::string file = host_join(base, kLabelFile);

  // Only a regular file is a label: a link is not followed (it could lead
  // off the drive) and a pipe or device is not opened for long.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd.valid() && (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
    fd.reset();
    // Set after the reset, since closing may change errno; the EIO test below then passes on to
    // the mount point's label.
    errno = ENOENT;
  }
  if (fd.valid()) {
    char buf[256];
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      int crit = crit_for_errno(errno);
      crit_error = crit ? crit : kCritGeneralFailure;
      return kFail;
    }
    label.name = label_from_text(std::string_view(buf, static_cast<size_t>(n)));
    // A file with no usable text means no label, and still hides the mount point's own.
    label.present = !label.name.empty();
    if (label.present) pack_host_time(st.st_mtime, label.date, label.time);
    return kOk;
  }
  if (errno == EIO) {
    crit_error = kCritReadFault;
    return kFail;
  }

  if (stat(base.c_str(), &st) != 0 || !is_mount_point(base, st)) return kOk;
  std::string name = host_fs_label(base, st);
  if (name.empty()) return kOk;
  label.name = cp437_upper(label_text(name));
  label.present = true;
  return kOk;
}

int write_host_label(const std::string& base, const VolumeSite& site, std::string_view name,
                     uint16_t date, uint16_t time) {
  int& crit_error = site.crit;
  const std::string file = host_join(base, kLabelFile);
  if (name.size() > kLabelMax) name = name.substr(0, kLabelMax);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // An empty or all-space name deletes the label; a file already missing counts as success.
  if (name.empty()) {
    if (unlink(file.c_str()) != 0 && errno != ENOENT) return dos_error_for_errno(errno, true);
    return kOk;
  }
  // A link or special file under the label's name is replaced, never
  // written through.
  struct stat st {};
  if (lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    unlink(file.c_str());
  DosFile f;
  int rc = f.open_host(file, OpenMode::kWrite, false, site.faults);
  if (rc != kOk) {
    if (int crit = crit_for_errno(errno)) crit_error = crit;
    return rc;
  }
  rc = f.write(cp437_to_utf8(name) + "\n");
  int closed = f.close();
  if (rc != kOk || closed != kOk) return kWriteFault;
  // Done after the close, so that writing cannot move the time again. Both zero leaves the time of
  // the write.
  if (date != 0 || time != 0) set_mtime(file, date, time);
  return kOk;
}

}  // namespace dv::platform
