// Shared set-up of the indexing tests: a context with small catalogue tables,
// drive A: on a temporary tree, and readable views of what was recorded.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/context.h"
#include "indexing/indexing.h"
#include "platform/dos.h"
#include "tests/support/harness.h"

namespace dv::test {

// A stored (uncompressed) ZIP archive of the members given, each dated
// `date`/`time`; enough for the archive reader, which uses the central
// directory.
struct ZipMember {
  std::string name, data;
};
inline std::string make_zip(const std::vector<ZipMember>& members, uint16_t date, uint16_t time) {
  auto le = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  std::string local, central;
  for (const auto& m : members) {
    const uint32_t offset = static_cast<uint32_t>(local.size());
    const uint32_t n = static_cast<uint32_t>(m.data.size());
    le(local, 0x04034b50, 4);
    for (uint32_t v : {10u, 0u, 0u}) le(local, v, 2);
    le(local, time, 2);
    le(local, date, 2);
    for (uint32_t v : {0u, n, n}) le(local, v, 4);
    le(local, static_cast<uint32_t>(m.name.size()), 2);
    le(local, 0, 2);
    local += m.name + m.data;
    le(central, 0x02014b50, 4);
    for (uint32_t v : {20u, 10u, 0u, 0u}) le(central, v, 2);
    le(central, time, 2);
    le(central, date, 2);
    for (uint32_t v : {0u, n, n}) le(central, v, 4);
    le(central, static_cast<uint32_t>(m.name.size()), 2);
    for (int i = 0; i < 4; ++i) le(central, 0, 2);
    le(central, 0, 4);
    le(central, offset, 4);
    central += m.name;
  }
  std::string end;
  le(end, 0x06054b50, 4);
  le(end, 0, 2);
  le(end, 0, 2);
  le(end, static_cast<uint32_t>(members.size()), 2);
  le(end, static_cast<uint32_t>(members.size()), 2);
  le(end, static_cast<uint32_t>(central.size()), 4);
  le(end, static_cast<uint32_t>(local.size()), 4);
  le(end, 0, 2);
  return local + central + end;
}

// A device that runs a test's action when a given number of key bytes has
// been read: the moment to change the disk behind the program's back.
class ActingDevice : public FakeDevice {
 public:
  int read_key_byte() override {
    if (action && ++reads == act_at) action();
    return FakeDevice::read_key_byte();
  }
  std::function<void()> action;
  int act_at = 1;
  int reads = 0;
};

struct IndexingTest : ::testing::Test {
  Harness h;
  Context& ctx = *h.ctx;
  TempDir& a = h.mount_temp('A');

  IndexingTest() {
    make_tables(ctx, 200, 40, 10);
    ctx.prog.today_year = 126;
    ctx.prog.today_month = 12;
    ctx.prog.today_day = 21;
  }

  void label(TempDir& d, const std::string& name) const { d.write(".dvxlabel", name + "\n"); }

  // Each file entry as "<directory path>:<NAME>.<EXT>" (members marked "+").
  std::vector<std::string> entries() const {
    std::vector<std::string> v;
    const Catalog& cat = ctx.cat;
    for (int i = 0; i < cat.file_count; ++i) {
      const FileEntry& e = cat.files[i];
      std::string where = e.is_member() ? "+" : cat.subdirs[e.dir].path;
      v.push_back(where + ":" + e.name + "." + e.ext);
    }
    return v;
  }
  std::vector<std::string> subdirs() const {
    std::vector<std::string> v;
    for (int i = 1; i < ctx.cat.subdir_count; ++i) v.push_back(ctx.cat.subdirs[i].path);
    return v;
  }
  std::string disk(int d) const { return disk_name(ctx.cat.disks[d]); }
  const std::string& out() const { return h.dev.out; }

  // One pass of the run in `mode`: space for one disk, then any other key.
  int index_one(int mode = kPassIndex) {
    h.dev.keys({' ', 'q'});
    return diskadd(ctx, mode);
  }
};

}  // namespace dv::test
