// Find-first/find-next over one directory of a volume. The names (and their
// short names) are taken at find_first, so a search gives a stable list
// even while the directory changes under it; each entry's attributes are
// read when the search reaches it.
#include "platform/dirsearch.h"

#include <cctype>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/hostfs.h"

namespace dv::platform {

// A search in progress: "." and ".." first, then the listing taken at
// find_first, each entry looked at only when the search reaches it (a long
// directory answers its first entry at once, and a walk that stops early
// pays for no more).
struct FindData::State {
  std::vector<FindData> dots;  // without their own state
  size_t next_dot = 0;
  DirRef dir;
  std::shared_ptr<const std::vector<DirEntry>> entries;
  size_t next = 0;
  std::string want;  // the pattern in directory-entry form
  uint8_t attr = 0;
  bool at_root = false;
  bool dos_bits = true;
  bool long_names = false;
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

FindData entry_of(const std::string& name, const EntryInfo& info, const DirRef& dir,
                  const DirEntry& e) {
  FindData d;
  d.name = name;
  d.attr = info.attr;
  d.date = info.date;
  d.time = info.time;
  d.size = info.size;
  d.dir = dir;
  d.entry = e;
  return d;
}

// DOS gives normal files always, hidden, system and directory entries only
// when the search asks for them.
bool selected(uint8_t entry_attr, uint8_t search_attr) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entry_attr & kSpecial & ~search_attr) == 0;
}

int give_next(FindData& data) {
  auto keep = data.state;
  FindData::State& st = *keep;
  if (st.next_dot < st.dots.size()) {
    data = st.dots[st.next_dot++];
    data.state = std::move(keep);
    return kOk;
  }
  while (st.next < st.entries->size()) {
    const DirEntry& e = (*st.entries)[st.next++];
    if (!fcb_match(st.want, fcb_form(e.name))) continue;
    if (st.at_root && e.id == kLabelFile) continue;
    EntryInfo info;
    int rc = st.dos_bits ? st.dir->stat(e, info) : st.dir->stat_quick(e, info);
    if (rc == kFail) return kFail;
    if (rc != kOk) continue;  // gone since the listing
    if (info.type == EntryInfo::kOther || !selected(info.attr, st.attr)) continue;
    data = entry_of(e.name, info, st.dir, e);
    if (st.long_names) data.long_name = st.dir->long_name(e);
    data.state = std::move(keep);
    return kOk;
  }
  if (st.dir && st.dir->after_entries() != kOk) return kFail;
  return kNoMoreFiles;
}

}  // namespace

bool parse_dos_attrib(std::string_view text, uint8_t& bits) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  // Only the low byte's bits matter, so the number can be any length.
  unsigned value = 0;
  size_t i = 2;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    value = ((value << 4) | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFF;
  }
  if (i == 2) return false;
  bits = static_cast<uint8_t>(value & (kAttrHidden | kAttrSystem | kAttrArchive));
  return true;
}

int find_first(Drives& drives, std::string_view pattern, uint8_t attr, FindData& out) {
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
  Location loc;
  int rc = drives.locate(dir_part, loc);
  if (rc == kFileNotFound) rc = kPathNotFound;
  if (rc != kOk) return rc;
  DirRef dir = loc.self;
  if (!dir && loc.dir->open_dir(loc.entry, dir) != kOk)
    return drives.crit_error ? kFail : kPathNotFound;
  return find_first_in(drives, dir, loc.is_root, name_part, attr, out);
}

int find_first_in(Drives& drives, const DirRef& dir, bool at_root, std::string_view name_part,
                  uint8_t attr, FindData& out, bool dos_bits, bool long_names) {
  auto state = std::make_shared<FindData::State>();
  state->want = fcb_form(name_part);
  state->attr = attr;
  state->at_root = at_root;
  state->dos_bits = dos_bits;
  state->long_names = long_names;
  state->dir = dir;
  if (!name_part.empty() && (attr & kAttrDirectory) && !at_root) {
    // "." and ".." as DOS gives them: directories, dated like the
    // directory itself (its parent is not open here).
    EntryInfo self;
    if (dir->stat_self(self) == kOk) {
      self.attr = kAttrDirectory;
      for (const char* dot : {".", ".."})
        if (fcb_match(state->want, fcb_form(dot)))
          state->dots.push_back(entry_of(dot, self, nullptr, DirEntry{}));
    }
  }
  int rc = dir->entries(state->entries);
  // A directory the host refuses to list is an empty one.
  if (rc != kOk && rc != kAccessDenied) {
    if (!drives.crit_error) drives.crit_error = kCritGeneralFailure;
    return kFail;
  }
  if (name_part.empty() || !state->entries)
    state->entries = std::make_shared<const std::vector<DirEntry>>();
  out.state = std::move(state);
  return give_next(out);
}

int find_next(Drives&, FindData& data) {
  if (!data.state) return kNoMoreFiles;
  return give_next(data);
}

int open_found_dir(const FindData& found, DirRef& out) {
  if (!found.dir) return kPathNotFound;
  return found.dir->open_dir(found.entry, out);
}

std::string FindData::host_path() const {
  if (!dir) return {};
  return host_join(dir->host_path(), entry.id);
}

}  // namespace dv::platform
