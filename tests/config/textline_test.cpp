// The line reader over binary and text files: the line feed ends a line, a
// line longer than the place loses its last character and leaves the rest
// for the next call, bit 7 can be cleared, and lines that cross the file's
// read blocks come out whole.
#include "config/textline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace dv {
namespace {

struct Line {
  bool ok;
  std::string text;
};

std::vector<Line> read_lines(const std::string& path, bool text_mode, size_t size, bool strip) {
  platform::DosFile f;
  EXPECT_EQ(f.open_host(path, platform::OpenMode::kRead, text_mode), 0);
  std::vector<Line> v;
  for (;;) {
    std::string s;
    bool ok = read_text_line(f, s, size, strip);
    v.push_back({ok, s});
    if (!ok) return v;
  }
}

TEST(TextLineTest, LinesAsTheFileGivesThem) {
  const std::string big(70000, 'b');  // longer than one read block
  struct Case {
    const char* what;
    std::string bytes;
    bool text_mode;
    size_t size;
    bool strip;
    std::vector<Line> want;
  };
  const Case cases[] = {
      {"short lines", "ab\n\ncd\n", false, 10, false, {{true, "ab"}, {true, ""}, {true, "cd"}, {false, ""}}},
      {"no line feed at the end", "ab\ncd", false, 10, false, {{true, "ab"}, {false, "cd"}}},
      {"exactly size characters", "abcd\nx\n", false, 4, false,
       {{true, "abc"}, {true, ""}, {true, "x"}, {false, ""}}},
      {"longer than the place", "abcdefg\n", false, 4, false, {{true, "abc"}, {true, "efg"}, {false, ""}}},
      {"bit 7 cleared", "\xc1\x8a\n", false, 10, true, {{true, "A\n"}, {false, ""}}},
      {"text mode turns CR LF into LF", "ab\r\ncd\r\n\x1aignored\n", true, 10, false,
       {{true, "ab"}, {true, "cd"}, {false, ""}}},
      {"across read blocks", "x\n" + big + "\nend\n", false, 80000, false,
       {{true, "x"}, {true, big}, {true, "end"}, {false, ""}}},
      {"across read blocks in text mode", big + "\r\nend", true, 80000, false, {{true, big}, {false, "end"}}},
  };
  test::TempDir dir;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    dir.write("F", tc.bytes);
    const std::vector<Line> got = read_lines((dir.path() / "F").string(), tc.text_mode, tc.size, tc.strip);
    ASSERT_EQ(got.size(), tc.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ok, tc.want[i].ok) << i;
      EXPECT_EQ(got[i].text, tc.want[i].text) << i;
    }
  }
}

}  // namespace
}  // namespace dv
