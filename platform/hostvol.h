// The first kind of volume: a host directory. Directories are held open by
// handle, so a walk goes down any depth without building host paths, and
// every open is made relative to the directory already checked, never
// following a link out of the drive's root.
#pragma once
#include <sys/stat.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/volume.h"

namespace dv::platform {

// Listings of host directories that have not changed since they were read,
// by device and inode, the least recently used dropped first. Only a
// directory whose modification time is a few seconds old is kept, so that
// the coarse time stamps of the host cannot hide a change made just after
// the listing.
class DirCache {
 public:
  explicit DirCache(size_t capacity = 1024) : capacity_(capacity) {}
  // Lists the directory open on `fd`: 0, or the errno that stopped it.
  int list(int fd, std::shared_ptr<const std::vector<DirEntry>>& out, bool fresh);
  size_t size() const { return items_.size(); }

 private:
  struct Key {
    dev_t dev;
    ino_t ino;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.ino * 31 + k.dev); }
  };
  struct Item {
    struct timespec mtime;
    std::shared_ptr<const std::vector<DirEntry>> entries;
    std::list<Key>::iterator use;
  };
  size_t capacity_;
  std::list<Key> uses_;  // most recent first
  std::unordered_map<Key, Item, KeyHash> items_;
};

// Reads the host directory open on `fd` ("." and ".." left out) in byte
// order of the names, with their short names. 0 or an errno.
int list_host_dir(int fd, std::vector<DirEntry>& out);

// A host directory as a volume; `root` is canonical.
std::unique_ptr<Volume> make_host_volume(const std::string& root, const VolumeSite& site);

// The label of a host directory drive (platform/labels.cpp): the first line
// of `.dvxlabel` in the root, dated by its modification time; without it,
// for a root that is a mount point, the host file system's label in upper
// case with date and time 0. Writing writes `.dvxlabel` (an empty name
// removes it). kOk, or a DOS error with site.crit set where DOS would.
int read_host_label(const std::string& root, const VolumeSite& site, VolumeLabel& label);
int write_host_label(const std::string& root, const VolumeSite& site, std::string_view name,
                     uint16_t date, uint16_t time);

// Opens a host file by its path (the companion programs, printers, tests):
// a regular file or a character device. A DOS error; errno tells the host's.
int open_host_stream(const std::string& path, OpenMode mode, std::unique_ptr<FileStream>& out);

// Opens `name` (one component) below the directory open on `dirfd` without
// following a link out of the directory tree below `root_fd`; `rel` is the
// directory's path below the root (for a link that climbs out of the
// directory but stays inside the root). -1 with errno set; EXDEV for a
// link that leads off the drive.
int open_beneath(int dirfd, const std::string& name, int flags, int root_fd,
                 const std::string& rel);

}  // namespace dv::platform
