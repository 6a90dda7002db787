// The command-line modes on a hand-made database: what each finds and
// prints, the exit statuses, the loader's messages on standard error, and
// standard output free of control bytes whatever the catalogue holds.
#include "dirvault/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/dbbytes.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::DbBytes;
using test::Harness;
using test::TempDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Two disks: DISK1 with a disk comment, a commented file in \DOCS, an
// archive and its member; TOOLS with SETUP.EXE (a category), CHANGE.LOG and
// a directory .ID entry with a comment.
std::string sample_db(const std::string& readme_comment = "read me first") {
  DbBytes b;
  b.header(2, 3, 7);
  b.disk("DISK1", 4, 1).disk("TOOLS", 3, 1);
  b.subdir(0, "Root").subdir(0, "\\DOCS").subdir(1, "\\BIN");
  b.file("", "ID", 0, 0, false, "disk one comment", {}, 0);
  b.file("README", "TXT", 0, 1, false, readme_comment, {}, 1234);
  b.file("PACK", "ZIP", 0, 0, false, {}, {}, 5000);
  b.file("INSIDE", "TXT", 0, 2, true, {}, {}, 77);
  b.file("", "ID", 1, 2, false, "tax papers", {}, 0);
  b.file("SETUP", "EXE", 1, 2, false, {}, "install", 9000);
  b.file("CHANGE", "LOG", 1, 2, false, {}, {}, 10);
  return b.bytes;
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : drive(h.mount_temp('C')) {
    h.os.process.stdout_sink = [this](std::string_view s) { out += s; };
    h.os.process.stderr_sink = [this](std::string_view s) { err += s; };
    drive.write("DIRVAULT.DIR", sample_db());
  }
  int run(std::vector<std::string> args) {
    out.clear();
    err.clear();
    return shell_main(h.os, args);
  }
  // Only the name, size, volume and archive columns, so lines stay short.
  void narrow_config() {
    drive.write("DIRVAULT.CNF", test::config_file_with([&](Context& c) {
                  Settings& s = c.set;
                  s.out_dup_flag = s.out_date = s.out_time = s.out_seconds = 0;
                  s.out_subdir = s.out_comment = s.out_category = 0;
                  s.out_size = s.out_volume = s.out_archive_name = 1;
                }));
  }

  Harness h;
  TempDir& drive;
  std::string out, err;
};

TEST_F(ShellTest, FindAndSearchListTheMatchingFiles) {
  narrow_config();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Members of archives are found; .ID entries never.
      {{"--find", "*.TXT"},
       {"README   TXT    1234  DISK1", "INSIDE   TXT      77  DISK1        PACK.ZIP"}},
      {{"--find", "*.*"},
       {"README   TXT    1234  DISK1", "PACK     ZIP    5000  DISK1",
        "INSIDE   TXT      77  DISK1        PACK.ZIP", "SETUP    EXE    9000  TOOLS",
        "CHANGE   LOG      10  TOOLS"}},
      // Several patterns, lower case, catalogue order kept.
      {{"--find", "setup.exe", "read??.*"},
       {"README   TXT    1234  DISK1", "SETUP    EXE    9000  TOOLS"}},
      // Text anywhere: extension LOG, a category, a lower-case text.
      {{"--search", "log"}, {"CHANGE   LOG      10  TOOLS"}},
      {{"--search", "stal"}, {"SETUP    EXE    9000  TOOLS"}},
      // A comment: the file's, and a directory's .ID entry (its extension
      // ID alone finds nothing).
      {{"--search", "ME FIRST", "tax"},
       {"README   TXT    1234  DISK1", "Subdirectory \\BIN     TOOLS"}},
      {{"--search", "id"}, {"INSIDE   TXT      77  DISK1        PACK.ZIP"}},
      // Sort keys as the prompt takes them: size decreasing.
      {{"--find", "*", "--sort", "-6"},
       {"SETUP    EXE    9000  TOOLS", "PACK     ZIP    5000  DISK1", "README   TXT    1234  DISK1",
        "INSIDE   TXT      77  DISK1        PACK.ZIP", "CHANGE   LOG      10  TOOLS"}},
      // --db before the mode.
      {{"--db", "DIRVAULT.DIR", "--find", "CHANGE.*"}, {"CHANGE   LOG      10  TOOLS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run(c.args), kShellFound);
    EXPECT_EQ(lines_of(out), c.lines);
    EXPECT_EQ(err, "");
  }
}

// Patterns and texts arrive from the host as UTF-8: they are matched as
// code page 437, upper-cased as the full screen does (plain letters), and
// one holding a character the code page lacks finds nothing.
TEST_F(ShellTest, PatternsAndTextsInUtf8) {
  narrow_config();
  DbBytes b;
  b.header(1, 1, 3).disk("DISK1", 3, 0).subdir(0, "Root");
  b.file("CAF\x90", "TXT", 0, 0, false,
         "Cr\x8Ame br\x96l\x82"
         "e",
         {}, 10);  // CAFÉ.TXT, "Crème brûlée"
  b.file("CAFE", "TXT", 0, 0, false, {}, {}, 20);
  b.file("CAF\xC3\xA9", "TXT", 0, 0, false, {}, {},
         30);  // the bytes of é in UTF-8, as code page 437
  drive.write("DIRVAULT.DIR", b.bytes);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"--find", "CAFÉ.*"}, kShellFound, {"CAFÉ     TXT      10  DISK1"}},
      {{"--find", "caf\xc3\xa9.txt"},
       kShellNothing,
       {}},  // é stays lower case, as typed on the full screen
      {{"--find", "CAF€.*"}, kShellNothing, {}},  // not a wildcard
      {{"--find", "CAF€.*", "cafe.*"}, kShellFound, {"CAFE     TXT      20  DISK1"}},
      {{"--search", "crème"}, kShellFound, {"CAFÉ     TXT      10  DISK1"}},
      {{"--search", "brû", "€"}, kShellFound, {"CAFÉ     TXT      10  DISK1"}},
      {{"--search", "caf€"}, kShellNothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(lines_of(out), c.lines);
    EXPECT_EQ(err, "");
  }
}

