// ISO 9660: the volume descriptors from sector 16, the primary one's root
// record, directories as runs of records that never cross a 2048-byte
// sector, files recorded in several extents joined into one. Both-endian
// numbers are taken from their little-endian half. A record whose length
// lies is a read fault. Long names, when asked for: Rock Ridge NM names
// (with their continuation areas), else the Joliet tree's names, matched to
// the primary tree by extent; the tree itself is always the primary one.
#include "platform/iso9660.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/cp437.h"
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
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return false;
  const int64_t t =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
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
  if (base == 0 || base > 8 ||
      (dot != std::string::npos && (s.size() - dot - 1 > 3 || s.size() - dot - 1 == 0)))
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
      : src_(std::move(src)),
        lbs_(block_size),
        blocks_(blocks),
        root_(std::move(root)),
        label_(std::move(label)) {}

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
  uint64_t dir_identity(const ImageEntry* dir) const override {
    return (dir ? dir : &root_)->start;
  }
  bool label_writable() const override { return false; }
  int long_names(const ImageEntry* dir, std::vector<ImageEntry>& items) override;

 private:
  // One record of a directory, handed over only whole and inside its
  // sector; `stop` set ends the reading.
  using RecordFn = std::function<void(const uint8_t* r, size_t len, bool& stop)>;
  int for_records(const ImageEntry& dir, const RecordFn& each);
  int list_all(const ImageEntry* dir, std::vector<ImageEntry>& out);
  // Rock Ridge and Joliet, looked for on the first long-name request.
  void probe();
  std::string rock_ridge_name(const uint8_t* r, size_t len);
  int rock_ridge_names(const ImageEntry& dir, std::vector<ImageEntry>& items);
  struct Named {
    uint32_t start = 0;
    uint64_t length = 0;
    bool dir = false;
    std::string name;
  };
  // The record groups of a directory (no "." and "..", no associated
  // files), each with its first extent; `joliet` decodes UCS-2 names.
  int named_records(const ImageEntry& dir, bool joliet, std::vector<Named>& out);
  int joliet_names(const ImageEntry& dir, std::vector<ImageEntry>& items);

  std::shared_ptr<ImageSource> src_;
  uint32_t lbs_;
  uint32_t blocks_;
  ImageEntry root_;
  VolumeLabel label_;
  LocalTimes zone_;
  bool probed_ = false;
  bool rock_ridge_ = false;
  size_t su_skip_ = 0;  // bytes before each record's SUSP entries
  std::optional<ImageEntry> joliet_root_;
  // The Joliet directory found for each primary directory so far.
  std::unordered_map<uint32_t, ImageEntry> joliet_of_;
  uint64_t budget_ = 0;  // bytes a long-name request may still read
};

// The extents of an entry, the first one included.
std::vector<ImageEntry::Extent> extents_of(const ImageEntry& e) {
  uint64_t rest = e.length;
  for (const auto& x : e.more) rest -= std::min<uint64_t>(rest, x.bytes);
  std::vector<ImageEntry::Extent> all{{e.start, static_cast<uint32_t>(rest)}};
  all.insert(all.end(), e.more.begin(), e.more.end());
  return all;
}

int IsoFs::for_records(const ImageEntry& dir, const RecordFn& each) {
  std::vector<uint8_t> sector(kSector);
  bool stop = false;
  for (const auto& ext : extents_of(dir)) {
    const uint64_t base = uint64_t{ext.block} * lbs_;
    for (uint64_t done = 0; done < ext.bytes; done += kSector) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kSector, ext.bytes - done));
      if (int crit = src_->read(base + done, sector.data(), n)) return crit;
      budget_ -= std::min<uint64_t>(budget_, n);
      size_t pos = 0;
      while (pos < n) {
        const uint8_t* r = sector.data() + pos;
        const size_t len = r[0];
        if (len == 0) break;  // the rest of the sector is padding
        if (len < 34 || pos + len > n || size_t{33} + r[32] > len) return kCritReadFault;
        pos += len;
        each(r, len, stop);
        if (stop) return kCritNone;
      }
    }
  }
  return kCritNone;
}

