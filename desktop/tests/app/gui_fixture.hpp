#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "app_update.hpp"
#include "input_queue.hpp"
#include "typeset_check.hpp"
#include "ui/ui.hpp"

namespace desktop_testing {

// Threads that run only when the test says so, and everything else the
// application asks of the world, counted.
class FakeHost final : public desktop::AppHost {
 public:
  struct Texture final : desktop::FigureTexture {
    explicit Texture(int& live) : live_(live) { ++live_; }
    ~Texture() override { --live_; }
    void* id() const override { return nullptr; }
    int& live_;
  };
  struct Maker final : desktop::FigureTextureMaker {
    std::unique_ptr<desktop::FigureTexture> make(const std::string&, const desktop::FigureImage&) override {
      return std::make_unique<Texture>(live);
    }
    int live = 0;
  };

  bool spawn(std::function<void()> body) override {
    if (refuse_threads) return false;
    pending.push_back(std::move(body));
    ++spawned;
    return true;
  }
  void repaint() override { ++repaints; }
  desktop::FigureTextureMaker& textures() override { return maker; }
  void set_clipboard(const std::string& text) override { clipboard = text; }
  bool system_dark() override { return dark_system; }
  unsigned compute_thread_cap() const override { return cap; }

  // Runs the pending job at `index` (in order of spawning) on this thread.
  void run(std::size_t index) {
    auto body = std::move(pending.at(index));
    pending.erase(pending.begin() + long(index));
    body();
  }
  void run_all() {
    while (!pending.empty()) run(0);
  }
  void drop_all() { pending.clear(); }

  std::vector<std::function<void()>> pending;
  int spawned = 0;
  int repaints = 0;
  Maker maker;
  std::string clipboard;
  bool dark_system = false;
  bool refuse_threads = false;
  unsigned cap = 2;
};

// A headless ImGui context with the program's fonts, an application on it,
// and input injected frame by frame.
class Gui {
 public:
  explicit Gui(desktop::LaunchOptions options = {}, bool system_dark = false, float width = 1320,
               float height = 860)
      : host_(std::make_shared<FakeHost>()) {
    host_->dark_system = system_dark;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    // GLFW's key codes, as the window's backend sets them.
    io.KeyMap[ImGuiKey_Tab] = 258;
    io.KeyMap[ImGuiKey_LeftArrow] = 263;
    io.KeyMap[ImGuiKey_RightArrow] = 262;
    io.KeyMap[ImGuiKey_UpArrow] = 265;
    io.KeyMap[ImGuiKey_DownArrow] = 264;
    io.KeyMap[ImGuiKey_Backspace] = 259;
    io.KeyMap[ImGuiKey_Delete] = 261;
    io.KeyMap[ImGuiKey_Enter] = 257;
    io.KeyMap[ImGuiKey_KeyPadEnter] = 335;
    io.KeyMap[ImGuiKey_Escape] = 256;
    io.KeyMap[ImGuiKey_A] = 65;
    io.KeyMap[ImGuiKey_Space] = 32;
    // As the window's OpenGL 3.3 renderer does: draw lists past 64K vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    desktop::ui::set_recording(true);
    app_ = desktop::make_desktop_app(host_, std::move(options));
    host_->drop_all();  // the warm-up
  }
  ~Gui() {
    desktop::ui::set_recording(false);
    // Unrun jobs hold the host: dropped here, they end the cycle.
    host_->drop_all();
  }

  desktop::DesktopApp& app() { return *app_; }
  FakeHost& host() { return *host_; }

  void frame() {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    desktop::app_update(*app_);
    ImGui::Render();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  const desktop::ui::WidgetRecord* find(const std::string& label, const std::string& kind = {}) const {
    for (const auto& record : desktop::ui::recorded())
      if (record.label == label && (kind.empty() || record.kind == kind)) return &record;
    return nullptr;
  }
  bool shows(const std::string& label, const std::string& kind = {}) const { return find(label, kind) != nullptr; }
  std::vector<std::string> labels() const {
    std::vector<std::string> all;
    for (const auto& record : desktop::ui::recorded()) all.push_back(record.label);
    return all;
  }
  // The index of a label among this frame's widgets, or -1.
  int order_of(const std::string& label) const {
    const auto& all = desktop::ui::recorded();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].label == label) return int(i);
    return -1;
  }

  // Moves there, presses and releases: three frames. Returns false when the
  // widget was not drawn in the last frame.
  bool click(const std::string& label, const std::string& kind = {}) {
    ImGuiIO& io = ImGui::GetIO();
    // Aimed twice: windows that fit their content settle in a frame.
    for (int aim = 0; aim < 2; ++aim) {
      const auto* record = find(label, kind);
      if (record == nullptr) return false;
      io.MousePos = ImVec2((record->min.x + record->max.x) * 0.5f, (record->min.y + record->max.y) * 0.5f);
      frame();
    }
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    return true;
  }

  // A key press held for one frame, then released in the next.
  void key(int index, bool ctrl = false, bool shift = false, bool alt = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeyAlt = alt;
    io.KeysDown[index] = true;
    frame();
    io.KeysDown[index] = false;
    io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
    frame();
  }
  void type(const std::string& text) {
    ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
    frame();
  }

  // Input as the window hands it over: the events that came before a frame,
  // then that frame's share of what waits.
  void arrive(const std::vector<desktop::InputEvent>& events) {
    for (const desktop::InputEvent& event : events) input_.push(event);
    desktop::give_frame(input_.take_frame(), pointer_, ImGui::GetIO());
    frame();
  }
  // The window's queue, for what reaches it other than as events.
  desktop::InputQueue& input() { return input_; }
  // Frames until nothing waits, and one to settle.
  void settle_input() {
    while (input_.pending()) arrive({});
    frame();
  }
  // A tap of each character's key (letters, digits, '.' and blanks), as
  // typed.
  static std::vector<desktop::InputEvent> taps(const std::string& text) {
    std::vector<desktop::InputEvent> events;
    for (char c : text) {
      const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
      events.insert(events.end(), {desktop::InputEvent::key(key, true), desktop::InputEvent::typed(unsigned(c)),
                                   desktop::InputEvent::key(key, false)});
    }
    return events;
  }

 private:
  desktop::HeadlessFonts fonts_;
  std::shared_ptr<FakeHost> host_;
  desktop::InputQueue input_;
  desktop::PointerState pointer_;
  std::unique_ptr<desktop::DesktopApp> app_;
};

inline constexpr int ENTER = 257;
inline constexpr int TAB = 258;
inline constexpr int CTRL = 341;

}  // namespace desktop_testing
