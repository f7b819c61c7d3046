#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "command_line.hpp"
#include "theme.hpp"

namespace desktop {

// Applies every waiting worker result to the open capability page; true
// when one was applied.
bool take_results(DesktopApp& app);

// One frame: results, palette, keys, then the top bar, side panel, page and
// About window. Runs between ImGui::NewFrame and ImGui::Render. True when a
// worker's result was applied in it.
bool app_update(DesktopApp& app);

// Opens what --open names ("model/capability", or a model alone); the reason
// when it names nothing this program holds, the home page staying.
std::optional<std::string> open_from_command_line(DesktopApp& app, const std::string& open);

// Sets up the application on the current ImGui context: fonts, theme, state,
// warm-up, then the question or capability of the command line.
std::unique_ptr<DesktopApp> make_desktop_app(std::shared_ptr<AppHost> host, LaunchOptions options);

// The key index of K in the platform's key table (GLFW's).
inline constexpr int KEY_INDEX_K = 75;

}  // namespace desktop
