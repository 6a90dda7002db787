// The directory reader and the tree walk over real temporary trees: the
// entries and their order, the options that filter or label them, the
// listing mode, and hostile trees (loops, FIFOs, bad names, unreadable parts).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "indexing/indexing.h"
#include "tests/indexing/fixture.h"

namespace dv::test {
namespace {

using Strings = std::vector<std::string>;

struct ReaderTest : IndexingTest {
  IndexRun run;
  // A run at the start of disk 0, as diskadd sets it up.
  void walk(std::string_view dir = "A:\\", int mode = kPassIndex, bool subdirs_only = false) {
    // The next free disk slot. walk() does not raise disk_count, so without a diskadd this stays
    // disk 0.
    run.disk = ctx.cat.disk_count;
    run.dir = 0;
    dvxifl(ctx, run, dir, mode, subdirs_only);
  }
};

TEST_F(ReaderTest, WalkIsPreOrderWithSubdirectoryIdEntries) {
  a.write("b.txt", "bb");
  a.write("a.txt", "a");
  a.write("dos/x.com", "xxx");
  a.write("dos/util/y.exe", "y");
  a.mkdir("empty/sub");
  a.write("empty/sub/z.dat", "z");
  a.write("zeta/w.doc", "w");
  walk();

  // B.TXT is written first but listed second, so the order comes from sorting and not from
  // creation. A directory gives its .ID, then its files, and then its subdirectories in full.
  EXPECT_EQ(entries(),
            (Strings{"Root:A.TXT", "Root:B.TXT", "\\DOS:.ID", "\\DOS:X.COM", "\\DOS\\UTIL:.ID",
                     "\\DOS\\UTIL:Y.EXE", "\\EMPTY:.ID", "\\EMPTY\\SUB:.ID", "\\EMPTY\\SUB:Z.DAT",
                     "\\ZETA:.ID", "\\ZETA:W.DOC"}));
  EXPECT_EQ(subdirs(), (Strings{"\\DOS", "\\DOS\\UTIL", "\\EMPTY", "\\EMPTY\\SUB", "\\ZETA"}));
  // \EMPTY holds a directory but no file, which is enough for the notice. \DOS has X.COM of its
  // own and must not get one.
  EXPECT_NE(out().find("No files match A:\\EMPTY\\*.*"), std::string::npos);
  EXPECT_EQ(out().find("No files match A:\\DOS"), std::string::npos);
  for (int i = 0; i < ctx.cat.file_count; ++i) {
    EXPECT_EQ(ctx.cat.files[i].disk, 0) << i;
    EXPECT_TRUE(ctx.cat.files[i].comment.empty());
  }
  // Slot 0 of the table is the root, so the directories that were found start at 1.
  for (int i = 1; i < ctx.cat.subdir_count; ++i) EXPECT_EQ(ctx.cat.subdirs[i].disk, 0);
  // Entry 2 is \DOS:.ID, after the two root files. It stands for a directory and carries no size,
  // date or time.
  const FileEntry& id = ctx.cat.files[2];
  EXPECT_EQ(id.size, 0u);
  EXPECT_EQ(id.date, 0);
  EXPECT_EQ(id.time, 0);
}

TEST_F(ReaderTest, FileFieldsComeFromTheDirectoryEntry) {
  // The base has exactly 8 letters, but the 4-letter extension does not fit 8.3, so the whole name
  // gets an alias: six letters, ~1 and the extension cut to TEX.
  a.write("longname.text", std::string(1234, 'x'));
  // DOS times count in steps of two seconds, so an even 30 survives the packing unchanged.
  set_mtime(a.path() / "longname.text", 1999, 7, 4, 13, 45, 30);
  a.write("noext", "");
  walk();
  ASSERT_EQ(ctx.cat.file_count, 2);
  const FileEntry& f = ctx.cat.files[0];
  EXPECT_STREQ(f.name, "LONGNA~1");
  EXPECT_STREQ(f.ext, "TEX");
  EXPECT_EQ(f.size, 1234u);
  EXPECT_EQ(f.date, platform::pack_dos_date(1999, 7, 4));
  EXPECT_EQ(f.time, platform::pack_dos_time(13, 45, 30));
  EXPECT_STREQ(ctx.cat.files[1].name, "NOEXT");
  EXPECT_STREQ(ctx.cat.files[1].ext, "");
}

TEST_F(ReaderTest, HiddenFilesOnlyWithTheOption) {
  a.write(".secret", "s");
  a.write(".hid/in.txt", "i");
  a.write("plain.txt", "p");
  // Both rounds read the same tree. A leading dot is what hides a name. With the option off .hid
  // is not entered either, so IN.TXT is missing although its own name is not hidden.
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    // Fresh tables in each round, or the entries of the first would be counted in the second.
    make_tables(ctx, 50, 10, 2);
    ctx.set.index_hidden = on;
    walk();
    // SECRET~1 stands before PLAIN.TXT, so the entries are not ordered by their short names.
    if (on)
      EXPECT_EQ(entries(),
                (Strings{"Root:SECRET~1.", "Root:PLAIN.TXT", "\\HID~1:.ID", "\\HID~1:IN.TXT"}));
    else
      EXPECT_EQ(entries(), (Strings{"Root:PLAIN.TXT"}));
  }
}

TEST_F(ReaderTest, BackedUpFilesSkippedWithTheOption) {
  a.write("done.txt", "d");
  a.write("new.txt", "n");
  a.write("old/only.txt", "o");
  // The attribute value 0x0 has no archive bit, which marks a file as backed up. new.txt gets no
  // attribute and must count as not backed up. Not every file system takes user attributes, hence
  // the skip.
  for (auto* f : {"done.txt", "old/only.txt"})
    if (setxattr((a.path() / f).c_str(), "user.DOSATTRIB", "0x0", 3, 0) != 0)
      GTEST_SKIP() << "no user extended attributes here";
  ctx.set.ignore_backed_up = 1;
  walk();
  // The option drops files but not directories: \OLD keeps its .ID, and with its one file passed
  // over it is reported as having no match.
  EXPECT_EQ(entries(), (Strings{"Root:NEW.TXT", "\\OLD:.ID"}));
  EXPECT_NE(out().find("No files match A:\\OLD\\*.*"), std::string::npos);
}

TEST_F(ReaderTest, AutoCategoryGoesToFilesAndSubdirectoryIdEntries) {
  a.write("f.txt", "f");
  a.write("sub/g.txt", "g");
  ctx.set.auto_category = 1;
  ctx.set.auto_category_text = "GAMES";
  walk();
  // Asserted and not just expected, because the loop below indexes three entries.
  ASSERT_EQ(entries(), (Strings{"Root:F.TXT", "\\SUB:.ID", "\\SUB:G.TXT"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ctx.cat.files[i].category, "GAMES") << i;
}

TEST_F(ReaderTest, WithoutIdEntriesOnlyFilesAreMade) {
  a.write("sub/g.txt", "g");
  // Leaves out the .ID for \SUB, but the directory itself must still be walked, or G.TXT would be
  // lost.
  ctx.set.make_id_entries = 0;
  walk();
  EXPECT_EQ(entries(), (Strings{"\\SUB:G.TXT"}));
}

TEST_F(ReaderTest, SubdirectoriesOnlyWalkRecordsTheTreeWithoutFiles) {
  a.write("f.txt", "f");
  a.write("d1/d2/g.txt", "g");
  // The .ID entries and the directory table are still filled. No files are looked for, so their
  // absence must not produce a notice either.
  walk("A:\\", kPassDummy, true);
  EXPECT_EQ(entries(), (Strings{"\\D1:.ID", "\\D1\\D2:.ID"}));
  EXPECT_EQ(subdirs(), (Strings{"\\D1", "\\D1\\D2"}));
  EXPECT_EQ(out().find("No files match"), std::string::npos);
}

TEST_F(ReaderTest, CollectedNamesAndTheDotEntries) {
  a.write("dir1/f.txt", "f");
  a.mkdir("dir1/inner");
  a.write("dir1/g.txt", "g");
  // The same search under two modes: the indexing pass drops "..", which would lead the walk back
  // up, while the collecting pass keeps it. Neither returns ".".
  EXPECT_EQ(collect_names(ctx, "A:\\DIR1\\*.*", kSelectSubdirs, kPassIndex), (Strings{"INNER"}));
  EXPECT_EQ(collect_names(ctx, "A:\\DIR1\\*.*", kSelectSubdirs, kPassCollect),
            (Strings{"..", "INNER"}));
  EXPECT_EQ(collect_names(ctx, "A:\\DIR1\\*.*", kSelectFiles, kPassCollect),
            (Strings{"F.TXT", "G.TXT"}));
  EXPECT_EQ(collect_names(ctx, "A:\\DIR1\\G*.*", kSelectFiles, kPassCollect), (Strings{"G.TXT"}));
  EXPECT_EQ(ctx.cat.file_count, 0) << "collecting records nothing";
  EXPECT_EQ(collect_names(ctx, "A:\\DIR1\\INNER\\*.*", kSelectSubdirs, kPassIndex), Strings{});
  // A directory that does not exist gives an empty list, just as the empty INNER does above.
  EXPECT_EQ(collect_names(ctx, "A:\\NONE\\*.*", kSelectSubdirs, kPassIndex), Strings{});

  // In listing mode a directory without files still returns a value, and two NUL characters mark
  // it as empty. With files, the value starts with the first name, here the F of F.TXT.
  auto mark = FILEDIRX(ctx, run, "A:\\DIR1\\INNER\\*.*", kSelectFiles, kPassList);
  ASSERT_TRUE(mark);
  // Built by count, since a string made from the literal "\0\0" would end at its first NUL and be
  // empty.
  EXPECT_EQ(*mark, std::string(2, '\0'));
  mark = FILEDIRX(ctx, run, "A:\\DIR1\\*.*", kSelectFiles, kPassList);
  EXPECT_EQ((*mark)[0], 'F');
}

TEST_F(ReaderTest, VolumeLabelWithItsDateOrNone) {
  // Non-zero beforehand, to show that a missing label clears both fields and does not just leave
  // them alone.
  run.label_date = run.label_time = 7;
  EXPECT_FALSE(FILEDIRX(ctx, run, "A:\\", kSelectVolume, kPassIndex));
  EXPECT_EQ(run.label_date, 0);
  EXPECT_EQ(run.label_time, 0);
  FILEDIRX(ctx, run, "A:\\", kSelectVolume, kPassList);
  EXPECT_NE(out().find("Volume is not labeled"), std::string::npos);

  label(a, "Work");
  // The label's date is the modification time of the .dvxlabel file, so the test sets that.
  set_mtime(a.path() / ".dvxlabel", 2001, 2, 3, 4, 5, 6);
  // The directory part of the path does not exist. A volume search uses just the drive.
  auto got = FILEDIRX(ctx, run, "A:\\ANY\\THING", kSelectVolume, kPassIndex);
  ASSERT_TRUE(got);
  // Padded with blanks to 11 characters: 4 letters and 7 blanks. The case is kept as written.
  EXPECT_EQ(*got, "Work       ");
  EXPECT_EQ(run.label_date, platform::pack_dos_date(2001, 2, 3));
  EXPECT_EQ(run.label_time, platform::pack_dos_time(4, 5, 6));
  // Listing mode prints the label and returns nothing, even though there is one.
  EXPECT_FALSE(FILEDIRX(ctx, run, "A:\\", kSelectVolume, kPassList));
  EXPECT_NE(out().find("Volume label is Work       \n"), std::string::npos);
}

TEST_F(ReaderTest, ListingPrintsHeadingsAndIndentedNamesAndRecordsNothing) {
  a.write("one.txt", "1");
  a.write("sub/two.txt", "2");
  walk("A:\\", kPassList);
  EXPECT_EQ(ctx.cat.file_count, 0);
  // The one entry is the root slot; \SUB is listed without being recorded.
  EXPECT_EQ(ctx.cat.subdir_count, 1);
  auto at = [&](std::string_view s) { return out().find(s); };
  ASSERT_NE(at("A:\\*.*\n  ONE.TXT\n"), std::string::npos) << out();
  EXPECT_GT(at("A:\\SUB\\*.*\n  TWO.TXT\n"), at("ONE.TXT"));
}

TEST_F(ReaderTest, PagerWaitsAtTheScreenHeight) {
  // Adding 10 gives two digits throughout, F10 to F21, so that name order is also number order.
  for (int i = 0; i < 12; ++i) a.write("f" + std::to_string(i + 10) + ".txt", "x");
  ctx.con.scr.rows = 10;
  // One key more than the expected single prompt needs. A second prompt would thus be answered and
  // show up in the count.
  h.dev.keys({'x', 'x'});
  walk("A:\\", kPassList);
  size_t more = 0;
  // Starting again at `at + 1` moves past the match just counted; otherwise the loop would never
  // end.
  for (size_t at = out().find("--More--"); at != std::string::npos;
       at = out().find("--More--", at + 1))
    ++more;
  EXPECT_EQ(more, 1u) << out();
}

TEST_F(ReaderTest, FirstPageUnderAMenuBoxIsTheRowsBelowIt) {
  for (int i = 0; i < 12; ++i) a.write("f" + std::to_string(i + 10) + ".txt", "x");
  ctx.con.scr.rows = 25;
  ctx.con.scr.scroll_top = 18;  // a menu box above: 7 rows scroll
  h.dev.keys({'x', 'x', 'x'});
  walk("A:\\", kPassList);
  // The heading and four names fit under the box; the rest after the clear.
  size_t first = out().find("--More--");
  ASSERT_NE(first, std::string::npos) << out();
  EXPECT_GT(first, out().find("F13.TXT")) << out();
  // The prompt comes after five lines, the heading and F10 to F13, so F14 must lie beyond it.
  EXPECT_LT(first, out().find("F14.TXT")) << out();
  // The other eight names fit on the full screen, so there is no second prompt.
  EXPECT_EQ(out().find("--More--", first + 1), std::string::npos) << out();
}

TEST_F(ReaderTest, CtrlCEndsAListing) {
  for (int i = 0; i < 5; ++i) a.write("d" + std::to_string(i) + "/f.txt", "x");
  // Key code 3 is Ctrl-C. It must set user_break and end the listing before the last directory,
  // D4, gets its heading.
  h.dev.keys({3});
  walk("A:\\", kPassList);
  EXPECT_EQ(ctx.con.kbd.user_break, 1);
  EXPECT_EQ(out().find("A:\\D4\\"), std::string::npos) << out();
}

TEST_F(ReaderTest, LowMemoryEndsTheDirectoryButNotTheWalk) {
  a.write("a1.txt", "1");
  a.write("a2.txt", "2");
  a.write("sub/b.txt", "b");
  // The shortage ends a directory after its first file: A1.TXT is recorded and A2.TXT is not. \SUB
  // is still entered and gets B.TXT in the same way. idx.abort, which would mean the end of the
  // whole walk, stays clear.
  h.os.memory.set_override(4095);
  h.dev.keys({'x', 'x'});
  walk();
  EXPECT_EQ(entries(), (Strings{"Root:A1.TXT", "\\SUB:.ID", "\\SUB:B.TXT"}));
  EXPECT_NE(out().find("Almost out of memory, directory partially processed"), std::string::npos);
  EXPECT_FALSE(ctx.idx.abort);
}

TEST_F(ReaderTest, SubdirectoryLimitStopsTheWalkKeepingWhatWasRead) {
  make_tables(ctx, 50, 3, 2);
  a.write("d1/d2/d3/f.txt", "f");
  h.dev.keys({'x'});
  walk();
  // The table of 3 holds the root and \D1 when the walk stops; \D1\D2 is not stored. Unlike low
  // memory, this does set idx.abort.
  EXPECT_EQ(subdirs(), (Strings{"\\D1"}));
  EXPECT_TRUE(ctx.idx.abort);
  EXPECT_NE(out().find("Reached limit of 3 subdirectories"), std::string::npos);
}

TEST_F(ReaderTest, HostileTreeIsWalkedWithoutLeavingTheDrive) {
  // A second tree that is not part of drive A:. S.TXT exists just here and inside far.zip, so
  // finding that name among the entries proves that a link was followed.
  TempDir outside;
  outside.write("secret/s.txt", "s");
  a.write("ok.txt", "o");
  a.write("locked/in.txt", "i");
  a.write("noread.txt", "n");
  ASSERT_EQ(mkfifo((a.path() / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink(".", a.path() / "loop");
  std::filesystem::create_directory_symlink(outside.path() / "secret", a.path() / "escape");
  outside.write("far.zip", make_zip({{"s.txt", "s"}}, 0x2821, 0));
  std::filesystem::create_symlink(outside.path() / "far.zip", a.path() / "far.zip");
  a.write(std::string("bad\xff\xfe.txt"), "b");
  // The modes are cleared last, after everything has been written. Root ignores them, so whether
  // \LOCKED\IN.TXT gets read depends on who runs the test, and nothing is asserted about it.
  chmod((a.path() / "locked").c_str(), 0);
  chmod((a.path() / "noread.txt").c_str(), 0);

  walk();

  Strings got = entries();
  for (const auto& e : got) {
    EXPECT_EQ(e.find("S.TXT"), std::string::npos) << "left the drive: " << e;
    EXPECT_EQ(e.find("PIPE"), std::string::npos) << "a FIFO is not a file";
  }
  auto has = [&](const std::string& e) {
    return std::find(got.begin(), got.end(), e) != got.end();
  };
  EXPECT_TRUE(has("Root:OK.TXT"));
  EXPECT_TRUE(has("Root:NOREAD.TXT"));
  EXPECT_TRUE(has("Root:LOOP.")) << "a link is a file, never entered";
  EXPECT_TRUE(has("Root:ESCAPE."));
  EXPECT_TRUE(has("Root:FAR.ZIP")) << "recorded, but its members stay unread";
  EXPECT_TRUE(has("\\LOCKED:.ID"));
  // Neither link became a directory, so the loop could not repeat and the other tree was not
  // entered.
  EXPECT_EQ(subdirs(), (Strings{"\\LOCKED"}));
  bool bad_name = false;
  // Compares just the start of the name; what stands in for the two invalid bytes is left open.
  for (const auto& e : got) bad_name |= e.rfind("Root:BAD", 0) == 0;
  EXPECT_TRUE(bad_name) << "a name that is not UTF-8 is still recorded";
  EXPECT_FALSE(ctx.idx.abort);
}

// A link named like an archive that leads to a pipe on the same drive is
// recorded, but opening it must not wait for a writer. (Should it wait, the
// test opens the pipe's other end after a few seconds, so it fails instead
// of hanging.)
TEST_F(ReaderTest, ArchiveLinkedToAPipeIsNotWaitedOn) {
  const auto pipe = a.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("pipe", a.path() / "pipe.zip");
  a.write("after.txt", "a");
  // Shared between the two threads, hence atomic: the test sets `done` and the watchdog sets
  // `waited`.
  std::atomic<bool> done{false}, waited{false};
  std::thread watchdog([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Until the three seconds are over, the thread just checks `done` every 10 ms.
      if (std::chrono::steady_clock::now() < until) continue;
      // Opening a FIFO for writing with O_NONBLOCK fails as long as nobody has it open for
      // reading. Success therefore means that the walk is at the other end, and this open also
      // releases it.
      int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        waited = true;
        close(fd);
      }
    }
  });
  h.dev.keys({'x', 'x'});
  walk();
  // Must come before the join, since the watchdog loops until it sees it.
  done = true;
  watchdog.join();
  EXPECT_FALSE(waited) << "indexing waited on the pipe behind PIPE.ZIP";
  EXPECT_EQ(entries(), (Strings{"Root:AFTER.TXT", "Root:PIPE.ZIP"}));
}

TEST_F(ReaderTest, TreeDeeperThanADosPathIsCutWithANotice) {
  std::string rel;
  // Each level adds 9 characters to the DOS path, so 30 levels would need 270.
  for (int i = 0; i < 30; ++i) rel += "abcdefgh/";
  a.write(rel + "deep.txt", "d");
  h.dev.keys({'x', 'x'});  // the pager stops after a screenful of "No files match"
  walk();
  EXPECT_NE(out().find("Path too long, not read: A:\\ABCDEFGH\\"), std::string::npos);
  ASSERT_GT(ctx.cat.subdir_count, 20);
  // The 6 is the room that "A:" and "\*.*" take around a path in a search. At 9 characters a
  // level, 27 levels give 243 + 6 = 249 and still fit; a 28th gives 258 and does not.
  for (int i = 1; i < ctx.cat.subdir_count; ++i)
    EXPECT_LE(ctx.cat.subdirs[i].path.size() + 6, 255u);
  EXPECT_FALSE(ctx.idx.abort);
}

// A consumer that writes down what the walk tells it.
struct EventLog : WalkSink {
  Strings events;
  // When set, file() returns false after the first name, which asks the walk for no more files of
  // that directory.
  bool stop_files = false;
  void enter(const WalkPlace& at) override { events.push_back("enter " + at.spec); }
  bool file(const WalkPlace&, const std::string& name, const platform::FindData&) override {
    events.push_back("file " + name);
    return !stop_files;
  }
  void files_done(const WalkPlace&, bool any) override {
    events.push_back(any ? "done" : "done, none");
  }
  // Returning true lets the walk go into the child.
  bool subdirectory(const std::string& child) override {
    events.push_back("subdir " + child);
    return true;
  }
};

TEST_F(ReaderTest, WalkTellsItsSinkEachDirectoryFileAndSubdirectory) {
  a.write("b.txt", "b");
  a.write("a.txt", "a");
  a.write("d/e/c.txt", "c");
  a.write("d/x.txt", "x");
  EventLog log;
  walk_tree(ctx, run, "A:\\", false, log);
  EXPECT_EQ(log.events, (Strings{"enter A:\\*.*", "file A.TXT", "file B.TXT", "done",
                                 "subdir A:\\D", "enter A:\\D\\*.*", "file X.TXT", "done",
                                 "subdir A:\\D\\E", "enter A:\\D\\E\\*.*", "file C.TXT", "done"}));
  // A sink that wants no more files of a directory still gets its subtree.
  EventLog first_only;
  first_only.stop_files = true;
  walk_tree(ctx, run, "A:\\", false, first_only);
  // Event 0 is the enter. B.TXT is missing, yet files_done still reports that there were files,
  // and the last event comes from \D\E.
  EXPECT_EQ(first_only.events[1], "file A.TXT");
  EXPECT_EQ(first_only.events[2], "done");
  EXPECT_EQ(first_only.events.back(), "done");
  EXPECT_EQ(ctx.cat.file_count, 0) << "the walk records nothing itself";
}

TEST_F(ReaderTest, OutsideInterruptStopsTheWalk) {
  for (int i = 0; i < 5; ++i) a.write("d" + std::to_string(i) + "/f.txt", "x");
  h.dev.pending_break = true;  // SIGINT from another terminal
  walk();
  EXPECT_EQ(ctx.con.kbd.user_break, 1);
  // Not even \D0:.ID is there, so the break is noticed before anything is recorded.
  EXPECT_EQ(entries(), Strings{});
}

// Makes `name` below the directory open on `dirfd`, with a file in it, and
// returns the new directory open (relative calls: no path gets long).
int make_level(int dirfd, const std::string& name, const char* file) {
  // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
  EXPECT_EQ(mkdirat(dirfd, name.c_str(), 0755), 0) << name;
  // The caller owns this descriptor and has to close it.
  int fd = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY);
  close(openat(fd, file, O_WRONLY | O_CREAT, 0644));
  return fd;
}

// Removes what make_level made below `dirfd`, deepest first.
void remove_below(int dirfd) {
  // closedir also closes the descriptor that the stream was opened on, so the stream gets a
  // duplicate and `dirfd` stays open for the caller.
  DIR* d = fdopendir(dup(dirfd));
  std::vector<std::pair<std::string, bool>> names;
  // The names are collected before anything is removed, so that the directory does not change
  // while it is being read.
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names.push_back({e->d_name, e->d_type == DT_DIR});
  closedir(d);
  for (const auto& [name, is_dir] : names) {
    if (is_dir) {
      int fd = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY);
      // A directory can be removed only when it is empty, so its contents go first.
      remove_below(fd);
      close(fd);
    }
    unlinkat(dirfd, name.c_str(), is_dir ? AT_REMOVEDIR : 0);
  }
}

TEST_F(ReaderTest, HostPathsLongerThanTheHostLimitAreWalked) {
  // Twenty levels of 250-character names, each with a file and a sibling
  // directory holding another: forty directories, a host path of over
  // 5,000 bytes at the bottom, while the DOS path of short names stays short.
  make_tables(ctx, 200, 50, 2);
  int fd = open(a.path().c_str(), O_RDONLY | O_DIRECTORY);
  int files = 0;
  for (int i = 0; i < 20; ++i) {
    std::string name = std::string(1, static_cast<char>('a' + i)) + std::string(249, 'x');
    // The sibling shares its first 245 characters with the main directory and differs just in the
    // tail, so short names cut from the front would collide unless numbered.
    close(make_level(fd, name.substr(0, 245) + "-side", "side.txt"));
    // Opened relative to `fd`, so `fd` can be closed only afterwards.
    int next = make_level(fd, name, "in.txt");
    close(fd);
    fd = next;
    files += 2;
  }
  close(fd);
  h.dev.keys({'x', 'x', 'x', 'x'});
  walk();
  int found = 0;
  // Counts by extension, which leaves out the .ID entries of the directories.
  for (int i = 0; i < ctx.cat.file_count; ++i) found += ctx.cat.files[i].ext == std::string("TXT");
  EXPECT_EQ(found, files);
  EXPECT_EQ(ctx.cat.subdir_count - 1, 40);
  // Twenty short names of at most 8 characters, each with a backslash, make 180 at most and stay
  // below the DOS limit.
  EXPECT_EQ(out().find("Path too long"), std::string::npos);
  int root = open(a.path().c_str(), O_RDONLY | O_DIRECTORY);
  // Relative calls again, since a path this long cannot be passed to the system in one piece.
  remove_below(root);
  close(root);
}

}  // namespace
}  // namespace dv::test
