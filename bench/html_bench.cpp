// The site benchmark's files:
//   html_bench make DIR FILES   writes a catalogue of FILES files (at most
//                               what the file table holds) with comments
//                               and categories on 100 disks as
//                               DIR/BENCH.DIR, and a configuration whose
//                               limits hold it as DIR/DIRVAULT.CNF
// bench/html_bench.sh times `dirvault --html` against the CSV export of
// the same catalogue, and searches in the written site in headless Chromium.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_catalog.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

int make(dv::test::Harness& h, const std::string& dir, int files) {
  dv::Context& ctx = *h.ctx;
  auto limits = [files](dv::Settings& s) {
    dv::bench::set_full_limits(s);
    s.limit_files = files;
  };
  limits(ctx.set);
  if (dv::apply_size_limits(ctx, 5) != 0) return 2;
  dv::bench::fill_catalog(ctx);
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;
  const std::string cnf = dv::test::config_file_with([&](dv::Context& c) { limits(c.set); });
  FILE* out = std::fopen((dir + "/DIRVAULT.CNF").c_str(), "wb");
  if (!out || std::fwrite(cnf.data(), 1, cnf.size(), out) != cnf.size() || std::fclose(out) != 0) return 2;
  std::printf("%d\n", ctx.cat.file_count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "make" || std::atoi(argv[3]) < 100) {
    std::fprintf(stderr, "usage: html_bench make DIR FILES (FILES at least 100)\n");
    return 2;
  }
  dv::test::Harness h;
  return make(h, argv[2], std::min(std::atoi(argv[3]), dv::kMaxTable));
}
