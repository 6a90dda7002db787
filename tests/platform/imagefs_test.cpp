// The image file systems on fixtures made by mkfs.fat, mtools and
// genisoimage, and on hand-made and damaged bytes.
#include "platform/imagefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/dos.h"
#include "platform/fat.h"
#include "platform/hostfs.h"
#include "platform/iso9660.h"
#include "platform/mbr.h"
#include "tests/support/harness.h"
#include "tests/support/sparse_image.h"

namespace dv::platform {
namespace {

using test::fixture_image;

// Returns the bytes by value, so a test may damage its copy without touching what another test
// loads.
std::vector<uint8_t> fat_image(const std::string& name) {
  return fixture_image(DV_SOURCE_DIR, "fat/" + name);
}
std::vector<uint8_t> iso_image() { return fixture_image(DV_SOURCE_DIR, "iso/cdrom.iso"); }

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes make_fat.sh and make_iso.sh give a source file of that size.
std::string pattern(size_t n, int mul, int mod) {
  // The size n shifts the sequence and the remainder repeats every mod bytes. For n = 54619, mul =
  // 7, mod = 251 the first bytes are 152 and 159. Since 251 does not divide 512, neighbouring
  // sectors differ, and a skipped or repeated cluster shows up as a mismatch.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * static_cast<size_t>(mul) + n) % static_cast<size_t>(mod));
  return s;
}

// Keeps the result code beside the file system, so a test has to look at crit before it uses fs.
struct Opened {
  int crit = -1;
  std::unique_ptr<ImageFs> fs;
};

// The source gets no name here; the file system handed back is what goes on reading through it.
// Partition 0 serves both unpartitioned images and, on a partitioned disk, the first partition
// that can be read.
Opened open_bytes(std::vector<uint8_t> bytes, int partition = 0) {
  Opened o;
  o.crit = open_image_fs(memory_source(std::move(bytes)), partition, o.fs);
  return o;
}

// Unpacks the DOS fields: seven bits of years since 1980, four of month, five of day; then hours,
// minutes and two-second steps. Date 10143 is 19, 12, 31 and time 49021 is 23, 59, 29, giving
// 1999-12-31 23:59:58.
std::string date_text(uint16_t d, uint16_t t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", (d >> 9) + 1980, (d >> 5) & 15,
                d & 31, t >> 11, (t >> 5) & 63, (t & 31) * 2);
  return buf;
}

// The whole tree, one line per entry: path, attributes, size (dates apart,
// in `dates`). "." and ".." left out. The first error ends the walk.
int walk(ImageFs& fs, const ImageEntry* dir, const std::string& path, std::vector<std::string>& out,
         std::vector<std::string>* dates = nullptr) {
  std::vector<ImageEntry> entries;
  // On an error, `out` keeps the entries gathered so far, and the code passes up unchanged through
  // each level of the recursion.
  if (int crit = fs.list(dir, entries)) return crit;
  for (const auto& e : entries) {
    // Following either of these would lead back into the same directory or its parent, and the
    // recursion would not end.
    if (e.name == "." || e.name == "..") continue;
    char line[128];
    std::snprintf(line, sizeof line, "%s\\%s %02X %u", path.c_str(), e.name.c_str(), e.attr,
                  e.size);
    out.push_back(line);
    // Pushed together with the line in `out`, so the same index means the same entry in both
    // vectors.
    if (dates) dates->push_back(path + "\\" + e.name + " " + date_text(e.date, e.time));
    // A directory's contents come straight after its own line, which fixes the order the expected
    // lists must have.
    if (e.attr & kAttrDirectory)
      if (int crit = walk(fs, &e, path + "\\" + e.name, out, dates)) return crit;
  }
  return kCritNone;
}

// Sizes the buffer by `length`, not `size`, and trims it to what arrived, so a short read fails
// the caller's comparison. EXPECT is used because ASSERT needs a function that returns void.
std::string read_all(ImageFs& fs, const ImageEntry& e) {
  std::string s(e.length, '\0');
  size_t got = 0;
  EXPECT_EQ(fs.read(e, 0, s.data(), s.size(), got), kCritNone);
  s.resize(got);
  return s;
}

// Compares names exactly, case included. The pointer leads into v, so it is good only while v is
// unchanged; null means no such name.
const ImageEntry* find(const std::vector<ImageEntry>& v, const std::string& name) {
  for (const auto& e : v)
    if (e.name == name) return &e;
  return nullptr;
}

TEST(FatImage, FloppyTreeAsStored) {
  auto o = open_bytes(fat_image("f144.img"));
  ASSERT_EQ(o.crit, kCritNone);
  std::vector<std::string> tree, dates;
  ASSERT_EQ(walk(*o.fs, nullptr, "", tree, &dates), kCritNone);
  // Deleted and long-name entries are not there; the short name is.
  const std::vector<std::string> want = {"\\IO.SYS 27 40566",
                                         "\\COMMAND.COM 20 54619",
                                         "\\AUTOEXEC.BAT 20 120",
                                         "\\CONFIG.SYS 20 64",
                                         "\\HIDDEN.TXT 22 10",
                                         "\\READONLY.TXT 21 2000",
                                         "\\BACKEDUP.TXT 00 3000",
                                         "\\DOCS.ZIP 20 399",
                                         "\\LONGFI~1.TXT 20 777",
                                         "\\DOS 10 0",
                                         "\\DOS\\UTIL 10 0",
                                         "\\DOS\\UTIL\\TOOL.EXE 20 1234",
                                         "\\DOS\\FORMAT.COM 20 22916",
                                         "\\DOS\\XCOPY.EXE 20 15820",
                                         "\\GAMES 10 0",
                                         "\\SECRET 12 0",
                                         "\\SECRET\\INSIDE.TXT 20 42"};
  // Compares order as well as content: entries must come in the order the directory stores them.
  // Attributes are in hex, so 27 on IO.SYS is archive 20, system 04, hidden 02 and read-only 01.
  EXPECT_EQ(tree, want);
  EXPECT_EQ(dates[0], "\\IO.SYS 1993-05-31 06:00:00");
  // The last moment a DOS day can hold, as seconds are stored halved. Index 11 is TOOL.EXE's place
  // in the list above.
  EXPECT_EQ(dates[11], "\\DOS\\UTIL\\TOOL.EXE 1999-12-31 23:59:58");

  VolumeLabel label;
  ASSERT_EQ(o.fs->read_label(label), kCritNone);
  EXPECT_TRUE(label.present);
  EXPECT_EQ(label.name, "FLOPPY144");
  DiskFree df;
  ASSERT_EQ(o.fs->space(df), kCritNone);
  EXPECT_EQ(df.bytes_per_sector, 512);
  EXPECT_EQ(df.sectors_per_cluster, 1);
  // The 2880 sectors of the floppy less the 33 before the data area, at one sector a cluster.
  EXPECT_EQ(df.total_clusters, 2847u);
  // Widened first so the product is made in 64 bits; 2560 free clusters give this figure.
  EXPECT_EQ(uint64_t{df.free_clusters} * 512, 1310720u);  // what mdir reports
}

TEST(FatImage, FilesReadWholeAcrossClusters) {
  auto o = open_bytes(fat_image("f144.img"));
  ASSERT_EQ(o.crit, kCritNone);
  std::vector<ImageEntry> root;
  ASSERT_EQ(o.fs->list(nullptr, root), kCritNone);
  EXPECT_EQ(read_all(*o.fs, *find(root, "DOCS.ZIP")),
            read_host(DV_SOURCE_DIR "/tests/fixtures/zip/comments.zip"));
  EXPECT_EQ(read_all(*o.fs, *find(root, "COMMAND.COM")), pattern(54619, 7, 251));
  // A read from the middle, and past the end.
  const ImageEntry& cmd = *find(root, "COMMAND.COM");
  char buf[10];
  size_t got = 0;
  // Asks for ten bytes where 54619 - 54615 = 4 remain: a short count at the end of the file is
  // success, not an error.
  ASSERT_EQ(o.fs->read(cmd, 54615, buf, sizeof buf, got), kCritNone);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buf, 4), pattern(54619, 7, 251).substr(54615));
  // Starting beyond the end is no error either; only the count of zero tells.
  ASSERT_EQ(o.fs->read(cmd, 60000, buf, sizeof buf, got), kCritNone);
  EXPECT_EQ(got, 0u);
}

