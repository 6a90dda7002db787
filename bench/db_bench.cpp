// The database benchmark's program, one process per measured run:
//   db_bench make DIR   writes a full catalogue (16,384 files with comments
//                       and categories) as DIR/BENCH.DIR
//   db_bench load DIR   starts a program state, allocates the full tables
//                       and loads DIR/BENCH.DIR through the real command
//   db_bench save DIR   the same, then saves it as DIR/SAVED.DIR through
//                       the real command
// bench/db_bench.sh times `load` and `save` against `cp` of the same file.
#include <cstdio>
#include <string>

#include "bench/bench_catalog.h"
#include "core/database.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

int tables(dv::Context& ctx) {
  dv::bench::set_full_limits(ctx.set);
  return dv::apply_size_limits(ctx, 5);
}

int make(dv::test::Harness& h, const std::string& dir) {
  dv::Context& ctx = *h.ctx;
  if (dv::bench::make_full_catalog(ctx) != 0) return 2;
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;
  return 0;
}

int load(dv::test::Harness& h, const std::string& dir) {
  dv::Context& ctx = *h.ctx;
  if (!ctx.os.drives.mount('A', dir) || tables(ctx) != 0) return 2;
  ctx.prog.db_file_name = "A:\\BENCH.DIR";
  ctx.prog.db_name_given = true;
  if (dv::getdvx(ctx, 0) != 0 || ctx.cat.file_count != dv::kMaxTable) {
    std::fprintf(stderr, "db_bench: the catalogue did not load\n");
    return 2;
  }
  return 0;
}

int save(dv::test::Harness& h, const std::string& dir) {
  if (int r = load(h, dir)) return r;
  dv::Context& ctx = *h.ctx;
  ctx.set.make_bak = 0;
  ctx.prog.db_file_name = "A:\\SAVED.DIR";
  h.dev.keys({13, 'Y'});  // the name as it is; overwrite the last run's file
  if (dv::save_database(ctx) != 0) {
    std::fprintf(stderr, "db_bench: the catalogue was not saved\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "make" && mode != "load" && mode != "save") {
    std::fprintf(stderr, "usage: db_bench make|load|save DIR\n");
    return 2;
  }
  dv::test::Harness h;
  h.os.memory.set_override(1ull << 30);
  if (mode == "make") return make(h, argv[2]);
  return mode == "load" ? load(h, argv[2]) : save(h, argv[2]);
}
