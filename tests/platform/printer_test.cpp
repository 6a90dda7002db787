// The print command: split into words, started without a shell, given the
// text on its standard input and the port in DVXPORT; every way it can fail
// is a failure, never a signal that ends the program.
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
}  // namespace dv::platform
