// The printer definition file: tokens, a file with every field, every field
// missing, malformed or too long, truncated and hostile files, and the
// name asked for.
#include "report/printer_def.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/keyboard.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

TEST(PrinterDefTokens, ValuesAndFaults) {
  struct Case {
    const char* line;
    std::string bytes;  // expected, or empty with bad >= 0
    int bad;            // position of the bad character, -1 when none
  } cases[] = {
      {"27,E",
       "\x1b"
       "E",
       -1},
      {"\\E E",
       "\x1b"
       "E",
       -1},
      {"0X1B 033 0x1b", "\x1b\x1b\x1b", -1},
      {"0, 0", std::string("\0\0", 2), -1},
      {"255 1 9", "\xff\x01\x09", -1},
      {"\\N \\R \\S,\\T \\B \\C \\F \\\\", "\n\r \t\b,\f\\", -1},
      {"\\ \\,", std::string("\0\0", 2), -1},
      {"\\5 a z , ( X", "5az(X", -1},
      {"", "", -1},
      {"  ,, ", "", -1},
      {"256", "", 2},
      {"09", "", 1},
      {"1 2 12A", "", 6},
      {"\\X", "", 1},
      {"\\A", "", 1},
      {"\\D", "", 1},
      {"\\EX", "", 2},
      {"AB", "", 1},
      {"0X", "", 1},
      {"0XG", "", 2},
      {"99999999999999999999999999", "", 2},
      {"0x1FF", "", 4},
  };
  for (const auto& c : cases) {
    std::string bytes;
    size_t bad = 0;
    bool ok = parse_def_line(c.line, bytes, bad);
    EXPECT_EQ(ok, c.bad < 0) << c.line;
    if (ok)
      EXPECT_EQ(bytes, c.bytes) << c.line;
    else
      EXPECT_EQ(static_cast<int>(bad), c.bad) << c.line;
  }
}

// Titles of the fields in file order, as the messages name them.
const char* const kTitles[] = {
    "printer 1,2,... init", "printer label init",     "printer cover init", "printer deinit",
    "label margin",         "label columns",          "label width",        "label separation",
    "label length",         "label printable length", "cover margin",       "cover width",
    "cover length",         "cover page advance",     "box side",           "box top",
    "box upper left",       "box upper right",        "box lower left",     "box lower right"};
// A value for each field, every kind of token among them.
const char* const kValues[] = {
    "\\E E", "27,0X26,0154", "\\E,\\\\", "\\F", "3", "2", "0X1A", "2", "6", "5",
    "010",   "72",           "20",       "\\F", "|", "-", "+",    "+", "+", "+"};

std::string def_file(int fields = 20, int bad_field = -1, const char* bad_value = "09") {
  std::string s =
      "Free comment lines\r\nmore of them\r\n---- end of comments\r\nPrinter name\r\nTest "
      "Printer\r\n";
  s += "Label id\r\nfrom DIRVAULT\r\n";
  for (int i = 0; i < fields; ++i)
    s += std::string(kTitles[i]) + "\r\n" + (i == bad_field ? bad_value : kValues[i]) + "\r\n";
  return s;
}

class PrinterDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.con.scr.method = kMethodVga;
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
  }
  bool shown(std::string_view text) const { return h.on_screen(text); }
  int load(const std::string& bytes) {
    dir->write("P.DEF", bytes);
    return load_printer_def(ctx, "C:\\P.DEF");
  }
  test::Harness h;
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

