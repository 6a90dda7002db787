// A harness that runs one companion program in-process with a mounted C:
// drive holding the default configuration file.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dbbytes.h"
#include "tests/support/harness.h"

namespace dv::test {

// Runs a companion program on drive C: (a temporary directory holding the
// default configuration file) with the DOS screen method, so that all it
// shows lands in dev.out.
class ToolTest : public ::testing::Test {
 protected:
  ToolTest() : drive(h.mount_temp('C')) {
    h.os.env.set("DVXDISP", "D");
    drive.write("DIRVAULT.CNF", config_file_with());
  }
  // The exit status (a program end inside is caught too).
  template <typename Run>
  int run(Run fn, std::vector<std::string> args) {
    try {
      return fn(*h.ctx, args);
    } catch (const ProgramExit& e) {
      return e.status;
    }
  }
  bool shown(std::string_view text) const { return h.dev.out.find(text) != std::string::npos; }
  bool exists(const std::string& rel) const { return std::filesystem::exists(drive.path() / rel); }
  // Names in the drive's root (no temporary file may stay behind).
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(drive.path()))
      v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }

  Harness h;
  TempDir& drive;
};

}  // namespace dv::test
