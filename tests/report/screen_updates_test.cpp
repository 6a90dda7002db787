// The screen at a real terminal (a pseudo-terminal): each screen update is
// written in one go with every screen method, the DOS method's bytes are
// those it always sent, and what was written is on the terminal before the
// program waits for a key, a Ctrl-S pause included.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "menus/menu.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "report/listing.h"
#include "tests/report/catalogue.h"
#include "tests/support/pty.h"
#include "tests/support/screen_model.h"

namespace dv {
namespace {

using test::Pty;

// Longer than any update takes, so that a quiet terminal means the program
// is waiting for a key.
constexpr int kQuietMs = 150;

// A key as the fake console queues it and as a terminal sends it.
struct Key {
  int code;
  std::string bytes;
};

const Key kPgDn{kKeyPgDn, "\033[6~"}, kPgUp{kKeyPgUp, "\033[5~"}, kEscape{kKeyEscape, "\033"};
Key typed(char c) { return {static_cast<unsigned char>(c), std::string(1, c)}; }

// A program state of its own with the test catalogue and a listing of two
// screen pages.
struct Program {
  explicit Program(int method) {
    test::make_catalogue(ctx);
    for (int i = 0; i < 30; ++i)
      test::add_file(ctx, ("F" + std::to_string(100 + i)).c_str(), "TXT", 1, 0x1821, 0, 1, 0);
    ctx.con.scr.method = method;
  }
  test::Harness h;
  Context& ctx = *h.ctx;
};

// Runs `work` at the terminal while a person types `keys`, each once the
// program has drawn and gone quiet. Gives what reached the terminal and
// the write calls of each update (the first one before the first key).
struct Session {
  std::string shown;
  std::vector<std::string> updates;
  std::vector<long> writes;
};

template <class Work>
Session at_terminal(Program& p, const std::vector<Key>& keys, Work work) {
  Pty pty;
  Session s;
  platform::TerminalDevice dev(pty.slave, pty.slave);
  pty.output();  // taking the terminal
  p.h.os.device = &dev;
  std::thread person([&] {
    long before = dev.write_calls();
    for (const Key& k : keys) {
      s.updates.push_back(pty.output(kQuietMs));
      s.shown += s.updates.back();
      s.writes.push_back(dev.write_calls() - before);
      before = dev.write_calls();
      pty.send(k.bytes);
    }
  });
  work(p.ctx);
  person.join();
  dev.flush();
  s.shown += pty.output();
  p.h.os.device = &p.h.dev;
  return s;
}

// The same keys on the fake console: what the program has always written.
template <class Work>
std::string on_fake_console(Program& p, const std::vector<Key>& keys, Work work) {
  for (const Key& k : keys) p.h.dev.keys({k.code});
  work(p.ctx);
  EXPECT_TRUE(p.h.dev.input.empty());
  return platform::cp437_to_utf8(p.h.dev.out);
}

// The program's own screen (video memory, or the DOS method's grid) as the
// model shows it.
std::vector<std::string> held_rows(const test::Harness& h) {
  std::vector<std::string> rows = h.screen();
  for (auto& r : rows) {
    for (char& c : r)
      if (static_cast<unsigned char>(c) >= 0x80) c = '#';
    r.erase(r.find_last_not_of(' ') + 1);
  }
  return rows;
}

std::vector<Key> listing_keys() {
  return {typed('\r'), typed('1'), typed('\r'), typed('s'), kPgDn, kPgUp, kPgDn, typed('q')};
}

void run_listing(Context& ctx) { EXPECT_EQ(list_files(ctx, kListSelect), 0); }
void run_menus(Context& ctx) { EXPECT_EQ(menu_do(ctx, menu_tables(ctx).main), 0); }

TEST(ScreenUpdates, EachUpdateIsOneWriteWithTheSameBytes) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    void (*work)(Context&);
    long most;  // write calls per update
  };
  // The main menu, the listing menu, the main menu again, and out by Escape.
  const Case cases[] = {{"menus", {typed('P'), typed('R'), kEscape}, run_menus, 3},
                        {"listing", listing_keys(), run_listing, 2}};
  for (int method : {kMethodDos, kMethodVga}) {
    for (const Case& c : cases) {
      Program terminal(method), fake(method);
      Session s = at_terminal(terminal, c.keys, c.work);
      ASSERT_EQ(s.writes.size(), c.keys.size());
      for (size_t i = 0; i < s.writes.size(); ++i)
        EXPECT_LE(s.writes[i], c.most) << c.what << ", method " << method << ", update " << i;
      std::string expected = on_fake_console(fake, c.keys, c.work);
      // The terminal's line discipline starts each new line at column 0.
      for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
        expected.insert(at, "\r");
      if (method == kMethodDos) {
        EXPECT_EQ(s.shown, expected) << c.what;
      }
      // The terminal ends up showing the screen the program holds.
      test::ScreenModel screen;
      screen.feed(s.shown);
      EXPECT_EQ(screen.rows(), held_rows(fake.h)) << c.what << ", method " << method;
    }
  }
}

// Ctrl-S typed together with the key that starts a screen listing: while
// paused, the header and the first lines are on the terminal.
TEST(ScreenUpdates, PauseShowsWhatWasWritten) {
  for (int method : {kMethodDos, kMethodVga}) {
    Program p(method);
    const std::vector<Key> keys = {typed('\r'),    typed('1'), typed('\r'),
                                   {'s', "s\x13"}, typed('x'), typed('q')};
    Session s = at_terminal(p, keys, run_listing);
    ASSERT_EQ(s.updates.size(), keys.size());
    // What reached the terminal from the start of the listing until the
    // person ended the pause.
    test::ScreenModel screen;
    for (size_t i = 0; i <= 4; ++i) screen.feed(s.updates[i]);
    const std::vector<std::string> rows = screen.rows();
    EXPECT_EQ(rows[0].substr(0, 25), "DIRVAULT.DIR File Listing") << method << "\n"
                                                                  << screen.text();
    EXPECT_NE(rows[2].find("Documents"), std::string::npos) << method << "\n" << screen.text();
    EXPECT_LE(s.writes[4], 2) << method;
  }
}

}  // namespace
}  // namespace dv
