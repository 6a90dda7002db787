// Shared by the fuzz targets that read one file as the extended edition's
// rows do: the first byte chooses the kind (its name on the disk), the rest
// is the file, catalogued alone on drive A.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "extract/extract.h"
#include "tests/support/harness.h"

namespace dv::fuzz {

struct Kind {
  const char* name;
  const char* long_name;
};

struct ExtendedFixture {
  explicit ExtendedFixture(int files) : drive(&h.mount_temp('A')) {
    dv::test::make_tables(*h.ctx, files, 4, 2);
    opts.extended = true;
  }

  // Writes the input as the file of the kind its first byte chooses and
  // empties the catalogue and the screen for it; `size` is at least 1.
  template <size_t N>
  const Kind& take(const Kind (&kinds)[N], const uint8_t* data, size_t size) {
    const Kind& kind = kinds[data[0] % N];
    drive->write(kind.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    h.ctx->cat.file_count = 0;
    h.dev.out.clear();
    return kind;
  }

  dv::test::Harness h;
  dv::test::TempDir* drive;
  dv::ExtractOptions opts;
};

}  // namespace dv::fuzz
