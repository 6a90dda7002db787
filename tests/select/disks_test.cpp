// Disk selection: the size classes of the floppy sizes, the options and
// their answers, the messages of a refused list, and that a disk without
// files is never represented.
#include <gtest/gtest.h>

#include "tests/select/fixture.h"

namespace dv {
namespace {

using test::date;
using test::Strings;

// Checks the size classes of disk_size_class at their limits, then select_disks with typed option
// lists. The DiskSelect catalogue has four disks of different size and date, one of them without
// files. select_disks leaves files in the selection, not disks, so each case is judged by the
// files of the disks it kept.
TEST(DiskSizeClass, FloppiesAndOthers) {
  struct Case {
    uint32_t bytes;
    int size_class;
  };
  // Values stand on both sides of each limit, and the limit itself belongs to the upper class:
  // 699999 is still kDisk525, 700000 is kDisk35. Size 0 falls into the lowest class.
  const Case cases[] = {
      {362496, kDisk525},  {699999, kDisk525},    {700000, kDisk35},        {730112, kDisk35},
      {739999, kDisk35},   {740000, kDiskOther},  {1099999, kDiskOther},    {1100000, kDisk525},
      {1213952, kDisk525}, {1299999, kDisk525},   {1300000, kDisk35},       {1457664, kDisk35},
      {2999999, kDisk35},  {3000000, kDiskOther}, {0xFFFFFFFF, kDiskOther}, {0, kDisk525},
  };
  for (const Case& c : cases) EXPECT_EQ(disk_size_class(c.bytes), c.size_class) << c.bytes;
}

struct DiskSelect : test::SelectTest {
  DiskSelect() {
    const struct {
      const char* name;
      uint32_t total;
      int day;
    } disks[] = {
        {"GAMES 1", 362496, 1}, {"WORK", 1457664, 2}, {"EMPTY", 730112, 3}, {"HARD", 40000000, 4}};
    for (const auto& d : disks) {
      int i = disk(d.name);
      ctx.cat.disks[static_cast<size_t>(i)].bytes_total = d.total;
      ctx.cat.disks[static_cast<size_t>(i)].date_indexed = date(1993, 1, d.day);
    }
    // The first argument is the disk index. Index 2, EMPTY, gets no file on purpose.
    file(0, 0, {"PACMAN", "EXE"});
    file(1, 0, {"LETTER", "DOC"});
    file(3, 0, {"COMMAND", "COM"});
    file(0, 0, {"README", ""});
  }
};

TEST_F(DiskSelect, OptionsAndAnswers) {
  struct Case {
    const char* keys;
    int result;
    Strings files;
    const char* message;
  };
  // Keys are the option list, then the answers in list order. The size answer is a single key
  // without Return. With several options a disk must pass each: HARD with size 5 leaves nothing.
  // Both ends of a date range belong to it.
  const Case cases[] = {
      {"\r", 0, {"PACMAN.EXE", "LETTER.DOC", "COMMAND.COM", "README."}, nullptr},
      {"0\r", 0, {"PACMAN.EXE", "LETTER.DOC", "COMMAND.COM", "README."}, nullptr},
      {"3\r5", 0, {"PACMAN.EXE", "README."}, nullptr},
      {"3\r3", 0, {"LETTER.DOC"}, nullptr},
      {"1\rempty\r", 1, {}, "No disks match selection criteria"},  // a disk without files
      {"3\rO", 0, {"COMMAND.COM"}, nullptr},
      {"1\rg*\r", 0, {"PACMAN.EXE", "README."}, nullptr},
      {"1\rwork\r", 0, {"LETTER.DOC"}, nullptr},
      {"2\r1/2/93\r1/4/93\r", 0, {"LETTER.DOC", "COMMAND.COM"}, nullptr},
      {"1 3\rHARD\r5", 1, {}, "No disks match selection criteria"},
      {"3,3\r5O", 0, {"COMMAND.COM"}, nullptr},  // asked twice, the last answer counts
      {"3\rX", 1, {}, "Don't recognize that size"},
      {"4\r", 1, {}, "Illegal selection option 4"},
      {"x1\r", 1, {}, "Error, bad selection option X1"},
      {"1 2 3 1 2\r", 1, {}, "Too many selection options"},
  };
  for (const Case& c : cases) {
    h.dev.out.clear();
    ctx.cat.selection_count = 0;
    h.dev.type(c.keys);
    // Queued for cases without a message too, so the queue is cleared at the end of each round or
    // the blank would open the next option list.
    h.dev.type(" ");  // acknowledges a message
    EXPECT_EQ(select_disks(ctx), c.result) << c.keys << out();
    if (c.result == 0) {
      EXPECT_EQ(selected(), c.files) << c.keys;
    }
    if (c.message) {
      EXPECT_TRUE(shown(c.message)) << c.keys << out();
    }
    h.dev.input.clear();
  }
  h.dev.type("\x1b");
  EXPECT_EQ(select_disks(ctx), 1);
}

}  // namespace
}  // namespace dv
