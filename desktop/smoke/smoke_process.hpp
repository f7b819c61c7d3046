#pragma once

// Child processes for the checks that run the program or a window from
// outside: starting, waiting, stopping, and a private Xvfb server.

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace smoke {

using Clock = std::chrono::steady_clock;

// The build's slowness against a plain one: the sanitizer configuration sets
// it, and every deadline of the checks stretches by it.
#ifndef QV_SMOKE_TIME_SCALE
#define QV_SMOKE_TIME_SCALE 1
#endif

// A deadline `seconds` from now, as long as this build needs.
inline Clock::time_point deadline_in(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds * QV_SMOKE_TIME_SCALE));
}

[[noreturn]] inline void exec_or_die(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  execvp(pointers[0], pointers.data());
  std::fprintf(stderr, "cannot run %s: %s\n", pointers[0], std::strerror(errno));
  _exit(127);
}

inline bool on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// Waits for `pid` to end; nothing when it is still running at the deadline.
inline std::optional<int> wait_until(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline void stop(pid_t pid, int signal) {
  kill(pid, signal);
  if (!wait_until(pid, deadline_in(5))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Starts a private Xvfb server that picks a free display number itself, so
// parallel tests never meet. Gives its pid and display name. On its way to a
// free number Xvfb logs each one in use ("server already running"); that log
// is shown only when the server does not start. `screen` is WIDTHxHEIGHTxDEPTH.
inline std::optional<std::pair<pid_t, std::string>> start_xvfb(const std::string& screen = "1600x1000x24") {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  std::FILE* log = std::tmpfile();
  pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    if (log != nullptr) dup2(fileno(log), STDERR_FILENO);
    exec_or_die({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                 "-nolisten", "tcp"});
  }
  close(fds[1]);
  std::string number;
  pollfd fd{fds[0], POLLIN, 0};
  const auto deadline = deadline_in(20);
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  const bool started = number.find('\n') != std::string::npos;
  if (!started) stop(server, SIGTERM);
  if (log != nullptr) {
    if (!started) {
      std::rewind(log);
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;) std::fwrite(buffer, 1, n, stderr);
    }
    std::fclose(log);
  }
  if (!started) return std::nullopt;
  return std::make_pair(server, ":" + number.substr(0, number.find('\n')));
}

}  // namespace smoke