TEST(FatImage, EveryKindAndPartition) {
  struct Case {
    const char* image;
    int partition;
    const char* label;  // "" for none
    const char* some_file;
    size_t size;
  };
  // hdd.img appears with partitions 0 and 1 and the same label, which pins down that 0 picks the
  // first partition there.
  const Case cases[] = {
      {"f360.img", 0, "", "\\BIG.DAT 20 40000", 40000},
      {"f16.img", 0, "FAT16DISK", "\\DATA\\DEEP\\TOOL.EXE 20 1234", 0},
      {"f32.img", 0, "FAT32DISK", "\\ONE\\TWO\\THREE\\LONGFI~1.TXT 20 777", 0},
      {"hdd.img", 0, "PART1", "\\DOS\\FORMAT.COM 20 22916", 0},
      {"hdd.img", 1, "PART1", "\\CONFIG.SYS 20 64", 0},
      {"hdd.img", 2, "PART2", "\\WORK\\BIG.DAT 20 40000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.image) + "@" + std::to_string(c.partition));
    auto o = open_bytes(fat_image(c.image), c.partition);
    ASSERT_EQ(o.crit, kCritNone);
    std::vector<std::string> tree;
    ASSERT_EQ(walk(*o.fs, nullptr, "", tree), kCritNone);
    // Matches the whole line, so path, attributes and size must all be right.
    EXPECT_NE(std::find(tree.begin(), tree.end(), c.some_file), tree.end());
    VolumeLabel label;
    ASSERT_EQ(o.fs->read_label(label), kCritNone);
    EXPECT_EQ(label.name, c.label);
    // A label is present exactly when the case's text is not empty, so an unlabelled disk must
    // report both an empty name and present = false.
    EXPECT_EQ(label.present, *c.label != 0);
  }
  // The 360K floppy: 2 sectors a cluster, and a FAT12 chain of 40 clusters.
  auto o = open_bytes(fat_image("f360.img"));
  std::vector<ImageEntry> root;
  ASSERT_EQ(o.fs->list(nullptr, root), kCritNone);
  EXPECT_EQ(read_all(*o.fs, *find(root, "BIG.DAT")), pattern(40000, 7, 251));
  DiskFree df;
  ASSERT_EQ(o.fs->space(df), kCritNone);
  EXPECT_EQ(df.sectors_per_cluster, 2);
  // The clusters take 708 of the disk's 720 sectors; the other 12 hold the boot sector, the FATs
  // and the root directory.
  EXPECT_EQ(df.total_clusters, 354u);
  // A partition that is not in the table is unknown media.
  EXPECT_EQ(open_bytes(fat_image("hdd.img"), 3).crit, kCritUnknownMedia);
  // A floppy image has no partition table, so asking for partition 1 must fail rather than fall
  // back to the whole disk.
  EXPECT_EQ(open_bytes(fat_image("f144.img"), 1).crit, kCritUnknownMedia);
}

TEST(FatImage, LabelWrittenIntoRootAndBootSector) {
  for (const char* image : {"f360.img", "f144.img", "f32.img"}) {
    SCOPED_TRACE(image);
    // The source is held here because it is opened twice and then read directly; all three must
    // see the same bytes.
    auto src = memory_source(fat_image(image));
    std::unique_ptr<ImageFs> fs;
    ASSERT_EQ(open_image_fs(src, 0, fs), kCritNone);
    ASSERT_EQ(fs->write_label("NEW NAME", pack_dos_date(2020, 5, 6), pack_dos_time(7, 8, 10)),
              kCritNone);
    // Opens afresh over the same source, so the label is read back from the written bytes and not
    // from anything the first file system may have kept.
    ASSERT_EQ(open_image_fs(src, 0, fs), kCritNone);
    VolumeLabel label;
    ASSERT_EQ(fs->read_label(label), kCritNone);
    EXPECT_EQ(label.name, "NEW NAME");
    EXPECT_EQ(label.date, pack_dos_date(2020, 5, 6));
    // Ten seconds is even, so it survives the two-second steps of DOS time.
    EXPECT_EQ(label.time, pack_dos_time(7, 8, 10));
    uint8_t boot[512];
    ASSERT_EQ(src->read(0, boot, sizeof boot), kCritNone);
    FatGeometry g;
    ASSERT_EQ(parse_fat_boot(boot, g), kCritNone);
    // FAT32 keeps this field at another offset than FAT12 and FAT16, so its place comes from the
    // parsed geometry. The field is 11 bytes without a terminator: eight letters and three spaces.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(boot + g.label_field), 11), "NEW NAME   ");
    std::vector<std::string> tree;
    EXPECT_EQ(walk(*fs, nullptr, "", tree), kCritNone);
    EXPECT_FALSE(tree.empty());  // the files are still all there
  }
  // An image opened read-only refuses.
  test::TempDir tmp;
  std::string path = (tmp.path() / "ro.img").string();
  ASSERT_TRUE(test::write_bytes(path, fat_image("f360.img")));
  std::shared_ptr<ImageSource> src;
  ASSERT_EQ(open_file_source(path, false, src), kCritNone);
  std::unique_ptr<ImageFs> fs;
  ASSERT_EQ(open_image_fs(src, 0, fs), kCritNone);
  // The refusal comes at the write, not at the open: the same image opened without complaint just
  // above.
  EXPECT_EQ(fs->write_label("X", 0, 0), kCritWriteProtect);
}

TEST(IsoImage, PrimaryTreeWithShortNames) {
  auto o = open_bytes(iso_image());
  ASSERT_EQ(o.crit, kCritNone);
  std::vector<std::string> tree, dates;
  ASSERT_EQ(walk(*o.fs, nullptr, "", tree, &dates), kCritNone);
  const std::vector<std::string> want = {"\\DOCS 10 0",
                                         "\\DOCS\\GUIDES 10 0",
                                         "\\DOCS\\GUIDES\\DEEP 10 0",
                                         "\\DOCS\\GUIDES\\DEEP\\NOTE.TXT 21 1",
                                         "\\DOCS\\GUIDES\\USER.DOC 21 9000",
                                         "\\DOCS\\INDEX.HTM 21 4096",
                                         "\\EMPTY 10 0",
                                         "\\HIDE.ME 23 20",
                                         "\\LONGFI~1.TEX 21 300",
                                         "\\NOEXT 21 10",
                                         "\\README.TXT 21 1500",
                                         "\\SETUP.EXE 21 70000",
                                         "\\TOOLS 10 0",
                                         "\\TOOLS\\ARCHIVE.ZIP 21 399",
                                         "\\TOOLS\\TOOL.COM 21 2048"};
  // Files show as 21, read-only and archive, and HIDE.ME adds hidden 02 to that. Names appear
  // without their version suffix.
  EXPECT_EQ(tree, want);
  // Dates are local time; the fixture was made in UTC.
  EXPECT_EQ(dates[10].substr(0, 11), "\\README.TXT");
  std::vector<ImageEntry> root, tools;
  ASSERT_EQ(o.fs->list(nullptr, root), kCritNone);
  ASSERT_EQ(o.fs->list(find(root, "TOOLS"), tools), kCritNone);
  EXPECT_EQ(read_all(*o.fs, *find(tools, "ARCHIVE.ZIP")),
            read_host(DV_SOURCE_DIR "/tests/fixtures/zip/comments.zip"));
  // 70000 bytes span 35 blocks of 2048, the last only partly used.
  EXPECT_EQ(read_all(*o.fs, *find(root, "SETUP.EXE")), pattern(70000, 5, 253));

  VolumeLabel label;
  ASSERT_EQ(o.fs->read_label(label), kCritNone);
  EXPECT_EQ(label.name, "CDVOLUME");
  EXPECT_NE(label.date, 0);
  DiskFree df;
  ASSERT_EQ(o.fs->space(df), kCritNone);
  // Nothing can be added to a disc, so it reports no free room.
  EXPECT_EQ(df.free_clusters, 0u);
  // Only the product is checked, 491520 bytes, so the split into clusters and sectors may change
  // without breaking the test.
  EXPECT_EQ(uint64_t{df.total_clusters} * df.sectors_per_cluster * df.bytes_per_sector,
            240u * 2048);
  EXPECT_EQ(o.fs->write_label("X", 0, 0), kCritWriteProtect);
}

// A small ISO 9660 volume built by hand: the descriptors, a root with the
// records given, and data blocks.
struct IsoBuilder {
  // Forty blocks of 2048 bytes: descriptors at 16 and 17, the root directory at 20. Tests put file
  // data in higher blocks, below 40.
  std::vector<uint8_t> img = std::vector<uint8_t>(40 * 2048);
  std::vector<uint8_t> root;
  // Writes a number in ISO 9660's both-endian form, low byte first and then high byte first, in
  // eight bytes. 2048 becomes 00 08 00 00 00 00 08 00.
  static void both32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      p[i] = static_cast<uint8_t>(v >> (8 * i));
      p[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }
  void record(const std::string& name, uint32_t block, uint32_t bytes, uint8_t flags) {
    // 33 fixed bytes plus the name, padded so the record length is even: an 11-letter name gives
    // 44 with no pad, a 12-letter one 46 with one. The length must fit the single byte r[0].
    std::vector<uint8_t> r(33 + name.size() + (name.size() % 2 == 0 ? 1 : 0));
    r[0] = static_cast<uint8_t>(r.size());
    both32(&r[2], block);
    both32(&r[10], bytes);
    const uint8_t when[7] = {95, 6, 15, 12, 30, 44, 0};  // 1995-06-15 12:30:44 GMT
    std::copy_n(when, 7, &r[18]);
    r[25] = flags;
    r[32] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), r.begin() + 33);
    // Records are packed end to end, and build() gives the root one block, so together they must
    // stay within 2048 bytes.
    root.insert(root.end(), r.begin(), r.end());
  }
  // Call it after the last record(): the root is copied into the image here, and the caller gets a
  // copy to patch.
  std::vector<uint8_t> build() {
    uint8_t* pvd = &img[16 * 2048];
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    std::memcpy(pvd + 40, "HANDMADE                        ", 32);
    both32(pvd + 80, 40);
    pvd[128] = 0x00;
    pvd[129] = 0x08;  // 2048, little-endian half
    // The root's own directory record inside the descriptor. Its block 20 and length 2048 must
    // agree with where the records are copied below, or the reader would list another block.
    pvd[156] = 34;
    both32(pvd + 156 + 2, 20);
    both32(pvd + 156 + 10, 2048);
    pvd[156 + 25] = 2;
    // Type 255 ends the run of descriptors, so a reader looking through them stops here.
    uint8_t* end = &img[17 * 2048];
    end[0] = 255;
    std::memcpy(end + 1, "CD001", 5);
    std::copy(root.begin(), root.end(), img.begin() + 20 * 2048);
    return img;
  }
};

