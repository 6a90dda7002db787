// The extended edition's save: the ordinary variant, byte for byte as the
// standard edition writes it, while the catalogue fits what the standard
// edition loads; past that the large variant, with a note, which the
// companion programs read.
#include "core/catalog_add.h"
#include "core/database.h"
#include "tests/tools/tool_test.h"
#include "tools/idstamp/idstamp.h"

namespace dv::test {
namespace {

constexpr uint16_t kDate = 0x1A21, kTime = 0x6000;
constexpr const char* kNote = "saved in the large format: the standard edition cannot read it";

class ExtendedSaveTest : public ToolTest {
 protected:
  // `disks` disks, each a root .ID entry and `per_disk` files, added as
  // indexing adds them.
  void build(bool extended, int disks, int per_disk) {
    Context& ctx = *h.ctx;
    free_catalog(ctx);
    ctx.prog.extended = extended;
    ctx.set.limit_files = ctx.set.limit_subdirs = ctx.set.limit_disks = kMaxTable;
    h.os.memory.set_override(256u << 20);
    ASSERT_EQ(apply_size_limits(ctx, 5), 0);
    Catalog& c = ctx.cat;
    for (int d = 0; d < disks; ++d) {
      ASSERT_EQ(check_disk_room(ctx), 0);
      DiskEntry& e = c.disks[static_cast<size_t>(d)];
      set_disk_name(e, "D" + std::to_string(d));
      e.bytes_total = 1457664;
      e.bytes_free = 1000;
      e.date_indexed = kDate;
      e.file_count = static_cast<uint32_t>(per_disk + 1);
      ASSERT_EQ(add_id_entry(ctx, static_cast<uint32_t>(d), 0, kDate, kTime), 0);
      for (int k = 0; k < per_disk; ++k)
        ASSERT_EQ(add_file(ctx, "F" + std::to_string(k) + ".TXT", {kDate, kTime, 100},
                           static_cast<uint32_t>(d), 0),
                  0);
      ++c.disk_count;
    }
    c.unsaved = true;
  }
  // The same catalogue laid out by hand.
  static std::string expected(bool large, int disks, int per_disk) {
    DbBytes b(large);
    b.header(static_cast<uint32_t>(disks), 1, static_cast<uint32_t>(disks * (per_disk + 1)));
    for (int d = 0; d < disks; ++d)
      b.disk("D" + std::to_string(d), static_cast<uint32_t>(per_disk + 1));
    b.subdir(0, "Root");
    for (uint32_t d = 0; d < static_cast<uint32_t>(disks); ++d) {
      b.id(d, 0);
      for (int k = 0; k < per_disk; ++k) b.file("F" + std::to_string(k), "TXT", d, 0);
    }
    return b.bytes;
  }
  int save(const std::string& name) {
    h.ctx->prog.db_file_name = "C:\\" + name;
    h.dev.keys({13});
    return save_database(*h.ctx);
  }
};

TEST_F(ExtendedSaveTest, UnderTheLimitTheStandardBytes) {
  build(false, 3, 50);
  ASSERT_EQ(save("STD.DIR"), 0);
  build(true, 3, 50);
  ASSERT_EQ(save("EXT.DIR"), 0);
  EXPECT_EQ(drive.read("STD.DIR"), expected(false, 3, 50));
  EXPECT_EQ(drive.read("EXT.DIR"), drive.read("STD.DIR"));
  EXPECT_FALSE(shown(kNote));
}

TEST_F(ExtendedSaveTest, PastTheLimitTheLargeVariantWhichTheToolsRead) {
  // 16,402 files: more than any standard table holds.
  build(true, 2, 8200);
  EXPECT_EQ(h.ctx->cat.file_count, 16402);
  EXPECT_FALSE(shown("Reached limit"));
  ASSERT_EQ(save("BIG.DIR"), 0);
  EXPECT_TRUE(shown("Saving to file C:\\BIG.DIR...")) << h.dev.out;
  EXPECT_TRUE(shown(kNote));
  EXPECT_FALSE(h.ctx->cat.unsaved);
  const std::string big = drive.read("BIG.DIR");
  EXPECT_EQ(big, expected(true, 2, 8200));

  // A complete file (every disk has its .ID entry): the ID-entry adder
  // reads it record by record and copies it unchanged.
  h.dev.out.clear();
  h.dev.keys({13});  // the default output name
  EXPECT_EQ(run(idstamp_run, {"*", "BIG.DIR"}), 0);
  EXPECT_TRUE(shown("2 disks, 1 subdirectories, 16402 files")) << h.dev.out;
  EXPECT_FALSE(shown(".ID entries made"));
  EXPECT_EQ(drive.read("ID-STAMP.DIR"), big);
}

}  // namespace
}  // namespace dv::test
