// The extended edition's companion file: the settings table, the text
// layout, and loading and saving beside the configuration file.
#include "config/extended_file.h"

#include <algorithm>
#include <string>

#include "config/config_file.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/safe_save.h"

namespace dv {
namespace {

// Turns the extended settings into text and back, with one table of rows driving both directions.
// The writer walks the rows in order, while the parser looks up each line's key and stores the
// value through that row's accessor. These two work purely on bytes in memory. Loading and saving
// wrap them with the file access and the messages, and both work on ctx.set.extended under a name
// derived from ctx.prog.cnf_file_name.
constexpr std::string_view kMagic = "DVXCNX";
// Far more than the table will ever write; a bigger file is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Each instantiation is a plain function with its index fixed at compile time, so its address fits
// the `flag` pointer of a row.
template <ExtFormat F>
int* format_flag(ExtendedSettings& s) {
  return &s.formats[static_cast<size_t>(F)];
}

int* long_names(ExtendedSettings& s) { return &s.long_names; }
uint64_t* read_bound(ExtendedSettings& s) { return &s.read_bound; }

using K = ExtKind;
using P = ExtPlace;
using F = ExtFormat;

// A kFlag row needs `flag` and a kBytes row needs `bytes`: the reader and writer choose by `kind`
// and call the pointer without a null check. Keys may use only the characters is_key_char accepts,
// or a saved file would be rejected on loading.
constexpr ExtSetting kRows[] = {
    {"LONG_NAMES", K::kFlag, P::kIndexing, "Long names kept as comments", 'L', long_names, nullptr},
    {"TAR", K::kFlag, P::kArchives, "TAR", 'T', format_flag<F::kTar>, nullptr},
    {"TGZ", K::kFlag, P::kArchives, "TGZ/TAR.GZ", 'G', format_flag<F::kTgz>, nullptr},
    {"TBZ", K::kFlag, P::kArchives, "TBZ/TAR.BZ2", 'B', format_flag<F::kTbz>, nullptr},
    {"TXZ", K::kFlag, P::kArchives, "TXZ/TAR.XZ", 'Z', format_flag<F::kTxz>, nullptr},
    {"TAR_ZST", K::kFlag, P::kArchives, "TAR.ZST", 'S', format_flag<F::kTarZst>, nullptr},
    {"7Z", K::kFlag, P::kArchives, "7Z", '7', format_flag<F::k7z>, nullptr},
    {"RAR", K::kFlag, P::kArchives, "RAR", 'A', format_flag<F::kRar>, nullptr},
    {"CAB", K::kFlag, P::kArchives, "CAB", 'C', format_flag<F::kCab>, nullptr},
    {"CPIO", K::kFlag, P::kArchives, "CPIO", 'P', format_flag<F::kCpio>, nullptr},
    {"XAR", K::kFlag, P::kArchives, "XAR", 'X', format_flag<F::kXar>, nullptr},
    {"ISO", K::kFlag, P::kArchives, "ISO", 'I', format_flag<F::kIso>, nullptr},
    {"ZIP_BASED", K::kFlag, P::kArchives, "JAR APK EPUB ODT ODS DOCX XLSX", 'J',
     format_flag<F::kZipBased>, nullptr},
    {"READ_BOUND", K::kBytes, P::kArchives, "MiB read at most per archive", 'M', nullptr,
     read_bound},
    {"PNG", K::kFlag, P::kGraphics, "PNG", 'N', format_flag<F::kPng>, nullptr},
    {"JPEG", K::kFlag, P::kGraphics, "JPEG", 'J', format_flag<F::kJpeg>, nullptr},
    {"WEBP", K::kFlag, P::kGraphics, "WEBP", 'W', format_flag<F::kWebp>, nullptr},
};

bool is_key_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

const ExtSetting* row_named(std::string_view key) {
  for (const ExtSetting& r : kRows)
    if (key == r.key) return &r;
  return nullptr;
}

// A decimal byte count of at most kMaxExtBytes, digits only.
bool parse_bytes(std::string_view text, uint64_t& value) {
  // kMaxExtBytes, 1125899906842624, has 16 digits, and any 16-digit number fits in 64 bits, so the
  // sum below cannot wrap before the range check. Leading zeros count towards the 16.
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > kMaxExtBytes) return false;
  value = v;
  return true;
}

// One NAME=VALUE line into `s`; false when it is not one.
bool read_line(std::string_view line, ExtendedSettings& s) {
  const size_t eq = line.find('=');
  // The first '=' splits the line. An empty line has none and therefore counts as damage.
  if (eq == 0 || eq == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
  for (char c : key)
    if (!is_key_char(c)) return false;
  const ExtSetting* row = row_named(key);
  // The value of an unknown key is not checked, but the key itself has already passed the
  // character test: "NEW=?" is skipped, "new=Y" is damage.
  if (row == nullptr) return true;  // a later version's setting
  if (row->kind == ExtKind::kFlag) {
    if (value != "Y" && value != "N") return false;
    *row->flag(s) = value == "Y" ? 1 : 0;
    return true;
  }
  return parse_bytes(value, *row->bytes(s));
}

// Lines before the bad one have already been stored in `out`, so it is reset here to avoid a
// half-loaded mixture.
std::string damaged(ExtendedSettings& out, std::string why) {
  out = ExtendedSettings{};
  return why;
}

}  // namespace

std::span<const ExtSetting> extended_setting_rows() { return kRows; }

std::string companion_name(std::string_view cnf_name) {
  std::string name = platform::with_extension(cnf_name, ".CNX");
  // Without the second extension, a configuration file ending in .CNX would share its name with
  // its companion, and one would overwrite the other.
  if (platform::same_dos_name(name, cnf_name)) name = platform::with_extension(cnf_name, ".CX$");
  return name;
}

std::string companion_bytes(const ExtendedSettings& settings) {
  // The row accessors take a non-const reference, hence the copy.
  ExtendedSettings s = settings;
  std::string out(kMagic);
  out += '\n';
  // Any non-zero flag becomes Y and so reads back as 1. Byte counts are capped at the limit
  // parse_bytes enforces; the default bound gives "READ_BOUND=4294967296".
  for (const ExtSetting& r : kRows) {
    out += r.key;
    out += '=';
    if (r.kind == ExtKind::kFlag)
      out += *r.flag(s) ? 'Y' : 'N';
    else
      out += std::to_string(std::min(*r.bytes(s), kMaxExtBytes));
    out += '\n';
  }
  return out;
}

std::string read_companion(std::string_view bytes, ExtendedSettings& out) {
  // Starting from the defaults lets a setting with no line in the file keep its default.
  out = ExtendedSettings{};
  if (bytes.size() > kMaxFileBytes) return damaged(out, "the file is too large");
  const size_t first = bytes.find('\n');
  if (first == std::string_view::npos || bytes.substr(0, first) != kMagic)
    return damaged(out, "it does not begin with the line " + std::string(kMagic));
  int line_no = 1;
  for (size_t at = first + 1; at < bytes.size();) {
    ++line_no;
    const size_t end = bytes.find('\n', at);
    // A missing final line feed must be rejected: "READ_BOUND=42" could be the start of a longer
    // number and would otherwise parse.
    if (end == std::string_view::npos) return damaged(out, "its last line is cut off");
    if (!read_line(bytes.substr(at, end - at), out))
      return damaged(out, "line " + std::to_string(line_no) + " is damaged");
    at = end + 1;
  }
  return "";
}

int load_companion(Context& ctx) {
  Console& con = ctx.con;
  ExtendedSettings& s = ctx.set.extended;
  const std::string name = companion_name(ctx.prog.cnf_file_name);
  platform::DosFile f;
  if (f.open(ctx.os.drives, name, platform::OpenMode::kRead) != platform::kOk) {
    s = ExtendedSettings{};  // a configuration saved by the standard edition
    return 1;
  }
  // The one extra byte lets a file over the limit show up as too large in read_companion instead
  // of being cut to a size that passes.
  std::string bytes(kMaxFileBytes + 1, '\0');
  size_t got = 0;
  const int r = f.read(bytes.data(), bytes.size(), got);
  f.close();
  // Drops the unused zero bytes, which would otherwise be parsed as a last line without an end.
  bytes.resize(got);
  std::string why = r == platform::kOk ? read_companion(bytes, s) : damaged(s, "it cannot be read");
  if (!why.empty()) {
    scr_message(con,
                "Error reading extended settings file " + name + ": " + why +
                    "\nExtended settings set to their defaults",
                0);
    return 1;
  }
  scr_say(con, con.scr.dos_prompts, {"Extended settings initialized from file ", name, "\n"});
  return 0;
}

int save_companion(Context& ctx) {
  Console& con = ctx.con;
  const std::string name = companion_name(ctx.prog.cnf_file_name);
  // The whole text is built in memory before save_whole_file is called; any non-zero result from
  // it becomes 1.
  if (save_whole_file(ctx, name, companion_bytes(ctx.set.extended), "extended settings not saved",
                      "Error writing extended settings file " + name) != 0)
    return 1;
  scr_say(con, con.scr.dos_prompts, {"\nExtended settings file ", name, " saved"});
  return 0;
}

}  // namespace dv
