// The command-line find benchmark's files:
//   shell_bench make DIR   writes a full catalogue (16,384 files with
//                          comments and categories) as DIR/BENCH.DIR, a
//                          configuration file whose limits hold it as
//                          DIR/DIRVAULT.CNF, and the same files' names, one
//                          NAME.EXT a line, as DIR/NAMES.TXT
// bench/shell_bench.sh times `dirvault --find '*.TXT'` against `grep -c TXT`
// of the names.
#include <cstdio>
#include <string>

#include "bench/bench_catalog.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

int make(dv::test::Harness& h, const std::string& dir) {
  dv::Context& ctx = *h.ctx;
  if (dv::bench::make_full_catalog(ctx) != 0) return 2;
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;

  const std::string cnf = dv::test::config_file_with([](dv::Context& c) { dv::bench::set_full_limits(c.set); });
  std::string names;
  for (int i = 0; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& e = ctx.cat.files[i];
    names += std::string(e.name) + "." + e.ext + "\n";
  }
  for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"/DIRVAULT.CNF", &cnf}, std::pair<const char*, const std::string*>{"/NAMES.TXT", &names}}) {
    FILE* out = std::fopen((dir + name).c_str(), "wb");
    if (!out || std::fwrite(bytes->data(), 1, bytes->size(), out) != bytes->size() || std::fclose(out) != 0)
      return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "make") {
    std::fprintf(stderr, "usage: shell_bench make DIR\n");
    return 2;
  }
  dv::test::Harness h;
  return make(h, argv[2]);
}
