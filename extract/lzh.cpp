// LZH reader (LHarc/LHA, header levels 0, 1 and 2): one header per member,
// the name and the DOS or Unix time stamp from it, then the packed data
// skipped. An archive ends with a 0 byte.
#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

constexpr size_t kBase = 22;  // offsets 0 to 21, common to every level
constexpr size_t kSize = 0, kCsize = 7, kUsize = 11, kStamp = 15, kTime = 15, kDate = 17,
                 kLevel = 20, kNameLen = 21;
// Level 2: the extended headers begin at 24, each a 16-bit size (counting
// itself and its type byte), a type byte and the data; a size of 0 ends them.
constexpr size_t kLevel2Ext = 24;
constexpr uint8_t kExtName = 1;
constexpr size_t kMaxName = 255;

// The file name of a level-2 header (its extended headers in `rest`, which
// starts at offset kLevel2Ext): the data of the file-name header, wherever
// it is in the chain. False when the chain runs past the header.
bool lzh_level2_name(const std::string& rest, std::string& name) {
  size_t at = 0;
  name.clear();
  while (at + 2 <= rest.size()) {
    const size_t size = le16(reinterpret_cast<const uint8_t*>(rest.data() + at));
    if (size == 0) return true;
    if (size < 3 || at + size > rest.size()) return false;
    if (static_cast<uint8_t>(rest[at + 2]) == kExtName) name = rest.substr(at + 3, size - 3);
    at += size;
  }
  return false;
}

ReadResult lzh_read(ReaderCall& call, platform::DosFile& f) {
  while (true) {
    int64_t start = 0;
    uint8_t h[kBase];
    if (!tell(f, start)) return ReadResult::kBroken;
    int first = f.getc();
    if (first == 0) return ReadResult::kDone;
    if (first < 0) return ReadResult::kBroken;  // no end mark
    h[0] = static_cast<uint8_t>(first);
    if (!read_exact(f, h + 1, kBase - 1)) return ReadResult::kBroken;
    const int level = h[kLevel];
    std::string name;
    uint16_t date = 0, time = 0;
    size_t header = 0;  // level 2: the whole header's size
    if (level == 2) {
      header = le16(h + kSize);
      if (header < kLevel2Ext + 2) return ReadResult::kBroken;
      std::string rest(header - kBase, '\0');
      if (!read_exact(f, rest.data(), rest.size()) ||
          !lzh_level2_name(rest.substr(kLevel2Ext - kBase), name))
        return ReadResult::kBroken;
      unix_to_dos(le32(h + kStamp), date, time);
    } else {
      name.assign(h[kNameLen], '\0');
      if (!read_exact(f, name.data(), name.size())) return ReadResult::kBroken;
      time = le16(h + kTime);
      date = le16(h + kDate);
    }
    if (name.size() > kMaxName) return ReadResult::kBroken;
    if (add_member(call, name, true, {date, time, le32(h + kUsize)}) != 0)
      return ReadResult::kStopped;
    const uint32_t csize = le32(h + kCsize);
    bool moved = level == 0   ? skip(f, int64_t{csize} + 2)
                 : level == 1 ? skip(f, int64_t{csize} + 5)
                 : level == 2 ? seek_to(f, start + static_cast<int64_t>(header) + csize)
                              : false;
    if (level > 2) {
      report_broken(call, " header format not recognized or not an LZH archive\n");
      return ReadResult::kStopped;
    }
    if (!moved) return ReadResult::kBroken;
  }
}

}  // namespace

int lzhadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not an LZH archive\n",
                      [&](platform::DosFile& f) { return lzh_read(call, f); });
}

}  // namespace dv
