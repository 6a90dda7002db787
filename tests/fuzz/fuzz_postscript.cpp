// Fuzz target: arbitrary report text through the PostScript writer. The
// program must stay well formed: inside a string only printable characters
// and escaped brackets, between strings only the line procedures.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report/postscript.h"
#include "tests/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dv::test::Harness* h = new dv::test::Harness;
  dv::Context& ctx = *h->ctx;
  dv::OutputTarget out;
  out.destination = 'P';
  out.postscript = true;
  out.wrap_indent = size ? data[0] % 8 : 0;
  ctx.set.ps_font_size = 10, ctx.set.ps_spacing = 2;
  dv::ps_text(ctx, out, std::string_view(reinterpret_cast<const char*>(data), size));
  dv::ps_trailer(ctx, out);
  const std::string& ps = out.printed;
  bool in_string = true;
  std::string between;
  for (size_t i = 0; i < ps.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ps[i]);
    if (in_string) {
      if (c == '\\') {
        if (++i == ps.size() || (ps[i] != '(' && ps[i] != ')' && ps[i] != '\\')) std::abort();
      } else if (c == ')') {
        in_string = false;
        between.clear();
      } else if (c == '(' || c < 32 || c > 127) {
        std::abort();
      }
    } else if (c == '(') {
      if (between != " n\r\n" && between != " n p\r\n") std::abort();
      in_string = true;
    } else {
      between += static_cast<char>(c);
    }
  }
  if (in_string || between != " L currentpoint exch sub pgtop lt {p} if\r\n\x04") std::abort();
  return 0;
}
