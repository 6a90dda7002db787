// The slots of files to remove when the run ends early.
#include "platform/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace dv::platform {
namespace {

struct Slot {
  volatile sig_atomic_t used = 0;
  char path[4096] = {};
};
// A run has a few outputs at a time at most.
Slot g_slots[8];
bool g_at_exit = false;

void remove_at_exit() { remove_registered_files(); }

}  // namespace

int remove_on_signal(const std::string& host_path) {
  if (host_path.empty() || host_path.size() >= sizeof g_slots[0].path) return -1;
  if (!g_at_exit) {
    g_at_exit = true;
    std::atexit(remove_at_exit);
  }
  for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
    Slot& s = g_slots[i];
    if (s.used) continue;
    std::memcpy(s.path, host_path.c_str(), host_path.size() + 1);
    s.used = 1;  // the path is whole before a handler may read it
    return i;
  }
  return -1;
}

void keep_on_signal(int& slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(g_slots))) g_slots[slot].used = 0;
  slot = -1;
}

void remove_registered_files() {
  for (Slot& s : g_slots) {
    if (!s.used) continue;
    s.used = 0;
    unlink(s.path);
  }
}

}  // namespace dv::platform
