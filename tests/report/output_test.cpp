// The destination questions and the page each destination gets.
#include "report/output.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

// Answers the destination questions with keys queued on a fake console, then checks the target
// that open_output fills in and the bytes the out_ functions send to it. Keys are queued before
// open_output runs, because it reads its answers during the call. A result of 0 leaves a target to
// write to and close, while Escape gives 1. The tests that loop over destinations build a new
// harness each time, so no key, screen or setting carries over from one round to the next.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.con.scr.method = kMethodVga;
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
  }
  bool shown(std::string_view text) const { return h.on_screen(text); }
  test::Harness h;
  // Declared after h because members are initialised in declaration order and this reference is
  // taken from h.
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

TEST_F(OutputTest, PagesOfEachDestination) {
  Settings& s = ctx.set;
  s.paper_width = 100, s.paper_length = 70, s.top_margin = 4, s.bottom_margin = 6,
  s.left_margin = 5;
  struct Case {
    const char* what;
    const char* keys;
    int flags;
    char dest;
    // Paper pages have 70 - 4 - 6 = 60 lines. A kept margin narrows the line to 100 - 5 = 95, and
    // without one the full 100 remain.
    int lines, width, margin;
    bool headers;
  } cases[] = {
      {"printer", "p", kExportAllowed, 'P', 60, 95, 5, true},
      {"screen-sized screen", "s", kScreenPages, 'S', 24, 79, 0, true},
      {"paper-sized screen", "s", 0, 'S', 60, 100, 0, true},
      {"forced screen", "", kForceScreen | kScreenPages, 'S', 24, 79, 0, true},
      {"disk with headers and margin", "dC:\\A.TXT\r\r\r", 0, 'D', 60, 95, 5, true},
      {"disk, no headers: the margin defaults to no", "dC:\\B.TXT\rn\r", 0, 'D', 60, 100, 0, false},
      {"disk, no headers but the margin kept", "dC:\\C.TXT\rny", 0, 'D', 60, 95, 5, false},
      {"export", "e;\rC:\\D.CSV\r", kExportAllowed, 'E', 63000, 100, 0, false},
      {"export refused where not offered, asked again", "eqs", kScreenPages, 'S', 24, 79, 0, true},
  };
  for (const auto& c : cases) {
    test::Harness hh;
    Context& cx = *hh.ctx;
    cx.set = s;
    cx.con.scr.method = kMethodVga;
    auto& d = hh.mount_temp('C');
    (void)d;
    hh.os.drives.set_current_drive('C');
    hh.os.env.set("DVXLP", "/bin/true");
    hh.dev.type(c.keys);
    OutputTarget out;
    ASSERT_EQ(open_output(cx, out, c.flags), 0) << c.what;
    // An empty queue shows that no fewer questions were asked than the case has answers for.
    EXPECT_TRUE(hh.dev.input.empty()) << c.what;
    EXPECT_EQ(out.destination, c.dest) << c.what;
    EXPECT_EQ(out.lines_per_page, c.lines) << c.what;
    EXPECT_EQ(out.line_width, c.width) << c.what;
    EXPECT_EQ(out.left_margin, c.margin) << c.what;
    EXPECT_EQ(out.headers, c.headers) << c.what;
    EXPECT_EQ(out.screen, c.dest == 'S') << c.what;
    EXPECT_EQ(close_output(cx, out), 0) << c.what;
  }
}

TEST_F(OutputTest, ExportQuestions) {
  // The tab is the separator itself and y answers the quotes question; neither needs a Return,
  // unlike the file name.
  h.dev.type("e\ty");
  h.dev.type("C:\\T.CSV\r");
  OutputTarget out;
  ASSERT_EQ(open_output(ctx, out, kExportAllowed), 0);
  EXPECT_EQ(out.separator, '\t');
  EXPECT_TRUE(out.quote_all);
  EXPECT_TRUE(out.exporting);
  EXPECT_TRUE(shown("Enter character to use as field separator (comma, space, tab, etc): "));
  EXPECT_TRUE(shown("Put quotes around all strings? "));
  close_output(ctx, out);
}

