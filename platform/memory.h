// Free memory as the programs see it: the kernel's available memory, with a
// seam so that tests can reach the low-memory paths.
#pragma once
#include <cstdint>
#include <optional>

namespace dv::platform {

class Memory {
 public:
  // Bytes available (MemAvailable), or the value a test has set.
  uint64_t available() const;
  void set_override(std::optional<uint64_t> bytes) { override_ = bytes; }

 private:
  std::optional<uint64_t> override_;
};

}  // namespace dv::platform
