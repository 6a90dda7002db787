// ISO 9660: the volume descriptors from sector 16, the primary one's root
// record, directories as runs of records that never cross a 2048-byte
// sector, files recorded in several extents joined into one. Both-endian
// numbers are taken from their little-endian half. Joliet and Rock Ridge
// are not read. A record whose length lies is a read fault.
#include "platform/iso9660.h"

#include <algorithm>
#include <ctime>

#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/hostfs.h"

namespace dv::platform {
namespace {

constexpr uint64_t kSector = 2048;
constexpr int kMaxDescriptors = 64;
constexpr size_t kMaxEntries = 65536;  // as many as a DOS directory can hold
constexpr uint8_t kFlagHidden = 0x01;
constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint8_t kFlagAssociated = 0x04;  // a companion of a file (a Mac resource fork)
constexpr uint8_t kFlagMultiExtent = 0x80;

// Days from 1 Jan 1970 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Recorded times in local time. A directory's times are mostly close
// together, so the zone's offset is asked once per quarter hour of UTC (no
// zone changes its offset in between).
class LocalTimes {
 public:
  void pack(time_t t, uint16_t& date, uint16_t& time) {
    const time_t quarter = t >= 0 ? t / 900 : (t - 899) / 900;
    if (!known_ || quarter != quarter_) {
      struct tm lt {};
      if (!localtime_r(&t, &lt)) {
        pack_host_time(t, date, time);
        return;
      }
      offset_ = lt.tm_gmtoff;
      quarter_ = quarter;
      known_ = true;
    }
    const time_t local = t + offset_;
    struct tm lt {};
    if (!gmtime_r(&local, &lt)) {
      pack_host_time(t, date, time);
      return;
    }
    pack_local_tm(lt, date, time);
  }

 private:
  bool known_ = false;
  time_t quarter_ = 0;
  long offset_ = 0;
};

bool make_time(LocalTimes& zone, int year, int month, int day, int hour, int minute, int second,
               int offset_quarters, uint16_t& date, uint16_t& time) {
  date = time = 0;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  const int64_t t = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second - static_cast<int64_t>(offset_quarters) * 15 * 60;
  zone.pack(static_cast<time_t>(t), date, time);
  return true;
}

void record_time(LocalTimes& zone, const uint8_t* p, uint16_t& date, uint16_t& time) {
  make_time(zone, p[0] + 1900, p[1], p[2], p[3], p[4], p[5], static_cast<int8_t>(p[6]), date, time);
}

// The 17-byte date of a volume descriptor: 16 ASCII digits and the offset.
void descriptor_time(const uint8_t* p, uint16_t& date, uint16_t& time) {
  int v[7] = {};
  const int widths[7] = {4, 2, 2, 2, 2, 2, 2};
  int at = 0;
  for (int i = 0; i < 7; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++at) {
      if (p[at] < '0' || p[at] > '9') {
        date = time = 0;
        return;
      }
      v[i] = v[i] * 10 + (p[at] - '0');
    }
  }
  LocalTimes zone;
  make_time(zone, v[0], v[1], v[2], v[3], v[4], v[5], static_cast<int8_t>(p[16]), date, time);
}

// A recorded name as DOS shows it: the version after ';' cut, a trailing dot
// (a name without extension) dropped.
std::string plain_name(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  s = s.substr(0, s.find(';'));
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A name of d-characters (upper-case letters, digits, '_') that is 8.3.
bool fits_8_3(const std::string& s) {
  size_t dot = s.find('.');
  size_t base = std::min(dot, s.size());
  if (base == 0 || base > 8 || (dot != std::string::npos && (s.size() - dot - 1 > 3 || s.size() - dot - 1 == 0)))
    return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (i == dot) continue;
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

class IsoFs : public ImageFs {
 public:
  IsoFs(std::shared_ptr<ImageSource> src, uint32_t block_size, uint32_t blocks, ImageEntry root,
        VolumeLabel label)
      : src_(std::move(src)), lbs_(block_size), blocks_(blocks), root_(std::move(root)), label_(std::move(label)) {}

  // A damaged directory gives no entries: the short names of a part of it
  // could differ from those of the whole.
  int list(const ImageEntry* dir, std::vector<ImageEntry>& out) override {
    const int crit = list_all(dir, out);
    if (crit) out.clear();
    return crit;
  }
  int read_label(VolumeLabel& label) override {
    label = label_;
    return kCritNone;
  }
  int write_label(std::string_view, uint16_t, uint16_t) override { return kCritWriteProtect; }
  int space(DiskFree& out) override {
    out.bytes_per_sector = static_cast<uint16_t>(lbs_);
    out.sectors_per_cluster = 1;
    out.total_clusters = blocks_;
    out.free_clusters = 0;
    return kCritNone;
  }
  int read(const ImageEntry& file, uint64_t offset, void* buf, size_t n, size_t& got) override;
  uint64_t dir_identity(const ImageEntry* dir) const override { return (dir ? dir : &root_)->start; }
  bool label_writable() const override { return false; }

 private:
  int list_all(const ImageEntry* dir, std::vector<ImageEntry>& out);

  std::shared_ptr<ImageSource> src_;
  uint32_t lbs_;
  uint32_t blocks_;
  ImageEntry root_;
  VolumeLabel label_;
  LocalTimes zone_;
};

// The extents of an entry, the first one included.
std::vector<ImageEntry::Extent> extents_of(const ImageEntry& e) {
  uint64_t rest = e.length;
  for (const auto& x : e.more) rest -= std::min<uint64_t>(rest, x.bytes);
  std::vector<ImageEntry::Extent> all{{e.start, static_cast<uint32_t>(rest)}};
  all.insert(all.end(), e.more.begin(), e.more.end());
  return all;
}

int IsoFs::list_all(const ImageEntry* dir, std::vector<ImageEntry>& out) {
  out.clear();
  if (!dir) dir = &root_;
  std::vector<uint8_t> sector(kSector);
  std::vector<std::string> names;  // as recorded, for the short names
  ImageEntry pending;              // a file whose further extents are still to come
  bool open_group = false;
  auto close_group = [&] {
    if (!open_group) return;
    pending.size = pending.length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(pending.length);
    out.push_back(std::move(pending));
    pending = ImageEntry{};
    open_group = false;
  };
  for (const auto& ext : extents_of(*dir)) {
    const uint64_t base = uint64_t{ext.block} * lbs_;
    for (uint64_t done = 0; done < ext.bytes; done += kSector) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kSector, ext.bytes - done));
      if (int crit = src_->read(base + done, sector.data(), n)) return crit;
      size_t pos = 0;
      while (pos < n) {
        const uint8_t* r = sector.data() + pos;
        const size_t len = r[0];
        if (len == 0) break;  // the rest of the sector is padding
        if (len < 34 || pos + len > n || size_t{33} + r[32] > len) return kCritReadFault;
        pos += len;
        const size_t name_len = r[32];
        const uint8_t flags = r[25];
        if (flags & kFlagAssociated) continue;
        if (out.size() >= kMaxEntries) return kCritReadFault;
        ImageEntry::Extent part{le32(r + 2) + r[1], le32(r + 10)};
        std::string name = name_len == 1 && r[33] == 0   ? "."
                           : name_len == 1 && r[33] == 1 ? ".."
                                                         : plain_name(r + 33, name_len);
        if (open_group && name != pending.name) close_group();
        if (open_group) {
          pending.more.push_back(part);
          pending.length += part.bytes;
        } else {
          pending = ImageEntry{};
          pending.name = name;
          pending.start = part.block;
          pending.length = part.bytes;
          pending.attr = (flags & kFlagDirectory) ? kAttrDirectory : kAttrReadOnly | kAttrArchive;
          if (flags & kFlagHidden) pending.attr |= kAttrHidden;
          record_time(zone_, r + 18, pending.date, pending.time);
          open_group = true;
        }
        if (!(flags & kFlagMultiExtent)) close_group();
      }
    }
  }
  close_group();
  for (auto& e : out) {
    if (e.attr & kAttrDirectory) e.size = 0;
    if (e.name != "." && e.name != "..") names.push_back(e.name);
  }
  // Names that do not fit 8.3 get a short name, as a host directory's do
  // (a name that fits keeps itself, so a directory of such names is left).
  if (std::all_of(names.begin(), names.end(), fits_8_3)) return kCritNone;
  std::vector<std::string> shorts = make_short_names(names);
  size_t k = 0;
  for (auto& e : out)
    if (e.name != "." && e.name != "..") e.name = shorts[k++];
  return kCritNone;
}

