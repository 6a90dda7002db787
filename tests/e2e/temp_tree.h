// A temporary directory tree for end-to-end tests (a disk to mount, a
// home to start in), removed with everything in it at the end.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace dv::e2e {

struct TempTree {
  explicit TempTree(const std::string& tag = "tree") {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / ("dve2e-" + tag + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempTree() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  void write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories((std::filesystem::path(path) / rel).parent_path());
    std::ofstream(std::filesystem::path(path) / rel, std::ios::binary) << bytes;
  }
  std::string path;
};

}  // namespace dv::e2e
