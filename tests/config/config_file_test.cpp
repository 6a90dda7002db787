// The configuration file: hand-made files read field by field, files from
// older and newer writers, damaged files, and saving (exact bytes and a full
// round trip of every setting).
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "config/config_items.h"
#include "console/keyboard_state.h"
#include "console/screen.h"
#include "platform/files.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;
using test::ProgramExit;
using test::TempDir;

// Little-endian words, and the "V" + word entries of the numeric list.
std::string words(std::initializer_list<uint16_t> values) {
  std::string s;
  for (uint16_t v : values) s += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  return s;
}
std::string entries(std::initializer_list<uint16_t> values) {
  std::string s;
  for (uint16_t v : values) s += 'V' + words({v});
  return s;
}
std::string zero() { return std::string(1, '\0'); }

// The parts of a hand-made file, in file order; tests change one part.
struct Parts {
  std::string magic = "DVXCONfig\n";
  std::string drives = "BCD";
  std::string macros = "dir /w\n" + std::string(24, '\n') + "exit\n";
  //                    1234567890123456789012345678901234567890 12
  std::string letters = "MYNNYNYYYNYNNYNYYNNNYNYYNYYNYNNNYNYNYNNNYY" + zero();
  std::string extraction = "NYMYYYYYYMYYNYYN" + zero();
  std::string numbers =
      entries({11,  3,  6,  2,      15,     0,      1,  1, 2, 5,      72,     150, 2500,
               450, 30, 96, 0,      25,     80,     20, 4, 2, 0x1111, 0x2222, 1,   2,
               3,   4,  5,  0xFFFE, 0x3333, 0x4444, 2,  5, 8, 40,     500,    3,   12}) +
      zero();
  std::string colours = words({1, 0, 1, 2, 3, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5});
  std::string exceptions = "*\nBAK\nTEMP\n\n\n\n";
  std::string lines = "ZIP\nD:\\GAMES\nd=1\n3,1\n";

  std::string bytes() const {
    return magic + drives + macros + letters + extraction + numbers + colours + exceptions + lines;
  }
};

class ConfigFileTest : public ::testing::Test {
 protected:
  ConfigFileTest() : dir(h.mount_temp('A')) { ctx.prog.cnf_file_name = "A:\\DV.CNF"; }

  // Loads bytes without asking for the name. A message that waits for a
  // key gets one.
  int load(const std::string& bytes) {
    dir.write("DV.CNF", bytes);
    h.dev.input.clear();
    h.dev.keys({' ', ' '});
    return getconf(ctx, 1);
  }
  // Standard output (the DOS screen method), line ends as "\n".
  bool said(std::string_view text) const {
    std::string out;
    for (char c : h.dev.out)
      if (c != '\r') out += c;
    return out.find(text) != std::string::npos;
  }

  Harness h;
  Context& ctx = *h.ctx;
  TempDir& dir;
};

TEST_F(ConfigFileTest, ReadsEveryFieldOfAHandMadeFile) {
  ASSERT_EQ(load(Parts{}.bytes()), 0);
  const Settings& s = ctx.set;
  EXPECT_EQ(std::string({s.drive1, s.drive2, s.label_drive}), "BCD");
  EXPECT_EQ(ctx.con.kbd.macros[0], "dir /w");
  EXPECT_EQ(ctx.con.kbd.macros[1], "");
  EXPECT_EQ(ctx.con.kbd.macros[25], "exit");
  // Letters: M gives 2, Y 1, N 0.
  EXPECT_EQ(s.out_archive_name, 2);
  EXPECT_EQ(s.auto_category, 1);
  EXPECT_EQ(s.auto_comment, 0);
  EXPECT_EQ(s.use_postscript, 1);
  EXPECT_EQ((std::array<int, 16>{0, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 0, 1, 1, 0}), s.extract);
  EXPECT_EQ(s.paper_width, 96);
  EXPECT_EQ(s.max_comment_len, 500);
  EXPECT_EQ(s.date_style, 2);
  EXPECT_EQ(ctx.con.prm.date_style, 2);  // applied on loading
  const ColourTable& c = ctx.con.scr.colours;
  EXPECT_EQ((std::array<uint16_t, 5>{1, 0, 1, 2, 3}), c.style);
  EXPECT_EQ((std::array<uint16_t, 5>{6, 5, 4, 3, 2}), c.fg);
  EXPECT_EQ((std::array<uint16_t, 5>{1, 2, 3, 4, 5}), c.bg);
  ASSERT_EQ(s.exception_list.size(), 2u);
  EXPECT_EQ(s.exception_list[0].name, "*");
  EXPECT_EQ(s.exception_list[0].ext, "BAK");
  EXPECT_EQ(s.exception_list[1].name, "TEMP");
  EXPECT_EQ(s.exception_list[1].ext, "");
  EXPECT_EQ(s.auto_category_text, "ZIP");
  EXPECT_EQ(s.start_drive, 'D');
  EXPECT_EQ(s.start_dir, "\\GAMES");
  EXPECT_EQ(s.default_selection, "d=1");
  EXPECT_EQ(s.default_sort_keys, "3,1");
  EXPECT_TRUE(said("Configuration initialized from file A:\\DV.CNF\n"));
}