// Members whose links only the whole table can settle (one the read
// repairs, one naming an archive long before it) are listed as the
// full-screen program holds them, with the read's warning.
TEST_F(ShellTest, FindOnACatalogueWithDamagedMemberLinks) {
  narrow_config();
  DbBytes b;
  b.header(2, 1, 5).disk("DISK1", 4, 0).disk("TOOLS", 1, 0).subdir(0, "Root");
  b.file("PACK", "ZIP", 0, 0, false, {}, {}, 5000);
  b.file("OTHER", "ZIP", 0, 0, false, {}, {}, 6000);
  b.file("FAR", "TXT", 0, 0, true, {}, {}, 11);
  b.file("MOVED", "TXT", 1, 1, true, {}, {}, 22);
  b.file("SETUP", "EXE", 1, 0, false, {}, {}, 9000);
  drive.write("DAMAGED.DIR", b.bytes);
  for (const char* spec : {"FAR.TXT", "*.TXT"}) {
    SCOPED_TRACE(spec);
    EXPECT_EQ(run({"--find", spec, "--db", "DAMAGED.DIR"}), kShellFound);
    const std::vector<std::string> want = {"FAR      TXT      11  DISK1        PACK.ZIP",
                                           "MOVED    TXT      22  DISK1        OTHER.ZIP"};
    EXPECT_EQ(lines_of(out), spec[0] == 'F' ? std::vector<std::string>{want[0]} : want);
    EXPECT_NE(err.find("Invalid volume number found for archive file member(s)."),
              std::string::npos)
        << err;
  }
}

TEST_F(ShellTest, VolumesOneLinePerDiskInNameOrder) {
  DbBytes b;
  b.header(3, 1, 0);
  b.disk("ZIPS", 4, 2, 5000, 0x1A21, 'Y')
      .disk("DISK 10", 0, 0, 7, 0x1865)
      .disk("BACKUP", 12, 3, 0, 0x1A21, 'N', 720);
  b.subdir(0, "Root");
  drive.write("DIRVAULT.DIR", b.bytes);
  EXPECT_EQ(run({"--volumes"}), kShellFound);
  EXPECT_EQ(lines_of(out),
            (std::vector<std::string>{
                "BACKUP               0          720       12        3     1/ 1/93      N",
                "DISK 10              7      1457664        0        0     3/ 5/92      N",
                "ZIPS              5000      1457664        4        2     1/ 1/93      Y",
            }));
  EXPECT_EQ(run({"--csv", "--volumes"}), kShellFound);
  EXPECT_EQ(lines_of(out)[1], "\"DISK 10    \",7,1457664,0,0,3,5,92,N");
  drive.write("DIRVAULT.CNF", test::config_file_with([](Context& c) { c.set.date_style = 3; }));
  EXPECT_EQ(run({"--volumes", "--db", "DIRVAULT.DIR"}), kShellFound);
  EXPECT_EQ(lines_of(out)[1],
            "DISK 10              7      1457664        0        0     5-Mar-92     N");
  // A database without disks lists nothing.
  drive.write("EMPTY.DIR", DbBytes().header(0, 1, 0).subdir(0, "Root").bytes);
  EXPECT_EQ(run({"--volumes", "--db", "EMPTY.DIR"}), kShellNothing);
  EXPECT_EQ(out, "");
}

