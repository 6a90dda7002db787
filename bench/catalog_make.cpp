// The benchmarks' catalogue, written once per script run:
//   catalog_make DIR [FILES]   DIR/BENCH.DIR, a catalogue of FILES files
//                              (default 16,384; at most what this build's
//                              file table holds) with comments and
//                              categories on 100 disks, and DIR/DIRVAULT.CNF,
//                              whose size limits hold it and whose listing
//                              puts each file on one line (the comment after
//                              the category, on a wide page), so that a
//                              line-oriented tool can print the same
//                              records from the listing of every file.
// Prints the number of files written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_catalog.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  return out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
         std::fclose(out) == 0;
}

void one_line_listing(dv::Settings& s, int files) {
  dv::bench::set_full_limits(s, files);
  s.comment_new_line = 0;
  s.paper_width = 250;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc == 3 ? std::atoi(argv[2]) : dv::kMaxTable;
  if (argc < 2 || argc > 3 || files < 100) {
    std::fprintf(stderr, "usage: catalog_make DIR [FILES]   (FILES at least 100)\n");
    return 2;
  }
  if (files > dv::kMaxTable) {
    std::fprintf(stderr, "catalog_make: this build's file table holds at most %d files\n",
                 dv::kMaxTable);
    return 2;
  }
  const std::string dir = argv[1];
  dv::test::Harness h;
  h.os.memory.set_override(1ull << 30);
  dv::Context& ctx = *h.ctx;
  if (dv::bench::make_full_catalog(ctx, files) != 0) return 2;
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;
  const std::string cnf =
      dv::test::config_file_with([&](dv::Context& c) { one_line_listing(c.set, files); });
  if (!write_file(dir + "/DIRVAULT.CNF", cnf)) return 2;
  std::printf("%d\n", ctx.cat.file_count);
  return 0;
}
