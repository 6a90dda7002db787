// Catalogue text for the pages: code page 437 to UTF-8, escaped for HTML
// or for a script string; folded for the search keys; dates and times.
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "report/html.h"

namespace dv {

void append_html(std::string& out, std::string_view cp437) {
  for (char ch : cp437) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (b >= 0x20 && b < 0x7F) out += ch;
        else platform::append_utf8(out, platform::cp437_glyph(b));
    }
  }
}

void append_js(std::string& out, std::string_view cp437) {
  for (char ch : cp437) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      // Never the end of a script element, whatever the text.
      case '<': out += "\\u003c"; break;
      default:
        if (b >= 0x20 && b < 0x7F) {
          out += ch;
        } else {
          const char32_t cp = platform::cp437_glyph(b);
          if (cp < 0x20) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(cp));
            out += u;
          } else {
            platform::append_utf8(out, cp);
          }
        }
    }
  }
}

void append_folded(std::u16string& out, std::string_view cp437) {
  for (char ch : cp437) {
    char32_t cp = platform::cp437_glyph(static_cast<unsigned char>(ch));
    if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
    out += static_cast<char16_t>(cp);  // every glyph lies in the first plane
  }
}

// FNV-1a over the three code units; the page's script has the same.
uint32_t gram_file(const char16_t* p) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < 3; ++i) {
    h ^= static_cast<uint32_t>(p[i]);
    h *= 16777619u;
  }
  return h % kGramFiles;
}

std::string_view shown_disk_name(const DiskEntry& d) {
  std::string_view n(d.name, strnlen(d.name, 11));
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

namespace {

void two(std::string& out, unsigned v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

void append_iso_date(std::string& out, uint16_t date) {
  const unsigned year = 1980u + (date >> 9);
  two(out, year / 100);
  two(out, year % 100);
  out += '-';
  two(out, (date >> 5) & 15u);
  out += '-';
  two(out, date & 31u);
}

void append_iso_time(std::string& out, uint16_t time) {
  two(out, time >> 11);
  out += ':';
  two(out, (time >> 5) & 63u);
}

}  // namespace dv
