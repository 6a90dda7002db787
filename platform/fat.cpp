// FAT file systems: the boot sector's BPB, the first FAT (read in chunks as
// needed), the fixed root of FAT12/16, cluster chains for files and
// directories. A chain that loops, leaves the data area or outgrows what a
// directory may hold is a read fault, never a hang.
#include "platform/fat.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/dos.h"
#include "platform/hostfs.h"

namespace dv::platform {
namespace {

// Turns a boot sector into checked geometry, then serves directories, file data, free space and
// the volume label from the image. open_fat() parses the boot sector first, and the later
// arithmetic relies on the figures it leaves in g_. Directory and file reads both go through
// chain(), which follows entries that fat_entry() takes from cached pieces of the first FAT, and
// then turn cluster numbers into image offsets. Those pieces, the last chain and the free count
// are kept without being refreshed, which holds because the writes made here touch just the root's
// label entry and the boot sector's label field.
constexpr size_t kEntry = 32;
constexpr uint64_t kMaxDirBytes = 65536 * kEntry;  // DOS's limit for one directory
constexpr uint64_t kFatChunk = 16 * 1024;
constexpr uint8_t kLongName = 0x0F;
constexpr uint8_t kDeleted = 0xE5;

bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// "NAME.EXT" from the 11 bytes of an entry; a leading 05 stands for E5.
std::string entry_name(const uint8_t* e) {
  // The dot entries are handled first because the split into base and extension below would leave
  // ".." looking like an ordinary name.
  if (e[0] == '.' && (e[1] == ' ' || (e[1] == '.' && e[2] == ' '))) return e[1] == '.' ? ".." : ".";
  std::string base(reinterpret_cast<const char*>(e), 8);
  std::string ext(reinterpret_cast<const char*>(e + 8), 3);
  // E5 in the first byte marks a deleted entry, so a name that really begins with E5 is stored
  // with 05 and turned back here.
  if (!base.empty() && static_cast<uint8_t>(base[0]) == 0x05) base[0] = static_cast<char>(kDeleted);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

// The checksum of an 8.3 name that each of its long-name entries carries.
uint8_t short_name_checksum(const uint8_t* e) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + e[i]);
  return sum;
}

// The VFAT long name being gathered from the entries before a short entry.
// The entries come last part first (the first one marked 0x40, numbered
// down to 1), each with 13 UTF-16 units and the short name's checksum; a
// run that breaks off, skips a number or carries another checksum is no
// name, as DOS leaves such orphans alone.
class LongNameRun {
 public:
  void add(const uint8_t* e) {
    const unsigned ord = e[0] & 0x3F;
    if (e[0] & 0x40) {
      units_.assign(13 * ord, 0xFFFF);
      next_ = ord;
      sum_ = e[13];
      ok_ = ord >= 1 && ord <= 20 && e[12] == 0 && le16(e + 26) == 0;
    } else if (!ok_ || ord == 0 || ord != next_ || e[13] != sum_ || e[12] != 0 ||
               le16(e + 26) != 0) {
      ok_ = false;
      return;
    }
    if (!ok_) return;
    static constexpr int kAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int i = 0; i < 13; ++i) units_[13 * (ord - 1) + i] = le16(e + kAt[i]);
    --next_;
  }
  void reset() { ok_ = false; }
  // The name for the short entry `e` (UTF-8), "" when the run is none.
  std::string take(const uint8_t* e) {
    const bool whole = ok_ && next_ == 0 && short_name_checksum(e) == sum_;
    ok_ = false;
    if (!whole) return {};
    std::string out;
    for (size_t i = 0; i < units_.size(); ++i) {
      char32_t u = units_[i];
      if (u == 0) break;
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units_.size() && units_[i + 1] >= 0xDC00 &&
          units_[i + 1] <= 0xDFFF)
        u = 0x10000 + ((u - 0xD800) << 10) + (units_[++i] - 0xDC00);
      else if (u >= 0xD800 && u <= 0xDFFF)
        u = 0xFFFD;
      append_utf8(out, u);
    }
    return out;
  }

 private:
  std::vector<uint16_t> units_;
  unsigned next_ = 0;
  uint8_t sum_ = 0;
  bool ok_ = false;
};

