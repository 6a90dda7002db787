// Short names of whole directories: each row is one directory's host names
// (in byte order) and the 8.3 names they must get.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "platform/dirsearch.h"

namespace dv::platform {
namespace {

TEST(ShortNames, VfatRulesPerDirectory) {
  struct Case {
    const char* what;
    std::vector<std::string> names, shorts;
  } cases[] = {
      {"plain 8.3 in lower case keeps its basis", {"readme.txt", "x"}, {"README.TXT", "X"}},
      {"names differing only in case collide",
       {"README.TXT", "ReadMe.txt", "readme.txt"},
       {"README.TXT", "README~1.TXT", "README~2.TXT"}},
      {"basis before the first dot, extension after the last", {"a.b.c"}, {"A~1.C"}},
      {"invalid character is lossy", {"x=y.txt", "a+b[1].c"}, {"X_Y~1.TXT", "A_B_1_~1.C"}},
      {"characters outside code page 437",
       {"caf\xC3\xA9.txt", "na\xC3\xAFve", "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
       {"CAF\x90.TXT", "NA_VE~1", "__~1.TXT"}},
      {"blanks and leading dots dropped",
       {" x", ".bashrc", "my file.txt"},
       {"X~1", "BASHRC~1", "MYFILE~1.TXT"}},
      {"too long parts are cut",
       {"archive.tar.gz", "index.html", "verylongname.c"},
       {"ARCHIV~1.GZ", "INDEX~1.HTM", "VERYLO~1.C"}},
      {"a trailing dot does not fit", {"abc."}, {"ABC~1"}},
      {"a plain name is never displaced by a long one",
       {"foo bar.txt", "foobar~1.txt"},
       {"FOOBAR~2.TXT", "FOOBAR~1.TXT"}},
      {"nothing left but dots", {"..."}, {"_~1"}},
      {"twelve similar long names",
       {"Long File Name 01.txt", "Long File Name 02.txt", "Long File Name 03.txt",
        "Long File Name 04.txt", "Long File Name 05.txt", "Long File Name 06.txt",
        "Long File Name 07.txt", "Long File Name 08.txt", "Long File Name 09.txt",
        "Long File Name 10.txt", "Long File Name 11.txt", "Long File Name 12.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT", "LONGFI~5.TXT",
        "LONGFI~6.TXT", "LONGFI~7.TXT", "LONGFI~8.TXT", "LONGFI~9.TXT", "LONGF~10.TXT",
        "LONGF~11.TXT", "LONGF~12.TXT"}},
  };
  for (const auto& c : cases) EXPECT_EQ(make_short_names(c.names), c.shorts) << c.what;
}

TEST(ShortNames, ManyLongNamesSharingABasisTakeOnePass) {
  // 100,000 names with one basis, and plain names that hold numbers they
  // would otherwise take: each number is tried once, not from 1 again.
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "report for day %06d.txt", i);
    names.push_back(buf);
  }
  names.push_back("repor~10.txt");
  names.push_back("repo~100.txt");
  std::sort(names.begin(), names.end());
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> shorts = make_short_names(names);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(std::set<std::string>(shorts.begin(), shorts.end()).size(), names.size());
  // The long names sort first, the two plain ones last.
  EXPECT_EQ(shorts[0], "REPORT~1.TXT");
  EXPECT_EQ(shorts[8], "REPORT~9.TXT");
  EXPECT_EQ(shorts[9], "REPOR~11.TXT");   // ~10 is a plain name's
  EXPECT_EQ(shorts[98], "REPO~101.TXT");  // and so is ~100
  EXPECT_EQ(shorts[99999], "R~100002.TXT");
  EXPECT_EQ(shorts[100000], "REPOR~10.TXT");
  EXPECT_EQ(shorts[100001], "REPO~100.TXT");
  // Quadratic, this took minutes; one pass is well under a second. Only an
  // optimised build says anything about speed (a sanitised one on a busy
  // machine takes many times as long).
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(seconds, 5.0);
#else
  (void)seconds;
#endif
  RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace dv::platform
