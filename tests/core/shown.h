// What a test's program showed: standard output (the DOS screen method)
// followed by the rows of the direct-method screen.
#pragma once
#include <string>

#include "tests/support/harness.h"

namespace dv::test {

inline std::string shown(const Harness& h) {
  std::string s = h.dev.out;
  // On the DOS method the cells are only its grid of what it wrote.
  if (h.ctx->con.scr.method == kMethodDos) return s;
  for (const auto& r : h.screen()) s += r + "\n";
  return s;
}

}  // namespace dv::test
