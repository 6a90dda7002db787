// HYPER reader: 22-byte member headers, each followed by the name and the
// member's data, up to the end of the file (there is no end marker).
#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

constexpr size_t kHeader = 22;
constexpr size_t kKind = 1, kCsize = 4, kUsize = 8, kTime = 12, kDate = 14, kNameLen = 21;

ReadResult hyp_read(ReaderCall& call, platform::DosFile& f) {
  while (true) {
    uint8_t h[kHeader];
    size_t got = 0;
    if (read_at_most(f, h, kHeader, got) != 0) return ReadResult::kBroken;
    if (got < kHeader) return ReadResult::kDone;  // the file has ended
    const bool packed = h[kKind] == 'H' && h[kKind + 1] == 'P';
    const bool stored = h[kKind] == 'S' && h[kKind + 1] == 'T';
    if (!packed && !stored) return ReadResult::kBroken;
    char name[256];
    if (!read_exact(f, name, h[kNameLen])) return ReadResult::kBroken;
    if (add_member(call, std::string_view(name, h[kNameLen]), true,
                   {le16(h + kDate), le16(h + kTime), le32(h + kUsize)}) != 0)
      return ReadResult::kStopped;
    if (memory_low(call)) return ReadResult::kStopped;
    if (!skip(f, le32(h + kCsize))) return ReadResult::kBroken;
  }
}

}  // namespace

int hypadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a HYPER archive\n",
                      [&](platform::DosFile& f) { return hyp_read(call, f); });
}

}  // namespace dv
