// The drive table: letters mounted on host directories and changers of
// directories, DOS paths resolved inside a drive's root (never above it, never
// through a symbolic link out of it), and free space from statvfs.
#include "platform/drives.h"

#include <glob.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/hostfs.h"

namespace dv::platform {
namespace {

int letter_index(char letter) {
  auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

std::string errno_text(int err) {
  std::string s = std::strerror(err);
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// One disk of a mount: a directory, made absolute and canonical so that the
// root checks compare like with like.
bool check_disk(const std::string& path, std::string& canonical, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = path + ": " + errno_text(errno);
    return false;
  }
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
    why = path + ": disk images are not supported";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = path + ": not a directory";
    return false;
  }
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) {
    why = path + ": " + errno_text(errno);
    return false;
  }
  canonical = buf;
  return true;
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The paths a changer part stands for: itself, or what its wildcards match,
// sorted by name.
bool expand_part(const std::string& part, std::vector<std::string>& out, std::string& why) {
  if (!has_wildcard(part)) {
    out.push_back(part);
    return true;
  }
  glob_t g{};
  int rc = glob(part.c_str(), 0, nullptr, &g);
  std::vector<std::string> found;
  if (rc == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) found.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  if (found.empty()) {
    why = part + ": nothing matches";
    return false;
  }
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

bool beneath(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// A name the logic may create: no wildcards, no control characters.
bool creatable_name(std::string_view name) {
  if (name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '*' || c == '?';
  });
}

enum class Match { kNone, kLong, kShort, kExact };

}  // namespace

void Drives::configure(const Environment& env, std::string* errors) {
  for (auto& m : mounts_) m = Mount{};
  current_ = 'C';
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) mount('C', cwd, nullptr);
  mount('Z', "/", nullptr);

  auto spec = env.get("DVXDRIVES");
  if (!spec) return;
  std::string_view rest = *spec;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
    if (entry.empty()) continue;
    std::string why;
    if (entry.size() < 2 || entry[1] != '=' || letter_index(entry[0]) < 0) {
      why = "\"" + std::string(entry) + "\" is not LETTER=PATH";
    } else {
      char letter = static_cast<char>('A' + letter_index(entry[0]));
      unmount(letter);
      if (mount(letter, entry.substr(2), &why)) continue;
    }
    if (errors) *errors += "DVXDRIVES: " + why + "\n";
  }
}

bool Drives::mount(char letter, std::string_view what, std::string* error) {
  int idx = letter_index(letter);
  std::string why;
  Mount m;
  if (idx < 0) {
    why = "'" + std::string(1, letter) + "' is not a drive letter";
  } else if (what.empty()) {
    why = std::string(1, static_cast<char>('A' + idx)) + ": no path given";
  } else {
    bool changer = has_wildcard(what) || what.find('|') != std::string_view::npos;
    std::vector<std::string> paths;
    bool ok = true;
    std::string_view rest = what;
    for (;;) {
      size_t bar = rest.find('|');
      std::string part(rest.substr(0, bar));
      if (part.empty()) {
        why = std::string(what) + ": empty path in the list";
        ok = false;
        break;
      }
      if (!expand_part(part, paths, why)) {
        ok = false;
        break;
      }
      if (bar == std::string_view::npos) break;
      rest = rest.substr(bar + 1);
    }
    for (size_t i = 0; ok && i < paths.size(); ++i) {
      std::string canonical;
      if (!check_disk(paths[i], canonical, why)) ok = false;
      else m.disks.push_back(canonical);
    }
    if (ok) {
      m.kind = changer ? Mount::kChanger : Mount::kDirectory;
      mounts_[idx] = std::move(m);
      return true;
    }
    why = std::string(1, static_cast<char>('A' + idx)) + ": " + why;
  }
  if (error) *error = why;
  return false;
}

void Drives::unmount(char letter) {
  int idx = letter_index(letter);
  if (idx >= 0) mounts_[idx] = Mount{};
}

bool Drives::mounted(char letter) const {
  int idx = letter_index(letter);
  return idx >= 0 && mounts_[idx].kind != Mount::kNone;
}

const Mount& Drives::mount_of(char letter) const {
  static const Mount kNoMount;
  int idx = letter_index(letter);
  return idx < 0 ? kNoMount : mounts_[idx];
}

std::string Drives::current_directory() const { return std::string(1, current_) + ":\\"; }

std::string Drives::root(char letter) const {
  const Mount& m = mount_of(letter);
  if (m.kind == Mount::kNone || m.current >= m.disks.size()) return {};
  return m.disks[m.current];
}

int Drives::check_ready(char letter) {
  if (!mounted(letter)) return kInvalidDrive;
  std::string r = root(letter);
  if (r.empty()) {
    crit_error = kCritNotReady;
    return kFail;
  }
  struct stat st {};
  if (stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    int crit = errno == EIO ? kCritReadFault : kCritNotReady;
    crit_error = crit;
    return kFail;
  }
  return kOk;
}

