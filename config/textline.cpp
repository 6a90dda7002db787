// Line reading and writing over DosFile.
#include "config/textline.h"

#include <string_view>

namespace dv {
namespace {

// The first place in `s` whose character is a TAB (high bit cleared when
// `strip`), or its size.
size_t find_tab(std::string_view s, bool strip) {
  const unsigned mask = strip ? 0x7F : 0xFF;
  size_t i = 0;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & mask) != '\t') ++i;
  return i;
}

// Fills up to `size` places of the line buffer. A line feed ends the line;
// when all `size` places fill without one, the last place becomes the
// terminator (that character is dropped) and the rest of the line stays in
// the file for the next call. High bits are stripped before a TAB is
// recognised, a line feed is recognised before.
bool read_line(platform::DosFile& f, std::string& out, size_t size, bool strip, bool tabs) {
  out.clear();
  if (size == 0) return false;
  while (out.size() < size) {
    // Ordinary characters a run at a time, straight from the file's buffer.
    const std::string_view run = f.peek_run(size - out.size());
    const size_t take = tabs ? find_tab(run, strip) : run.size();
    if (take > 0) {
      const size_t at = out.size();
      out.append(run.data(), take);
      if (strip)
        for (size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(out[i] & 0x7F);
      f.consume(take);
      continue;
    }
    int c = f.getc();
    if (c < 0) return false;
    if (c == '\n') return true;
    if (strip) c &= 0x7F;
    if (tabs && c == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0 && out.size() < size);
    } else {
      out += static_cast<char>(c);
    }
  }
  out.resize(size - 1);
  return true;
}

}  // namespace

bool read_text_line(platform::DosFile& f, std::string& out, size_t size, bool strip) {
  // Without tabs to expand each character takes one place, so the file can
  // hand the line over a block at a time; the rules are read_line's.
  out.clear();
  if (size == 0) return false;
  const platform::DosFile::LineEnd end = f.read_line(out, size);
  if (strip)
    for (char& c : out) c = static_cast<char>(c & 0x7F);
  if (end == platform::DosFile::kEnd) return false;
  if (end == platform::DosFile::kFull) out.resize(size - 1);
  return true;
}

bool read_text_line_tabs(platform::DosFile& f, std::string& out, size_t size, bool strip) {
  return read_line(f, out, size, strip, true);
}

int write_text_line(platform::DosFile& f, std::string_view text) {
  if (f.write(text) != 0) return -1;
  if (f.write("\n", 1) != 0) return -1;
  return 0;
}

}  // namespace dv
