// Code page 437 tables: the upper half and the glyphs of the control bytes.
#include "platform/cp437.h"

#include <algorithm>
#include <array>

#include "platform/bytes.h"

namespace dv::platform {
namespace {

// Converts between code page 437 bytes and Unicode through two tables, one for the control bytes
// and one for the bytes from 0x80 up. Going out, a byte is looked up as a code point and put_utf8
// encodes it; put_glyphs and append_glyphs draw control bytes as glyphs, while cp437_to_utf8
// leaves them as they are. Coming back, utf8_to_cp437 decodes one sequence at a time and searches
// the upper table for its code point. The functions share no state but the constant tables.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte - 0x80, so the order is the code page's own. Every entry here and in kLow is
// below 0x10000 and so takes at most 3 bytes of UTF-8; append_glyphs sizes its buffer by that.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1 and
// advances i past what was consumed (at least one byte).
long decode_utf8(std::string_view s, size_t& i) {
  // The lead byte is consumed whatever follows, so a caller's loop moves on even over a stray
  // byte.
  auto b0 = static_cast<uint8_t>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  long cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else
    return -1;
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed: 0xC3 0x41 gives -1, and the next call
    // starts at 0x41 and returns 'A'.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  // The least code point for each count of continuation bytes, which refuses overlong forms: 0xC0
  // 0x80 decodes to 0, below 0x80, and gives -1 with both bytes consumed.
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

}  // namespace

char32_t cp437_glyph(uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  return kHigh[byte - 0x80];
}

int cp437_from_unicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // Only the upper half is searched, so the glyphs of control bytes do not convert back: 0x263A,
  // shown for byte 1, gives -1.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Stores no terminating zero; the returned end is the only mark of the length.
char* put_utf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(put_utf8(bytes, cp) - bytes));
}

char* put_glyphs(char* out, std::string_view cp437) {
  // Nearly every line of a listing is printable ASCII, which stands for
  // itself: such a text is copied whole.
  if (printable_ascii(cp437)) return std::copy(cp437.begin(), cp437.end(), out);
  for (char c : cp437) out = put_utf8(out, cp437_glyph(static_cast<uint8_t>(c)));
  return out;
}

void append_glyphs(std::string& out, std::string_view cp437) {
  const size_t at = out.size();
  // Grown to the worst case first, then cut to what was written. The resize may move the buffer,
  // so `cp437` must not be a view into `out`.
  out.resize(at + 3 * cp437.size());
  out.resize(static_cast<size_t>(put_glyphs(out.data() + at, cp437) - out.data()));
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;
    else
      append_utf8(out, kHigh[b - 0x80]);
  }
  return out;
}

std::string cp437_text_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  // The page controls stay controls; the runs between them are glyphs.
  while (!bytes.empty()) {
    // With no control left, find_first_of gives npos and the minimum makes the run the whole rest;
    // the same limit below keeps the last step from passing the end.
    const size_t run = std::min(bytes.find_first_of("\r\n\f\t"), bytes.size());
    append_glyphs(out, bytes.substr(0, run));
    if (run < bytes.size()) out += bytes[run];
    bytes.remove_prefix(std::min(run + 1, bytes.size()));
  }
  return out;
}

std::string utf8_to_cp437(std::string_view utf8, char missing, bool* lossy) {
  std::string out;
  out.reserve(utf8.size());
  bool lost = false;
  size_t i = 0;
  while (i < utf8.size()) {
    long cp = decode_utf8(utf8, i);
    // For 0xC3 0xA9 the decoder gives 0xE9, found at kHigh[2], so the byte is 0x82.
    int b = cp < 0 ? -1 : cp437_from_unicode(static_cast<char32_t>(cp));
    if (b < 0) {
      out += missing;
      lost = true;
    } else
      out += static_cast<char>(b);
  }
  // Written on success too, so the caller need not clear it first.
  if (lossy) *lossy = lost;
  return out;
}

}  // namespace dv::platform
