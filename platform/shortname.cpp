// VFAT short names for host names: the 8.3 names the logic sees. One
// directory's names are made together, in byte order of the host names, so
// the same directory always gives the same short names.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/fd.h"
#include "platform/hostfs.h"
#include "platform/hostvol.h"

namespace dv::platform {
namespace {

// Simple upper-case mapping for the letters whose upper form may exist in
// code page 437 (ASCII, Latin-1, Greek); others are left as they are.
char32_t unicode_upper(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if (cp == 0xB5) return 0x39C;
  if (cp == 0x3C2) return 0x3A3;
  if (cp >= 0x3B1 && cp <= 0x3C9) return cp - 0x20;
  return cp;
}

bool invalid_in_short_name(uint8_t c) {
  return c < 0x20 || c == 0x7F || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

struct Basis {
  std::string name;  // up to 8
  std::string ext;   // up to 3
  bool lossy = false;
  bool fits = false;  // the host name is already a valid 8.3 name
};

Basis make_basis(const std::string& host) {
  Basis b;
  std::string up;  // upper case, code page 437, invalid characters as '_'
  std::string utf8_upper;
  // Upper-case in Unicode first, then convert: a letter whose upper form the
  // code page lacks is lossy.
  std::string conv = utf8_to_cp437(host, '\x01', nullptr);
  for (size_t i = 0; i < conv.size(); ++i) {
    auto c = static_cast<uint8_t>(conv[i]);
    if (c == 0x01) {  // not representable at all
      up += '_';
      b.lossy = true;
      continue;
    }
    char32_t cp = cp437_glyph(c);
    if (c < 0x80) cp = c;
    int oem = cp437_from_unicode(unicode_upper(cp));
    if (oem < 0 || invalid_in_short_name(static_cast<uint8_t>(oem))) {
      up += '_';
      b.lossy = true;
      continue;
    }
    up += static_cast<char>(oem);
  }
  // Blanks go anywhere, dots only at the start.
  std::string s;
  for (char c : up)
    if (c != ' ') s += c;
  size_t lead = s.find_first_not_of('.');
  s = lead == std::string::npos ? std::string() : s.substr(lead);
  bool stripped = s.size() != up.size();

  size_t first_dot = s.find('.');
  size_t last_dot = s.rfind('.');
  b.name = s.substr(0, std::min(first_dot, s.size())).substr(0, 8);
  if (last_dot != std::string::npos) b.ext = s.substr(last_dot + 1, 3);
  size_t name_len = std::min(first_dot, s.size());
  size_t ext_len = last_dot == std::string::npos ? 0 : s.size() - last_dot - 1;
  bool one_dot = first_dot == last_dot;
  bool dot_with_ext = first_dot == std::string::npos || ext_len > 0;
  b.fits = !stripped && one_dot && dot_with_ext && name_len >= 1 && name_len <= 8 && ext_len <= 3;
  if (b.name.empty()) b.name = "_";
  return b;
}

std::string join(const std::string& name, const std::string& ext) {
  return ext.empty() ? name : name + "." + ext;
}

}  // namespace

std::vector<std::string> make_short_names(const std::vector<std::string>& names) {
  std::vector<std::string> out(names.size());
  std::vector<Basis> bases;
  bases.reserve(names.size());
  for (const auto& n : names) bases.push_back(make_basis(n));
  std::unordered_set<std::string> used;
  used.reserve(names.size() * 2);
  // Names that are already 8.3 are given first, so that a long name never
  // takes the short name of a plain one.
  for (size_t i = 0; i < names.size(); ++i) {
    const Basis& b = bases[i];
    if (b.lossy || !b.fits) continue;
    std::string s = join(b.name, b.ext);
    if (used.insert(s).second) out[i] = s;
  }
  // The next number to try for each basis: numbers below it are taken, so
  // a directory of many names sharing a basis costs no more than one pass.
  std::unordered_map<std::string, unsigned> next;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!out[i].empty()) continue;
    const Basis& b = bases[i];
    unsigned& n = next.try_emplace(b.name + '.' + b.ext, 1).first->second;
    for (;; ++n) {
      std::string tail = "~" + std::to_string(n);
      // Past ~9999999 no basis character is left: the name keeps its tail.
      std::string s = join(b.name.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail, b.ext);
      if (used.insert(s).second) {
        out[i] = std::move(s);
        ++n;
        break;
      }
    }
  }
  return out;
}

bool short_name_made_from(std::string_view host, std::string_view short_name) {
  const Basis b = make_basis(std::string(host));
  if (!b.lossy && b.fits && join(b.name, b.ext) == short_name) return true;
  // NAME~N.EXT: the basis cut to make room for the tail.
  const size_t dot = short_name.find('.');
  const std::string_view base = short_name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : short_name.substr(dot + 1);
  if (ext != b.ext) return false;
  const size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == base.size()) return false;
  for (size_t i = tilde + 1; i < base.size(); ++i)
    if (base[i] < '0' || base[i] > '9') return false;
  if (base[tilde + 1] == '0') return false;
  const size_t keep = 8 - std::min<size_t>(8, base.size() - tilde);
  return base.substr(0, tilde) == std::string_view(b.name).substr(0, keep);
}

std::string long_name_of(std::string_view name, std::string_view short_name) {
  if (name.empty() || cp437_to_utf8(short_name) == name) return {};
  return std::string(name);
}

int list_host_dir(int fd, std::vector<DirEntry>& out) {
  out.clear();
  Fd dup_fd(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dup_fd.valid()) return errno;
  DIR* d = fdopendir(dup_fd.get());
  if (!d) return errno;
  dup_fd.release();  // the directory stream closes it
  std::vector<std::string> names;
  int err = 0;
  for (;;) {
    errno = 0;
    dirent* e = readdir(d);
    if (!e) {
      err = errno;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  closedir(d);
  if (err) return err;
  std::sort(names.begin(), names.end());
  std::vector<std::string> shorts = make_short_names(names);
  out.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i)
    out.push_back({std::move(shorts[i]), std::move(names[i])});
  return 0;
}

int DirCache::list(int fd, std::shared_ptr<const std::vector<DirEntry>>& out, bool fresh) {
  constexpr time_t kSettleSeconds = 2;
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  const Key key{st.st_dev, st.st_ino};
  auto it = items_.find(key);
  if (it != items_.end()) {
    if (!fresh && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
      uses_.splice(uses_.begin(), uses_, it->second.use);
      out = it->second.entries;
      return 0;
    }
    uses_.erase(it->second.use);
    items_.erase(it);
  }
  auto entries = std::make_shared<std::vector<DirEntry>>();
  int err = list_host_dir(fd, *entries);
  out = entries;
  if (err) return err;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (st.st_mtim.tv_sec + kSettleSeconds < now.tv_sec && capacity_ > 0) {
    if (items_.size() >= capacity_) {
      items_.erase(uses_.back());
      uses_.pop_back();
    }
    uses_.push_front(key);
    items_.emplace(key, Item{st.st_mtim, entries, uses_.begin()});
  }
  return 0;
}

uint8_t cp437_upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
  if (c < 0x80) return c;
  int up = cp437_from_unicode(unicode_upper(cp437_glyph(c)));
  return up < 0 ? c : static_cast<uint8_t>(up);
}

std::string cp437_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(cp437_upper(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace dv::platform