TEST_F(ShellTest, TheUsersStylesAndWrappedComments) {
  drive.write("DIRVAULT.CNF", test::config_file_with([](Context& c) {
                Settings& s = c.set;
                s.out_dup_flag = s.out_time = s.out_subdir = s.out_comment = s.out_category = 0;
                s.date_style = 3;
                s.name_style = 1;
              }));
  EXPECT_EQ(run({"--find", "*.EXE"}), kShellFound);
  EXPECT_EQ(out, "SETUP.EXE       9000   1-Jan-93  TOOLS\n");
  // Default fields: the comment wraps onto an indented line of its own.
  drive.write("DIRVAULT.CNF", test::config_file_with([](Context& c) {
                c.set.paper_width = 60;
                c.set.out_time = c.set.out_seconds = 0;
                c.con.wrap_indent = 4;
              }));
  drive.write("DIRVAULT.DIR",
              sample_db("a long comment that cannot fit on the first line of the entry"));
  EXPECT_EQ(run({"--find", "README.*"}), kShellFound);
  std::vector<std::string> lines = lines_of(out);
  ASSERT_GE(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].substr(0, 8), "README  ");
  EXPECT_EQ(lines[1].find_first_not_of(' '), 4u) << out;
  for (const std::string& l : lines) EXPECT_LE(l.size(), 60u) << l;
}

// Reads `text` with Python's csv module and prints each row as fields
// joined by '|'.
std::string python_csv(const std::string& text) {
  TempDir t;
  t.write("in.csv", text);
  const std::string cmd =
      "python3 -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', "
      "encoding='utf-8')): print('|'.join(r))\" " +
      (t.path() / "in.csv").string();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::string result;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.append(buf, n);
  pclose(p);
  return result;
}

TEST_F(ShellTest, CsvLinesReadBackAsFields) {
  drive.write("DIRVAULT.DIR", sample_db("say \"hi\", twice"));
  ASSERT_EQ(run({"--find", "*.TXT", "--csv"}), kShellFound);
  EXPECT_EQ(lines_of(out)[0],
            R"("README","TXT",1234,1,1,93,12,0,0,"DISK1      ","\DOCS","","","say ""hi"", twice")");
  if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 not installed";
  EXPECT_EQ(python_csv(out),
            "README|TXT|1234|1|1|93|12|0|0|DISK1      |\\DOCS|||say \"hi\", twice\n"
            "INSIDE|TXT|77|1|1|93|12|0|0|DISK1      |Root|PACK.ZIP||\n");
}

TEST_F(ShellTest, ExitStatusesAndMessages) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* err;  // what standard error holds (a part of it)
  };
  drive.write("BIG.DIR", DbBytes(true).header(1, 1, 0).bytes);
  drive.write("CUT.DIR", sample_db().substr(0, 100));
  drive.write("TEXT.DIR", "hello\n");
  const Case cases[] = {
      {"nothing found", {"--find", "*.COM"}, kShellNothing, ""},
      {"nothing found by a search", {"--search", "ZZZ"}, kShellNothing, ""},
      {"no mode", {"--db", "X.DIR"}, kShellError, "one of --find"},
      {"no pattern", {"--find"}, kShellError, "--find needs"},
      {"sort of volumes", {"--volumes", "--sort", "1"}, kShellError, "--sort applies"},
      {"stray argument", {"--volumes", "X"}, kShellError, "unexpected argument X"},
      {"two modes", {"--find", "A", "--search", "B"}, kShellError, "only one"},
      {"unknown option", {"--frobnicate"}, kShellError, "unknown option --frobnicate"},
      {"value missing", {"--find", "A", "--db"}, kShellError, "--db needs a value"},
      {"bad sort key", {"--find", "*", "--sort", "3,x"}, kShellError, "Error, bad sort option x"},
      {"sort key out of range",
       {"--find", "*", "--sort", "40"},
       kShellError,
       "Illegal sort option 40"},
      {"missing database",
       {"--find", "*", "--db", "NONE.DIR"},
       kShellError,
       "File C:\\NONE.DIR not found"},
      {"large edition",
       {"--find", "*", "--db", "BIG.DIR"},
       kShellError,
       "This database requires DIRVAULT/Extended"},
      {"large edition, extended, cut short",
       {"--extended", "--volumes", "--db", "BIG.DIR"},
       kShellError,
       "Error reading database, nv, ns, nf = 0, -1, -1."},
      {"damaged",
       {"--find", "*", "--db", "CUT.DIR"},
       kShellError,
       "Error reading database, nv, ns, nf = 1, 2, 0."},
      {"not a database",
       {"--search", "A", "--db", "TEXT.DIR"},
       kShellError,
       "is not a DIRVAULT database!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    if (c.status == kShellError) {
      EXPECT_EQ(err.rfind("dirvault: ", 0), 0u) << err;
      // The message itself is one line; a usage error adds the hint.
      std::vector<std::string> lines = lines_of(err);
      EXPECT_EQ(lines.size(), err.find("Try '") != std::string::npos ? 2u : 1u) << err;
    }
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
  }
  // Nothing was written: the database and the drive are as they were.
  EXPECT_EQ(drive.read("DIRVAULT.DIR"), sample_db());
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "DIRVAULT.BAK"));
  EXPECT_FALSE(std::filesystem::exists(drive.path() / "DIRVAULT.CNF"));
}

