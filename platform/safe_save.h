// Saving a file so that its name always holds a whole file, the old one or
// the new one, whatever fails or whenever the program is killed: the new
// file is written beside it under a temporary name, flushed to the disk,
// and renamed over the name in one step. The old file stays reachable as
// the backup (a second link to it, or a copy), and an older backup is only
// replaced once the new file holds the name.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace dv::platform {

class SafeSave {
 public:
  // Where a save stopped.
  enum class Step {
    kDone,
    kOpen,        // no temporary file could be created (error() says why)
    kWrite,       // the data did not reach the disk
    kClose,       // closing the written file failed
    kBackup,      // the old file could not be kept as the backup
    kReplace,     // the new file could not take the name
    kKeepBackup,  // saved, but the older backup stays: the previous file
                  // is left under backup_temp()
    kSyncDir,     // saved, but the directory could not be flushed
  };

  // A target that is a symbolic link to a file on the same drive is saved
  // through it: that file is replaced, beside it, and the link stays.
  SafeSave(Drives& drives, std::string target);
  // Removes the temporary files of a save that did not complete.
  ~SafeSave();
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  // Creates the temporary file beside the target and opens it for writing
  // (the first free name of DVSAVE.$$$, DVSAVE.$$1 to DVSAVE.$$9; see
  // create_temp). A target that exists but could not be opened for writing
  // is refused; one that exists is locked until the save ends, and while
  // another program holds that lock the save is refused with
  // kSharingViolation. kOk or a DOS error.
  int open();
  DosFile& file() { return file_; }

  // Flushes, syncs and closes the temporary file; kDone, kWrite or kClose.
  Step finish();
  // After finish: the old target (when there is one and `backup` is not
  // empty) becomes the backup, the new file takes the target's name, and
  // the directory is synced. A failure before the rename leaves the target
  // and the old backup as they were.
  Step commit(std::string_view backup);
  // After finish, instead of commit: the new file takes `name`, which must
  // not exist (kAccessDenied when it does: nothing is replaced), and the
  // directory is synced (kWriteFault when that fails, the file in place).
  int commit_new(std::string_view name);

  // The DOS error of the step that failed, and for open the file it was.
  int error() const { return error_; }
  const std::string& failed() const { return failed_; }
  const std::string& temp() const { return temp_; }
  // The file replaced: the target, or the file its link leads to.
  const std::string& target() const { return target_; }
  const std::string& backup_temp() const { return backup_temp_; }

 private:
  int keep_old();
  void clear_leftovers();

  Drives& drives_;
  std::string target_;
  std::string temp_;
  std::string backup_temp_;
  std::string failed_;
  DosFile file_;
  std::unique_ptr<FileLock> target_lock_;
  std::unique_ptr<FileLock> temp_lock_;
  std::unique_ptr<FileLock> backup_lock_;
  bool temp_live_ = false;    // temp_ holds our unfinished file
  bool backup_live_ = false;  // backup_temp_ holds the old target
  int error_ = 0;
};

// The families of temporary names of ours: a save's new file, the old file
// on its way to the backup, a companion program's output.
enum class TempFamily { kSave, kBackup, kTool };

// Creates, for writing, the first free name of `family` in the directory of
// `beside` (never `beside` itself), locked before another program can take
// it. A leftover under a name is removed and the name taken when no running
// program holds it (its run is gone); a held one is passed by. kOk with the
// name, or the first name's error (`failed` names that file).
int create_temp(Drives& drives, std::string_view beside, TempFamily family, DosFile& f,
                std::unique_ptr<FileLock>& lock, std::string& name, std::string* failed = nullptr);
// Removes every temporary file of ours in the directory of `beside` that no
// running program holds.
void clear_temp_leftovers(Drives& drives, std::string_view beside);

// A short reason for a DOS error, for the message of a refused save.
const char* dos_error_text(int dos_error, int crit_error);
// Why open() failed, for the line under the refusal: "(FILE: reason)".
std::string open_failure(const SafeSave& save, int crit_error);

// The path with its extension (of the last component) replaced by `ext`
// (".BAK").
std::string with_extension(std::string_view path, std::string_view ext);

// True when the two DOS paths are the same name, without regard to case.
bool same_dos_name(std::string_view a, std::string_view b);

}  // namespace dv::platform
