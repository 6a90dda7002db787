// The print command: split into words, started without a shell, given the
// text on its standard input and the port in DVXPORT; every way it can fail
// is a failure, never a signal that ends the program. The default lp is told
// the job's format, and a queue with a driver gets text as UTF-8.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace dv::platform {
namespace {

TEST(Printer, CommandGetsTheTextAndThePort) {
  test::TempDir dir;
  dir.write("lp.sh", "#!/bin/sh\ncat > \"$2\"\nprintf '%s|%s' \"$1\" \"$DVXPORT\" > \"$2.args\"\n");
  const std::string script = (dir.path() / "lp.sh").string();
  chmod(script.c_str(), 0755);
  const std::string out = (dir.path() / "got").string();
  Environment env;
  env.isolate();
  // Blanks and tabs separate words; a shell's quotes and $ mean nothing.
  env.set("DVXLP", "  " + script + " \t$HOME  " + out + " ");
  EXPECT_EQ(print_text(env, "LPT1", "page\r\n\f"), kOk);
  EXPECT_EQ(dir.read("got"), "page\r\n\f");
  EXPECT_EQ(dir.read("got.args"), "$HOME|LPT1");
}

TEST(Printer, FailuresAreReported) {
  Environment env;
  env.isolate();
  const std::string big(1 << 20, 'x');
  // A command that exits with an error, one that is not there, an empty
  // command, and one that does not read its input (the pipe breaks).
  for (const char* lp : {"/bin/false", "/nonexistent/lp", "   ", "/bin/true"}) {
    env.set("DVXLP", lp);
    EXPECT_EQ(print_text(env, "PRN", big), kWriteFault) << lp;
  }
}

// A listing byte of each kind: the page controls, other control bytes (the
// code page's pictures), ASCII, and the upper half.
TEST(Printer, TextForATextPrinterKeepsThePageControls) {
  const std::string cp437 = "\r\n\f\t\x01\x1b\x7f A~\x90\xc9\xcd\xbb\xb3\xe1\xff";
  EXPECT_EQ(cp437_text_to_utf8(cp437),
            "\r\n\f\t\u263A\u2190\u2302 A~\u00C9\u2554\u2550\u2557\u2502\u00DF\u00A0");
}

TEST(Printer, LpoptionsValues) {
  const std::string listing =
      "copies=1 device-uri=socket://127.0.0.1:9/?snmp=false printer-info=My\\ desk "
      "printer-location "
      "printer-make-and-model='Generic CUPS-PDF Printer (w/ options)' quoted=\"a 'b'\" "
      "esc='it\\'s'\n";
  EXPECT_EQ(lpoptions_value(listing, "copies"), "1");
  EXPECT_EQ(lpoptions_value(listing, "device-uri"), "socket://127.0.0.1:9/?snmp=false");
  EXPECT_EQ(lpoptions_value(listing, "printer-info"), "My desk");
  EXPECT_EQ(lpoptions_value(listing, "printer-location"), "");
  EXPECT_EQ(lpoptions_value(listing, "printer-make-and-model"),
            "Generic CUPS-PDF Printer (w/ options)");
  EXPECT_EQ(lpoptions_value(listing, "quoted"), "a 'b'");
  EXPECT_EQ(lpoptions_value(listing, "esc"), "it's");
  EXPECT_EQ(lpoptions_value(listing, "printer"), std::nullopt);
}

// The default lp and lpoptions are stand-ins on PATH: lp keeps its
// arguments and input, lpoptions says what the test's queue is.
TEST(Printer, DefaultLpIsToldWhatTheJobIs) {
  test::TempDir dir;
  dir.write("bin/lp",
            "#!/bin/sh\nfor a; do printf '%s|' \"$a\"; done > \"$OUT.args\"\ncat > \"$OUT\"\n");
  dir.write(
      "bin/lpoptions",
      "#!/bin/sh\n[ -n \"$MODEL\" ] || exit 1\necho \"copies=1 printer-make-and-model=$MODEL\"\n");
  for (const char* p : {"bin/lp", "bin/lpoptions"}) chmod((dir.path() / p).c_str(), 0755);
  const std::string out = (dir.path() / "job").string();
  const std::string listing = "CAF\x90     TXT\r\n\f";
  const std::string utf8 = "CAF\u00C9     TXT\r\n\f";
  const std::string text_option = "-o|document-format=text/plain;charset=utf-8|";
  struct Case {
    const char* model;  // empty: lpoptions fails
    PrintFormat format;
    std::string args, job;
  } cases[] = {
      {"'Generic CUPS-PDF Printer (w/ options)'", PrintFormat::kText, text_option, utf8},
      {"'Generic Text-Only Printer'", PrintFormat::kText, text_option, utf8},
      {"'Local Raw Printer'", PrintFormat::kText, "", listing},
      {"", PrintFormat::kText, "", listing},
      {"'Generic CUPS-PDF Printer (w/ options)'", PrintFormat::kPostScript,
       "-o|document-format=application/postscript|", listing},
      {"'Local Raw Printer'", PrintFormat::kPostScript,
       "-o|document-format=application/postscript|", listing},
  };
  for (const Case& c : cases) {
    Environment env;
    env.isolate({{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"},
                 {"OUT", out},
                 {"MODEL", c.model}});
    ASSERT_EQ(print_text(env, "PRN", listing, c.format), kOk) << c.model;
    EXPECT_EQ(dir.read("job.args"), c.args) << c.model;
    EXPECT_EQ(dir.read("job"), c.job) << c.model;
  }
  // A print command of the user's own gets the bytes and its own words.
  Environment env;
  env.isolate({{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"},
               {"OUT", out},
               {"MODEL", "'Generic Text-Only Printer'"},
               {"DVXLP", "lp -d desk"}});
  ASSERT_EQ(print_text(env, "PRN", listing, PrintFormat::kPostScript), kOk);
  EXPECT_EQ(dir.read("job.args"), "-d|desk|");
  EXPECT_EQ(dir.read("job"), listing);
}

// The program must end while the print command runs: a command that has
// not taken all the text is ended (nothing half printed); one that has it
// all is left to finish. Either way the wait ends at once.
TEST(Printer, StopEndsTheWaitAtOnce) {
  test::TempDir dir;
  // Reads its input or not, then lingers; says when it is ready and when
  // it is ended.
  dir.write(
      "slow.sh",
      "#!/bin/sh\n[ \"$1\" = all ] && cat >/dev/null\ntrap 'echo ended > \"$2\"; exit 1' TERM\n"
      ": > \"$2.ready\"\nsleep 5 & wait\n");
  const std::string script = (dir.path() / "slow.sh").string();
  chmod(script.c_str(), 0755);
  Environment env;
  env.isolate();
  struct Case {
    const char* takes;
    size_t size;  // beyond a pipe's buffer, or within it
    bool ended;
  };
  for (const Case& c : {Case{"none", 1u << 20, true}, Case{"all", 1000, false}}) {
    SCOPED_TRACE(c.takes);
    const std::string mark = (dir.path() / c.takes).string();
    env.set("DVXLP", script + " " + c.takes + " " + mark);
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    std::thread later([&] {
      for (int i = 0; i < 300 && !std::filesystem::exists(mark + ".ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ssize_t ignored = write(stop[1], "x", 1);
      (void)ignored;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(print_text(env, "PRN", std::string(c.size, 'x'), PrintFormat::kText, stop[0]),
              kWriteFault);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count(),
              4000);
    later.join();
    EXPECT_EQ(std::filesystem::exists(mark), c.ended);
    close(stop[0]);
    close(stop[1]);
  }
}

}  // namespace
}  // namespace dv::platform
