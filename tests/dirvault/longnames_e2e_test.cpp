// Long names kept as comments, end to end in one process: a folder of long
// UTF-8 names, a Rock Ridge and Joliet CD-ROM and a VFAT floppy indexed in
// one run with long names on, saved, then found by a word of a long name
// and listed from the shell; a re-index keeps the user's comment over the
// long name and gives a renamed file its new name.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "config/config_items.h"
#include "console/keyboard_state.h"
#include "core/context.h"
#include "core/database.h"
#include "dirvault/shell.h"
#include "indexing/indexing.h"
#include "platform/cp437.h"
#include "tests/support/harness.h"
#include "tests/support/sparse_image.h"

namespace dv {
namespace {

using test::Harness;
using test::TempDir;

struct LongNamesEndToEnd : ::testing::Test {
  Harness h;
  Context& ctx = *h.ctx;
  TempDir& c = h.mount_temp('C');
  TempDir usb, shelf;
  std::string out, err;

  LongNamesEndToEnd() {
    h.os.process.stdout_sink = [this](std::string_view s) { out += s; };
    h.os.process.stderr_sink = [this](std::string_view s) { err += s; };
    set_config_defaults(ctx);
    test::make_tables(ctx, 300, 40, 10);
    ctx.set.make_id_entries = 1;
    ctx.set.ask_replace = 0;
    ctx.set.auto_comment = 0;
    ctx.prog.extended = true;
    ctx.prog.db_file_name = "C:\\DIRVAULT.DIR";
    usb.write(".dvxlabel", "USBSTICK\n");
    usb.write("Quarterly Report 1992.doc", "q");
    usb.write("Strand in Kühlungsborn.jpg", "s");
    usb.write("Fotos vom Sommer/Ostsee am Abend.jpg", "o");
    usb.write("PLAIN.TXT", "p");
  }
  std::string image(const std::string& rel) {
    const std::string path = (shelf.path() / std::filesystem::path(rel).filename()).string();
    EXPECT_TRUE(test::write_bytes(path, test::fixture_image(DV_SOURCE_DIR, rel)));
    return path;
  }
  void index(const std::string& mount, int disks) {
    ASSERT_TRUE(h.os.drives.mount('A', mount));
    h.dev.type(std::string(static_cast<size_t>(disks), ' ') + "q");
    diskadd(ctx, kPassIndex);
    h.dev.keys({kKeyEnter});  // the name offered
    ASSERT_EQ(save_database(ctx), 0);
  }
  std::vector<std::string> shell(std::vector<std::string> args) {
    out.clear();
    shell_main(h.os, args);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The comment of the entry named `name` ("NAME.EXT", "" for .ID) on disk
  // `disk`, of subdirectory `dir` for a .ID entry.
  std::string comment(int disk, const std::string& name, const std::string& dir = "") {
    for (int i = 0; i < ctx.cat.file_count; ++i) {
      const FileEntry& e = ctx.cat.files[i];
      if (e.disk_index() != disk) continue;
      std::string n = std::string(e.name) + (e.ext[0] ? "." + std::string(e.ext) : "");
      if (e.is_id()) {
        if (!dir.empty() && ctx.cat.subdirs[e.dir].path == dir) return e.comment;
      } else if (n == name) {
        return e.comment;
      }
    }
    return "(none)";
  }
};

TEST_F(LongNamesEndToEnd, IndexedFoundListedAndKeptOverReindex) {
  index(usb.path().string() + "|" + image("long/longnames.iso") + "|" + image("long/vfat.img"), 3);
  ASSERT_EQ(ctx.cat.disk_count, 3);
  const std::string strand = platform::utf8_to_cp437("Strand in Kühlungsborn.jpg", '?');
  struct Want {
    int disk;
    const char* name;
    const char* dir;
    std::string comment;
  } wants[] = {
      {0, "QUARTE~1.DOC", "", "Quarterly Report 1992.doc"},
      {0, "STRAND~1.JPG", "", strand},
      {0, "PLAIN.TXT", "", ""},
      {0, "", "\\FOTOSV~1", "Fotos vom Sommer"},  // the path itself stays 8.3
      {0, "OSTSEE~1.JPG", "", "Ostsee am Abend.jpg"},
      {1, "STRAND_I.JPG", "", strand},
      {1, "README.TXT", "", "readme.txt"},
      {1, "", "\\LONG_DIR", "Long Directory Name"},
      {1, "CAF___ME.TXT", "", platform::utf8_to_cp437("Café Menü.txt", '?')},
      {2, "QUARTE~1.DOC", "", "Quarterly Report 1992.doc"},
      {2, "", "\\LONGDI~1\\UNTERO~1", "Unterordner"},
  };
  for (const auto& w : wants)
    EXPECT_EQ(comment(w.disk, w.name, w.dir), w.comment) << w.disk << " " << w.name << w.dir;
  // A long name is cut to the longest comment like any comment.
  EXPECT_EQ(comment(1, "AAAAAAAA.TXT").size(), static_cast<size_t>(ctx.set.max_comment_len));

  // Found by a word of the long name, and listed with it, from the shell.
  // (The comment column wraps the long name onto a second line.)
  shell({"--search", "kühlungsborn"});
  for (const char* disk : {"USBSTICK", "LONGCD", "VFATDISK"})
    EXPECT_NE(out.find(disk), std::string::npos) << out;
  size_t shown = 0;
  for (size_t at = out.find("Kühlungsborn.jpg"); at != std::string::npos;
       at = out.find("Kühlungsborn.jpg", at + 1))
    ++shown;
  EXPECT_EQ(shown, 3u) << out;
  EXPECT_EQ(out.find("QUARTE"), std::string::npos) << out;

  // The user comments one file; then the disk changes: the other file is
  // renamed, keeping its 8.3 name. The user's comment stays, the renamed
  // file gets its new name.
  for (int i = 0; i < ctx.cat.file_count; ++i)
    if (ctx.cat.files[i].disk_index() == 0 && std::string(ctx.cat.files[i].name) == "QUARTE~1")
      ctx.cat.files[i].comment = "figures for the tax office";
  std::filesystem::rename(usb.path() / "Strand in Kühlungsborn.jpg",
                          usb.path() / "Strand bei Nacht.jpg");
  index(usb.path().string(), 1);
  ASSERT_EQ(ctx.cat.disk_count, 3);
  const int usb_disk = ctx.cat.disk_count - 1;  // replaced: now the last one
  EXPECT_EQ(comment(usb_disk, "QUARTE~1.DOC"), "figures for the tax office");
  EXPECT_EQ(comment(usb_disk, "STRAND~1.JPG"), "Strand bei Nacht.jpg");
  EXPECT_EQ(comment(usb_disk, "", "\\FOTOSV~1"), "Fotos vom Sommer");
  shell({"--search", "tax office"});
  EXPECT_NE(out.find("QUARTE~1 DOC"), std::string::npos) << out;
}

// Without long names (the standard edition) nothing of this is recorded.
TEST_F(LongNamesEndToEnd, NoLongNamesWhenOff) {
  ctx.prog.extended = false;
  index(usb.path().string() + "|" + image("long/vfat.img"), 2);
  for (int i = 0; i < ctx.cat.file_count; ++i) EXPECT_EQ(ctx.cat.files[i].comment, "") << i;
}

}  // namespace
}  // namespace dv
