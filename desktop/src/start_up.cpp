/*
 * Sets up the main window and supplies an app that shows only the program's title, centred.
 * main_window_settings gives the title, sizes and icon; create_app needs a current ImGui context,
 * installs the fonts there and returns the app, whose update then draws one frame per call.
 */
#include "start_up.hpp"

#include "fonts.hpp"
#include "model_index.hpp"
#include "window_icon.hpp"

#include <imgui.h>

#include <string>
#include <utility>

namespace desktop {

namespace {

class TitleApp : public ShellApp {
 public:
  explicit TitleApp(std::string title) : title_(std::move(title)) {}

  void update() override {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    // Begin reads both style values, so they are popped right after it and do not reach later
    // windows.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    const bool open = ImGui::Begin("##title", nullptr, flags);
    ImGui::PopStyleVar(2);
    if (open) {
      const ImVec2 text = ImGui::CalcTextSize(title_.c_str());
      // Half the space left over goes before the text: a work area 800 wide and a title 200 wide
      // give x = 300.
      ImGui::SetCursorPos(
          ImVec2((viewport->WorkSize.x - text.x) * 0.5f, (viewport->WorkSize.y - text.y) * 0.5f));
      ImGui::TextUnformatted(title_.c_str());
    }
    // ImGui requires End after every Begin, even one that returned false, so it stands outside the
    // test.
    ImGui::End();
  }

 private:
  std::string title_;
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

std::unique_ptr<ShellApp> create_app(LaunchOptions /*options*/) {
  // Before the first frame, which uploads the font texture.
  install_fonts(*ImGui::GetCurrentContext());
  return std::make_unique<TitleApp>(app_title());
}

}  // namespace desktop
