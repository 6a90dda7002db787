// The pause/stop poll of long output and the "--More--" pager.
#include "console/paging.h"

#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/screen.h"
#include "tests/support/harness.h"

namespace dv {
namespace {

using test::Harness;

class PagingTest : public ::testing::Test {
 protected:
  Harness h;
  Console& con = h.ctx->con;
  std::string typeahead() const {
    return std::string(con.kbd.typeahead.begin(),
                       con.kbd.typeahead.begin() + con.kbd.typeahead_count);
  }
};

struct PollCase {
  const char* typed;  // key bytes waiting
  bool stop;          // Ctrl-C seen
  const char* kept;   // the type-ahead afterwards
  size_t left;        // bytes still waiting on the device
};

TEST_F(PagingTest, PollKeepsKeysPausesAndStops) {
  const PollCase cases[] = {
      {"", false, "", 0},
      {"ab", false, "ab", 0},
      {"a\x03"
       "b",
       true, "", 1},                 // Ctrl-C drops the type-ahead and ends the poll
      {"\x13x", false, "", 0},       // a key ending a pause is not kept
      {"\x13\x13y", false, "y", 0},  // a second Ctrl-S ends the pause
      {"\x13\x03z", true, "", 1},    // Ctrl-C ends a pause
      {"\xe1", false, "a", 0},       // taken to 7 bits
  };
  for (const auto& c : cases) {
    con.kbd.typeahead_count = 0;
    h.dev.input.clear();
    h.dev.type(c.typed);
    EXPECT_EQ(poll_keyboard(con), c.stop) << c.typed;
    EXPECT_EQ(typeahead(), c.kept) << c.typed;
    EXPECT_EQ(h.dev.input.size(), c.left) << c.typed;
  }
}

TEST_F(PagingTest, PollLeavesKeysAloneWhileTheTypeaheadIsFull) {
  for (int i = 0; i < 18; ++i) push_key(con, 'a');
  h.dev.type("\x03");
  EXPECT_FALSE(poll_keyboard(con));
  EXPECT_EQ(h.dev.input.size(), 1u);
}

TEST_F(PagingTest, PauseWithInputEndedEndsTheProgram) {
  h.dev.type("\x13");
  EXPECT_THROW(poll_keyboard(con), test::ProgramExit);
}

TEST_F(PagingTest, MorePagerWaitsOncePerPage) {
  con.scr.rows = 5;
  h.dev.type("xx");
  int lines = 1;
  for (int i = 0; i < 8; ++i) more_pager(con, lines);
  EXPECT_EQ(h.dev.input.size(), 0u);  // two pages full: two waits
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace dv
