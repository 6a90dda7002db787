// Comment import of a list into a catalogue (16,000 lines into 16,384
// files with comments and categories by default), a whole process each
// time; the import is a job of the full-screen program's menu alone, so
// this program stands in for it. bench/import_bench.sh times it against
// join(1) of the same names sorted:
//   import_bench make DIR [FILES]  the catalogue of FILES files, its
//                         configuration, the list (FILES * 125 / 128 lines)
//                         and join's two sorted files in DIR
//   import_bench run DIR  one import: reads DIR/DIRVAULT.CNF and
//                         DIR/BENCH.DIR as the program's start-up does and
//                         runs the "Import comments" command over
//                         DIR/LIST.TXT with a user's answers (fn.ext names
//                         from column 1, comments from 14, replacing)
//   import_bench run DIR N  the same import N times in one process (for a
//                         profiler)
// The screen is the test console in memory, so no terminal is timed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_catalog.h"
#include "comments/import.h"
#include "core/catalog.h"
#include "core/dbformat.h"
#include "tests/support/harness.h"

namespace {

// File, strip high bits (default), fn.ext, name column (default 1), comment
// column 14, no category column, no common category, replace, no second
// pass.
constexpr const char* kAnswers = "C:\\LIST.TXT\r\rY\r14\r0\r\rYN";

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  return out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
         std::fclose(out) == 0;
}

std::string joined_lines(std::vector<std::string> lines, bool sorted) {
  if (sorted) std::sort(lines.begin(), lines.end());
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The database and configuration, the list in the catalogue's scattered
// order (its names are those of 16,000 of the files), and for join the
// catalogue's names and the list, each sorted.
int make(const std::string& dir, int files) {
  if (files < 128 || files > dv::kMaxTable) {
    std::fprintf(stderr, "import_bench: FILES from 128 to %d\n", dv::kMaxTable);
    return 2;
  }
  const int lines = files * 125 / 128;
  dv::test::Harness h;
  dv::Context& ctx = *h.ctx;
  if (dv::bench::make_full_catalog(ctx, files) != 0) return 2;
  dv::platform::DosFile f;
  if (f.open_host(dir + "/BENCH.DIR", dv::platform::OpenMode::kWrite) != 0) return 2;
  if (dv::db_write_catalog(f, ctx.cat) != 0 || f.close() != 0) return 2;

  std::vector<std::string> names, list;
  for (int i = 0; i < ctx.cat.file_count; ++i) {
    const dv::FileEntry& e = ctx.cat.files[i];
    names.push_back(std::string(e.name) + "." + e.ext);
  }
  for (int k = 0; k < lines; ++k) {
    const std::string& n = names[static_cast<size_t>(k * 7919 % ctx.cat.file_count)];
    std::string line = n;
    line.resize(13, ' ');
    line += "Imported description of " + n + ", line " + std::to_string(k + 1);
    list.push_back(line);
  }
  const std::string cnf = dv::test::config_file_with(
      [files](dv::Context& c) { dv::bench::set_full_limits(c.set, files); });
  const bool ok = write_file(dir + "/DIRVAULT.CNF", cnf) &&
                  write_file(dir + "/LIST.TXT", joined_lines(list, false)) &&
                  write_file(dir + "/NAMES.SORTED", joined_lines(names, true)) &&
                  write_file(dir + "/LIST.SORTED", joined_lines(list, true));
  return ok ? 0 : 2;
}

// The number the command wrote before `text`, -1 when it is not there.
long count_before(const std::string& out, const char* text) {
  size_t at = out.rfind(text);
  if (at == std::string::npos) return -1;
  size_t from = at;
  while (from > 0 && out[from - 1] >= '0' && out[from - 1] <= '9') --from;
  return from == at ? -1 : std::atol(out.c_str() + from);
}

// Loads the catalogue and imports the list `times` times; prints the
// counts of the last pass.
int run(const std::string& dir, int times) {
  // Kept to the end of the process, as the program keeps its state when it
  // quits: the catalogue is not freed entry by entry.
  dv::test::Harness& h = *new dv::test::Harness;
  dv::Context& ctx = *h.ctx;
  h.os.memory.set_override(1ull << 30);
  h.os.drives.mount('C', dir);
  h.os.drives.set_current_drive('C');
  ctx.prog.cnf_file_name = "C:\\DIRVAULT.CNF";
  ctx.prog.db_file_name = "C:\\BENCH.DIR";
  ctx.prog.db_name_given = true;
  if (dv::apply_size_limits(ctx, 0) != 0 || ctx.cat.file_count == 0) {
    std::fprintf(stderr, "import_bench: the catalogue did not load\n");
    return 2;
  }
  for (int k = 0; k < times; ++k) {
    h.dev.out.clear();
    h.dev.type(kAnswers);
    if (dv::dvimport(ctx) != 0 || !h.dev.input.empty()) {
      std::fprintf(stderr, "import_bench: the import did not run through\n");
      return 2;
    }
  }
  const long lines = count_before(h.dev.out, " input lines"),
             comments = count_before(h.dev.out, " comments added to database");
  std::printf("%ld input lines, %ld comments added\n", lines, comments);
  return lines > 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "run")
    return run(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "make")
    return make(argv[2], argc == 4 ? std::atoi(argv[3]) : dv::kMaxTable);
  std::fprintf(stderr, "usage: import_bench run DIR [TIMES] | make DIR [FILES]\n");
  return 2;
}