// The name as Windows NT writes a short name in lower case without long
// entries (flags in byte 12: 0x08 the name, 0x10 the extension).
std::string case_written_name(const uint8_t* e, const std::string& name) {
  const uint8_t flags = e[12];
  if (!(flags & 0x18)) return {};
  std::string out = name;
  const size_t dot = out.find('.');
  for (size_t i = 0; i < out.size(); ++i) {
    const bool in_ext = dot != std::string::npos && i > dot;
    if ((in_ext ? flags & 0x10 : flags & 0x08) && out[i] >= 'A' && out[i] <= 'Z')
      out[i] = static_cast<char>(out[i] + 32);
  }
  return cp437_to_utf8(out);
}

void now_packed(uint16_t& date, uint16_t& time) { pack_host_time(::time(nullptr), date, time); }

class FatFs : public ImageFs {
 public:
  FatFs(std::shared_ptr<ImageSource> src, const FatGeometry& g) : src_(std::move(src)), g_(g) {}

  int list(const ImageEntry* dir, std::vector<ImageEntry>& out) override;
  int read_label(VolumeLabel& label) override;
  int write_label(std::string_view name, uint16_t date, uint16_t time) override;
  int space(DiskFree& out) override;
  int read(const ImageEntry& file, uint64_t offset, void* buf, size_t n, size_t& got) override;
  // The root has start 0 in an ImageEntry, and on FAT32 a subdirectory's ".." also holds 0 for the
  // root. Mapping 0 to the real root cluster gives both the same identity as an entry naming that
  // cluster.
  uint64_t dir_identity(const ImageEntry* dir) const override {
    uint32_t c = dir ? dir->start : 0;
    return c == 0 && g_.fat_bits == 32 ? g_.root_cluster : c;
  }

 private:
  uint64_t cluster_bytes() const { return uint64_t{g_.bytes_per_sector} * g_.sectors_per_cluster; }
  uint64_t cluster_offset(uint32_t c) const {
    return g_.data_offset + (uint64_t{c} - 2) * cluster_bytes();
  }
  bool valid(uint32_t c) const { return c >= 2 && uint64_t{c} < uint64_t{g_.cluster_count} + 2; }
  bool end_mark(uint32_t v) const {
    return g_.fat_bits == 12 ? v >= 0xFF8 : g_.fat_bits == 16 ? v >= 0xFFF8 : v >= 0x0FFFFFF8;
  }
  int fat_byte(uint64_t off, uint8_t& b);
  int fat_entry(uint32_t c, uint32_t& v);
  // The clusters of a chain, at most `limit` of them (more is a read fault
  // when `strict`). `crit` says why the chain ended early.
  struct Chain {
    uint32_t first = 0;
    bool strict = false;
    bool ended = false;  // reached the end mark
    std::vector<uint32_t> clusters;
    int crit = kCritNone;
  };
  const Chain& chain(uint32_t first, uint64_t limit, bool strict);
  // Where the directory's bytes live: (offset, length) runs. On a damaged
  // chain, the runs of the clusters before the damage and its code.
  int dir_runs(const ImageEntry* dir, std::vector<std::pair<uint64_t, uint64_t>>& runs);
  // The directory's bytes; on a failure, those of the clusters read before
  // it, as a search that goes cluster by cluster gets them.
  int read_dir(const ImageEntry* dir, std::vector<uint8_t>& bytes,
               std::vector<std::pair<uint64_t, uint64_t>>* runs_out = nullptr);

  std::shared_ptr<ImageSource> src_;
  FatGeometry g_;
  std::unordered_map<uint64_t, std::vector<uint8_t>> fat_chunks_;
  // The last chain walked, a cache of one. chain() returns a reference to it, so the next call
  // with another start overwrites what an earlier caller still holds.
  Chain chain_;
  bool have_free_ = false;
  uint32_t free_ = 0;
};

