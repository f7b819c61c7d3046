#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The option values the window receives from the command line.
struct LaunchOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

enum class LaunchAction { Version, Usage, SelfTest, Window };

struct LaunchDecision {
  LaunchAction action = LaunchAction::Window;
  LaunchOptions options;  // filled only for LaunchAction::Window
};

// Decides what the program does. Every argument is examined wherever it
// stands, also one that is the value of another option; the first rule that
// matches wins. `args` excludes the program path.
LaunchDecision decide_launch(const std::vector<std::string>& args);

inline constexpr const char* PROGRAM_VERSION = "1.2.0";

std::string version_line();
std::string usage_line();

}  // namespace desktop