// Each position of the yes/no list sets its own setting: a file with one
// "Y" among "N"s, for every position.
TEST_F(ConfigFileTest, EachYesNoPositionSetsItsSetting) {
  Settings& s = ctx.set;
  ScreenState& scr = ctx.con.scr;
  KeyboardState& k = ctx.con.kbd;
  int* const at[42] = {
      &s.out_archive_name, &s.auto_category,  &s.auto_comment,    &s.out_category,
      &s.shell_prompt,     &s.comments_first, &s.out_comment,     &s.reserved_yes_no[0],
      &s.out_date,         &s.dummy_subdirs,  &s.out_dup_flag,    &s.extract_comments,
      &k.ibm_fkeys,        &k.invert_pages,   &s.make_id_entries, &s.make_bak,
      &s.comment_new_line, &s.page_pause,     &s.ask_extract,     &s.ask_replace,
      &s.out_seconds,      &scr.alarm_off,    &s.out_size,        &scr.snow,
      &s.strip_high_bit,   &s.out_subdir,     &s.out_time,        &s.reserved_yes_no[1],
      &s.form_feeds,       &k.use_mouse,      &scr.raw_mode,      &scr.use_colour,
      &s.out_volume,       &s.index_hidden,   &k.bios_keyboard,   &scr.bios_size,
      &s.ignore_backed_up, &s.manual_cursor,  &scr.dos_prompts,   &s.ps_landscape,
      &s.ps_disk,          &s.use_postscript};
  for (int pos = 0; pos < 42; ++pos) {
    Parts p;
    p.letters = std::string(42, 'N') + zero();
    p.letters[pos] = 'Y';
    ASSERT_EQ(load(p.bytes()), 0) << "position " << pos + 1;
    for (int other = 0; other < 42; ++other)
      EXPECT_EQ(*at[other], other == pos ? 1 : 0)
          << "file position " << pos + 1 << ", setting " << other + 1;
  }
}

TEST_F(ConfigFileTest, EachNumericPositionSetsItsSetting) {
  ASSERT_EQ(load(Parts{}.bytes()), 0);
  const Settings& s = ctx.set;
  const ScreenState& scr = ctx.con.scr;
  const struct {
    int pos, value;
    int actual;
  } cases[] = {
      {1, 11, s.width_archive},
      {2, 3, s.archive_delim},
      {3, 6, s.bottom_margin},
      {4, 2, s.comment_delim},
      {5, 15, s.width_comment},
      {6, 0, scr.menu_method},
      {7, 1, s.name_style},
      {8, 1, s.blank_after_headers},
      {9, 2, s.blank_between_headers},
      {10, 5, s.left_margin},
      {11, 72, s.paper_length},
      {12, 150, s.limit_disks},
      {13, 2500, s.limit_files},
      {14, 450, s.limit_subdirs},
      {15, 30, ctx.con.kbd.mouse_sensitivity},
      {16, 96, s.paper_width},
      {18, 25, scr.screen_height},
      {19, 80, scr.screen_width},
      {20, 20, s.width_subdir},
      {21, 4, s.top_margin},
      {22, 2, s.date_style},
      {23, 0x1111, scr.size_ax},
      {24, 0x2222, scr.exit_ax},
      {25, 1, s.reserved_numbers[0]},
      {30, -2, s.reserved_numbers[5]},
      {31, 0x3333, scr.size_bx},
      {32, 0x4444, scr.exit_bx},
      {33, 2, s.printer_port},
      {34, 5, s.max_wrap_lines},
      {35, 8, ctx.con.wrap_indent},
      {36, 40, s.max_category_len},
      {37, 500, s.max_comment_len},
      {38, 3, s.ps_spacing},
      {39, 12, s.ps_font_size},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.value) << "position " << c.pos;
}

