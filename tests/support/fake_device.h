// A console device for tests: keys come from a queue, standard output is
// collected, and the video buffer is kept as last presented.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/device.h"

namespace dv::test {

// Thrown by the test exit hook so that a test can see the program end.
struct ProgramExit {
  int status;
};

class FakeDevice : public platform::ConsoleDevice {
 public:
  // Queues key codes (an extended key becomes 0 and its scan code).
  void keys(std::initializer_list<int> codes);
  // Queues the characters of a text as keys.
  void type(std::string_view text);
  void write_stdout(std::string_view bytes) override { out += bytes; }
  void present(const platform::VideoBuffer& v) override {
    shown = v;
    ++presents;
  }
  void present_written(const platform::VideoBuffer& grid) override {
    written = grid;
    ++written_presents;
  }
  int read_key_byte() override;
  int poll_key_byte() override;
  bool enable_mouse(bool on) override {
    mouse_on = on;
    return mouse_available;
  }
  platform::MouseReport wait_mouse(int) override;
  bool take_break() override {
    bool b = pending_break;
    pending_break = false;
    return b;
  }
  int termination_signal() override { return terminating; }
  void invalidate() override { ++invalidates; }
  void stop_job() override { ++stops; }
  void rescue_running(bool on) override { rescue_held = on; }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void size(int& r, int& c) override {
    r = rows;
    c = columns;
  }

  std::deque<int> input;  // key bytes
  std::deque<platform::MouseReport> mouse_events;
  std::string out;           // everything written to standard output
  int terminating = 0;       // a deferred SIGTERM or SIGHUP
  bool rescue_held = false;  // between rescue_running(true) and (false)
  platform::VideoBuffer shown;
  platform::VideoBuffer written;  // the DOS method's grid as last handed over
  int presents = 0, written_presents = 0, suspends = 0, resumes = 0;
  int invalidates = 0, stops = 0;  // Ctrl+L and Ctrl+Z acted on
  bool mouse_available = true, mouse_on = false, pending_break = false;
  int rows = 25, columns = 80;
};

}  // namespace dv::test
