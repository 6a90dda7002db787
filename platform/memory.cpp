// Reads MemAvailable from /proc/meminfo.
#include "platform/memory.h"

#include <cstdio>
#include <cstring>

namespace dv::platform {

uint64_t Memory::available() const {
  if (override_) return *override_;
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 64u << 20;
  char line[256];
  unsigned long long kb = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "MemAvailable:", 13) == 0) {
      found = std::sscanf(line + 13, "%llu", &kb) == 1;
      break;
    }
  }
  std::fclose(f);
  return found ? kb * 1024ull : (64u << 20);
}

}  // namespace dv::platform
