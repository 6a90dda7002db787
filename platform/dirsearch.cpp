// Find-first/find-next over one host directory. The whole directory is read
// at find_first (names, short names, attributes, dates), so a search gives a
// stable answer even while the directory changes under it.
#include "platform/dirsearch.h"

#include <cctype>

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

FindData entry_of(const std::string& name, const EntryInfo& info, const DirRef& dir, const DirEntry& e) {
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
  auto& st = *data.state;
  if (st.next >= st.items.size()) return kNoMoreFiles;
  auto keep = data.state;
  data = st.items[st.next++];
  data.state = std::move(keep);
  return kOk;
}

}  // namespace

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
  if (!dir && loc.dir->open_dir(loc.entry, dir) != kOk) return drives.crit_error ? kFail : kPathNotFound;
  return find_first_in(drives, dir, loc.is_root, name_part, attr, out);
}

int find_first_in(Drives& drives, const DirRef& dir, bool at_root, std::string_view name_part, uint8_t attr,
                  FindData& out, bool dos_bits) {
  auto state = std::make_shared<FindData::State>();
  const std::string want = fcb_form(name_part);
  if (!name_part.empty() && (attr & kAttrDirectory) && !at_root) {
    // "." and ".." as DOS gives them: directories, dated like the
    // directory itself (its parent is not open here).
    EntryInfo self;
    if (dir->stat_self(self) == kOk) {
      self.attr = kAttrDirectory;
      for (const char* dot : {".", ".."})
        if (fcb_match(want, fcb_form(dot))) state->items.push_back(entry_of(dot, self, nullptr, DirEntry{}));
    }
  }

  std::shared_ptr<const std::vector<DirEntry>> entries;
  int rc = dir->entries(entries);
  // A directory the host refuses to list is an empty one.
  if (rc != kOk && rc != kAccessDenied) {
    if (!drives.crit_error) drives.crit_error = kCritGeneralFailure;
    return kFail;
  }
  for (const auto& e : *entries) {
    if (name_part.empty() || !fcb_match(want, fcb_form(e.name))) continue;
    if (at_root && e.id == kLabelFile) continue;
    EntryInfo info;
    rc = dos_bits ? dir->stat(e, info) : dir->stat_quick(e, info);
    if (rc == kFail) return kFail;
    if (rc != kOk) continue;  // gone since the listing
    if (info.type == EntryInfo::kOther) continue;
    if (selected(info.attr, attr)) state->items.push_back(entry_of(e.name, info, dir, e));
  }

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
