// Loads and saves a full catalogue (16,384 files with comments and
// categories) through the real commands, and compares each with `cp` of the
// same database file, all measured in this one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/database.h"
#include "tests/support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of a few runs, in milliseconds.
double best_ms(int runs, const std::function<void()>& body) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    body();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

void fill(dv::Context& ctx) {
  dv::Catalog& c = ctx.cat;
  const int disks = 100, subdirs_per_disk = 5;
  int s = 1;
  for (int d = 0; d < disks; ++d) {
    dv::set_disk_name(c.disks[d], "DISK" + std::to_string(d));
    c.disks[d].bytes_total = 1457664;
    c.disks[d].date_indexed = 0x18BD;
    for (int k = 0; k < subdirs_per_disk; ++k, ++s)
      c.subdirs[s] = {"\\DIR" + std::to_string(k) + "\\SUB", static_cast<uint16_t>(d)};
  }
  for (int i = 0; i < c.max_files; ++i) {
    dv::FileEntry& e = c.files[i];
    const int d = i * disks / c.max_files;
    std::snprintf(e.name, sizeof e.name, "F%07d", i);
    std::snprintf(e.ext, sizeof e.ext, "TXT");
    e.size = static_cast<uint32_t>(i * 37);
    e.disk = static_cast<uint16_t>(d);
    e.dir = static_cast<uint16_t>(1 + d * subdirs_per_disk + i % subdirs_per_disk);
    e.comment = "Comment of file " + std::to_string(i) + std::string(40, '.');
    e.category = "CATEGORY" + std::to_string(i % 10);
    ++c.disks[d].file_count;
  }
  c.disk_count = disks;
  c.subdir_count = static_cast<uint16_t>(s);
  c.file_count = c.max_files;
}

}  // namespace

int main() {
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  h.os.memory.set_override(1ull << 30);
  dv::test::TempDir& drive = h.mount_temp('A');
  ctx.set.limit_files = dv::kMaxTable;
  ctx.set.limit_subdirs = 600;
  ctx.set.limit_disks = 300;
  ctx.set.make_bak = 0;
  if (dv::apply_size_limits(ctx, 5) != 0) return 2;
  fill(ctx);
  ctx.prog.db_file_name = "A:\\BENCH.DIR";

  const int runs = 7;
  bool ok = true;
  double save = best_ms(runs, [&] {
    h.dev.out.clear();
    h.dev.keys({13, 'Y'});  // the name as it is; overwrite
    ok = ok && dv::save_database(ctx) == 0;
    h.dev.input.clear();
  });
  double load = best_ms(runs, [&] {
    h.dev.out.clear();
    h.dev.keys({'N'});  // no merge
    ctx.prog.db_name_given = true;
    ok = ok && dv::getdvx(ctx, 0) == 0;
    h.dev.input.clear();
  });
  ok = ok && ctx.cat.file_count == dv::kMaxTable;

  const auto src = drive.path() / "BENCH.DIR";
  const auto dst = drive.path() / "COPY.DIR";
  const std::string cmd = "cp '" + src.string() + "' '" + dst.string() + "'";
  double cp = best_ms(runs, [&] { ok = ok && std::system(cmd.c_str()) == 0; });
  if (!ok) {
    std::fprintf(stderr, "db_bench: a run failed\n");
    return 2;
  }
  std::printf("database %ju bytes, %d files\n", static_cast<uintmax_t>(std::filesystem::file_size(src)),
              ctx.cat.file_count);
  std::printf("load %.2f ms  save %.2f ms  cp %.2f ms\n", load, save, cp);
  std::printf("load/cp %.2f  save/cp %.2f\n", load / cp, save / cp);
  return 0;
}
