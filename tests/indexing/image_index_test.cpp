// Disk images indexed as drives: the catalogue of each fixture against what
// mtools and isoinfo say of the same image (when those tools are there),
// changers of images, labels written into an image, archives inside images,
// damaged images and images that hold no file system.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

#include "indexing/indexing.h"
#include "tests/indexing/fixture.h"
#include "tests/support/sparse_image.h"

namespace dv::test {
namespace {

using Strings = std::vector<std::string>;

bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

// Asks the shell, whose `command -v` ends with status 0 when it finds the name. The name goes into
// the command line unquoted, so it must be a plain word.
bool have_tool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Returns what the command prints. A command that cannot start or fails gives an empty or short
// string and no error, so the callers assert that the parsed listing holds something. TZ makes the
// tools print UTC, as UtcZone does for this process.
std::string run_tool(const std::string& cmd) {
  std::string out;
  FILE* p = popen(("MTOOLS_SKIP_CHECK=1 TZ=UTC " + cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string upper(std::string s) {
  // The cast is needed because toupper is undefined for negative values, which a plain char above
  // 127 may have.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Local time is UTC here, as when the fixtures were made, so that the dates
// the oracles print without a zone compare with ours.
struct UtcZone {
  // A copy, because the pointer from getenv may no longer be valid after setenv. `had` tells an
  // unset TZ from an empty one, so the destructor can restore either.
  std::string old;
  bool had = false;
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) {
      old = tz;
      had = true;
    }
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new zone at once, here and again after the restore.
    tzset();
  }
  ~UtcZone() {
    if (had)
      setenv("TZ", old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
};

// The images lie in `shelf`, an ordinary host directory that is not itself a drive. mount() then
// puts one or more of them on A: in place of the tree from IndexingTest.
struct ImageTest : IndexingTest {
  UtcZone utc;
  TempDir shelf;

  // A fixture unpacked into the shelf as a file.
  std::string image(const std::string& rel, const std::string& as = "") {
    // "fat/f360.img" becomes "f360.img" unless `as` names it. Without a slash, find gives npos,
    // npos + 1 wraps to 0, and the whole name is kept.
    std::string name = as.empty() ? rel.substr(rel.find('/') + 1) : as;
    std::string path = (shelf.path() / name).string();
    EXPECT_TRUE(write_bytes(path, fixture_image(DV_SOURCE_DIR, rel)));
    return path;
  }
  // `what` can be an image, a directory, a glob, several of these joined by "|", or an image with
  // "@" and a partition number. A failed ASSERT leaves just this helper, not the test that called
  // it.
  void mount(const std::string& what) {
    std::string why;
    ASSERT_TRUE(h.os.drives.mount('A', what, &why)) << why;
  }

  // The catalogue of disk 0 as "PATH\NAME.EXT size yyyy-mm-dd hh:mm", one
  // line per file that is not an archive member or .ID entry.
  std::set<std::string> files(bool with_time = true) const {
    // A set, so that comparisons with the tools do not depend on the order in which either side
    // lists files.
    std::set<std::string> v;
    const Catalog& cat = ctx.cat;
    for (int i = 0; i < cat.file_count; ++i) {
      const FileEntry& e = cat.files[i];
      // A directory's or label's entry has an empty name and the extension ID. A real file such as
      // X.ID has a name and stays in.
      if (e.is_member() || (std::string(e.ext) == "ID" && e.name[0] == 0)) continue;
      std::string name = std::string(e.name) + (e.ext[0] ? std::string(".") + e.ext : "");
      char line[200];
      // Directory 0 is the root and prints as nothing, giving "\NAME.EXT". The date holds years
      // since 1980 from bit 9, the month in four bits from bit 5 and the day in the low five: 9956
      // is 19, 7 and 4, so 1999-07-04.
      std::snprintf(line, sizeof line, "%s\\%s %u %04d-%02d-%02d",
                    e.dir ? cat.subdirs[e.dir].path.c_str() : "", name.c_str(), e.size,
                    (e.date >> 9) + 1980, (e.date >> 5) & 15, e.date & 31);
      std::string s = line;
      if (with_time) {
        // Hours start at bit 11 and minutes at bit 5. Seconds are left out because the mdir
        // listing has none to compare with.
        std::snprintf(line, sizeof line, " %02d:%02d", e.time >> 11, (e.time >> 5) & 63);
        s += line;
      }
      v.insert(s);
    }
    return v;
  }
  std::set<std::string> dirs() const {
    auto v = subdirs();
    return {v.begin(), v.end()};
  }
};

// What `mdir -/ -a` lists: files as files() shows them, directories, the
// label, the free bytes; long names mapped to their short ones.
struct MdirView {
  std::set<std::string> files, dirs;
  std::map<std::string, std::string>
      short_of;  // "\PATH\long name" (upper case) -> "\PATH\SHORT.EXT"
  std::string label;
  uint64_t free = 0;
};

// Reads line by line and keeps `dir` from the last "Directory for" heading, since the entries
// below it carry just their own names.
MdirView parse_mdir(const std::string& text) {
  MdirView m;
  std::istringstream in(text);
  std::string line, dir;
  while (std::getline(in, line)) {
    if (line.rfind(" Volume in drive ", 0) == 0) {
      size_t is = line.find(" is ");
      // A disk without a label leaves `label` empty, which is how the test knows that it must type
      // a name.
      if (is != std::string::npos && line.find("has no label") == std::string::npos) {
        m.label = line.substr(is + 4);
        while (!m.label.empty() && m.label.back() == ' ') m.label.pop_back();
      }
      continue;
    }
    if (line.rfind("Directory for ::", 0) == 0) {
      // Skips the 16 characters of "Directory for ::". The root "/" becomes empty, so that adding
      // "\NAME" works alike at every level; "/DOS/SUB" turns into "\DOS\SUB".
      dir = line.substr(16);
      if (dir == "/") dir.clear();
      for (auto& c : dir)
        if (c == '/') c = '\\';
      dir = upper(dir);
      continue;
    }
    if (line.find("bytes free") != std::string::npos) {
      std::string digits;
      // Gathers just the digits, because the number may be split into groups: "1 234 567" gives
      // 1234567.
      for (char c : line.substr(0, line.find("bytes free")))
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      m.free = std::stoull(digits);
      continue;
    }
    // Summary lines start with a blank or are too short to hold the fixed columns cut below.
    if (line.size() < 23 || line[0] == ' ') continue;
    // Columns 0 to 7 hold the name and 9 to 11 the extension, both padded with blanks: "COMMAND
    // COM" becomes COMMAND.COM.
    std::string base = line.substr(0, 8), ext = line.substr(9, 3);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    if (base == "." || base == "..") continue;
    std::string name = upper(base) + (ext.empty() ? "" : "." + upper(ext));
    std::istringstream rest(line.substr(12));
    std::string size, date, time, longname;
    rest >> size >> date >> time;
    // The long name is the rest of the line and may contain blanks, so it cannot be read as a
    // single word.
    std::getline(rest, longname);
    while (!longname.empty() && longname.front() == ' ') longname.erase(0, 1);
    while (!longname.empty() && longname.back() == ' ') longname.pop_back();
    std::string path = dir + "\\" + name;
    // A file without a long name is entered under its short one, so that parse_mattrib can look up
    // either kind in the same way.
    m.short_of[upper(dir + "\\" + (longname.empty() ? name : longname))] = path;
    if (size == "<DIR>") {
      m.dirs.insert(path);
      continue;
    }
    // Turns "9:05" into "09:05", the form that files() prints.
    if (time.size() == 4) time = "0" + time;
    m.files.insert(path + " " + size + " " + date + " " + time);
  }
  return m;
}

// Attributes by short path from `mattrib -/`: the letters A, S, H, R.
std::map<std::string, std::string> parse_mattrib(const std::string& text, const MdirView& m) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("::/");
    // The text before "::/" holds the attribute letters. A line without that mark, or with too
    // little in front of it, is not an entry.
    if (at == std::string::npos || at < 8) continue;
    // Drops the two colons but keeps the slash, so "::/DOS/X" ends up as "\DOS\X".
    std::string path = line.substr(at + 2);
    for (auto& c : path)
      if (c == '/') c = '\\';
    auto it = m.short_of.find(upper(path));
    // Keeps the whole text before the path. The caller just searches it for letters, so the blanks
    // do no harm.
    if (it != m.short_of.end()) out[it->second] = line.substr(0, at);
  }
  return out;
}

// The clusters, cluster size and so the total bytes minfo's figures give.
uint64_t minfo_total(const std::string& text) {
  // Reads the number right after `key`, or 0 if the key is not there. The fallbacks below rely on
  // that 0.
  auto num = [&](const std::string& key) -> uint64_t {
    size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + key.size()));
  };
  uint64_t sector = num("sector size: "), cluster = num("cluster size: ");
  // The 16-bit sector count is 0 on volumes that need the 32-bit one.
  uint64_t total = num("small size: ");
  if (total == 0) total = num("big size: ");
  uint64_t fat = num("sectors per fat: ");
  if (fat == 0) fat = num("Big fatlen=");  // FAT32
  // Boot sectors, the FAT copies and the root directory. The root takes 32 bytes a slot, rounded
  // up to whole sectors: 112 slots are 3,584 bytes or 7 sectors. FAT32 has no fixed root, and 0
  // slots give 0 sectors.
  uint64_t meta = num("reserved (boot) sectors: ") + num("fats: ") * fat +
                  (num("max available root directory slots: ") * 32 + sector - 1) / sector;
  // The first division drops a last, incomplete cluster. With 720 sectors of 512 bytes, 12 of them
  // taken above and 2 to a cluster, 354 clusters remain, or 362,496 bytes.
  return (total - meta) / cluster * cluster * sector;
}

TEST_F(ImageTest, FatImagesAgreeWithMtools) {
  if (!have_tool("mdir") || !have_tool("minfo") || !have_tool("mattrib"))
    GTEST_SKIP() << "mtools not installed";
  for (const char* fixture :
       {"fat/f360.img", "fat/f144.img", "fat/f16.img", "fat/f32.img", "fat/hdd.img"}) {
    SCOPED_TRACE(fixture);
    std::string path = image(fixture);
    std::string target = path;
    // mtools must be told the byte at which the partition starts, here 1,048,576. The drive is
    // given the plain path and finds the partition by itself.
    if (std::string(fixture) == "fat/hdd.img") target += "@@" + std::to_string(2048 * 512);
    MdirView m = parse_mdir(run_tool("mdir -/ -a -i '" + target + "' ::"));
    auto attrs = parse_mattrib(run_tool("mattrib -/ -i '" + target + "' ::"), m);
    // Without this, a tool that failed would leave an empty set to compare with.
    ASSERT_FALSE(m.files.empty());

    // Every file, hidden and system ones included.
    make_tables(ctx, 200, 40, 10);
    ctx.set.index_hidden = 1;
    // A disk without a label is named by hand.
    auto index_image = [&] {
      mount(path);
      if (m.label.empty()) {
        // Space reads the disk, E asks to enter a name, and the name follows with Enter; q then
        // ends the run.
        h.dev.type(" E");
        h.dev.type("NONAME\r");
        h.dev.type("q");
        diskadd(ctx, kPassIndex);
      } else {
        index_one();
      }
    };
    index_image();
    ASSERT_EQ(ctx.cat.disk_count, 1);
    EXPECT_EQ(files(), m.files);
    EXPECT_EQ(dirs(), m.dirs);
    const DiskEntry& d = ctx.cat.disks[0];
    if (!m.label.empty()) {
      // Disk names are always 11 characters: adding 11 blanks and cutting at 11 pads a label of
      // any length.
      EXPECT_EQ(disk(0), (m.label + "           ").substr(0, 11));
    }
    EXPECT_EQ(d.bytes_free, m.free);
    EXPECT_EQ(d.bytes_total, minfo_total(run_tool("minfo -i '" + target + "' ::")));
    // COMMAND.COM counts in any directory, not just the root. The trailing blank ends the name, so
    // a longer name that starts the same does not match.
    bool command = std::any_of(m.files.begin(), m.files.end(), [](const std::string& f) {
      return f.rfind("\\COMMAND.COM ", 0) == 0 || contains(f, "\\COMMAND.COM ");
    });
    EXPECT_EQ(d.bootable, command ? 'Y' : 'N');

    // Hidden and system files and directories left out, then backed-up ones.
    auto expect_without = [&](const std::function<bool(const std::string&)>& skip,
                              bool in_hidden_dirs) {
      std::set<std::string> want;
      for (const auto& f : m.files) {
        std::string p = f.substr(0, f.find(' '));
        // A path that mattrib did not list gives an empty string, so it counts as having no
        // attribute set.
        bool gone = skip(attrs[p]);
        // Goes up through the parents: "\A\B\X.TXT" tests "\A\B", then "\A", and stops when the
        // backslash found is the first character. A file is left out if a directory above it is
        // hidden or system, because that directory is not entered.
        for (size_t cut = p.rfind('\\'); cut != 0 && cut != std::string::npos;
             cut = p.rfind('\\', cut - 1))
          if (in_hidden_dirs && attrs[p.substr(0, cut)].find_first_of("HS") != std::string::npos)
            gone = true;
        if (!gone) want.insert(f);
      }
      // The settings have changed since the last run, so the same image is indexed again into
      // empty tables.
      make_tables(ctx, 200, 40, 10);
      index_image();
      EXPECT_EQ(files(), want);
    };
    ctx.set.index_hidden = 0;
    expect_without(
        [](const std::string& attr) { return attr.find_first_of("HS") != std::string::npos; },
        true);
    // Hidden files are let in again so that this round tests the archive bit alone. The
    // directories' own attributes play no part here, hence the false.
    ctx.set.index_hidden = 1;
    ctx.set.ignore_backed_up = 1;
    expect_without([](const std::string& attr) { return attr.find('A') == std::string::npos; },
                   false);
    // ctx outlives the loop, so the next image must not inherit this setting.
    ctx.set.ignore_backed_up = 0;
  }
}

TEST_F(ImageTest, IsoImageAgreesWithIsoinfo) {
  if (!have_tool("isoinfo")) GTEST_SKIP() << "isoinfo not installed";
  std::string path = image("iso/cdrom.iso");
  std::string listing = run_tool("isoinfo -l -i '" + path + "'");
  std::string desc = run_tool("isoinfo -d -i '" + path + "'");
  // "Directory listing of /DOCS/" then "d--------- ... 2048 Jan  1 2013 [ 31 02]  NAME;1"
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::set<std::string> want_files, want_dirs, hidden;
  std::istringstream in(listing);
  std::string line, dir;
  while (std::getline(in, line)) {
    if (line.rfind("Directory listing of ", 0) == 0) {
      // Skips the 21 characters of the heading. With the last slash removed, "/DOCS/" becomes
      // "\DOCS" and the root becomes empty.
      dir = line.substr(21);
      dir.pop_back();  // the trailing slash
      for (auto& c : dir)
        if (c == '/') c = '\\';
      continue;
    }
    size_t br = line.find('[');
    if (line.size() < 10 || br == std::string::npos) continue;
    // The cut at column 10 removes the mode string. The first three words read are just the fields
    // before the size and are not used.
    std::istringstream f(line.substr(10, br - 10));
    std::string perms, links, owner, size, mon, day, year;
    f >> perms >> links >> owner >> size >> mon >> day >> year;
    // The two hex digits before the bracket are the file flags, and the name starts two blanks
    // after it.
    std::string flags = line.substr(line.find(']') - 2, 2);
    std::string name = line.substr(line.find(']') + 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "." || name == "..") continue;
    name = name.substr(0, name.find(';'));
    // ISO names keep their dot even without an extension: "README.;1" is first cut to "README."
    // and then to "README".
    if (!name.empty() && name.back() == '.') name.pop_back();
    size_t dot = name.find('.');
    // Repeats the 8.3 aliasing for names that do not fit: "LONGFILENAME.TXT" becomes
    // "LONGFI~1.TXT". The number is fixed at 1, so this holds only while no two such names in a
    // directory start with the same six letters.
    if (name.size() - (dot == std::string::npos ? name.size() : dot + 1) > 3 ||
        std::min(dot, name.size()) > 8)
      name = name.substr(0, 6) + "~1" +
             (dot == std::string::npos ? "" : "." + name.substr(dot + 1, 3));
    std::string p = dir + "\\" + name;
    if (line[0] == 'd') {
      want_dirs.insert(p);
      continue;
    }
    int m = 0;
    while (m < 12 && mon != months[m]) ++m;
    char date[16];
    // Pads month and day to two digits, so "Jan 1 2013" becomes 2013-01-01.
    std::snprintf(date, sizeof date, "%s-%02d-%02d", year.c_str(), m + 1, std::stoi(day));
    want_files.insert(p + " " + size + " " + date);
    // Bit 0 of the ISO flags means hidden; 02, the directory bit, does not set it. Directories
    // have already been passed over, so just files get here.
    if (std::stoi(flags, nullptr, 16) & 1) hidden.insert(p);
  }
  ASSERT_FALSE(want_files.empty());

  ctx.set.index_hidden = 1;
  mount(path);
  index_one();
  ASSERT_EQ(ctx.cat.disk_count, 1);
  // Compared without times, since this listing gives no more than the date.
  EXPECT_EQ(files(false), want_files);
  EXPECT_EQ(dirs(), want_dirs);
  std::string volume = desc.substr(desc.find("Volume id: ") + 11);
  volume = volume.substr(0, volume.find('\n'));
  EXPECT_EQ(disk(0), (volume + "           ").substr(0, 11));
  uint64_t blocks = std::stoull(desc.substr(desc.find("Volume size is: ") + 16));
  uint64_t block = std::stoull(desc.substr(desc.find("Logical block size is: ") + 23));
  EXPECT_EQ(ctx.cat.disks[0].bytes_total, blocks * block);
  // A CD-ROM cannot be written to, so it reports no free space.
  EXPECT_EQ(ctx.cat.disks[0].bytes_free, 0u);

  // With nothing hidden on the image, the second run would prove nothing about the option.
  ASSERT_FALSE(hidden.empty());
  make_tables(ctx, 200, 40, 10);
  ctx.set.index_hidden = 0;
  mount(path);
  index_one();
  std::set<std::string> visible;
  for (const auto& f : want_files)
    if (!hidden.count(f.substr(0, f.find(' ')))) visible.insert(f);
  EXPECT_EQ(files(false), visible);
}

TEST_F(ImageTest, ChangerOfFloppyImagesThenTheSameAgain) {
  for (int n = 1; n <= 3; ++n) image("fat/disk" + std::to_string(n) + ".img");
  const std::string shelf_glob = (shelf.path() / "disk*.img").string();
  mount(shelf_glob);
  // Three blanks read the three images. The fourth finds the changer empty, and N gives up on the
  // error this causes, hence the return value 1.
  h.dev.type("    N");
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  ASSERT_EQ(ctx.cat.disk_count, 3);
  EXPECT_EQ(disk(0), "SHELF1     ");
  EXPECT_EQ(disk(1), "SHELF2     ");
  EXPECT_EQ(disk(2), "SHELF3     ");
  // With a label, each disk starts with a root .ID entry, which is where the label's date is kept.
  EXPECT_EQ(entries(), (Strings{"Root:.ID", "Root:FILE1.TXT", "\\DIR1:.ID", "\\DIR1:TOOL.EXE",
                                "Root:.ID", "Root:FILE2.TXT", "\\DIR2:.ID", "\\DIR2:TOOL.EXE",
                                "Root:.ID", "Root:FILE3.TXT", "\\DIR3:.ID", "\\DIR3:TOOL.EXE"}));
  EXPECT_NE(ctx.cat.files[0].date, 0) << "the label's own date";
  EXPECT_TRUE(contains(out(), "Drive not ready") || contains(out(), "Error reading drive A:"));

  // The same shelf again: each disk is known by its label's date.
  mount(shelf_glob);
  ctx.set.ask_replace = 1;
  // Cleared so that the question below can come just from the second run.
  h.dev.out.clear();
  h.dev.type(" Y");
  h.dev.type("q");
  diskadd(ctx, kPassIndex);
  EXPECT_TRUE(contains(out(), "This looks like a previously cataloged disk, re-index? ")) << out();
  // Still three: the disk answered with Y replaces its old entry and is not added as a fourth.
  EXPECT_EQ(ctx.cat.disk_count, 3);
}

TEST_F(ImageTest, ChangerMixesImagesAndDirectories) {
  TempDir dir;
  label(dir, "PLAINDIR");
  dir.write("a.txt", "a");
  // The bar separates the parts of a changer, and an image, a directory and a CD-ROM may stand
  // side by side.
  mount(image("fat/disk1.img") + "|" + dir.path().string() + "|" + image("iso/cdrom.iso"));
  h.dev.type("   q");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 3);
  EXPECT_EQ(disk(0), "SHELF1     ");
  EXPECT_EQ(disk(1), "PLAINDIR   ");
  EXPECT_EQ(disk(2), "CDVOLUME   ");
}

TEST_F(ImageTest, LabelWrittenIntoAFloppyImage) {
  std::string path = image("fat/f360.img");
  mount(path);
  // Unlabelled: L writes the label during the run, and it is the disk's name.
  h.dev.type(" Lsaved 1\r");
  h.dev.type("q");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 1);
  // Typed in small letters, stored in capitals and padded to 11.
  EXPECT_EQ(disk(0), "SAVED 1    ");
  EXPECT_TRUE(contains(out(), "New volume label SAVED 1     written\n"));
  EXPECT_NE(ctx.cat.files[0].date, 0);
  if (have_tool("mlabel")) {
    // mlabel opens the image file itself, so this shows that the label reached the file and not
    // just the catalogue.
    EXPECT_TRUE(contains(run_tool("mlabel -s -i '" + path + "' ::"), "SAVED 1"));
  }

