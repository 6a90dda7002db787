// ZIP reader: members and comments from the central directory, found
// through the end-of-central-directory record near the end of the file.
#include <cstring>
#include <vector>

#include "core/catalog.h"
#include "extract/readers.h"
#include "platform/cp437.h"

namespace dv {
namespace {

// Central file header and end record offsets.
constexpr size_t kCentralSize = 46;
constexpr size_t kCenFlags = 8, kCenTime = 12, kCenDate = 14, kCenUsize = 24, kCenNameLen = 28,
                 kCenExtraLen = 30, kCenCommentLen = 32;
constexpr size_t kEndCdSize = 12, kEndCommentLen = 20, kEndSize = 22;
constexpr size_t kBlock = 512;
constexpr size_t kMaxName = 512;
constexpr size_t kMaxComment = 1023;

// Only kBroken leads to a message in zipadd; kStopped ends the reading without one.
enum class Result { kDone, kBroken, kStopped };

// Bit 11 of the flags: the name and comment are UTF-8.
constexpr uint16_t kUtf8Flag = 0x800;

// The member's name and comment as the catalogue keeps them. The extended
// edition reads a UTF-8 name as code page 437 ('_' for a character the code
// page lacks, as in 8.3 names) and, with long names on, gives a path or a
// long name as the comment, unless the member has a comment of its own.
void zip_member_texts(const ReaderCall& call, uint16_t flags, std::string& name,
                      std::string& comment) {
  if (call.opts == nullptr || !call.opts->extended) return;
  bool lossy = false;
  std::string shown = name;
  if (flags & kUtf8Flag) {
    shown = platform::utf8_to_cp437(name, '?', &lossy);
    name = platform::utf8_to_cp437(name, '_');
    comment = platform::utf8_to_cp437(comment, '?');
  }
  if (clean_comment(call.ctx, comment).empty()) comment = member_long_name(call, shown, lossy);
}

// Finds the start of the central directory: four overlapping 512-byte
// blocks back from the end, the last signature in a block winning.
bool zip_find_central(platform::DosFile& f, int64_t& central) {
  int64_t pos = f.size() - static_cast<int64_t>(kBlock);
  uint8_t buf[kBlock];
  for (int pass = 0; pass < 4; ++pass) {
    if (pos < 0) pos = 0;
    size_t n = 0;
    if (!seek_to(f, pos) || read_at_most(f, buf, kBlock, n) != 0 || n == 0) return false;
    bool found = false;
    size_t k = 0;
    // The scan starts at n - 4, the last place where four bytes still fit, and runs backwards;
    // with fewer than four bytes it does not run.
    for (size_t i = n >= 4 ? n - 4 + 1 : 0; i-- > 0;) {
      if (buf[i] == 'P' && buf[i + 1] == 'K' && buf[i + 2] == 5 && buf[i + 3] == 6) {
        found = true;
        k = i;
        break;
      }
    }
    if (!found) {
      // Stepping back 508 bytes keeps four bytes of overlap, so a signature split between two
      // blocks is still found whole.
      pos -= static_cast<int64_t>(kBlock - 4);
      continue;
    }
    // The directory size may lie beyond the block when the signature is near its end: k = 500
    // gives 518 > 512. The next pass then reads from the signature on.
    if (k + 18 > n) {
      pos += static_cast<int64_t>(k);
      continue;
    }
    // The directory ends where this record begins, so its start is found by subtraction: a record
    // at 10000 with a size of 300 gives 9700. The stored offset is not used, so data put in front
    // of the archive does no harm.
    central = pos + static_cast<int64_t>(k) - static_cast<int64_t>(le32(buf + k + kEndCdSize));
    return true;
  }
  return false;
}

bool zip_read_comment(platform::DosFile& f, size_t len, std::string& out) {
  // Reads no more than 1023 bytes; the file then stands inside a longer comment, and the caller
  // has to skip the rest.
  size_t take = std::min(len, kMaxComment);
  out.assign(take, '\0');
  return read_exact(f, out.data(), take);
}

Result zip_read_central(ReaderCall& call, platform::DosFile& f) {
  Context& ctx = call.ctx;
  const bool comments = ctx.set.extract_comments != 0;
  while (true) {
    int64_t record = 0;
    if (f.seek(0, SEEK_CUR, record) != 0) return Result::kBroken;
    uint8_t h[kCentralSize];
    size_t n = 0;
    if (read_at_most(f, h, kCentralSize, n) != 0 || n < 4 || h[0] != 'P' || h[1] != 'K')
      return Result::kBroken;
    if (h[2] == 1 && h[3] == 2) {
      if (n < kCentralSize) return Result::kBroken;
      size_t name_len = le16(h + kCenNameLen);
      if (name_len > kMaxName) return Result::kBroken;
      char name[kMaxName];
      if (!read_exact(f, name, name_len)) return Result::kBroken;
      if (!skip(f, le16(h + kCenExtraLen))) return Result::kBroken;
      size_t comment_len = le16(h + kCenCommentLen);
      size_t comment_read = 0;
      if (call.setting != 2) {
        std::string text;
        if (comments && comment_len != 0) {
          if (!zip_read_comment(f, comment_len, text)) return Result::kBroken;
          comment_read = text.size();
        }
        const FileStamp stamp{le16(h + kCenDate), le16(h + kCenTime), le32(h + kCenUsize)};
        std::string member(name, name_len);
        zip_member_texts(call, le16(h + kCenFlags), member, text);
        if (add_member(call, member, true, stamp, text) != 0) return Result::kStopped;
      }
      if (!skip(f, comment_len - comment_read)) return Result::kBroken;
      if (memory_low(call)) return Result::kStopped;
      continue;
    }
    if (h[2] == 5 && h[3] == 6) {
      if (n < kEndSize) return Result::kBroken;
      size_t len = le16(h + kEndCommentLen);
      if (comments && len != 0) {
        std::string text;
        if (!seek_to(f, record + static_cast<int64_t>(kEndSize)) || !zip_read_comment(f, len, text))
          return Result::kBroken;
        attach_comment(ctx, text, call.archive);
      }
      return Result::kDone;
    }
    return Result::kBroken;
  }
}

}  // namespace

int zipadd(ReaderCall& call) {
  if (confirm_extract(call.ctx, call.file_name)) return 0;
  platform::DosFile f;
  if (open_for_reading(call, f) != 0) return 1;
  int64_t central = 0;
  // Starting as broken covers a failed search and a failed seek as well.
  Result r = Result::kBroken;
  if (zip_find_central(f, central) && seek_to(f, central)) r = zip_read_central(call, f);
  if (r == Result::kBroken) report_broken(call, " is corrupted or not a ZIP archive\n");
  f.close();
  return 0;
}

}  // namespace dv
