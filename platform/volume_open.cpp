// The kinds of volume a mount can name, tried in order, and what the base
// classes answer for a kind that does not write.
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/hostfs.h"
#include "platform/hostvol.h"
#include "platform/imagevol.h"
#include "platform/volume.h"

namespace dv::platform {
namespace {

std::string errno_text(int err) {
  std::string s = std::strerror(err);
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// An opener looks at what `path` is: it returns the volume, or nullptr with
// `why` empty when the path is not its kind (the next opener is asked), or
// nullptr with `why` set when it is its kind but cannot be used.
using Opener = std::unique_ptr<Volume> (*)(const std::string& path, const struct stat& st,
                                           const VolumeSite& site, std::string& why);

std::unique_ptr<Volume> open_host_directory(const std::string& path, const struct stat& st,
                                            const VolumeSite& site, std::string& why) {
  if (!S_ISDIR(st.st_mode)) return nullptr;
  // Absolute and canonical, so that the root checks compare like with like.
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) {
    why = path + ": " + errno_text(errno);
    return nullptr;
  }
  return make_host_volume(buf, site);
}

// An image file or a block device; its file system is looked at only when
// the drive is used, so that a drive without a medium can be mounted.
std::unique_ptr<Volume> open_image(const std::string& path, const struct stat& st,
                                   const VolumeSite& site, std::string&) {
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return nullptr;
  std::string file;
  int partition = 0;
  if (!is_image_path(path, file, partition)) return nullptr;
  return make_image_volume(file, partition, site);
}

constexpr Opener kOpeners[] = {
    open_host_directory,
    open_image,
};

}  // namespace

std::unique_ptr<Volume> open_volume(const std::string& path, const VolumeSite& site,
                                    std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    int err = errno;
    // PATH@N: partition N of a hard-disk image.
    std::string file;
    int partition = 0;
    if (is_image_path(path, file, partition)) return make_image_volume(file, partition, site);
    why = path + ": " + errno_text(err);
    return nullptr;
  }
  why.clear();
  for (Opener open : kOpeners) {
    if (auto v = open(path, st, site, why)) return v;
    if (!why.empty()) return nullptr;
  }
  why = path + ": not a directory or a disk image";
  return nullptr;
}

int VolumeDir::lookup(std::string_view dos_name, DirEntry& out, bool& found) {
  found = false;
  std::shared_ptr<const std::vector<DirEntry>> list;
  int rc = entries(list, false);
  if (rc != kOk && rc != kAccessDenied) return rc;
  const std::string upper = cp437_upper(dos_name);
  for (const auto& e : *list) {
    if (e.name == upper) {
      out = e;
      found = true;
      return kOk;
    }
  }
  return after_entries();
}

int VolumeDir::create_file(std::string_view, OpenMode, std::unique_ptr<FileStream>&) {
  return kAccessDenied;
}
int VolumeDir::remove(const DirEntry&) { return kAccessDenied; }
int VolumeDir::rename(const DirEntry&, VolumeDir&, const DirEntry&, bool) { return kAccessDenied; }
int VolumeDir::link(const DirEntry&, VolumeDir&, const DirEntry&) { return kAccessDenied; }
int Volume::write_label(std::string_view, uint16_t, uint16_t) { return kAccessDenied; }

}  // namespace dv::platform
