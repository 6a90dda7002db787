// A print server of the test's own: a CUPS scheduler with a private
// configuration, spool and log in a temporary directory, listening only on
// a domain socket there, and printers whose device is a socket on the
// loopback address that this object reads into memory. The system's own
// CUPS is never touched; the scheduler is stopped and the directory removed
// when the object goes.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace dv::e2e {

class PrivateCups {
 public:
  // True when the scheduler and the client programs are installed.
  static bool available();

  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Whether the scheduler came up; error() says why not.
  bool running() const { return running_; }
  const std::string& error() const { return error_; }

  // The value of CUPS_SERVER for clients of this scheduler.
  const std::string& server() const { return socket_path_; }

  // Adds a printer whose device is the loopback socket, or changes the
  // driver of one: without `driver` a raw printer (the bytes reach the
  // device as sent), else the words given to lpadmin for its driver
  // ("-m drv:///...", "-P file.ppd", "-o option=value"). False on failure,
  // with the tool's output in error().
  bool add_printer(const std::string& name, const std::string& driver = "");

  // Runs a client program (lp, lpstat, ...) of this scheduler through the
  // shell; its exit status, its output in `out`.
  int client(const std::string& command, std::string* out = nullptr) const;

  // The bytes of the next job that reached the device, waiting up to
  // `timeout_ms`; nullopt when none came.
  std::optional<std::string> next_job(int timeout_ms = 20000);

  // The scheduler's error log (for failure messages).
  std::string log() const;

 private:
  void serve();

  std::string dir_, socket_path_;
  pid_t pid_ = -1;
  bool running_ = false;
  std::string error_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread server_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> jobs_;
  std::atomic<bool> stopping_{false};
};

}  // namespace dv::e2e
