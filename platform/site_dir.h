// A folder of files that takes the place of an older one in one step: the
// files are written into a new folder beside the target, which is then
// swapped with the old folder (or renamed into place when there is none),
// and the old one is removed. A run that fails before the swap leaves the
// old folder as it was. An existing folder is only ever replaced when it
// holds the marker file of a folder made this way.
#pragma once
#include <string>
#include <string_view>

namespace dv::platform {

class SiteDir {
 public:
  // `target` is a host path; `marker` the name of the file, inside the
  // folder, that tells that it was made this way (open() writes it).
  SiteDir(std::string target, std::string marker);
  // Removes the new folder when commit() did not run.
  ~SiteDir();
  SiteDir(const SiteDir&) = delete;
  SiteDir& operator=(const SiteDir&) = delete;

  // Checks the target (absent, or a folder holding the marker) and makes
  // the new folder beside it. false with `error` set otherwise.
  bool open(std::string& error);
  // A folder or a file inside the new folder (`rel` holds '/' between
  // folders; every folder on the way was made first). A file is created
  // anew, or added to with `append`.
  bool make_folder(std::string_view rel, std::string& error);
  bool write_file(std::string_view rel, std::string_view bytes, bool append, std::string& error);
  // The new folder takes the target's name; the old folder, if any, is
  // then removed (a failure there leaves it under a name beside the
  // target, which `error` tells, and still counts as done).
  bool commit(std::string& error);

  const std::string& staging() const { return staging_; }

 private:
  std::string target_, marker_, staging_;
  bool live_ = false;  // staging_ is ours and not yet swapped in
};

// Removes a host folder and everything in it, without following symbolic
// links; true when it is gone.
bool remove_tree(const std::string& path);

}  // namespace dv::platform
