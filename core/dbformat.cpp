// Record reader and writer of the database file, shared by the main program's
// load and save and by the companion programs' streaming copies.
#include "core/dbformat.h"

#include <cstdint>
#include <cstring>

#include "config/textline.h"
#include "core/dbrecord.h"
#include "platform/dos.h"

namespace dv {
namespace {

// Disk record offsets (the file count is the variant's width).
constexpr size_t kDiskName = 0, kDiskTotal = 11, kDiskFree = 15, kDiskFiles = 19;

// Reads one number in the variant's width and widens it to 32 bits, so callers never deal with the
// width themselves. On a short read `value` is left untouched.
int read_word(platform::DosFile& f, DbVariant v, uint32_t& value) {
  uint8_t b[4];
  if (!read_exact(f, b, db_word_size(v))) return kDbShort;
  value = db_get_word(b, v);
  return kDbOk;
}

// A line as the readers will take it back: at most `limit` characters and
// no line feed inside. Copies only when the text needs it.
int write_line(platform::DosFile& f, std::string_view text, size_t limit) {
  // The cut comes before the search, so a line feed beyond the limit doesn't force a copy.
  if (text.size() > limit) text = text.substr(0, limit);
  if (text.find('\n') == std::string_view::npos) return write_text_line(f, text) == 0 ? 0 : 1;
  std::string safe(text);
  // A line feed left inside would end the line early, and the reader would take the remainder as
  // the start of the next field. Swapping one character for another keeps the length within
  // `limit`.
  for (char& c : safe)
    if (c == '\n') c = ' ';
  return write_text_line(f, safe) == 0 ? 0 : 1;
}

}  // namespace

// Must run first on a file: the variant found here sets the word width that the count, disk and
// subdirectory readers need. `variant` is set only on a match.
int db_read_magic(platform::DosFile& f, DbVariant& variant, std::string& magic) {
  if (!read_text_line(f, magic, kDbMagicMax + 1)) return kDbShort;
  if (magic == kDbMagic) {
    variant = DbVariant::kOrdinary;
  } else if (magic == kDbMagicLarge) {
    variant = DbVariant::kLarge;
  } else {
    return kDbNotMagic;
  }
  return kDbOk;
}

int db_read_version(platform::DosFile& f, std::string& version, bool& release1) {
  if (!read_text_line(f, version, kDbVersionMax + 1)) return kDbShort;
  // Only the first character decides: "1.5" gives true, "2.0" and an empty line give false.
  release1 = !version.empty() && version[0] == '1';
  return kDbOk;
}

// Fills the counts in file order. If the file ends inside the second word, `c.disks` is already
// set, the other two keep their old values and `*got` is 1.
int db_read_counts(platform::DosFile& f, DbVariant v, DbCounts& c, int* got) {
  uint32_t* fields[3] = {&c.disks, &c.subdirs, &c.files};
  for (int i = 0; i < 3; ++i) {
    if (got) *got = i;
    if (read_word(f, v, *fields[i]) != kDbOk) return kDbShort;
  }
  if (got) *got = 3;
  return kDbOk;
}

int db_read_disk(platform::DosFile& f, DbVariant v, DbDisk& d) {
  uint8_t b[32];
  const size_t w = db_word_size(v);
  if (!read_exact(f, b, db_disk_record_size(v))) return kDbShort;
  std::memcpy(d.name, b + kDiskName, 11);
  // The record holds 11 name bytes without a terminator, so it is added here.
  d.name[11] = 0;
  d.bytes_total = le32(b + kDiskTotal);
  d.bytes_free = le32(b + kDiskFree);
  d.file_count = db_get_word(b + kDiskFiles, v);
  // Everything after the file count shifts with its width: a 2-byte word puts `rest` at 21, a
  // 4-byte word at 23.
  const uint8_t* rest = b + kDiskFiles + w;
  d.subdir_count = le16(rest);
  d.date_indexed = le16(rest + 2);
  d.bootable = static_cast<char>(rest[4]);
  return kDbOk;
}

// `disk` may already be set when the path turns out short, so use neither unless the result is
// kDbOk.
int db_read_subdir(platform::DosFile& f, DbVariant v, uint32_t& disk, std::string& path) {
  if (read_word(f, v, disk) != kDbOk) return kDbShort;
  return read_text_line(f, path, kDbPathMax + 1) ? kDbOk : kDbShort;
}

// Same order as db_read_counts. Returns the bytes used, three words, and `b` must have room for
// them: 12 bytes with 4-byte words.
size_t db_put_counts(uint8_t* b, DbVariant v, const DbCounts& c) {
  const size_t w = db_word_size(v);
  db_put_word(b, v, c.disks);
  db_put_word(b + w, v, c.subdirs);
  db_put_word(b + 2 * w, v, c.files);
  return 3 * w;
}

int db_write_header(platform::DosFile& f, DbVariant v, const DbCounts& c) {
  std::string_view magic = v == DbVariant::kLarge ? kDbMagicLarge : kDbMagic;
  if (write_text_line(f, magic) != 0 || write_text_line(f, kDbVersion) != 0) return 1;
  uint8_t b[12];
  return f.write(b, db_put_counts(b, v, c)) == platform::kOk ? 0 : 1;
}

// Mirror of db_read_disk; a change to the layout has to be made in both.
int db_write_disk(platform::DosFile& f, DbVariant v, const DbDisk& d) {
  uint8_t b[32];
  const size_t w = db_word_size(v);
  std::memcpy(b + kDiskName, d.name, 11);
  put_le32(b + kDiskTotal, d.bytes_total);
  put_le32(b + kDiskFree, d.bytes_free);
  db_put_word(b + kDiskFiles, v, d.file_count);
  uint8_t* rest = b + kDiskFiles + w;
  put_le16(rest, d.subdir_count);
  put_le16(rest + 2, d.date_indexed);
  rest[4] = static_cast<uint8_t>(d.bootable);
  return f.write(b, db_disk_record_size(v)) == platform::kOk ? 0 : 1;
}

int db_write_subdir(platform::DosFile& f, DbVariant v, uint32_t disk, std::string_view path) {
  uint8_t b[4];
  db_put_word(b, v, disk);
  if (f.write(b, db_word_size(v)) != platform::kOk) return 1;
  // write_line cuts the path to kDbPathMax and blanks line feeds, so it stays one line for
  // db_read_subdir.
  return write_line(f, path, kDbPathMax);
}

int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r,
                  std::optional<std::string_view> comment,
                  std::optional<std::string_view> category) {
  // The pointers refer to this function's own parameters, which live until the inner call returns.
  // Null stands for an absent text.
  return db_write_file(f, v, r, comment ? &*comment : nullptr, category ? &*category : nullptr);
}

