// Database files laid out byte by byte for the tests, independently of the
// program's own writer: the fields one at a time, whole records, and the
// shorthands the companion programs' tests use.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv::test {

struct DbBytes {
  bool large = false;  // the large variant: four-byte counts, disk and directory words
  std::string bytes;

  explicit DbBytes(bool big = false) : large(big) {}
  size_t pos() const { return bytes.size(); }

  DbBytes& raw(std::string_view t) {
    bytes += t;
    return *this;
  }
  DbBytes& line(std::string_view t) { return raw(t).raw("\n"); }
  DbBytes& num(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
    return *this;
  }
  DbBytes& w16(uint16_t v) { return num(v, 2); }
  DbBytes& w32(uint32_t v) { return num(v, 4); }
  DbBytes& word(uint32_t v) { return num(v, large ? 4 : 2); }
  // A text in a field of n bytes, zero-filled.
  DbBytes& field(std::string_view t, size_t n) {
    std::string f(t);
    f.resize(n, '\0');
    return raw(f);
  }
  // A marker and, for a text, its line.
  DbBytes& text(std::optional<std::string_view> t) { return t ? raw("C").line(*t) : raw(" "); }

  DbBytes& header(uint32_t disks, uint32_t subdirs, uint32_t files,
                  std::string_view version = "5.22") {
    return line(large ? "BIGVAULT" : "DIRVAULT")
        .line(version)
        .word(disks)
        .word(subdirs)
        .word(files);
  }
  // A disk record with every field given; the name padded to 11.
  DbBytes& disk_record(std::string_view name, uint32_t total, uint32_t free, uint32_t files,
                       uint16_t subdirs, uint16_t date, char boot) {
    std::string n(name);
    n.resize(11, ' ');
    return raw(n).w32(total).w32(free).word(files).w16(subdirs).w16(date).raw(std::string(1, boot));
  }
  DbBytes& subdir(uint32_t disk, std::string_view path) { return word(disk).line(path); }
  // The fixed part of a file record, the texts' markers not included.
  DbBytes& file_record(std::string_view name, std::string_view ext, uint32_t disk, uint32_t dir,
                       uint32_t size = 0, uint16_t date = 0, uint16_t time = 0) {
    return field(name, 9).field(ext, 4).w16(date).w16(time).w32(size).word(disk).word(dir);
  }

  // Shorthands: a disk with the usual space and date; a whole file record
  // (`member` sets the member flag on the disk word).
  DbBytes& disk(std::string_view name, uint32_t files = 0, uint32_t subdirs = 0,
                uint32_t free = 1000, uint16_t date = 0x1A21, char boot = 'N',
                uint32_t total = 1457664) {
    return disk_record(name, total, free, files, static_cast<uint16_t>(subdirs), date, boot);
  }
  DbBytes& file(std::string_view name, std::string_view ext, uint32_t disk, uint32_t dir,
                bool member = false, std::optional<std::string> comment = {},
                std::optional<std::string> category = {}, uint32_t size = 100,
                bool release1 = false) {
    file_record(name, ext, disk | (member ? (large ? 0x80000000u : 0x8000u) : 0), dir, size, 0x1A21,
                0x6000);
    text(comment);
    if (!release1) text(category);
    return *this;
  }
  DbBytes& id(uint32_t disk, uint32_t dir) { return file("", "ID", disk, dir, false, {}, {}, 0); }
};

// A .ID entry as the adder inserts it: date, time and size 0.
inline void inserted_id(DbBytes& b, uint32_t disk, uint32_t dir) {
  b.file_record("", "ID", disk, dir).raw("  ");
}

}  // namespace dv::test
