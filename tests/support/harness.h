// A fresh program state per test: an isolated environment, a fixed clock,
// a set amount of free memory, the fake console and temporary directories
// mounted as drives.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "tests/support/fake_device.h"

namespace dv::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (making its directories) relative to the root.
  void write(const std::string& rel, std::string_view bytes) const;
  std::string read(const std::string& rel) const;
  void mkdir(const std::string& rel) const;

 private:
  std::filesystem::path path_;
};

// Allocates the catalogue tables the way the size limits would, with
// subdirectory entry 0 "Root".
void make_tables(Context& ctx, int files, int subdirs, int disks);

// The bytes of a configuration file holding the defaults as changed by
// `edit` (the program's own writer).
std::string config_file_with(const std::function<void(Context&)>& edit = {});

// Sets a host file's modification time (local time), not following a link.
void set_mtime(const std::filesystem::path& p, int year, int month, int day, int hour, int minute,
               int second);

struct Harness {
  Harness();
  ~Harness();

  // Mounts a fresh temporary directory (kept by the harness) on a letter.
  TempDir& mount_temp(char letter);
  // Sets the clock to a fixed time; the seconds advance by one on every read
  // when `ticking` (so that waits on the clock end at once).
  void set_clock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
                 bool ticking = true);

  // The direct-method screen as text, one string per row (trailing blanks
  // kept), and one row.
  std::vector<std::string> screen() const;
  std::string row(int r) const;
  // True when some row of the screen holds `text`.
  bool on_screen(std::string_view text) const;
  uint8_t attr(int r, int c) const;

  platform::Platform os;
  FakeDevice dev;
  std::unique_ptr<Context> ctx;
  std::vector<std::unique_ptr<TempDir>> temps;

 private:
  int clock_ticks_ = 0;
};

}  // namespace dv::test
