// The extended edition's companion file: hand-made bytes read line by line,
// damaged files, the exact bytes written, every setting of the table
// through a save and a load, and the companion going with the
// configuration file in the extended edition only.
#include "config/extended_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "config/config_file.h"
#include "config/config_items.h"
#include "console/keyboard_state.h"
#include "platform/faults.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::TempDir;

// The companion of the default settings, as the manual page describes it.
const std::string kDefaultBytes =
    "DVXCNX\n"
    "LONG_NAMES=Y\nTAR=Y\nTGZ=Y\nTBZ=Y\nTXZ=Y\nTAR_ZST=Y\n7Z=Y\nRAR=Y\nCAB=Y\nCPIO=Y\nXAR=Y\n"
    "ISO=Y\nZIP_BASED=Y\nREAD_BOUND=4294967296\nPNG=Y\nJPEG=Y\nWEBP=Y\n";

TEST(CompanionBytes, DefaultsAreTheseBytes) {
  EXPECT_EQ(companion_bytes(ExtendedSettings{}), kDefaultBytes);
}

// Hand-made files: what they set, or why they are damaged (and then the
// settings are all at their defaults, whatever came before the damage).
TEST(CompanionBytes, HandMadeFiles) {
  auto set = [](std::function<void(ExtendedSettings&)> f) {
    ExtendedSettings s;
    f(s);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // "" when whole
    ExtendedSettings want;
  };
  const Case cases[] = {
      {"some settings in any order, a later version's skipped",
       "DVXCNX\nPNG=N\nLATER_SETTING=whatever it is\nREAD_BOUND=0\nTAR=N\nLONG_NAMES=N\n", "",
       set([](ExtendedSettings& s) {
         s.formats[static_cast<size_t>(ExtFormat::kPng)] = 0;
         s.formats[static_cast<size_t>(ExtFormat::kTar)] = 0;
         s.long_names = 0;
         s.read_bound = 0;
       })},
      {"the magic line alone", "DVXCNX\n", "", {}},
      {"the largest bound", "DVXCNX\nREAD_BOUND=1125899906842624\n", "",
       set([](ExtendedSettings& s) { s.read_bound = kMaxExtBytes; })},
      {"empty file", "", "it does not begin with the line DVXCNX", {}},
      {"the configuration file's magic",
       "DVXCONfig\nTAR=N\n",
       "it does not begin with the line DVXCNX",
       {}},
      {"magic without its line end", "DVXCNX", "it does not begin with the line DVXCNX", {}},
      {"last line cut off", "DVXCNX\nTAR=N\nRAR=N", "its last line is cut off", {}},
      {"flag other than Y or N", "DVXCNX\nTAR=N\nRAR=yes\n", "line 3 is damaged", {}},
      {"line without =", "DVXCNX\nTAR\n", "line 2 is damaged", {}},
      {"empty line", "DVXCNX\n\nTAR=N\n", "line 2 is damaged", {}},
      {"CR LF line end", "DVXCNX\nTAR=N\r\n", "line 2 is damaged", {}},
      {"lower-case name", "DVXCNX\ntar=N\n", "line 2 is damaged", {}},
      {"binary name", std::string("DVXCNX\nT\0R=N\n", 13), "line 2 is damaged", {}},
      {"bound with a unit", "DVXCNX\nREAD_BOUND=4G\n", "line 2 is damaged", {}},
      {"bound past 1 PiB", "DVXCNX\nREAD_BOUND=1125899906842625\n", "line 2 is damaged", {}},
      {"bound of 20 digits", "DVXCNX\nREAD_BOUND=18446744073709551617\n", "line 2 is damaged", {}},
      {"negative bound", "DVXCNX\nREAD_BOUND=-1\n", "line 2 is damaged", {}},
      {"empty bound", "DVXCNX\nREAD_BOUND=\n", "line 2 is damaged", {}},
      {"too large", "DVXCNX\n" + std::string(70000, 'A') + "=Y\n", "the file is too large", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExtendedSettings got;
    got.long_names = 0;  // changed before: a load replaces every setting
    got.read_bound = 7;
    EXPECT_EQ(read_companion(c.bytes, got), c.error);
    EXPECT_TRUE(got == c.want);
  }
}

// Each setting of the table, changed away from its default on its own,
// comes back from the bytes; together they cover every member.
TEST(CompanionBytes, EveryRowSurvivesAWriteAndARead) {
  ExtendedSettings all;
  std::set<std::string> keys;
  for (const ExtSetting& row : extended_setting_rows()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(keys.insert(row.key).second) << "name used twice";
    ExtendedSettings one;
    for (ExtendedSettings* s : {&one, &all}) {
      if (row.kind == ExtKind::kFlag)
        *row.flag(*s) = 0;
      else
        *row.bytes(*s) = 12345;
    }
    ASSERT_FALSE(one == ExtendedSettings{});
    ExtendedSettings back;
    EXPECT_EQ(read_companion(companion_bytes(one), back), "");
    EXPECT_TRUE(back == one);
  }
  ExtendedSettings cleared;
  cleared.long_names = 0;
  cleared.formats.fill(0);
  cleared.read_bound = 12345;
  EXPECT_TRUE(all == cleared) << "a member no row holds";
}

TEST(CompanionBytes, NameBesideTheConfigurationFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DIRVAULT.CNF", "C:\\DIRVAULT.CNX"},
      {"C:\\CFG.D\\WORK", "C:\\CFG.D\\WORK.CNX"},
      {"A:\\SAME.CNX", "A:\\SAME.CX$"},
      {"A:\\same.cnx", "A:\\same.CX$"},
  };
  for (const auto& [cnf, cnx] : cases) EXPECT_EQ(companion_name(cnf), cnx) << cnf;
}

