// Reading back what an ending signal left: the rescue file that standard
// error names, and the disks a database file holds.
#pragma once
#include <cstdio>
#include <string>

#include "tests/e2e/tmux.h"

namespace dv::e2e {

// The host path that the rescue message names ("... written to C:\X (PATH)").
inline std::string rescue_path(const std::string& err) {
  const std::string said = "dirvault: unsaved data written to ";
  size_t at = err.find(said);
  if (at == std::string::npos) return {};
  size_t open = err.find(" (", at), close = err.find(")\n", at);
  return open != std::string::npos && close != std::string::npos
             ? err.substr(open + 2, close - open - 2)
             : "";
}

// The disks a database file holds, as the shell mode lists them.
inline std::string volumes_of(const std::string& db) {
  std::string out;
  FILE* p = popen(
      (shell_quote(DIRVAULT_BIN) + " --volumes --db " + shell_quote(db) + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace dv::e2e
