#include "app_update.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "fonts.hpp"
#include "jobs.hpp"
#include "model_index.hpp"
#include "one_line_text.hpp"
#include "open_capability.hpp"
#include "pages.hpp"
#include "search_panel.hpp"
#include "ui/ui.hpp"

namespace desktop {

namespace {

ImVec4 to_vec(ImU32 colour) { return ImGui::ColorConvertU32ToFloat4(colour); }

// Takes every press of a key (with Ctrl held, when asked), so no widget of
// this frame sees it: ImGui 1.86 reads the down state and its duration.
bool consume_press(int key_index, bool ctrl = false) {
  ImGuiIO& io = ImGui::GetIO();
  if (key_index < 0 || key_index >= int(IM_ARRAYSIZE(io.KeysDown))) return false;
  if ((ctrl && !io.KeyCtrl) || !ImGui::IsKeyPressed(key_index, true)) return false;
  io.KeysDown[key_index] = false;
  io.KeysDownDuration[key_index] = -1.0f;
  io.KeysDownDurationPrev[key_index] = -1.0f;
  return true;
}

bool consume_ctrl_press(int key_index) { return consume_press(key_index, true); }

void apply(CapabilityPage& page, Computed message, DesktopApp& app) {
  page.busy = false;
  page.outcome = std::move(message.outcome);
  // Applied only when current: it is the computation started last.
  page.shown_entries = page.computing_entries;
  page.figures.clear();
  page.figures = upload_figure_texture(app.host->textures(), std::move(message.figures));
  page.figures_dark = message.stamp.dark;
  page.figures_mark = ++app.next_figures_mark;
  page.reveal_outcome = std::exchange(page.reveal_next_outcome, false);
}

}  // namespace

bool take_results(DesktopApp& app) {
  bool applied = false;
  while (std::optional<JobMessage> message = app.channel->try_receive()) {
    CapabilityPage* page = app.capability_page();
    if (page == nullptr) continue;
    if (auto* computed = std::get_if<Computed>(&*message)) {
      if (!app.is_current(computed->stamp, *page)) continue;
      apply(*page, std::move(*computed), app);
      applied = true;
    } else {
      auto& refigured = std::get<Refigured>(*message);
      if (!app.is_current(refigured.stamp, *page) || refigured.figures_mark != page->figures_mark) continue;
      page->figures.clear();
      page->figures = upload_figure_texture(app.host->textures(), std::move(refigured.figures));
      page->figures_dark = refigured.stamp.dark;
      applied = true;
    }
  }
  return applied;
}

bool app_update(DesktopApp& app) {
  ui::reset_frame_state();
  // The style is replaced only while nothing is pushed on it: the pops of a
  // panel would write the old theme's colours back.
  if (app.switch_theme_requested) {
    app.switch_theme_requested = false;
    switch_theme(app);
  }
  const bool applied = take_results(app);
  if (app.give_keyboard && --app.frames_to_give <= 0) app.give_keyboard.reset();
  const Palette palette = palette_for(app.dark);

  // Keys, before any widget runs.
  if (consume_ctrl_press(KEY_INDEX_K)) app.focus_search = true;
  ui::take_tab_keys(!app.about_open);
  if (std::exchange(app.give_back_keyboard, false)) ui::give_back_keyboard();
  // Enter is a text field's, or a button's that holds the keyboard.
  const bool had_focus = (ImGui::GetActiveID() != 0 && ImGui::GetInputTextState(ImGui::GetActiveID()) != nullptr) ||
                         ui::keyboard_on_button();
  const int enter = ImGui::GetKeyIndex(ImGuiKey_Enter);
  const int pad_enter = ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter);
  // Both presses are consumed.
  const bool ctrl_enter_main = consume_ctrl_press(enter);
  const bool ctrl_enter = consume_ctrl_press(pad_enter) || ctrl_enter_main;
  if (ctrl_enter || (app.capability_page() && !had_focus && ui::enter_pressed())) {
    compute_in_view(app);
    // A field that holds the keyboard keeps it; else the form's takes it.
    if (!had_focus) keyboard_to_form(app, true);
  }

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;

