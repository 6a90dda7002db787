// ARC-family reader (ARC, ARK, PAK, PKA, SDN): the chain of member headers
// up to the end marker, then the comments that later ARC-compatible
// programs append behind it, as extended records or as 32-byte blocks.
#include <algorithm>

#include "console/screen.h"
#include "core/catalog.h"
#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

constexpr uint8_t kMarker = 0x1A;
// Header body, after the marker and type bytes.
constexpr size_t kOldBody = 23, kBody = 27;
constexpr size_t kName = 0, kNameLen = 13, kCsize = 13, kDate = 17, kTime = 19, kUsize = 23;
// Extended records behind the end marker.
constexpr size_t kRecord = 8, kRecType = 1, kRecFile = 2, kRecLen = 4;
constexpr uint8_t kRecMark = 0xFE, kRecEnd = 0, kRecRemark = 1;
constexpr size_t kBlock = 32;
constexpr size_t kMaxComment = 1023;

bool arc_out_of_memory(ReaderCall& call) {
  scr_message(call.ctx.con, "Out of memory in arcadd", 0);
  call.ctx.idx.abort = true;
  return false;
}

// Attaches to entry `index`; false (after the alert) when memory ran out.
bool arc_attach(ReaderCall& call, std::string_view text, int index) {
  return attach_comment(call.ctx, text, index) == 0 || arc_out_of_memory(call);
}

// The entry of the n-th member of the archive, or -1 when it has none.
int arc_member_entry(const ReaderCall& call, uint32_t n) {
  const Catalog& cat = call.ctx.cat;
  int64_t index = static_cast<int64_t>(call.archive) + n;
  if (n == 0) return call.archive;
  if (index >= cat.file_count) return -1;
  const FileEntry& e = cat.files[static_cast<size_t>(index)];
  return e.is_member() && e.dir == static_cast<uint32_t>(call.archive) ? static_cast<int>(index)
                                                                       : -1;
}

// Extended records: remarks for the archive (file number 0) or a member.
ReadResult arc_read_records(ReaderCall& call, platform::DosFile& f) {
  while (true) {
    uint8_t r[kRecord];
    if (!read_exact(f, r, kRecord) || r[0] != kRecMark || r[kRecType] == kRecEnd)
      return ReadResult::kDone;
    uint32_t len = le32(r + kRecLen);
    uint32_t taken = 0;
    if (r[kRecType] == kRecRemark) {
      taken = std::min<uint32_t>(len, kMaxComment);
      std::string text(taken, '\0');
      if (!read_exact(f, text.data(), taken)) return ReadResult::kBroken;
      int index = arc_member_entry(call, le16(r + kRecFile));
      if (index >= 0 && !arc_attach(call, text, index)) return ReadResult::kStopped;
    }
    if (!skip(f, len - taken)) return ReadResult::kDone;
  }
}

bool arc_is_trailer(const uint8_t* b) {
  return b[0] == 'P' && b[1] == 'K' && b[2] == 0xAA && b[3] == 0x55;
}

// 32-byte blocks ended by a trailer block: the archive's comment (when the
// trailer says there is one), then one block per member in order.
ReadResult arc_read_blocks(ReaderCall& call, platform::DosFile& f, int64_t noted) {
  uint8_t b[kBlock];
  do {
    if (!read_exact(f, b, kBlock)) return ReadResult::kDone;
  } while (!arc_is_trailer(b));
  if (!seek_to(f, noted)) return ReadResult::kDone;
  if (le32(b + 4) == noted + static_cast<int64_t>(kBlock)) {
    uint8_t text[kBlock];
    if (!read_exact(f, text, kBlock)) return ReadResult::kDone;
    if (!arc_attach(call, std::string_view(reinterpret_cast<char*>(text), kBlock), call.archive))
      return ReadResult::kStopped;
  }
  if (!seek_to(f, noted + static_cast<int64_t>(kBlock))) return ReadResult::kDone;
  for (uint32_t n = 1;; ++n) {
    int index = arc_member_entry(call, n);
    if (index < 0 || !read_exact(f, b, kBlock) || arc_is_trailer(b)) return ReadResult::kDone;
    if (!arc_attach(call, std::string_view(reinterpret_cast<char*>(b), kBlock), index))
      return ReadResult::kStopped;
  }
}

ReadResult arc_read_trailing(ReaderCall& call, platform::DosFile& f) {
  if (!call.ctx.set.extract_comments) return ReadResult::kDone;
  int64_t noted = 0;
  uint8_t peek[kRecord];
  size_t got = 0;
  if (!tell(f, noted) || read_at_most(f, peek, kRecord, got) != 0 || got == 0 || !seek_to(f, noted))
    return ReadResult::kDone;
  return peek[0] == kRecMark ? arc_read_records(call, f) : arc_read_blocks(call, f, noted);
}

ReadResult arc_read(ReaderCall& call, platform::DosFile& f) {
  while (true) {
    uint8_t head[2];
    if (!read_exact(f, head, 2) || head[0] != kMarker) return ReadResult::kBroken;
    auto type = static_cast<int8_t>(head[1]);
    if (type < 0) return ReadResult::kBroken;
    if (type == 0) return arc_read_trailing(call, f);
    uint8_t h[kBody] = {};
    if (!read_exact(f, h, type == 1 ? kOldBody : kBody)) return ReadResult::kBroken;
    size_t name_len = 0;
    while (name_len < kNameLen && h[kName + name_len] != 0) ++name_len;
    const uint32_t csize = le32(h + kCsize);
    if (call.setting != 2 &&
        add_member(call, std::string_view(reinterpret_cast<char*>(h + kName), name_len), false,
                   {le16(h + kDate), le16(h + kTime), type == 1 ? csize : le32(h + kUsize)}) != 0)
      return ReadResult::kStopped;
    if (memory_low(call)) return ReadResult::kStopped;
    if (!skip(f, csize)) return ReadResult::kBroken;
  }
}

}  // namespace

int arcadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not an ARC archive\n",
                      [&](platform::DosFile& f) { return arc_read(call, f); });
}

}  // namespace dv