TEST_F(PrinterDefTest, EveryField) {
  ASSERT_EQ(load(def_file()), 0);
  const PrinterDef& d = ctx.printer;
  EXPECT_TRUE(d.loaded);
  EXPECT_TRUE(shown("Configured for Test Printer"));
  EXPECT_EQ(d.printer_name, "Test Printer");
  EXPECT_EQ(d.label_id, "from DIRVAULT");
  EXPECT_EQ(d.multi_init,
            "\x1b"
            "E");
  EXPECT_EQ(d.label_init, "\x1b&l");
  EXPECT_EQ(d.cover_init, "\x1b\\");
  EXPECT_EQ(d.deinit, "\f");
  EXPECT_EQ(d.label_margin, 3);
  EXPECT_EQ(d.label_columns, 2);
  EXPECT_EQ(d.label_width, 26);
  EXPECT_EQ(d.label_separation, 2);
  EXPECT_EQ(d.label_length, 6);
  EXPECT_EQ(d.label_printable, 5);
  EXPECT_EQ(d.cover_margin, 8);
  EXPECT_EQ(d.cover_width, 72);
  EXPECT_EQ(d.cover_length, 20);
  EXPECT_EQ(d.cover_advance, "\f");
  EXPECT_EQ(d.box_side, "|");
  EXPECT_EQ(d.box_top, "-");
  EXPECT_EQ(d.box_upper_left + d.box_upper_right + d.box_lower_left + d.box_lower_right, "++++");
  // An empty value line: the empty string, or 0; a backslash at the end of
  // a line continues the value on the next.
  std::string s = def_file();
  s.replace(s.find("\\E E"), 4, "");
  s.replace(s.find("\r\n3\r\n"), 5, "\r\n\r\n");
  s.replace(s.find("27,0X26,0154"), 12, "27,\\\r\n0X26,\\\r\n0154");
  ASSERT_EQ(load(s), 0);
  EXPECT_EQ(d.multi_init, "");
  EXPECT_EQ(d.label_margin, 0);
  EXPECT_EQ(d.label_init, "\x1b&l");
}

TEST_F(PrinterDefTest, EachFieldMissingMalformedOrTooLong) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(kTitles[i]);
    const std::string title = kTitles[i];
    // Cut before the field's title, and after it.
    for (std::string file : {def_file(i), def_file(i) + title + "\r\n"}) {
      ctx.printer.loaded = false;
      EXPECT_EQ(load(file), 1);
      EXPECT_TRUE(shown("Error reading " + title + " field from printer config file"));
      EXPECT_FALSE(ctx.printer.loaded);
    }
    // A malformed token: the line up to the bad character, then the messages.
    ctx.printer.loaded = true;  // a definition loaded before stays loaded
    scr_clear(ctx.con);
    EXPECT_EQ(load(def_file(20, i, "1,2,\\Q,4")), 1);
    EXPECT_TRUE(shown("1,2,\\Q"));
    EXPECT_FALSE(shown("1,2,\\Q,"));
    EXPECT_TRUE(shown("Error interpreting " + title + " field from printer config file"));
    EXPECT_TRUE(shown("Error detected after scanning characters shown above"));
    EXPECT_TRUE(ctx.printer.loaded);
    ctx.printer.loaded = false;
    // Longer than its limit, over continuation lines too.
    if (i < 4 || i >= 13) {
      const int limit = i < 4 ? 50 : 70;
      std::string at_limit, over;
      for (int k = 0; k < limit; ++k) at_limit += k % 10 == 9 ? "65\\\r\n" : "65 ";
      over = at_limit + "65";
      EXPECT_EQ(load(def_file(20, i, at_limit.c_str())), 0);
      EXPECT_EQ(load(def_file(20, i, over.c_str())), 1);
      EXPECT_TRUE(shown("Field " + title + " in printer configuration file is too long"));
    }
  }
}

