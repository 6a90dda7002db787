// Today's archives and pictures end to end in one process: a folder with a
// .tar.gz, a 7z and a JPEG indexed by the extended edition, saved, then a
// member found by a word of its stored path from the shell; the standard
// edition records none of it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/config_items.h"
#include "core/context.h"
#include "core/database.h"
#include "dirvault/shell.h"
#include "indexing/indexing.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

std::string today_fixture(const std::string& name) {
  std::ifstream f(std::string(DV_SOURCE_DIR) + "/tests/fixtures/today/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct ArchivesEndToEnd : ::testing::Test {
  test::Harness h;
  Context& ctx = *h.ctx;
  test::TempDir& c = h.mount_temp('C');
  test::TempDir usb;
  std::string out;

  ArchivesEndToEnd() {
    h.os.process.stdout_sink = [this](std::string_view s) { out += s; };
    set_config_defaults(ctx);
    test::make_tables(ctx, 300, 40, 10);
    ctx.set.ask_replace = 0;
    ctx.set.auto_comment = 0;
    ctx.prog.db_file_name = "C:\\DIRVAULT.DIR";
    usb.write(".dvxlabel", "USBSTICK\n");
    usb.write("Backup of the reports.tar.gz", today_fixture("members.tgz"));
    usb.write("members.7z", today_fixture("members.7z"));
    usb.write("Holiday photo.jpg", today_fixture("photo.jpg"));
  }
  void index() {
    ASSERT_TRUE(h.os.drives.mount('A', usb.path().string()));
    h.dev.type(" q");
    diskadd(ctx, kPassIndex);
    h.dev.keys({kKeyEnter});  // the name offered
    ASSERT_EQ(save_database(ctx), 0);
  }
  int count(const std::string& name, const std::string& comment) {
    int n = 0;
    for (int i = 0; i < ctx.cat.file_count; ++i) {
      const FileEntry& e = ctx.cat.files[i];
      if (std::string(e.name) + "." + e.ext == name && e.comment == comment) ++n;
    }
    return n;
  }
};

TEST_F(ArchivesEndToEnd, MembersIndexedAndFoundByTheirPaths) {
  ctx.prog.extended = true;
  index();
  EXPECT_EQ(count("QUARTERL.DOC", "docs/Quarterly Report 1992.doc"),
            2);  // in the .tar.gz and the 7z
  EXPECT_EQ(count("README.TXT", ""), 2);
  bool photo = false;
  for (int i = 0; i < ctx.cat.file_count; ++i)
    photo = photo || ctx.cat.files[i].category == "64x48x16777216";
  EXPECT_TRUE(photo);
  out.clear();
  shell_main(h.os, {"--search", "quarterly report"}, ShellEnd::kReturn, true);
  size_t shown = 0;
  for (size_t at = out.find("QUARTERL DOC"); at != std::string::npos;
       at = out.find("QUARTERL DOC", at + 1))
    ++shown;
  EXPECT_EQ(shown, 2u) << out;
}

TEST_F(ArchivesEndToEnd, TheStandardEditionRecordsNoneOfIt) {
  index();
  EXPECT_EQ(count("QUARTERL.DOC", "docs/Quarterly Report 1992.doc"), 0);
  for (int i = 0; i < ctx.cat.file_count; ++i) EXPECT_FALSE(ctx.cat.files[i].is_member()) << i;
}

}  // namespace
}  // namespace dv