// Gives one byte of the first FAT, loading its 16 KiB chunk on first use. The last chunk is cut to
// the FAT's length. A failed read stores nothing, so the next call tries the disk again.
int FatFs::fat_byte(uint64_t off, uint8_t& b) {
  const uint64_t index = off / kFatChunk;
  auto it = fat_chunks_.find(index);
  if (it == fat_chunks_.end()) {
    const uint64_t fat_len = uint64_t{g_.fat_sectors} * g_.bytes_per_sector;
    const uint64_t start = index * kFatChunk;
    if (start >= fat_len) return kCritReadFault;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(kFatChunk, fat_len - start)));
    if (int crit = src_->read(g_.fat_offset + start, bytes.data(), bytes.size())) return crit;
    it = fat_chunks_.emplace(index, std::move(bytes)).first;
  }
  b = it->second[static_cast<size_t>(off % kFatChunk)];
  return kCritNone;
}

int FatFs::fat_entry(uint32_t c, uint32_t& v) {
  uint8_t b[4] = {};
  const int width = g_.fat_bits == 12 ? 2 : g_.fat_bits / 8;
  const uint64_t off =
      g_.fat_bits == 12 ? uint64_t{c} + c / 2 : uint64_t{c} * static_cast<uint64_t>(width);
  for (int i = 0; i < width; ++i)
    if (int crit = fat_byte(off + static_cast<uint64_t>(i), b[i])) return crit;
  v = le32(b);
  if (g_.fat_bits == 12)
    v = (c & 1) ? (v >> 4) & 0xFFF : v & 0xFFF;
  else if (g_.fat_bits == 32)
    v &= 0x0FFFFFFF;
  return kCritNone;
}

const FatFs::Chain& FatFs::chain(uint32_t first, uint64_t limit, bool strict) {
  limit = std::min<uint64_t>(limit, uint64_t{g_.cluster_count} + (strict ? 1 : 0));
  if (chain_.first == first && chain_.strict == strict &&
      (chain_.ended || chain_.crit != kCritNone || chain_.clusters.size() >= limit))
    return chain_;
  chain_ = Chain{};
  chain_.first = first;
  chain_.strict = strict;
  uint32_t c = first;
  // A directory's chain that comes back to one of its clusters ends there,
  // so the clusters before the loop are read once. (A directory's chain is
  // short; a file's is bounded by its size.)
  std::unordered_set<uint32_t> seen;
  // A chain longer than the data area has clusters can only be a loop.
  while (chain_.clusters.size() < limit) {
    if (!valid(c) || chain_.clusters.size() >= g_.cluster_count ||
        (strict && !seen.insert(c).second)) {
      chain_.crit = kCritReadFault;
      return chain_;
    }
    chain_.clusters.push_back(c);
    uint32_t next = 0;
    if (int crit = fat_entry(c, next)) {
      chain_.crit = crit;
      return chain_;
    }
    if (end_mark(next)) {
      chain_.ended = true;
      return chain_;
    }
    c = next;
  }
  if (strict) chain_.crit = kCritReadFault;
  return chain_;
}

int FatFs::dir_runs(const ImageEntry* dir, std::vector<std::pair<uint64_t, uint64_t>>& runs) {
  runs.clear();
  uint32_t first = dir ? dir->start : 0;
  if (first == 0 && g_.fat_bits != 32) {
    runs.emplace_back(g_.root_offset, uint64_t{g_.root_entries} * kEntry);
    return kCritNone;
  }
  if (first == 0) first = g_.root_cluster;
  const Chain& ch = chain(first, kMaxDirBytes / cluster_bytes() + 1, true);
  for (uint32_t c : ch.clusters) runs.emplace_back(cluster_offset(c), cluster_bytes());
  return ch.crit;
}