// The extended edition, by the option anywhere or by the caller, answers
// as the standard one and reads its companion settings file (here a
// damaged one, which it reports).
TEST_F(ShellTest, ExtendedEditionAnswersAlike) {
  narrow_config();
  drive.write("DIRVAULT.CNX", "DVXCNX\nTAR=perhaps\n");
  ASSERT_EQ(run({"--volumes"}), kShellFound);
  const std::string standard = out;
  EXPECT_EQ(err, "");
  for (bool by_caller : {false, true}) {
    SCOPED_TRACE(by_caller);
    out.clear();
    err.clear();
    const int status = by_caller ? shell_main(h.os, {"--volumes"}, ShellEnd::kReturn, true)
                                 : shell_main(h.os, {"--volumes", "--extended"});
    EXPECT_EQ(status, kShellFound);
    EXPECT_EQ(out, standard);
    EXPECT_NE(err.find("Error reading extended settings file C:\\DIRVAULT.CNX: line 2 is damaged"),
              std::string::npos)
        << err;
  }
}

// A host path: its own directory becomes a drive; a link to a file in
// another directory leads there. Messages name the path as given, never
// the drive made for it.
TEST_F(ShellTest, DatabaseByHostPath) {
  TempDir elsewhere, links;
  elsewhere.write("my catalogue.dir", sample_db());
  std::filesystem::create_symlink(elsewhere.path() / "my catalogue.dir", links.path() / "link.dir");
  const std::string none = (elsewhere.path() / "none.dir").string();
  const std::string dangling = (links.path() / "gone.dir").string();
  std::filesystem::create_symlink(elsewhere.path() / "gone", dangling);
  for (const std::string& db :
       {(elsewhere.path() / "my catalogue.dir").string(), (links.path() / "link.dir").string()}) {
    SCOPED_TRACE(db);
    EXPECT_EQ(run({"--find", "SETUP.EXE", "--db", db}), kShellFound) << err;
    EXPECT_NE(out.find("SETUP    EXE"), std::string::npos) << out << err;
  }
  struct Case {
    std::string db;
    std::string err;
  };
  const Case cases[] = {
      {none, "dirvault: File " + none +
                 " not found, any in-memory data preserved, default name updated\n"},
      {dangling, "dirvault: File " + dangling +
                     " not found, any in-memory data preserved, default name updated\n"},
      {"/nope/x.dir", "dirvault: /nope/x.dir: no such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    EXPECT_EQ(run({"--find", "*", "--db", c.db}), kShellError);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(ShellTest, NoControlBytesReachStandardOutput) {
  // Escape sequences and other control bytes in every text a line shows.
  DbBytes b;
  b.header(1, 2, 3);
  b.disk("\x1b[2J\x07X");
  b.subdir(0, "Root").subdir(0, "\\\x1b]0;T\x07");
  b.file("", "ID", 0, 0, false, "\x1b[31mred",
         "\x9b"
         "1m",
         0);
  b.file("A\x1b", "T\x1bX", 0, 1, false, "esc \x1b[5m in comment",
         "\x1b"
         "cat");
  b.file("M\x1b", "\x1b", 0, 1, true, "\x01\x02\x0d\x0a", "x");
  drive.write("DIRVAULT.DIR", b.bytes);
  const std::vector<std::vector<std::string>> runs = {
      {"--find", "*"},       {"--find", "*", "--csv"},
      {"--search", "\x1b"},  {"--search", "E", "--csv"},
      {"--search", "red"},   {"--volumes"},
      {"--volumes", "--csv"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + (args.size() > 2 ? " " + args[2] : ""));
    EXPECT_EQ(run(args), kShellFound);
    EXPECT_FALSE(out.empty());
    for (unsigned char c : out)
      EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F && c != 0x9B)) << int(c);
    EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);  // C1 CSI as UTF-8
  }
}

