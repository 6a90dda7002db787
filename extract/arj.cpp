// ARJ reader: the main header (the archive comment), then each member's
// basic header with its name and comment; extended headers and the packed
// data are skipped. Numbered volumes (A01, A02, ...) are read the same way.
#include <algorithm>
#include <cctype>

#include "console/screen.h"
#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

constexpr uint8_t kId0 = 0x60, kId1 = 0xEA;
// Offsets in the fixed part of a basic header.
constexpr size_t kHostOs = 3, kFlags = 4, kTime = 8, kDate = 10, kCsize = 12, kUsize = 16,
                 kNamePos = 24;
constexpr uint8_t kContinues = 4;  // the member goes on in the next volume
constexpr uint8_t kUnix = 2;       // host system whose archives hold Unix time stamps
constexpr size_t kMaxText = 1023;

// The extension is ARJ or A followed by two digits (a volume).
bool arj_extension(const FileEntry& e) {
  auto up = [&e](int i) { return std::toupper(static_cast<unsigned char>(e.ext[i])); };
  if (up(0) == 'A' && up(1) == 'R' && up(2) == 'J' && e.ext[3] == 0) return true;
  return std::isdigit(static_cast<unsigned char>(e.ext[1])) &&
         std::isdigit(static_cast<unsigned char>(e.ext[2]));
}

bool arj_out_of_memory(ReaderCall& call) {
  scr_message(call.ctx.con, "Out of memory in arjadd", 0);
  return false;
}

// The id and size of the next header; false when they cannot be read or the
// id is wrong.
bool arj_read_id(platform::DosFile& f, uint16_t& basic_size) {
  uint8_t h[4];
  if (!read_exact(f, h, 4) || h[0] != kId0 || h[1] != kId1) return false;
  basic_size = le16(h + 2);
  return true;
}

// A whole basic header of `size` bytes, read from its start (noted in
// `start`); the first byte is the size of its fixed part, which must lie
// inside it. `fixed` is that part, padded with zeros.
bool arj_read_basic(platform::DosFile& f, uint16_t size, int64_t& start, std::string& basic,
                    uint8_t (&fixed)[256]) {
  basic.assign(size, '\0');
  if (!tell(f, start) || !read_exact(f, basic.data(), size)) return false;
  const auto fixed_size = static_cast<uint8_t>(basic[0]);
  if (fixed_size == 0 || fixed_size > size) return false;
  std::fill(std::begin(fixed), std::end(fixed), 0);
  std::copy_n(basic.data(), fixed_size, reinterpret_cast<char*>(fixed));
  return true;
}

// The NUL-ended text at `at` within the basic header (up to its end), at
// most kMaxText characters; `at` moves past the NUL.
std::string arj_text(const std::string& basic, size_t& at) {
  if (at >= basic.size()) return {};
  size_t end = std::min(basic.find('\0', at), basic.size());
  std::string text = basic.substr(at, std::min(end - at, kMaxText));
  at = end + 1;
  return text;
}

// From the end of a basic header: its CRC, the extended headers (each a
// size, that many bytes and a CRC; a size of 0 ends them).
bool arj_skip_extended(platform::DosFile& f, int64_t basic_start, uint16_t basic_size) {
  if (!seek_to(f, basic_start + basic_size + 4)) return false;
  while (true) {
    uint8_t s[2];
    if (!read_exact(f, s, 2)) return false;
    if (le16(s) == 0) return true;
    if (!skip(f, le16(s) + 4)) return false;
  }
}

ReadResult arj_read_main(ReaderCall& call, platform::DosFile& f, int64_t& start, uint16_t& size) {
  uint8_t fixed[256];
  std::string basic;
  if (!arj_read_id(f, size) || size == 0 || !arj_read_basic(f, size, start, basic, fixed))
    return ReadResult::kBroken;
  size_t at = fixed[0];
  arj_text(basic, at);  // the archive's own name
  // The archive comment is the rest of the basic header.
  if (call.ctx.set.extract_comments && at < basic.size() && basic.size() - at > 1) {
    std::string_view text(basic.data() + at, std::min(basic.size() - at, kMaxText));
    if (attach_comment(call.ctx, text, call.archive) != 0 && !arj_out_of_memory(call))
      return ReadResult::kStopped;
  }
  return ReadResult::kDone;
}

ReadResult arj_read(ReaderCall& call, platform::DosFile& f) {
  int64_t start = 0;
  uint16_t size = 0;
  if (ReadResult r = arj_read_main(call, f, start, size); r != ReadResult::kDone) return r;
  if (call.setting == 2) return ReadResult::kDone;
  uint32_t csize = 0;
  while (true) {
    if (!arj_skip_extended(f, start, size) || !skip(f, csize) || !arj_read_id(f, size))
      return ReadResult::kBroken;
    if (size == 0) return ReadResult::kDone;
    uint8_t fixed[256];
    std::string basic;
    if (!arj_read_basic(f, size, start, basic, fixed)) return ReadResult::kBroken;
    if (!(fixed[kFlags] & kContinues)) {
      size_t at = size_t{fixed[0]} + le16(fixed + kNamePos);
      std::string name = arj_text(basic, at);
      std::string comment = call.ctx.set.extract_comments ? arj_text(basic, at) : std::string();
      uint16_t date = le16(fixed + kDate), time = le16(fixed + kTime);
      if (fixed[kHostOs] == kUnix) unix_to_dos(le32(fixed + kTime), date, time);
      if (add_member(call, name, true, {date, time, le32(fixed + kUsize)}, comment) != 0)
        return ReadResult::kStopped;
    }
    csize = le32(fixed + kCsize);
    if (memory_low(call)) return ReadResult::kStopped;
  }
}

}  // namespace

int arjadd(ReaderCall& call) {
  if (!arj_extension(call.ctx.cat.files[call.archive])) return 0;
  return read_archive(call, " is corrupted or not an ARJ archive\n",
                      [&](platform::DosFile& f) { return arj_read(call, f); });
}

}  // namespace dv
