#include "command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using desktop::decide_launch;
using desktop::LaunchAction;

TEST(DesktopCommandLine, FirstMatchingRuleWins) {
  struct Case {
    std::vector<std::string> args;
    LaunchAction action;
  };
  const Case cases[] = {
      {{"-V"}, LaunchAction::Version},
      {{"--help", "--version"}, LaunchAction::Version},
      {{"--version", "--help"}, LaunchAction::Version},
      {{"--ask", "-V"}, LaunchAction::Version},
      {{"-h"}, LaunchAction::Usage},
      {{"--selftest", "-h"}, LaunchAction::Usage},
      {{"--selftest"}, LaunchAction::SelfTest},
      {{"-v", "-help", "--open=civil_engineering"}, LaunchAction::Window},
      {{}, LaunchAction::Window},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_launch(c.args).action, c.action) << ::testing::PrintToString(c.args);
  }
}

TEST(DesktopCommandLine, OptionValueIsTheNextArgumentWhateverItIs) {
  auto options = decide_launch({"--open", "--theme", "dark"}).options;
  EXPECT_EQ(options.open, "--theme");
  EXPECT_EQ(options.theme, "dark");
  EXPECT_FALSE(options.ask.has_value());

  EXPECT_FALSE(decide_launch({"--open"}).options.open.has_value());
  EXPECT_FALSE(decide_launch({"--open=civil_engineering"}).options.open.has_value());
  EXPECT_EQ(decide_launch({"--open", "a", "--open", "b"}).options.open, "a");
  EXPECT_EQ(decide_launch({"--theme", "Dark"}).options.theme, "Dark");
}

TEST(DesktopCommandLine, VersionAndUsageLines) {
  EXPECT_EQ(desktop::version_line(), "Quelta Civil Engineering 1.2.0 (model civil_engineering)\n");
  EXPECT_EQ(desktop::usage_line(),
            "usage: quelta-civil-engineering [--open <model>/<capability>] [--theme dark|light] "
            "[--ask \"question\"] | --selftest | --version\n");
}
