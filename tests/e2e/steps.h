// Steps that many end-to-end tests take the same way: the start-up
// questions of a directory without a configuration file, and the first
// disk indexed from A:.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux.h"

namespace dv::e2e {

// Through the start-up questions to the database load (or its message).
inline void reach_main_menu(Tmux& t) {
  ASSERT_TRUE(t.wait_for("Configuration unchanged")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Enter/edit input database file name")) << t.screen_text();
  t.keys({"Enter"});
}

// From the start of a run without a database: indexes the disk labelled
// `label` in A: and comes back to the main menu.
inline void index_first_disk(Tmux& t, const std::string& label) {
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_TRUE(t.wait_for("File C:\\DIRVAULT.DIR not found")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
  t.keys({"A"});
  ASSERT_TRUE(t.wait_for("Dirvault Indexing Menu"));
  t.keys({"I"});
  ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Volume name: " + label)) << t.screen_text();
  t.keys({"q"});
  t.keys({"R"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
}

}  // namespace dv::e2e
