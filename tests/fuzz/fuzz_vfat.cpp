// Fuzz target: arbitrary bytes as a FAT image whose VFAT long names are read.
#include "tests/fuzz/image_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::fuzz::fuzz_long_names(data, size);
  return 0;
}