  // Changed by the label command; the disk reads back with the new name.
  ctx.set.label_drive = 'A';
  h.dev.type("other\r");
  EXPECT_EQ(label_disk(ctx), 0);
  EXPECT_TRUE(contains(out(), "Volume label changed to OTHER      \n"));
  platform::VolumeLabel label;
  ASSERT_EQ(h.os.drives.read_volume_label('A', label), platform::kOk);
  // Read straight from the drive, the label comes without the padding that disk() and the messages
  // show.
  EXPECT_EQ(label.name, "OTHER");

  // A drive marked read-only refuses, and so does a CD-ROM image.
  h.os.drives.set_read_only('A', true);
  h.dev.type("third\rx");
  EXPECT_EQ(label_disk(ctx), 1);
  EXPECT_TRUE(contains(out(), "Unable to change volume name"));
  mount(image("iso/cdrom.iso"));
  h.dev.type("third\rx");
  EXPECT_EQ(label_disk(ctx), 1);
  ASSERT_EQ(h.os.drives.read_volume_label('A', label), platform::kOk);
  // The refused label has left the old one in place.
  EXPECT_EQ(label.name, "CDVOLUME");
}

TEST_F(ImageTest, ArchivesInsideImagesAreRead) {
  for (const char* fixture : {"fat/f144.img", "iso/cdrom.iso"}) {
    SCOPED_TRACE(fixture);
    make_tables(ctx, 200, 40, 10);
    mount(image(fixture));
    index_one();
    auto v = entries();
    auto zip =
        std::find_if(v.begin(), v.end(), [](const std::string& s) { return contains(s, ".ZIP"); });
    ASSERT_NE(zip, v.end());
    // The archive must not be the last entry, as the next line looks at the one after it.
    ASSERT_NE(zip + 1, v.end());
    EXPECT_EQ((zip + 1)->substr(0, 2), "+:") << "the members follow the archive";
  }
}