int FatFs::read_dir(const ImageEntry* dir, std::vector<uint8_t>& bytes,
                    std::vector<std::pair<uint64_t, uint64_t>>* runs_out) {
  std::vector<std::pair<uint64_t, uint64_t>> runs;
  int chain_crit = dir_runs(dir, runs);
  bytes.clear();
  for (const auto& [off, len] : runs) {
    size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(len));
    if (int crit = src_->read(off, bytes.data() + at, static_cast<size_t>(len))) {
      bytes.resize(at);
      return crit;
    }
    // The end mark ends the directory: the clusters after it are not read.
    bool ended = false;
    for (size_t i = at; i + kEntry <= bytes.size(); i += kEntry)
      if (bytes[i] == 0) {
        ended = true;
        break;
      }
    if (ended) break;
  }
  if (runs_out) *runs_out = std::move(runs);
  return chain_crit;
}

int FatFs::list(const ImageEntry* dir, std::vector<ImageEntry>& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  const int crit = read_dir(dir, bytes);
  LongNameRun run;
  for (size_t i = 0; i + kEntry <= bytes.size(); i += kEntry) {
    const uint8_t* e = bytes.data() + i;
    if (e[0] == 0) break;
    if (e[0] == kDeleted) {
      run.reset();
      continue;
    }
    if ((e[11] & 0x3F) == kLongName) {
      run.add(e);
      continue;
    }
    if (e[11] & kAttrVolume) {
      run.reset();
      continue;
    }
    ImageEntry d;
    d.name = entry_name(e);
    if (d.name != "." && d.name != "..") {
      std::string lfn = run.take(e);
      d.long_name = long_name_of(lfn.empty() ? case_written_name(e, d.name) : lfn, d.name);
    }
    run.reset();
    d.attr = e[11] & 0x3F;
    d.time = le16(e + 22);
    d.date = le16(e + 24);
    d.start = le16(e + 26) | (g_.fat_bits == 32 ? uint32_t{le16(e + 20)} << 16 : 0);
    d.size = (d.attr & kAttrDirectory) ? 0 : le32(e + 28);
    d.length = d.size;
    out.push_back(std::move(d));
  }
  return crit;
}

int FatFs::read_label(VolumeLabel& label) {
  label = VolumeLabel{};
  std::vector<uint8_t> bytes;
  if (int crit = read_dir(nullptr, bytes)) return crit;
  for (size_t i = 0; i + kEntry <= bytes.size(); i += kEntry) {
    const uint8_t* e = bytes.data() + i;
    if (e[0] == 0) break;
    if (e[0] == kDeleted || (e[11] & 0x3F) == kLongName || !(e[11] & kAttrVolume)) continue;
    std::string name(reinterpret_cast<const char*>(e), 11);
    if (static_cast<uint8_t>(name[0]) == 0x05) name[0] = static_cast<char>(kDeleted);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    label.present = true;
    label.name = name;
    label.time = le16(e + 22);
    label.date = le16(e + 24);
    return kCritNone;
  }
  return kCritNone;
}

