// The PostScript writer.
#include "report/postscript.h"

#include <algorithm>
#include <string>

namespace dv {

namespace {

// The page procedure turns the page when the current line is above its top
// (alternating the column offsets); n shows a line and moves down, r shows
// it and returns to the line's start, L only shows it.
constexpr std::string_view kProcedures =
    "/p\n"
    "{\t/y currentpoint exch pop def y pgtop lt\n"
    " {0.0 coffset sub 0 translate\n"
    " /temp coffset def\n"
    " /coffset noffset def\n"
    " /noffset temp def\n"
    " coffset 0 translate\n"
    " copypage erasepage newpath 0 pgtop moveto} if\n"
    "} def\n"
    "/n\n"
    "{ spacing 0 3 -1 roll ashow\n"
    " 0 linepitch rmoveto\n"
    " /y currentpoint exch pop def\n"
    " y 0 lt\n"
    " { p }\n"
    " { 0 y moveto } ifelse\n"
    "} def\n"
    "/r\n"
    "{ spacing 0 3 -1 roll ashow\n"
    " /y currentpoint exch pop def\n"
    " 0 y moveto\n"
    "} def\n"
    "/L { spacing 0 3 -1 roll ashow } def\n";

// ps_prologue writes this with a minus sign: font size 10 and spacing 2 give a linepitch of -12,
// so rmoveto goes down.
int line_pitch(const Settings& set) { return set.ps_font_size + set.ps_spacing; }

}  // namespace

void ps_prologue(Context& ctx, OutputTarget& out) {
  const Settings& set = ctx.set;
  std::string text = "\x04\n";
  text += kProcedures;
  text += "/Courier findfont " + std::to_string(set.ps_font_size) + " scalefont setfont\n";
  text += "/linepitch -" + std::to_string(line_pitch(set)) + " def\n";
  text += "/spacing 0 def\n/coffset 4 def\n/noffset 4 def\n";
  if (set.ps_landscape) text += "90 rotate\n";
  // The rotation has to come before this, as pathbbox answers in the coordinates then in force.
  // The first baseline lies one pitch below the top: edges at 12 and 780 with a pitch of 12 give a
  // pgtop of 780 - 12 - 12 = 756.
  text +=
      "clippath pathbbox\n/pgtop exch def\npop /y exch def y translate\n"
      "/pgtop pgtop y sub linepitch add def\ncoffset 0 translate\nnewpath 0 pgtop moveto\n(";
  out.write(text);
}

void ps_char(Context& ctx, OutputTarget& out, unsigned char c) {
  switch (c) {
    case '\n':
      out.write(") n\n(");
      return;
    case '\f':
      out.write(") n p\n(");
      return;
    case 0x01:
      out.write(") n\n(");
      // Without the max, a negative sum would become a huge size_t. The blanks open the new
      // string.
      out.write(
          std::string(static_cast<size_t>(std::max(0, out.wrap_indent + out.left_margin)), ' '));
      return;
    case '(':
    case ')':
    case '\\': {
      const char escaped[2] = {'\\', static_cast<char>(c)};
      out.write(std::string_view(escaped, 2));
      return;
    }
    default:
      break;
  }
  (void)ctx;
  const char shown = c >= 32 && c <= 127 ? static_cast<char>(c) : '?';
  out.write(std::string_view(&shown, 1));
}

void ps_text(Context& ctx, OutputTarget& out, std::string_view text) {
  for (char c : text) ps_char(ctx, out, static_cast<unsigned char>(c));
}

void ps_trailer(Context&, OutputTarget& out) {
  // On an untouched page the point is x 0, y pgtop, so y minus x equals pgtop and p is not called;
  // moving right or down makes the difference smaller.
  out.write(") L currentpoint exch sub pgtop lt {p} if\n\x04");
}

void ps_raw_block(Context& ctx, OutputTarget& out, std::string_view bytes) {
  if (out.screen) return;
  if (!out.postscript) {
    out.write_raw(bytes);
    return;
  }
  // L shows the pending text without moving down. grestore brings the point back, and the blank in
  // the reopened string steps over the piece's character cell.
  out.write(") L\ngsave " + std::to_string(line_pitch(ctx.set)) + " \n");
  ps_text(ctx, out, bytes);
  out.write(" stroke grestore\n( ");
}

void ps_page_advance(Context&, OutputTarget& out, std::string_view bytes) {
  if (out.screen) return;
  if (!out.postscript) {
    out.write_raw(bytes);
    return;
  }
  // The bytes run as program text here, so the string is closed before them and opened again
  // after; write_raw bypasses the escaping in ps_char.
  out.write(") L\n");
  out.write_raw(bytes);
  out.write("\n(");
}

}  // namespace dv
