// A file held by another running program: a child process that takes the
// file's lock (flock) and keeps it until the object goes.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace dv::test {

class HeldFile {
 public:
  explicit HeldFile(const std::string& host_path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int fd = ::open(host_path.c_str(), O_RDONLY);
      char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      ssize_t ignored = write(ready[1], &ok, 1);
      (void)ignored;
      for (;;) pause();
    }
    ::close(ready[1]);
    char ok = 'n';
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~HeldFile() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// The names of our temporary files that a killed run may leave: every save
// and backup temporary and every tool output.
inline std::vector<std::string> temp_names() {
  std::vector<std::string> v;
  for (char c : std::string_view("$123456789")) v.push_back(std::string("DVSAVE.$$") + c);
  v.push_back("DVSAVE.$$B");
  for (char c : std::string_view("123456789")) v.push_back(std::string("DVSAVE.$B") + c);
  for (char c : std::string_view("0123456789")) v.push_back(std::string("DVTOOL.$$") + c);
  return v;
}

}  // namespace dv::test
