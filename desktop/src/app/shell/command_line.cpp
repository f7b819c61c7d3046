#include "command_line.hpp"

#include "civil/model.hpp"
#include "model_index.hpp"

#include <algorithm>

namespace desktop {

namespace {

bool any_is(const std::vector<std::string>& args, const char* a, const char* b = nullptr) {
  return std::any_of(args.begin(), args.end(),
                     [&](const std::string& s) { return s == a || (b != nullptr && s == b); });
}

// The value is the argument right after the first occurrence of the option,
// whatever it is.
std::optional<std::string> option_value(const std::vector<std::string>& args, const char* option) {
  auto it = std::find(args.begin(), args.end(), option);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace

LaunchDecision decide_launch(const std::vector<std::string>& args) {
  LaunchDecision decision;
  if (any_is(args, "-V", "--version")) {
    decision.action = LaunchAction::Version;
  } else if (any_is(args, "-h", "--help")) {
    decision.action = LaunchAction::Usage;
  } else if (any_is(args, "--selftest")) {
    decision.action = LaunchAction::SelfTest;
  } else {
    decision.options.open = option_value(args, "--open");
    decision.options.theme = option_value(args, "--theme");
    decision.options.ask = option_value(args, "--ask");
  }
  return decision;
}

std::string version_line() {
  return app_title() + " " + PROGRAM_VERSION + " (model " + civil::MODEL_ID + ")\n";
}

std::string usage_line() {
  return "usage: " + program_name() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n";
}

}  // namespace desktop
