// Times one indexing pass over a disk image mounted as drive A:, the whole
// run as the menu starts it (free space, label, tree walk, archive members),
// with catalogue tables the size of the job rather than the largest ones.
// Usage: image_bench IMAGE [FILES] -> prints "<seconds in the run> <file entries>"
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "indexing/indexing.h"
#include "tests/support/harness.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s IMAGE [FILES]\n", argv[0]);
    return 2;
  }
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  std::string why;
  if (!h.os.drives.mount('A', argv[1], &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  h.os.memory.set_override(std::nullopt);  // the real free-memory checks
  const int files = argc == 3 ? std::atoi(argv[2]) : 12000;
  dv::test::make_tables(ctx, files, files / 10 + 16, 4);
  h.dev.keys({' ', 'q'});
  auto t0 = std::chrono::steady_clock::now();
  int rc = dv::diskadd(ctx, dv::kPassIndex);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.6f %d\n", s, ctx.cat.file_count);
  return rc == 0 && ctx.cat.disk_count == 1 ? 0 : 1;
}
