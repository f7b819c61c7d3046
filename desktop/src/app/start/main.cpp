// The program as started: it answers --version and --help and refuses a bad
// command line itself, and hands everything else to the window program
// beside it. It links none of the window, OpenGL and SVG libraries, whose
// loading would cost a console answer many times its own work.
#include "command_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* WINDOW_PROGRAM = "quelta-civil-engineering-window";

std::string window_program_path() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return WINDOW_PROGRAM;
  const std::string path(self, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + WINDOW_PROGRAM;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const desktop::LaunchDecision decision = desktop::decide_launch(args);
  if (decision.action == desktop::LaunchAction::Refuse) {
    std::fputs(decision.refusal.c_str(), stderr);
    return desktop::REFUSED_EXIT_CODE;
  }
  if (const std::optional<std::string> answer = desktop::console_answer(decision.action)) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  const std::string program = window_program_path();
  execv(program.c_str(), argv);
  std::fprintf(stderr, "Quelta could not start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
