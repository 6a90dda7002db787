// The print command: split into words, started without a shell, given the
// text on its standard input and the port in DVXPORT; every way it can fail
// is a failure, never a signal that ends the program.
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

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

// The program must end while the print command runs: a command that has
// not taken all the text is ended (nothing half printed); one that has it
// all is left to finish. Either way the wait ends at once.
TEST(Printer, StopEndsTheWaitAtOnce) {
  test::TempDir dir;
  // Reads its input or not, then lingers; says when it is ready and when
  // it is ended.
  dir.write("slow.sh",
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
    EXPECT_EQ(print_text(env, "PRN", std::string(c.size, 'x'), stop[0]), kWriteFault);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
              4000);
    later.join();
    EXPECT_EQ(std::filesystem::exists(mark), c.ended);
    close(stop[0]);
    close(stop[1]);
  }
}

}  // namespace
}  // namespace dv::platform
