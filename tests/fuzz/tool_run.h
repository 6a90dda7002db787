// One run of a companion program over fuzzer bytes as IN.DIR on drive C:,
// beside a small valid database GOOD.DIR; checks afterwards that no
// temporary output file stayed behind. The drive's directory, the
// configuration file and GOOD.DIR are made once (in memory where the host
// offers it), and each run clears what the last one wrote: the runs spend
// their time in the program, not in making directories.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "tests/support/harness.h"

namespace dv::test {

inline std::string good_database() {
  std::string good = "DIRVAULT\n5.22\n";
  good += std::string("\x01\x00\x02\x00\x02\x00", 6);
  good += std::string("DISK       ") + std::string(15, '\x01');
  good += std::string("\x00\x00", 2) + "Root\n" + std::string("\x00\x00", 2) + "\\SUB\n";
  good += std::string("A\0\0\0\0\0\0\0\0TXT\0", 13) + std::string(12, '\0') + "  ";
  good += std::string("B\0\0\0\0\0\0\0\0TXT\0", 13) + std::string(8, '\0') +
          std::string("\x00\x80\x00\x00", 4) + "Cm\n ";
  return good;
}

// The one directory of every run, with the files that do not change;
// removed when the fuzzer ends.
inline TempDir& tool_drive() {
  static const bool in_memory = [] {
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    return true;
  }();
  static TempDir dir;
  static const bool filled = [] {
    dir.write("DIRVAULT.CNF", config_file_with());
    dir.write("GOOD.DIR", good_database());
    return true;
  }();
  (void)in_memory;
  (void)filled;
  return dir;
}

struct ToolRun {
  ToolRun(const uint8_t* data, size_t size) : drive(tool_drive()) {
    h.os.env.set("DVXDISP", "D");
    drive.write("IN.DIR", std::string(reinterpret_cast<const char*>(data), size));
    h.os.drives.mount('C', drive.path().string());
  }
  // Every message that waits gets a key.
  void answer() {
    for (int i = 0; i < 16; ++i) h.dev.keys({13});
  }
  template <typename Run>
  void run(Run fn, std::vector<std::string> args) {
    try {
      fn(*h.ctx, args);
    } catch (const ProgramExit&) {
    }
    std::vector<std::filesystem::path> made;
    for (auto& e : std::filesystem::directory_iterator(drive.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("DVTOOL.", 0) == 0) std::abort();
      if (name != "DIRVAULT.CNF" && name != "GOOD.DIR" && name != "IN.DIR")
        made.push_back(e.path());
    }
    for (const auto& p : made) std::filesystem::remove_all(p);
  }

  Harness h;
  TempDir& drive;
};

}  // namespace dv::test
