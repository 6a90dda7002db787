// Temporary files that killed runs left (every name of ours): each of the
// three programs still writes its output, and clears those no running
// program holds; a held one is left alone.
#include <memory>

#include "tests/support/held_file.h"
#include "tests/tools/tool_test.h"
#include "tools/dvmerge/dvmerge.h"
#include "tools/dvxsplit/dvxsplit.h"
#include "tools/idstamp/idstamp.h"

namespace dv::test {
namespace {

// The smallest input used here: one disk, the root subdirectory and one file. The disk name varies
// so that the two databases given to dvmerge do not share a volume name.
std::string small_db(const char* disk) {
  DbBytes b;
  b.header(1, 1, 1).disk(disk, 1, 0).subdir(0, "Root").file("A", "TXT", 0, 0);
  return b.bytes;
}

struct ToolCase {
  const char* name;
  int (*run)(Context&, const std::vector<std::string>&);
  std::vector<std::string> args;
  std::vector<int> keys;
  std::vector<std::string> outputs;
};

TEST_F(ToolTest, LeftoversOfKilledRunsAreClearedAndHeldOnesLeftAlone) {
  const ToolCase cases[] = {
      {"idstamp", idstamp_run, {"*", "IN.DIR"}, {13}, {"ID-STAMP.DIR"}},
      {"dvmerge", dvmerge_run, {"*", "IN.DIR", "IN2.DIR", "OUT.DIR", "-", "-"}, {}, {"OUT.DIR"}},
      {"dvxsplit",
       dvxsplit_run,
       {"*", "IN.DIR"},
       {13, 13, 13, 'W'},
       {"1ST_HALF.DIR", "2ND_HALF.DIR"}},
  };
  // The cases share one drive, so each pass empties it, configuration file included, and writes
  // its inputs again.
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : files()) std::filesystem::remove(drive.path() / e);
    drive.write("DIRVAULT.CNF", config_file_with());
    drive.write("IN.DIR", small_db("ONE"));
    drive.write("IN2.DIR", small_db("TWO"));
    // Every temporary name is taken before the program starts, so it can only write through one
    // whose file is not held.
    for (const std::string& n : temp_names()) drive.write(n, "left by a kill");
    // The handles live to the end of the pass, so the files stay held while the program runs and
    // while its results are checked.
    std::vector<std::unique_ptr<HeldFile>> held;
    for (const char* n : {"DVTOOL.$$0", "DVTOOL.$$3", "DVSAVE.$$$"}) {
      held.push_back(std::make_unique<HeldFile>((drive.path() / n).string()));
      ASSERT_TRUE(held.back()->held());
    }
    h.dev.out.clear();
    for (int k : c.keys) h.dev.keys({k});
    EXPECT_EQ(run(c.run, c.args), 0) << h.dev.out;
    // Only the three held leftovers may remain beside the inputs and outputs. The list is sorted
    // because files() returns sorted names.
    std::vector<std::string> want{"DIRVAULT.CNF", "DVSAVE.$$$", "DVTOOL.$$0",
                                  "DVTOOL.$$3",   "IN.DIR",     "IN2.DIR"};
    want.insert(want.end(), c.outputs.begin(), c.outputs.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(files(), want);
    for (const std::string& out : c.outputs)
      EXPECT_EQ(drive.read(out).rfind("DIRVAULT\n5.22\n", 0), 0u) << out;
    // Being listed would not show that a held file was left unwritten, so its content is compared
    // too.
    EXPECT_EQ(drive.read("DVTOOL.$$3"), "left by a kill");
  }
}

}  // namespace
}  // namespace dv::test
