// Times one indexing pass over a host directory mounted as drive A: the
// whole run as the menu starts it (label, free space, tree walk, archive
// reading), with the console output kept in memory.
// Usage: index_bench DIR  -> prints "<seconds> <file entries>"
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "indexing/indexing.h"
#include "tests/support/harness.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  if (!h.os.drives.mount('A', argv[1])) {
    std::fprintf(stderr, "cannot mount %s\n", argv[1]);
    return 2;
  }
  if (!std::getenv("DV_BENCH_FIXED_MEMORY"))
    h.os.memory.set_override(std::nullopt);  // the real free-memory checks
  dv::test::make_tables(ctx, dv::kMaxTable, dv::kMaxTable, 16);
  // "Index Hidden files" on: the attributes then decide nothing and the
  // per-file query of user.DOSATTRIB is left out.
  if (std::getenv("DV_BENCH_INDEX_HIDDEN")) ctx.set.index_hidden = 1;
  // The extended edition with its default settings (today's archives read,
  // long names kept).
  if (std::getenv("DV_BENCH_EXTENDED")) ctx.prog.extended = true;
  dv::Catalog& cat = ctx.cat;

  // Space reads the disk; the other keys answer the "--More--" of the
  // "No files match" lines of empty directories and end the run.
  h.dev.keys({' '});
  h.dev.input.insert(h.dev.input.end(), 100000, 'q');
  auto t0 = std::chrono::steady_clock::now();
  int rc = dv::diskadd(ctx, dv::kPassIndex);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.6f %d\n", s, cat.file_count);
  return rc == 0 && cat.disk_count == 1 ? 0 : 1;
}
