// The site benchmark's files:
//   html_bench make DIR FILES   writes a catalogue of FILES files (at most
//                               what the file table holds) with comments
//                               and categories on 100 disks as
//                               DIR/BENCH.DIR, and a configuration whose
//                               limits hold it as DIR/DIRVAULT.CNF
//   html_bench inside DIR FILES the same catalogue in this process: the
//                               site written into DIR/site against the
//                               export lines of every file written to
//                               DIR/export.csv, paired, 15 times; prints
//                               the medians and the median ratio (the
//                               start of the program and the database
//                               read left out, as they are at any size)
// bench/html_bench.sh times `dirvault --html` against the CSV export of
// the same catalogue, and searches in the written site in headless Chromium.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_catalog.h"
#include "core/dbformat.h"
#include "report/html.h"
#include "report/listing.h"
#include "tests/support/harness.h"

namespace {

void limits(dv::Settings& s, int files) {
  dv::bench::set_full_limits(s);
  s.limit_files = files;
}

int fill(dv::Context& ctx, int files) {
  limits(ctx.set, files);
  if (dv::apply_size_limits(ctx, 5) != 0) return 2;
  dv::bench::fill_catalog(ctx);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int inside(dv::test::Harness& h, const std::string& dir, int files) {
  dv::Context& ctx = *h.ctx;
  if (fill(ctx, files) != 0) return 2;
  dv::OutputTarget out;
  out.destination = 'E';
  out.exporting = true;
  out.quote_all = true;
  using Clock = std::chrono::steady_clock;
  std::vector<double> sites, csvs, ratios;
  for (int round = 0; round < 15; ++round) {
    const auto t0 = Clock::now();
    if (!dv::publish_html_site(ctx.cat, "BENCH", dir + "/site", {}).empty()) return 2;
    const auto t1 = Clock::now();
    std::string all, line;
    int previous = -1;
    for (int i = 0; i < ctx.cat.file_count; ++i) {
      dv::export_line(ctx, out, i, previous, line);
      all += line;
      all += '\n';
      previous = i;
    }
    FILE* f = std::fopen((dir + "/export.csv").c_str(), "wb");
    if (!f || std::fwrite(all.data(), 1, all.size(), f) != all.size() || std::fclose(f) != 0)
      return 2;
    const auto t2 = Clock::now();
    sites.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    csvs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    ratios.push_back(sites.back() / csvs.back());
  }
  std::printf(
      "in one process, %d files: site %.2f ms, export %.2f ms, site/export %.2f (medians of 15 "
      "pairs)\n",
      ctx.cat.file_count, median(sites), median(csvs), median(ratios));
  return 0;
}

int make(dv::test::Harness& h, const std::string& dir, int files) {
  dv::Context& ctx = *h.ctx;
  if (fill(ctx, files) != 0) return 2;
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;
  const std::string cnf = dv::test::config_file_with([&](dv::Context& c) { limits(c.set, files); });
  FILE* out = std::fopen((dir + "/DIRVAULT.CNF").c_str(), "wb");
  if (!out || std::fwrite(cnf.data(), 1, cnf.size(), out) != cnf.size() || std::fclose(out) != 0)
    return 2;
  std::printf("%d\n", ctx.cat.file_count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  if ((mode != "make" && mode != "inside") || std::atoi(argv[3]) < 100) {
    std::fprintf(stderr, "usage: html_bench make|inside DIR FILES (FILES at least 100)\n");
    return 2;
  }
  dv::test::Harness h;
  const int files = std::min(std::atoi(argv[3]), dv::kMaxTable);
  return mode == "make" ? make(h, argv[2], files) : inside(h, argv[2], files);
}
