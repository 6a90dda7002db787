#include "tests/support/fake_device.h"

namespace dv::test {

void FakeDevice::keys(std::initializer_list<int> codes) {
  for (int k : codes) {
    if (k & 0xFF) {
      input.push_back(k & 0xFF);
    } else {
      input.push_back(0);
      input.push_back((k >> 8) & 0xFF);
    }
  }
}

void FakeDevice::type(std::string_view text) {
  for (char c : text) input.push_back(static_cast<uint8_t>(c));
}

int FakeDevice::read_key_byte() {
  if (input.empty()) return platform::kInputEnded;
  int b = input.front();
  input.pop_front();
  return b;
}

int FakeDevice::poll_key_byte() {
  if (input.empty()) return platform::kNoKey;
  return read_key_byte();
}

platform::MouseReport FakeDevice::wait_mouse(int) {
  // Nothing left to happen: the input has ended, as for read_key_byte;
  // otherwise a mouse wait in a test would poll for ever.
  if (mouse_events.empty() && input.empty()) throw ProgramExit{1};
  if (mouse_events.empty()) return {};
  auto m = mouse_events.front();
  mouse_events.pop_front();
  return m;
}

}  // namespace dv::test
