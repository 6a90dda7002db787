// The drive table: letters mounted on volumes and changers of them, DOS
// paths resolved inside a drive's root (never above it, never through a
// symbolic link out of it), component by component through open directories.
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
#include "platform/volume.h"

namespace dv::platform {
namespace {

// Keeps one slot per letter A to Z, each holding a list of volumes and the index of the one in the
// drive. The configure and mount calls fill the slots; volume() picks the disk, and check_ready()
// must succeed before a caller uses that pointer, since an empty drive gives null. locate() does
// the path walk, and open_dir() and resolve() turn its result into an open directory or a host
// path. Failures that look like hardware errors travel as kFail together with crit_error, which is
// why kFail is passed up unchanged.
int letter_index(char letter) {
  auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The paths a changer part stands for: itself, or what its wildcards match,
// sorted by name.
bool expand_part(const std::string& part, std::vector<std::string>& out, std::string& why) {
  // A plain path is not tested for existence here; opening its volume reports a bad one.
  if (!has_wildcard(part)) {
    out.push_back(part);
    return true;
  }
  glob_t g{};
  int rc = glob(part.c_str(), 0, nullptr, &g);
  std::vector<std::string> found;
  // A failed glob and an empty match both leave `found` empty and give the same message.
  if (rc == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) found.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  if (found.empty()) {
    why = part + ": nothing matches";
    return false;
  }
  // glob orders by the locale; this sort makes the disk order plain byte order. Only this part's
  // matches are sorted, so the parts keep the order in which they were written.
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

// A name the logic may create: no wildcards, no control characters.
bool creatable_name(std::string_view name) {
  if (name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Unsigned, so that code page 437 letters from 0x80 up do not count as negative and fail the
    // control character test.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '*' || c == '?';
  });
}

}  // namespace

void Drives::configure(const Environment& env, std::string* errors) {
  // A fresh Mount also drops any read-only mark.
  for (auto& m : mounts_) m = Mount{};
  current_ = 'C';
  char cwd[PATH_MAX];
  // Without a readable working directory C: simply stays unmounted.
  if (getcwd(cwd, sizeof cwd)) mount('C', cwd, nullptr);
  mount('Z', "/", nullptr);

  auto spec = env.get("DVXDRIVES");
  if (!spec) return;
  std::string_view rest = *spec;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front())))
      entry.remove_prefix(1);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back())))
      entry.remove_suffix(1);
    // Empty entries are allowed, so "A=/x;;B=/y;" mounts two drives without an error.
    if (entry.empty()) continue;
    std::string why;
    if (entry.size() < 2 || entry[1] != '=' || letter_index(entry[0]) < 0) {
      why = "\"" + std::string(entry) + "\" is not LETTER=PATH";
    } else {
      char letter = static_cast<char>('A' + letter_index(entry[0]));
      // mount() leaves the slot alone when it fails, so the letter is cleared first: "C=/nowhere"
      // must not leave C: on the working directory.
      unmount(letter);
      if (mount(letter, entry.substr(2), &why)) continue;
    }
    if (errors) *errors += "DVXDRIVES: " + why + "\n";
  }
}

