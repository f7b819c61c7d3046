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

// Refuse: the command line holds an argument the program does not take; it
// says which on standard error and ends with REFUSED_EXIT_CODE, before any
// window.
enum class LaunchAction { Version, Usage, SelfTest, Window, Refuse };

inline constexpr int REFUSED_EXIT_CODE = 2;

struct LaunchDecision {
  LaunchAction action = LaunchAction::Window;
  LaunchOptions options;  // filled only for LaunchAction::Window
  std::string refusal;    // one line, for LaunchAction::Refuse
};

// Decides what the program does. --version and --help are found wherever
// they stand, also as the value of another option, and win in that order;
// any other line is read option by option, and the first argument that is
// not an option the program takes, or an option without its value, refuses
// it. `args` excludes the program path.
LaunchDecision decide_launch(const std::vector<std::string>& args);

inline constexpr const char* PROGRAM_VERSION = "1.2.0";

std::string version_line();
// The usage line, then one line for each option.
std::string usage_line();
// What --version and --help print; nothing for the other actions.
std::optional<std::string> console_answer(LaunchAction action);

}  // namespace desktop
