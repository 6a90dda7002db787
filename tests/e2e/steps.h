// Steps that many end-to-end tests take the same way: the start-up
// questions of a directory without a configuration file, the first disk
// indexed from A:, and a listing of every file.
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

// From the start of a run without a database: the indexing of drive A
// started from the indexing menu (its first question comes next).
inline void start_indexing(Tmux& t) {
  ASSERT_NO_FATAL_FAILURE(reach_main_menu(t));
  ASSERT_TRUE(t.wait_for("File C:\\DIRVAULT.DIR not found")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
  t.keys({"A"});
  ASSERT_TRUE(t.wait_for("Dirvault Indexing Menu"));
  t.keys({"I"});
}

// From the start of a run without a database: indexes the disk labelled
// `label` in A: and comes back to the main menu.
inline void index_first_disk(Tmux& t, const std::string& label) {
  ASSERT_NO_FATAL_FAILURE(start_indexing(t));
  ASSERT_TRUE(t.wait_for("Hit space bar to read next disk from drive A")) << t.screen_text();
  t.keys({"Space"});
  ASSERT_TRUE(t.wait_for("Volume name: " + label)) << t.screen_text();
  t.keys({"q"});
  t.keys({"R"});
  ASSERT_TRUE(t.wait_for("Dirvault Main Menu"));
}

// From the main menu: "Select/sort/Print" over every file, sorted by name,
// up to the question for the destination.
inline void list_every_file_by_name(Tmux& t) {
  t.keys({"P"});
  ASSERT_TRUE(t.wait_for("File/volume listing Menu")) << t.screen_text();
  t.keys({"P"});
  ASSERT_TRUE(t.wait_for("Enter/edit list of desired options")) << t.screen_text();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Enter/edit sort options")) << t.screen_text();
  t.type("1");
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Output to Printer, Screen, Disk or Export (P/S/D/E)?"))
      << t.screen_text();
}

}  // namespace dv::e2e
