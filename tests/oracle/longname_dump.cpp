// Prints every entry of a disk image as its full path of long names (the
// 8.3 name where an entry has none), one per line, a directory with a
// trailing "/": what the long-name oracle compares with other tools'
// listings of the same image.
// Usage: longname_dump IMAGE
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace {

void walk(dv::platform::Drives& drives, const dv::platform::DirRef& dir, bool at_root,
          const std::string& path, int depth) {
  using namespace dv::platform;
  if (depth > 32) return;
  FindData fd;
  const uint8_t attr = kAttrDirectory | kAttrHidden | kAttrSystem;
  for (int rc = find_first_in(drives, dir, at_root, "*.*", attr, fd, true, true); rc == kOk;
       rc = find_next(drives, fd)) {
    if (fd.name == "." || fd.name == "..") continue;
    const std::string name = fd.long_name.empty() ? cp437_to_utf8(fd.name) : fd.long_name;
    const bool is_dir = (fd.attr & kAttrDirectory) != 0;
    std::printf("%s%s%s\n", path.c_str(), name.c_str(), is_dir ? "/" : "");
    if (!is_dir) continue;
    DirRef sub;
    if (open_found_dir(fd, sub) == kOk) walk(drives, sub, false, path + name + "/", depth + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  dv::test::Harness h;
  auto& drives = h.os.drives;
  if (!drives.mount('A', argv[1])) return 2;
  dv::platform::DirRef root;
  bool at_root = false;
  if (drives.open_dir("A:\\", root, &at_root) != dv::platform::kOk) return 1;
  walk(drives, root, at_root, "/", 0);
  return drives.crit_error ? 1 : 0;
}