// A line of plain text is copied whole: a byte outside plain ASCII comes
// out as its glyph at every place of a line, in lines shorter and longer
// than a block, and a comment that wraps breaks its line wherever it falls.
TEST_F(ShellTest, EveryByteShowsAsItsGlyphWhereverItFalls) {
  drive.write("DIRVAULT.CNF", test::config_file_with([](Context& c) {
                Settings& s = c.set;
                s.out_dup_flag = s.out_size = s.out_date = s.out_time = s.out_seconds = 0;
                s.out_volume = s.out_subdir = s.out_archive_name = s.out_category = 0;
                s.out_comment = 1;
                s.paper_width = 64;
              }));
  auto shown = [](const std::string& cp437) {
    std::string s;
    for (unsigned char c : cp437) {
      if (c == 0x01)
        s += '?';  // a continuation mark inside a text
      else if (c >= 0x20 && c < 0x7F)
        s += static_cast<char>(c);
      else
        platform::append_utf8(s, platform::cp437_glyph(c));
    }
    return s;
  };
  std::vector<std::string> comments, expected;
  for (size_t length : {1, 2, 9, 48})
    for (size_t at = 0; at < length; ++at)
      for (char c : {'\x01', '\x07', '\x7f', '\x82', '\xff'}) {
        std::string comment(length, 'x');
        comment[at] = c;
        comments.push_back(comment);
      }
  // Too long for the line (not for a comment, 64 at most): broken at the
  // blank, which falls within the line.
  for (size_t word = 37; word < 50; ++word)
    comments.push_back(std::string(word, 'y') + " \x82" + std::string(12, 'z'));
  DbBytes b;
  b.header(1, 1, static_cast<uint32_t>(comments.size()));
  b.disk("DISK1", static_cast<uint32_t>(comments.size()), 1).subdir(0, "Root");
  for (size_t i = 0; i < comments.size(); ++i) {
    std::string name = std::to_string(i);
    name = "F" + std::string(3 - std::min<size_t>(name.size(), 3), '0') + name;
    b.file(name, "TXT", 0, 0, false, comments[i]);
    const std::string head = name + std::string(9 - name.size(), ' ') + "TXT";
    if (head.size() + 2 + comments[i].size() <= 64) {
      expected.push_back(head + "  " + shown(comments[i]));
    } else {
      const size_t blank = comments[i].rfind(' ');
      expected.push_back(head + "  " + shown(comments[i].substr(0, blank)));
      expected.push_back(shown(comments[i].substr(blank + 1)));
    }
  }
  drive.write("DIRVAULT.DIR", b.bytes);
  ASSERT_EQ(run({"--find", "*.TXT"}), kShellFound) << err;
  const std::vector<std::string> got = lines_of(out);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i;
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// The site from the shell: written, written again in place of its own
// earlier site (by the extended edition, alike), refused over any other
// folder; usage errors and an unreadable database write nothing.
TEST_F(ShellTest, HtmlWritesTheSiteAndReplacesOnlyItsOwn) {
  TempDir where;
  const std::string site = (where.path() / "site").string();
  std::string first;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> args{"--html", site};
    if (round) args.push_back("--extended");
    EXPECT_EQ(run(args), kShellFound) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    std::ifstream in(site + "/index.html");
    const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(index.find(">DISK1</a>"), std::string::npos);
    EXPECT_NE(index.find(">TOOLS</a>"), std::string::npos);
    if (round)
      EXPECT_EQ(index, first);
    else
      first = index;
  }
  where.write("mine/keep.txt", "mine");
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{"--html", (where.path() / "mine").string()}, "is not a site written by dirvault"},
      {{"--html"}, "--html needs the site's folder"},
      {{"--html", site + "2", "--csv"}, "--csv does not apply"},
      {{"--html", site + "2", "--db", "NONE.DIR"}, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), kShellError);
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
  }
  EXPECT_EQ(where.read("mine/keep.txt"), "mine");
  EXPECT_FALSE(std::filesystem::exists(site + "2"));
  size_t beside = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(where.path())) ++beside;
  EXPECT_EQ(beside, 2u);  // site and mine
}

}  // namespace
}  // namespace dv
