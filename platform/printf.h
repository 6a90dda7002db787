// printf into a new string, for messages with numbers and names. The
// compiler checks the arguments against the format.
#pragma once
#include <string>

namespace dv {

[[gnu::format(printf, 1, 2)]] std::string printf_string(const char* format, ...);

}  // namespace dv
