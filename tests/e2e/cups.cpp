// The private print server: configuration files written for a scheduler
// that runs in the foreground as the current user (as root it hands the
// jobs to its usual unprivileged user, so the directory is left readable),
// and a loopback listener standing in for the printer. A raw queue has no
// filter at all, and the scheduler writes a file: device only from a
// filter's output, so the device is the stock socket backend instead.
#include "tests/e2e/cups.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/tmux.h"

namespace dv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The administration programs live in sbin, which a user's PATH may lack.
const char* const kSbin = "/usr/sbin:/sbin";

// Returns the first executable match, with the sbin directories searched before PATH, or an empty
// string when there is none. With PATH unset, /usr/bin and /bin take its place.
std::string find_program(const std::string& name) {
  std::string path = std::string(kSbin) + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  std::istringstream dirs(path);
  for (std::string d; std::getline(dirs, d, ':');) {
    if (d.empty()) continue;
    fs::path p = fs::path(d) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Succeeds as soon as something accepts on the socket, which does not yet mean the scheduler
// answers requests; the constructor follows it with lpstat for that reason.
bool can_connect(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Reads one connection to its end (or until the object is stopped).
std::string read_job(int fd, const std::atomic<bool>& stopping) {
  std::string bytes;
  char buf[8192];
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    // The 200 ms limit brings the loop back to the stopping flag even when the peer goes silent. A
    // timeout (0) and an interrupted poll (-1) both just try again.
    if (poll(&p, 1, 200) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    // A raw socket job carries no length, so the sender closing the connection is what marks its
    // end.
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

bool PrivateCups::available() {
  for (const char* p : {"cupsd", "lp", "lpadmin", "lpstat"})
    if (find_program(p).empty()) return false;
  return true;
}

PrivateCups::PrivateCups() {
  std::string tmpl = (fs::temp_directory_path() / "dvcups-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    error_ = "cannot make a temporary directory";
    return;
  }
  dir_ = tmpl;
  // The scheduler's unprivileged user must reach the spool inside.
  chmod(dir_.c_str(), 0755);
  for (const char* d : {"etc", "spool", "spool/tmp", "cache", "state", "log"})
    fs::create_directories(dir_ + "/" + d);
  socket_path_ = dir_ + "/cups.sock";

  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listen_fd_, 4) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error_ = "cannot listen on the loopback address";
    return;
  }
  port_ = ntohs(addr.sin_port);
  server_ = std::thread([this] { serve(); });

  // As root the scheduler's administrators are root's group; otherwise the
  // user's own group, so that lpadmin is allowed.
  std::string group = "root";
  if (geteuid() != 0) {
    if (const struct group* gr = getgrgid(getegid())) group = gr->gr_name;
  }
  write_file(dir_ + "/etc/cups-files.conf", "ServerRoot " + dir_ +
                                                "/etc\n"
                                                "RequestRoot " +
                                                dir_ +
                                                "/spool\n"
                                                "TempDir " +
                                                dir_ +
                                                "/spool/tmp\n"
                                                "CacheDir " +
                                                dir_ +
                                                "/cache\n"
                                                "StateDir " +
                                                dir_ +
                                                "/state\n"
                                                "ErrorLog " +
                                                dir_ +
                                                "/log/error_log\n"
                                                "AccessLog " +
                                                dir_ +
                                                "/log/access_log\n"
                                                "PageLog " +
                                                dir_ +
                                                "/log/page_log\n"
                                                "SystemGroup " +
                                                group +
                                                "\n"
                                                "ServerBin /usr/lib/cups\n"
                                                "DataDir /usr/share/cups\n");
  write_file(
      dir_ + "/etc/cupsd.conf",
      "Listen " + socket_path_ +
          "\n"
          "LogLevel debug\n"
          "Browsing No\n"
          "BrowseLocalProtocols none\n"
          "DefaultShared No\n"
          "WebInterface No\n"
          "ErrorPolicy abort-job\n"
          "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
          "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n");

  const std::string cupsd = find_program("cupsd");
  const std::string conf = dir_ + "/etc/cupsd.conf", files = dir_ + "/etc/cups-files.conf";
  const std::string out = dir_ + "/log/stdout";
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execl(cupsd.c_str(), cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    error_ = "cannot start cupsd";
    return;
  }
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(20)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "cupsd ended at once: " + read_file(out) + read_file(dir_ + "/log/error_log");
      return;
    }
    if (can_connect(socket_path_)) {
      std::string said;
      if (client("lpstat -r", &said) == 0 &&
          said.find("scheduler is running") != std::string::npos) {
        running_ = true;
        return;
      }
    }
    usleep(100 * 1000);
  }
  error_ = "cupsd did not answer: " + read_file(out) + log();
}

// The order matters: the scheduler goes first, since it writes into the directory and sends to the
// listener; then the thread is joined before the descriptor it polls is closed; the directory goes
// last.
PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto start = Clock::now();
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (Clock::now() - start > std::chrono::seconds(10)) {
        // After 10 seconds without an exit the whole group is killed, and the blocking waitpid
        // leaves no zombie.
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(50 * 1000);
    }
  }
  // Both polling loops look at this flag at least every 200 ms or so when idle, which keeps the
  // join short.
  stopping_ = true;
  if (server_.joinable()) server_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

int PrivateCups::client(const std::string& command, std::string* out) const {
  const std::string line = "CUPS_SERVER=" + shell_quote(socket_path_) + " PATH=" + kSbin +
                           ":\"$PATH\" " + command + " 2>&1";
  FILE* p = popen(line.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PrivateCups::add_printer(const std::string& name, const std::string& driver) {
  // No SNMP queries: the device is nothing but the socket.
  std::string command =
      "lpadmin -p " + name + " -E -v socket://127.0.0.1:" + std::to_string(port_) + "/?snmp=false";
  if (!driver.empty()) command += " " + driver;
  std::string said;
  if (client(command, &said) == 0) return true;
  error_ = command + ": " + said;
  return false;
}

std::optional<std::string> PrivateCups::next_job(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [this] { return !jobs_.empty(); }))
    return std::nullopt;
  std::string job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

std::string PrivateCups::log() const { return read_file(dir_ + "/log/error_log"); }

// Takes one connection at a time and reads it to the end before accepting the next, so jobs_ keeps
// the order of acceptance. The mutex is held only for the push, never while reading.
void PrivateCups::serve() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string job = read_job(fd, stopping_);
    close(fd);
    // A connection that closes without sending anything is not counted as a job.
    if (job.empty()) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    arrived_.notify_all();
  }
}

}  // namespace dv::e2e
