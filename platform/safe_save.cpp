// The safe save: temporary file, sync, backup as a link (or a copy), one
// rename over the name, directory sync.
#include "platform/safe_save.h"

#include <cctype>

#include "platform/dos.h"
#include "platform/drives.h"

namespace dv::platform {
namespace {

// The temporary names a save may use, in order of preference; the last
// one holds the old file while it becomes the backup.
constexpr std::string_view kTempNames[] = {
    "DVSAVE.$$$", "DVSAVE.$$1", "DVSAVE.$$2", "DVSAVE.$$3", "DVSAVE.$$4", "DVSAVE.$$5",
    "DVSAVE.$$6", "DVSAVE.$$7", "DVSAVE.$$8", "DVSAVE.$$9", "DVSAVE.$$B",
};
constexpr size_t kBackupTemp = std::size(kTempNames) - 1;

size_t base_start(std::string_view path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string dir_of(std::string_view path) { return std::string(path.substr(0, base_start(path))); }

// Copies `from` into the new file `to`, synced; kOk or a DOS error.
int copy_file(Drives& drives, const std::string& from, const std::string& to) {
  DosFile in, out;
  int rc = in.open(drives, from, OpenMode::kRead);
  if (rc != kOk) return rc;
  rc = out.open(drives, to, OpenMode::kWrite);
  if (rc != kOk) return rc;
  char buf[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (in.read(buf, sizeof buf, got) != kOk) return kReadFault;
    if (got == 0) break;
    if (out.write(buf, got) != kOk) return kWriteFault;
  }
  if (out.sync() != kOk) return kWriteFault;
  return out.close();
}

}  // namespace

SafeSave::SafeSave(Drives& drives, std::string target) : drives_(drives), target_(std::move(target)) {
  backup_temp_ = dir_of(target_) + std::string(kTempNames[kBackupTemp]);
}

SafeSave::~SafeSave() {
  file_.close();
  if (temp_live_) dos_delete(drives_, temp_);
  if (backup_live_) dos_delete(drives_, backup_temp_);
}

int SafeSave::open() {
  // What could not have been written in place (a directory, a read-only
  // file) is not replaced either.
  if (dos_exists(drives_, target_)) {
    DosFile probe;
    int rc = probe.open(drives_, target_, OpenMode::kReadWrite);
    if (rc != kOk) {
      error_ = rc;
      failed_ = target_;
      return rc;
    }
  }
  const std::string dir = dir_of(target_);
  int first_error = kAccessDenied;
  bool have_error = false;
  for (size_t i = 0; i < kBackupTemp; ++i) {
    std::string t = dir + std::string(kTempNames[i]);
    if (same_dos_name(t, target_)) continue;
    int rc = file_.open(drives_, t, OpenMode::kWrite);
    // A leftover that cannot be opened for writing (made read-only, say) is
    // removed and made again; anything else under the name is not ours.
    if (rc != kOk && dos_exists(drives_, t) && dos_delete(drives_, t) == kOk)
      rc = file_.open(drives_, t, OpenMode::kWrite);
    if (rc == kOk) {
      temp_ = t;
      temp_live_ = true;
      return kOk;
    }
    if (!have_error) {
      first_error = rc;
      failed_ = t;
      have_error = true;
    }
  }
  error_ = first_error;
  return first_error;
}

SafeSave::Step SafeSave::finish() {
  if (file_.sync() != kOk) {
    error_ = kWriteFault;
    file_.close();
    return Step::kWrite;
  }
  if (file_.close() != kOk) {
    error_ = kWriteFault;
    return Step::kClose;
  }
  return Step::kDone;
}

int SafeSave::keep_old_as(const std::string& path) {
  // A leftover of an earlier run under the name goes first.
  if (dos_exists(drives_, path)) dos_delete(drives_, path);
  if (dos_link(drives_, target_, path) == kOk) return kOk;
  // No links on this file system (or the link failed): a copy does.
  dos_delete(drives_, path);
  int rc = copy_file(drives_, target_, path);
  if (rc != kOk) dos_delete(drives_, path);
  return rc;
}

SafeSave::Step SafeSave::commit(std::string_view backup) {
  const bool keep = !backup.empty() && dos_exists(drives_, target_);
  if (keep) {
    int rc = keep_old_as(backup_temp_);
    if (rc != kOk) {
      error_ = rc;
      return Step::kBackup;
    }
    backup_live_ = true;
  }
  int rc = dos_replace(drives_, temp_, target_);
  if (rc != kOk) {
    error_ = rc;
    return Step::kReplace;
  }
  temp_live_ = false;
  Step result = Step::kDone;
  if (keep) {
    rc = dos_replace(drives_, backup_temp_, std::string(backup));
    if (rc == kOk) {
      backup_live_ = false;
    } else {
      error_ = rc;
      backup_live_ = false;  // the previous file stays under backup_temp_
      result = Step::kKeepBackup;
    }
  }
  if (dos_sync_dir(drives_, target_) != kOk && result == Step::kDone) {
    error_ = kWriteFault;
    result = Step::kSyncDir;
  }
  if (result == Step::kDone) clear_leftovers();
  return result;
}

// Temporary files of earlier runs that were killed or failed: ours by name.
void SafeSave::clear_leftovers() {
  const std::string dir = dir_of(target_);
  for (std::string_view n : kTempNames) {
    std::string t = dir + std::string(n);
    if (same_dos_name(t, target_)) continue;
    DosFile probe;  // only regular files: a directory of that name is not ours
    if (probe.open(drives_, t, OpenMode::kRead) != kOk) continue;
    probe.close();
    dos_delete(drives_, t);
  }
}

const char* dos_error_text(int dos_error, int crit_error) {
  switch (crit_error) {
    case kCritWriteProtect: return "write protected";
    case kCritNotReady: return "drive not ready";
    case kCritReadFault: return "disk error";
    default: break;
  }
  switch (dos_error) {
    case kFileNotFound:
    case kPathNotFound: return "path not found";
    case kTooManyOpen: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidDrive: return "invalid drive";
    case kWriteFault: return "disk full or write fault";
    default: return "general failure";
  }
}

std::string open_failure(const SafeSave& save, int crit_error) {
  return "(" + save.failed() + ": " + dos_error_text(save.error(), crit_error) + ")";
}

std::string with_extension(std::string_view path, std::string_view ext) {
  size_t dot = path.find('.', base_start(path));
  return std::string(path.substr(0, dot)) + std::string(ext);
}

bool same_dos_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace dv::platform
