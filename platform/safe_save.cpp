// The safe save: temporary file, sync, backup as a link (or a copy), one
// rename over the name, directory sync.
#include "platform/safe_save.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <vector>

#include "platform/dos.h"
#include "platform/drives.h"

namespace dv::platform {
namespace {

// The temporary names of ours, by family: each family is tried in order
// and its first free name taken.
constexpr std::string_view kSaveTemps[] = {
    "DVSAVE.$$$", "DVSAVE.$$1", "DVSAVE.$$2", "DVSAVE.$$3", "DVSAVE.$$4",
    "DVSAVE.$$5", "DVSAVE.$$6", "DVSAVE.$$7", "DVSAVE.$$8", "DVSAVE.$$9",
};
// Where the old file waits while it becomes the backup.
constexpr std::string_view kBackupTemps[] = {
    "DVSAVE.$$B", "DVSAVE.$B1", "DVSAVE.$B2", "DVSAVE.$B3", "DVSAVE.$B4",
    "DVSAVE.$B5", "DVSAVE.$B6", "DVSAVE.$B7", "DVSAVE.$B8", "DVSAVE.$B9",
};
// The companion programs' outputs.
constexpr std::string_view kToolTemps[] = {
    "DVTOOL.$$0", "DVTOOL.$$1", "DVTOOL.$$2", "DVTOOL.$$3", "DVTOOL.$$4",
    "DVTOOL.$$5", "DVTOOL.$$6", "DVTOOL.$$7", "DVTOOL.$$8", "DVTOOL.$$9",
};

std::span<const std::string_view> family_names(TempFamily family) {
  switch (family) {
    case TempFamily::kSave:
      return kSaveTemps;
    case TempFamily::kBackup:
      return kBackupTemps;
    case TempFamily::kTool:
      return kToolTemps;
  }
  return {};
}

size_t base_start(std::string_view path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string dir_of(std::string_view path) { return std::string(path.substr(0, base_start(path))); }

// Copies `from` into `out`, a new file, synced; kOk or a DOS error.
int copy_file(Drives& drives, const std::string& from, DosFile& out) {
  DosFile in;
  int rc = in.open(drives, from, OpenMode::kRead);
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

int create_temp(Drives& drives, std::string_view beside, TempFamily family, DosFile& f,
                std::unique_ptr<FileLock>& lock, std::string& name, std::string* failed) {
  const std::string dir = dir_of(beside);
  int first_error = kAccessDenied;
  bool have_error = false;
  for (std::string_view n : family_names(family)) {
    std::string t = dir + std::string(n);
    if (same_dos_name(t, beside)) continue;
    int rc = dos_create_locked(drives, t, f, lock);
    // A leftover of a run that is gone (no program holds its lock) is ours
    // to take; one that is held belongs to a program still at work.
    if (rc == kAccessDenied && dos_exists(drives, t) && dos_remove_unheld(drives, t) == kOk)
      rc = dos_create_locked(drives, t, f, lock);
    if (rc == kOk) {
      name = t;
      return kOk;
    }
    if (!have_error) {
      first_error = rc;
      if (failed) *failed = t;
      have_error = true;
    }
  }
  return first_error;
}

void clear_temp_leftovers(Drives& drives, std::string_view beside) {
  const std::string dir = dir_of(beside);
  // One listing tells which of our names are there (a large directory is
  // not read once for each name).
  DirRef d;
  std::shared_ptr<const std::vector<DirEntry>> list;
  const bool listed =
      !dir.empty() && drives.open_dir(dir, d) == kOk && d->entries(list, true) == kOk;
  auto present = [&](std::string_view n) {
    return std::any_of(list->begin(), list->end(), [&](const DirEntry& e) { return e.name == n; });
  };
  for (TempFamily family : {TempFamily::kSave, TempFamily::kBackup, TempFamily::kTool}) {
    for (std::string_view n : family_names(family)) {
      std::string t = dir + std::string(n);
      if (same_dos_name(t, beside) || (listed && !present(n))) continue;
      // Only files no running program holds: a directory of that name, or
      // another program's file at work, is not touched.
      if (dos_exists(drives, t)) dos_remove_unheld(drives, t);
    }
  }
}

SafeSave::SafeSave(Drives& drives, std::string target)
    : drives_(drives), target_(dos_through_link(drives, target)) {}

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
    // The name is held for the whole save: another program saving the
    // same file meanwhile is refused rather than mixed with this one.
    if (rc == kOk) rc = dos_lock_name(drives_, target_, target_lock_);
    if (rc != kOk) {
      error_ = rc;
      failed_ = target_;
      return rc;
    }
  }
  int rc = create_temp(drives_, target_, TempFamily::kSave, file_, temp_lock_, temp_, &failed_);
  if (rc != kOk) {
    error_ = rc;
    return rc;
  }
  temp_live_ = true;
  return kOk;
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

int SafeSave::keep_old() {
  const std::string dir = dir_of(target_);
  int first_error = kAccessDenied;
  for (std::string_view n : family_names(TempFamily::kBackup)) {
    std::string t = dir + std::string(n);
    if (same_dos_name(t, target_)) continue;
    if (dos_exists(drives_, t) && dos_remove_unheld(drives_, t) != kOk) continue;
    // A second link to the old file, which the lock on the name already
    // holds; a link never replaces a name another program took meanwhile.
    int rc = dos_link(drives_, target_, t);
    if (rc != kOk && !dos_exists(drives_, t)) {
      // No links on this file system (or the link failed): a copy does.
      DosFile out;
      rc = dos_create_locked(drives_, t, out, backup_lock_);
      if (rc == kOk) {
        rc = copy_file(drives_, target_, out);
        if (rc != kOk) {
          out.close();
          dos_delete(drives_, t);
          backup_lock_.reset();
        }
      }
    }
    if (rc == kOk) {
      backup_temp_ = t;
      return kOk;
    }
    first_error = rc;
    if (rc != kAccessDenied && rc != kSharingViolation) break;
  }
  return first_error;
}

SafeSave::Step SafeSave::commit(std::string_view backup) {
  const bool keep = !backup.empty() && dos_exists(drives_, target_);
  if (keep) {
    int rc = keep_old();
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

// Temporary files of earlier runs that were killed or failed: ours by name,
// and no running program holds them.
void SafeSave::clear_leftovers() {
  temp_lock_.reset();
  backup_lock_.reset();
  target_lock_.reset();
  clear_temp_leftovers(drives_, target_);
}

int SafeSave::commit_new(std::string_view name) {
  if (!temp_live_) return kInvalidHandle;
  int rc = dos_rename(drives_, temp_, name);
  if (rc != kOk) return rc;
  temp_live_ = false;
  if (dos_sync_dir(drives_, name) != kOk) return kWriteFault;
  clear_leftovers();
  return kOk;
}

const char* dos_error_text(int dos_error, int crit_error) {
  switch (crit_error) {
    case kCritWriteProtect:
      return "write protected";
    case kCritNotReady:
      return "drive not ready";
    case kCritReadFault:
      return "disk error";
    default:
      break;
  }
  switch (dos_error) {
    case kFileNotFound:
    case kPathNotFound:
      return "path not found";
    case kTooManyOpen:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kInvalidDrive:
      return "invalid drive";
    case kWriteFault:
      return "disk full or write fault";
    case kSharingViolation:
      return "in use by another program";
    default:
      return "general failure";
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
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace dv::platform
