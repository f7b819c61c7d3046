// One frame of the window's update on an answered capability page, without
// a window: layout, text and the page's widgets.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <memory>

#include "app_update.hpp"
#include "open_capability.hpp"
#include "typeset_check.hpp"

namespace {

// Runs every job at once on the calling thread.
class InlineHost final : public desktop::AppHost {
 public:
  struct NoTexture final : desktop::FigureTextureMaker {
    std::unique_ptr<desktop::FigureTexture> make(const std::string&, const desktop::FigureImage&) override {
      return nullptr;
    }
  };
  bool spawn(std::function<void()> body) override {
    body();
    return true;
  }
  void repaint() override {}
  desktop::FigureTextureMaker& textures() override { return maker_; }
  void set_clipboard(const std::string&) override {}
  bool system_dark() override { return false; }

 private:
  NoTexture maker_;
};

void BM_AppUpdateAnsweredPage(benchmark::State& state) {
  desktop::HeadlessFonts fonts;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1320, 860);
  desktop::LaunchOptions options;
  options.open = "civil_engineering/manning_from_chezy";
  auto app = desktop::make_desktop_app(std::make_shared<InlineHost>(), options);
  auto frame = [&] {
    ImGui::NewFrame();
    desktop::app_update(*app);
    ImGui::Render();
  };
  frame();
  if (!app->capability_page() || !app->capability_page()->outcome) state.SkipWithError("the page is not answered");
  for (auto _ : state) frame();
}
BENCHMARK(BM_AppUpdateAnsweredPage)->Unit(benchmark::kMicrosecond);

}  // namespace
