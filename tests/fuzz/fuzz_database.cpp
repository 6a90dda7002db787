// Fuzz target for the database reader: the input is loaded as a database
// file on a mounted drive, then merged into itself, and the catalogue must
// keep the index rules that later lookups rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/database.h"
#include "tests/support/harness.h"

namespace {

// Small tables, so that the size checks and the full-table paths are reached.
void make_tables(dv::Context& ctx) {
  ctx.set.limit_files = 300;
  ctx.set.limit_subdirs = 60;
  ctx.set.limit_disks = 20;
  if (dv::apply_size_limits(ctx, 5) != 0) std::abort();
}

// Loads the file once; every wait for a key gets one, and should the keys
// still run out the program end is caught.
void load(dv::test::Harness& h, bool merge) {
  h.dev.input.clear();
  if (merge) h.dev.keys({'Y'});
  for (int i = 0; i < 32; ++i) h.dev.keys({13});
  h.ctx->prog.db_file_name = "A:\\FUZZ.DIR";
  h.ctx->prog.db_name_given = true;
  try {
    dv::getdvx(*h.ctx, 0);
  } catch (const dv::test::ProgramExit&) {
  }
}

void check(const dv::Catalog& c) {
  if (c.disk_count > c.max_disks || c.file_count > c.max_files || c.subdir_count > c.max_subdirs ||
      c.subdir_count == 0)
    std::abort();
  for (int i = 0; i < c.file_count; ++i) {
    const dv::FileEntry& e = c.files[i];
    if (e.disk_index() >= c.disk_count) std::abort();
    if (e.is_member() ? e.dir >= i : e.dir >= c.subdir_count) std::abort();
    if (e.comment.size() > 64 || e.category.size() > 254) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dv::test::Harness h;
  dv::test::TempDir& drive = h.mount_temp('A');
  drive.write("FUZZ.DIR", std::string(reinterpret_cast<const char*>(data), size));
  make_tables(*h.ctx);
  load(h, false);
  check(h.ctx->cat);
  if (h.ctx->cat.disk_count > 0) {
    load(h, true);
    check(h.ctx->cat);
  }
  return 0;
}