TEST(IsoImage, MultiExtentFileReadAsOne) {
  IsoBuilder b;
  // Names of a single byte 0 or 1 stand for the directory itself and its parent; they come back as
  // the first two entries of the listing.
  b.record(std::string(1, '\0'), 20, 2048, 2);
  b.record(std::string(1, '\1'), 20, 2048, 2);
  b.record("SPLIT.BIN;1", 33, 10, 0x04);  // its associated file: not shown
  // Flag 0x80 says another extent follows. The second part lies at block 25, before the first at
  // 30, so reading straight on from the first extent would give wrong bytes.
  b.record("SPLIT.BIN;1", 30, 2048, 0x80);
  b.record("SPLIT.BIN;1", 25, 100, 0);
  b.record("A_VERY_LONG_NAME.DATA;1", 31, 5, 1);
  auto img = b.build();
  for (int i = 0; i < 2048; ++i) img[30 * 2048 + i] = 'a';
  for (int i = 0; i < 100; ++i) img[25 * 2048 + i] = 'b';
  std::memcpy(&img[31 * 2048], "hello", 5);
  auto o = open_bytes(img);
  ASSERT_EQ(o.crit, kCritNone);
  std::vector<ImageEntry> root;
  ASSERT_EQ(o.fs->list(nullptr, root), kCritNone);
  // Six records make four entries: the two dot entries, the joined file and the long-named one.
  // The associated file is dropped.
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[2].name, "SPLIT.BIN");
  // The sum of both extents, 2048 + 100.
  EXPECT_EQ(root[2].size, 2148u);
  EXPECT_EQ(read_all(*o.fs, root[2]), std::string(2048, 'a') + std::string(100, 'b'));
  EXPECT_EQ(root[3].name, "A_VERY~1.DAT");
  EXPECT_EQ(root[3].attr, kAttrReadOnly | kAttrArchive | kAttrHidden);
  EXPECT_EQ(read_all(*o.fs, root[3]), "hello");
  uint16_t d = 0, t = 0;
  // The last byte counts quarter hours from GMT: 12:30:44 at +4 is 11:30:44 GMT, the time in the
  // second record.
  const uint8_t gmt_plus_one[7] = {95, 6, 15, 12, 30, 44, 4};
  iso_record_time(gmt_plus_one, d, t);
  uint16_t d0 = 0, t0 = 0;
  const uint8_t gmt[7] = {95, 6, 15, 11, 30, 44, 0};
  iso_record_time(gmt, d0, t0);
  EXPECT_EQ(d, d0);
  EXPECT_EQ(t, t0);
}