TEST_F(ImageTest, DamagedImageIsASickDiskAndTheChangerGoesOn) {
  auto bad = fixture_image(DV_SOURCE_DIR, "fat/disk1.img");
  loop_first_cluster_144(bad, "DIR1       ");  // a directory that never ends
  // The name sorts before disk2.img, so the glob puts the damaged image first in the changer.
  ASSERT_TRUE(write_bytes((shelf.path() / "a-bad.img").string(), bad));
  image("fat/disk2.img");
  mount((shelf.path() / "*.img").string());
  h.dev.type(" x");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 1);
  EXPECT_EQ(disk(0), "Sick Disk  ");
  EXPECT_TRUE(contains(out(), "Read fault error reading disk.\n"));
  h.dev.out.clear();
  // The changer keeps its place between two runs: this one starts with disk2.img and adds it as
  // disk 1.
  h.dev.type(" q");
  int rc = diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 2) << rc << out();
  EXPECT_EQ(disk(1), "SHELF2     ");
}

TEST_F(ImageTest, DirectoryThatHoldsItsParentIsAReadFault) {
  auto bad = fixture_image(DV_SOURCE_DIR, "fat/disk1.img");
  // Bytes 26 and 27 of a FAT directory entry hold the low half of its first cluster number.
  size_t dir1 = root_entry_144(bad, "DIR1       ");
  bad[dir1 + 26] = bad[dir1 + 27] = 0;  // DIR1 is the root
  std::string path = (shelf.path() / "loop.img").string();
  ASSERT_TRUE(write_bytes(path, bad));
  mount(path);
  h.dev.type(" x");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 1);
  EXPECT_EQ(disk(0), "Sick Disk  ");
  EXPECT_TRUE(contains(out(), "Read fault error reading disk.\n"));
}

