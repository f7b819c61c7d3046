#include "start_up.hpp"

#include "app_update.hpp"
#include "ui/ui.hpp"
#include "model_index.hpp"
#include "window_icon.hpp"

#include <imgui.h>

#include <string>
#include <utility>

namespace desktop {

namespace {

class DesktopShellApp : public ShellApp {
 public:
  explicit DesktopShellApp(std::unique_ptr<DesktopApp> app) : app_(std::move(app)) {}
  void update() override {
    app_update(*app_);
    ++frames_;
  }
  double next_frame_in() const override {
    // Windows that fit their content are measured in a hidden first frame.
    if (frames_ < 3) return 0;
    // A turning spinner and a blinking text cursor need frames without input.
    if (ui::wants_animation()) return 1.0 / 60.0;
    if (ImGui::GetIO().WantTextInput) return 0.1;
    return -1;
  }
  DesktopApp& app() { return *app_; }

 private:
  std::unique_ptr<DesktopApp> app_;
  int frames_ = 0;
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
