#include "start_up.hpp"

#include "app_update.hpp"
#include "ui/ui.hpp"
#include "model_index.hpp"
#include "window_icon.hpp"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace desktop {

namespace {

class DesktopShellApp : public ShellApp {
 public:
  explicit DesktopShellApp(std::unique_ptr<DesktopApp> app) : app_(std::move(app)) {}
  void update() override {
    results_applied_ = app_update(*app_);
    scrolled_ = ui::windows_scrolled();
    ++frames_;
  }
  double next_frame_in() const override {
    // Windows that fit their content are measured in a hidden first frame.
    if (frames_ < 3) return 0;
    // A turning spinner needs frames without input; a blinking caret only
    // one when it shows or hides.
    if (ui::wants_animation()) return 1.0 / 60.0;
    return ui::focused_caret_change_in();
  }
  std::optional<ShellRect> changed_only() const override {
    // A scroll set in one frame (an answer brought into view) moves the page
    // in the next.
    if (frames_ < 3 || results_applied_ || scrolled_ || ui::wants_animation()) return std::nullopt;
    // A held key or button repeats, or drags, with each frame.
    const ImGuiIO& io = ImGui::GetIO();
    if (std::any_of(std::begin(io.KeysDown), std::end(io.KeysDown), [](bool down) { return down; }) ||
        std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool down) { return down; }))
      return std::nullopt;
    const auto field = ui::focused_field();
    if (!field) return std::nullopt;
    // A margin for the frame's border.
    return ShellRect{field->first.x - 2, field->first.y - 2, field->second.x + 2, field->second.y + 2};
  }
  DesktopApp& app() { return *app_; }

 private:
  std::unique_ptr<DesktopApp> app_;
  int frames_ = 0;
  bool results_applied_ = false;
  bool scrolled_ = false;
};

}  // namespace

WindowSettings main_window_settings() {
  WindowSettings settings;
  settings.title = app_title();
  settings.app_id = program_name();
  settings.width = WINDOW_WIDTH;
  settings.height = WINDOW_HEIGHT;
  settings.min_width = WINDOW_MIN_WIDTH;
  settings.min_height = WINDOW_MIN_HEIGHT;
  settings.icon = decode_png(embedded_icon_png());
  return settings;
}

std::unique_ptr<ShellApp> create_app(LaunchOptions options) {
  return std::make_unique<DesktopShellApp>(make_desktop_app(window_app_host(), std::move(options)));
}

DesktopApp& desktop_app_of(ShellApp& shell) { return dynamic_cast<DesktopShellApp&>(shell).app(); }

}  // namespace desktop
