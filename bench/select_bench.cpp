// Selects (file specs and "has a comment") and sorts (disk name, name,
// size decreasing) a full catalogue through the real commands, and times it
// against `sort -t, -k...` of the same rows as a CSV file, in one run; then
// the same with the listing and the export file written as well (to a disk
// file and to an export file, as the select/sort/print command writes
// them). Paired runs; the medians of the ratios are printed.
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
#include "report/listing.h"
#include "select/select.h"
#include "tests/support/harness.h"

namespace {

using dv::bench::Paired;
using dv::bench::paired_runs;

// Options 1 (*.TXT, *.DOC) and 9 (*), then keys 3,1,-6, as a user types them.
bool select_and_sort(dv::test::Harness& h) {
  dv::Context& ctx = *h.ctx;
  h.dev.out.clear();
  ctx.sel.options = {1, 9};
  ctx.sel.specs.clear();
  h.dev.type("*.TXT\r*.DOC\r\r*\r3,1,-6\r");
  bool ok = dv::select_files(ctx, true) == 0 && dv::sort_options(ctx, 0) == 0;
  h.dev.input.clear();
  return ok;
}

// The same selection and sort, then the listing written to a disk file and
// the export file, answering the destination questions as a user would.
bool list_and_export(dv::test::Harness& h, const std::string& dir) {
  dv::Context& ctx = *h.ctx;
  std::remove((dir + "/LIST.TXT").c_str());
  std::remove((dir + "/LIST.CSV").c_str());
  bool ok = select_and_sort(h);
  h.dev.type("dC:\\LIST.TXT\r\r\r");
  ok = ok && dv::print_selection(ctx, dv::kListSelect) == 0;
  h.dev.type("e,nC:\\LIST.CSV\r");
  ok = ok && dv::print_selection(ctx, dv::kListSelect) == 0;
  ok = ok && h.dev.input.empty();
  h.dev.input.clear();
  return ok;
}

// The selected rows as CSV: disk, subdirectory, name, extension, size,
// date, time, comment.
void write_csv(const dv::Context& ctx, const std::string& path) {
  std::ofstream f(path);
  const dv::Catalog& c = ctx.cat;
  for (int i = 0; i < c.selection_count; ++i) {
    const dv::FileEntry& e = c.files[c.selection[i] & 0x7FFF];
    f << c.disks[e.disk_index()].name << ',' << c.subdirs[e.dir].path << ',' << e.name << ',' << e.ext << ','
      << e.size << ',' << e.date << ',' << e.time << ',' << e.comment << '\n';
  }
}

}  // namespace

int main() {
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  h.os.memory.set_override(1ull << 30);
  ctx.set.limit_files = dv::kMaxTable;
  ctx.set.limit_subdirs = 600;
  ctx.set.limit_disks = 300;
  if (dv::apply_size_limits(ctx, 5) != 0) return 2;
  dv::bench::fill_catalog(ctx);

  dv::test::TempDir dir;
  const std::string csv = (dir.path() / "rows.csv").string();
  if (!select_and_sort(h)) return 2;
  write_csv(ctx, csv);
  const std::string cmd = "LC_ALL=C sort -t, -k1,1 -k3,3 -k5,5nr '" + csv + "' >/dev/null";

  const int runs = 11;
  bool ok = true;
  auto sort_run = [&] { ok = ok && std::system(cmd.c_str()) == 0; };
  const Paired sorted = paired_runs(runs, [&] { ok = ok && select_and_sort(h); }, sort_run);
  if (!ok) {
    std::fprintf(stderr, "select_bench: a run failed\n");
    return 2;
  }
  std::printf("catalogue %d files, %d selected\n", ctx.cat.file_count, ctx.cat.selection_count);
  std::printf("select+sort %.2f ms  sort(1) %.2f ms  (medians of %d paired runs)\n", sorted.ours, sorted.theirs,
              runs);
  std::printf("select+sort/sort %.2f\n", sorted.ratio);

  // The listing and the export file of the same selection.
  h.os.drives.mount('C', dir.path().string());
  h.os.drives.set_current_drive('C');
  const Paired full = paired_runs(runs, [&] { ok = ok && list_and_export(h, dir.path().string()); }, sort_run);
  if (!ok) {
    std::fprintf(stderr, "select_bench: a listing run failed\n");
    return 2;
  }
  std::printf("select+sort+listing+export %.2f ms  sort(1) %.2f ms  (medians of %d paired runs)\n",
              full.ours, full.theirs, runs);
  std::printf("listing+export/sort %.2f\n", full.ratio);
  return 0;
}
