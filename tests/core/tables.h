// Builders that fill the catalogue tables directly, as a database read
// does, and the check of the ordering rules and links every table change
// must keep.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "core/catalog.h"

namespace dv::test::tables {

// Builders that append to the tables directly, as a database read does.
inline void add_disk(Catalog& c, const char* name) {
  set_disk_name(c.disks[c.disk_count], name);
  ++c.disk_count;
}

inline void add_subdir(Catalog& c, const char* path, int disk) {
  c.subdirs[c.subdir_count++] = SubdirEntry{path, static_cast<uint32_t>(disk)};
}

inline int add_file(Catalog& c, const char* name, const char* ext, int disk, int dir,
                    bool member = false, const char* comment = "") {
  FileEntry& f = c.files[c.file_count];
  snprintf(f.name, sizeof f.name, "%s", name);
  snprintf(f.ext, sizeof f.ext, "%s", ext);
  f.set_disk(static_cast<uint32_t>(disk));
  f.member = member;
  f.dir = static_cast<uint32_t>(dir);
  f.comment = comment;
  return c.file_count++;
}

// The ordering rules every table change keeps.
inline void expect_ordering_rules(const Catalog& c) {
  int prev_disk = 0;
  for (int i = 0; i < c.file_count; ++i) {
    const FileEntry& f = c.files[i];
    int d = f.disk_index();
    EXPECT_LT(d, c.disk_count) << "file " << i;
    EXPECT_GE(d, prev_disk) << "file groups out of disk order at " << i;
    prev_disk = d;
    if (f.is_member()) {
      ASSERT_LT(f.dir, i) << "member " << i;
      EXPECT_FALSE(c.files[f.dir].is_member()) << "member " << i;
      EXPECT_EQ(c.files[f.dir].disk_index(), d) << "member " << i;
    } else if (f.dir != 0) {
      ASSERT_LT(f.dir, c.subdir_count) << "file " << i;
      EXPECT_EQ(c.subdirs[f.dir].disk, d) << "file " << i;
    }
  }
  for (int i = 2; i < c.subdir_count; ++i) EXPECT_GE(c.subdirs[i].disk, c.subdirs[i - 1].disk);
  for (int i = 1; i < c.subdir_count; ++i)
    EXPECT_LT(c.subdirs[i].disk, c.disk_count) << "subdirectory " << i;
}

}  // namespace dv::test::tables
