// The volume interface: what one kind of disk (a host directory, and later
// a FAT or ISO 9660 image) gives the drive table. A drive shows one volume;
// a changer holds a list of them and shows one at a time. Everything above
// the drive table (path resolution, directory search, files, labels, free
// space) is written once against this interface.
//
// Writing a new kind of volume:
//  - Derive from Volume (the disk) and VolumeDir (an open directory of it).
//  - Every call answers with a DOS error code (platform/dos.h). A failure
//    that DOS would report through its critical-error handler (not ready,
//    read fault, unknown media, write protect) stores the code in
//    `site.crit` (the VolumeSite given to the opener) and returns kFail.
//    That is the drive table's crit_error, the one place the logic reads it.
//  - Names: VolumeDir::entries gives each entry its 8.3 name as the logic
//    sees it ("NAME.EXT", upper case, code page 437) and the volume's own
//    name for it (`id`), which is what the volume is handed back later.
//  - Add the opener of the new kind to the table in volume_open.cpp.
// Only open_root, entries, stat, stat_self, open_dir and open_file must do
// real work for a read-only kind; the base class refuses the rest with
// kAccessDenied (write protect where DOS would say so).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace dv::platform {

class FileFaults;

// What the drive table lends every volume it mounts: where critical-error
// codes go, and the file layer's test seam (null in the programs) for the
// files a volume writes itself.
struct VolumeSite {
  int& crit;
  FileFaults*& faults;
};

// A drive's volume label: up to 11 code page 437 characters and the packed
// date and time DOS keeps with it (0 when the volume has none).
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

enum class OpenMode {
  kRead,
  kWrite /* create or truncate */,
  kReadWrite,
  kAppend,
  kCreateNew /* create for writing a name that does not exist yet, or refuse */,
};

// A lock on an open file that another program asking for one is refused
// while it lasts (flock on a host file); released when the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// One entry of a directory: its 8.3 name and the volume's own name for it
// (a host directory: the host name; an image: whatever finds it again).
struct DirEntry {
  std::string name;
  std::string id;
};

// What a search reports of an entry (a symbolic link: the link itself).
struct EntryInfo {
  enum Type { kFile, kDirectory, kLink, kOther } type = kFile;
  uint8_t attr = 0;  // DOS attribute bits (kAttr*)
  uint16_t date = 0;
  uint16_t time = 0;
  uint32_t size = 0;  // above 0xFFFFFFFF: 0xFFFFFFFF
};

// An open file's bytes. DosFile buffers and converts text above it.
class FileStream {
 public:
  virtual ~FileStream() = default;
  // Up to n bytes; `got` 0 at the end. kOk or kReadFault.
  virtual int read(void* buf, size_t n, size_t& got) = 0;
  // All n bytes or kWriteFault.
  virtual int write(const void* buf, size_t n) = 0;
  // Seeks as lseek; the new position in `pos`. kOk or kGeneralFailure.
  virtual int seek(int64_t offset, int whence, int64_t& pos) = 0;
  virtual int64_t size() = 0;  // -1 on failure
  // Waits until written data is on the disk; kOk or kWriteFault.
  virtual int sync() { return kOk; }
  // Starts writing what was written so far to the disk without waiting for
  // it (a hint; only sync makes it durable).
  virtual void start_writeback() {}
  // Closes; kOk, or kWriteFault when written data did not reach the disk.
  virtual int close() = 0;
  // Takes the file's lock without waiting, to be held after the file is
  // closed: kOk (`out` null where the volume has no locks), or
  // kSharingViolation while another program holds it.
  virtual int lock(std::unique_ptr<FileLock>& out) {
    out.reset();
    return kOk;
  }
  // The file's identity on its disk, for telling whether a name still
  // leads to it; false where the volume has none to give.
  virtual bool identity(uint64_t& dev, uint64_t& ino) {
    dev = ino = 0;
    return false;
  }
};

class VolumeDir;
using DirRef = std::shared_ptr<VolumeDir>;

