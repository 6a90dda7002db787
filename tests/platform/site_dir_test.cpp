// The folder that takes an older one's place whole: a new target, an old
// folder of ours swapped out and removed, any other folder (or a file)
// refused and left alone, and a run that stops before the swap leaving
// the old folder as it was and nothing beside it.
#include "platform/site_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/harness.h"

namespace dv::platform {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a folder, sorted, joined by blanks.
std::string names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string& n : v) s += (s.empty() ? "" : " ") + n;
  return s;
}

enum class Before { kNone, kOurs, kForeign, kFile };

TEST(SiteDirTest, ReplacesOnlyAFolderItMade) {
  struct Case {
    Before before;
    bool opens;
    std::string after;  // names in the target afterwards
  };
  const Case cases[] = {
      {Before::kNone, true, ".mark new.txt sub"},
      {Before::kOurs, true, ".mark new.txt sub"},
      {Before::kForeign, false, "old.txt"},
      {Before::kFile, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    test::TempDir tmp;
    const fs::path target = tmp.path() / "site";
    if (c.before == Before::kOurs) tmp.write("site/.mark", "");
    if (c.before == Before::kOurs || c.before == Before::kForeign) tmp.write("site/old.txt", "old");
    if (c.before == Before::kFile) tmp.write("site", "a file");
    {
      SiteDir site(target.string(), ".mark");
      std::string error;
      ASSERT_EQ(site.open(error), c.opens) << error;
      if (c.opens) {
        ASSERT_TRUE(site.make_folder("sub", error)) << error;
        ASSERT_TRUE(site.write_file("new.txt", "one ", false, error)) << error;
        ASSERT_TRUE(site.write_file("new.txt", "two", true, error)) << error;
        ASSERT_TRUE(site.commit(error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(slurp(target / "new.txt"), "one two");
      } else {
        EXPECT_NE(error.find("left alone"), std::string::npos) << error;
      }
    }
    if (c.before == Before::kFile)
      EXPECT_EQ(slurp(target), "a file");
    else
      EXPECT_EQ(names(target), c.after);
    EXPECT_EQ(names(tmp.path()), "site");  // nothing left beside it
  }
}

TEST(SiteDirTest, ARunThatStopsLeavesTheOldFolder) {
  test::TempDir tmp;
  tmp.write("site/.mark", "");
  tmp.write("site/old.txt", "old");
  {
    SiteDir site((tmp.path() / "site").string(), ".mark");
    std::string error;
    ASSERT_TRUE(site.open(error));
    ASSERT_TRUE(site.write_file("new.txt", "new", false, error));
    // No folder "missing": the write fails, and the run ends there.
    EXPECT_FALSE(site.write_file("missing/x.txt", "x", false, error));
    EXPECT_NE(error.find("missing/x.txt"), std::string::npos);
  }
  EXPECT_EQ(names(tmp.path() / "site"), ".mark old.txt");
  EXPECT_EQ(names(tmp.path()), "site");
}

}  // namespace
}  // namespace dv::platform