bool Drives::write_protected(char letter) const {
  const Mount& m = mount_of(letter);
  if (m.read_only) return true;
  std::string r = root(letter);
  struct statvfs vfs {};
  return !r.empty() && statvfs(r.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

void Drives::set_read_only(char letter, bool read_only) {
  int idx = letter_index(letter);
  if (idx >= 0) mounts_[idx].read_only = read_only;
}

int Drives::resolve(std::string_view dos_path, std::string& host, bool for_create) {
  char letter = current_;
  std::string_view p = dos_path;
  if (p.size() >= 2 && p[1] == ':') {
    if (letter_index(p[0]) < 0) return kInvalidDrive;
    letter = static_cast<char>('A' + letter_index(p[0]));
    p.remove_prefix(2);
  }
  if (int rc = check_ready(letter)) return rc;
  const std::string base = root(letter);

  std::vector<std::string_view> parts;
  while (!p.empty()) {
    size_t sep = p.find_first_of("\\/");
    std::string_view part = p.substr(0, sep);
    if (!part.empty()) parts.push_back(part);
    if (sep == std::string_view::npos) break;
    p.remove_prefix(sep + 1);
  }

  // Host names of the components walked so far; ".." pops one, so the walk
  // never climbs above the root.
  std::vector<std::string> walked;
  auto path_of = [&](size_t count) {
    std::string out = base;
    for (size_t i = 0; i < count; ++i) out = host_join(out, walked[i]);
    return out;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!walked.empty()) walked.pop_back();
      continue;
    }
    const std::string dir = path_of(walked.size());
    const std::string as_host = cp437_to_utf8(part);
    const std::string upper = cp437_upper(part);

    // The best match of the name in the directory: its host name, a short
    // name, or a long name in another case.
    std::string found;
    auto lookup = [&](bool fresh) {
      found.clear();
      std::shared_ptr<const std::vector<HostEntry>> entries;
      int err = list_directory(dir, entries, fresh);
      if (err == 0) {
        Match best = Match::kNone;
        for (const auto& e : *entries) {
          Match m = Match::kNone;
          if (e.host == as_host) m = Match::kExact;
          else if (e.short_name == upper) m = Match::kShort;
          else if (cp437_upper(utf8_to_cp437(e.host, '_')) == upper) m = Match::kLong;
          if (m > best) {
            best = m;
            found = e.host;
          }
        }
      } else if (err == EACCES || err == EPERM) {
        // A directory we may pass through but not list: only the exact name.
        struct stat st {};
        if (lstat(host_join(dir, as_host).c_str(), &st) == 0) found = as_host;
        err = 0;
      }
      return err;
    };
    int err = lookup(false);
    struct stat lst {};
    if (err == 0 && (found.empty() || lstat(host_join(dir, found).c_str(), &lst) != 0)) err = lookup(true);
    if (err != 0) {
      if (int crit = crit_for_errno(err)) {
        crit_error = crit;
        return kFail;
      }
      return kPathNotFound;
    }

    if (found.empty()) {
      if (!last) return kPathNotFound;
      if (!for_create) return kFileNotFound;
      if (!creatable_name(as_host)) return kAccessDenied;
      walked.push_back(as_host);
      break;
    }

    const std::string path = host_join(dir, found);
    if (lstat(path.c_str(), &lst) != 0) return dos_error_for_errno(errno, last);
    if (S_ISLNK(lst.st_mode)) {
      char buf[PATH_MAX];
      if (!realpath(path.c_str(), buf) || !beneath(buf, base)) {
        // Dangling or pointing out of the drive: never followed.
        if (!last) return kPathNotFound;
        return for_create ? kAccessDenied : kFileNotFound;
      }
    }
    if (!last) {
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
    }
    walked.push_back(found);
  }
  host = path_of(walked.size());
  return kOk;
}

int Drives::list_directory(const std::string& host_dir,
                           std::shared_ptr<const std::vector<HostEntry>>& out, bool fresh) {
  if (!cache_) cache_ = std::make_shared<DirCache>();
  return cache_->list(host_dir, out, fresh);
}

DiskFree Drives::disk_free(int drive) {
  DiskFree none;
  none.sectors_per_cluster = 0xFFFF;
  char letter = drive == 0 ? current_ : static_cast<char>('A' + drive - 1);
  if (drive < 0 || drive > 26 || check_ready(letter) != kOk) return none;
  struct statvfs vfs {};
  if (statvfs(root(letter).c_str(), &vfs) != 0) {
    int crit = crit_for_errno(errno);
    crit_error = crit ? crit : kCritGeneralFailure;
    return none;
  }
  constexpr uint64_t kMax = 0xFFFFFFFFu;
  auto bytes = [&](uint64_t blocks) {
    uint64_t frsize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (frsize != 0 && blocks > kMax / frsize) return kMax;
    return std::min<uint64_t>(blocks * frsize, kMax);
  };
  uint64_t total = bytes(vfs.f_blocks);
  uint64_t avail = bytes(vfs.f_bavail);
  // A cluster of the host's fragment size where that is a whole number of
  // 512-byte sectors, so that clusters x sectors x bytes gives the host's
  // figures.
  uint64_t frsize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  uint64_t spc = frsize >= 512 && frsize % 512 == 0 ? frsize / 512 : 1;
  if (spc > 0x8000) spc = 0x8000;
  DiskFree out;
  out.bytes_per_sector = 512;
  out.sectors_per_cluster = static_cast<uint16_t>(spc);
  out.total_clusters = static_cast<uint32_t>(total / (spc * 512));
  out.free_clusters = static_cast<uint32_t>(avail / (spc * 512));
  return out;
}

void Drives::eject(char letter) {
  int idx = letter_index(letter);
  if (idx < 0) return;
  Mount& m = mounts_[idx];
  if (m.kind == Mount::kChanger && m.current < m.disks.size()) ++m.current;
}

}  // namespace dv::platform
