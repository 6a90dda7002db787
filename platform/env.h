// The environment as the programs read it (DVXICNF, DVXIDIR, DVXDISP,
// COMSPEC, PROMPT, ...). Tests give a fresh program state its own values
// without touching the process environment.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace dv::platform {

class Environment {
 public:
  // The value of a variable; nullopt when it is not set.
  std::optional<std::string> get(const std::string& name) const;
  // Sets a variable for this program and the children it starts.
  void set(const std::string& name, const std::string& value);
  // Makes this environment independent of the process: only what is set here
  // (or given) is seen. Used by tests.
  void isolate(std::map<std::string, std::string> values = {});
  // The whole environment as NAME=VALUE strings, for a child process.
  std::map<std::string, std::string> all() const;

 private:
  bool isolated_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace dv::platform
