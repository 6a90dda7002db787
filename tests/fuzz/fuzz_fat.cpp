// Fuzz target: arbitrary bytes as a FAT floppy or a partitioned hard-disk
// image (partition 0: whatever the image holds; the first byte's low bits
// pick a partition of the MBR otherwise).
#include "tests/fuzz/image_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::fuzz::fuzz_image(data, size, 0);
  if (size > 0) dv::fuzz::fuzz_image(data, size, 1 + (data[size - 1] & 3));
  return 0;
}
