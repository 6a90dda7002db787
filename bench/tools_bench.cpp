// The inputs of the companion programs' benchmark: two large databases
// (1,000,000 files each by default, BIGVAULT) and a configuration; the
// shipped programs are timed over them by bench/tools_bench.sh.
//   tools_bench make DIR [files]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/dbbytes.h"
#include "tests/support/harness.h"

namespace {

constexpr uint32_t kDisks = 100, kSubdirsPerDisk = 10;

// Disks of files in the root and in ten subdirectories, without .ID
// entries; every tenth file has a comment, every seventh a category, every
// fiftieth is an archive followed by two members.
void make(const std::string& path, const std::string& prefix, uint32_t files) {
  std::ofstream out(path, std::ios::binary);
  dv::test::DbBytes b(true);
  const uint32_t per_disk = files / kDisks;
  b.header(kDisks, 1 + kDisks * kSubdirsPerDisk, per_disk * kDisks);
  for (uint32_t d = 0; d < kDisks; ++d)
    b.disk(prefix + std::to_string(d), per_disk, kSubdirsPerDisk, d * 977);
  b.subdir(0, "Root");
  for (uint32_t d = 0; d < kDisks; ++d)
    for (uint32_t s = 0; s < kSubdirsPerDisk; ++s)
      b.subdir(d, "\\DIR" + std::to_string(s) + "\\SUBDIRECTORY");
  uint32_t index = 0;
  for (uint32_t d = 0; d < kDisks; ++d) {
    for (uint32_t i = 0; i < per_disk; ++i, ++index) {
      uint32_t dir = i % (kSubdirsPerDisk + 1) == 0
                         ? 0
                         : 1 + d * kSubdirsPerDisk + i * kSubdirsPerDisk / per_disk;
      std::optional<std::string> comment, category;
      if (i % 10 == 3) comment = "A comment of some length for file " + std::to_string(i);
      if (i % 7 == 2) category = "CATEGORY";
      int k = i % 50;
      if (k == 48 || k == 49)
        b.file("MEMBER" + std::to_string(k), "TXT", d, index - (k - 47), true, comment, category);
      else
        b.file("FILE" + std::to_string(i % 10000), k == 47 ? "ZIP" : "TXT", d, dir, false, comment,
               category);
      if (b.bytes.size() > (1 << 20)) {
        out << b.bytes;
        b.bytes.clear();
      }
    }
  }
  out << b.bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || std::string(argv[1]) != "make") {
    std::cerr << "usage: tools_bench make DIR [files]\n";
    return 2;
  }
  const std::string dir = argv[2];
  const uint32_t files = argc > 3 ? static_cast<uint32_t>(std::atol(argv[3])) : 1000000;
  make(dir + "/A.DIR", "ALPHA", files);
  make(dir + "/B.DIR", "BRAVO", files);
  std::ofstream(dir + "/DIRVAULT.CNF", std::ios::binary) << dv::test::config_file_with();
  return 0;
}
