// Fuzz target: arbitrary bytes read as the extended edition's companion
// settings file. Reading never crashes; whole bytes give settings that the
// writer writes and the reader reads back alike, and damaged ones leave
// every setting at its default.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/extended_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dv::ExtendedSettings got;
  const std::string error = dv::read_companion(bytes, got);
  if (!error.empty()) {
    if (!(got == dv::ExtendedSettings{})) std::abort();
    return 0;
  }
  if (got.read_bound > dv::kMaxExtBytes) std::abort();
  dv::ExtendedSettings again;
  if (!dv::read_companion(dv::companion_bytes(got), again).empty() || !(again == got)) std::abort();
  return 0;
}
