// The line reader over binary and text files: the line feed ends a line, a
// line longer than the place loses its last character and leaves the rest
// for the next call, bit 7 can be cleared (before a TAB is seen), TABs can
// be expanded, and lines that cross the file's read blocks come out whole.
#include "config/textline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace dv {
namespace {

// Writes chosen bytes to a file, calls a line reader on it until the first false, and compares
// every call's result with a table. An ok of true means a line feed or a lack of places ended the
// call. False means the file ended, and text then holds whatever stood before the end, so "ab\ncd"
// gives {true, "ab"} and {false, "cd"}.
struct Line {
  bool ok;
  std::string text;
};

std::vector<Line> read_lines(const std::string& path, bool text_mode, size_t size, bool strip,
                             bool tabs) {
  platform::DosFile f;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return a vector.
  EXPECT_EQ(f.open_host(path, platform::OpenMode::kRead, text_mode), 0);
  std::vector<Line> v;
  for (;;) {
    std::string s;
    bool ok = tabs ? read_text_line_tabs(f, s, size, strip) : read_text_line(f, s, size, strip);
    v.push_back({ok, s});
    // The false result is stored before the loop ends, so every expected list must finish with
    // exactly one false entry, even when its text is empty.
    if (!ok) return v;
  }
}

TEST(TextLineTest, LinesAsTheFileGivesThem) {
  // Read with a size of 80000, so the places never run out and only the block boundary is tested.
  const std::string big(70000, 'b');  // longer than one read block
  struct Case {
    const char* what;
    std::string bytes;
    bool text_mode;
    // One more than the text can hold: with 4, "abcd\n" gives "abc", the d is read and lost, and
    // the line feed left over makes an empty line.
    size_t size;
    bool strip;
    std::vector<Line> want;
    // Last and defaulted, so rows for the plain reader can leave it out.
    bool tabs = false;
  };
  // Literals are split after some hex escapes because a following b or c would be taken as another
  // hex digit. With TABs and size 10, "abcdef\tXYZ" fills 8 columns, keeps X as the ninth
  // character, loses Y and leaves Z for the next call.
  const Case cases[] = {
      {"short lines",
       "ab\n\ncd\n",
       false,
       10,
       false,
       {{true, "ab"}, {true, ""}, {true, "cd"}, {false, ""}}},
      {"no line feed at the end", "ab\ncd", false, 10, false, {{true, "ab"}, {false, "cd"}}},
      {"exactly size characters",
       "abcd\nx\n",
       false,
       4,
       false,
       {{true, "abc"}, {true, ""}, {true, "x"}, {false, ""}}},
      {"longer than the place",
       "abcdefg\n",
       false,
       4,
       false,
       {{true, "abc"}, {true, "efg"}, {false, ""}}},
      {"bit 7 cleared", "\xc1\x8a\n", false, 10, true, {{true, "A\n"}, {false, ""}}},
      {"text mode turns CR LF into LF",
       "ab\r\ncd\r\n\x1aignored\n",
       true,
       10,
       false,
       {{true, "ab"}, {true, "cd"}, {false, ""}}},
      {"across read blocks",
       "x\n" + big + "\nend\n",
       false,
       80000,
       false,
       {{true, "x"}, {true, big}, {true, "end"}, {false, ""}}},
      {"across read blocks in text mode",
       big + "\r\nend",
       true,
       80000,
       false,
       {{true, big}, {false, "end"}}},
      {"CR alone stays, Ctrl-Z ends the text",
       "a\rb\r\nab\x1a"
       "cd\n",
       true,
       10,
       false,
       {{true, "a\rb"}, {false, "ab"}}},
      {"binary mode keeps CR",
       "a\r\nb\x1a\n",
       false,
       10,
       false,
       {{true, "a\r"}, {true, "b\x1a"}, {false, ""}}},
      {"TABs to the next multiple of 8",
       "a\tb\t\tc\r\n\tx\n",
       true,
       255,
       false,
       {{true, "a       b               c"}, {true, "        x"}, {false, ""}},
       true},
      {"TABs fill the places",
       "abcdef\tXYZ\nabcd\tef\n",
       false,
       10,
       false,
       {{true, "abcdef  X"}, {true, "Z"}, {true, "abcd    e"}, {true, ""}, {false, ""}},
       true},
      {"a TAB at the end of the places",
       "abcd\tef\n",
       false,
       6,
       false,
       {{true, "abcd "}, {true, "ef"}, {false, ""}},
       true},
      {"bit 7 cleared makes a TAB",
       "a\x89"
       "b\n",
       false,
       20,
       true,
       {{true, "a       b"}, {false, ""}},
       true},
      {"bit 7 kept is no TAB",
       "a\x89"
       "b\n",
       false,
       20,
       false,
       {{true,
         "a\x89"
         "b"},
        {false, ""}},
       true},
      {"TAB across read blocks",
       std::string(65533, 'b') + "\tz\r\n",
       true,
       80000,
       false,
       {{true, std::string(65533, 'b') + "   z"}, {false, ""}},
       true},
  };
  test::TempDir dir;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    dir.write("F", tc.bytes);
    const std::vector<Line> got =
        read_lines((dir.path() / "F").string(), tc.text_mode, tc.size, tc.strip, tc.tabs);
    // Must stop the test on a mismatch, since the loop below indexes both lists by got's length.
    ASSERT_EQ(got.size(), tc.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ok, tc.want[i].ok) << i;
      EXPECT_EQ(got[i].text, tc.want[i].text) << i;
    }
  }
}

}  // namespace
}  // namespace dv
