// The key decoder: what xterm, tmux (TERM screen) and the Linux console send
// for each key the programs use, the pause that tells Escape from a sequence,
// typed UTF-8, and the mouse reports.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dv::platform {
namespace {

// Key codes as the programs use them; an extended key is scan << 8.
std::vector<int> decode_all(const std::string& bytes, bool lf_is_enter = false) {
  // Each string gets a fresh decoder, so nothing left pending by one case can leak into the next.
  KeyDecoder d(lf_is_enter);
  d.feed(bytes, 0);
  // The second argument settles what is still pending although no time has passed since the feed.
  // Without it a lone Escape would stay held and its case would see no key at all. The same call
  // turns a bare ESC [ into Alt+[ and discards a truncated sequence such as ESC [1;5.
  d.expire(0, true);
  std::vector<int> keys;
  while (d.has_key()) {
    int b = d.next_key_byte();
    // A zero byte announces an extended key, and only then is a second byte taken as its scan
    // code. Up arrives as 0 then 0x48 and is stored as 0x4800, which cannot be confused with the
    // plain byte 0x48, the letter H.
    keys.push_back(b != 0 ? b : d.next_key_byte() << 8);
  }
  return keys;
}

struct KeyCase {
  const char* what;
  // A std::string and not a char pointer, because the Ctrl+@ input is a single NUL byte that a C
  // string would end at.
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, TerminalSequencesGiveDosKeys) {
  // A literal is split where a hex digit follows an escape: "\x1b" "1" written as one piece would
  // be read as the single escape \x1b1. An empty key list means the input must be consumed without
  // giving any key.
  const KeyCase cases[] = {
      // Ordinary keys and the bytes a raw terminal sends for them.
      {"letter", "a", {'a'}},
      {"Enter is CR", "\r", {13}},
      {"Backspace sends DEL", "\x7f", {8}},
      {"Ctrl+H", "\x08", {8}},
      {"Tab", "\t", {9}},
      {"Ctrl+C", "\x03", {3}},
      {"Ctrl+S", "\x13", {0x13}},
      {"Ctrl+@ is extended 3", std::string(1, '\0'), {0x0300}},
      {"Shift+Tab", "\x1b[Z", {0x0F00}},
      // xterm, normal and application cursor keys.
      {"Up", "\x1b[A", {0x4800}},
      {"Down", "\x1b[B", {0x5000}},
      {"Right", "\x1b[C", {0x4D00}},
      {"Left", "\x1b[D", {0x4B00}},
      {"Home", "\x1b[H", {0x4700}},
      {"End", "\x1b[F", {0x4F00}},
      {"SS3 Up", "\x1bOA", {0x4800}},
      {"SS3 Left", "\x1bOD", {0x4B00}},
      {"SS3 Home", "\x1bOH", {0x4700}},
      {"SS3 End", "\x1bOF", {0x4F00}},
      {"Ins", "\x1b[2~", {0x5200}},
      {"Del", "\x1b[3~", {0x5300}},
      {"PgUp", "\x1b[5~", {0x4900}},
      {"PgDn", "\x1b[6~", {0x5100}},
      {"F1", "\x1bOP", {0x3B00}},
      {"F4", "\x1bOS", {0x3E00}},
      {"F5", "\x1b[15~", {0x3F00}},
      {"F6", "\x1b[17~", {0x4000}},
      {"F10", "\x1b[21~", {0x4400}},
      {"F11", "\x1b[23~", {0x8500}},
      {"Shift+F1", "\x1b[1;2P", {0x5400}},
      {"Shift+F4", "\x1b[1;2S", {0x5700}},
      {"Shift+F5", "\x1b[15;2~", {0x5800}},
      {"Shift+F10", "\x1b[21;2~", {0x5D00}},
      {"Alt+F1", "\x1b[1;3P", {0x6800}},
      {"Alt+F10", "\x1b[21;3~", {0x7100}},
      {"Ctrl+F1", "\x1b[1;5P", {0x5E00}},
      {"Ctrl+Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl+Right", "\x1b[1;5C", {0x7400}},
      {"Ctrl+End", "\x1b[1;5F", {0x7500}},
      {"Ctrl+Shift+Left counts as Ctrl", "\x1b[1;6D", {0x7300}},
      {"Shift+Up is Up", "\x1b[1;2A", {0x4800}},
      {"modified SS3 F1", "\x1bO2P", {0x5400}},
      // tmux and screen.
      {"tmux Home", "\x1b[1~", {0x4700}},
      {"tmux End", "\x1b[4~", {0x4F00}},
      {"tmux Ctrl+End", "\x1b[4;5~", {0x7500}},
      // The Linux console.
      {"console F1", "\x1b[[A", {0x3B00}},
      {"console F5", "\x1b[[E", {0x3F00}},
      {"console Shift+F3", "\x1b[25~", {0x5600}},
      {"console Shift+F10", "\x1b[34~", {0x5D00}},
      // rxvt forms.
      {"rxvt Home", "\x1b[7~", {0x4700}},
      {"rxvt Ctrl+Left", "\x1bOd", {0x7300}},
      {"rxvt Ctrl+End", "\x1b[8^", {0x7500}},
      // Alt as an ESC prefix.
      {"Alt+X", "\x1bx", {0x2D00}},
      {"Alt+Shift+X", "\x1bX", {0x2D00}},
      {"Alt+Q", "\x1bq", {0x1000}},
      {"Alt+M", "\x1bm", {0x3200}},
      {"Alt+1",
       "\x1b"
       "1",
       {0x7800}},
      {"Alt+0",
       "\x1b"
       "0",
       {0x8100}},
      // ESC on its own and at the edges of sequences.
      {"lone Escape", "\x1b", {27}},
      {"Escape Escape", "\x1b\x1b", {27, 27}},
      {"Escape before a sequence", "\x1b\x1b[A", {27, 0x4800}},
      {"Escape before a control key", "\x1b\r", {27, 13}},
      {"ESC [ alone is Alt+[", "\x1b[", {0x1A00}},
      {"ESC O alone is Alt+O", "\x1bO", {0x1800}},
      {"several keys in one read", "a\x1b[Ab\x1bOPc", {'a', 0x4800, 'b', 0x3B00, 'c'}},
      {"unknown sequence dropped", "\x1b[99~x", {'x'}},
      {"unknown final dropped", "\x1b[1;5Xy", {'y'}},
      {"focus report dropped", "\x1b[I", {}},
      {"sequence broken by a control byte", "\x1b[1\x03", {3}},
      {"truncated sequence dropped", "\x1b[1;5", {}},
      // Typed UTF-8 becomes code page 437.
      {"e acute", "\xc3\xa9", {0x82}},
      {"u umlaut", "\xc3\xbc", {0x81}},
      {"light shade", "\xe2\x96\x91", {0xB0}},
      {"pound between letters", "a\xc2\xa3z", {'a', 0x9C, 'z'}},
      {"euro is not in the code page", "\xe2\x82\xac", {}},
      {"CJK dropped", "\xe6\x97\xa5x", {'x'}},
      {"emoji dropped", "\xf0\x9f\x98\x80", {}},
      {"broken UTF-8 keeps the next byte", "\xc3(", {'('}},
      {"stray continuation byte",
       "\x80"
       "a",
       {'a'}},
      {"half a character at the end", "\xe2\x96", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, LineFeedIsEnterOnlyForStreams) {
  // By default a line feed stays byte 10, distinct from the 13 that Enter gives; only the flag
  // folds it into 13.
  EXPECT_EQ(decode_all("\n"), std::vector<int>{10});
  EXPECT_EQ(decode_all("y\n", true), (std::vector<int>{'y', 13}));
}

// Endless digits (a hostile program writing to the terminal) are held at a
// limit instead of overflowing, and the keys after them still arrive.
TEST(KeyDecoder, EndlessDigitsInASequenceAreCapped) {
  // Forty nines are far beyond a 64-bit integer, so a parameter summed up without a limit would
  // overflow.
  const std::string digits(40, '9');
  for (const char* start : {"\x1bO", "\x1b[1;"}) {
    // Skips the ESC so that the trace prints readable text.
    SCOPED_TRACE(start + 1);
    // Four nines set the expected result, whatever key that is: the long run must end up decoding
    // just like the short one. The x added to both shows that the decoder has left the sequence by
    // then.
    std::vector<int> want = decode_all(std::string(start) + "9999A");
    want.push_back('x');
    EXPECT_EQ(decode_all(start + digits + "Ax"), want);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
  KeyDecoder d;
  // With nothing pending there is no deadline, which is reported as -1.
  EXPECT_EQ(d.wait_ms(0), -1);
  d.feed("\x1b", 1000);
  EXPECT_FALSE(d.has_key());
  EXPECT_EQ(d.wait_ms(1000), kEscapeWaitMs);
  // The answer is the time left, not the full pause: 30 ms after the Escape it is 30 less.
  EXPECT_EQ(d.wait_ms(1030), kEscapeWaitMs - 30);
  d.expire(1030);
  EXPECT_FALSE(d.has_key()) << "too early";
  // The deadline itself counts as expired, so exactly kEscapeWaitMs after the byte is enough.
  d.expire(1000 + kEscapeWaitMs);
  EXPECT_EQ(d.next_key_byte(), 27);
  EXPECT_EQ(d.wait_ms(2000), -1);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("[1;", 20);
  EXPECT_FALSE(d.has_key());
  EXPECT_EQ(d.wait_ms(20), kEscapeWaitMs) << "the wait restarts with each byte";
  d.feed("5D", 40);
  // Ctrl+Left comes out as two bytes, 0 then 0x73, and after them the queue is empty and no wait
  // is left running.
  EXPECT_EQ(d.next_key_byte(), 0);
  EXPECT_EQ(d.next_key_byte(), 0x73);
  EXPECT_EQ(d.next_key_byte(), kNoKey);
  EXPECT_EQ(d.wait_ms(40), -1);
}

struct MouseCase {
  const char* what;
  std::string bytes;
  MouseReport want;
};

TEST(KeyDecoder, MouseReportsGivePressesAndMickeys) {
  // The first report only sets the position, so a press at 10;5 gives no movement. Later ones give
  // differences: from 10;5 to 12;4 is two columns right and one row up. X10 adds 32 to each value,
  // so '!' is 1, '"' is 2 and '#' is 3; "!!" followed by "#\"" therefore moves two columns and one
  // row.
  const MouseCase cases[] = {
      {"SGR left press", "\x1b[<0;10;5M", {1, 0, 0, 0}},
      {"SGR right press", "\x1b[<2;10;5M", {0, 1, 0, 0}},
      {"SGR middle press ignored", "\x1b[<1;10;5M", {0, 0, 0, 0}},
      {"SGR press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {1, 0, 0, 0}},
      {"SGR motion",
       "\x1b[<35;10;5M\x1b[<35;12;4M",
       {0, 0, 2 * kMickeysPerColumn, -kMickeysPerRow}},
      {"SGR drag with left held is no press",
       "\x1b[<32;3;3M\x1b[<32;1;3M",
       {0, 0, -2 * kMickeysPerColumn, 0}},
      {"SGR press after a move",
       "\x1b[<35;1;1M\x1b[<0;2;3M",
       {1, 0, kMickeysPerColumn, 2 * kMickeysPerRow}},
      {"X10 left press", "\x1b[M !!", {1, 0, 0, 0}},
      {"X10 right press", "\x1b[M\"!!", {0, 1, 0, 0}},
      {"X10 release", "\x1b[M#!!", {0, 0, 0, 0}},
      {"X10 motion", "\x1b[MC!!\x1b[MC#\"", {0, 0, 2 * kMickeysPerColumn, kMickeysPerRow}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, 0);
    // Even a report that adds nothing, such as a middle press or a release, counts as mouse
    // activity.
    EXPECT_TRUE(d.has_mouse()) << c.what;
    EXPECT_FALSE(d.has_key()) << c.what;
    MouseReport m = d.take_mouse();
    EXPECT_EQ(m.left_presses, c.want.left_presses) << c.what;
    EXPECT_EQ(m.right_presses, c.want.right_presses) << c.what;
    EXPECT_EQ(m.dx, c.want.dx) << c.what;
    EXPECT_EQ(m.dy, c.want.dy) << c.what;
    // Taking the report also clears it.
    EXPECT_FALSE(d.has_mouse()) << c.what;
  }
  KeyDecoder wheel;  // the mouse driver has no wheel
  // Button codes 64 and 65 are the wheel; they are swallowed whole and leave neither a mouse
  // report nor stray keys.
  wheel.feed("\x1b[<64;10;5M\x1b[<65;10;5M", 0);
  EXPECT_FALSE(wheel.has_mouse());
  EXPECT_FALSE(wheel.has_key());
}

TEST(KeyDecoder, MouseReportsBetweenKeysLeaveTheKeys) {
  KeyDecoder d;
  // The report lacks its final letter, so the key before it is ready while the mouse has nothing
  // yet.
  d.feed("a\x1b[<0;1;1", 0);
  EXPECT_EQ(d.next_key_byte(), 'a');
  EXPECT_FALSE(d.has_mouse());
  d.feed("M\x1b[M", 5);  // an X10 report cut after its introducer
  // Taken before the second press is complete, so each take must show one press and not a running
  // total.
  EXPECT_EQ(d.take_mouse().left_presses, 1);
  // Exactly three bytes belong to the X10 report: a blank for the left button, then column 1 and
  // row 1. The z after them must come out as a key.
  d.feed(" \x21\x21z", 10);
  EXPECT_EQ(d.take_mouse().left_presses, 1);
  EXPECT_EQ(d.next_key_byte(), 'z');
  EXPECT_EQ(d.next_key_byte(), kNoKey);
}

}  // namespace
}  // namespace dv::platform
