// Environment lookups, either the process's own or an isolated set.
#include "platform/env.h"

#include <cstdlib>
#include <cstring>

// Answers lookups from a private map laid over the process environment, so a value set here hides
// the process's own without changing it; once isolated, only the map is seen.
extern char** environ;

namespace dv::platform {

std::optional<std::string> Environment::get(const std::string& name) const {
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  if (isolated_) return std::nullopt;
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void Environment::set(const std::string& name, const std::string& value) { values_[name] = value; }

void Environment::isolate(std::map<std::string, std::string> values) {
  isolated_ = true;
  // Replaces the map, so values set earlier are dropped.
  values_ = std::move(values);
}

std::map<std::string, std::string> Environment::all() const {
  std::map<std::string, std::string> out;
  if (!isolated_) {
    for (char** e = environ; e && *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      // Splits at the first '=', so "A=b=c" gives A the value "b=c".
      if (eq) out[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
  }
  for (const auto& [k, v] : values_) out[k] = v;
  return out;
}

}  // namespace dv::platform
