// Today's archives (the tar family, 7z, RAR, CAB, CPIO, XAR, ISO) through
// libarchive. libarchive reads through an adapter over our own file layer,
// so that files on image drives and the file layer's faults reach it as
// they reach every other reader. A compressed stream is read through to be
// listed: the reader watches the user break, shows that it is busy, and
// stops at the configured bound of bytes read.
#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <ctime>
#include <memory>
#include <vector>

#include "console/paging.h"
#include "console/screen.h"
#include "extract/reader_io.h"
#include "extract/readers.h"
#include "platform/cp437.h"

namespace dv {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kProgressStep = uint64_t{1} << 20;  // one dot per MiB read

// Why the adapter refused to read on.
enum class Stop { kNone, kBreak, kBound, kFault };

// The adapter: libarchive's read, skip and seek calls over one DosFile.
struct Source {
  ReaderCall& call;
  platform::DosFile& file;
  uint64_t bound;
  std::vector<uint8_t> buf = std::vector<uint8_t>(kChunk);
  uint64_t read = 0;
  uint64_t next_dot = kProgressStep;
  bool dots = false;
  Stop stop = Stop::kNone;
};

void show_progress(Source& s) {
  Console& con = s.call.ctx.con;
  if (!s.dots) {
    scr_end_line(con);
    scr_puts(con, "Reading " + s.call.file_name + " ");
    s.dots = true;
  }
  scr_putc(con, '.');
  scr_show(con);
}

la_ssize_t source_read(struct archive* a, void* data, const void** out) {
  Source& s = *static_cast<Source*>(data);
  if (user_break_requested(s.call.ctx.con)) {
    s.stop = Stop::kBreak;
    archive_set_error(a, EIO, "user break");
    return -1;
  }
  if (s.bound != 0 && s.read >= s.bound) {
    s.stop = Stop::kBound;
    archive_set_error(a, EIO, "read bound");
    return -1;
  }
  size_t got = 0;
  if (s.file.read(s.buf.data(), s.buf.size(), got) != platform::kOk) {
    s.stop = Stop::kFault;
    archive_set_error(a, EIO, "read fault");
    return -1;
  }
  s.read += got;
  while (s.read >= s.next_dot) {
    show_progress(s);
    s.next_dot += kProgressStep;
  }
  *out = s.buf.data();
  return static_cast<la_ssize_t>(got);
}

la_int64_t source_seek(struct archive* a, void* data, la_int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(data);
  int64_t pos = 0;
  if (s.file.seek(offset, whence, pos) != platform::kOk) {
    archive_set_error(a, EIO, "seek fault");
    return ARCHIVE_FATAL;
  }
  return pos;
}

// Skipping goes by seeking; libarchive reads instead where it must.
la_int64_t source_skip(struct archive* a, void* data, la_int64_t request) {
  Source& s = *static_cast<Source*>(data);
  int64_t here = 0, end = s.file.size();
  if (request <= 0 || !tell(s.file, here)) return 0;
  const int64_t step = std::min<int64_t>(request, std::max<int64_t>(end - here, 0));
  return source_seek(a, data, here + step, SEEK_SET) < 0 ? 0 : step;
}

// The formats the rows name; every compression filter libarchive has.
void support_formats(struct archive* a) {
  archive_read_support_filter_all(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_gnutar(a);
  archive_read_support_format_cpio(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_xar(a);
  archive_read_support_format_iso9660(a);
}

// A member's modification time as DOS date and time, in local time as the
// host's own files are dated; before 1980 gives 1980-01-01 00:00.
FileStamp member_stamp(struct archive_entry* e) {
  FileStamp st;
  const la_int64_t size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
  st.size = static_cast<uint32_t>(std::clamp<la_int64_t>(size, 0, UINT32_MAX));
  if (!archive_entry_mtime_is_set(e)) {
    st.date = 1 << 5 | 1;
    return st;
  }
  const time_t t = static_cast<time_t>(archive_entry_mtime(e));
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80 || tm.tm_year > 207) {
    st.date = tm.tm_year > 207 ? static_cast<uint16_t>(127 << 9 | 12 << 5 | 31) : (1 << 5 | 1);
    st.time = tm.tm_year > 207 ? static_cast<uint16_t>(23 << 11 | 59 << 5 | 29) : 0;
    return st;
  }
  st.date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  st.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return st;
}

// The stored name as UTF-8: libarchive's conversion where it has one; a
// name stored as UTF-16 (7z, CAB, XAR) may only come wide in the C locale;
// else the bytes as stored.
std::string stored_name(struct archive_entry* e) {
  if (const char* utf8 = archive_entry_pathname_utf8(e)) return utf8;
  if (const wchar_t* wide = archive_entry_pathname_w(e)) {
    std::string out;
    for (; *wide != 0; ++wide) platform::append_utf8(out, static_cast<char32_t>(*wide));
    return out;
  }
  const char* raw = archive_entry_pathname(e);
  return raw != nullptr ? raw : "";
}

ReadResult list_members(ReaderCall& call, struct archive* a) {
  constexpr int kMaxRetries = 64;  // damaged headers in a row before the archive counts as broken
  for (int retries = 0;;) {
    struct archive_entry* e = nullptr;
    const int rc = archive_read_next_header(a, &e);
    if (rc == ARCHIVE_EOF) return ReadResult::kDone;
    if (rc == ARCHIVE_RETRY) {
      // libarchive passes over a damaged header and tries the next one.
      if (++retries > kMaxRetries) return ReadResult::kBroken;
      continue;
    }
    retries = 0;
    if (rc < ARCHIVE_WARN || e == nullptr) return ReadResult::kBroken;
    if (archive_entry_filetype(e) == AE_IFDIR) continue;
    const std::string path = stored_name(e);
    bool lossy = false;
    const std::string shown = platform::utf8_to_cp437(path, '?', &lossy);
    const std::string comment = member_long_name(call, shown, lossy);
    if (call.setting != 2 &&
        add_member(call, platform::utf8_to_cp437(path, '_'), true, member_stamp(e), comment) != 0)
      return ReadResult::kStopped;
    if (memory_low(call)) return ReadResult::kStopped;
  }
}

// libarchive converts stored names to the locale's character set; names
// stored as UTF-16 then fail in the C locale. The reading thread uses UTF-8
// for the time of one archive, leaving the program's locale as it is.
class Utf8Locale {
 public:
  Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_ != static_cast<locale_t>(nullptr)) old_ = uselocale(utf8_);
  }
  ~Utf8Locale() {
    if (utf8_ == static_cast<locale_t>(nullptr)) return;
    uselocale(old_);
    freelocale(utf8_);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t utf8_;
  locale_t old_ = static_cast<locale_t>(nullptr);
};

}  // namespace