// Values no menu could have stored: a number above its maximum holds the
// maximum, a choice outside its list falls back to its default.
TEST_F(ConfigFileTest, OutOfRangeValuesFromAFileAreBounded) {
  Parts p;
  std::vector<uint16_t> v = {11,  9,  6,  2, 15, 0,  7,  1,      2, 5,  72,   150, 2500,
                             450, 30, 96, 0, 25, 80, 20, 4,      7, 0,  0,    0,   0,
                             0,   0,  0,  0, 0,  0,  99, 0xFFFF, 8, 40, 2000, 3,   12};
  p.numbers.clear();
  for (uint16_t x : v) p.numbers += entries({x});
  p.numbers += zero();
  ASSERT_EQ(v.size(), 39u);
  p.colours = words({9, 0, 0, 0, 0, 7, 200, 0, 0, 0, 0, 0, 7, 5, 0});
  ASSERT_EQ(load(p.bytes()), 0);
  EXPECT_EQ(ctx.set.archive_delim, 0);
  EXPECT_EQ(ctx.set.name_style, 0);
  EXPECT_EQ(ctx.set.date_style, 0);
  EXPECT_EQ(ctx.set.printer_port, 0);
  EXPECT_EQ(ctx.set.max_wrap_lines, 20);  // 0xFFFF compared unsigned
  EXPECT_EQ(ctx.set.max_comment_len, 1023);
  EXPECT_EQ(ctx.con.scr.colours.style[0], 0);
  EXPECT_EQ(ctx.con.scr.colours.fg[1], 7);
}

