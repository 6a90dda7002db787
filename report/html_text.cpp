// Catalogue text for the pages: code page 437 to UTF-8, escaped for HTML
// or for a script string; folded for the search keys; dates and times.
// Each byte's form is looked up in a table made once.
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/cp437.h"
#include "report/html.h"

namespace dv {
namespace {

struct Form {
  char text[8];
  uint8_t size;  // 0: the byte itself
};

using FormTable = std::array<Form, 256>;

FormTable make_forms(bool script) {
  FormTable t{};
  for (int b = 0; b < 256; ++b) {
    Form& f = t[static_cast<size_t>(b)];
    std::string s;
    if (!script && b == '&')
      s = "&amp;";
    else if (!script && b == '<')
      s = "&lt;";
    else if (!script && b == '>')
      s = "&gt;";
    else if (!script && b == '"')
      s = "&quot;";
    else if (!script && b == '\'')
      s = "&#39;";
    else if (script && (b == '"' || b == '\\'))
      s = std::string("\\") + static_cast<char>(b);
    else if (script && b == '<')
      s = "\\u003c";  // never the end of a script element
    else if (b < 0x20 || b >= 0x7F) {
      const char32_t cp = platform::cp437_glyph(static_cast<uint8_t>(b));
      if (cp < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, script ? "\\u%04x" : "&#%u;", static_cast<unsigned>(cp));
        s = u;
      } else {
        platform::append_utf8(s, cp);
      }
    }
    std::memcpy(f.text, s.data(), s.size());
    f.size = static_cast<uint8_t>(s.size());
  }
  return t;
}

const FormTable& html_forms() {
  static const FormTable t = make_forms(false);
  return t;
}
const FormTable& js_forms() {
  static const FormTable t = make_forms(true);
  return t;
}

// Byte by byte: one that stands for itself is copied, any other is
// replaced by its form. Writes at most kFormMax bytes a byte of text.
char* put_with(char* o, std::string_view text, const FormTable& t) {
  for (char c : text) {
    const Form& f = t[static_cast<unsigned char>(c)];
    if (f.size == 0) {
      *o++ = c;
      continue;
    }
    std::memcpy(o, f.text, sizeof f.text);  // whole, the size counts
    o += f.size;
  }
  return o;
}

// The text at the end of `out`, through a pointer into room made first.
template <typename Put>
void append_put(std::string& out, size_t most, Put put) {
  const size_t at = out.size();
  out.resize(at + most + 8);
  char* const start = out.data();
  out.resize(static_cast<size_t>(put(start + at) - start));
}

}  // namespace

char* put_html(char* o, std::string_view cp437) { return put_with(o, cp437, html_forms()); }
char* put_js(char* o, std::string_view cp437) { return put_with(o, cp437, js_forms()); }

void append_html(std::string& out, std::string_view cp437) {
  append_put(out, cp437.size() * kFormMax, [&](char* o) { return put_html(o, cp437); });
}
void append_js(std::string& out, std::string_view cp437) {
  append_put(out, cp437.size() * kFormMax, [&](char* o) { return put_js(o, cp437); });
}

const std::array<char16_t, 256>& folded_units() {
  static const std::array<char16_t, 256> t = [] {
    std::array<char16_t, 256> a{};
    for (int b = 0; b < 256; ++b) {
      char32_t cp = platform::cp437_glyph(static_cast<uint8_t>(b));
      if (cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
      a[static_cast<size_t>(b)] = static_cast<char16_t>(cp);  // every glyph lies in the first plane
    }
    return a;
  }();
  return t;
}

void append_folded(std::u16string& out, std::string_view cp437) {
  const std::array<char16_t, 256>& t = folded_units();
  for (char ch : cp437) out += t[static_cast<unsigned char>(ch)];
}

std::string_view shown_disk_name(const DiskEntry& d) {
  std::string_view n(d.name, text_length(d.name, 11));
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

char* put_number(char* o, uint64_t v) {
  char buf[24];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  const size_t n = static_cast<size_t>(buf + sizeof buf - p);
  std::memcpy(o, p, n);
  return o + n;
}

void append_number(std::string& out, uint64_t v) {
  append_put(out, 20, [&](char* o) { return put_number(o, v); });
}

namespace {

inline char* two(char* o, unsigned v) {
  o[0] = static_cast<char>('0' + v / 10 % 10);
  o[1] = static_cast<char>('0' + v % 10);
  return o + 2;
}

}  // namespace

char* put_iso_date(char* o, uint16_t date) {
  const unsigned year = 1980u + (date >> 9);
  o = two(o, year / 100);
  o = two(o, year % 100);
  *o++ = '-';
  o = two(o, (date >> 5) & 15u);
  *o++ = '-';
  return two(o, date & 31u);
}

char* put_iso_time(char* o, uint16_t time) {
  o = two(o, time >> 11);
  *o++ = ':';
  return two(o, (time >> 5) & 63u);
}

void append_iso_date(std::string& out, uint16_t date) {
  append_put(out, 10, [&](char* o) { return put_iso_date(o, date); });
}
void append_iso_time(std::string& out, uint16_t time) {
  append_put(out, 5, [&](char* o) { return put_iso_time(o, time); });
}

}  // namespace dv
