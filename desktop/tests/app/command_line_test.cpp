/*
 * Pins what each command line leads to and the exact wording of the refusal, version and usage
 * texts. One table pairs argument lists with the expected decision, and a single loop runs them
 * through decide_launch. The second test reads the version and usage texts directly.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using desktop::decide_launch;
using desktop::LaunchAction;

namespace {

const std::string OPTIONS =
    "Options: --open <model>/<capability>, --theme dark|light, --ask \"question\", --selftest, --version, --help.\n";

}  // namespace

// What each command line does: the action, the refusal's line, and the
// values the window gets.
TEST(DesktopCommandLine, EachLineHasOneAction) {
  using O = std::optional<std::string>;
  // The last three fields default to no value, so a row that leaves them out also checks that the
  // option stays unset. That holds for "--selftest --theme dark" too, where the theme is not
  // passed on.
  struct Case {
    std::vector<std::string> args;
    LaunchAction action;
    std::string refusal;
    O open{}, theme{}, ask{};
  };
  const std::string me = "quelta-civil-engineering: ";
  // The rows fix the precedence: version beats help, and both beat a bad option, a bad theme and
  // --selftest. "--ask -V" gives the version, while "-5 degrees?" is a valid question despite its
  // dash. When --open is repeated the first value stays, so "a" wins over "b".
  const Case cases[] = {
      {{"-V"}, LaunchAction::Version, ""},
      {{"--help", "--version"}, LaunchAction::Version, ""},
      {{"--ask", "-V"}, LaunchAction::Version, ""},
      {{"--bogus", "--version"}, LaunchAction::Version, ""},
      {{"-h"}, LaunchAction::Usage, ""},
      {{"--selftest", "-h"}, LaunchAction::Usage, ""},
      {{"--theme", "blue", "--help"}, LaunchAction::Usage, ""},
      {{"--selftest"}, LaunchAction::SelfTest, ""},
      {{"--selftest", "--theme", "dark"}, LaunchAction::SelfTest, ""},
      {{}, LaunchAction::Window, ""},
      {{"--open", "civil_engineering/manning_velocity", "--theme", "dark"}, LaunchAction::Window, "",
       "civil_engineering/manning_velocity", "dark"},
      {{"--theme", "light", "--ask", "-5 degrees?"}, LaunchAction::Window, "", O{}, "light", "-5 degrees?"},
      {{"--open", "a", "--open", "b"}, LaunchAction::Window, "", "a"},
      {{"--theme", "blue"}, LaunchAction::Refuse, me + "--theme takes dark or light, not \"blue\".\n"},
      {{"--theme", "Dark"}, LaunchAction::Refuse, me + "--theme takes dark or light, not \"Dark\".\n"},
      {{"--open"}, LaunchAction::Refuse, me + "--open needs a value: --open <model>/<capability>.\n"},
      {{"--open", "--theme", "dark"}, LaunchAction::Refuse,
       me + "--open needs a value: --open <model>/<capability>.\n"},
      {{"--ask"}, LaunchAction::Refuse, me + "--ask needs a value: --ask \"question\".\n"},
      {{"--bogus"}, LaunchAction::Refuse, me + "Unknown option \"--bogus\". " + OPTIONS},
      {{"--open=civil_engineering"}, LaunchAction::Refuse, me + "Unknown option \"--open=civil_engineering\". " + OPTIONS},
      {{"-v"}, LaunchAction::Refuse, me + "Unknown option \"-v\". " + OPTIONS},
      {{"--theme", "dark", "manning"}, LaunchAction::Refuse, me + "Unexpected argument \"manning\". " + OPTIONS},
      {{"--selftest", "stray"}, LaunchAction::Refuse, me + "Unexpected argument \"stray\". " + OPTIONS},
  };
  for (const Case& c : cases) {
    const desktop::LaunchDecision got = decide_launch(c.args);
    // The rows have no label, so the printed arguments identify the one that failed.
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(got.action, c.action) << line;
    EXPECT_EQ(got.refusal, c.refusal) << line;
    EXPECT_EQ(got.options.open, c.open) << line;
    EXPECT_EQ(got.options.theme, c.theme) << line;
    EXPECT_EQ(got.options.ask, c.ask) << line;
  }
}

TEST(DesktopCommandLine, VersionAndUsageLines) {
  EXPECT_EQ(desktop::version_line(), "Quelta Civil Engineering 1.2.0 (model civil_engineering)\n");
  // The first line is compared whole, with its line break. The option texts searched for further
  // down start with a line break and end in two spaces, so the summary line cannot satisfy them.
  const std::string usage = desktop::usage_line();
  EXPECT_EQ(usage.substr(0, usage.find('\n') + 1),
            "usage: quelta-civil-engineering [--open <model>/<capability>] [--theme dark|light] "
            "[--ask \"question\"] | --selftest | --version | --help\n");
  // Every option has a line of its own.
  for (const char* option : {"\n  --open <model>/<capability>  ", "\n  --theme dark|light  ", "\n  --ask \"question\"  ",
                             "\n  --selftest  ", "\n  -V, --version  ", "\n  -h, --help  "})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}
