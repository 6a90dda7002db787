// Picture readers (GIF, PCX, BMP, TIFF; and PNG, JPEG and WebP in the
// extended edition): the header of the first image gives width, height and
// colours, stored with a grey remark as the picture's category. They add no
// entries.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "extract/reader_io.h"
#include "extract/readers.h"

namespace dv {
namespace {

// 2 to the power `bits` in 16 bits: 16 or more bits give 0.
unsigned pic_colours16(unsigned bits) { return bits < 16 ? 1u << bits : 0; }

// Entries are packed RGB triples, 3 bytes each, and the first one whose three bytes differ settles
// the answer.
bool pic_grey(const uint8_t* rgb, size_t count) {
  for (size_t i = 0; i < count; ++i, rgb += 3)
    if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) return false;
  return true;
}

// The description becomes the category of the picture's own entry.
void pic_store(ReaderCall& call, const std::string& text) {
  // call.archive is the index of the file being read, which extract_contents sets to the last
  // entry of the catalogue. The result of memory_low goes unused because no members follow that
  // would have to be stopped; the call is there for its message.
  call.ctx.cat.files[call.archive].category = text;
  memory_low(call);
}

// The format may use fewer than three %ld, and the spare arguments are then ignored, so callers
// pass 0 for them. Three longs of 20 characters, two "x" and the end byte need 63 bytes, which
// fits the buffer.
std::string pic_text(const char* format, long a, long b, long c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// A GIF colour table of 2^((flags & 7) + 1) entries: its size and whether
// every entry is a grey.
bool gif_read_table(platform::DosFile& f, uint8_t flags, unsigned& colours, bool& grey) {
  // The low three bits give 2 to 256 entries: flags 0x87 give 2^(7+1) = 256, or 768 bytes, exactly
  // the size of the table.
  const size_t n = size_t{1} << ((flags & 7) + 1);
  uint8_t table[256 * 3];
  if (!read_exact(f, table, n * 3)) return false;
  colours = static_cast<unsigned>(n);
  grey = pic_grey(table, n);
  return true;
}

ReadResult gif_read(ReaderCall& call, platform::DosFile& f) {
  constexpr size_t kHeader = 13, kScreenFlags = 10, kDescriptor = 9, kWidth = 4, kHeight = 6,
                   kImageFlags = 8;
  constexpr uint8_t kHasTable = 0x80, kExtension = 0x21, kImage = 0x2C;
  uint8_t h[kHeader];
  if (!read_exact(f, h, kHeader) || h[0] != 'G' || h[1] != 'I' || h[2] != 'F')
    return ReadResult::kBroken;
  unsigned colours = 0;
  bool grey = false;
  // The screen's table must be read even when the image has its own, because it lies between the
  // header and the first block.
  if ((h[kScreenFlags] & kHasTable) && !gif_read_table(f, h[kScreenFlags], colours, grey))
    return ReadResult::kBroken;
  int c = f.getc();
  // Extensions before the image are passed over: a label byte, then sub-blocks that each begin
  // with their size, up to a size of 0. The end of the file gives a negative size, which has to be
  // caught here or the loop would not stop.
  while (c == kExtension) {
    if (f.getc() < 0) return ReadResult::kBroken;  // the label
    for (int size = f.getc(); size != 0; size = f.getc()) {
      if (size < 0 || !skip(f, size)) return ReadResult::kBroken;
    }
    c = f.getc();
  }
  uint8_t d[kDescriptor];
  if (c != kImage || !read_exact(f, d, kDescriptor)) return ReadResult::kBroken;
  // An image's own table replaces both the colour count and the grey result of the screen's table.
  // With neither table the count stays 0.
  if ((d[kImageFlags] & kHasTable) && !gif_read_table(f, d[kImageFlags], colours, grey))
    return ReadResult::kBroken;
  pic_store(call, pic_text("%ldx%ldx%ld", le16(d + kWidth), le16(d + kHeight), colours) +
                      (grey ? ", monochrome" : ""));
  return ReadResult::kDone;
}

ReadResult pcx_read(ReaderCall& call, platform::DosFile& f) {
  constexpr size_t kHeader = 128, kBits = 3, kXmin = 4, kYmin = 6, kXmax = 8, kYmax = 10,
                   kPalette = 16, kPlanes = 65, kPaletteInfo = 68;
  uint8_t h[kHeader];
  if (!read_exact(f, h, kHeader) || h[0] != 0x0A) return ReadResult::kBroken;
  auto s16 = [&h](size_t at) { return static_cast<int16_t>(le16(h + at)); };
  // The corners are inclusive, hence the + 1: 0 to 639 is 640 wide.
  const long width = s16(kXmax) - s16(kXmin) + 1, height = s16(kYmax) - s16(kYmin) + 1;
  // The colour bits are spread over planes, so 1 bit in 4 planes makes 4 bits, or 16 colours. A
  // plane count of 0 is taken as 1.
  const unsigned bits = h[kBits] * (h[kPlanes] != 0 ? h[kPlanes] : 1);
  const unsigned colours = pic_colours16(bits);
  std::string text = pic_text("%ldx%ldx%ld", width, height, colours);
  // The header's palette has room for 16 entries (bytes 16 to 63), so the comparison stops there
  // even for 256 colours.
  if (le16(h + kPaletteInfo) == 2)
    text += ", grayscale";
  else if (pic_grey(h + kPalette, std::min(colours, 16u)))
    text += ", monochrome";
  pic_store(call, text);
  return ReadResult::kDone;
}

ReadResult bmp_read(ReaderCall& call, platform::DosFile& f) {
  constexpr size_t kHeader = 54, kInfoSize = 14, kWidth = 18, kWinHeight = 22, kWinBits = 28,
                   kOs2Height = 20, kOs2Bits = 24;
  uint8_t h[kHeader] = {};
  size_t got = 0;
  // A short file may end before 54 bytes, so a partial read is accepted as long as it reaches the
  // end of the info size, at 18 bytes. The size then decides how much more is needed.
  if (read_at_most(f, h, kHeader, got) != 0 || got < kInfoSize + 4 || h[0] != 'B' || h[1] != 'M')
    return ReadResult::kBroken;
  const uint32_t info = le32(h + kInfoSize);
  // The 12-byte OS/2 header has 16-bit width and height and its bit count at 24; the longer ones
  // have 32-bit fields and the bit count at 28. Reading that byte takes at least 25 or 29 bytes.
  const bool windows = info >= 16;
  if (info < 12 || got < (windows ? kWinBits : kOs2Bits) + 1) return ReadResult::kBroken;
  // The low 16 bits of the width are at the same offset in both layouts, and the height below is
  // cut to 16 bits as well. It is held in 64 bits so that negating the lowest 32-bit value cannot
  // overflow.
  const long width = le16(h + kWidth);
  // A top-down bitmap stores its height negated.
  int64_t tall = static_cast<int32_t>(le32(h + kWinHeight));
  const long height =
      windows ? static_cast<long>((tall < 0 ? -tall : tall) & 0xFFFF) : le16(h + kOs2Height);
  const unsigned bits = h[windows ? kWinBits : kOs2Bits];
  // 24 bits give 16777216. A shift by 32 or more is undefined for a 32-bit value, so those depths
  // give 0.
  const long colours = bits < 32 ? static_cast<long>(uint32_t{1} << bits) : 0;
  pic_store(call, pic_text("%ldx%ldx%ld", width, height, colours));
  return ReadResult::kDone;
}

ReadResult tif_read(ReaderCall& call, platform::DosFile& f) {
  constexpr size_t kEntry = 12;
  constexpr uint16_t kWidth = 256, kHeight = 257, kBitsPerSample = 258, kPhotometric = 262,
                     kSamples = 277, kGreyUnit = 290, kGreyCurve = 291;
  uint8_t h[8];
  if (!read_exact(f, h, 8)) return ReadResult::kBroken;
  const bool intel = h[0] == 'I' && h[1] == 'I';
  if (!intel && !(h[0] == 'M' && h[1] == 'M')) return ReadResult::kBroken;
  // From here on, numbers in the file must go through these two, which follow the byte order named
  // in its first two bytes.
  auto u16 = [intel](const uint8_t* p) { return intel ? le16(p) : be16(p); };
  auto u32 = [intel](const uint8_t* p) { return intel ? le32(p) : be32(p); };
  if (u16(h + 2) != 42) return ReadResult::kBroken;
  uint8_t n[2];
  if (!seek_to(f, u32(h + 4)) || !read_exact(f, n, 2)) return ReadResult::kBroken;
  unsigned width = 0, height = 0, bits = 0, samples = 0;
  // Set by the photometric tag or by either grey response tag; a later entry does not clear it.
  bool grey = false;
  for (unsigned i = u16(n); i > 0; --i) {
    uint8_t e[kEntry];
    if (!read_exact(f, e, kEntry)) return ReadResult::kBroken;
    const uint16_t tag = u16(e), type = u16(e + 2);
    uint32_t value = 0;
    // The value is taken from the entry itself when its count is at most 1; otherwise it stays 0.
    // A 16-bit value fills the first two bytes of the field in either byte order: a big-endian 640
    // is 02 80 00 00, which read as 32 bits would be 41943040.
    if (u32(e + 4) <= 1) {
      if (type == 1)
        value = static_cast<uint32_t>(static_cast<int8_t>(e[8]));
      else if (type == 3)
        value = u16(e + 8);
      else if (type == 4)
        value = u32(e + 8);
    }
    // Only the low 16 bits are kept, so 70000 becomes 4464.
    value &= 0xFFFF;
    if (tag == kWidth)
      width = value;
    else if (tag == kHeight)
      height = value;
    else if (tag == kBitsPerSample)
      bits = value;
    else if (tag == kSamples)
      samples = value;
    else if (tag == kPhotometric)
      grey = grey || value <= 1;
    else if (tag == kGreyUnit || tag == kGreyCurve)
      grey = true;
  }
  const unsigned long depth = static_cast<unsigned long>(bits) * samples;
  std::string text = pic_text("%ldx%ld", width, height, 0);
  // Depths of 16 and more give 0 colours and leave that part out of the text: 8 bits with 1 sample
  // add "x256", 8 bits with 3 samples add nothing.
  const unsigned colours =
      depth > 0 ? pic_colours16(static_cast<unsigned>(std::min(depth, 16ul))) : 0;
  if (colours > 0) text += pic_text("x%ld", colours, 0, 0);
  if (grey) text += ", monochrome";
  pic_store(call, text);
  return ReadResult::kDone;
}

// Today's pictures in the form of the BMP reader: "WxHxC", with C = 2 to the
// power of the colour bits (alpha not counted), in 64 bits.
std::string pic_wide_text(uint64_t width, uint64_t height, unsigned bits) {
  // A 16-bit RGB PNG has 48 colour bits, or 281474976710656 colours, hence the 64-bit type. From
  // 64 bits on the shift would be undefined, so the count is 0.
  const unsigned long long colours = bits < 64 ? 1ull << bits : 0;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%llux%llux%llu", static_cast<unsigned long long>(width),
                static_cast<unsigned long long>(height), colours);
  return buf;
}

ReadResult png_read(ReaderCall& call, platform::DosFile& f) {
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr size_t kHeader = 29, kType = 12, kWidth = 16, kHeight = 20, kDepth = 24,
                   kColourType = 25;
  uint8_t h[kHeader];
  if (!read_exact(f, h, kHeader) || std::memcmp(h, kSignature, 8) != 0 ||
      std::memcmp(h + kType, "IHDR", 4) != 0)
    return ReadResult::kBroken;
  const unsigned depth = h[kDepth];
  // Samples of colour per pixel by colour type: grey, -, RGB, palette index,
  // grey + alpha, -, RGB + alpha.
  constexpr int kColourSamples[7] = {1, 0, 3, 1, 1, 0, 3};
  // The colour type must be checked against 6 first, since it then indexes the table. The entries
  // of 0 mark types that do not exist.
  if (h[kColourType] > 6 || kColourSamples[h[kColourType]] == 0 || depth == 0 || depth > 16)
    return ReadResult::kBroken;
  pic_store(call, pic_wide_text(be32(h + kWidth), be32(h + kHeight),
                                depth * kColourSamples[h[kColourType]]));
  return ReadResult::kDone;
}

// The frame header of the first SOF marker (baseline, progressive,
// lossless, arithmetic: C0..CF but C4 DHT, C8 JPG and CC DAC).
ReadResult jpeg_read(ReaderCall& call, platform::DosFile& f) {
  if (f.getc() != 0xFF || f.getc() != 0xD8) return ReadResult::kBroken;
  for (;;) {
    // Segments are walked by their lengths, so each pass must start exactly on a marker; anything
    // else means the chain is broken.
    if (f.getc() != 0xFF) return ReadResult::kBroken;
    int m = f.getc();
    while (m == 0xFF) m = f.getc();  // fill bytes
    if (m < 0) return ReadResult::kBroken;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;     // markers without a length
    if (m == 0xD9 || m == 0xDA) return ReadResult::kBroken;  // the end or a scan before any frame
    uint8_t len[2];
    // The length counts its own two bytes, so less than 2 is impossible and length - 2 bytes
    // remain to be skipped.
    if (!read_exact(f, len, 2) || be16(len) < 2) return ReadResult::kBroken;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (!frame) {
      if (!skip(f, be16(len) - 2)) return ReadResult::kBroken;
      continue;
    }
    uint8_t sof[6];  // precision, height, width, components
    // The six bytes plus the length field make 8. The height is stored before the width, and 8
    // bits in 3 components give 24 colour bits.
    if (be16(len) < 8 || !read_exact(f, sof, 6)) return ReadResult::kBroken;
    pic_store(call, pic_wide_text(be16(sof + 3), be16(sof + 1), unsigned{sof[0]} * sof[5]));
    return ReadResult::kDone;
  }
}

// The first chunk of a WebP file: lossy (VP8), lossless (VP8L) or extended
// (VP8X, the canvas). Always true colour.
ReadResult webp_read(ReaderCall& call, platform::DosFile& f) {
  constexpr unsigned kTrueColour = 24;
  // The 12-byte RIFF header plus the first chunk's type and size, so the next read starts at the
  // chunk's data.
  uint8_t h[20];
  if (!read_exact(f, h, 20) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WEBP", 4) != 0)
    return ReadResult::kBroken;
  uint8_t d[10];
  if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
    if (!read_exact(f, d, 10) || d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A)
      return ReadResult::kBroken;
    // Each size is 14 bits wide; the top two bits hold a scaling hint and are masked off.
    pic_store(call, pic_wide_text(le16(d + 6) & 0x3FFF, le16(d + 8) & 0x3FFF, kTrueColour));
  } else if (std::memcmp(h + 12, "VP8L", 4) == 0) {
    if (!read_exact(f, d, 5) || d[0] != 0x2F) return ReadResult::kBroken;
    // Width and height are packed from the lowest bit up, 14 bits each and one less than the real
    // size: 640x480 is stored as 639 and 479.
    const uint32_t bits = le32(d + 1);
    pic_store(call, pic_wide_text((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, kTrueColour));
  } else if (std::memcmp(h + 12, "VP8X", 4) == 0) {
    if (!read_exact(f, d, 10)) return ReadResult::kBroken;
    auto le24 = [](const uint8_t* p) {
      return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16;
    };
    // The canvas sizes follow a flag byte and three reserved bytes, as 24-bit numbers that are
    // also one less than the real size.
    pic_store(call, pic_wide_text(le24(d + 4) + 1, le24(d + 7) + 1, kTrueColour));
  } else {
    return ReadResult::kBroken;
  }
  return ReadResult::kDone;
}

}  // namespace

// The function handed to read_archive takes just the open file, so the lambda brings the call
// along, which the reader needs to store its text.
int pngadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a PNG image\n",
                      [&](platform::DosFile& f) { return png_read(call, f); });
}

int jpegadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a JPEG image\n",
                      [&](platform::DosFile& f) { return jpeg_read(call, f); });
}

int webpadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a WebP image\n",
                      [&](platform::DosFile& f) { return webp_read(call, f); });
}

// This and the three readers below are rows of the standard table; the three above belong to the
// extended one.
int gifadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a GIF image\n",
                      [&](platform::DosFile& f) { return gif_read(call, f); });
}

int pcxadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a PCX image\n",
                      [&](platform::DosFile& f) { return pcx_read(call, f); });
}

int bmpadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a WIN-3 or OS/2 BMP image\n",
                      [&](platform::DosFile& f) { return bmp_read(call, f); });
}

int tifadd(ReaderCall& call) {
  return read_archive(call, " is corrupted or not a TIF image\n",
                      [&](platform::DosFile& f) { return tif_read(call, f); });
}

}  // namespace dv
