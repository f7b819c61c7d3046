/*
 * Gets one launch decision from the arguments and turns it into an exit code: the version and
 * usage lines go to stdout with 0, every other outcome writes to stderr and returns 1.
 */
#include "command_line.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Skips the program name; with argc 0 the range stays empty.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  desktop::LaunchDecision decision = desktop::decide_launch(args);
  switch (decision.action) {
    case desktop::LaunchAction::Version:
      std::fputs(desktop::version_line().c_str(), stdout);
      return 0;
    case desktop::LaunchAction::Usage:
      std::fputs(desktop::usage_line().c_str(), stdout);
      return 0;
    case desktop::LaunchAction::SelfTest:
      std::fputs("the self-test is not built yet\n", stderr);
      return 1;
    case desktop::LaunchAction::Window:
      break;
  }
  std::fputs("Quelta could not open its window: the window is not built yet\n", stderr);
  return 1;
}
