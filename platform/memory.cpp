// Reads MemAvailable from /proc/meminfo.
#include "platform/memory.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace dv::platform {
namespace {

constexpr int64_t kKeepNs = 100'000'000;
constexpr uint64_t kUnknown = 64ull << 20;  // when /proc is not there

// Counts steadily even when the system clock is set, so the age of the cached value stays right.
int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

uint64_t read_meminfo() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return kUnknown;
  char line[256];
  unsigned long long kb = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "MemAvailable:", 13) == 0) {
      // sscanf skips the padding before the number; the value is in units of 1024 bytes, so 2048
      // becomes 2097152.
      found = std::sscanf(line + 13, "%llu", &kb) == 1;
      break;
    }
  }
  std::fclose(f);
  return found ? kb * 1024ull : kUnknown;
}

}  // namespace

// An override bypasses both cache and /proc. Otherwise a reading is reused for 100 ms, the
// fallback value included; a negative timestamp means nothing has been read yet.
uint64_t Memory::available() const {
  if (override_) return *override_;
  int64_t now = monotonic_ns();
  if (cached_at_ns_ < 0 || now - cached_at_ns_ > kKeepNs) {
    cached_ = read_meminfo();
    cached_at_ns_ = now;
  }
  return cached_;
}

}  // namespace dv::platform