int libarchive_add(ReaderCall& call) {
  if (confirm_extract(call.ctx, call.file_name)) return 0;
  platform::DosFile f;
  if (open_for_reading(call, f) != 0) return 1;
  const Utf8Locale utf8;
  Source src{call, f, call.opts != nullptr ? call.opts->read_bound : ExtractOptions{}.read_bound};
  std::unique_ptr<struct archive, int (*)(struct archive*)> a(archive_read_new(),
                                                              archive_read_free);
  ReadResult r = ReadResult::kBroken;
  if (a) {
    support_formats(a.get());
    archive_read_set_callback_data(a.get(), &src);
    archive_read_set_read_callback(a.get(), source_read);
    archive_read_set_skip_callback(a.get(), source_skip);
    archive_read_set_seek_callback(a.get(), source_seek);
    if (archive_read_open1(a.get()) == ARCHIVE_OK) r = list_members(call, a.get());
  }
  if (src.dots) scr_end_line(call.ctx.con);
  if (src.stop == Stop::kBound) {
    scr_end_line(call.ctx.con);
    scr_say(
        call.ctx.con, call.ctx.con.scr.dos_prompts,
        {call.directory(), call.file_name, " is too large to read whole, partially processed\n"});
  } else if (src.stop != Stop::kBreak && r == ReadResult::kBroken) {
    report_broken(call, " is corrupted or not a " + std::string(call.kind) + " archive\n");
  }
  a.reset();
  f.close();
  return 0;
}

}  // namespace dv
