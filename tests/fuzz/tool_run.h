// One run of a companion program over fuzzer bytes as IN.DIR on drive C:,
// beside a small valid database GOOD.DIR; checks afterwards that no
// temporary output file stayed behind.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "tests/support/harness.h"

namespace dv::test {

struct ToolRun {
  ToolRun(const uint8_t* data, size_t size) : drive(h.mount_temp('C')) {
    h.os.env.set("DVXDISP", "D");
    drive.write("DIRVAULT.CNF", config_file_with());
    drive.write("IN.DIR", std::string(reinterpret_cast<const char*>(data), size));
    std::string good = "DIRVAULT\n5.22\n";
    good += std::string("\x01\x00\x02\x00\x02\x00", 6);
    good += std::string("DISK       ") + std::string(15, '\x01');
    good += std::string("\x00\x00", 2) + "Root\n" + std::string("\x00\x00", 2) + "\\SUB\n";
    good += std::string("A\0\0\0\0\0\0\0\0TXT\0", 13) + std::string(12, '\0') + "  ";
    good += std::string("B\0\0\0\0\0\0\0\0TXT\0", 13) + std::string(8, '\0') + std::string("\x00\x80\x00\x00", 4) +
            "Cm\n ";
    drive.write("GOOD.DIR", good);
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
    for (auto& e : std::filesystem::directory_iterator(drive.path()))
      if (e.path().filename().string().rfind("DVTOOL.", 0) == 0) std::abort();
  }

  Harness h;
  TempDir& drive;
};

}  // namespace dv::test
