// Driver of the companion programs' benchmark: makes two large databases
// (1,000,000 files each, BIGVAULT) and runs one program over them in this
// process, through the same harness as the tests (keys from standard input
// for the splitter), so that the banner's hold and the terminal stay out of
// the figures.
//   tools_bench make DIR [files]
//   tools_bench merge DIR | stamp DIR | split DIR   (keys on standard input)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/harness.h"
#include "tests/tools/dbbytes.h"
#include "tools/dvmerge/dvmerge.h"
#include "tools/dvxsplit/dvxsplit.h"
#include "tools/idstamp/idstamp.h"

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
  for (uint32_t d = 0; d < kDisks; ++d) b.disk(prefix + std::to_string(d), per_disk, kSubdirsPerDisk, d * 977);
  b.subdir(0, "Root");
  for (uint32_t d = 0; d < kDisks; ++d)
    for (uint32_t s = 0; s < kSubdirsPerDisk; ++s) b.subdir(d, "\\DIR" + std::to_string(s) + "\\SUBDIRECTORY");
  uint32_t index = 0;
  for (uint32_t d = 0; d < kDisks; ++d) {
    for (uint32_t i = 0; i < per_disk; ++i, ++index) {
      uint32_t dir = i % (kSubdirsPerDisk + 1) == 0 ? 0 : 1 + d * kSubdirsPerDisk + i * kSubdirsPerDisk / per_disk;
      std::optional<std::string> comment, category;
      if (i % 10 == 3) comment = "A comment of some length for file " + std::to_string(i);
      if (i % 7 == 2) category = "CATEGORY";
      int k = i % 50;
      if (k == 48 || k == 49)
        b.file("MEMBER" + std::to_string(k), "TXT", d, index - (k - 47), true, comment, category);
      else
        b.file("FILE" + std::to_string(i % 10000), k == 47 ? "ZIP" : "TXT", d, dir, false, comment, category);
      if (b.bytes.size() > (1 << 20)) {
        out << b.bytes;
        b.bytes.clear();
      }
    }
  }
  out << b.bytes;
}

template <typename Run>
int run(const std::string& dir, Run fn, std::vector<std::string> args, const std::string& keys) {
  dv::test::Harness h;
  h.os.drives.mount('C', dir);
  h.os.env.set("DVXDISP", "D");
  for (char c : keys) h.dev.input.push_back(static_cast<unsigned char>(c));
  for (int i = 0; i < 8; ++i) h.dev.input.push_back(13);
  int status = 1;
  try {
    status = fn(*h.ctx, args);
  } catch (const dv::test::ProgramExit& e) {
    status = e.status;
  }
  if (status != 0) std::cerr << h.dev.out << "\nstatus " << status << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tools_bench make|merge|stamp|split DIR [files]\n";
    return 2;
  }
  const std::string what = argv[1], dir = argv[2];
  if (what == "make") {
    uint32_t files = argc > 3 ? static_cast<uint32_t>(std::atol(argv[3])) : 1000000;
    make(dir + "/A.DIR", "ALPHA", files);
    make(dir + "/B.DIR", "BRAVO", files);
    std::ofstream(dir + "/DIRVAULT.CNF", std::ios::binary) << dv::test::config_file_with();
    return 0;
  }
  std::string keys((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (what == "merge") return run(dir, dv::dvmerge_run, {"*", "A.DIR", "B.DIR", "OUT.DIR", "-", "-"}, "Y");
  if (what == "stamp") return run(dir, dv::idstamp_run, {"*", "A.DIR"}, "\rY");
  if (what == "split") return run(dir, dv::dvxsplit_run, {"*", "A.DIR"}, keys);
  return 2;
}
