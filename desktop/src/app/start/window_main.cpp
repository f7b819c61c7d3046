/*
 * Turns the command line into an exit code: a refusal, a console answer and the self-test each
 * return before any window exists, while the remaining path blocks in the shell until the window
 * closes and then ends the job threads, also when the window could not be made.
 */
#include "command_line.hpp"
#include "jobs.hpp"
#include "selftest.hpp"
#include "start_up.hpp"
#include "window_shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  desktop::LaunchDecision decision = desktop::decide_launch(args);
  if (decision.action == desktop::LaunchAction::Refuse) {
    std::fputs(decision.refusal.c_str(), stderr);
    return desktop::REFUSED_EXIT_CODE;
  }
  if (const std::optional<std::string> answer = desktop::console_answer(decision.action)) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  if (decision.action == desktop::LaunchAction::SelfTest) return desktop::run_selftest();

  // The program writes no file: the OpenGL driver's shader cache stays off
  // unless the user asked for it.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

  // Moving the options out of decision works because the shell calls the creator once, on this
  // thread, while decision is still in scope.
  std::optional<std::string> error = desktop::run_window_shell(
      desktop::main_window_settings(),
      [&decision] { return desktop::create_app(std::move(decision.options)); });
  desktop::end_job_threads(desktop::JOB_EXIT_BOUND);
  if (error) {
    std::fprintf(stderr, "Quelta could not open its window: %s\n", error->c_str());
    return 1;
  }
  return 0;
}