int db_write_file(platform::DosFile& f, DbVariant v, const DbFileFixed& r,
                  const std::string_view* comment, const std::string_view* category) {
  // The whole record is built here and handed over in one write.
  uint8_t head[kDbFileHead];
  std::memcpy(head + kDbFileName, r.name, sizeof r.name);
  std::memcpy(head + kDbFileExt, r.ext, sizeof r.ext);
  put_le16(head + kDbFileDate, r.date);
  put_le16(head + kDbFileTime, r.time);
  put_le32(head + kDbFileSize, r.size);
  uint8_t b[kDbFileRecordMax];
  const uint8_t* end = db_encode_file(b, v, head, r.disk, r.dir, comment, category);
  return f.write(b, static_cast<size_t>(end - b)) == platform::kOk ? 0 : 1;
}

// Converts to the record form and sets the terminator again, whatever the entry held at index 11.
DbDisk disk_record(const DiskEntry& e) {
  DbDisk r;
  std::memcpy(r.name, e.name, sizeof r.name);
  r.name[11] = 0;
  r.bytes_total = e.bytes_total;
  r.bytes_free = e.bytes_free;
  r.file_count = e.file_count;
  r.subdir_count = e.subdir_count;
  r.date_indexed = e.date_indexed;
  r.bootable = e.bootable;
  return r;
}

// Sets only the fields the record carries; anything else in `e` keeps its value.
void disk_from_record(const DbDisk& r, DiskEntry& e) {
  std::memcpy(e.name, r.name, sizeof e.name);
  e.name[11] = 0;
  e.bytes_total = r.bytes_total;
  e.bytes_free = r.bytes_free;
  e.file_count = r.file_count;
  e.subdir_count = r.subdir_count;
  e.date_indexed = r.date_indexed;
  e.bootable = r.bootable;
}

DbFileFixed file_record(const FileEntry& e, DbVariant v) {
  DbFileFixed r;
  db_copy_clean(r.name, e.name);
  db_copy_clean(r.ext, e.ext);
  r.date = e.date;
  r.time = e.time;
  r.size = e.size;
  // Membership has no field of its own: it travels as a flag in the disk number. The flag depends
  // on the variant, so `v` must be the one the record is then written with.
  r.disk = e.disk | (e.is_member() ? db_member_flag(v) : 0);
  r.dir = e.dir;
  return r;
}

// Writes header, disks, subdirectories and files in that order, with no marks between the
// sections; the counts in the header tell where each ends. It stops at the first failure and
// returns 1, leaving an incomplete file for the caller to deal with.
int db_write_catalog(platform::DosFile& f, const Catalog& cat, DbVariant v) {
  // An empty string becomes an absent text. The view points into the catalogue's own string, so
  // nothing is copied.
  auto text = [](const std::string& s) -> std::optional<std::string_view> {
    if (s.empty()) return std::nullopt;
    return std::string_view(s);
  };
  const DbCounts counts{static_cast<uint32_t>(cat.disk_count),
                        static_cast<uint32_t>(cat.subdir_count),
                        static_cast<uint32_t>(cat.file_count)};
  if (db_write_header(f, v, counts) != 0) return 1;
  for (int i = 0; i < cat.disk_count; ++i)
    if (db_write_disk(f, v, disk_record(cat.disks[i])) != 0) return 1;
  for (int i = 0; i < cat.subdir_count; ++i)
    if (db_write_subdir(f, v, cat.subdirs[i].disk, cat.subdirs[i].path) != 0) return 1;
  for (int i = 0; i < cat.file_count; ++i) {
    const FileEntry& e = cat.files[i];
    if (db_write_file(f, v, file_record(e, v), text(e.comment), text(e.category)) != 0) return 1;
  }
  return 0;
}

}  // namespace dv
