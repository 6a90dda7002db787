// Drive letters mounted on volumes (host directories, later disk images)
// and changers of them, DOS paths resolved inside a drive's root, free space
// and the critical-error code of the last failed access.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/volume.h"

namespace dv::platform {

class FileFaults;

struct Mount {
  // kDirectory: one disk (a host directory, or an image); kChanger: a list
  // of disks, one in the drive at a time.
  enum Kind { kNone, kDirectory, kChanger } kind = kNone;
  std::vector<std::shared_ptr<Volume>> disks;
  size_t current = 0;      // disk in the drive; == disks.size(): empty
  bool read_only = false;  // write-protected even where the disk allows writes
};

// Where a DOS path leads: the open directory that holds its last component
// and that component's entry. For a name that does not exist yet (a
// create), `found` is false and entry.name is the name as written. A path
// that ends at a directory already open (the root, or a directory reached
// by "..") gives that directory in `self` instead.
struct Location {
  char letter = 0;
  DirRef dir;
  DirEntry entry;
  bool found = false;
  DirRef self;
  bool is_root = false;
};

class Drives {
 public:
  Drives() = default;
  // Volumes keep references into the table.
  Drives(const Drives&) = delete;
  Drives& operator=(const Drives&) = delete;

  // Mounts the defaults (C: the working directory, Z: /) and then the
  // entries of DVXDRIVES. A bad entry gives one line on `errors` (standard
  // error in the programs) and leaves its letter unmounted.
  void configure(const Environment& env, std::string* errors = nullptr);
  // Mounts one entry's WHAT on a letter; false (with a message) when it names
  // nothing usable.
  bool mount(char letter, std::string_view what, std::string* error = nullptr);
  void unmount(char letter);
  // Mounts on `letter` the host directory of the file `host_file` (a path
  // with a '/') as given on a command line: links and dots resolved, so
  // that a link leads to the directory of its file. `name` is the file's
  // name in that directory (it need not exist). False with `error` naming
  // `host_file` when its directory cannot be reached.
  bool mount_file_dir(char letter, const std::string& host_file, std::string& name,
                      std::string& error);
  // Mounts volumes made elsewhere (tests, or a kind opened by hand): one is a
  // plain drive, several a changer. They must have been made with site().
  void mount_volumes(char letter, std::vector<std::shared_ptr<Volume>> disks);
  const VolumeSite& site() const { return site_; }
  bool mounted(char letter) const;
  const Mount& mount_of(char letter) const;

  // The current drive (a letter); C: at start.
  char current_drive() const { return current_; }
  void set_current_drive(char letter) { current_ = letter; }
  // The current directory of the current drive as DOS shows it: "C:\".
  std::string current_directory() const;

  // Resolves a DOS path (drive optional, backslashes or slashes, short or
  // long names, any case) inside the drive's root: `.` and `..` never climb
  // above it and no link leads out of it. With `for_create` the last
  // component may be new (it is then created as written). Returns kOk or a
  // DOS error (kInvalidDrive, kPathNotFound, kFileNotFound, kAccessDenied);
  // sets crit_error for a drive that is not ready.
  int locate(std::string_view dos_path, Location& out, bool for_create = false);
  // A directory path ("A:\DOS\", "A:\DOS" or "A:") as an open directory;
  // `at_root` tells whether it is the drive's root.
  int open_dir(std::string_view dos_dir, DirRef& out, bool* at_root = nullptr);
  // locate() as a host path (host directory drives; tests and messages).
  int resolve(std::string_view dos_path, std::string& host, bool for_create = false);

  // The disk in the drive, or nullptr when the letter is not mounted or the
  // drive is empty.
  Volume* volume(char letter) const;

  // Free space of a drive (1 = A:); DiskFree::sectors_per_cluster is 0xFFFF
  // for a drive that is not mounted.
  DiskFree disk_free(int drive);

  // Changers: the next disk goes in; after the last the drive is empty.
  void eject(char letter);

  // The host directory of the disk in the drive, or "" when the letter is
  // not mounted, the drive is empty or the disk is an image. Does not check
  // that it still exists.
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

  // The volume label of the disk in the drive (a host directory: see
  // read_host_label). kOk (label.present false when the disk has none),
  // kInvalidDrive, or kFail with crit_error set.
  int read_volume_label(char letter, VolumeLabel& label);
  // Writes the label, dated `date`/`time` (both 0: now); an empty name
  // removes it. A write-protected drive sets crit_error to
  // kCritWriteProtect and returns kAccessDenied; kWriteFault when the disk
  // refuses the write.
  int write_volume_label(char letter, std::string_view name, uint16_t date, uint16_t time);

  // The file layer's test seam (the platform's; null: no faults).
  void set_faults(FileFaults* faults) { faults_ = faults; }
  FileFaults* faults() const { return faults_; }

  // Critical-error code of the last access that failed like a hardware
  // error (DOS error code + 1), as the installed handler would store it.
  // The one place that holds it: the volumes store into it.
  int crit_error = 0;

 private:
  Mount mounts_[26];
  char current_ = 'C';
  FileFaults* faults_ = nullptr;
  VolumeSite site_{crit_error, faults_};
};

}  // namespace dv::platform
