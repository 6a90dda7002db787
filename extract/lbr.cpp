// LBR reader (CP/M libraries): the directory at the start of the file, 32
// bytes an entry, its first entry describing the directory itself. Dates
// are CP/M day numbers, or text in the "********DIR" variant.
#include <cstdio>
#include <cstring>

#include "console/screen.h"
#include "extract/reader_io.h"
#include "extract/readers.h"
#include "platform/dos.h"

namespace dv {
namespace {

constexpr size_t kEntry = 32, kPerSector = 4, kSector = 128;
constexpr size_t kStatus = 0, kName = 1, kExt = 9, kIndex = 12, kLength = 14, kDay = 18, kTime = 22,
                 kPad = 26, kText = 16, kTextLen = 16;
constexpr uint8_t kActive = 0, kFree = 0xFF;
constexpr uint16_t kFirstDay1980 = 731;  // 1 January 1980; earlier days give it too

// A CP/M day number (day 1 = 1 January 1978) as a packed DOS date.
uint16_t lbr_dos_date(uint16_t day) {
  if (day <= kFirstDay1980) return platform::pack_dos_date(1980, 1, 1);
  int left = day - kFirstDay1980;  // days after 1 January 1980
  int year = 1980;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  while (left >= (leap(year) ? 366 : 365)) left -= leap(year++) ? 366 : 365;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (left >= kDays[month] + (month == 1 && leap(year)))
    left -= kDays[month] + (month == 1 && leap(year)), ++month;
  return platform::pack_dos_date(year, month + 1, left + 1);
}

// The text variant: "MM/DD/YYHH:MM:SS" from offset 16. Two-digit years
// from 80 are 19xx, the others 20xx.
void lbr_text_date(const uint8_t* e, uint16_t& date, uint16_t& time) {
  char text[kTextLen + 1];
  std::memcpy(text, e + kText, kTextLen);
  text[kTextLen] = 0;
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
  date = time = 0;
  if (std::sscanf(text, "%d/%d/%2d%d:%d:%2d", &mo, &d, &y, &h, &mi, &s) != 6) return;
  const int field = y >= 80 ? y - 80 : y + 20;
  date = static_cast<uint16_t>(field * 512 + mo * 32 + (d & 31));
  time = static_cast<uint16_t>(h * 2048 + mi * 32 + s / 2);
}

std::string_view lbr_field(const uint8_t* e, size_t at, size_t width) {
  std::string_view v(reinterpret_cast<const char*>(e + at), width);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

void lbr_say(ReaderCall& call, std::string_view before, std::string_view after) {
  scr_end_line(call.ctx.con);
  scr_say(call.ctx.con, call.ctx.con.scr.dos_prompts, {before, call.path(), after});
}

void lbr_read(ReaderCall& call, platform::DosFile& f) {
  uint8_t e[kEntry];
  const bool read = read_exact(f, e, kEntry);
  const std::string_view dir_name(reinterpret_cast<const char*>(e + kName), 11);
  const bool text_dates = read && dir_name == "********DIR";
  if (!read || e[kStatus] != kActive || le16(e + kIndex) != 0 || le16(e + kLength) == 0 ||
      (dir_name != "           " && !text_dates)) {
    lbr_say(call, "", " is not a valid Novosielski .LBR file\n");
    return;
  }
  const uint32_t entries = uint32_t{le16(e + kLength)} * kPerSector;
  for (uint32_t i = 1; i < entries; ++i) {
    if (!read_exact(f, e, kEntry)) {
      lbr_say(call, "Error reading ", "\n");
      return;
    }
    if (e[kStatus] == kFree) return;
    if (e[kStatus] != kActive) continue;
    uint16_t date = 0, time = 0;
    if (text_dates) {
      lbr_text_date(e, date, time);
    } else {
      date = lbr_dos_date(le16(e + kDay));
      time = le16(e + kTime);
    }
    // The text dates cover the pad count; a pad count larger than the
    // member (a lying entry) leaves size 0.
    const uint32_t bytes = uint32_t{le16(e + kLength)} * kSector;
    const uint32_t pad = text_dates ? 0 : e[kPad];
    const uint32_t size = bytes > pad ? bytes - pad : 0;
    std::string name(lbr_field(e, kName, 8));
    std::string_view ext = lbr_field(e, kExt, 3);
    if (!ext.empty()) name.append(".").append(ext);
    if (add_member(call, name, false, {date, time, size}) != 0) return;
  }
}

}  // namespace

int lbradd(ReaderCall& call) {
  if (confirm_extract(call.ctx, call.file_name)) return 0;
  platform::DosFile f;
  std::string path = call.path();
  if (f.open(call.ctx.os.drives, path, platform::OpenMode::kRead) != 0) {
    scr_message(call.ctx.con, "Unable to open ", kMsgNoAlert | kMsgNoWait);
    scr_message(call.ctx.con, path, kMsgAtCursor);
    return 1;
  }
  lbr_read(call, f);
  f.close();
  return 0;
}

}  // namespace dv
