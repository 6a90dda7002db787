// A user prints a file listing on the printer, once as text and once with
// the PostScript printer switched on, through lp to a print server of the
// test's own: on a raw queue what reaches the printer's device is checked
// byte for byte; on queues with a driver, that the driver read the job as
// what it is (text in UTF-8, PostScript).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/cups.h"
#include "tests/e2e/steps.h"
#include "tests/e2e/temp_tree.h"
#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

// From the main menu: every file by name to the printer (no pause at the
// page breaks).
void print_listing(Tmux& t) {
  ASSERT_NO_FATAL_FAILURE(list_every_file_by_name(t));
  t.type("p");
  ASSERT_TRUE(t.wait_for("How many blank lines do you want when first sort key changes?"))
      << t.screen_text();
  t.keys({"Enter"});
}

// Once the report is printed, back from the listing menu.
void back_to_main(Tmux& t) {
  t.keys({"R"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu")) << t.screen_text();
}

// A session with disk A at `disk`, started in `home`, whose default print
// command, lp, goes to this server's printer.
TmuxOptions printing_session(const TempTree& disk, const TempTree& home, const PrivateCups& cups) {
  TmuxOptions opts;
  opts.cwd = home.path;
  opts.env["DVXDRIVES"] = "A=" + disk.path;
  opts.env["CUPS_SERVER"] = cups.server();
  opts.env["LPDEST"] = "dvtest";
  return opts;
}

// From the main menu: the listing printed, the job the queue passed on
// fetched, and back to the main menu.
void print_job(Tmux& t, PrivateCups& cups, std::optional<std::string>& job) {
  ASSERT_NO_FATAL_FAILURE(print_listing(t));
  job = cups.next_job();
  ASSERT_TRUE(job) << cups.log();
  ASSERT_NO_FATAL_FAILURE(back_to_main(t));
}

// From the main menu to the PostScript settings and back: "Use Postscript
// printer" switched on.
void use_postscript(Tmux& t) {
  t.keys({"O"});
  ASSERT_TRUE(t.wait_for("Primary Configuration Menu")) << t.screen_text();
  t.keys({"P"});
  ASSERT_TRUE(t.wait_for("Printer configuration menu")) << t.screen_text();
  t.keys({"O"});
  ASSERT_TRUE(t.wait_for("Postscript Printer Setup")) << t.screen_text();
  t.keys({"P"});
  ASSERT_TRUE(t.wait_for("YES")) << t.screen_text();
  for (const char* menu :
       {"Printer configuration menu", "Primary Configuration Menu", "Dirvault Main Menu"}) {
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for(menu)) << t.screen_text();
  }
}

// The text on the pages of a PostScript job, through ps2pdf and pdftotext;
// empty when they fail.
std::string text_of_postscript(const TempTree& dir, const std::string& ps) {
  dir.write("job.ps", ps);
  const std::string base = shell_quote(dir.path + "/job");
  FILE* p =
      popen(("ps2pdf " + base + ".ps " + base + ".pdf && pdftotext -layout " + base + ".pdf - 2>&1")
                .c_str(),
            "r");
  if (!p) return {};
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  return pclose(p) == 0 ? text : std::string();
}

TEST(PrintEndToEnd, TextAndPostScriptListingsReachThePrinter) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  if (!PrivateCups::available()) GTEST_SKIP() << "CUPS (cupsd, lp, lpadmin) not installed";
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.error();
  ASSERT_TRUE(cups.add_printer("dvtest")) << cups.error();

  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  disk.write(".dvxlabel", "PRINTED\n");
  disk.write("readme.txt", "hello\n");
  disk.write("set(1).dat", "x\n");
  Tmux t({}, printing_session(disk, home, cups));
  ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "PRINTED"));

  std::optional<std::string> text;
  ASSERT_NO_FATAL_FAILURE(print_job(t, cups, text));
  // The listing as the report writes it: its heading, a line per file,
  // CR LF line ends, nothing added by the queue.
  EXPECT_NE(text->find("DIRVAULT.DIR File Listing"), std::string::npos) << *text;
  EXPECT_NE(text->find("README   TXT"), std::string::npos) << *text;
  EXPECT_NE(text->find("SET(1)   DAT"), std::string::npos) << *text;
  EXPECT_EQ(text->find('\n'), text->find("\r\n") + 1) << *text;
  EXPECT_EQ(text->find("%!"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(use_postscript(t));
  std::optional<std::string> ps;
  ASSERT_NO_FATAL_FAILURE(print_job(t, cups, ps));
  // The program as written: the end-of-job byte and the procedures first,
  // the file names in strings (brackets escaped), the trailer and the
  // end-of-job byte last.
  EXPECT_EQ(ps->substr(0, 9), "\x04\r\n/p\r\n{\t") << *ps;
  EXPECT_NE(ps->find("/Courier findfont"), std::string::npos) << *ps;
  EXPECT_NE(ps->find("README   TXT"), std::string::npos) << *ps;
  EXPECT_NE(ps->find("SET\\(1\\)   DAT"), std::string::npos) << *ps;
  const std::string trailer = ") L currentpoint exch sub pgtop lt {p} if\r\n\x04";
  ASSERT_GE(ps->size(), trailer.size());
  EXPECT_EQ(ps->substr(ps->size() - trailer.size()), trailer) << *ps;
}

// The same listings on queues with a driver: a text-only printer that is
// sent UTF-8, and a PDF printer's PostScript driver.
TEST(PrintEndToEnd, QueuesWithADriverReadTheListings) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux not available";
  if (!PrivateCups::available()) GTEST_SKIP() << "CUPS (cupsd, lp, lpadmin) not installed";
  const char* const pdf_ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  if (std::system("command -v ps2pdf >/dev/null && command -v pdftotext >/dev/null") != 0 ||
      !std::filesystem::exists(pdf_ppd))
    GTEST_SKIP() << "the PDF printer's driver, ps2pdf or pdftotext not installed";
  PrivateCups cups;
  ASSERT_TRUE(cups.running()) << cups.error();
  ASSERT_TRUE(cups.add_printer(
      "dvtest", "-m drv:///cupsfilters.drv/textonly.ppd -o PrinterEncoding-default=UTF-8"))
      << cups.error();

  TempTree disk, home;
  ASSERT_FALSE(disk.path.empty());
  ASSERT_FALSE(home.path.empty());
  disk.write(".dvxlabel", "PRINTED\n");
  disk.write("caf\u00e9.txt", "hello\n");
  disk.write("readme.txt", "hello\n");
  Tmux t({}, printing_session(disk, home, cups));
  ASSERT_NO_FATAL_FAILURE(index_first_disk(t, "PRINTED"));

  // The text-only driver lays the page out again and sends it in UTF-8:
  // the code page's characters arrive as such.
  std::optional<std::string> text;
  ASSERT_NO_FATAL_FAILURE(print_job(t, cups, text));
  EXPECT_NE(text->find("DIRVAULT.DIR File Listing"), std::string::npos) << *text;
  EXPECT_NE(text->find("CAF\u00c9     TXT"), std::string::npos) << *text;
  EXPECT_NE(text->find("README   TXT"), std::string::npos) << *text;

  // The PDF printer's driver takes PostScript only when told it is: the
  // page it makes shows the listing.
  ASSERT_TRUE(cups.add_printer("dvtest", std::string("-P ") + pdf_ppd)) << cups.error();
  ASSERT_NO_FATAL_FAILURE(use_postscript(t));
  std::optional<std::string> ps;
  ASSERT_NO_FATAL_FAILURE(print_job(t, cups, ps));
  EXPECT_EQ(ps->rfind("%!PS-Adobe", 0), 0u) << "not the driver's PostScript: " << ps->substr(0, 40);
  const std::string page = text_of_postscript(home, *ps);
  EXPECT_NE(page.find("DIRVAULT.DIR File Listing"), std::string::npos) << page << *ps;
  EXPECT_NE(page.find("README   TXT"), std::string::npos) << page;
  EXPECT_NE(page.find("CAF?     TXT"), std::string::npos) << page;
}

}  // namespace
}  // namespace dv::e2e