class CompanionFileTest : public ::testing::Test {
 protected:
  CompanionFileTest() : dir(h.mount_temp('A')) {
    set_config_defaults(ctx);
    ctx.prog.cnf_file_name = "A:\\DV.CNF";
  }
  int load() {
    h.dev.input.clear();
    h.dev.keys({' ', ' ', ' '});
    return getconf(ctx, 1);
  }
  int save() {
    h.dev.input.clear();
    h.dev.keys({kKeyEnter, ' ', ' '});
    return save_config(ctx);
  }
  bool said(std::string_view text) const {
    std::string out;
    for (char c : h.dev.out)
      if (c != '\r') out += c;
    return out.find(text) != std::string::npos;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Harness h;
  Context& ctx = *h.ctx;
  TempDir& dir;
};

// The extended edition saves the configuration file as the standard one
// does, and its own settings beside it; they come back with it.
TEST_F(CompanionFileTest, ExtendedEditionSavesAndLoadsBothFiles) {
  const std::string standard_cnf = test::config_file_with();
  ctx.prog.extended = true;
  ctx.set.extended.formats[static_cast<size_t>(ExtFormat::kRar)] = 0;
  ctx.set.extended.read_bound = 1 << 20;
  const ExtendedSettings saved = ctx.set.extended;
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"DV.CNF", "DV.CNX"}));
  EXPECT_EQ(dir.read("DV.CNF"), standard_cnf);
  EXPECT_EQ(dir.read("DV.CNX"), companion_bytes(saved));
  EXPECT_TRUE(said("Configuration file A:\\DV.CNF saved"));
  EXPECT_TRUE(said("Extended settings file A:\\DV.CNX saved"));

  set_config_defaults(ctx);
  ASSERT_EQ(load(), 0);
  EXPECT_TRUE(ctx.set.extended == saved);
  EXPECT_TRUE(said("Extended settings initialized from file A:\\DV.CNX"));
}

// The standard edition writes no companion and reads none that lies there;
// its configuration file holds the same bytes.
TEST_F(CompanionFileTest, StandardEditionLeavesTheCompanionAlone) {
  ASSERT_EQ(save(), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"DV.CNF"});
  EXPECT_EQ(dir.read("DV.CNF"), test::config_file_with());
  EXPECT_FALSE(said("Extended"));

  dir.write("DV.CNX", "DVXCNX\nTAR=N\n");
  ASSERT_EQ(load(), 0);
  EXPECT_TRUE(ctx.set.extended == ExtendedSettings{});
  dir.write("DV.CNX", "damaged");
  ASSERT_EQ(load(), 0);
  EXPECT_FALSE(said("Extended"));
}

// A damaged companion: the configuration file still loads, the message
// names the file and the fault, and the extended settings are the
// defaults; a missing one gives the defaults without a word.
TEST_F(CompanionFileTest, DamagedOrMissingCompanionGivesTheDefaults) {
  ctx.prog.extended = true;
  dir.write("DV.CNF", test::config_file_with([](Context& c) { c.set.paper_width = 99; }));
  dir.write("DV.CNX", "DVXCNX\nTAR=N\nPNG=maybe\n");
  ctx.set.extended.long_names = 0;
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(ctx.set.paper_width, 99);
  EXPECT_TRUE(ctx.set.extended == ExtendedSettings{});
  EXPECT_TRUE(
      said("Error reading extended settings file A:\\DV.CNX: line 3 is damaged\n"
           "Extended settings set to their defaults"));

  std::filesystem::remove(dir.path() / "DV.CNX");
  h.dev.out.clear();
  ctx.set.extended.long_names = 0;
  ASSERT_EQ(load(), 0);
  EXPECT_TRUE(ctx.set.extended == ExtendedSettings{});
  EXPECT_FALSE(said("Extended settings"));
}

// The companion is saved the way the configuration file is: a save that
// fails on the way leaves the old companion whole and no temporary file.
TEST_F(CompanionFileTest, FailedCompanionSaveKeepsTheOldOne) {
  ctx.prog.extended = true;
  const std::string old_cnx = "DVXCNX\nTAR=N\n";
  dir.write("DV.CNX", old_cnx);
  h.os.files.fail_op(0);
  ASSERT_EQ(save(), 0);
  ASSERT_EQ(dir.read("DV.CNX"), kDefaultBytes);
  // The companion's save starts with the second write.
  const std::vector<platform::FileOp> ops = h.os.files.ops();
  const auto second_write =
      std::find(std::find(ops.begin(), ops.end(), platform::FileOp::kWrite) + 1, ops.end(),
                platform::FileOp::kWrite);
  ASSERT_NE(second_write, ops.end());

  dir.write("DV.CNX", old_cnx);
  h.dev.out.clear();
  h.os.files.fail_op(static_cast<int>(second_write - ops.begin()) + 1);
  EXPECT_EQ(save(), 1);
  h.os.files.fail_op(-1);
  EXPECT_TRUE(said("Configuration file A:\\DV.CNF saved"));
  EXPECT_TRUE(said("Error writing extended settings file A:\\DV.CNX"));
  EXPECT_EQ(dir.read("DV.CNX"), old_cnx);
  EXPECT_EQ(files(), (std::vector<std::string>{"DV.CNF", "DV.CNX"}));
}

}  // namespace
}  // namespace dv
