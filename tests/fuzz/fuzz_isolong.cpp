// Fuzz target: arbitrary bytes as a CD-ROM image whose long names are read:
// Rock Ridge names with their continuation areas, or the Joliet tree. The
// bytes start at sector 16 (the volume descriptors): the 32 KB before them
// are never read, and leaving them out keeps the seeds within the length
// the fuzzer mutates.
#include "tests/fuzz/image_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(16 * 2048, 0);
  image.insert(image.end(), data, data + size);
  dv::fuzz::fuzz_long_names(image.data(), image.size());
  return 0;
}