bool Drives::mount(char letter, std::string_view what, std::string* error) {
  int idx = letter_index(letter);
  std::string why;
  // Built aside and moved into the table only when every disk has opened, so a failure keeps the
  // previous mount.
  Mount m;
  if (idx < 0) {
    why = "'" + std::string(1, letter) + "' is not a drive letter";
  } else if (what.empty()) {
    why = std::string(1, static_cast<char>('A' + idx)) + ": no path given";
  } else {
    // The spelling decides, not the number of disks: a wildcard that matches a single image still
    // makes a changer, which can be ejected.
    bool changer = has_wildcard(what) || what.find('|') != std::string_view::npos;
    std::vector<std::string> paths;
    bool ok = true;
    std::string_view rest = what;
    for (;;) {
      size_t bar = rest.find('|');
      std::string part(rest.substr(0, bar));
      // Also catches a bar at either end: "a|" yields "a" and then an empty part, which fails the
      // whole list.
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
      std::shared_ptr<Volume> v = open_volume(paths[i], site_, why);
      if (!v)
        ok = false;
      else
        m.disks.push_back(std::move(v));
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

bool Drives::mount_file_dir(char letter, const std::string& host_file, std::string& name,
                            std::string& error) {
  const size_t slash = host_file.rfind('/');
  // The text must hold a slash with a name after it; "/tmp/" is refused.
  if (slash == std::string::npos || slash + 1 == host_file.size()) {
    error = host_file + ": not a file name";
    return false;
  }
  // A link is the user's own choice: followed to its file, whose directory
  // becomes the drive (a file that does not exist yet keeps its name).
  std::string path = host_file;
  char real[PATH_MAX];
  if (realpath(host_file.c_str(), real)) {
    path = real;
  } else {
    // Saved at once, because the string work and the second realpath below can change errno.
    const int err = errno;
    const std::string dir = slash == 0 ? "/" : host_file.substr(0, slash);
    // Only a missing file is tolerated, and then its directory must resolve. For "/d/new.txt" with
    // /d present, the path becomes the real path of /d plus "new.txt".
    if (err != ENOENT || !realpath(dir.c_str(), real)) {
      // If the file was merely missing, the directory's failure came last and errno holds it;
      // otherwise the file's own error is the reason.
      std::string text = std::strerror(err == ENOENT ? errno : err);
      if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      error = host_file + ": " + text;
      return false;
    }
    path = host_join(real, host_file.substr(slash + 1));
  }
  const size_t cut = path.rfind('/');
  std::string why;
  // The directory itself, never read as a list of disks.
  std::shared_ptr<Volume> v = open_volume(cut == 0 ? "/" : path.substr(0, cut), site_, why);
  if (!v) {
    error = host_file + ": " + (why.empty() ? "not a directory" : why);
    return false;
  }
  mount_volumes(letter, {std::move(v)});
  name = path.substr(cut + 1);
  return true;
}

void Drives::mount_volumes(char letter, std::vector<std::shared_ptr<Volume>> disks) {
  int idx = letter_index(letter);
  if (idx < 0 || disks.empty()) return;
  Mount m;
  // Here the number of disks sets the kind, unlike in mount(): a single volume cannot be ejected.
  m.kind = disks.size() > 1 ? Mount::kChanger : Mount::kDirectory;
  m.disks = std::move(disks);
  mounts_[idx] = std::move(m);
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
  // Lets a reference be returned even for a character that is not a letter.
  static const Mount kNoMount;
  int idx = letter_index(letter);
  return idx < 0 ? kNoMount : mounts_[idx];
}

std::string Drives::current_directory() const { return std::string(1, current_) + ":\\"; }

Volume* Drives::volume(char letter) const {
  const Mount& m = mount_of(letter);
  // An index equal to the list's size means an ejected changer with nothing in it. The pointer
  // returned is still owned by the table, so remounting the letter may end its life.
  if (m.kind == Mount::kNone || m.current >= m.disks.size()) return nullptr;
  return m.disks[m.current].get();
}

std::string Drives::root(char letter) const {
  Volume* v = volume(letter);
  return v ? v->host_root() : std::string();
}

int Drives::check_ready(char letter) {
  if (!mounted(letter)) return kInvalidDrive;
  Volume* v = volume(letter);
  if (!v) {
    crit_error = kCritNotReady;
    return kFail;
  }
  return v->check_ready();
}

bool Drives::write_protected(char letter) const {
  const Mount& m = mount_of(letter);
  if (m.read_only) return true;
  Volume* v = volume(letter);
  return v && v->write_protected();
}

void Drives::set_read_only(char letter, bool read_only) {
  int idx = letter_index(letter);
  // The mark belongs to the slot, not the disk: it outlasts an eject but not a new mount.
  if (idx >= 0) mounts_[idx].read_only = read_only;
}

int Drives::locate(std::string_view dos_path, Location& out, bool for_create) {
  out = Location{};
  char letter = current_;
  std::string_view p = dos_path;
  if (p.size() >= 2 && p[1] == ':') {
    if (letter_index(p[0]) < 0) return kInvalidDrive;
    letter = static_cast<char>('A' + letter_index(p[0]));
    p.remove_prefix(2);
  }
  if (int rc = check_ready(letter)) return rc;
  out.letter = letter;

  std::vector<std::string_view> parts;
  while (!p.empty()) {
    size_t sep = p.find_first_of("\\/");
    std::string_view part = p.substr(0, sep);
    // Dropping empty parts makes "A:DOS", "A:\DOS" and "A:\\DOS\." the same path, always walked
    // from the root.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (sep == std::string_view::npos) break;
    p.remove_prefix(sep + 1);
  }

  // The directories walked so far, the root first; ".." pops one, so the
  // walk never climbs above the root.
  std::vector<DirRef> walked(1);
  if (int rc = volume(letter)->open_root(walked[0])) return rc;
  // The last component that is a name, not "..".
  size_t last_name = parts.size();
  while (last_name > 0 && parts[last_name - 1] == "..") --last_name;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part == "..") {
      if (walked.size() > 1) walked.pop_back();
      continue;
    }
    // True only when the final part is a name. In "X\Y" that is Y; in "X\Y\.." last_name is 2 of 3
    // parts, so Y is opened like any directory in the middle before ".." leaves it.
    const bool last = i + 1 == last_name && last_name == parts.size();
    VolumeDir& dir = *walked.back();
    DirEntry e;
    bool found = false;
    if (int rc = dir.lookup(part, e, found)) return rc == kFail ? kFail : kPathNotFound;
    if (!found) {
      if (!last) return kPathNotFound;
      if (!for_create) return kFileNotFound;
      if (!creatable_name(part)) return kAccessDenied;
      out.dir = walked.back();
      // The empty id marks a name not on the disk yet, and `found` stays false; nothing is created
      // here.
      out.entry = DirEntry{std::string(part), std::string()};
      return kOk;
    }
    if (dir.leads_off(e)) {
      // Dangling or pointing out of the drive: never followed.
      if (!last) return kPathNotFound;
      // The link occupies the name, so a create is refused, while an open sees no such file.
      return for_create ? kAccessDenied : kFileNotFound;
    }
    if (last) {
      out.dir = walked.back();
      out.entry = std::move(e);
      out.found = true;
      return kOk;
    }
    DirRef child;
    if (int rc = dir.open_dir(e, child)) return rc == kFail ? kFail : kPathNotFound;
    walked.push_back(std::move(child));
  }
  // The path names a directory reached by "..", or the root.
  out.self = walked.back();
  // Only the root is left on the stack, as for "\" or "DOS\..".
  out.is_root = walked.size() == 1;
  out.found = true;
  return kOk;
}

int Drives::open_dir(std::string_view dos_dir, DirRef& out, bool* at_root) {
  // Every component is a directory: the path is its own last component.
  Location loc;
  std::string path(dos_dir);
  // The limits keep "A:\" and "\" whole.
  while (path.size() > (path.size() >= 2 && path[1] == ':' ? 3u : 1u) &&
         (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  int rc = locate(path, loc);
  // A missing last component is a missing directory here, so callers see one code for it.
  if (rc == kFileNotFound) rc = kPathNotFound;
  if (rc != kOk) return rc;
  if (at_root) *at_root = loc.is_root;
  if (loc.self) {
    out = loc.self;
    return kOk;
  }
  return loc.dir->open_dir(loc.entry, out);
}

int Drives::resolve(std::string_view dos_path, std::string& host, bool for_create) {
  Location loc;
  int rc = locate(dos_path, loc, for_create);
  if (rc != kOk) return rc;
  // An entry without an id is a new name, so its code page 437 text is converted to UTF-8 instead.
  if (loc.self)
    host = loc.self->host_path();
  else
    host = host_join(loc.dir->host_path(),
                     loc.entry.id.empty() ? cp437_to_utf8(loc.entry.name) : loc.entry.id);
  return kOk;
}

DiskFree Drives::disk_free(int drive) {
  DiskFree none;
  none.sectors_per_cluster = 0xFFFF;
  char letter = drive == 0 ? current_ : static_cast<char>('A' + drive - 1);
  // The range is tested before the letter is used; drive 27 would give the character after 'Z'.
  if (drive < 0 || drive > 26 || check_ready(letter) != kOk) return none;
  DiskFree out;
  if (volume(letter)->disk_free(out) != kOk) return none;
  return out;
}

int Drives::read_volume_label(char letter, VolumeLabel& label) {
  // Cleared first, so a failed call does not leave an earlier disk's label behind.
  label = VolumeLabel{};
  if (int rc = check_ready(letter)) return rc;
  return volume(letter)->read_label(label);
}

int Drives::write_volume_label(char letter, std::string_view name, uint16_t date, uint16_t time) {
  // Readiness comes before write protection, so an empty drive reports not ready even when marked
  // read-only.
  if (int rc = check_ready(letter)) return rc;
  if (write_protected(letter)) {
    crit_error = kCritWriteProtect;
    return kAccessDenied;
  }
  return volume(letter)->write_label(name, date, time);
}

void Drives::eject(char letter) {
  int idx = letter_index(letter);
  if (idx < 0) return;
  Mount& m = mounts_[idx];
  // With three disks the index goes 0, 1, 2, 3 and stays at 3, the empty drive; it never wraps to
  // the first disk.
  if (m.kind == Mount::kChanger && m.current < m.disks.size()) ++m.current;
}

}  // namespace dv::platform