// Older writers end their lists early (the settings they lack keep their
// values); newer ones add entries, which are skipped.
TEST_F(ConfigFileTest, ListsOfOtherLengths) {
  struct Case {
    const char* name;
    int letters, extraction, numbers;
  };
  const Case cases[] = {
      {"30 yes/no letters", 30, 16, 39},
      {"45 yes/no letters", 45, 16, 39},
      {"10 extraction letters", 42, 10, 39},
      {"18 extraction letters", 42, 18, 39},
      {"20 numbers", 42, 16, 20},
      {"41 numbers", 42, 16, 41},
      {"empty lists", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values the file's settings would not otherwise have: a shorter list
    // must leave them alone.
    ctx.set.use_postscript = 1;    // yes/no position 42
    ctx.set.out_volume = 1;        // yes/no position 33
    ctx.set.extract[15] = 2;       // extraction position 16
    ctx.set.ps_font_size = 77;     // numeric position 39
    ctx.set.max_comment_len = 99;  // numeric position 37
    Parts p;
    p.letters = std::string(c.letters, 'N') + zero();
    p.extraction = std::string(c.extraction, 'N') + zero();
    p.numbers.clear();
    for (int i = 1; i <= c.numbers; ++i) {
      // The screen entries keep a plain DOS screen of 25 x 80.
      int v = i == 6 ? 0 : i == 18 ? 25 : i == 19 ? 80 : 60;
      p.numbers += entries({static_cast<uint16_t>(v)});
    }
    p.numbers += zero();
    ASSERT_EQ(load(p.bytes()), 0);
    EXPECT_EQ(ctx.set.use_postscript, c.letters >= 42 ? 0 : 1);
    EXPECT_EQ(ctx.set.out_volume, c.letters >= 33 ? 0 : 1);
    EXPECT_EQ(ctx.set.extract[15], c.extraction >= 16 ? 0 : 2);
    EXPECT_EQ(ctx.set.ps_font_size, c.numbers >= 39 ? 60 : 77);
    EXPECT_EQ(ctx.set.max_comment_len, c.numbers >= 37 ? 60 : 99);
    // Everything after the lists is still found where it belongs.
    EXPECT_EQ(ctx.con.scr.colours.bg[4], 5);
    EXPECT_EQ(ctx.set.default_sort_keys, "3,1");
  }
}

TEST_F(ConfigFileTest, OnlyEightCharactersOfTheMagicLineCount) {
  const struct {
    const char* magic;
    int result;
  } cases[] = {
      {"DVXCONfig\n", 0}, {"DVXCONfiX\n", 0}, {"DVXCONfi\n", 0},
      {"DVXCONf\n", 1},   {"DVXCONFig\n", 1}, {"BIGVAULT\n", 1},
  };
  for (const auto& c : cases) {
    Parts p;
    p.magic = c.magic;
    EXPECT_EQ(load(p.bytes()), c.result) << c.magic;
  }
}

// A file cut short anywhere is a read error: the start-up screen method
// comes back, and what was read before the damage stays.
TEST_F(ConfigFileTest, TruncatedFilesAreReadErrors) {
  const std::string full = Parts{}.bytes();
  const Parts p;
  const size_t to_letters = p.magic.size() + p.drives.size() + p.macros.size();
  const size_t to_colours = to_letters + p.letters.size() + p.extraction.size() + p.numbers.size();
  const struct {
    const char* name;
    size_t size;
    bool drives_read;
  } cases[] = {
      {"empty file", 0, false},
      {"inside the magic line", 5, false},
      {"inside the drive letters", p.magic.size() + 2, true},
      {"inside the macros", p.magic.size() + 3 + 10, true},
      {"inside the yes/no letters", to_letters + 20, true},
      {"inside a numeric entry", to_letters + p.letters.size() + p.extraction.size() + 8, true},
      {"inside the colour table", to_colours + 7, true},
      {"inside the exception list", to_colours + p.colours.size() + 3, true},
      {"without the last line feed", full.size() - 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.set.drive1 = 'A';
    scr_apply_display(ctx.con, kMethodVga);
    h.dev.out.clear();
    EXPECT_EQ(load(full.substr(0, c.size)), 1);
    EXPECT_EQ(ctx.con.scr.method, ctx.con.scr.start_method);
    EXPECT_TRUE(said("Error reading configuration file A:\\DV.CNF"));
    EXPECT_TRUE(said("possibly created by a previous version of DIRVAULT?"));
    EXPECT_EQ(ctx.set.drive1, c.drives_read ? 'B' : 'A');
  }
}

// A file with more exception entries than memory holds stops there, with
// the routine named; nothing after the list is read.
TEST_F(ConfigFileTest, ExceptionListBeyondFreeMemoryIsOutOfMemory) {
  ctx.set.default_sort_keys = "before";
  h.os.memory.set_override(sizeof(FileSpec) + 1);  // room for one entry
  EXPECT_EQ(load(Parts{}.bytes()), 1);
  EXPECT_TRUE(said("Out of memory in getconf"));
  EXPECT_EQ(ctx.set.exception_list.size(), 1u);
  EXPECT_EQ(ctx.set.default_sort_keys, "before");
  h.os.memory.set_override(std::nullopt);
  EXPECT_EQ(load(Parts{}.bytes()), 0);
  EXPECT_EQ(ctx.set.exception_list.size(), 2u);
}

TEST_F(ConfigFileTest, MissingFileChangesNothing) {
  ctx.set.paper_width = 123;
  ctx.con.kbd.macros[3] = "keep";
  h.dev.keys({' '});
  EXPECT_EQ(getconf(ctx, 1), 1);
  EXPECT_TRUE(said("Configuration file A:\\DV.CNF not found.\nConfiguration unchanged"));
  EXPECT_EQ(ctx.set.paper_width, 123);
  EXPECT_EQ(ctx.con.kbd.macros[3], "keep");
  ASSERT_EQ(ctx.set.exception_list.size(), 1u);
  EXPECT_EQ(ctx.set.exception_list[0].name, "COMMAND");
}

TEST_F(ConfigFileTest, ModeZeroAsksForTheName) {
  dir.write("OTHER.CNF", Parts{}.bytes());
  // Ctrl+End clears the offered name.
  h.dev.keys({kKeyCtrlEnd});
  h.dev.type("A:\\OTHER.CNF");
  h.dev.keys({kKeyEnter});
  EXPECT_EQ(getconf(ctx, 0), 0);
  EXPECT_EQ(ctx.prog.cnf_file_name, "A:\\OTHER.CNF");
  EXPECT_EQ(ctx.set.paper_width, 96);

  // Escape loads nothing and keeps the current name.
  ctx.set.paper_width = 1;
  h.dev.keys({'X', kKeyEscape});
  EXPECT_EQ(getconf(ctx, 0), 1);
  EXPECT_EQ(ctx.prog.cnf_file_name, "A:\\OTHER.CNF");
  EXPECT_EQ(ctx.set.paper_width, 1);
}

// Saves under the current name (Enter accepts it at the prompt).
int save(Harness& h) {
  h.dev.keys({kKeyEnter});
  return save_config(*h.ctx);
}

TEST_F(ConfigFileTest, SavedDefaultsAreTheseBytes) {
  set_config_defaults(ctx);
  ASSERT_EQ(save(h), 0);
  const std::string expected =
      std::string("DVXCONfig\n") + "AAA" + std::string(26, '\n') +
      //  1234567890123456789012345678901234567890 12
      "YNNYYNYNYNNNYNYYNNNNYNYNNYYNYNNNYNNNNNNNNN" + zero() + std::string(16, 'Y') + zero() +
      entries({0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 66, 300, 3000, 600, 50, 80, 0,  25, 80, 0,
               3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,   0,    2,   0,  64, 64, 2,  10}) +
      zero() + words({0, 1, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 7, 5, 0}) + "COMMAND\nCOM\n" + "\n\n" +
      "\nA:\n\n\n";
  EXPECT_EQ(dir.read("DV.CNF"), expected);
  EXPECT_TRUE(said("\nConfiguration file A:\\DV.CNF saved"));
}

// A hand-made file loaded and saved again comes back byte for byte.
TEST_F(ConfigFileTest, LoadThenSaveGivesTheSameBytes) {
  const std::string bytes = Parts{}.bytes();
  ASSERT_EQ(load(bytes), 0);
  h.dev.input.clear();
  ASSERT_EQ(save(h), 0);
  EXPECT_EQ(dir.read("DV.CNF"), bytes);
}

// Every setting of the item table, changed away from its default, comes
// back from a saved file into a fresh program.
TEST_F(ConfigFileTest, EverySettingSurvivesSaveAndLoad) {
  for (const ConfigItem& item : config_items()) {
    if (!item.ref) continue;
    ValueRef ref = item.ref(ctx);
    switch (item.kind) {
      case ConfigKind::kText:
      case ConfigKind::kStartPath:
        *ref.as_text() = std::string(item.name).substr(0, item.max);
        break;
      case ConfigKind::kSpecs:
        *ref.as_specs() = {{"*", "BAK"}, {"", "TMP"}, {"README", ""}};
        break;
      case ConfigKind::kDrive:
        setting_set(ref, 'E' + item.pos);
        break;
      case ConfigKind::kChoice:
        setting_set(ref, (item.def + 1) % (item.max + 1));
        break;
      case ConfigKind::kFlag:
        setting_set(ref, item.def == 0 ? 2 : 0);
        break;
      case ConfigKind::kNumber:
        setting_set(ref, item.max ? item.max - 1 : 1000 + item.pos);
        break;
      case ConfigKind::kReserved:
        setting_set(ref, item.list == ConfigList::kLetters ? 2 : 1000 + item.pos);
        break;
    }
  }
  ctx.set.start_drive = 'Q';
  // The screen entries are saved from the screen in use.
  ctx.con.scr.screen_height = 25;
  ctx.con.scr.screen_width = 80;
  ctx.con.scr.raw_mode = 0;
  scr_apply_display(ctx.con, kMethodEga);
  ASSERT_EQ(save(h), 0);

  Harness fresh;
  TempDir& d2 = fresh.mount_temp('A');
  d2.write("DV.CNF", dir.read("DV.CNF"));
  Context& c2 = *fresh.ctx;
  c2.prog.cnf_file_name = "A:\\DV.CNF";
  fresh.dev.keys({' '});
  ASSERT_EQ(getconf(c2, 1), 0);
  for (const ConfigItem& item : config_items()) {
    if (!item.ref) continue;
    ValueRef a = item.ref(ctx), b = item.ref(c2);
    if (a.as_text()) {
      EXPECT_EQ(*a.as_text(), *b.as_text()) << item.name;
    } else if (a.as_specs()) {
      EXPECT_EQ(a.as_specs()->size(), b.as_specs()->size()) << item.name;
    } else {
      EXPECT_EQ(setting_get(a), setting_get(b)) << item.name;
    }
  }
  EXPECT_EQ(c2.set.start_drive, 'Q');
  EXPECT_EQ(c2.con.scr.menu_method, kMethodEga);
  EXPECT_EQ(c2.con.scr.method, kMethodEga);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c2.set.exception_list[i].name, ctx.set.exception_list[i].name);
    EXPECT_EQ(c2.set.exception_list[i].ext, ctx.set.exception_list[i].ext);
  }
}

