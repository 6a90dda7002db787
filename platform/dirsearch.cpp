// Find-first/find-next over one host directory. The whole directory is read
// at find_first (names, short names, attributes, dates), so a search gives a
// stable answer even while the directory changes under it.
#include "platform/dirsearch.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/hostfs.h"

namespace dv::platform {

struct FindData::State {
  std::vector<FindData> items;  // without their own state
  size_t next = 0;
};

namespace {

// A name in the 11-character form of a directory entry, with `*` filling its
// field with `?`, as DOS compares names with patterns.
std::string fcb_form(std::string_view name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  size_t dot = name.find('.');
  auto fill = [&](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[at + k] = '?';
        return;
      }
      out[at + i] = static_cast<char>(cp437_upper(static_cast<uint8_t>(part[i])));
    }
  };
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return out;
}

bool fcb_match(const std::string& pattern, const std::string& name) {
  for (size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// Hidden, system and archive as Samba and Wine keep them: the text "0x.."
// (a trailing NUL or not). False when the file has none.
bool dos_attrib_xattr(const std::string& path, uint8_t& bits) {
  char buf[64];
  ssize_t n = lgetxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n < 3) return false;
  buf[n] = '\0';
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(buf + 2, &end, 16);
  if (end == buf + 2) return false;
  bits = static_cast<uint8_t>(v & (kAttrHidden | kAttrSystem | kAttrArchive));
  return true;
}

FindData entry_of(const std::string& name, const std::string& path, const struct stat& st,
                  bool dot_name) {
  FindData d;
  d.name = name;
  d.host_path = path;
  if (S_ISDIR(st.st_mode)) {
    d.attr = kAttrDirectory;
  } else {
    d.attr = kAttrArchive;
    d.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) d.attr |= kAttrReadOnly;
  if (dot_name) d.attr |= kAttrHidden;
  uint8_t bits = 0;
  if (dos_attrib_xattr(path, bits))
    d.attr = static_cast<uint8_t>((d.attr & ~(kAttrHidden | kAttrSystem | kAttrArchive)) | bits);
  pack_host_time(st.st_mtime, d.date, d.time);
  return d;
}

// DOS gives normal files always, hidden, system and directory entries only
// when the search asks for them.
bool selected(uint8_t entry_attr, uint8_t search_attr) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entry_attr & kSpecial & ~search_attr) == 0;
}

int give_next(FindData& data) {
  auto& st = *data.state;
  if (st.next >= st.items.size()) return kNoMoreFiles;
  auto keep = data.state;
  data = st.items[st.next++];
  data.state = std::move(keep);
  return kOk;
}

}  // namespace

int find_first(Drives& drives, std::string_view pattern, uint8_t attr, FindData& out) {
  char letter = drives.current_drive();
  if (pattern.size() >= 2 && pattern[1] == ':')
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
  size_t sep = pattern.find_last_of("\\/");
  std::string_view dir_part, name_part;
  if (sep != std::string_view::npos) {
    dir_part = pattern.substr(0, sep + 1);
    name_part = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir_part = pattern.substr(0, 2);
    name_part = pattern.substr(2);
  } else {
    name_part = pattern;
  }

  std::string dir;
  int rc = drives.resolve(dir_part, dir);
  if (rc == kFileNotFound) rc = kPathNotFound;
  if (rc != kOk) return rc;
  struct stat dst {};
  if (stat(dir.c_str(), &dst) != 0) {
    if (int crit = crit_for_errno(errno)) {
      drives.crit_error = crit;
      return kFail;
    }
    return kPathNotFound;
  }
  if (!S_ISDIR(dst.st_mode)) return kPathNotFound;

  auto state = std::make_shared<FindData::State>();
  const std::string want = fcb_form(name_part);
  const bool at_root = dir == drives.root(letter);
  if (!name_part.empty() && (attr & kAttrDirectory) && !at_root) {
    struct stat pst {};
    std::string parent = host_join(dir, "..");
    if (fcb_match(want, fcb_form(".")))
      state->items.push_back(entry_of(".", dir, dst, false));
    if (fcb_match(want, fcb_form("..")) && stat(parent.c_str(), &pst) == 0)
      state->items.push_back(entry_of("..", parent, pst, false));
    for (auto& it : state->items) it.attr = kAttrDirectory;
  }

  std::shared_ptr<const std::vector<HostEntry>> entries;
  int err = drives.list_directory(dir, entries);
  if (err != 0 && err != EACCES && err != EPERM) {
    int crit = crit_for_errno(err);
    drives.crit_error = crit ? crit : kCritGeneralFailure;
    return kFail;
  }
  // A directory the host refuses to list is an empty one (entries is empty).
  // Entries are looked at relative to the directory: one path step each.
  int dir_fd = entries->empty() ? -1 : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct DirFd {
    int fd;
    ~DirFd() {
      if (fd >= 0) close(fd);
    }
  } dir_guard{dir_fd};
  for (const auto& e : *entries) {
    if (name_part.empty() || !fcb_match(want, fcb_form(e.short_name))) continue;
    if (at_root && e.host == kLabelFile) continue;
    std::string path = host_join(dir, e.host);
    struct stat st {};
    int got = dir_fd >= 0 ? fstatat(dir_fd, e.host.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                          : lstat(path.c_str(), &st);
    if (got != 0) {
      if (errno == EIO) {
        drives.crit_error = kCritReadFault;
        return kFail;
      }
      continue;  // gone since the listing
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
    FindData d = entry_of(e.short_name, path, st, e.host[0] == '.');
    if (selected(d.attr, attr)) state->items.push_back(std::move(d));
  }

  out.state = std::move(state);
  return give_next(out);
}

int find_next(Drives&, FindData& data) {
  if (!data.state) return kNoMoreFiles;
  return give_next(data);
}

}  // namespace dv::platform
