// Fuzz target for DOS path resolution against a fixed tree. The input is a
// DVXDRIVES text and a typed path, split at the first NUL (or newline).
// Drives are mounted from the text (entries name directories of the fixed
// tree: no "/" or ".." in it), then the path is resolved, for reading and
// for creating. A path that resolves lies inside its drive's root, also
// after every link is followed: nothing leads out of a drive.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/env.h"

namespace fs = std::filesystem;

namespace {

// The tree: the drive directory with long, short, odd and non-ASCII names,
// links inside, out of it and dangling; a sibling that no path may reach.
struct Tree {
  Tree() {
    std::string tmpl = (fs::temp_directory_path() / "dvfuzz-path-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    const fs::path d = root / "drive";
    for (const char* dir : {"drive/SUB/DEEPER", "drive/Long Directory Name",
                            "drive/\xC3\xBC"
                            "ber",
                            "outside/inner", "other"})
      fs::create_directories(root / dir);
    for (const char* file :
         {"drive/README.TXT", "drive/Long File Name.text", "drive/SUB/DEEPER/X.BIN",
          "drive/a;b=c.d", "drive/.hidden", "outside/secret.txt", "other/O.TXT"})
      std::ofstream(root / file) << "x";
    fs::create_directory_symlink("../outside", d / "leave");
    fs::create_directory_symlink("SUB", d / "inside");
    fs::create_symlink("../outside/secret.txt", d / "secret.lnk");
    fs::create_symlink("nowhere", d / "dangling");
    fs::create_directory_symlink("/", d / "rootlink");
    char buf[PATH_MAX];
    if (!realpath(root.c_str(), buf)) std::abort();
    real_root = buf;
  }
  fs::path root;
  std::string real_root;
};

bool beneath(const std::string& path, const std::string& top) {
  return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                         (top.back() == '/' || path[top.size()] == '/'));
}

// The real path of `host`, or of its longest part that exists.
std::string real_existing(std::string host) {
  char buf[PATH_MAX];
  for (;;) {
    if (realpath(host.c_str(), buf)) return buf;
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    host.resize(slash);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree* tree = new Tree;
  std::string in(reinterpret_cast<const char*>(data), size);
  size_t cut = in.find_first_of(std::string("\0\n", 2));
  std::string mounts = in.substr(0, cut);
  std::string path = cut == std::string::npos ? "" : in.substr(cut + 1);
  if (mounts.find('/') != std::string::npos || mounts.find("..") != std::string::npos) return 0;
  if (mounts.size() > 512 || path.size() > 4096) return 0;

  // The mounts name directories of the tree; libFuzzer's own paths may be
  // relative, so the working directory is the tree only for this run.
  const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || chdir(tree->root.c_str()) != 0) std::abort();
  struct Back {
    int fd;
    ~Back() {
      if (fchdir(fd) != 0) std::abort();
      close(fd);
    }
  } restore{back};

  dv::platform::Environment env;
  // C: and Z: are always the drive directory, never the whole host.
  env.isolate({{"DVXDRIVES", mounts + ";C=drive;Z=drive"}});
  dv::platform::Drives drives;
  std::string errors;
  drives.configure(env, &errors);
  for (bool create : {false, true}) {
    std::string host;
    if (drives.resolve(path, host, create) != dv::platform::kOk) continue;
    char letter = path.size() >= 2 && path[1] == ':'
                      ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))
                      : drives.current_drive();
    const std::string top = drives.root(letter);
    if (top.empty() || !beneath(host, top)) std::abort();
    char buf[PATH_MAX];
    if (!realpath(top.c_str(), buf)) continue;
    const std::string real_top = buf;
    if (!beneath(real_existing(host), real_top)) std::abort();
    if (!beneath(real_top, tree->real_root)) std::abort();
  }
  return 0;
}
