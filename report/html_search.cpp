// The search index of the site: every entry as a compact record, sorted by
// extension and name and cut into chunks, so that a file pattern loads only
// the chunks its extension and name can lie in; and for words, the chunks
// each trigram of the folded texts occurs in, spread over a fixed number of
// files, so that a word loads the lists of its own trigrams and then only
// the chunks that hold them all. Every file is a script that hands its data
// to a function of the page (pages opened from disk may not fetch data).
#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/site_dir.h"
#include "report/html.h"

namespace dv {
namespace {

void append_js16(std::string& out, std::u16string_view text) {
  for (char16_t u : text) {
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u < 0x20 || u == '<') {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", static_cast<unsigned>(u));
      out += e;
    } else {
      platform::append_utf8(out, u);
    }
  }
}

struct Keys {
  std::u16string arena;
  std::vector<uint32_t> start;  // key i is arena[start[i], start[i + 1])
  std::u16string_view key(size_t i) const {
    return std::u16string_view(arena).substr(start[i], start[i + 1] - start[i]);
  }
};

// A trigram's hash: its three folded code units as one 48-bit number,
// multiplied (modulo 2^64) by a large odd constant, the top bits kept; the
// page's script has the same. One multiplication a byte of text, none
// waiting for the one before.
constexpr uint64_t kGramFactor = 0x9E3779B97F4A7C15u;
constexpr int kGramShift = 64 - std::countr_zero(kGramBits);
inline uint32_t gram_hash(uint64_t trigram) {
  return static_cast<uint32_t>((trigram * kGramFactor) >> kGramShift);
}

// Per chunk, the set of the trigram hashes of its texts (all chunks' at
// once, so that the entries can be taken in table order); written as one
// hexadecimal string per chunk into each file of a range of the bits (a
// digit holds four bits, the lowest first).
class Grams {
 public:
  static constexpr size_t kWords = kGramBits / 64;

  explicit Grams(size_t chunks) : chunks_(chunks), files_(1), bits_(chunks * kWords) {
    while (files_ < chunks && files_ < kGramFiles) files_ *= 2;
  }
  uint32_t files() const { return files_; }

  void add(size_t chunk, std::string_view cp437) {
    if (cp437.size() < 3) return;
    uint64_t* bits = bits_.data() + chunk * kWords;
    const std::array<char16_t, 256>& fold = folded_units();
    uint64_t t = uint64_t{fold[static_cast<unsigned char>(cp437[0])]} << 16 |
                 fold[static_cast<unsigned char>(cp437[1])];
    for (size_t i = 2; i < cp437.size(); ++i) {
      t = (t << 16 | fold[static_cast<unsigned char>(cp437[i])]) & 0xFFFFFFFFFFFFu;
      const uint32_t h = gram_hash(t);
      bits[h >> 6] |= uint64_t{1} << (h & 63);
    }
  }
  std::string file(uint32_t g) const {
    static constexpr char kHex[] = "0123456789abcdef";
    const size_t words = kWords / files_;
    std::string s = "dvGrams(";
    append_number(s, g);
    s += ",[";
    for (size_t c = 0; c < chunks_; ++c) {
      if (c) s += ',';
      s += '"';
      const size_t at = s.size();
      s.resize(at + words * 16);
      char* o = s.data() + at;
      const uint64_t* bits = bits_.data() + c * kWords;
      for (size_t w = g * words; w < (g + 1) * words; ++w)
        for (int k = 0; k < 16; ++k) *o++ = kHex[(bits[w] >> (4 * k)) & 15];
      s += '"';
    }
    s += "]);\n";
    return s;
  }

 private:
  size_t chunks_;
  uint32_t files_;
  std::vector<uint64_t> bits_;
};

// One entry's record of the search index: [index, name, ext, size, date,
// time, disk, folder, archive, comment, category], and the listing page
// that shows it when that is not its disk's page; written through a
// pointer into room made for the longest it can be.
void append_record(std::string& text, Scratch& scratch, const Catalog& cat, uint32_t i,
                   uint32_t part) {
  const FileEntry& e = cat.files[i];
  const FileEntry* archive = linked_archive(cat, e);
  const FileEntry& owner = archive ? *archive : e;
  const uint32_t dir = !owner.is_member() && owner.dir < static_cast<uint32_t>(cat.subdir_count) &&
                               cat.subdirs[owner.dir].disk == e.disk
                           ? owner.dir
                           : 0;
  const std::string_view name = field_text(e.name), ext = field_text(e.ext);
  const size_t most =
      (name.size() + ext.size() + 13 + e.comment.size() + e.category.size()) * kFormMax + 160;
  char* o = scratch.room(most);
  *o++ = '[';
  o = put_number(o, i);
  o = put_lit(o, ",\"");
  o = put_js(o, name);
  o = put_lit(o, "\",\"");
  o = put_js(o, ext);
  o = put_lit(o, "\",");
  o = put_number(o, e.size);
  *o++ = ',';
  o = put_number(o, e.date);
  *o++ = ',';
  o = put_number(o, e.time);
  *o++ = ',';
  o = put_number(o, e.disk_index());
  *o++ = ',';
  o = put_number(o, dir);
  o = put_lit(o, ",\"");
  if (archive) {
    o = put_js(o, field_text(archive->name));
    if (archive->ext[0]) {
      *o++ = '.';
      o = put_js(o, field_text(archive->ext));
    }
  }
  o = put_lit(o, "\",\"");
  o = put_js(o, e.comment);
  o = put_lit(o, "\",\"");
  o = put_js(o, e.category);
  *o++ = '"';
  if (part) {
    *o++ = ',';
    o = put_number(o, part);
  }
  *o++ = ']';
  scratch.append_to(text, o);
}

}  // namespace

