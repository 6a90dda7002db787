// What a test's program showed: standard output (the DOS screen method)
// followed by the rows of the direct-method screen.
#pragma once
#include <string>

#include "tests/support/harness.h"

namespace dv::test {

inline std::string shown(const Harness& h) {
  std::string s = h.dev.out;
  for (const auto& r : h.screen()) s += r + "\n";
  return s;
}

}  // namespace dv::test