int IsoFs::list_all(const ImageEntry* dir, std::vector<ImageEntry>& out) {
  out.clear();
  if (!dir) dir = &root_;
  std::vector<std::string> names;  // as recorded, for the short names
  ImageEntry pending;              // a file whose further extents are still to come
  bool open_group = false;
  bool too_many = false;
  auto close_group = [&] {
    if (!open_group) return;
    pending.size =
        pending.length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(pending.length);
    out.push_back(std::move(pending));
    pending = ImageEntry{};
    open_group = false;
  };
  int crit = for_records(*dir, [&](const uint8_t* r, size_t, bool& stop) {
    const size_t name_len = r[32];
    const uint8_t flags = r[25];
    if (flags & kFlagAssociated) return;
    if (out.size() >= kMaxEntries) {
      too_many = stop = true;
      return;
    }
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
  });
  if (too_many) crit = kCritReadFault;
  if (crit) return crit;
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
  for (auto& e : out) {
    if (e.name == "." || e.name == "..") continue;
    // The recorded name is the long name until a better one is read.
    e.long_name = long_name_of(e.name, shorts[k]);
    e.name = shorts[k++];
  }
  return kCritNone;
}

constexpr uint64_t kLongNameBudget = 64ull << 20;  // bytes one directory's long names may read
constexpr int kMaxContinuations = 32;
constexpr size_t kMaxLongName = 1024;

// The system use area of a record: after the name and its padding byte.
size_t su_offset(const uint8_t* r) {
  const size_t name_len = r[32];
  return 33 + name_len + (name_len % 2 == 0 ? 1 : 0);
}

