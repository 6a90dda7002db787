// Drive letters mounted on host directories (and, later, disk images and
// changers), DOS paths resolved inside a drive's root, free space and the
// critical-error code of the last failed access.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace dv::platform {

struct HostEntry;
class DirCache;

struct Mount {
  enum Kind { kNone, kDirectory, kChanger } kind = kNone;
  std::vector<std::string> disks;  // host paths; one for a plain directory
  size_t current = 0;              // disk in the drive; == disks.size(): empty
  bool read_only = false;          // write-protected even where the host allows writes
};

// A drive's volume label: up to 11 code page 437 characters and the packed
// date and time DOS keeps with it (0 when the host has none).
struct VolumeLabel {
  bool present = false;
  std::string name;
  uint16_t date = 0;
  uint16_t time = 0;
};

// Free space as DOS reports it (function 36h).
struct DiskFree {
  uint16_t sectors_per_cluster = 0;  // 0xFFFF: no such drive
  uint16_t bytes_per_sector = 0;
  uint32_t free_clusters = 0;
  uint32_t total_clusters = 0;
};

class Drives {
 public:
  // Mounts the defaults (C: the working directory, Z: /) and then the
  // entries of DVXDRIVES. A bad entry gives one line on `errors` (standard
  // error in the programs) and leaves its letter unmounted.
  void configure(const Environment& env, std::string* errors = nullptr);
  // Mounts one entry's WHAT on a letter; false (with a message) when it names
  // nothing usable.
  bool mount(char letter, std::string_view what, std::string* error = nullptr);
  void unmount(char letter);
  bool mounted(char letter) const;
  const Mount& mount_of(char letter) const;

  // The current drive (a letter); C: at start.
  char current_drive() const { return current_; }
  void set_current_drive(char letter) { current_ = letter; }
  // The current directory of the current drive as DOS shows it: "C:\".
  std::string current_directory() const;

  // Resolves a DOS path (drive optional, backslashes or slashes, short or
  // long names, any case) to a host path inside the drive's root. With
  // `for_create` the last component may be new and is created as written.
  // Returns kOk or a DOS error (kInvalidDrive, kPathNotFound, kFileNotFound,
  // kAccessDenied); sets crit_error for a drive that is not ready.
  int resolve(std::string_view dos_path, std::string& host, bool for_create = false);

  // Free space of a drive (1 = A:); DiskFree::sectors_per_cluster is 0xFFFF
  // for a drive that is not mounted.
  DiskFree disk_free(int drive);

  // Changers: the next disk goes in; after the last the drive is empty.
  void eject(char letter);

  // The host directory of the disk in the drive, or "" when the letter is
  // not mounted or the drive is empty. Does not check that it still exists.
  std::string root(char letter) const;
  // kOk when the disk in the drive can be accessed; otherwise sets
  // crit_error (kCritNotReady for an empty changer or a vanished directory)
  // and returns kFail, or kInvalidDrive for a letter that is not mounted.
  int check_ready(char letter);
  // True when writes to the drive must be refused with kCritWriteProtect:
  // the mount is marked read-only or the host file system is read-only.
  bool write_protected(char letter) const;
  // Marks a mounted letter read-only (or writable again).
  void set_read_only(char letter, bool read_only);

  // The volume label of the disk in the drive: `.dvxlabel` in the root (its
  // first line, at most 11 characters, dated by its modification time);
  // without it, for a root that is a mount point, the host file system's
  // label in upper case with date and time 0. kOk (label.present false when
  // the disk has none), kInvalidDrive, or kFail with crit_error set.
  int read_volume_label(char letter, VolumeLabel& label);
  // Writes the label as `.dvxlabel`, dated `date`/`time` (both 0: now); an
  // empty name removes the label. A write-protected drive sets crit_error to
  // kCritWriteProtect and returns kAccessDenied; kWriteFault when the host
  // refuses the write.
  int write_volume_label(char letter, std::string_view name, uint16_t date, uint16_t time);

  // The entries of a host directory in byte order with their short names
  // (what resolve and find_first see); 0 or the errno that stopped the
  // listing. Unchanged directories are not read again unless `fresh`.
  int list_directory(const std::string& host_dir,
                     std::shared_ptr<const std::vector<HostEntry>>& out, bool fresh = false);

  // Critical-error code of the last access that failed like a hardware
  // error (DOS error code + 1), as the installed handler would store it.
  int crit_error = 0;

 private:
  Mount mounts_[26];
  char current_ = 'C';
  std::shared_ptr<DirCache> cache_;
};

}  // namespace dv::platform
