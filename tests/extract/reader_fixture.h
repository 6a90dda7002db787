// Shared set-up of the content reader tests: drive A: on a temporary
// directory, the committed fixtures, and a file indexed the way the
// directory reader offers it to the extraction table.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/catalog_add.h"
#include "extract/extract.h"
#include "tests/support/harness.h"

namespace dv::test {

// A committed fixture: "zip/paths.zip".
inline std::string fixture(const std::string& rel) {
  std::ifstream f(std::string(DV_SOURCE_DIR) + "/tests/fixtures/" + rel, std::ios::binary);
  EXPECT_TRUE(f.good()) << rel;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive = &h.mount_temp('A');
    make_tables(*h.ctx, 64, 8, 4);
    h.ctx->set.extract_comments = 1;
  }

  // Puts `bytes` on A: as `name`, records it the way the directory reader
  // does (with `category`, as an auto-category would give it) and offers it
  // to the extraction table. Returns the file's index.
  int index_file(const std::string& name, const std::string& bytes,
                 const std::string& category = "") {
    drive->write(name, bytes);
    Catalog& c = h.ctx->cat;
    EXPECT_EQ(add_file(*h.ctx, name, {0, 0, static_cast<uint32_t>(bytes.size())}, 0, 0, category),
              0);
    int archive = c.file_count - 1;
    extract_contents(*h.ctx, "A:\\*.*", name);
    return archive;
  }

  // A fresh catalogue for the next case.
  void reset() {
    for (int i = 0; i < h.ctx->cat.file_count; ++i) h.ctx->cat.files[i] = FileEntry{};
    h.ctx->cat.file_count = 0;
    h.ctx->idx.abort = false;
    h.dev.out.clear();
  }

  const FileEntry& file(int i) { return h.ctx->cat.files[i]; }

  Harness h;
  TempDir* drive = nullptr;
};

}  // namespace dv::test
