// The database save, one process per measured run: no shell mode writes
// a database (only the full-screen program's menu does, after its banner's
// hold), so this program stands in for it:
//   db_bench save DIR   starts a program state, allocates the full tables,
//                       loads DIR/BENCH.DIR and saves it as DIR/SAVED.DIR,
//                       both through the real commands
// bench/db_bench.sh times it against `cp` of the same file; the load alone
// is timed through the shipped program's shell mode.
#include <cstdio>
#include <string>

#include "bench/bench_catalog.h"
#include "core/database.h"
#include "tests/support/harness.h"

namespace {

int tables(dv::Context& ctx) {
  dv::bench::set_full_limits(ctx.set);
  return dv::apply_size_limits(ctx, 5);
}

int load(dv::test::Harness& h, const std::string& dir) {
  dv::Context& ctx = *h.ctx;
  if (!ctx.os.drives.mount('A', dir) || tables(ctx) != 0) return 2;
  ctx.prog.db_file_name = "A:\\BENCH.DIR";
  ctx.prog.db_name_given = true;
  if (dv::getdvx(ctx, 0) != 0 || ctx.cat.file_count == 0) {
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
  if (argc != 3 || std::string(argv[1]) != "save") {
    std::fprintf(stderr, "usage: db_bench save DIR\n");
    return 2;
  }
  dv::test::Harness h;
  h.os.memory.set_override(1ull << 30);
  return save(h, argv[2]);
}