// Partition 1 of hdd.img (FAT16, 512-byte clusters) whose boot sector
// claims more sectors than the partition holds, with a folder A in the root
// whose first cluster (".", ".." and FILE01.DAT to FILE14.DAT) is the last
// inside the partition and whose second is the first outside it, where the
// next partition begins.
std::vector<uint8_t> folder_past_partition_end(std::vector<uint8_t> img) {
  const size_t base = 2048 * 512;
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(img[at] | (img[at + 1] << 8)); };
  auto put16 = [&](size_t at, uint32_t v) {
    img[at] = static_cast<uint8_t>(v);
    img[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  // These are the standard boot sector fields, with multi-byte values stored low byte first:
  // reserved sectors at 14, FAT copies at 16, root entries at 17, total sectors at 19 and sectors
  // per FAT at 22.
  const uint32_t reserved = u16(base + 14), fats = img[base + 16], root_entries = u16(base + 17);
  const uint32_t total = u16(base + 19), fat_sectors = u16(base + 22);
  const uint32_t meta = reserved + fats * fat_sectors + root_entries * 32 / 512;
  // Clusters are numbered from 2 and take one sector each here. With 100 sectors, 20 of them meta,
  // there are 80 clusters, numbered 2 to 81, and 100 - 20 + 1 is 81.
  const uint32_t inside = total - meta + 1;  // the partition's last cluster
  // Without the larger count, the second cluster would already be out of range by the volume's own
  // figures, and the partition's end would not be what is tested.
  put16(base + 19, total + 16);              // the FAT has slots to spare
  // The copies of the FAT are kept alike. A FAT16 slot has two bytes: `inside` points to the next
  // cluster, and 0xFFFF there ends the chain.
  for (uint32_t f = 0; f < fats; ++f) {
    const size_t fat = base + (reserved + f * fat_sectors) * 512;
    put16(fat + inside * 2, inside + 1);
    put16(fat + (inside + 1) * 2, 0xFFFF);
  }
  auto entry = [&](size_t at, const char* name11, uint8_t attr, uint32_t cluster) {
    std::memcpy(&img[at], name11, 11);
    img[at + 11] = attr;
    put16(at + 26, cluster);
  };
  // The root directory follows the last FAT. A first byte of 0 marks the end of the entries used,
  // so the folder goes into that slot.
  size_t slot = base + (reserved + fats * fat_sectors) * 512;
  while (img[slot] != 0) slot += 32;
  entry(slot, "A          ", 0x10, inside);
  // Cluster 2 is the first after the meta sectors, hence the 2 taken off.
  const size_t dir = base + (meta + inside - 2) * 512;
  entry(dir, ".          ", 0x10, inside);
  // In "..", cluster 0 stands for the root.
  entry(dir + 32, "..         ", 0x10, 0);
  // With the two dot entries this makes 16 entries of 32 bytes, exactly the 512 of the cluster. No
  // end mark fits, so the reader has to go on to the second one.
  for (int i = 1; i <= 14; ++i) {
    char name[12];
    std::snprintf(name, sizeof name, "FILE%02d  DAT", i);
    entry(dir + 32 * static_cast<size_t>(i + 1), name, 0x20, 0);
  }
  return img;
}

TEST_F(ImageTest, DamagedFolderKeepsWhatWasReadBeforeTheDamage) {
  const std::string path = (shelf.path() / "hdd.img").string();
  ASSERT_TRUE(
      write_bytes(path, folder_past_partition_end(fixture_image(DV_SOURCE_DIR, "fat/hdd.img"))));
  mount(path);
  h.dev.type(" x");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 1);
  EXPECT_EQ(disk(0), "Sick Disk  ");
  EXPECT_TRUE(contains(out(), "Read fault error reading disk.\n")) << out();
  // Files were read from the folder before the fault, so it must not be reported as having none.
  EXPECT_FALSE(contains(out(), "No files match A:\\A\\")) << out();
  // The folder's first cluster is all there, and nothing of the next
  // partition, which the second cluster would have read.
  Strings in_a;
  for (const std::string& e : entries())
    if (e.rfind("\\A:", 0) == 0) in_a.push_back(e.substr(3));
  Strings want = {".ID"};
  for (int i = 1; i <= 14; ++i)
    want.push_back("FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT");
  EXPECT_EQ(in_a, want);
  EXPECT_TRUE(contains(entries().front(), "Root:")) << entries().front();
  // \A comes after \DOS because it took the later slot: an image is walked in the order of its
  // directory, not sorted by name.
  EXPECT_EQ(subdirs(), (Strings{"\\DOS", "\\A"}));
  // A path through the folder finds what was read; a name it does not
  // hold there is the read fault, not a file that does not exist.
  platform::Drives& drives = h.os.drives;
  platform::Location at;
  // Cleared first, so that the code checked at the end comes from the lookups here and not from
  // the indexing run.
  drives.crit_error = 0;
  EXPECT_EQ(drives.locate("A:\\A\\FILE14.DAT", at), platform::kOk);
  EXPECT_EQ(drives.locate("A:\\A\\LATER.DAT", at), platform::kFail);
  EXPECT_EQ(drives.crit_error, platform::kCritReadFault);
}

