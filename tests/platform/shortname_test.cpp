// Short names of whole directories: each row is one directory's host names
// (in byte order) and the 8.3 names they must get.
#include <gtest/gtest.h>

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
      {"blanks and leading dots dropped", {" x", ".bashrc", "my file.txt"}, {"X~1", "BASHRC~1", "MYFILE~1.TXT"}},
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

}  // namespace
}  // namespace dv::platform