// An open directory. It stays usable while the caller holds it, whatever
// its path (a walk carries it down instead of resolving paths again).
class VolumeDir {
 public:
  virtual ~VolumeDir() = default;
  // The entries, without "." and "..", in search order (a host directory:
  // byte order of the host names). The list may be shared with the caller
  // and answered from a cache when the directory has not changed, unless
  // `fresh`. A directory the volume refuses to list is empty: kAccessDenied
  // with an empty list (lookup then tries the exact name only).
  virtual int entries(std::shared_ptr<const std::vector<DirEntry>>& out, bool fresh = false) = 0;
  // What the directory answers after its last entry: kOk, or kFail with
  // crit set when it could be read only as far as those entries go (a
  // damaged image directory). A search gives the entries, then this.
  virtual int after_entries() { return kOk; }
  // The entry named `dos_name` as the user typed it (code page 437, any
  // case): the volume's exact name first, then the 8.3 name, then a long
  // name without regard to case. `found` false when there is none. The
  // default compares 8.3 names only.
  virtual int lookup(std::string_view dos_name, DirEntry& out, bool& found);
  // The entry as a search reports it, and the directory itself (for ".").
  virtual int stat(const DirEntry& e, EntryInfo& out) = 0;
  virtual int stat_self(EntryInfo& out) = 0;
  // As stat, for a caller to whom hidden, system and archive do not matter:
  // a kind that pays extra for them (a host file's extended attribute) may
  // leave them as the name and mode suggest.
  virtual int stat_quick(const DirEntry& e, EntryInfo& out) { return stat(e, out); }
  // True for a link that is dangling or leads off the volume: it is found
  // by a search but never followed or created through.
  virtual bool leads_off(const DirEntry&) { return false; }
  // The name (UTF-8) that the entry's 8.3 name was made from, when the 8.3
  // name is not that name (longer, lossy or written differently); "" when
  // it is, or when the volume keeps no other name. May read more of the
  // disk than a search does, so only a caller that wants it asks.
  virtual std::string long_name(const DirEntry&) { return {}; }
  // A subdirectory (kPathNotFound when `e` is none, or a link that leads
  // off the volume).
  virtual int open_dir(const DirEntry& e, DirRef& out) = 0;
  // An existing file (kAccessDenied for anything but a regular file).
  virtual int open_file(const DirEntry& e, OpenMode mode, std::unique_ptr<FileStream>& out) = 0;
  // A new file under the name as written (code page 437).
  virtual int create_file(std::string_view dos_name, OpenMode mode,
                          std::unique_ptr<FileStream>& out);
  virtual int remove(const DirEntry& e);
  // Renames `e` into `to` (a directory of the same volume) as `target`: the
  // entry of that name there, or a new name (an empty id and the name as
  // written). An existing target is refused, unless `replace` and it is a
  // regular file, which is then swapped out in one step.
  virtual int rename(const DirEntry& e, VolumeDir& to, const DirEntry& target, bool replace);
  // Gives `e` a second name `target` (new) in `to`, a hard link; refused
  // where the volume has none.
  virtual int link(const DirEntry& e, VolumeDir& to, const DirEntry& target);
  // Makes the directory's changes durable (fsync); kOk or kWriteFault.
  virtual int sync() { return kOk; }
  // Where the directory lives on the host ("" for an image); for messages
  // and the companion programs, never needed to reach it.
  virtual std::string host_path() const { return {}; }
};

class Volume {
 public:
  virtual ~Volume() = default;
  // kOk when the disk can be read now; else kFail with crit set.
  virtual int check_ready() = 0;
  virtual int open_root(DirRef& out) = 0;
  // kOk (label.present false when there is none), or kFail with crit.
  virtual int read_label(VolumeLabel& label) = 0;
  // An empty name removes the label; date and time 0 mean now.
  virtual int write_label(std::string_view name, uint16_t date, uint16_t time);
  virtual int disk_free(DiskFree& out) = 0;
  // Writes must be refused with a write-protect error.
  virtual bool write_protected() const { return true; }
  // The host directory of the disk ("" for an image).
  virtual std::string host_root() const { return {}; }
};

// Opens the volume a mount names (a directory, or an image when that kind
// exists): the openers of volume_open.cpp in turn. nullptr with `why` set
// when the path names nothing usable.
std::unique_ptr<Volume> open_volume(const std::string& path, const VolumeSite& site,
                                    std::string& why);

}  // namespace dv::platform