int IsoFs::read(const ImageEntry& file, uint64_t offset, void* buf, size_t n, size_t& got) {
  got = 0;
  if (offset >= file.length || n == 0) return kCritNone;
  n = static_cast<size_t>(std::min<uint64_t>(n, file.length - offset));
  auto* out = static_cast<uint8_t*>(buf);
  uint64_t pos = 0;
  for (const auto& ext : extents_of(file)) {
    const uint64_t end = pos + ext.bytes;
    while (got < n && offset + got < end) {
      const uint64_t within = offset + got - pos;
      const size_t len = static_cast<size_t>(std::min<uint64_t>(n - got, ext.bytes - within));
      if (int crit = src_->read(uint64_t{ext.block} * lbs_ + within, out + got, len)) return crit;
      got += len;
    }
    pos = end;
    if (got == n) break;
  }
  return kCritNone;
}

}  // namespace

void iso_record_time(const uint8_t* p, uint16_t& date, uint16_t& time) {
  LocalTimes zone;
  record_time(zone, p, date, time);
}

int open_iso9660(std::shared_ptr<ImageSource> source, std::unique_ptr<ImageFs>& out) {
  uint8_t d[kSector];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    const uint64_t at = (16 + static_cast<uint64_t>(i)) * kSector;
    if (at + kSector > source->size()) return kCritUnknownMedia;
    if (int crit = source->read(at, d, kSector)) return crit;
    if (std::string_view(reinterpret_cast<const char*>(d + 1), 5) != "CD001") return kCritUnknownMedia;
    if (d[0] == 255) return kCritUnknownMedia;  // the set ends without a primary descriptor
    if (d[0] != 1) continue;
    const uint32_t lbs = le16(d + 128);
    if (lbs != 512 && lbs != 1024 && lbs != 2048) return kCritUnknownMedia;
    const uint8_t* r = d + 156;
    if (r[0] < 34 || !(r[25] & kFlagDirectory)) return kCritUnknownMedia;
    ImageEntry root;
    root.name = "\\";
    root.attr = kAttrDirectory;
    root.start = le32(r + 2) + r[1];
    root.length = le32(r + 10);
    VolumeLabel label;
    std::string id(reinterpret_cast<const char*>(d + 40), 32);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
    if (id.size() > 11) id.resize(11);
    label.present = !id.empty();
    label.name = id;
    if (label.present) descriptor_time(d + 813, label.date, label.time);
    out = std::make_unique<IsoFs>(std::move(source), lbs, le32(d + 80), std::move(root), std::move(label));
    return kCritNone;
  }
  return kCritUnknownMedia;
}

}  // namespace dv::platform
