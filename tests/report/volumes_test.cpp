// Volume listings of the hand-made catalogue: to a disk file line for line
// with comments, the export form read back by a CSV reader, the orders,
// Ctrl-C, the quick list, and the duplicate-name listing after a merge.
#include "report/volumes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/keyboard.h"
#include "core/database.h"
#include "menus/menu.h"
#include "tests/report/catalogue.h"

namespace dv {
namespace {

using platform::pack_dos_date;

// Runs vollist over a two-disk catalogue and compares what it leaves on the mounted C: drive, on
// the screen or in the console output. SetUp fixes the margins, page length and disk figures, so
// whole files can be compared byte for byte. The keys a listing will ask for are queued before the
// call, since vollist takes its answers from that queue while it runs. The last test also reaches
// the listing by way of a database merge instead of calling it directly.
class VolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_catalogue(ctx);
    dir = &h.mount_temp('C');
    h.os.drives.set_current_drive('C');
    Settings& s = ctx.set;
    s.left_margin = 0, s.top_margin = 0, s.bottom_margin = 0, s.paper_length = 60, s.form_feeds = 0;
    s.blank_between_headers = 0, s.blank_after_headers = 1;
    // Entry 0 is listed as WORK1 and entry 1 as BACKUP, so table order and name order differ and a
    // sort that did nothing would show.
    DiskEntry& w = ctx.cat.disks[0];
    w.bytes_free = 1024, w.bytes_total = 1457664, w.subdir_count = 1,
    w.date_indexed = pack_dos_date(1993, 4, 9);
    w.bootable = 'Y';
    DiskEntry& b = ctx.cat.disks[1];
    b.bytes_free = 362496, b.bytes_total = 362496, b.date_indexed = pack_dos_date(2001, 11, 30);
  }
  // A text is found only within one row, because a newline stands between each row and the next.
  std::string screen_text() const {
    std::string s;
    for (const auto& r : h.screen()) s += r + "\n";
    return s;
  }

  test::Harness h;
  // Bound to the harness context, so h has to stay declared above it: members are initialised in
  // the order of declaration.
  Context& ctx = *h.ctx;
  test::TempDir* dir = nullptr;
};

using test::crlf;

// With sort option 0 BACKUP comes first although it is the second entry. The second answer, y,
// asks for the comments.
TEST_F(VolumeTest, DiskFileWithComments) {
  ctx.set.comments_first = 1;
  h.dev.type("0y");
  h.dev.type("dC:\\VOL.TXT\r\r");
  ASSERT_EQ(vollist(ctx, kVolumesFull), 0);
  EXPECT_TRUE(h.dev.input.empty());
  // 36 characters of title and date, 36 blanks and 8 characters of page number make a line of
  // exactly 80 columns.
  const std::string header =
      "DIRVAULT.DIR Volume Listing 12/21/26" + std::string(36, ' ') + "page   1";
  // The date columns are padded with blanks, so the year 2001 prints as " 1". The text "Main work
  // disk" breaks at a word, and its rest starts a line of its own at the left edge.
  EXPECT_EQ(
      dir->read("VOL.TXT"),
      crlf({header, "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable",
            "", "BACKUP          362496       362496        3        0    11/30/ 1      N  SPARE",
            "WORK1             1024      1457664        5        1     4/ 9/93      Y  Main",
            "work disk"}));
  // File selection accepts its option 18 only while this flag is set, so a volume listing has to
  // end with it off.
  EXPECT_FALSE(ctx.prog.previous_subset);
}

