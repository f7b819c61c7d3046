#pragma once

#include "command_line.hpp"
#include "window_shell.hpp"

#include <memory>

namespace desktop {

inline constexpr int WINDOW_WIDTH = 1320;
inline constexpr int WINDOW_HEIGHT = 860;
inline constexpr int WINDOW_MIN_WIDTH = 760;
inline constexpr int WINDOW_MIN_HEIGHT = 520;

// The program's one window: title, application id, sizes and icon.
WindowSettings main_window_settings();

// Made by the shell once the window exists: the application on the window's
// GUI context.
std::unique_ptr<ShellApp> create_app(LaunchOptions options);

struct DesktopApp;
// The state of an application made by create_app, for tests that drive the
// real window and judge from the state; throws std::bad_cast for another.
DesktopApp& desktop_app_of(ShellApp& shell);

}  // namespace desktop