// Lists that would not read back as written: an exception entry with
// neither part (it would end the list early) and texts longer than their
// fields. The saved file still loads whole.
TEST_F(ConfigFileTest, SavedFileStaysReadableWithOddValues) {
  ctx.set.exception_list = {{"A", "B"}, {"", ""}, {"C", "D"}};
  ctx.con.kbd.macros[0] = std::string(30, 'm');
  ctx.set.default_sort_keys = "1,2";
  ASSERT_EQ(save(h), 0);
  ctx.set.default_sort_keys.clear();
  ASSERT_EQ(getconf(ctx, 1), 0);
  ASSERT_EQ(ctx.set.exception_list.size(), 2u);
  EXPECT_EQ(ctx.set.exception_list[1].name, "C");
  EXPECT_EQ(ctx.con.kbd.macros[0], std::string(22, 'm'));
  EXPECT_EQ(ctx.con.kbd.macros[1], "");
  EXPECT_EQ(ctx.set.default_sort_keys, "1,2");
}

TEST_F(ConfigFileTest, SaveFailures) {
  // A directory of that name cannot be opened for writing.
  dir.mkdir("DV.CNF");
  h.dev.keys({kKeyEnter, ' '});
  EXPECT_EQ(save_config(ctx), 1);
  EXPECT_TRUE(said("Unable to open A:\\DV.CNF, configuration info not saved"));

  // A disk that fills up.
  ctx.prog.cnf_file_name = "A:\\FULL.CNF";
  h.os.files.set_write_budget(20);
  h.dev.keys({kKeyEnter, ' '});
  EXPECT_EQ(save_config(ctx), 1);
  h.os.files.set_write_budget(-1);
  EXPECT_TRUE(said("Error writing configuration file"));
  EXPECT_FALSE(said("FULL.CNF saved"));
}

