/*
 * Fills a staging folder beside the target, then gives it the target's name with a single rename
 * or exchange. open() has to succeed first: it sets staging_, under which the folder and file
 * calls build their paths, and writes the marker that lets a later run replace the result. live_
 * ties the steps together: while it is set, the destructor deletes staging_, and commit() clears
 * it once the rename has happened. Failures come back as false with a message built from errno.
 */
#include "platform/site_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fd.h"

namespace dv::platform {
namespace {

// Reads errno, so call it before another library call can change the value.
std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// The parent folder of a path ("." for a bare name) and its last part.
std::string parent_of(const std::string& path) {
  // "/srv/site" gives "/srv"; "/site" gives "/", since cutting at slash 0 would leave an empty
  // path.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, std::string_view bytes) {
  // write() may take only part of the data, so the rest is offered again. A result of 0 counts as
  // failure, which keeps the loop from spinning.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Removes what folder fd `dir` holds, then nothing else.
bool empty_folder(Fd dir) {
  // fdopendir owns the descriptor only on success; until release(), `dir` still closes it.
  DIR* d = ::fdopendir(dir.get());
  if (!d) return false;
  dir.release();  // closed with the listing
  bool ok = true;
  // Names are gathered before anything is deleted, because removing entries during readdir can
  // disturb the listing.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  for (const std::string& n : names) {
    struct stat st;
    // A link to a folder is seen as a link here and unlinked, so what it points to stays
    // untouched.
    if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      Fd sub(::openat(::dirfd(d), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.valid() || !empty_folder(std::move(sub))) ok = false;
      if (::unlinkat(::dirfd(d), n.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(::dirfd(d), n.c_str(), 0) != 0) {
      ok = false;
    }
  }
  ::closedir(d);
  return ok;
}

}  // namespace

bool remove_tree(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A path that is already absent counts as removed.
  if (!fd.valid()) return errno == ENOENT;
  const bool emptied = empty_folder(std::move(fd));
  return ::rmdir(path.c_str()) == 0 && emptied;
}

SiteDir::SiteDir(std::string target, std::string marker)
    : target_(std::move(target)), marker_(std::move(marker)) {
  while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
}

SiteDir::~SiteDir() {
  if (live_) remove_tree(staging_);
}

bool SiteDir::open(std::string& error) {
  struct stat st;
  // lstat does not follow links, so a target that is a symbolic link is refused even when it leads
  // to a marked folder.
  if (::lstat(target_.c_str(), &st) == 0) {
    const std::string marker = target_ + "/" + marker_;
    struct stat mk;
    if (!S_ISDIR(st.st_mode) || ::lstat(marker.c_str(), &mk) != 0 || !S_ISREG(mk.st_mode)) {
      error = target_ + " exists and is not a site written by dirvault; it is left alone";
      return false;
    }
  } else if (errno != ENOENT) {
    error = reason(target_);
    return false;
  }
  // Beside the target, so that the swap stays on one file system.
  std::string pattern = parent_of(target_) + "/.dvsite-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!::mkdtemp(name.data())) {
    error = reason("cannot make a folder beside " + target_);
    return false;
  }
  staging_ = name.data();
  // Set before the marker is written, so that the destructor removes the folder if that write
  // fails.
  live_ = true;
  // mkdtemp makes it private; a site is as readable as any new folder.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(staging_.c_str(), 0777 & ~mask);
  return write_file(
      marker_, "A site written by dirvault --html: the next such run may replace this folder.\n",
      false, error);
}

bool SiteDir::make_folder(std::string_view rel, std::string& error) {
  const std::string path = staging_ + "/" + std::string(rel);
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = reason(path);
    return false;
  }
  return true;
}

bool SiteDir::write_file(std::string_view rel, std::string_view bytes, bool append,
                         std::string& error) {
  const std::string path = staging_ + "/" + std::string(rel);
  Fd fd(::open(path.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666));
  if (!fd.valid()) {
    error = reason(path);
    return false;
  }
  const bool wrote = write_all(fd.get(), bytes);
  // close() may overwrite errno, so the write's error is kept and put back for the message.
  const int saved = errno;
  if (fd.close() != 0 || !wrote) {
    if (!wrote) errno = saved;
    error = reason(path);
    return false;
  }
  return true;
}

bool SiteDir::commit(std::string& error) {
  if (!live_) {
    error = "nothing to commit";
    return false;
  }
  // RENAME_NOREPLACE tests and renames in one step; EEXIST means that the name is in use and a
  // swap is needed.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    live_ = false;
    return true;
  }
  if (errno != EEXIST) {
    error = reason("cannot put the site in place as " + target_);
    return false;
  }
  // The old site is still ours (checked in open); swap and remove it.
  const std::string marker = target_ + "/" + marker_;
  struct stat mk;
  if (::lstat(marker.c_str(), &mk) != 0 || !S_ISREG(mk.st_mode)) {
    error = target_ + " changed meanwhile and is not a site written by dirvault; it is left alone";
    return false;
  }
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
    error = reason("cannot swap the new site in place of " + target_);
    return false;
  }
  // After the exchange staging_ names the old folder. A failed removal still returns true, with
  // `error` filled in.
  live_ = false;
  if (!remove_tree(staging_))
    error = "the old site could not be removed wholly: it is left in " + staging_;
  return true;
}

}  // namespace dv::platform
