/*
 * Sets up what a test runs the program in and reads back what it left on the screen. A Harness
 * ties its own platform object to the fake console and a counting clock, then creates the context
 * on it, so a test can queue keys, write files, run code and look at the results. The screen
 * helpers read the context's video buffer directly, presented or not. Temporary directories belong
 * to the harness and are deleted with it.
 */
#include "tests/support/harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "config/config_file.h"
#include "config/config_items.h"

namespace dv::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dvtest-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  path_ = p ? p : tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Unreadable directories made by tests must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The owner's rights are added before the iterator advances, so it can then descend into a
    // directory that was closed to it. Links are passed over because the change would reach the
    // directory they point to, perhaps outside this tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& rel, std::string_view bytes) const {
  auto p = path_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as an empty string, just as an empty file does.
std::string TempDir::read(const std::string& rel) const {
  std::ifstream f(path_ / rel, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void TempDir::mkdir(const std::string& rel) const {
  std::filesystem::create_directories(path_ / rel);
}

// Needs at least one subdirectory, since entry 0 is filled without a check.
void make_tables(Context& ctx, int files, int subdirs, int disks) {
  Catalog& cat = ctx.cat;
  cat.files.assign(files, {});
  cat.selection.assign(files, 0);
  cat.subdirs.assign(subdirs, {});
  cat.disks.assign(disks, {});
  cat.max_files = static_cast<uint16_t>(files);
  cat.max_subdirs = static_cast<uint16_t>(subdirs);
  cat.max_disks = static_cast<uint16_t>(disks);
  cat.file_count = cat.disk_count = 0;
  cat.subdirs[0] = {"Root", 0};
  cat.subdir_count = 1;
}

void set_mtime(const std::filesystem::path& p, int year, int month, int day, int hour, int minute,
               int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

Harness::Harness() {
  os.env.isolate();
  os.memory.set_override(1u << 20);
  os.device = &dev;
  set_clock(2026, 12, 21);
  ctx = std::make_unique<Context>(os);
  // As a program's start-up does before anything reads a setting.
  set_config_defaults(*ctx);
  os.process.exit_hook = [](int status) { throw ProgramExit{status}; };
}

Harness::~Harness() = default;

std::string config_file_with(const std::function<void(Context&)>& edit) {
  Harness h;
  if (edit) edit(*h.ctx);
  return config_file_bytes(*h.ctx);
}

TempDir& Harness::mount_temp(char letter) {
  // Held by pointer so that the reference returned stays valid when later mounts grow the vector.
  temps.push_back(std::make_unique<TempDir>());
  os.drives.mount(letter, temps.back()->path().string());
  return *temps.back();
}

void Harness::set_clock(int year, int month, int day, int hour, int minute, int second,
                        bool ticking) {
  clock_ticks_ = 0;
  // The start time is copied, but the counter is reached through this. The first read gives the
  // start itself; from 12:00:00 the 61st read gives 12:01:00.
  os.clock.set_source([=, this]() {
    int s = second + (ticking ? clock_ticks_++ : 0);
    platform::DateTime t{year, month, day, hour, minute + s / 60 % 60, s % 60, 0};
    return t;
  });
}

std::vector<std::string> Harness::screen() const {
  std::vector<std::string> rows;
  const auto& v = ctx->con.video;
  for (int r = 0; r < v.rows; ++r) rows.push_back(row(r));
  return rows;
}

// Rows are searched one by one, so a text that wraps onto the next row is not found.
bool Harness::on_screen(std::string_view text) const {
  for (const auto& r : screen())
    if (r.find(text) != std::string::npos) return true;
  return false;
}

std::string Harness::row(int r) const {
  const auto& v = ctx->con.video;
  std::string s;
  for (int c = 0; c < v.columns; ++c) s += static_cast<char>(v.at(r, c).ch);
  return s;
}

uint8_t Harness::attr(int r, int c) const { return ctx->con.video.at(r, c).attr; }

}  // namespace dv::test