// U keeps table order, so WORK1 comes first here. With date style 1 the day leads: April 9, 1993
// becomes the three fields 9, 4, 93.
TEST_F(VolumeTest, ExportReadByCsv) {
  ctx.set.date_style = 1;
  h.dev.type("Uy");
  h.dev.type("e;nC:\\VOL.CSV\r");
  ASSERT_EQ(vollist(ctx, kVolumesFull), 0);
  const std::string path = (dir->path() / "VOL.CSV").string();
  // A real CSV reader splits the fields and the script joins them again with bars, so the check
  // depends on the field borders and not on how they were quoted.
  dir->write("read.py",
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='cp437') as f:\n"
             "    for row in csv.reader(f, delimiter=';'):\n"
             "        print('|'.join(row))\n");
  std::string cmd =
      "python3 " + (dir->path() / "read.py").string() + " " + path + " > " + path + ".rows";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Eleven fields a row. WORK1 lacks the tenth and BACKUP the eleventh, and both must still appear
  // as empty fields or the columns would shift.
  EXPECT_EQ(dir->read("VOL.CSV.rows"),
            "WORK1      |1024|1457664|5|1|9|4|93|Y||Main work disk\n"
            "BACKUP     |362496|362496|3|0|30|11|1|N|SPARE|\n");
  // Without comments the two fields are not there.
  h.dev.type("Un");
  h.dev.type("e,nC:\\VOL2.CSV\r");
  ASSERT_EQ(vollist(ctx, kVolumesFull), 0);
  // The row ends after the ninth field, with no separators left over for the two texts.
  EXPECT_EQ(dir->read("VOL2.CSV"),
            "\"WORK1      \",1024,1457664,5,1,9,4,93,Y\r\n"
            "\"BACKUP     \",362496,362496,3,0,30,11,1,N\r\n");
  // With every string quoted, a missing text is the separator alone.
  h.dev.type("Uy");
  h.dev.type("e,yC:\\VOL3.CSV\r");
  ASSERT_EQ(vollist(ctx, kVolumesFull), 0);
  EXPECT_EQ(dir->read("VOL3.CSV"),
            "\"WORK1      \",1024,1457664,5,1,9,4,93,Y,,\"Main work disk\"\r\n"
            "\"BACKUP     \",362496,362496,3,0,30,11,1,N,\"SPARE\",\r\n");
}

// The order of the names in the listing for each sort option.
TEST_F(VolumeTest, Orders) {
  Catalog& c = ctx.cat;
  c.disk_count = 0;
  const struct {
    const char* name;
    uint32_t free;
    int day;
  } disks[] = {{"DISK 10", 5, 3}, {"ZED", 5, 1}, {"DISK 2", 9, 3}, {"ALPHA", 1, 2}};
  // The values contain ties on purpose: DISK 10 and ZED both have 5 bytes free, DISK 10 and DISK 2
  // share a date.
  for (const auto& d : disks) {
    set_disk_name(c.disks[c.disk_count], d.name);
    c.disks[c.disk_count].bytes_free = d.free;
    c.disks[c.disk_count].date_indexed = pack_dos_date(1990, 1, d.day);
    ++c.disk_count;
  }
  // By name, "DISK 10" precedes "DISK 2" because '1' sorts before '2'. Option 1 puts the most free
  // bytes first, option 2 the latest date. Option 3 goes by the number in the name, with ALPHA and
  // ZED, which have none, ahead of 2 and 10.
  const struct {
    char key;
    const char* names;
  } cases[] = {{'0', "ALPHA,DISK 10,DISK 2,ZED,"},
               {'1', "DISK 2,DISK 10,ZED,ALPHA,"},
               {'2', "DISK 10,DISK 2,ALPHA,ZED,"},
               {'3', "ALPHA,ZED,DISK 2,DISK 10,"},
               {'U', "DISK 10,ZED,DISK 2,ALPHA,"}};
  for (const auto& k : cases) {
    const std::string name = std::string("O") + k.key + ".TXT";
    // The final n keeps the headings out of the file. The loop below takes each line for a disk,
    // so a heading would end up among the names.
    h.dev.type(std::string(1, k.key) + "n" + "dC:\\" + name + "\rn");
    ASSERT_EQ(vollist(ctx, kVolumesFull), 0);
    std::string got, text = dir->read(name);
    for (size_t p = 0; p < text.size();) {
      size_t e = text.find("\r\n", p);
      std::string line = text.substr(p, e - p);
      // The name is cut to its 11 columns and its padding dropped, so "DISK 10    " is added as
      // "DISK 10,".
      size_t first = line.find_first_not_of(' ');
      got +=
          line.substr(first, 11).substr(0, line.substr(first, 11).find_last_not_of(' ') + 1) + ",";
      // Steps over CR LF, so each line, the last one too, has to end with both characters.
      p = e + 2;
    }
    EXPECT_EQ(got, k.names) << k.key;
  }
  // The blank acknowledges the message about x, and Escape then leaves the command with result 1.
  h.dev.type("x \x1b");
  EXPECT_EQ(vollist(ctx, kVolumesFull), 1);
  EXPECT_NE(h.dev.out.find("Invalid sort option"), std::string::npos);
}