int FatFs::write_label(std::string_view name, uint16_t date, uint16_t time) {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint64_t, uint64_t>> runs;
  if (int crit = read_dir(nullptr, bytes, &runs)) return crit;
  // The image offset of entry i of the root.
  auto offset_of = [&](size_t i) {
    // Walks the runs until the entry falls inside one. With 4096-byte runs, entry 130 is at 4160,
    // so it lies 64 bytes into the second run.
    uint64_t at = uint64_t{i} * kEntry;
    for (const auto& [off, len] : runs) {
      if (at < len) return off + at;
      at -= len;
    }
    return uint64_t{0};
  };
  // bytes.size() stands for "none" in both variables. `slot` keeps the first reusable entry, but
  // the scan goes on past deleted ones because the label may come later.
  size_t slot = bytes.size();
  size_t label_slot = bytes.size();
  for (size_t i = 0; i + kEntry <= bytes.size(); i += kEntry) {
    const uint8_t* e = bytes.data() + i;
    if (e[0] == 0 || e[0] == kDeleted) {
      if (slot == bytes.size()) slot = i;
      if (e[0] == 0) break;
      continue;
    }
    if ((e[11] & 0x3F) != kLongName && (e[11] & kAttrVolume)) {
      label_slot = i;
      break;
    }
  }
  // Cut to 11 bytes before trimming, so a name of nothing but spaces counts as empty and asks for
  // removal.
  std::string padded(name.substr(0, 11));
  while (!padded.empty() && padded.back() == ' ') padded.pop_back();
  const bool remove = padded.empty();
  padded.resize(11, ' ');
  // Zero for both date and time asks for the current time; zero for one of them is written as
  // given.
  if (date == 0 && time == 0) now_packed(date, time);

  if (remove) {
    if (label_slot == bytes.size()) return kCritNone;
    uint8_t mark = kDeleted;
    // Marking the first byte is enough to delete; the rest of the entry stays.
    if (int crit = src_->write(offset_of(label_slot / kEntry), &mark, 1)) return crit;
  } else {
    size_t at = label_slot != bytes.size() ? label_slot : slot;
    if (at == bytes.size()) return kCritGeneralFailure;  // the root is full
    uint8_t e[kEntry] = {};
    // An existing label keeps the bytes not set below; a new one starts from zeros, so a deleted
    // entry's old size and cluster do not survive.
    if (label_slot != bytes.size()) std::copy_n(bytes.data() + at, kEntry, e);
    std::copy_n(padded.data(), 11, e);
    // The reverse of the translation in read_label(): E5 stored as such would read as a deleted
    // entry.
    if (e[0] == kDeleted) e[0] = 0x05;
    e[11] = kAttrVolume;
    e[22] = static_cast<uint8_t>(time);
    e[23] = static_cast<uint8_t>(time >> 8);
    e[24] = static_cast<uint8_t>(date);
    e[25] = static_cast<uint8_t>(date >> 8);
    if (int crit = src_->write(offset_of(at / kEntry), e, kEntry)) return crit;
  }
  // The boot sector's copy is updated when the extended signature showed that the field exists.
  // Its write comes second, so if it fails the root already holds the change.
  if (g_.label_field) {
    std::string field = remove ? std::string("NO NAME    ") : padded;
    if (int crit = src_->write(g_.label_field, field.data(), 11)) return crit;
  }
  return kCritNone;
}

// Counts the zero entries of the whole FAT once. The result is stored after a full pass, so a read
// error midway leaves no partial count behind.
int FatFs::space(DiskFree& out) {
  if (!have_free_) {
    uint32_t count = 0;
    for (uint32_t c = 2; uint64_t{c} < uint64_t{g_.cluster_count} + 2; ++c) {
      uint32_t v = 0;
      if (int crit = fat_entry(c, v)) return crit;
      if (v == 0) ++count;
    }
    free_ = count;
    have_free_ = true;
  }
  out.bytes_per_sector = static_cast<uint16_t>(g_.bytes_per_sector);
  out.sectors_per_cluster = static_cast<uint16_t>(g_.sectors_per_cluster);
  out.total_clusters = g_.cluster_count;
  out.free_clusters = free_;
  return kCritNone;
}

int FatFs::read(const ImageEntry& file, uint64_t offset, void* buf, size_t n, size_t& got) {
  got = 0;
  if (offset >= file.length || n == 0) return kCritNone;
  n = static_cast<size_t>(std::min<uint64_t>(n, file.length - offset));
  const uint64_t cb = cluster_bytes();
  const Chain& ch = chain(file.start, (file.length + cb - 1) / cb, false);
  auto* out = static_cast<uint8_t*>(buf);
  while (got < n) {
    const uint64_t at = offset + got;
    const uint64_t index = at / cb;
    if (index >= ch.clusters.size()) return ch.crit != kCritNone ? ch.crit : kCritReadFault;
    const uint64_t within = at % cb;
    // Clusters that follow each other on the disk are read in one go.
    uint64_t run = cb - within;
    for (uint64_t k = index + 1;
         k < ch.clusters.size() && ch.clusters[k] == ch.clusters[k - 1] + 1 && run < n - got; ++k)
      run += cb;
    const size_t len = static_cast<size_t>(std::min<uint64_t>(run, n - got));
    if (int crit = src_->read(cluster_offset(ch.clusters[index]) + within, out + got, len))
      return crit;
    got += len;
  }
  return kCritNone;
}

}  // namespace

