// Paired runs of whole processes for the benchmark scripts: the first
// command is ours, the others print the same records (or do the same job)
// another way. Prints each command's median time, the median of the
// per-run ratios of ours over each other one, and the load average.
//
// pair_runs [--runs N] [--warmup N] [--title TEXT] [--clean FILE]...
//           [--goal LABEL=X]...
//           -- LABEL [--in FILE] [--out FILE] [--cwd DIR] [--timed-from FILE]
//              [--makes FILE] ARGV...
//           -- LABEL ... (one group per command, ours first)
//   --in FILE          FILE's bytes as keys on standard input (kept open)
//   --out FILE         standard output to FILE (else /dev/null)
//   --timed-from FILE  timed from FILE's first opening instead of the start
//                      (a program that holds its banner before it works)
//   --makes FILE       the run fails unless it leaves FILE (its output)
//   --clean FILE       removed before every run (outputs of the last one)
//   --goal LABEL=X     exit 1 when ours over LABEL's median ratio passes X
//   --timeout S        a run that takes longer is killed and fails (300)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "pair_runs: %s\n", why);
  return 2;
}

std::string file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11, warmup = 1, timeout = 300;
  std::string title;
  std::vector<std::string> clean;
  std::map<std::string, double> goals;
  std::vector<dv::bench::Command> cmds;
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage(("no value after " + a).c_str());
    const std::string v = argv[++i];
    if (a == "--runs")
      runs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--warmup")
      warmup = std::max(0, std::atoi(v.c_str()));
    else if (a == "--title")
      title = v;
    else if (a == "--timeout")
      timeout = std::max(1, std::atoi(v.c_str()));
    else if (a == "--clean")
      clean.push_back(v);
    else if (a == "--goal" && v.find('=') != std::string::npos)
      goals[v.substr(0, v.rfind('='))] = std::atof(v.c_str() + v.rfind('=') + 1);
    else
      return usage(("unknown option " + a).c_str());
  }
  while (i < argc) {  // at a "--"
    if (++i >= argc) return usage("a command group without a label");
    dv::bench::Command c;
    c.label = argv[i++];
    for (; i + 1 < argc; i += 2) {
      const std::string a = argv[i];
      if (a == "--in")
        c.input = file_bytes(argv[i + 1]);
      else if (a == "--out")
        c.output = argv[i + 1];
      else if (a == "--cwd")
        c.cwd = argv[i + 1];
      else if (a == "--timed-from")
        c.timed_from = argv[i + 1];
      else if (a == "--makes")
        c.makes = argv[i + 1];
      else
        break;
    }
    for (; i < argc && std::string(argv[i]) != "--"; ++i) c.argv.push_back(argv[i]);
    if (c.argv.empty()) return usage(("no command for " + c.label).c_str());
    cmds.push_back(c);
  }
  if (cmds.size() < 2) return usage("ours and at least one other command are needed");

  const double load_before = dv::bench::load_average();
  const dv::bench::Series s = dv::bench::paired_series(
      cmds, runs, warmup,
      [&] {
        for (const std::string& f : clean) std::remove(f.c_str());
      },
      timeout);
  const double load_after = dv::bench::load_average();
  if (!s.why.empty()) {
    std::fprintf(stderr, "pair_runs: %s\n", s.why.c_str());
    return 2;
  }
  if (!title.empty()) std::printf("%s\n", title.c_str());
  bool over = false;
  for (size_t k = 0; k < cmds.size(); ++k) {
    std::printf("  %-26s %9.2f ms", cmds[k].label.c_str(), dv::bench::median(s.times[k]));
    if (k == 0) std::printf("  peak memory %.1f MB", s.peak_mb);
    if (k > 0) {
      const double ratio = dv::bench::median(s.ratios[k - 1]);
      std::printf("  ratio %.2f", ratio);
      auto goal = goals.find(cmds[k].label);
      if (goal != goals.end()) {
        std::printf(" (goal <= %g)%s", goal->second, ratio > goal->second ? " OVER" : "");
        over = over || ratio > goal->second;
      }
    }
    std::printf("\n");
  }
  std::printf(
      "  medians of %d paired runs in rotating order; load average %.1f before, %.1f after (%ld "
      "cores)\n",
      runs, load_before, load_after, sysconf(_SC_NPROCESSORS_ONLN));
  return over ? 1 : 0;
}
