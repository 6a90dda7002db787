// Free memory as the programs see it: the kernel's available memory, with a
// seam so that tests can reach the low-memory paths.
#pragma once
#include <cstdint>
#include <optional>

namespace dv::platform {

class Memory {
 public:
  // Bytes available (MemAvailable), or the value a test has set. The host's
  // answer is kept for a tenth of a second: indexing asks after every entry.
  uint64_t available() const;
  void set_override(std::optional<uint64_t> bytes) { override_ = bytes; }

 private:
  std::optional<uint64_t> override_;
  mutable uint64_t cached_ = 0;
  mutable int64_t cached_at_ns_ = -1;
};

}  // namespace dv::platform