TEST_F(VolumeTest, CtrlCAbortsTheListing) {
  Catalog& c = ctx.cat;
  for (int i = c.disk_count; i < 5; ++i)
    set_disk_name(c.disks[static_cast<size_t>(i)], "MORE" + std::to_string(i));
  // Raised only after the loop, which starts at the old count; set earlier, no MORE entries would
  // be named.
  c.disk_count = 5;
  h.dev.type("0ndC:\\V.TXT\rn");
  // 3 is the Ctrl-C key code and y confirms the abort. In name order the list runs BACKUP, MORE2,
  // MORE3, so the file must hold the first and stop before the third.
  h.dev.keys({3, 'y'});
  EXPECT_EQ(vollist(ctx, kVolumesFull), 1);
  EXPECT_NE(h.dev.out.find("Abort printing (Y/N)? "), std::string::npos) << h.dev.out;
  EXPECT_EQ(dir->read("V.TXT").find("MORE3"), std::string::npos);
  EXPECT_NE(dir->read("V.TXT").find("BACKUP"), std::string::npos);
}

TEST_F(VolumeTest, QuickListAndDuplicatesAfterAMerge) {
  // Listings now go to the screen, which screen_text reads.
  ctx.con.scr.method = kMethodVga;
  h.dev.type("q");
  ASSERT_EQ(vollist(ctx, kVolumesQuick), 0);
  EXPECT_TRUE(h.dev.input.empty());

  // Names all distinct.
  h.dev.out.clear();
  ASSERT_EQ(vollist(ctx, kVolumesDuplicates), 0);
  EXPECT_NE(screen_text().find("No duplicated volume names found"), std::string::npos)
      << screen_text();

  // Merging a database that holds BACKUP (and WORK1) again.
  install_command_hooks(ctx);
  ctx.prog.db_file_name = "C:\\OTHER.DIR";
  // A separate harness has its own catalogue and its own C:, so saving there cannot touch the
  // disks of ctx. The finished file is then copied over through the temporary directories.
  test::Harness other;
  test::make_catalogue(*other.ctx);
  other.mount_temp('C');
  other.ctx->prog.db_file_name = "C:\\OTHER.DIR";
  other.dev.type("\r");
  ASSERT_EQ(save_database(*other.ctx), 0);
  dir->write("OTHER.DIR", other.temps[0]->read("OTHER.DIR"));
  // Tells the two BACKUP entries apart after the merge: 77 is the one already in memory, 0 the one
  // read from the file, whose catalogue never got the figures of SetUp.
  ctx.cat.disks[1].bytes_free = 77;
  ctx.prog.db_name_given = true;
  ctx.set.max_comment_len = 200;  // the long comment comes back whole
  h.dev.type("y");
  h.dev.type("q");
  // The duplicate listing on the screen comes from getdvx itself; vollist is not called again
  // after the merge. The two disks read are added to the two present, giving 4.
  ASSERT_EQ(getdvx(ctx, 0), 0);
  ASSERT_EQ(ctx.cat.disk_count, 4);
  const std::string s = screen_text();
  EXPECT_NE(s.find(" Duplicate Volume Listing"), std::string::npos) << s;
  EXPECT_NE(s.find("BACKUP              77"), std::string::npos) << s;
  EXPECT_NE(s.find("BACKUP               0"), std::string::npos) << s;
  EXPECT_NE(s.find("WORK1"), std::string::npos) << s;
}

}  // namespace
}  // namespace dv
