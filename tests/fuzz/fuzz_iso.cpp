// Fuzz target: arbitrary bytes as an ISO 9660 CD-ROM image.
#include "tests/fuzz/image_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::fuzz::fuzz_image(data, size, 0);
  return 0;
}
