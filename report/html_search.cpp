// The search index of the site: every entry as a compact record, sorted by
// extension and name and cut into chunks, so that a file pattern loads only
// the chunks its extension and name can lie in; and for words, the chunks
// each trigram of the folded texts occurs in, spread over a fixed number of
// files, so that a word loads the lists of its own trigrams and then only
// the chunks that hold them all. Every file is a script that hands its data
// to a function of the page (pages opened from disk may not fetch data).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_map>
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
  std::u16string_view key(size_t i) const { return std::u16string_view(arena).substr(start[i], start[i + 1] - start[i]); }
};

uint64_t gram_key(const char16_t* p) {
  return uint64_t{p[0]} << 32 | uint64_t{p[1]} << 16 | uint64_t{p[2]};
}

// The chunks each trigram occurs in, in increasing order.
class Grams {
 public:
  void add(std::u16string_view folded, uint32_t chunk) {
    for (size_t i = 0; i + 3 <= folded.size(); ++i) {
      std::vector<uint32_t>& v = map_[gram_key(folded.data() + i)];
      if (v.empty() || v.back() != chunk) v.push_back(chunk);
    }
  }
  // One script per trigram file.
  std::vector<std::string> files() const {
    std::vector<std::string> out(kGramFiles);
    for (uint32_t g = 0; g < kGramFiles; ++g) out[g] = "dvGrams(" + std::to_string(g) + ",{";
    for (const auto& [k, chunks] : map_) {
      const char16_t t[3] = {static_cast<char16_t>(k >> 32), static_cast<char16_t>(k >> 16), static_cast<char16_t>(k)};
      std::string& s = out[gram_file(t)];
      if (s.back() != '{') s += ',';
      s += '"';
      append_js16(s, std::u16string_view(t, 3));
      s += "\":[";
      for (size_t i = 0; i < chunks.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(chunks[i]);
      }
      s += ']';
    }
    for (std::string& s : out) s += "});\n";
    return out;
  }

 private:
  std::unordered_map<uint64_t, std::vector<uint32_t>> map_;
};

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
  for (size_t i = 0; i < cat.file_count; ++i) {
    const FileEntry& e = cat.files[i];
    if (!linked_disk(cat, e)) continue;
    entries.push_back(static_cast<uint32_t>(i));
    append_folded(keys.arena, field_text(e.ext));
    keys.arena += u'\x01';
    append_folded(keys.arena, field_text(e.name));
    keys.start.push_back(static_cast<uint32_t>(keys.arena.size()));
  }
  std::vector<uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys.key(a) < keys.key(b); });

  Grams grams;
  std::u16string folded;
  std::string meta = "dvMeta({entries:" + std::to_string(entries.size()) + ",chunk:" + std::to_string(src.chunk) +
                     ",grams:" + std::to_string(kGramFiles) + ",keys:[";
  const size_t chunks = (order.size() + src.chunk - 1) / src.chunk;
  std::string text;
  for (size_t c = 0; c < chunks; ++c) {
    const size_t first = c * src.chunk, last = std::min(order.size(), first + src.chunk);
    if (c) meta += ',';
    meta += '"';
    append_js16(meta, keys.key(order[first]));
    meta += '"';
    text = "dvChunk(" + std::to_string(c) + ",[";
    for (size_t r = first; r < last; ++r) {
      const uint32_t i = entries[order[r]];
      const FileEntry& e = cat.files[i];
      const FileEntry* archive = linked_archive(cat, e);
      const SubdirEntry* dir = linked_subdir(cat, e);
      const uint32_t dir_index = dir && dir->disk == e.disk_index() ? static_cast<uint32_t>(dir - cat.subdirs.data()) : 0;
      if (r != first) text += ",\n";
      text += '[';
      text += std::to_string(i);
      text += ",\"";
      append_js(text, field_text(e.name));
      text += "\",\"";
      append_js(text, field_text(e.ext));
      text += "\",";
      text += std::to_string(e.size);
      text += ',';
      text += std::to_string(e.date);
      text += ',';
      text += std::to_string(e.time);
      text += ',';
      text += std::to_string(e.disk_index());
      text += ',';
      text += std::to_string(dir_index);
      text += ",\"";
      if (archive) {
        append_js(text, field_text(archive->name));
        if (archive->ext[0]) {
          text += '.';
          append_js(text, field_text(archive->ext));
        }
      }
      text += "\",\"";
      append_js(text, e.comment);
      text += "\",\"";
      append_js(text, e.category);
      text += "\"]";
      for (std::string_view field : {field_text(e.name), field_text(e.ext), std::string_view(e.comment),
                                     std::string_view(e.category)}) {
        folded.clear();
        append_folded(folded, field);
        grams.add(folded, static_cast<uint32_t>(c));
      }
    }
    text += "]);\n";
    if (!site.write_file("search/c" + std::to_string(c) + ".js", text, false, error)) return error;
  }
  meta += "],disks:[";
  for (size_t d = 0; d < cat.disk_count; ++d) {
    if (d) meta += ',';
    meta += '"';
    append_js(meta, shown_disk_name(cat.disks[d]));
    meta += '"';
  }
  meta += "],dirs:[";
  for (size_t s = 0; s < cat.subdir_count; ++s) {
    if (s) meta += ',';
    meta += "[\"";
    if (s) append_js(meta, cat.subdirs[s].path);
    else meta += "\\\\";
    meta += "\",";
    meta += std::to_string(cat.subdirs[s].disk);
    meta += ']';
  }
  meta += "]});\n";
  const std::vector<std::string> gram_files = grams.files();
  for (uint32_t g = 0; g < kGramFiles; ++g)
    if (!site.write_file("search/g" + std::to_string(g) + ".js", gram_files[g], false, error)) return error;
  if (!site.write_file("search/meta.js", meta, false, error)) return error;
  return "";
}

}  // namespace dv
