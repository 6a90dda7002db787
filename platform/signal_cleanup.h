// Files that a run removes when it ends before they are done: the
// unfinished outputs a signal (SIGTERM, SIGHUP) or an exit leaves behind.
// The removal runs inside the signal handler, so the paths are kept as
// host paths in fixed slots, and only unlink is called.
#pragma once
#include <string>

namespace dv::platform {

// Removes `host_path` should the run end by a signal or an exit before
// keep_on_signal; the slot, or -1 when every slot is taken.
int remove_on_signal(const std::string& host_path);
// The file of `slot` is no longer removed (it was finished or removed by
// its owner); `slot` becomes -1.
void keep_on_signal(int& slot);
// Removes the files still registered. Async-signal-safe.
void remove_registered_files();

}  // namespace dv::platform
