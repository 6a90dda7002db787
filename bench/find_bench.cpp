// Text search ("Zippy text search") over a full catalogue of 16,384 files
// with comments, through the real command up to the first screen of the
// listing, against `grep -c -i` of the same texts (name, extension,
// comment and category, one line per file) in a file, in one run; grep is
// started directly, without a shell. Paired runs; the median of the ratios
// is printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_catalog.h"
#include "bench/bench_timing.h"
#include "find/find.h"
#include "report/listing.h"
#include "tests/support/harness.h"

namespace {

constexpr const char* kSearch = "OF FILE 777";

// The search string as a user types it, then Q at the first screen.
bool search(dv::test::Harness& h) {
  h.dev.out.clear();
  h.dev.type(std::string(kSearch) + "\r\rq");
  bool ok = dv::find_files(*h.ctx, dv::kListTextSearch) == 0 && h.dev.input.empty();
  h.dev.input.clear();
  return ok;
}

}  // namespace

int main() {
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  h.os.memory.set_override(1ull << 30);
  if (dv::bench::make_full_catalog(ctx) != 0) return 2;
  ctx.con.scr.method = dv::kMethodVga;

  dv::test::TempDir dir;
  const std::string texts = (dir.path() / "texts.txt").string();
  {
    std::ofstream f(texts);
    for (int i = 0; i < ctx.cat.file_count; ++i) {
      const dv::FileEntry& e = ctx.cat.files[static_cast<size_t>(i)];
      f << e.name << ' ' << e.ext << ' ' << e.comment << ' ' << e.category << '\n';
    }
  }
  const std::vector<std::string> grep_cmd = {"grep", "-c", "-i", kSearch, texts};

  if (!search(h)) return 2;
  const int found = ctx.cat.selection_count;
  const int runs = 11;
  bool ok = true;
  const dv::bench::Paired t =
      dv::bench::paired_runs(runs, [&] { ok = ok && search(h); }, [&] { ok = ok && dv::bench::run_quiet(grep_cmd); });
  if (!ok) {
    std::fprintf(stderr, "find_bench: a run failed\n");
    return 2;
  }
  std::printf("catalogue %d files, %d found\n", ctx.cat.file_count, found);
  std::printf("text search %.2f ms  grep -c %.2f ms  (medians of %d paired runs)\n", t.ours, t.theirs, runs);
  std::printf("search/grep %.2f\n", t.ratio);
  return 0;
}
