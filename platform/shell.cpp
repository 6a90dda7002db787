// Starting the command processor ("Push to DOS"): fork and exec without a
// shell in between, with exactly the environment given, and wait for it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform.h"

namespace dv::platform {

// Turns a program name, arguments and environment into an exec plan, runs it in a forked child and
// turns the wait status into one number. All allocation happens in plan_exec, before the fork; the
// child then only walks the finished paths.
std::vector<std::string> program_candidates(const std::string& program,
                                            const std::map<std::string, std::string>& env) {
  if (program.find('/') != std::string::npos) return {program};
  auto it = env.find("PATH");
  std::string path = it != env.end() ? it->second : "/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t colon = path.find(':', start);
    // An empty entry means the current directory: "/bin::/usr/bin" gives /bin/x, ./x and
    // /usr/bin/x for x.
    std::string dir = path.substr(start, colon - start);
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

ExecPlan plan_exec(std::vector<std::string> args, const std::map<std::string, std::string>& env) {
  ExecPlan p;
  p.args = std::move(args);
  for (const auto& [k, v] : env) p.env_strings.push_back(k + "=" + v);
  // Pointers are taken only once the vector is complete, since growing it can move short strings
  // stored inside their objects.
  for (auto& s : p.env_strings) p.envp.push_back(s.data());
  p.envp.push_back(nullptr);
  for (auto& s : p.args) p.argv.push_back(s.data());
  p.argv.push_back(nullptr);
  if (!p.args.empty()) p.paths = program_candidates(p.args[0], env);
  return p;
}

int exec_plan(ExecPlan& plan) {
  int err = ENOENT;
  for (auto& path : plan.paths) {
    execve(path.c_str(), plan.argv.data(), plan.envp.data());
    // A later ENOENT never hides a more telling error: EACCES followed by ENOENT stays EACCES.
    if (errno != ENOENT || err == ENOENT) err = errno;
  }
  return err;
}

bool wait_child(int pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

int run_program(const std::string& program, const std::map<std::string, std::string>& env) {
  if (program.empty()) return -1;
  ExecPlan plan = plan_exec({program}, env);

  // The child reports a failed exec through a close-on-exec pipe.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(fds[0]);
    int err = exec_plan(plan);
    ssize_t ignored = write(fds[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  // With this copy open, the read below would never see end of file after a successful exec.
  close(fds[1]);
  int child_err = 0;
  ssize_t n;
  do n = read(fds[0], &child_err, sizeof child_err);
  while (n < 0 && errno == EINTR);
  close(fds[0]);
  int status = 0;
  // The child is reaped even when its exec failed, so no zombie remains.
  if (!wait_child(pid, status)) return -1;
  // Bytes arrive only from a failed exec, which tells it apart from a program that itself exits
  // with 127.
  if (n > 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace dv::platform