  // Top bar: the height of its content.
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_vec(palette.panel));
  ImGui::PushStyleColor(ImGuiCol_Border, to_vec(palette.border));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 9));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::Begin("top", nullptr, panel_flags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
  top_panel_ui(palette.accent, app);
  const float top_height = std::max(ImGui::GetWindowHeight(), 20.0f);
  ImGui::End();
  ImGui::PopStyleVar(1);

  // Side panel: 330 at first, dragged within 250..560.
  const float below = viewport->WorkPos.y + top_height;
  const float height = std::max(viewport->WorkSize.y - top_height, 1.0f);
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x, below));
  ImGui::SetNextWindowSize(ImVec2(330, height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(250, height), ImVec2(560, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 12));
  ImGui::Begin("nav", nullptr, panel_flags);
  search_box_ui(app, palette);
  const float side_width = ImGui::GetWindowWidth();
  ImGui::End();
  ImGui::PopStyleVar(1);
  ImGui::PopStyleColor(2);

  // The page.
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + side_width, below));
  ImGui::SetNextWindowSize(ImVec2(std::max(viewport->WorkSize.x - side_width, 1.0f), height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_vec(palette.bg));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 14));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The panel never scrolls, its scroll area fills it; the toolkit's scroll
  // to a field given the focus would otherwise move it too, by its margin.
  ImGui::SetNextWindowScroll(ImVec2(0, 0));
  ImGui::Begin("page", nullptr, panel_flags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
  central_panel_ui(app, palette);
  ImGui::End();
  ImGui::PopStyleVar(4);  // and the top bar's rounding and border
  ImGui::PopStyleColor(1);

  // About: centred, fixed, 420 wide, over a backdrop in the theme's dim
  // colour that covers the panels below the top bar and takes their clicks.
  // The top bar stays live: the theme can be switched with About open.
  // Esc closes About, and so does a click on its backdrop.
  bool about_open = app.about_open;
  if (about_open && consume_press(ImGui::GetKeyIndex(ImGuiKey_Escape))) about_open = false;
  if (about_open) {
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x, below));
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x, height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // Made after the panels, it lies above them; they never come to the front.
    ImGui::Begin("##about-backdrop", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0)) about_open = false;
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    const std::string title = "About " + app_title();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420, 0));
    if (ImGui::Begin(title.c_str(), &about_open,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
      // Above the backdrop, also after a click on it.
      ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
      ImGui::PushTextWrapPos(0);
      about_window_ui(palette.weak, palette.accent);
      ImGui::PopTextWrapPos();
    }
    ImGui::End();
  }
  if (app.about_open && !about_open) app.give_back_keyboard = true;
  app.about_open = about_open;
  // A request stands until its field holds the keyboard, for a few frames.
  if (ui::field_was_given()) app.give_keyboard.reset();
  return applied;
}

std::optional<std::string> open_from_command_line(DesktopApp& app, const std::string& open) {
  const std::size_t slash = open.find('/');
  const std::string model_id = open.substr(0, slash);
  const std::string key = slash == std::string::npos ? std::string() : open.substr(slash + 1);
  const std::string cannot = "Cannot open \"" + open + "\": ";
  if (model_id != OWN_MODEL_ID)
    return cannot + "this program has no model \"" + model_id + "\". The home page is shown instead.";
  if (key.empty()) {
    app.page = ModelPage{model_id};
    return std::nullopt;
  }
  open_capability(app, model_id, key, true);
  if (app.capability_page() != nullptr) return std::nullopt;
  return cannot + "this model has no capability \"" + key + "\". The home page is shown instead.";
}

std::unique_ptr<DesktopApp> make_desktop_app(std::shared_ptr<AppHost> host, LaunchOptions options) {
  install_fonts(*ImGui::GetCurrentContext());
  ui::reset_keyboard_path();
  start_kept_styles();
  bool dark = host->system_dark();
  if (options.theme == "dark") dark = true;
  if (options.theme == "light") dark = false;
  apply_theme(dark);
  auto app = std::make_unique<DesktopApp>(std::move(host));
  app->dark = dark;
  app->host->spawn([] { warm_up_engine(); });
  if (options.ask) {
    app->ask = one_line_text(*options.ask);
    submit_question(*app);
  } else if (options.open) {
    if (std::optional<std::string> failure = open_from_command_line(*app, *options.open)) {
      std::fprintf(stderr, "%s: %s\n", program_name().c_str(), failure->c_str());
      app->open_failure = std::move(failure);
    }
  }
  return app;
}

}  // namespace desktop