TEST_F(ImageTest, NoMediumIsNotReadyUntilOneIsPutIn) {
  // A drive with nothing in it (here: the image is not there) asks to retry;
  // once the disk is in, the retry reads it.
  std::string path = image("fat/disk2.img");
  mount(path);
  // Moved aside after mounting, so the drive exists but has nothing to read.
  std::filesystem::rename(path, path + ".out");
  h.os.drives.crit_error = 0;
  // Drives are numbered from 1 here, so 1 is A:. 0xFFFF is the DOS answer for a drive that cannot
  // be read.
  EXPECT_EQ(h.os.drives.disk_free(1).sectors_per_cluster, 0xFFFF);
  EXPECT_EQ(h.os.drives.crit_error, platform::kCritNotReady);
  ActingDevice dev;
  h.os.device = &dev;
  dev.type(" Yq");
  // The first key read is the blank and the second is the Y. The action runs before that Y is
  // handed over, so the image is back in place when the retry starts.
  dev.act_at = 2;  // while the retry question waits
  dev.action = [&] { std::filesystem::rename(path + ".out", path); };
  diskadd(ctx, kPassIndex);
  EXPECT_TRUE(contains(dev.out, "Error reading drive A:, is disk properly inserted?")) << dev.out;
  ASSERT_EQ(ctx.cat.disk_count, 1) << dev.out;
  EXPECT_EQ(disk(0), "SHELF2     ");
}