TEST(IsoImage, RecordTimesInLocalTimeAcrossZoneChanges) {
  // A zone with summer time (a POSIX rule, no zone files needed): every
  // recorded time gives what a host file of that time gives.
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate what getenv returned. Whether `old` was null is
  // remembered as well, since an unset TZ differs from an empty one.
  std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  struct When {
    int y, mo, d, h, mi, s, quarters;
  };
  // In 2021 this zone changes at 01:00 UTC on both days: in March 00:59:58 UTC is 01:59:58 local
  // and 01:00:00 is 03:00:00. The last two rows straddle the range of DOS dates: locally they are
  // 1980-01-01 00:59:58 and 2108-01-01 00:00:00.
  const When cases[] = {{1995, 6, 15, 12, 30, 44, 0},  {2021, 3, 28, 0, 59, 58, 0},
                        {2021, 3, 28, 1, 0, 0, 0},     {2021, 10, 31, 0, 59, 58, 0},
                        {2021, 10, 31, 1, 0, 2, 0},    {2000, 2, 29, 23, 0, 0, -20},
                        {1979, 12, 31, 23, 59, 58, 0}, {2107, 12, 31, 23, 0, 0, 0}};
  for (const auto& w : cases) {
    uint8_t rec[7] = {static_cast<uint8_t>(w.y - 1900),
                      static_cast<uint8_t>(w.mo),
                      static_cast<uint8_t>(w.d),
                      static_cast<uint8_t>(w.h),
                      static_cast<uint8_t>(w.mi),
                      static_cast<uint8_t>(w.s),
                      static_cast<uint8_t>(static_cast<int8_t>(w.quarters))};
    struct tm tm {};
    tm.tm_year = w.y - 1900;
    tm.tm_mon = w.mo - 1;
    tm.tm_mday = w.d;
    tm.tm_hour = w.h;
    tm.tm_min = w.mi;
    tm.tm_sec = w.s;
    // timegm reads the fields as UTC, so the offset is taken off again. With -20 quarters that
    // adds 18000 seconds: 23:00 on 29 February 2000 becomes 04:00 UTC on 1 March.
    time_t t = timegm(&tm) - w.quarters * 15 * 60;
    uint16_t d = 0, tt = 0, hd = 0, ht = 0;
    iso_record_time(rec, d, tt);
    pack_host_time(t, hd, ht);
    EXPECT_EQ(date_text(d, tt), date_text(hd, ht))
        << w.y << "-" << w.mo << "-" << w.d << " " << w.h;
  }
  // The zone belongs to the whole process, so it is put back for later tests. The loop uses only
  // EXPECT, so a mismatch cannot leave the test before this point.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Damage, each case on a copy of a good image: never a crash, a hang or a
// read outside the image; the error DOS would give.
TEST(DamagedImage, ReadFaultOrUnknownMedia) {
  // Stores low byte first, as FAT boot sectors and directory entries do.
  auto put16 = [](std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
  };
  // f144: FAT at 512, root at 19*512, data (cluster 2) at 33*512.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int open_crit;
    int walk_crit;
  };
  // Damage to the boot sector must be caught on opening; damage further in lets the open succeed
  // and shows in the walk. The truncated image keeps its boot sector but loses the root at 19*512.
  // Cluster 4000 lies past the last one, 2848.
  const Case cases[] = {
      {"zero sectors per cluster", [](auto& v) { v[13] = 0; }, kCritUnknownMedia, 0},
      {"sector size not a power of two", [&](auto& v) { put16(v, 11, 500); }, kCritUnknownMedia, 0},
      {"FAT too small for the clusters", [&](auto& v) { put16(v, 22, 1); }, kCritUnknownMedia, 0},
      {"more sectors than fit the numbers", [&](auto& v) { put16(v, 19, 0); }, kCritUnknownMedia,
       0},
      {"reserved sectors past the end", [&](auto& v) { put16(v, 14, 0xFFFF); }, kCritUnknownMedia,
       0},
      {"not a boot sector", [](auto& v) { std::fill(v.begin(), v.begin() + 512, 0); },
       kCritUnknownMedia, 0},
      {"truncated to its boot sector", [](auto& v) { v.resize(1024); }, kCritNone, kCritReadFault},
      {"directory chain loops", [](auto& v) { test::loop_first_cluster_144(v, "DOS        "); },
       kCritNone, kCritReadFault},
      {"subdirectory beyond the data area",
       [&](auto& v) { put16(v, test::root_entry_144(v, "GAMES      ") + 26, 4000); }, kCritNone,
       kCritReadFault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded anew for each case, so damage does not add up.
    auto img = fat_image("f144.img");
    c.damage(img);
    auto o = open_bytes(img);
    EXPECT_EQ(o.crit, c.open_crit);
    if (o.crit != kCritNone) continue;
    std::vector<std::string> tree;
    int crit = walk(*o.fs, nullptr, "", tree);
    // A walk need not touch every part of the FAT, so an undamaged walk is followed by a count of
    // free space.
    if (crit == kCritNone) {
      DiskFree df;
      crit = o.fs->space(df);
    }
    EXPECT_EQ(crit, c.walk_crit);
  }
  // A file whose chain loops is read as far as its size asks, then stops.
  auto img = fat_image("f144.img");
  auto o = open_bytes(img);
  std::vector<ImageEntry> root;
  ASSERT_EQ(o.fs->list(nullptr, root), kCritNone);
  // A copy, so the length can be falsified while the image itself stays whole.
  ImageEntry cmd = *find(root, "COMMAND.COM");
  cmd.length = 50u << 20;  // far more than its chain holds
  std::vector<char> buf(cmd.length);
  size_t got = 0;
  // The file's chain ends after 107 clusters, so the read runs out of chain and must report a
  // fault rather than pass off a short count as success.
  EXPECT_EQ(o.fs->read(cmd, 0, buf.data(), buf.size(), got), kCritReadFault);

  // ISO: a record whose length lies, a truncated image, a foreign image.
  auto iso = iso_image();
  auto lying = iso;
  // Block 28 holds directory records, each starting with its own length. Adding that length twice
  // steps over the two dot records to the third.
  size_t third = 28 * 2048;
  third += lying[third];
  third += lying[third];
  // Byte 32 is the name length. 33 + 250 = 283 is more than a one-byte record length can state, so
  // this cannot fit whatever the record's size.
  lying[third + 32] = 250;  // its name runs past the record's end
  auto lo = open_bytes(lying);
  ASSERT_EQ(lo.crit, kCritNone);
  std::vector<std::string> tree;
  EXPECT_EQ(walk(*lo.fs, nullptr, "", tree), kCritReadFault);
  auto short_iso = iso;
  // The descriptors from block 16 on survive the cut, so the image opens; the walk then meets a
  // directory beyond the end.
  short_iso.resize(30 * 2048);
  auto so = open_bytes(short_iso);
  ASSERT_EQ(so.crit, kCritNone);
  tree.clear();
  EXPECT_EQ(walk(*so.fs, nullptr, "", tree), kCritReadFault);
  EXPECT_EQ(open_bytes(std::vector<uint8_t>(100000, 0x5A)).crit, kCritUnknownMedia);
  EXPECT_EQ(open_bytes({}).crit, kCritUnknownMedia);
}

// The image's bytes fail after a number of reads, as a disk with a bad
// sector does: every later call reports the read fault.
class FailingSource : public ImageSource {
 public:
  FailingSource(std::shared_ptr<ImageSource> inner, int reads)
      : inner_(std::move(inner)), left_(reads) {}
  uint64_t size() const override { return inner_->size(); }
  int read(uint64_t off, void* buf, size_t n) override {
    ++used_;
    // With reads = 2 the counter passes at 1 and 0 and fails at -1. It keeps falling, so once a
    // read has failed the later ones fail too.
    return --left_ < 0 ? kCritReadFault : inner_->read(off, buf, n);
  }
  // Counts failed reads as well as good ones, so a run without failures tells how many reads the
  // work needs.
  int used() const { return used_; }
  int write(uint64_t off, const void* buf, size_t n) override { return inner_->write(off, buf, n); }

 private:
  std::shared_ptr<ImageSource> inner_;
  int left_;
  int used_ = 0;
};

TEST(DamagedImage, ReadErrorsReachTheCaller) {
  for (const char* which : {"fat", "iso"}) {
    SCOPED_TRACE(which);
    auto bytes = std::string(which) == "fat" ? fat_image("f144.img") : iso_image();
    // Each call builds a new source and file system, so every run starts with its full allowance
    // and nothing read earlier.
    auto open_and_walk = [&](int reads, int* used) {
      auto src = std::make_shared<FailingSource>(memory_source(bytes), reads);
      std::unique_ptr<ImageFs> fs;
      int crit = open_image_fs(src, 0, fs);
      std::vector<std::string> tree;
      if (crit == kCritNone) crit = walk(*fs, nullptr, "", tree);
      if (used) *used = src->used();
      return crit;
    };
    int needed = 0;
    // An allowance too large to run out measures how many reads opening and walking take.
    ASSERT_EQ(open_and_walk(1 << 20, &needed), kCritNone);
    // Each smaller allowance makes a different read the first to fail. The fault must come through
    // from all of them, including those made while the kind of image is still being worked out.
    for (int reads = 0; reads < needed; ++reads)
      EXPECT_EQ(open_and_walk(reads, nullptr), kCritReadFault) << reads;
  }
  // A path that is gone is a drive without a disk; a pipe is no disk.
  test::TempDir tmp;
  std::shared_ptr<ImageSource> src;
  EXPECT_EQ(open_file_source((tmp.path() / "gone.img").string(), false, src), kCritNotReady);
  // No one writes to this pipe, so an open that waited for a writer would hang the test.
  ASSERT_EQ(mkfifo((tmp.path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(open_file_source((tmp.path() / "pipe").string(), false, src), kCritUnknownMedia);
}

TEST(MbrTable, EntriesAndRefusals) {
  auto img = fat_image("hdd.img");
  auto src = memory_source(img);
  std::vector<MbrPartition> parts;
  ASSERT_EQ(read_mbr(*src, parts), kCritNone);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].first_sector, 2048u);
  EXPECT_EQ(parts[0].sectors, 16384u);
  // 2048 + 16384 = 18432: the second partition starts right where the first ends.
  EXPECT_EQ(parts[1].first_sector, 18432u);
  EXPECT_TRUE(parts[1].fat_type);
  // A first partition of a type DOS does not read is passed over.
  img[446 + 4] = 0x83;
  // Partition 0 means the first readable one, so with the first entry's type changed the label
  // must come from the second.
  auto o = open_bytes(img);
  ASSERT_EQ(o.crit, kCritNone);
  VolumeLabel label;
  o.fs->read_label(label);
  EXPECT_EQ(label.name, "PART2");
  // Boot code where the table should be is no table.
  img[446] = 0x33;
  EXPECT_EQ(read_mbr(*memory_source(img), parts), kCritUnknownMedia);
}

}  // namespace
}  // namespace dv::platform