int parse_fat_boot(const uint8_t* b, FatGeometry& g) {
  g = FatGeometry{};
  if (b[0] != 0xEB && b[0] != 0xE9) return kCritUnknownMedia;
  const uint32_t bps = le16(b + 11);
  const uint32_t spc = b[13];
  const uint32_t reserved = le16(b + 14);
  const uint32_t fats = b[16];
  const uint32_t root_entries = le16(b + 17);
  const uint32_t total = le16(b + 19) ? le16(b + 19) : le32(b + 32);
  const uint8_t media = b[21];
  const uint32_t fat16_size = le16(b + 22);
  const uint32_t fat_size = fat16_size ? fat16_size : le32(b + 36);
  if (bps < 512 || bps > 4096 || !power_of_two(bps)) return kCritUnknownMedia;
  if (!power_of_two(spc) || spc > 128 || uint64_t{spc} * bps > 65536) return kCritUnknownMedia;
  if (reserved == 0 || fats == 0 || fats > 4 || total == 0 || fat_size == 0)
    return kCritUnknownMedia;
  if (media != 0xF0 && media < 0xF8) return kCritUnknownMedia;
  const bool fat32_layout = fat16_size == 0;
  if (fat32_layout != (root_entries == 0)) return kCritUnknownMedia;
  const uint64_t root_sectors = (uint64_t{root_entries} * kEntry + bps - 1) / bps;
  const uint64_t meta = uint64_t{reserved} + uint64_t{fats} * fat_size + root_sectors;
  if (meta >= total) return kCritUnknownMedia;
  const uint64_t clusters = (total - meta) / spc;
  if (clusters == 0) return kCritUnknownMedia;
  int bits = fat32_layout ? 32 : clusters < 4085 ? 12 : clusters < 65525 ? 16 : 0;
  if (bits == 0 || clusters > 0x0FFFFFF5) return kCritUnknownMedia;
  // The FAT must have a slot for every cluster.
  if (uint64_t{fat_size} * bps * 8 < (clusters + 2) * static_cast<uint64_t>(bits))
    return kCritUnknownMedia;
  g.fat_bits = bits;
  g.bytes_per_sector = bps;
  g.sectors_per_cluster = spc;
  g.reserved_sectors = reserved;
  g.fat_count = fats;
  g.fat_sectors = fat_size;
  g.root_entries = root_entries;
  g.total_sectors = total;
  g.cluster_count = static_cast<uint32_t>(clusters);
  g.fat_offset = uint64_t{reserved} * bps;
  g.root_offset = (uint64_t{reserved} + uint64_t{fats} * fat_size) * bps;
  g.data_offset = meta * bps;
  if (bits == 32) {
    g.root_cluster = le32(b + 44);
    if (g.root_cluster < 2 || g.root_cluster >= clusters + 2) return kCritUnknownMedia;
    if (b[66] == 0x29) g.label_field = 71;
  } else if (b[38] == 0x29) {
    g.label_field = 43;
  }
  return kCritNone;
}

// `out` is set on success alone; any failure leaves it as it was.
int open_fat(std::shared_ptr<ImageSource> source, std::unique_ptr<ImageFs>& out) {
  uint8_t boot[512];
  if (source->size() < sizeof boot) return kCritUnknownMedia;
  if (int crit = source->read(0, boot, sizeof boot)) return crit;
  FatGeometry g;
  if (int crit = parse_fat_boot(boot, g)) return crit;
  out = std::make_unique<FatFs>(std::move(source), g);
  return kCritNone;
}

}  // namespace dv::platform