TEST_F(OutputTest, NameQuestionAndEscape) {
  // Escape at the first question, at the separator and at the name.
  for (std::vector<int> keys :
       {std::vector<int>{kKeyEscape}, {'e', kKeyEscape}, {'d', kKeyEscape}}) {
    for (int k : keys) h.dev.keys({k});
    OutputTarget out;
    EXPECT_EQ(open_output(ctx, out, kExportAllowed), 1);
    // The harness is shared by the three rounds, so a leftover key would answer a question in the
    // next one.
    EXPECT_TRUE(h.dev.input.empty());
  }
  // An empty name is asked again; an existing file the user will not
  // overwrite is asked again; then a new name is taken.
  dir->write("OLD.TXT", "keep");
  // In order: disk, an empty name, the existing file, n to refuse overwriting, the new name, and
  // Return for the headers default.
  h.dev.type("d\rC:\\OLD.TXT\rnC:\\NEW.TXT\r\r");
  OutputTarget out;
  ASSERT_EQ(open_output(ctx, out, 0), 0);
  EXPECT_EQ(out.name, "C:\\NEW.TXT");
  EXPECT_TRUE(shown("File C:\\OLD.TXT already exists, OK to overwrite it (Y/N)? N"));
  out_text(ctx, out, "line\x01more");
  out_newline(ctx, out);
  EXPECT_EQ(close_output(ctx, out), 0);
  EXPECT_EQ(dir->read("NEW.TXT"), "line\r\nmore\r\n");
  EXPECT_EQ(dir->read("OLD.TXT"), "keep");
}

// out_line sends a line in one piece on paper and disk: the same bytes as
// the margin, the text and the new line written one by one, with line
// breaks (wrap indentation and margin after them) and line feeds inside.
TEST_F(OutputTest, WholeLinesAsTheWritersGiveThem) {
  // A hex escape takes in every hex digit after it, so the literals are split before b and c to
  // keep \x01 a character of its own.
  const std::string_view texts[] = {"plain",
                                    "",
                                    "a\x01"
                                    "b",
                                    "a\nb\x01"
                                    "c\n",
                                    "\x01",
                                    "\x01\x01x"};
  for (const char* keys : {"p", "dC:\\L.TXT\r\r\r"}) {
    std::string got[2];
    for (int way = 0; way < 2; ++way) {
      test::Harness hh;
      Context& cx = *hh.ctx;
      cx.set.left_margin = 3;
      cx.con.wrap_indent = 2;
      auto& d = hh.mount_temp('C');
      hh.os.drives.set_current_drive('C');
      hh.os.env.set("DVXLP", "/bin/true");
      hh.dev.type(keys);
      OutputTarget out;
      ASSERT_EQ(open_output(cx, out, 0), 0) << keys;
      for (std::string_view t : texts) {
        if (way == 0) {
          out_line(cx, out, t);
        } else {
          // Uses the target's margin, not the setting, since the answers can turn it off.
          out_blanks(cx, out, out.left_margin);
          out_text(cx, out, t);
          out_newline(cx, out);
        }
      }
      // Printed bytes are taken while the target is open, the disk file only once it is closed and
      // complete.
      got[way] = out.destination == 'P' ? out.printed : "";
      ASSERT_EQ(close_output(cx, out), 0);
      if (keys[0] == 'd') got[way] = d.read("L.TXT");
    }
    EXPECT_EQ(got[0], got[1]) << keys;
    // Equal results could both be wrong, so the bytes are spelled out too. A break indents by 3 +
    // 2 = 5 blanks, while a line feed restarts at column 0.
    EXPECT_EQ(got[0],
              "   plain\r\n   \r\n   a\r\n     b\r\n   a\r\nb\r\n     c\r\n\r\n   \r\n     \r\n"
              "   \r\n     \r\n     x\r\n")
        << keys;
  }
}

}  // namespace
}  // namespace dv
