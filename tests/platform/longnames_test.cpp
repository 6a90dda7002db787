// Long names: the short-name rule read backwards, VFAT long-name entries,
// Rock Ridge and Joliet names on the fixtures made by mtools and
// genisoimage (long/make_long.sh), hostile images, host directories.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/imagefs.h"
#include "tests/support/harness.h"
#include "tests/support/sparse_image.h"

namespace dv::platform {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
  return test::fixture_image(DV_SOURCE_DIR, "long/" + name);
}

// Every entry's path of short names and its long name ("" when none), for
// the whole tree; `crit` keeps the first failure of a long-name read.
std::map<std::string, std::string> long_names(std::vector<uint8_t> bytes, int* crit = nullptr) {
  std::unique_ptr<ImageFs> fs;
  EXPECT_EQ(open_image_fs(memory_source(std::move(bytes)), 0, fs), kCritNone);
  std::map<std::string, std::string> out;
  if (!fs) return out;
  std::function<void(const ImageEntry*, const std::string&, int)> walk =
      [&](const ImageEntry* dir, const std::string& path, int depth) {
        std::vector<ImageEntry> all, items;
        fs->list(dir, all);
        for (auto& e : all)
          if (e.name != "." && e.name != "..") items.push_back(std::move(e));
        const int c = fs->long_names(dir, items);
        if (crit && c && !*crit) *crit = c;
        for (const auto& e : items) {
          out[path + e.name] = e.long_name;
          if ((e.attr & kAttrDirectory) && depth < 8) walk(&e, path + e.name + "\\", depth + 1);
        }
      };
  walk(nullptr, "\\", 0);
  return out;
}