// Every operation of the save fails in turn: the file's name holds the old
// configuration or the new one, whole, and no temporary file stays.
TEST_F(ConfigFileTest, EveryFailingStepOfASaveLeavesAWholeFile) {
  using platform::FileOp;
  struct Point {
    FileOp op;
    bool replaced;  // the new file holds the name (the failure came after)
  };
  const Point points[] = {{FileOp::kWrite, false},
                          {FileOp::kSync, false},
                          {FileOp::kClose, false},
                          {FileOp::kRename, false},
                          {FileOp::kSync, true}};
  const std::string old_bytes = Parts{}.bytes();
  ctx.con.kbd.macros[0] = "changed since";
  dir.write("DV.CNF", old_bytes);
  h.os.files.fail_op(0);
  ASSERT_EQ(save(h), 0);
  const std::vector<FileOp> ops = h.os.files.ops();
  const std::string new_bytes = dir.read("DV.CNF");
  ASSERT_NE(new_bytes, old_bytes);
  ASSERT_EQ(ops.size(), std::size(points));
  for (size_t i = 0; i < std::size(points); ++i) {
    SCOPED_TRACE(std::to_string(i + 1) + ": " + platform::file_op_name(points[i].op));
    ASSERT_EQ(ops[i], points[i].op);
    dir.write("DV.CNF", old_bytes);
    h.dev.out.clear();
    h.dev.input.clear();
    h.os.files.fail_op(static_cast<int>(i + 1));
    h.dev.keys({kKeyEnter, ' '});
    const int rc = save_config(ctx);
    h.os.files.fail_op(-1);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(said("Error writing configuration file"));
    EXPECT_EQ(dir.read("DV.CNF"), points[i].replaced ? new_bytes : old_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

}  // namespace
}  // namespace dv
