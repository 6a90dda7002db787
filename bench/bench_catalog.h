// The benchmarks' catalogue: as many files as the file table holds (the
// size is each script's parameter), on 100 disks in 5 subdirectories
// each, with comments and categories, names that do not come in disk
// order, and a spread of sizes up to 4 GB.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/catalog.h"
#include "core/context.h"

namespace dv::bench {

inline void fill_catalog(Context& ctx) {
  Catalog& c = ctx.cat;
  const int disks = 100, subdirs_per_disk = 5;
  static const char* const kExts[] = {"TXT", "DOC", "EXE", "ZIP", "C"};
  int s = 1;
  for (int d = 0; d < disks; ++d) {
    // Disk names out of catalogue order, so the first key has work to do.
    set_disk_name(c.disks[d], "VOL" + std::to_string((d * 37) % disks));
    c.disks[d].bytes_total = 1457664;
    c.disks[d].date_indexed = 0x18BD;
    for (int k = 0; k < subdirs_per_disk; ++k, ++s)
      c.subdirs[s] = {"\\DIR" + std::to_string(k) + "\\SUB", static_cast<uint32_t>(d)};
  }
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < c.max_files; ++i) {
    FileEntry& e = c.files[i];
    const int d = i * disks / c.max_files;
    std::snprintf(e.name, sizeof e.name, "F%05u", static_cast<unsigned>(next() >> 8) % 60000u);
    std::snprintf(e.ext, sizeof e.ext, "%s", kExts[i % 5]);
    e.size = next() >> (i % 3 == 0 ? 0 : 12);
    e.date = static_cast<uint16_t>(0x1000 + (next() >> 20) % 0x3000);
    e.time = static_cast<uint16_t>(next() >> 16);
    e.set_disk(static_cast<uint32_t>(d));
    e.dir = static_cast<uint32_t>(1 + d * subdirs_per_disk + i % subdirs_per_disk);
    if (i % 10 != 0) e.comment = "Comment of file " + std::to_string(i) + std::string(40, '.');
    e.category = "CATEGORY" + std::to_string(i % 10);
    ++c.disks[d].file_count;
  }
  c.disk_count = disks;
  c.subdir_count = static_cast<uint16_t>(s);
  c.file_count = c.max_files;
}

// The size limits of a catalogue of `files` files (by default the largest
// file table), 600 subdirectories and 300 disks.
inline void set_full_limits(Settings& s, int files = kMaxTable) {
  s.limit_files = files;
  s.limit_subdirs = 600;
  s.limit_disks = 300;
}

// Tables of those limits, filled by fill_catalog; 2 when they cannot be had.
inline int make_full_catalog(Context& ctx, int files = kMaxTable) {
  set_full_limits(ctx.set, files);
  if (apply_size_limits(ctx, 5) != 0) return 2;
  fill_catalog(ctx);
  return 0;
}

}  // namespace dv::bench