// UCS-2 (UTF-16) big-endian bytes as UTF-8, the version after ';' cut and
// a trailing dot dropped, as primary names are.
std::string joliet_text(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i + 1 < n; i += 2) {
    char32_t u = be16(p + i);
    if (u == ';') break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
      const char32_t lo = be16(p + i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    append_utf8(out, u);
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

void IsoFs::probe() {
  if (probed_) return;
  probed_ = true;
  // SUSP: the root's "." record begins its system use area with SP.
  uint8_t sector[kSector];
  const size_t n = static_cast<size_t>(std::min<uint64_t>(kSector, root_.length));
  if (n >= 34 && src_->read(uint64_t{root_.start} * lbs_, sector, n) == kCritNone) {
    const size_t len = sector[0];
    if (len >= 34 && len <= n && su_offset(sector) + 7 <= len) {
      const uint8_t* sp = sector + su_offset(sector);
      if (sp[0] == 'S' && sp[1] == 'P' && sp[2] >= 7 && sp[4] == 0xBE && sp[5] == 0xEF) {
        rock_ridge_ = true;
        su_skip_ = sp[6];
      }
    }
  }
  if (rock_ridge_) return;
  // Joliet: a supplementary descriptor with one of the UCS-2 escapes.
  uint8_t d[kSector];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    const uint64_t at = (16 + static_cast<uint64_t>(i)) * kSector;
    if (at + kSector > src_->size() || src_->read(at, d, kSector) != kCritNone) return;
    if (std::string_view(reinterpret_cast<const char*>(d + 1), 5) != "CD001" || d[0] == 255) return;
    if (d[0] != 2 || d[88] != '%' || d[89] != '/' || (d[90] != '@' && d[90] != 'C' && d[90] != 'E'))
      continue;
    if (le16(d + 128) != lbs_) continue;
    const uint8_t* r = d + 156;
    if (r[0] < 34 || !(r[25] & kFlagDirectory)) continue;
    ImageEntry root;
    root.attr = kAttrDirectory;
    root.start = le32(r + 2) + r[1];
    root.length = le32(r + 10);
    joliet_root_ = root;
    joliet_of_[root_.start] = root;
    return;
  }
}

// The NM name of one record, following continuation areas (CE) as far as
// they are sound: each area read once, a bounded number of them.
std::string IsoFs::rock_ridge_name(const uint8_t* r, size_t len) {
  std::string name;
  size_t start = su_offset(r) + su_skip_;
  if (start >= len) return name;
  std::vector<uint8_t> area(r + start, r + len);
  std::set<std::pair<uint32_t, uint32_t>> seen;
  bool more = true;  // the last NM said its name goes on
  bool any = false;
  for (int hop = 0; hop <= kMaxContinuations; ++hop) {
    bool ce = false;
    uint32_t ce_block = 0, ce_off = 0, ce_len = 0;
    for (size_t p = 0; p + 4 <= area.size();) {
      const uint8_t* e = area.data() + p;
      const size_t l = e[2];
      if (l < 4 || p + l > area.size() || (e[0] == 'S' && e[1] == 'T')) break;
      if (e[0] == 'N' && e[1] == 'M' && l >= 5 && more && !(e[4] & 0x06)) {
        name.append(reinterpret_cast<const char*>(e + 5), l - 5);
        any = true;
        more = (e[4] & 0x01) != 0;
      } else if (e[0] == 'C' && e[1] == 'E' && l >= 28) {
        ce = true;
        ce_block = le32(e + 4);
        ce_off = le32(e + 12);
        ce_len = le32(e + 20);
      }
      p += l;
    }
    if (name.size() > kMaxLongName) name.resize(kMaxLongName);
    if ((any && !more) || !ce || ce_len == 0 || ce_len > kSector ||
        !seen.insert({ce_block, ce_off}).second)
      break;
    const uint64_t at = uint64_t{ce_block} * lbs_ + ce_off;
    if (budget_ < ce_len) break;
    area.assign(ce_len, 0);
    if (src_->read(at, area.data(), ce_len) != kCritNone) break;
    budget_ -= ce_len;
  }
  return name;
}

int IsoFs::named_records(const ImageEntry& dir, bool joliet, std::vector<Named>& out) {
  out.clear();
  std::string last;
  bool open_group = false;
  return for_records(dir, [&](const uint8_t* r, size_t len, bool& stop) {
    const size_t name_len = r[32];
    const uint8_t flags = r[25];
    if (out.size() >= kMaxEntries || budget_ == 0) stop = true;
    if (stop || (flags & kFlagAssociated)) return;
    const bool dot = name_len == 1 && r[33] <= 1;
    std::string name = dot      ? std::string(1, static_cast<char>(r[33]))
                       : joliet ? joliet_text(r + 33, name_len)
                                : plain_name(r + 33, name_len);
    const bool continues = open_group && name == last;
    open_group = (flags & kFlagMultiExtent) != 0;
    last = name;
    if (continues || dot) return;
    Named n;
    n.start = le32(r + 2) + r[1];
    n.length = le32(r + 10);
    n.dir = (flags & kFlagDirectory) != 0;
    n.name = joliet ? std::move(name) : rock_ridge_name(r, len);
    out.push_back(std::move(n));
  });
}

int IsoFs::rock_ridge_names(const ImageEntry& dir, std::vector<ImageEntry>& items) {
  std::vector<Named> recs;
  const int crit = named_records(dir, false, recs);
  // The records come in the order of the listing; a directory that reads
  // differently now gives no names from where it differs.
  for (size_t i = 0; i < items.size() && i < recs.size() && items[i].start == recs[i].start; ++i)
    if (!recs[i].name.empty()) items[i].long_name = long_name_of(recs[i].name, items[i].name);
  return crit;
}

int IsoFs::joliet_names(const ImageEntry& dir, std::vector<ImageEntry>& items) {
  auto it = joliet_of_.find(dir.start);
  if (it == joliet_of_.end()) return kCritNone;  // not matched: the primary names stay
  std::vector<Named> jrecs;
  if (int crit = named_records(it->second, true, jrecs)) return crit;
  // Files: the Joliet record of the same extent, where only one file of
  // each tree has it (empty files may share one).
  std::map<std::pair<bool, uint32_t>, int> jcount, pcount;
  for (const auto& j : jrecs) ++jcount[{j.dir, j.start}];
  for (const auto& e : items) ++pcount[{(e.attr & kAttrDirectory) != 0, e.start}];
  std::map<uint32_t, const Named*> jfile;
  for (const auto& j : jrecs)
    if (!j.dir && jcount[{false, j.start}] == 1) jfile[j.start] = &j;
  for (auto& e : items) {
    if (e.attr & kAttrDirectory) continue;
    auto f = jfile.find(e.start);
    if (f != jfile.end() && pcount[{false, e.start}] == 1)
      e.long_name = long_name_of(f->second->name, e.name);
  }
  // Directories have extents of their own in each tree: a primary
  // subdirectory goes with the Joliet one that holds a file of the same
  // extent, and a last one left on each side go together.
  std::vector<size_t> pdirs;
  std::vector<const Named*> jdirs;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].attr & kAttrDirectory) pdirs.push_back(i);
  for (const auto& j : jrecs)
    if (j.dir) jdirs.push_back(&j);
  if (pdirs.empty() || jdirs.empty()) return kCritNone;
  std::vector<std::set<uint32_t>> jfiles(jdirs.size());
  std::vector<Named> sub;
  for (size_t k = 0; k < jdirs.size() && budget_ > 0; ++k) {
    ImageEntry jd;
    jd.start = jdirs[k]->start;
    jd.length = jdirs[k]->length;
    if (named_records(jd, true, sub) != kCritNone) continue;
    for (const auto& f : sub)
      if (!f.dir && f.length > 0) jfiles[k].insert(f.start);
  }
  std::vector<bool> jused(jdirs.size()), pdone(pdirs.size());
  auto pair_up = [&](size_t pi, size_t k) {
    ImageEntry& e = items[pdirs[pi]];
    e.long_name = long_name_of(jdirs[k]->name, e.name);
    ImageEntry jd;
    jd.attr = kAttrDirectory;
    jd.start = jdirs[k]->start;
    jd.length = jdirs[k]->length;
    joliet_of_[e.start] = jd;
    jused[k] = pdone[pi] = true;
  };
  std::vector<ImageEntry> pfiles;
  for (size_t pi = 0; pi < pdirs.size() && budget_ > 0; ++pi) {
    if (list_all(&items[pdirs[pi]], pfiles) != kCritNone) continue;
    for (const auto& f : pfiles) {
      if ((f.attr & kAttrDirectory) || f.length == 0 || pdone[pi]) continue;
      for (size_t k = 0; k < jdirs.size(); ++k)
        if (!jused[k] && jfiles[k].count(f.start)) {
          pair_up(pi, k);
          break;
        }
    }
  }
  const auto left_p = std::count(pdone.begin(), pdone.end(), false);
  const auto left_j = std::count(jused.begin(), jused.end(), false);
  if (left_p == 1 && left_j == 1)
    pair_up(static_cast<size_t>(std::find(pdone.begin(), pdone.end(), false) - pdone.begin()),
            static_cast<size_t>(std::find(jused.begin(), jused.end(), false) - jused.begin()));
  return kCritNone;
}

int IsoFs::long_names(const ImageEntry* dir, std::vector<ImageEntry>& items) {
  if (!dir) dir = &root_;
  probe();
  budget_ = kLongNameBudget;
  if (rock_ridge_) return rock_ridge_names(*dir, items);
  if (joliet_root_) return joliet_names(*dir, items);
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
    if (std::string_view(reinterpret_cast<const char*>(d + 1), 5) != "CD001")
      return kCritUnknownMedia;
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
    out = std::make_unique<IsoFs>(std::move(source), lbs, le32(d + 80), std::move(root),
                                  std::move(label));
    return kCritNone;
  }
  return kCritUnknownMedia;
}

}  // namespace dv::platform
