// Selects (file specs and "has a comment") and sorts (disk name, name,
// size decreasing) a full catalogue through the real commands, and times it
// against `sort -t, -k...` of the same rows as a CSV file, in one run; then
// the same with the listing and the export file written as well (to a disk
// file and to an export file, as the select/sort/print command writes
// them). sort(1) is started directly, without a shell, and gets the rows in
// the order the selection leaves them; the removal of the last run's files
// is not timed. The console is the test harness's, so the keyboard poll
// after each printed line costs no system call here (on a terminal it is a
// poll(2) per line). Paired runs; the medians of the ratios are printed.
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

// Options 1 (*.TXT, *.DOC) and 9 (*), as a user types them.
bool select_rows(dv::test::Harness& h) {
  dv::Context& ctx = *h.ctx;
  h.dev.out.clear();
  ctx.sel.options = {1, 9};
  ctx.sel.specs.clear();
  h.dev.type("*.TXT\r*.DOC\r\r*\r");
  bool ok = dv::select_files(ctx, true) == 0;
  h.dev.input.clear();
  return ok;
}

// That selection, then keys 3,1,-6.
bool select_and_sort(dv::test::Harness& h) {
  if (!select_rows(h)) return false;
  h.dev.type("3,1,-6\r");
  bool ok = dv::sort_options(*h.ctx, 0) == 0;
  h.dev.input.clear();
  return ok;
}

// The same selection and sort, then the listing written to a disk file and
// the export file, answering the destination questions as a user would.
bool list_and_export(dv::test::Harness& h) {
  dv::Context& ctx = *h.ctx;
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

// With --repeat N only our listing run is repeated N times (for a
// profiler); otherwise the paired runs.
int main(int argc, char** argv) {
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  h.os.memory.set_override(1ull << 30);
  if (dv::bench::make_full_catalog(ctx) != 0) return 2;

  dv::test::TempDir dir;
  const std::string list = (dir.path() / "LIST.TXT").string(), exported = (dir.path() / "LIST.CSV").string();
  const std::string csv = (dir.path() / "rows.csv").string();
  h.os.drives.mount('C', dir.path().string());
  h.os.drives.set_current_drive('C');
  // The overwrite question is not part of the run: its files go first.
  auto remove_outputs = [&] {
    std::remove(list.c_str());
    std::remove(exported.c_str());
  };
  bool ok = true;
  if (argc == 3 && std::string(argv[1]) == "--repeat") {
    for (int r = std::atoi(argv[2]); r > 0 && ok; --r) {
      remove_outputs();
      ok = list_and_export(h);
    }
    return ok ? 0 : 2;
  }

  // sort(1) gets the rows in the order the selection gives them to ours.
  if (!select_rows(h)) return 2;
  write_csv(ctx, csv);
  const std::vector<std::string> sort_cmd = {"sort", "-t,", "-k1,1", "-k3,3", "-k5,5nr", csv};
  auto sort_run = [&] { ok = ok && dv::bench::run_quiet(sort_cmd); };

  const int runs = 21;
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
  const Paired full = paired_runs(runs, [&] { ok = ok && list_and_export(h); }, sort_run, remove_outputs);
  if (!ok) {
    std::fprintf(stderr, "select_bench: a listing run failed\n");
    return 2;
  }
  std::printf("select+sort+listing+export %.2f ms  sort(1) %.2f ms  (medians of %d paired runs)\n",
              full.ours, full.theirs, runs);
  std::printf("listing+export/sort %.2f\n", full.ratio);
  return 0;
}
