/*
 * Turns the arguments into one decision and composes the texts that go with it; printing and
 * exiting are left to the caller. decide_launch searches the whole line for version and help
 * first, then makes one pass from left to right that fills the option values or stops with a
 * refusal. The OPTIONS table serves the refusals, the check for a left-out value and the help
 * columns. The usage line and the comparisons in decide_launch spell the names out again, so a new
 * option has to be entered there too.
 */
#include "command_line.hpp"

#include "civil/model.hpp"
#include "model_index.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace desktop {

namespace {

struct OptionForm {
  std::string_view name;
  std::string_view value;  // as the usage line writes it; empty for a switch
  std::string_view alias;
  std::string_view what;

  std::string form() const { return std::string(name) + (value.empty() ? "" : " ") + std::string(value); }
};

// Every option, in the order of the usage line.
constexpr std::array<OptionForm, 6> OPTIONS{{
    {"--open", "<model>/<capability>", "", "open a capability, computed at once, or a model's page"},
    {"--theme", "dark|light", "", "the window's theme (without it, the system's)"},
    {"--ask", "\"question\"", "", "answer a question in words (--open is then not used)"},
    {"--selftest", "", "", "compute every worked example and print the report"},
    {"--version", "", "-V", "print the version"},
    {"--help", "", "-h", "print this help"},
}};

bool any_is(const std::vector<std::string>& args, const char* a, const char* b) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || s == b; });
}

// Without the check for an empty alias, an empty argument would match the first option that has
// none, and --ask "" would be refused as lacking its value.
const OptionForm* option_named(std::string_view name) {
  for (const OptionForm& option : OPTIONS)
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  return nullptr;
}

std::string options_list() {
  std::string list;
  for (const OptionForm& option : OPTIONS) list += (list.empty() ? "" : ", ") + option.form();
  return list;
}

// Starts from a fresh decision, so values read before the bad argument are not passed on.
LaunchDecision refused(const std::string& why) {
  LaunchDecision decision;
  decision.action = LaunchAction::Refuse;
  decision.refusal = program_name() + ": " + why + "\n";
  return decision;
}

}  // namespace

LaunchDecision decide_launch(const std::vector<std::string>& args) {
  LaunchDecision decision;
  if (any_is(args, "-V", "--version")) {
    decision.action = LaunchAction::Version;
    return decision;
  }
  if (any_is(args, "-h", "--help")) {
    decision.action = LaunchAction::Usage;
    return decision;
  }
  bool selftest = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--selftest") {
      selftest = true;
      continue;
    }
    // Points into the decision being built; null means the argument takes no value here. Version
    // and help never get this far.
    std::optional<std::string>* slot = arg == "--open"    ? &decision.options.open
                                       : arg == "--theme" ? &decision.options.theme
                                       : arg == "--ask"   ? &decision.options.ask
                                                          : nullptr;
    if (slot == nullptr) {
      // A lone "-" is reported as an unexpected argument, "-x" as an unknown option.
      const bool option_like = arg.size() > 1 && arg[0] == '-';
      return refused((option_like ? "Unknown option \"" : "Unexpected argument \"") + arg +
                     "\". Options: " + options_list() + ".");
    }
    // An option in the place of the value means the value was left out.
    if (i + 1 == args.size() || option_named(args[i + 1]) != nullptr)
      return refused(arg + " needs a value: " + option_named(arg)->form() + ".");
    // Steps over the value so that the loop resumes behind it. Only names in OPTIONS are barred as
    // values, so --ask "-5 + 3" is taken.
    const std::string& value = args[++i];
    // Runs before the test for a repeat: "--theme dark --theme blue" is refused although the
    // second value would not count.
    if (arg == "--theme" && value != "dark" && value != "light")
      return refused("--theme takes dark or light, not \"" + value + "\".");
    // Given twice, the first one counts.
    if (!*slot) *slot = value;
  }
  // Waits for the end of the pass, so a bad argument is refused even beside --selftest; values
  // given with it are dropped.
  if (selftest) {
    decision.action = LaunchAction::SelfTest;
    decision.options = {};
  }
  return decision;
}

std::string version_line() {
  return app_title() + " " + PROGRAM_VERSION + " (model " + civil::MODEL_ID + ")\n";
}

std::string usage_line() {
  std::string text = "usage: " + program_name() +
                     " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | "
                     "--version | --help\n";
  auto column = [](const OptionForm& option) {
    return (option.alias.empty() ? "" : std::string(option.alias) + ", ") + option.form();
  };
  std::size_t width = 0;
  // The widest left column is "--open <model>/<capability>" with 27 characters, so "-h, --help"
  // with 10 gets 27 + 2 - 10 = 19 blanks before its description.
  for (const OptionForm& option : OPTIONS) width = std::max(width, column(option).size());
  for (const OptionForm& option : OPTIONS) {
    const std::string shown = column(option);
    text += "  " + shown + std::string(width + 2 - shown.size(), ' ') + std::string(option.what) + "\n";
  }
  return text;
}

std::optional<std::string> console_answer(LaunchAction action) {
  if (action == LaunchAction::Version) return version_line();
  if (action == LaunchAction::Usage) return usage_line();
  return std::nullopt;
}

}  // namespace desktop