TEST_F(PrinterDefTest, TruncatedAndHostileFiles) {
  struct Case {
    std::string file, message;
  } cases[] = {
      {"", "Unable to find string ---- marking end of comments"},
      {"only comments\r\n---", "Unable to find string ---- marking end of comments"},
      {"----\r\n", "Error reading printer name field"},
      {"----\r\nPrinter name\r\n", "Error reading printer name field"},
      {"----\r\nPrinter name\r\nP\r\n", "Error reading label id field"},
      {"----\r\nPrinter name\r\nP\r\nLabel id\r\n", "Error reading label id field"},
      {"----\r\nPrinter name\r\nP\r\nLabel id\r\n\r\n", "Error reading printer 1,2,... init field"},
      {def_file(20, 4, "1234567890123456789012345678901234567890"),
       "Error interpreting label margin field"},
      {def_file(20, 0, std::string(100000, '\\').c_str()),
       "Error interpreting printer 1,2,... init"},
      {def_file(20, 3,
                [] {
                  std::string v;
                  for (int k = 0; k < 50000; ++k) v += k % 100 == 99 ? "\\\r\n" : "\\E ";
                  return v;
                }()
                    .c_str()),
       "Field printer deinit in printer configuration file is too long"},
      {def_file(20, 5, std::string(100000, '7').c_str()), "Error interpreting label columns field"},
      {std::string("\0\xff\x1b[2J----", 9), "Unable to find string ----"},
  };
  for (const auto& c : cases) {
    scr_clear(ctx.con);
    EXPECT_EQ(load(c.file), 1) << c.message;
    EXPECT_TRUE(shown(c.message)) << c.message;
    EXPECT_FALSE(ctx.printer.loaded);
  }
  // A line of 300 characters is two lines: the rest is the next line.
  std::string s = def_file();
  s.replace(s.find("Test Printer"), 12, std::string(300, 'N'));
  EXPECT_EQ(load(s), 1);
  EXPECT_EQ(ctx.printer.printer_name, std::string(254, 'N'));
}

TEST_F(PrinterDefTest, ControlStringsNeverReachTheTerminal) {
  // A title-setting escape as a control string, in the name and as a
  // malformed value: read and kept, never written to the terminal.
  std::string s = def_file();
  s.replace(s.find("\\E E"), 4, "\\E ] \\0 ; P W N E D 7");
  s.replace(s.find("Test Printer"), 12, "Evil\x1b]0;PWNED\x07");
  ASSERT_EQ(load(s), 0);
  EXPECT_EQ(ctx.printer.multi_init, "\x1b]0;PWNED\x07");
  EXPECT_EQ(load(def_file(20, 2, "\x1b]0;PWNED\x07")), 1);
  h.dev.type(" ");
  get_key(ctx.con);  // the screen is drawn at a key wait
  EXPECT_EQ(h.dev.out.find("\x1b]0;"), std::string::npos);
}

TEST_F(PrinterDefTest, NameAskedWithTheEnvironmentsDefault) {
  dir->write("DEFS/LASER.DEF", def_file());
  h.os.env.set("DVXPRINT", "C:\\DEFS\\LASER");
  h.dev.type("\r");
  ASSERT_EQ(read_printer_def(ctx, false), 0);
  EXPECT_TRUE(shown("Enter/edit printer configuration file name"));
  EXPECT_EQ(ctx.printer.file_name, "C:\\DEFS\\LASER.DEF");
  // Loaded: no question unless asked again; the last name is offered.
  EXPECT_EQ(read_printer_def(ctx, false), 0);
  h.dev.type("\r");
  EXPECT_EQ(read_printer_def(ctx, true), 0);
  EXPECT_TRUE(h.dev.input.empty());
  ctx.printer.loaded = false;
  h.dev.type(std::string(1, static_cast<char>(kKeyEscape)));
  EXPECT_EQ(read_printer_def(ctx, false), 1);
  ctx.printer.file_name.clear();
  h.os.env.set("DVXPRINT", "C:\\NONE.DEF");
  h.dev.type("\r");
  EXPECT_EQ(read_printer_def(ctx, false), 1);
  EXPECT_TRUE(shown("File C:\\NONE.DEF not found"));
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// The sample definitions we ship read without a fault.
TEST_F(PrinterDefTest, SampleDefinitions) {
  for (const char* name : {"DV35A4.DEF", "DV35LTR.DEF", "DV35A4PS.DEF", "DV35LTPS.DEF"}) {
    std::ifstream f(std::string(DV_SOURCE_DIR) + "/share/" + name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    ctx.printer.loaded = false;
    EXPECT_EQ(load(s.str()), 0) << name;
    EXPECT_GT(ctx.printer.label_width, 20) << name;
  }
  EXPECT_EQ(ctx.printer.box_side, "3 0 rmoveto 0 exch rlineto");
}

}  // namespace
}  // namespace dv
