// Database files laid out byte by byte for the companion programs' tests,
// independently of the program's own writer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace dv::test {

struct DbBytes {
  bool large = false;
  std::string bytes;

  explicit DbBytes(bool big = false) : large(big) {}
  void word(uint32_t v) { num(v, large ? 4 : 2); }
  void num(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
  }
  DbBytes& header(uint32_t disks, uint32_t subdirs, uint32_t files, const std::string& version = "5.22") {
    bytes += large ? "BIGVAULT\n" : "DIRVAULT\n";
    bytes += version + "\n";
    word(disks);
    word(subdirs);
    word(files);
    return *this;
  }
  // Name padded to 11; total, free, files, subdirs, date, bootable.
  DbBytes& disk(std::string name, uint32_t files = 0, uint32_t subdirs = 0, uint32_t free = 1000,
                uint16_t date = 0x1A21, char boot = 'N', uint32_t total = 1457664) {
    name.resize(11, ' ');
    bytes += name;
    num(total, 4);
    num(free, 4);
    word(files);
    num(subdirs, 2);
    num(date, 2);
    bytes += boot;
    return *this;
  }
  DbBytes& subdir(uint32_t disk, const std::string& path) {
    word(disk);
    bytes += path + "\n";
    return *this;
  }
  // A file record; `member` sets the member flag on the disk word.
  DbBytes& file(const std::string& name, const std::string& ext, uint32_t disk, uint32_t dir,
                bool member = false, std::optional<std::string> comment = {},
                std::optional<std::string> category = {}, uint32_t size = 100, bool release1 = false) {
    std::string n = name, e = ext;
    n.resize(9, '\0');
    e.resize(4, '\0');
    bytes += n + e;
    num(0x1A21, 2);  // date
    num(0x6000, 2);  // time
    num(size, 4);
    word(disk | (member ? (large ? 0x80000000u : 0x8000u) : 0));
    word(dir);
    marked(comment);
    if (!release1) marked(category);
    return *this;
  }
  DbBytes& id(uint32_t disk, uint32_t dir) { return file("", "ID", disk, dir, false, {}, {}, 0); }
  void marked(const std::optional<std::string>& text) {
    if (text)
      bytes += "C" + *text + "\n";
    else
      bytes += ' ';
  }
};

// A .ID entry as the adder inserts it: date, time and size 0.
inline void inserted_id(DbBytes& b, uint32_t disk, uint32_t dir) {
  b.bytes += std::string(9, '\0') + std::string("ID\0\0", 4);
  b.num(0, 8);
  b.word(disk);
  b.word(dir);
  b.bytes += "  ";
}

}  // namespace dv::test