std::string write_search_index(const SiteSource& src, platform::SiteDir& site) {
  const Catalog& cat = src.cat;
  std::string error;
  if (!site.make_folder("search", error)) return error;

  // The entries the pages show, each with its key: the folded extension,
  // a mark below every glyph, the folded name.
  std::vector<uint32_t> entries;
  Keys keys;
  keys.start.push_back(0);
  for (size_t i = 0; i < static_cast<size_t>(cat.file_count); ++i) {
    const FileEntry& e = cat.files[i];
    if (!linked_disk(cat, e)) continue;
    entries.push_back(static_cast<uint32_t>(i));
    append_folded(keys.arena, field_text(e.ext));
    keys.arena += u'\x01';
    append_folded(keys.arena, field_text(e.name));
    keys.start.push_back(static_cast<uint32_t>(keys.arena.size()));
  }
  // The order: a key has at most 14 units (a damaged name may fill its
  // nine bytes), so four words of four units each hold it whole and
  // compare as it does; equal keys keep table order.
  struct Sortable {
    uint64_t w[4];
    uint32_t k;
    bool operator<(const Sortable& o) const {
      for (int i = 0; i < 4; ++i)
        if (w[i] != o.w[i]) return w[i] < o.w[i];
      return k < o.k;
    }
  };
  std::vector<Sortable> order(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::u16string_view v = keys.key(k);
    Sortable& o = order[k];
    for (size_t u = 0; u < 16; ++u) o.w[u / 4] = o.w[u / 4] << 16 | (u < v.size() ? v[u] : 0);
    o.k = static_cast<uint32_t>(k);
  }
  std::sort(order.begin(), order.end());
  const size_t chunks = (order.size() + src.chunk - 1) / src.chunk;
  std::vector<uint32_t> chunk_of(entries.size());
  for (size_t r = 0; r < order.size(); ++r)
    chunk_of[order[r].k] = static_cast<uint32_t>(r / src.chunk);

  // The records and the trigrams, in table order; then each chunk's
  // records gathered in key order.
  auto grams = std::make_unique<Grams>(chunks);
  std::string records;
  size_t texts = 0;
  for (uint32_t i : entries) texts += cat.files[i].comment.size() + cat.files[i].category.size();
  records.reserve(texts + entries.size() * 80);
  std::vector<size_t> record_at(entries.size() + 1);
  Scratch scratch;
  for (size_t k = 0; k < entries.size(); ++k) {
    record_at[k] = records.size();
    const FileEntry& e = cat.files[entries[k]];
    append_record(records, scratch, cat, entries[k], src.part.empty() ? 0 : src.part[entries[k]]);
    grams->add(chunk_of[k], field_text(e.name));
    grams->add(chunk_of[k], field_text(e.ext));
    grams->add(chunk_of[k], e.comment);
    grams->add(chunk_of[k], e.category);
  }
  record_at[entries.size()] = records.size();

  std::string meta = "dvMeta({entries:" + std::to_string(entries.size()) +
                     ",chunk:" + std::to_string(src.chunk) +
                     ",gramBits:" + std::to_string(kGramBits) +
                     ",gramFiles:" + std::to_string(grams->files()) + ",keys:[";
  std::string text;
  text.reserve(records.size() / std::max<size_t>(chunks, 1) + 4096);
  for (size_t c = 0; c < chunks; ++c) {
    const size_t first = c * src.chunk, last = std::min(order.size(), first + src.chunk);
    if (c) meta += ',';
    meta += '"';
    append_js16(meta, keys.key(order[first].k));
    meta += '"';
    text = "dvChunk(";
    append_number(text, c);
    text += ",[";
    for (size_t r = first; r < last; ++r) {
      const uint32_t k = order[r].k;
      if (r != first) text += ",\n";
      text.append(records, record_at[k], record_at[k + 1] - record_at[k]);
    }
    text += "]);\n";
    if (!site.write_file("search/c" + std::to_string(c) + ".js", text, false, error)) return error;
  }
  meta += "],disks:[";
  for (size_t d = 0; d < static_cast<size_t>(cat.disk_count); ++d) {
    if (d) meta += ',';
    meta += '"';
    append_js(meta, shown_disk_name(cat.disks[d]));
    meta += '"';
  }
  meta += "],dirs:[";
  for (size_t s = 0; s < static_cast<size_t>(cat.subdir_count); ++s) {
    if (s) meta += ',';
    meta += "[\"";
    if (s)
      append_js(meta, cat.subdirs[s].path);
    else
      meta += "\\\\";
    meta += "\",";
    meta += std::to_string(cat.subdirs[s].disk);
    meta += ']';
  }
  meta += "]});\n";
  for (uint32_t g = 0; g < grams->files(); ++g)
    if (!site.write_file("search/g" + std::to_string(g) + ".js", grams->file(g), false, error))
      return error;
  if (!site.write_file("search/meta.js", meta, false, error)) return error;
  return "";
}

}  // namespace dv
