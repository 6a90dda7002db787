// Code page 437 <-> Unicode. The programs keep text as code page 437 bytes;
// only the terminal and host file names see UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dv::platform {

// The Unicode code point shown for a code page 437 byte (control bytes get
// their glyphs, so a video cell always draws something).
char32_t cp437_glyph(uint8_t byte);

// The code page 437 byte for a code point, or -1 when the code page lacks it.
// Code points below 0x80 map to themselves.
int cp437_from_unicode(char32_t cp);

// UTF-8 text of code page 437 bytes; bytes below 0x80 pass unchanged.
std::string cp437_to_utf8(std::string_view bytes);

// UTF-8 of a code page 437 text for a text printer: CR, LF, FF and TAB stay
// controls that lay out the page; every other byte is the character the
// code page shows for it, control bytes included.
std::string cp437_text_to_utf8(std::string_view bytes);

// Code page 437 bytes of UTF-8 text. A code point outside the code page, or
// a byte that is not valid UTF-8, becomes `missing`; `lossy` tells if any did.
std::string utf8_to_cp437(std::string_view utf8, char missing, bool* lossy = nullptr);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t cp);
// The same stored at `out` (4 bytes at most); returns the end.
char* put_utf8(char* out, char32_t cp);

// Code page 437 text for a terminal or a pipe: every byte as the UTF-8 of
// the glyph the screen shows for it, control bytes included, so that no
// text can reach a terminal as a control sequence. put_glyphs stores it at
// `out` (room for 3 bytes a byte) and returns the end.
char* put_glyphs(char* out, std::string_view cp437);
void append_glyphs(std::string& out, std::string_view cp437);

}  // namespace dv::platform