TEST_F(ImageTest, NotAFileSystemIsUnknownMedia) {
  std::string junk = (shelf.path() / "junk.img").string();
  // One byte value repeated throughout, so there is no boot sector or volume descriptor to
  // recognise.
  ASSERT_TRUE(write_bytes(junk, std::vector<uint8_t>(300000, 0x6B)));
  mount(junk);
  h.dev.type(" N");
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  EXPECT_EQ(ctx.cat.disk_count, 0);
  EXPECT_EQ(h.os.drives.crit_error, platform::kCritUnknownMedia);
  EXPECT_TRUE(contains(out(), "Error reading drive A:, is disk properly inserted?"));
  EXPECT_TRUE(contains(out(), "Hit Y to retry, N to cancel operation: "));

  // In a changer the unreadable image comes out; the next run reads the next.
  mount(junk + "|" + image("fat/disk2.img"));
  h.dev.type(" N");
  EXPECT_EQ(diskadd(ctx, kPassIndex), 1);
  // The first run has used up the junk image, so this one finds disk2.img without any change to
  // the mount.
  h.dev.type(" q");
  diskadd(ctx, kPassIndex);
  ASSERT_EQ(ctx.cat.disk_count, 1);
  EXPECT_EQ(disk(0), "SHELF2     ");
}

TEST_F(ImageTest, PartitionsByNumber) {
  std::string hdd = image("fat/hdd.img");
  // A disk image without a number means its first partition, the same as "@1".
  for (auto [what, name] :
       {std::pair{hdd, "PART1      "}, {hdd + "@1", "PART1      "}, {hdd + "@2", "PART2      "}}) {
    SCOPED_TRACE(what);
    make_tables(ctx, 200, 40, 10);
    mount(what);
    index_one();
    ASSERT_EQ(ctx.cat.disk_count, 1);
    EXPECT_EQ(disk(0), name);
  }
  std::string why;
  // The image has no fifth partition, so the mount itself fails instead of leaving a drive that
  // cannot be read.
  EXPECT_FALSE(h.os.drives.mount('A', hdd + "@5", &why));
}

}  // namespace
}  // namespace dv::test
