// Shared by the image fuzz targets: the bytes as a disk image, its whole tree
// walked (files read, label and space asked) the way an indexing run and the
// archive readers use it. Must never crash, hang or read outside the bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dirsearch.h"
#include "platform/imagefs.h"

namespace dv::fuzz {

// At most `budget` directories are listed: a damaged image can make a
// directory appear below many others, and an indexing run stops such a tree
// at its subdirectory limit.
inline void walk_image(platform::ImageFs& fs, const platform::ImageEntry* dir, int depth,
                       int& budget) {
  std::vector<platform::ImageEntry> entries;
  if (depth > 16 || --budget < 0) return;
  fs.list(dir, entries);  // a damaged directory: the entries read before the damage
  char buf[4096];
  for (const auto& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (e.attr & 0x10) {
      walk_image(fs, &e, depth + 1, budget);
      continue;
    }
    uint64_t at = 0;
    size_t got = 0;
    while (at < e.length && at < (1u << 16) && fs.read(e, at, buf, sizeof buf, got) == 0 && got > 0)
      at += got;
  }
}

// The tree walked as the extended edition's indexing asks for it: each
// directory's entries and then their long names, which the short-name rule
// is asked about as a carried-over comment would be.
inline void walk_long_names(platform::ImageFs& fs, const platform::ImageEntry* dir, int depth,
                            int& budget) {
  std::vector<platform::ImageEntry> all, items;
  if (depth > 16 || --budget < 0) return;
  fs.list(dir, all);
  for (auto& e : all)
    if (e.name != "." && e.name != ".." && !e.name.empty()) items.push_back(std::move(e));
  fs.long_names(dir, items);
  for (const auto& e : items) {
    if (!e.long_name.empty()) platform::short_name_made_from(e.long_name, e.name);
    if (e.attr & 0x10) walk_long_names(fs, &e, depth + 1, budget);
  }
}

inline void fuzz_long_names(const uint8_t* data, size_t size) {
  std::unique_ptr<platform::ImageFs> fs;
  if (platform::open_image_fs(platform::memory_source({data, data + size}), 0, fs) != 0) return;
  int budget = 200;
  walk_long_names(*fs, nullptr, 0, budget);
}

inline void fuzz_image(const uint8_t* data, size_t size, int partition) {
  std::unique_ptr<platform::ImageFs> fs;
  if (platform::open_image_fs(platform::memory_source({data, data + size}), partition, fs) != 0)
    return;
  platform::VolumeLabel label;
  fs->read_label(label);
  platform::DiskFree df;
  fs->space(df);
  int budget = 200;
  walk_image(*fs, nullptr, 0, budget);
  fs->write_label("FUZZ", 1, 1);  // into the copy in memory
  budget = 200;
  walk_image(*fs, nullptr, 0, budget);
}

}  // namespace dv::fuzz