size_t find_bytes(const std::vector<uint8_t>& img, const std::string& what, size_t from = 0) {
  auto it = std::search(img.begin() + static_cast<long>(from), img.end(), what.begin(), what.end());
  return it == img.end() ? std::string::npos : static_cast<size_t>(it - img.begin());
}
std::string utf16le(const std::string& ascii) {
  std::string s;
  for (char c : ascii) s += {c, '\0'};
  return s;
}
std::string ucs2be(const std::string& ascii) {
  std::string s;
  for (char c : ascii) s += {'\0', c};
  return s;
}
void put32(std::vector<uint8_t>& img, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) img[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void put32_both(std::vector<uint8_t>& img, size_t at, uint32_t v) {
  put32(img, at, v);
  for (int i = 0; i < 4; ++i)
    img[at + 7 - static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(LongNames, ShortNameRuleReadBackwards) {
  struct Case {
    const char* text;
    const char* short_name;
    bool made;
  } cases[] = {
      {"Quarterly Report 1992.doc", "QUARTE~1.DOC", true},
      {"Quarterly Report 1992.doc", "QUARTE~12.DOC", false},  // not a short name at all
      {"Quarterly Report 1992.doc", "QUART~12.DOC", true},
      {"Quarterly Report 1992.doc", "QUARTE~1.TXT", false},
      {"readme.txt", "README.TXT", true},
      {"readme.txt", "README~1.TXT", true},  // a collision in its directory
      {"Strand in K?hlungsborn.jpg", "STRAND~1.JPG", true},
      {"Long Directory Name", "LONGDI~1", true},
      {"Backup of the old disk", "README.TXT", false},
      {"Notes: draft", "NOTES_~1", true},  // a lossy name always has a tail
      {"Notes: draft", "NOTES_DR", false},
      {"Quarterly", "QUARTE~0.DOC", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(short_name_made_from(c.text, c.short_name), c.made)
        << c.text << " / " << c.short_name;
}

TEST(LongNames, VfatNamesWithTheirChecksums) {
  const auto names = long_names(fixture("vfat.img"));
  const std::map<std::string, std::string> want = {
      {"\\EMPTYF~1", "Empty Folder"},
      {"\\LONGDI~1", "Long Directory Name"},
      {"\\LONGDI~1\\NOTESF~1.TXT", "Notes from the meeting.txt"},
      {"\\LONGDI~1\\UNTERO~1", "Unterordner"},
      {"\\LONGDI~1\\UNTERO~1\\CAF\x90ME~1.TXT", "Café Menü.txt"},
      {"\\PLAIN.TXT", ""},
      {"\\QUARTE~1.DOC", "Quarterly Report 1992.doc"},
      {"\\STRAND~1.JPG", "Strand in Kühlungsborn.jpg"},
      {"\\DOCS", "docs"},  // a short name written in lower case (the case flags)
      {"\\DOCS\\INDEX.HTM", ""},
      {"\\README.TXT", "readme.txt"},
  };
  EXPECT_EQ(names, want);

  // A long-name entry whose checksum is not its short name's, or a run that
  // lacks its first part, is an orphan: the short name stands alone.
  struct Damage {
    const char* part;
    int byte;
    uint8_t value;
    const char* entry;
  } damages[] = {
      {"Quarterly Rep", 13, 0x00, "\\QUARTE~1.DOC"},  // checksum
      {"Strand in Kü", 0, 0xE5, "\\STRAND~1.JPG"},    // a deleted part
      {"Empty Folder", 0, 0x02, "\\EMPTYF~1"},        // numbered wrong
  };
  for (const auto& d : damages) {
    auto img = fixture("vfat.img");
    std::string key = utf16le(std::string(d.part).substr(0, 5));  // the first five of an entry's
    const size_t at = find_bytes(img, key);
    ASSERT_NE(at, std::string::npos) << d.part;
    img[at - 1 + static_cast<size_t>(d.byte)] = d.value;
    auto damaged = long_names(img);
    EXPECT_EQ(damaged[d.entry], "") << d.part;
    EXPECT_EQ(damaged["\\LONGDI~1"], "Long Directory Name") << d.part;
  }
}

TEST(LongNames, RockRidgeNamesAndContinuationAreas) {
  const auto names = long_names(fixture("longnames.iso"));
  const std::string very_long = std::string(60, 'A') +
                                " very long name kept in a continuation area " +
                                std::string(100, 'b') + ".txt";
  EXPECT_EQ(names.at("\\STRAND_I.JPG"), "Strand in Kühlungsborn.jpg");
  EXPECT_EQ(names.at("\\README.TXT"), "readme.txt");
  EXPECT_EQ(names.at("\\PLAIN.TXT"), "");
  EXPECT_EQ(names.at("\\LONG_DIR\\UNTERORD\\CAF___ME.TXT"), "Café Menü.txt");
  EXPECT_EQ(names.at("\\DOCS\\AAAAAAAA.TXT"), very_long);

  // Without a long-name request a listing gives what it gave before.
  std::unique_ptr<ImageFs> fs;
  ASSERT_EQ(open_image_fs(memory_source(fixture("longnames.iso")), 0, fs), kCritNone);
  std::vector<ImageEntry> root;
  ASSERT_EQ(fs->list(nullptr, root), kCritNone);
  for (const auto& e : root) EXPECT_EQ(e.long_name, "") << e.name;

  // Continuation areas that lead back to themselves, or claim more than a
  // sector, end the name; every other name stays.
  for (int variant = 0; variant < 2; ++variant) {
    auto img = fixture("longnames.iso");
    size_t ce = std::string::npos;
    for (size_t at = find_bytes(img, "CE\x1c\x01"); at != std::string::npos;
         at = find_bytes(img, "CE\x1c\x01", at + 1))
      ce = at;  // the last one: the long name's (the first is the root's)
    ASSERT_NE(ce, std::string::npos);
    if (variant == 0) {
      put32_both(img, ce + 4, static_cast<uint32_t>(ce / 2048));
      put32_both(img, ce + 12, static_cast<uint32_t>(ce % 2048));
      put32_both(img, ce + 20, 28);
    } else {
      put32_both(img, ce + 20, 1u << 30);
    }
    auto damaged = long_names(img);
    EXPECT_NE(damaged.at("\\DOCS\\AAAAAAAA.TXT"), very_long) << variant;
    EXPECT_EQ(damaged.at("\\STRAND_I.JPG"), "Strand in Kühlungsborn.jpg") << variant;
  }
}

TEST(LongNames, JolietTreeMatchedByExtent) {
  const auto names = long_names(fixture("joliet.iso"));
  const std::map<std::string, std::string> want = {
      {"\\DOCS", "docs"},
      {"\\DOCS\\INDEX.HTM", ""},
      {"\\EMPTY_FO", "Empty Folder"},  // no files: the last directory left
      {"\\LONG_DIR", "Long Directory Name"},
      {"\\LONG_DIR\\NOTES_FR.TXT", "Notes from the meeting.txt"},
      {"\\LONG_DIR\\UNTERORD", "Unterordner"},
      {"\\LONG_DIR\\UNTERORD\\CAF___ME.TXT", "Café Menü.txt"},
      {"\\PLAIN.TXT", ""},
      {"\\QUARTERL.DOC", "Quarterly Report 1992.doc"},
      {"\\README.TXT", "readme.txt"},
      {"\\STRAND_I.JPG", "Strand in Kühlungsborn.jpg"},
  };
  for (const auto& [path, name] : want) {
    ASSERT_TRUE(names.count(path)) << path;
    EXPECT_EQ(names.at(path), name) << path;
  }
  EXPECT_EQ(names.at("\\DOCS\\AAAAAAAA.TXT").substr(0, 61),
            std::string(60, 'A') + " ");  // cut at Joliet's limit

  // A Joliet root that is no directory gives no Joliet names; one whose
  // subdirectory is the Joliet root itself gives none below it.
  {
    auto img = fixture("joliet.iso");
    size_t svd = 17 * 2048;
    ASSERT_EQ(img[svd], 2);
    put32_both(img, svd + 156 + 2, 16);  // the primary descriptor's sector
    int crit = 0;
    auto damaged = long_names(img, &crit);
    EXPECT_EQ(damaged.at("\\README.TXT"), "");
    EXPECT_NE(crit, 0);
  }
  {
    auto img = fixture("joliet.iso");
    const uint32_t jroot = img[17 * 2048 + 156 + 2] | img[17 * 2048 + 156 + 3] << 8;
    const std::string jname = ucs2be("Long Directory Name");
    size_t rec = find_bytes(img, jname);
    while (rec != std::string::npos && img[rec - 1] != jname.size())
      rec = find_bytes(img, jname, rec + 1);
    ASSERT_NE(rec, std::string::npos);  // the directory record, not the path table's
    put32_both(img, rec - 33 + 2, jroot);
    auto damaged = long_names(img);
    EXPECT_EQ(damaged.at("\\LONG_DIR\\NOTES_FR.TXT"), "");
    EXPECT_EQ(damaged.at("\\README.TXT"), "readme.txt");
  }
}

TEST(LongNames, HostNamesOnlyWhenAsked) {
  test::TempDir dir;
  for (const char* name : {"Quarterly Report 1992.doc", "PLAIN.TXT", "readme.txt"})
    std::ofstream(dir.path() / name) << "x";
  Drives drives;
  ASSERT_TRUE(drives.mount('A', dir.path().string()));
  DirRef root;
  bool at_root = false;
  ASSERT_EQ(drives.open_dir("A:\\", root, &at_root), kOk);
  for (bool ask : {false, true}) {
    std::map<std::string, std::string> got;
    FindData fd;
    for (int rc = find_first_in(drives, root, at_root, "*.*", 0, fd, true, ask); rc == kOk;
         rc = find_next(drives, fd))
      got[fd.name] = fd.long_name;
    const std::map<std::string, std::string> want =
        ask ? std::map<std::string, std::string>{{"PLAIN.TXT", ""},
                                                 {"QUARTE~1.DOC", "Quarterly Report 1992.doc"},
                                                 {"README.TXT", "readme.txt"}}
            : std::map<std::string, std::string>{
                  {"PLAIN.TXT", ""}, {"QUARTE~1.DOC", ""}, {"README.TXT", ""}};
    EXPECT_EQ(got, want) << ask;
  }
}

}  // namespace
}  // namespace dv::platform
