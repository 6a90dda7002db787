// A small hand-made catalogue for the report tests: two disks, a
// subdirectory, an archive with a member, .ID entries with comments,
// categories, and a name found on both disks.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "core/context.h"
#include "platform/dos.h"
#include "tests/support/disk_word.h"
#include "tests/support/harness.h"

namespace dv::test {

inline void add_file(Context& ctx, const char* name, const char* ext, uint32_t size, uint16_t date,
                     uint16_t time, uint32_t disk, uint32_t dir, std::string comment = {},
                     std::string category = {}) {
  Catalog& cat = ctx.cat;
  FileEntry& e = cat.files[cat.file_count++];
  e = FileEntry{};
  // The entry is zeroed: the copies keep their terminators.
  std::string_view(name).substr(0, 8).copy(e.name, 8);
  std::string_view(ext).substr(0, 3).copy(e.ext, 3);
  e.size = size;
  e.date = date;
  e.time = time;
  set_disk_word(e, disk);
  e.dir = dir;
  e.comment = std::move(comment);
  e.category = std::move(category);
}

// Joins lines with CR LF as report files have them.
inline std::string crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A report file against the expected text: line by line first, for a
// readable failure, then whole.
inline void expect_same_lines(const std::string& got, const std::string& expected) {
  std::istringstream a(got), b(expected);
  std::string la, lb;
  for (int n = 1; std::getline(b, lb); ++n) {
    ASSERT_TRUE(std::getline(a, la)) << "missing line " << n;
    EXPECT_EQ(la, lb) << "line " << n;
  }
  EXPECT_EQ(got, expected);
}

// Files (index: what):
//  0 .ID of disk WORK1 "Main work disk"     5 README.TXT on BACKUP
//  1 README.TXT, comment and category       6 .ID of disk BACKUP
//  2 ARCHIVE.ZIP in \DOCS                   7 LETTER.DOC, a long comment
//  3 NOTES.DOC, member of ARCHIVE.ZIP
//  4 .ID of \DOCS "Documents"
inline void make_catalogue(Context& ctx) {
  using platform::pack_dos_date;
  using platform::pack_dos_time;
  make_tables(ctx, 40, 10, 5);
  Catalog& cat = ctx.cat;
  set_disk_name(cat.disks[0], "WORK1");
  set_disk_name(cat.disks[1], "BACKUP");
  cat.disks[0].file_count = 5;
  cat.disks[1].file_count = 3;
  cat.disk_count = 2;
  cat.subdirs[1] = {"\\DOCS", 0};
  cat.subdir_count = 2;
  const uint16_t d92 = pack_dos_date(1992, 3, 5), t1 = pack_dos_time(14, 7, 30);
  add_file(ctx, "", "ID", 0, 0, 0, 0, 0, "Main work disk");
  add_file(ctx, "README", "TXT", 1234, d92, t1, 0, 0, "Read me first, please", "TEXT");
  add_file(ctx, "ARCHIVE", "ZIP", 20000, pack_dos_date(2001, 12, 31), pack_dos_time(9, 0, 0), 0, 1);
  add_file(ctx, "NOTES", "DOC", 300, pack_dos_date(1999, 1, 2), pack_dos_time(23, 59, 58),
           kMemberWord, 2, "Inside the zip");
  add_file(ctx, "", "ID", 0, 0, 0, 0, 1, "Documents");
  add_file(ctx, "README", "TXT", 1234, d92, t1, 1, 0);
  add_file(ctx, "", "ID", 0, 0, 0, 1, 0, "", "SPARE");
  add_file(ctx, "LETTER", "DOC", 77, pack_dos_date(1995, 7, 14), pack_dos_time(8, 5, 4), 1, 0,
           "A letter to the bank about the account that was closed without notice last spring");
  ctx.prog.db_file_name = "C:\\DIRVAULT.DIR";
  ctx.prog.today_year = 126;
  ctx.prog.today_month = 12;
  ctx.prog.today_day = 21;
}

}  // namespace dv::test
