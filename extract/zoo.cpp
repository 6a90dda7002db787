// ZOO reader: the archive header with the archive comment, then the chain
// of directory entries, each with the member's name, date, size and
// comment. Deleted entries are passed over; an entry without data ends it.
#include <algorithm>
#include <unordered_set>

#include "console/screen.h"
#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

constexpr uint8_t kTag[4] = {0xDC, 0xA7, 0xC4, 0xFD};
constexpr size_t kHeader = 43, kHeadTag = 20, kFirst = 24, kHeadCommentPos = 35,
                 kHeadCommentLen = 39;
constexpr size_t kEntry = 51, kNext = 6, kData = 10, kDate = 14, kTime = 16, kUsize = 20,
                 kDeleted = 30, kCommentPos = 32, kCommentLen = 36, kName = 38, kNameLen = 13;
constexpr size_t kMaxComment = 1023;

bool zoo_tag(const uint8_t* p) { return std::equal(kTag, kTag + 4, p); }

// The comment of `len` bytes at `pos`; false when it cannot be read.
bool zoo_read_comment(platform::DosFile& f, uint32_t pos, size_t len, std::string& text) {
  text.assign(std::min(len, kMaxComment), '\0');
  return seek_to(f, pos) && read_exact(f, text.data(), text.size());
}

bool zoo_attach(ReaderCall& call, const std::string& text, int index) {
  if (attach_comment(call.ctx, text, index) == 0) return true;
  scr_message(call.ctx.con, "Out of memory in zooadd", 0);
  return false;
}

ReadResult zoo_read(ReaderCall& call, platform::DosFile& f) {
  const bool comments = call.ctx.set.extract_comments != 0;
  uint8_t h[kHeader];
  if (!read_exact(f, h, kHeader) || !zoo_tag(h + kHeadTag)) return ReadResult::kBroken;
  std::string text;
  if (comments && le16(h + kHeadCommentLen) > 0) {
    if (!zoo_read_comment(f, le32(h + kHeadCommentPos), le16(h + kHeadCommentLen), text))
      return ReadResult::kBroken;
    if (!zoo_attach(call, text, call.archive)) return ReadResult::kStopped;
  }
  // A chain that comes back to an entry already read is broken, not endless.
  std::unordered_set<uint32_t> seen;
  for (uint32_t pos = le32(h + kFirst);;) {
    uint8_t e[kEntry];
    if (!seen.insert(pos).second || !seek_to(f, pos) || !read_exact(f, e, kEntry) || !zoo_tag(e))
      return ReadResult::kBroken;
    if (le32(e + kData) == 0) return ReadResult::kDone;
    pos = le32(e + kNext);
    if (e[kDeleted] != 0) continue;
    if (call.setting != 2) {
      text.clear();
      if (comments && le16(e + kCommentLen) > 0 &&
          !zoo_read_comment(f, le32(e + kCommentPos), le16(e + kCommentLen), text))
        return ReadResult::kBroken;
      size_t name_len = 0;
      while (name_len < kNameLen && e[kName + name_len] != 0) ++name_len;
      if (add_member(call, std::string_view(reinterpret_cast<char*>(e + kName), name_len), true,
                     {le16(e + kDate), le16(e + kTime), le32(e + kUsize)}, text) != 0)
        return ReadResult::kStopped;
    }
    if (memory_low(call)) return ReadResult::kStopped;
  }
}

}  // namespace

int zooadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a ZOO archive\n",
                      [&](platform::DosFile& f) { return zoo_read(call, f); });
}

}  // namespace dv
