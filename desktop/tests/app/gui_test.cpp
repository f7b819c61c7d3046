#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>

#include "civil/model_instance.hpp"
#include "qv/base/number_text.hpp"
#include "gui_fixture.hpp"
#include "jobs.hpp"
#include "open_capability.hpp"
#include "pages.hpp"
#include "qv/question/lexicon.hpp"
#include "theme.hpp"

namespace {

using desktop::CapabilityPage;
using desktop::DesktopApp;
using desktop_testing::ENTER;
using desktop_testing::Gui;

desktop::RenderedFigure figure(const std::string& slug) {
  desktop::RenderedFigure f;
  f.slug = slug;
  f.title = "Figure " + slug;
  f.svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  auto image = std::make_shared<desktop::FigureImage>();
  image->width = image->height = 2;
  image->pixels.assign(16, 255);
  f.image = image;
  return f;
}

// A result with `count` figures for the page's current computation.
void deliver_figures(DesktopApp& app, int count, bool dark) {
  desktop::Computed message;
  message.outcome.code = "SOLVED";
  message.outcome.answered = true;
  for (int i = 0; i < count; ++i) message.figures.push_back(figure("f" + std::to_string(i)));
  message.stamp = {app.generation, dark, app.capability_page()->serial};
  app.channel->send(std::move(message));
}

CapabilityPage& page(Gui& gui) { return *gui.app().capability_page(); }

ImGuiWindow* scroll_area() {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
    if (std::string_view(window->Name).rfind("page/page-scroll", 0) == 0) return window;
  return nullptr;
}

desktop::FormInput& input(CapabilityPage& page, const std::string& symbol) {
  for (auto& row : page.form.inputs)
    if (row.symbol == symbol) return row;
  throw std::runtime_error("no input " + symbol);
}

// ---- theme ----------------------------------------------------------------

TEST(GuiTheme, PalettesSelectionAndTextStyles) {
  EXPECT_EQ(desktop::colour_hex(desktop::palette_for(false).accent), "#e0306f");
  EXPECT_EQ(desktop::colour_hex(desktop::palette_for(false).bg), "#f5f4f8");
  EXPECT_EQ(desktop::colour_hex(desktop::palette_for(true).accent), "#ff5c93");
  EXPECT_EQ(desktop::colour_hex(desktop::palette_for(true).bg), "#121117");
  EXPECT_EQ(desktop::selection_fill(false), (desktop::Rgba8{56, 12, 28, 64}));
  EXPECT_EQ(desktop::selection_fill(true), (desktop::Rgba8{115, 41, 66, 115}));

  desktop::LaunchOptions options;
  options.theme = "dark";
  Gui gui(options);
  const desktop::TextStyles& light = desktop::kept_style(false).text;
  EXPECT_EQ(light.heading.size, 22.0f);
  EXPECT_EQ(light.heading.family, "bold");
  EXPECT_EQ(light.body.size, 14.5f);
  EXPECT_EQ(light.small.size, 12.0f);
  EXPECT_FALSE(desktop::kept_style(false).dark);
  EXPECT_TRUE(gui.app().dark);
  // Its visuals are still the toolkit's stock light ones.
  ImGuiStyle stock;
  ImGui::StyleColorsLight(&stock);
  const ImVec4 kept = desktop::kept_style(false).visuals.Colors[ImGuiCol_WindowBg];
  EXPECT_EQ(kept.x, stock.Colors[ImGuiCol_WindowBg].x);
  EXPECT_EQ(kept.w, stock.Colors[ImGuiCol_WindowBg].w);
  EXPECT_EQ(desktop::kept_style(true).visuals.Colors[ImGuiCol_WindowBg].x, 0x1D / 255.0f);
}

TEST(GuiTheme, ButtonSwitchLeavesOnlyTheNewThemesColours) {
  // The button is pressed inside a frame, with the panels' colours pushed.
  struct Expected {
    ImGuiCol colour;
    std::uint32_t light, dark;
  };
  const Expected table[] = {{ImGuiCol_WindowBg, 0xFFFFFF, 0x1D1C25}, {ImGuiCol_Border, 0xE0DEE8, 0x302E3B},
                            {ImGuiCol_Text, 0x1D1B26, 0xE8E6EF},     {ImGuiCol_FrameBg, 0xFAF9FC, 0x14131A},
                            {ImGuiCol_Button, 0xE6E6E6, 0x3C3C3C},   {ImGuiCol_PopupBg, 0xFFFFFF, 0x1D1C25}};
  for (bool start_dark : {false, true}) {
    desktop::LaunchOptions options;
    options.theme = start_dark ? "dark" : "light";
    Gui gui(options);
    gui.frame();
    for (bool dark : {!start_dark, start_dark}) {
      ASSERT_TRUE(gui.click(dark ? "\xE2\x98\xBE Dark" : "\xE2\x98\x80 Light", "button"));
      gui.frame();
      EXPECT_EQ(gui.app().dark, dark);
      for (const Expected& e : table) {
        const ImU32 got = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[e.colour]);
        const std::uint32_t want = dark ? e.dark : e.light;
        EXPECT_EQ(desktop::colour_hex(got), desktop::colour_hex(IM_COL32(want >> 16, (want >> 8) & 0xFF, want & 0xFF, 255)))
            << ImGui::GetStyleColorName(e.colour) << (dark ? " after the switch to dark" : " after the switch to light");
      }
    }
  }
}

TEST(GuiTheme, SectionHeadingInCapitals) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  gui.frame();
  EXPECT_TRUE(gui.shows("HOLDS WHEN"));
  EXPECT_EQ(desktop::upper_case("Figures for these inputs \xC3\x9F"), "FIGURES FOR THESE INPUTS SS");
}

TEST(GuiTheme, TheShownPagesSearchHitIsTheAccentTintOverThePanel) {
  for (bool dark : {false, true}) {
    desktop::LaunchOptions options;
    options.theme = dark ? "dark" : "light";
    Gui gui(options);
    desktop::open_capability(gui.app(), "civil_engineering", "chezy_velocity", false);
    gui.app().search = "chezy";
    gui.frame();
    ImU32 fill = 0;
    for (const auto& record : desktop::ui::recorded())
      if (record.kind == "hit" && record.colour != 0) fill = record.colour;
    ASSERT_NE(fill, 0u);
    // As the toolkit blends it over the side panel, against the accent laid
    // over the panel at 0.10 (light) or 0.22 (dark).
    const desktop::Palette palette = desktop::palette_for(dark);
    const float alpha = float(fill >> 24) / 255.0f;
    const float factor = dark ? 0.22f : 0.10f;
    float farthest = 0;
    for (int shift : {0, 8, 16}) {
      auto channel = [shift](ImU32 colour) { return float((colour >> shift) & 0xFF); };
      const float panel = channel(palette.panel);
      const float drawn = channel(fill) * alpha + panel * (1 - alpha);
      EXPECT_NEAR(drawn, channel(palette.accent) * factor + panel * (1 - factor), 2.0f) << dark << " " << shift;
      farthest = std::max(farthest, std::abs(drawn - panel));
    }
    EXPECT_GE(farthest, 18.0f) << (dark ? "dark" : "light");
  }
}

// ---- application state and jobs ------------------------------------------

TEST(GuiJobs, NewAppIsHomeAtGenerationZero) {
  Gui gui;
  DesktopApp& app = gui.app();
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(app.page));
  EXPECT_EQ(app.generation, 0u);
  EXPECT_TRUE(app.search.empty() && app.ask.empty());
  EXPECT_FALSE(app.ask_reading || app.ask_miss || app.focus_input || app.asked || app.reveal);
  EXPECT_FALSE(app.focus_search || app.about_open || app.scroll_to_top);
}

TEST(GuiJobs, TwoQuickComputesShowOnlyTheSecond) {
  for (bool first_arrives_last : {false, true}) {
    Gui gui;
    desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", true);
    input(page(gui), "C").value = "30";
    desktop::start_compute(gui.app());
    ASSERT_EQ(gui.host().pending.size(), 2u);
    if (first_arrives_last) {
      gui.host().run(1);
      gui.host().run(0);
    } else {
      gui.host().run_all();
    }
    gui.frame();
    ASSERT_TRUE(page(gui).outcome);
    EXPECT_FALSE(page(gui).busy);
    // n = R^(1/6)/C with R = 1.2: C = 30 gives twice the worked example's n.
    EXPECT_EQ(page(gui).outcome->lines.at(0).shown, "0.0343618");
    EXPECT_EQ(gui.host().repaints, 2);
  }
}

TEST(GuiJobs, ThemeSwitchesAndRerenders) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  deliver_figures(app, 2, false);
  gui.frame();
  ASSERT_EQ(page(gui).figures.size(), 2u);
  EXPECT_TRUE(gui.shows("\xE2\x98\xBE Dark"));

  // Twice before the first re-render delivered: one job.
  desktop::switch_theme(app);
  desktop::switch_theme(app);
  EXPECT_EQ(gui.host().pending.size(), 1u);
  gui.host().run_all();
  gui.frame();
  EXPECT_TRUE(page(gui).figures_dark);
  EXPECT_FALSE(app.dark);
  EXPECT_TRUE(gui.shows("\xE2\x98\xBE Dark"));

  // With a delivery between: two.
  desktop::switch_theme(app);  // dark: figures are dark already
  EXPECT_EQ(gui.host().pending.size(), 0u);
  gui.frame();
  EXPECT_TRUE(gui.shows("\xE2\x98\x80 Light"));
  desktop::switch_theme(app);  // light
  ASSERT_EQ(gui.host().pending.size(), 1u);
  gui.host().run_all();
  gui.frame();
  EXPECT_FALSE(page(gui).figures_dark);
  desktop::switch_theme(app);  // dark
  EXPECT_EQ(gui.host().pending.size(), 1u);
}

TEST(GuiJobs, OpeningAComputingCapabilityDropsTheRerender) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  deliver_figures(app, 1, false);
  gui.frame();
  desktop::switch_theme(app);
  desktop::open_capability(app, "civil_engineering", "chezy_velocity", true);
  gui.host().run(0);  // the re-render
  gui.frame();
  EXPECT_TRUE(page(gui).figures.empty());
  EXPECT_TRUE(page(gui).busy);
  gui.host().run_all();
  gui.frame();
  EXPECT_FALSE(page(gui).busy);
  EXPECT_TRUE(page(gui).figures_dark);
}

TEST(GuiJobs, UnansweredOutcomeEmptiesFiguresAndReplacingAPageFreesTextures) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  deliver_figures(app, 3, false);
  gui.frame();
  EXPECT_EQ(gui.host().maker.live, 3);
  input(page(gui), "C").value = "-5";
  desktop::start_compute(app);
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(page(gui).outcome);
  EXPECT_FALSE(page(gui).outcome->answered);
  EXPECT_TRUE(page(gui).figures.empty());
  EXPECT_EQ(gui.host().maker.live, 0);

  deliver_figures(app, 2, false);
  gui.frame();
  EXPECT_EQ(gui.host().maker.live, 2);
  desktop::open_capability(app, "civil_engineering", "chezy_velocity", false);
  EXPECT_EQ(gui.host().maker.live, 0);
}

// ---- opening and asking ----------------------------------------------------

desktop::AskReading reading_of(const std::string& key, std::vector<std::array<std::string, 3>> inputs) {
  desktop::AskReading reading;
  reading.capability = {key, key, "", "Civil Engineering", "civil_engineering"};
  reading.inputs = std::move(inputs);
  return reading;
}

TEST(GuiOpen, ApplyingReadings) {
  {
    // Another capability: Q and b filled, S and n emptied, nothing computed.
    Gui gui;
    gui.app().ask_reading = reading_of("chezy_velocity", {{"Q", "3", "m^3/s"}, {"b", "2", "m"}});
    desktop::apply_ask_result(gui.app(), "civil_engineering", "normal_depth_rectangular");
    CapabilityPage& p = page(gui);
    EXPECT_EQ(input(p, "Q").value, "3");
    EXPECT_EQ(input(p, "b").unit, "m");
    EXPECT_EQ(input(p, "S").value, "");
    EXPECT_EQ(input(p, "n").value, "");
    EXPECT_FALSE(p.busy);
    EXPECT_EQ(gui.app().focus_input, "S");
    EXPECT_EQ(gui.app().asked, (desktop::CapabilityRef{"civil_engineering", "normal_depth_rectangular"}));
  }
  {
    // The own unanswered reading: its first need wins; a dimensionless
    // input keeps its unit against "m".
    Gui gui;
    auto reading = reading_of("normal_depth_rectangular", {{"S", "0.001", "m"}, {"Q", "3", "m^3/s"}});
    reading.needs = {"n"};
    gui.app().ask_reading = reading;
    desktop::apply_ask_result(gui.app(), "civil_engineering", "normal_depth_rectangular");
    CapabilityPage& p = page(gui);
    EXPECT_EQ(input(p, "S").value, "0.001");
    EXPECT_EQ(input(p, "S").unit, input(p, "S").example_unit);
    EXPECT_EQ(gui.app().focus_input, "n");
    EXPECT_FALSE(p.busy);
  }
  {
    // No matching input on another capability: the worked example computes.
    Gui gui;
    gui.app().ask_reading = reading_of("chezy_velocity", {{"zz", "1", ""}});
    desktop::apply_ask_result(gui.app(), "civil_engineering", "manning_from_chezy");
    EXPECT_TRUE(page(gui).busy);
    EXPECT_EQ(input(page(gui), "C").value, "60");
  }
  {
    // An answered own reading computes; an unknown key opens nothing.
    Gui gui;
    auto reading = reading_of("manning_from_chezy", {{"C", "30", ""}, {"R", "1.2", "m"}});
    reading.answered = true;
    gui.app().ask_reading = reading;
    desktop::apply_ask_result(gui.app(), "civil_engineering", "manning_from_chezy");
    EXPECT_TRUE(page(gui).busy);
    desktop::open_capability(gui.app(), "civil_engineering", "no_such_thing", true);
    EXPECT_EQ(page(gui).key, "manning_from_chezy");
  }
}

TEST(GuiOpen, AQuestionsValuesFillTheFormAsAUserWritesThem) {
  {
    // The worked question: its reading carries bare SI numbers.
    Gui gui;
    gui.app().ask = "Manning n from chezy with Chezy C = 60 m^0.5/s and hydraulic radius = 1.2 m.";
    desktop::submit_question(gui.app());
    gui.frame();
    CapabilityPage& p = page(gui);
    ASSERT_EQ(p.key, "manning_from_chezy");
    EXPECT_EQ(input(p, "C").value, "60");
    EXPECT_EQ(input(p, "C").unit, "m^0.5/s");
    EXPECT_EQ(input(p, "R").value, "1.2");
    EXPECT_EQ(input(p, "R").unit, "m");
    EXPECT_FALSE(gui.shows(desktop::FORM_HINT_PLAIN));
    EXPECT_TRUE(gui.shows(desktop::FORM_HINT_QUESTION));
    ASSERT_TRUE(gui.click("Reset", "button"));
    gui.frame();
    EXPECT_TRUE(gui.shows(desktop::FORM_HINT_PLAIN));
  }
  {
    // A reading that read no value leaves its form empty: the hint says what
    // to type, not to check values.
    Gui gui;
    desktop::AskReading reading = reading_of("strip_footing_bearing_capacity", {});
    reading.needs = {"c", "phi", "gam", "B", "Df"};
    gui.app().ask_reading = reading;
    gui.app().asked_question = "What is the settlement of a strip footing?";
    desktop::apply_ask_result(gui.app(), "civil_engineering", "strip_footing_bearing_capacity");
    gui.frame();
    EXPECT_TRUE(gui.shows(desktop::FORM_HINT_NOTHING_READ));
    EXPECT_FALSE(gui.shows(desktop::FORM_HINT_QUESTION));
  }
  struct Case {
    const char* value;
    const char* unit;
    const char* form_value;
    const char* form_unit;
  };
  for (const Case& c : {Case{"60.0", "", "60", "m"}, Case{"120", "cm", "120", "cm"}, Case{"2.5e-05", "", "2.5e-5", "m"},
                        Case{"-1.0E+20", "", "-1e20", "m"}, Case{"0.50", "", "0.50", "m"},
                        Case{"about 3", "", "about 3", ""}}) {
    Gui gui;
    gui.app().ask_reading = reading_of("manning_from_chezy", {{"C", "30", ""}, {"R", c.value, c.unit}});
    desktop::apply_ask_result(gui.app(), "civil_engineering", "manning_from_chezy");
    const desktop::FormInput& r = input(page(gui), "R");
    EXPECT_EQ(r.value, c.form_value) << c.value;
    EXPECT_EQ(r.unit, c.form_unit) << c.value;
  }
  // A list's numbers too.
  Gui gui;
  gui.app().ask_reading = reading_of("gumbel_design_flood", {{"peaks", "237.0, 682.0, 1.5e-05", ""}, {"T", "100.0", ""}});
  desktop::apply_ask_result(gui.app(), "civil_engineering", "gumbel_design_flood");
  EXPECT_EQ(input(page(gui), "peaks").value, "237, 682, 1.5e-5");
}

// The colour of the keyboard's ring around a widget drawn in the last frame:
// lines 3 points left of its frame and above it, in the theme's accent or,
// around a button with an accent fill of its own, its text colour.
std::optional<ImU32> ring_colour(const desktop::ui::WidgetRecord& widget) {
  for (const ImU32 colour : {ImGui::GetColorU32(ImGuiCol_NavHighlight), ImGui::GetColorU32(ImGuiCol_Text)}) {
    bool left = false, above = false;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      if (window->WasActive)
        for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
          if (vertex.col != colour) continue;
          const ImVec2 at = vertex.pos;
          left = left || (std::abs(at.x - (widget.min.x - 3)) <= 1 && at.y > widget.min.y && at.y < widget.max.y);
          above = above || (std::abs(at.y - (widget.min.y - 3)) <= 1 && at.x > widget.min.x && at.x < widget.max.x);
        }
    if (left && above) return colour;
  }
  return std::nullopt;
}
bool ringed(const desktop::ui::WidgetRecord& widget) { return ring_colour(widget).has_value(); }

// WCAG's contrast of two opaque colours.
double contrast(ImU32 a, ImU32 b) {
  auto luminance = [](ImU32 colour) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
      const double c = double((colour >> (8 * k)) & 0xFF) / 255.0;
      sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tab goes through the fields in reading order (the ask and search boxes,
// then the form's values, units and lists), then Compute and Reset, and
// around; Shift+Tab goes back. What holds the keyboard is ringed, in both
// themes; a list takes Up and Down, and Enter presses the button that holds
// the keyboard.
TEST(GuiForm, TheKeyboardPath) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    desktop::LaunchOptions options;
    options.theme = dark ? "dark" : "light";
    Gui gui(options);
    desktop::open_capability(gui.app(), "civil_engineering", "stress_below_rectangular_load", true);
    gui.host().run_all();
    gui.frames(2);
    // What is ringed: a field's or a button's label, a list's id.
    auto holder = [&] {
      std::vector<std::string> held;
      for (const auto& record : desktop::ui::recorded())
        if ((record.kind == "field" || record.kind == "button" || record.kind == "combo") && ringed(record))
          held.push_back(record.label.substr(0, record.label.find('|')));
      return held;
    };
    auto tab = [&](bool back = false) {
      gui.key(desktop_testing::TAB, false, back);
      return holder();
    };
    EXPECT_TRUE(holder().empty());
    std::vector<std::string> path{"ask", "search"};
    const auto& rows = page(gui).form.inputs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].input_type == "choice") {
        path.push_back(std::to_string(i) + "-" + rows[i].symbol);
        continue;
      }
      path.push_back("value-" + rows[i].symbol);
      if (desktop::has_unit_field(rows[i])) path.push_back("unit-" + rows[i].symbol);
    }
    EXPECT_EQ(path.back(), "4-position");
    path.insert(path.end(), {"Compute", "Reset", "ask"});
    for (const std::string& stop : path) {
      EXPECT_EQ(tab(), std::vector<std::string>{stop});
      // The ring stands out from the pink Compute as from any other widget.
      if (stop == "Compute") {
        EXPECT_GE(contrast(ring_colour(*gui.find("Compute", "button")).value_or(0), IM_COL32(0xE0, 0x30, 0x6F, 0xFF)),
                  3.0);
      }
    }

    EXPECT_EQ(tab(true), std::vector<std::string>{"Reset"});
    EXPECT_EQ(tab(true), std::vector<std::string>{"Compute"});
    EXPECT_EQ(tab(true), std::vector<std::string>{"4-position"});
    const int down = ImGui::GetKeyIndex(ImGuiKey_DownArrow), up = ImGui::GetKeyIndex(ImGuiKey_UpArrow);
    for (const auto& [key, value] : {std::pair{down, "corner"}, {down, "centre"}, {down, "centre"}, {up, "corner"}}) {
      gui.key(key);
      EXPECT_EQ(input(page(gui), "position").value, value);
    }
    // Enter on Compute computes what the form holds; on Reset it restores the
    // worked example and computes it.
    EXPECT_EQ(tab(), std::vector<std::string>{"Compute"});
    gui.key(ENTER);
    EXPECT_TRUE(page(gui).busy);
    EXPECT_EQ(page(gui).computing_entries, desktop::form_entries(page(gui).form));
    gui.host().run_all();
    EXPECT_EQ(tab(), std::vector<std::string>{"Reset"});
    gui.key(ENTER);
    EXPECT_EQ(input(page(gui), "position").value, "");
    EXPECT_TRUE(page(gui).busy);
  }
}

// Tab gives a field out of view the keyboard as any other, and scrolls to it:
// what is typed next lands in it.
TEST(GuiForm, TabReachesAFieldOutOfView) {
  Gui gui({}, false, 800, 600);
  desktop::open_capability(gui.app(), "civil_engineering", "manning_velocity", false);
  input(page(gui), "n").value.clear();
  gui.frames(2);
  const auto* field = gui.find("value-n", "field");
  ASSERT_TRUE(field);
  ASSERT_GT(field->min.y, scroll_area()->InnerRect.Max.y);
  // From the search box by R, its unit and S to n.
  gui.key(desktop::KEY_INDEX_K, true);
  for (int stop = 0; stop < 4; ++stop) gui.key(desktop_testing::TAB);
  gui.type("0.015");
  EXPECT_EQ(input(page(gui), "n").value, "0.015");
  field = gui.find("value-n", "field");
  ASSERT_TRUE(field);
  EXPECT_LE(field->max.y, scroll_area()->InnerRect.Max.y);
}

// Every capability with a list-of-lists input: its question in words fills
// that input in the field's own notation, and Compute solves the form.
TEST(GuiOpen, AQuestionsListsOfListsComputeInTheForm) {
  struct Case {
    std::string key, question, symbol, filled;
  };
  const Case cases[] = {
      {"hardy_cross_network",
       "Hardy Cross network: pipes 1-2, 2-3, 3-4, 4-1, 2-4, lengths 600, 500, 600, 500, 780 m, diameters 300, 250, "
       "200, 250, 200 mm, C = 120 for all pipes, demands 0, 0.04, 0.05, 0.03 m3/s.",
       "pipes", "1-2, 2-3, 3-4, 4-1, 2-4"},
  };
  std::set<std::string> with_lists, covered;
  for (const qv::ProcedureSpec& procedure : civil::shared_model().procedures)
    for (const qv::InputSpec& spec : procedure.inputs)
      if (spec.type == "edges" || spec.type == "matrix") with_lists.insert(procedure.key);
  for (const Case& c : cases) covered.insert(c.key);
  EXPECT_EQ(covered, with_lists) << "a case for every capability with a list-of-lists input";
  for (const Case& c : cases) {
    // Tall enough that Compute is in view below the question's card.
    Gui gui({}, false, 1320, 2000);
    gui.app().ask = c.question;
    desktop::submit_question(gui.app());
    gui.host().run_all();
    gui.frames(2);
    ASSERT_EQ(page(gui).key, c.key);
    EXPECT_EQ(input(page(gui), c.symbol).value, c.filled);
    ASSERT_TRUE(gui.click("Compute", "button"));
    gui.host().run_all();
    gui.frames(2);
    ASSERT_TRUE(page(gui).outcome);
    EXPECT_EQ(page(gui).outcome->code, "SOLVED") << c.key << ": " << page(gui).outcome->message;
  }
}

// ---- wrapped text ----------------------------------------------------------

std::vector<std::string> wrapped(std::string_view text, float width) {
  std::vector<std::string> lines;
  for (const auto& line : desktop::ui::wrap_lines(text, width, [](unsigned) { return 1.0f; }))
    lines.emplace_back(text.substr(line.begin, line.end - line.begin));
  return lines;
}

TEST(GuiText, WrapsAtBlanksNeverInsideANumber) {
  // One unit a character; each width puts the toolkit's break (after the
  // last "." or "," that fits) inside the number.
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a coefficient of 0.015 here", 19, {"a coefficient of", "0.015 here"}},
      {"Nc = 37.16 and Nq = 23.18", 8, {"Nc =", "37.16", "and Nq =", "23.18"}},
      {"slope -0.01687 m/m", 9, {"slope", "-0.01687", "m/m"}},
      {"a load of 1,800 kN", 12, {"a load of", "1,800 kN"}},
      {"of 12,500,000 m", 10, {"of", "12,500,000", "m"}},
      // A list without blanks breaks after a comma between its numbers.
      {"[3001.0,1500.5,1000.33]", 16, {"[3001.0,1500.5,", "1000.33]"}},
      {"scale 1.5e-05 s", 11, {"scale", "1.5e-05 s"}},
      // A word wider than the line breaks before the number it holds...
      {"x=-0.0123 y", 7, {"x=", "-0.0123", "y"}},
      // ...and a number wider than the line where it must.
      {"3.14159265358979", 6, {"3.1415", "926535", "8979"}},
      {"", 10, {""}},
      {"  indented first", 10, {"  indented", "first"}},
      {"two\nlines\n", 100, {"two", "lines"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"no wrap 0.015 at all", 0, {"no wrap 0.015 at all"}},
      {" = ", 100, {" = "}},
      {"ab cd  ", 5, {"ab cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
  // Widths are the sums of the characters' advances, blanks at a break left out.
  const auto lines = desktop::ui::wrap_lines("ab cd", 3, [](unsigned c) { return c == 'a' ? 2.0f : 1.0f; });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].width, 3.0f);
  EXPECT_EQ(lines[1].width, 2.0f);
  // Blanks that end the text count where they fit, as between runs.
  EXPECT_EQ(desktop::ui::wrap_lines("n = ", 10, [](unsigned) { return 1.0f; }).at(0).width, 4.0f);
}

// ---- compute form ----------------------------------------------------------

TEST(GuiForm, LayoutRules) {
  EXPECT_EQ(desktop::form_column_count(1000), 3);
  EXPECT_EQ(desktop::form_column_count(660), 2);
  EXPECT_EQ(desktop::form_column_count(659), 1);
  EXPECT_EQ(desktop::form_column_count(100), 1);
  desktop::FormInput with_unit, without;
  with_unit.si_unit = "m";
  without.si_unit = "1";
  EXPECT_EQ(desktop::value_field_width(300, without) - desktop::value_field_width(300, with_unit), 96.0f);
  EXPECT_EQ(desktop::value_field_width(100, with_unit), 60.0f);
}

// A list field shows the unit of its numbers and takes another after them;
// a length that names a station takes the surveyors' notation.
TEST(GuiForm, ListUnitsAndStations) {
  Gui gui;
  auto answer = [&](const std::string& symbol) {
    desktop::start_compute(gui.app());
    gui.host().run_all();
    gui.frame();
    if (!page(gui).outcome) return std::string("<none>");
    for (const auto& line : page(gui).outcome->lines)
      if (line.symbol == symbol) return line.digits;
    return page(gui).outcome->message;
  };
  desktop::open_capability(gui.app(), "civil_engineering", "hardy_cross_network", false);
  gui.frame();
  EXPECT_TRUE(gui.shows("m^3/s", "label"));
  EXPECT_TRUE(gui.shows("mm", "label"));
  const std::string flows = answer("flows");
  input(page(gui), "demands").value = "0, 40, 50, 30 L/s";
  EXPECT_EQ(answer("flows"), flows);

  desktop::open_capability(gui.app(), "civil_engineering", "vertical_parabolic_curve", false);
  gui.frame();
  ASSERT_TRUE(gui.find("value-PVI", "field"));
  EXPECT_EQ(gui.find("value-PVI", "field")->hint, desktop::STATION_HINT);
  const std::string elevation = answer("elev");
  input(page(gui), "PVI").value = "1+500";
  input(page(gui), "x").value = "1+450";
  EXPECT_EQ(answer("elev"), elevation);
}

// A hover text stands below its item, clear of the item's neighbours in its
// row: Enter under Compute leaves Reset free.
TEST(GuiForm, HoverTextsStandBelowTheirItem) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  gui.frames(2);
  const auto* compute = gui.find("Compute", "button");
  ASSERT_NE(compute, nullptr);
  // Near its top right corner, where a tip beside the pointer reached Reset.
  ImGui::GetIO().MousePos = ImVec2(compute->max.x - 2, compute->min.y + 2);
  gui.frames(3);
  ASSERT_TRUE(gui.shows("Enter", "hover"));
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  const auto* reset = gui.find("Reset", "button");
  ASSERT_TRUE(tip != nullptr && reset != nullptr);
  EXPECT_GE(tip->Pos.y, gui.find("Compute", "button")->max.y);
  EXPECT_TRUE(tip->Pos.x + tip->Size.x <= reset->min.x || tip->Pos.y >= reset->max.y);
  // Sized to its text: a margin of a few points around it.
  const auto* text = gui.find("Enter", "hover");
  EXPECT_LE(tip->Size.x - (text->max.x - text->min.x), 20.0f);
  EXPECT_LE(tip->Size.y - (text->max.y - text->min.y), 14.0f);
}

// A value's full digits cover nothing else the user reads: they stand in the
// blank beside a short value, or over the shown value itself, within the
// visible page, clear of Copy, the value's meaning, the next value and the
// side panel.
TEST(GuiForm, AValuesDigitsCoverNothingElse) {
  struct Case {
    const char* key;
    float width, height;
    std::size_t line;
    bool beside;
  };
  const Case cases[] = {
      {"manning_velocity", 1320, 860, 0, true},
      {"hardy_cross_network", 1320, 860, 0, false},
      {"muskingum_routing", 800, 600, 0, false},
      {"traverse_bowditch_adjustment", 800, 600, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Gui gui({}, false, c.width, c.height);
    desktop::open_capability(gui.app(), "civil_engineering", c.key, true);
    gui.host().run_all();
    gui.frames(2);
    ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
    const desktop::ValueLine& line = page(gui).outcome->lines.at(c.line);
    const std::string shown = line.symbol + " = " + line.shown + (line.unit.empty() ? "" : " " + line.unit);
    auto value = [&] { return gui.find(shown) ? *gui.find(shown) : desktop::ui::WidgetRecord{}; };
    ASSERT_TRUE(gui.shows(shown));
    // The value in the middle of the view.
    ImGuiWindow* area = scroll_area();
    ImGui::SetScrollY(area, area->Scroll.y + value().min.y - (area->InnerRect.Min.y + area->InnerRect.Max.y) * 0.5f);
    gui.frame();
    ImGui::GetIO().MousePos = ImVec2(value().min.x + 10, value().min.y + 5);
    gui.frames(3);
    ASSERT_TRUE(gui.shows(line.digits, "hover"));
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tip, nullptr);
    const ImRect box(tip->Pos, ImVec2(tip->Pos.x + tip->Size.x, tip->Pos.y + tip->Size.y));
    const desktop::ui::WidgetRecord over = value();
    EXPECT_TRUE(scroll_area()->InnerRect.Contains(box));
    EXPECT_EQ(box.Min.x >= over.max.x - 1, c.beside);
    for (const auto& drawn : desktop::ui::recorded()) {
      if (drawn.kind == "card" || drawn.kind == "hover" || drawn.kind == "run" || drawn.label == shown) continue;
      EXPECT_FALSE(box.Overlaps(ImRect(drawn.min, drawn.max))) << drawn.kind << " " << drawn.label;
    }
  }
}

// A value's unit never stands alone at the start of a line: the last word of
// the value goes down with it (values that ended a line at 800 x 600).
TEST(GuiPage, AUnitStaysWithItsValue) {
  Gui gui({}, false, 800, 2400);
  for (const char* key : {"muskingum_routing", "parallel_pipes_hazen_williams", "hardy_cross_network",
                          "traverse_bowditch_adjustment"}) {
    desktop::open_capability(gui.app(), "civil_engineering", key, true);
    gui.host().run_all();
    gui.frames(2);
    ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered) << key;
    const auto& drawn = desktop::ui::recorded();
    float line_start = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i].kind != "run") continue;
      if (drawn[i].label == " = ") line_start = drawn[i - 1].min.x;
      if (i > 0 && drawn[i - 1].kind == "run" && drawn[i].label.front() == ' ' && drawn[i].label != " = ") {
        EXPECT_GT(drawn[i].min.x, line_start + 1)
            << key << ": '" << drawn[i].label << "' after '" << drawn[i - 1].label << "'";
      }
    }
  }
}

TEST(GuiForm, HintsChoicesAndBusy) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "rankine_active_thrust", false);
  gui.frame();
  EXPECT_TRUE(gui.shows(desktop::FORM_HINT_PLAIN));
  EXPECT_FALSE(gui.shows("Find"));

  desktop::open_capability(gui.app(), "civil_engineering", "stress_below_rectangular_load", false);
  input(page(gui), "position").value.clear();
  gui.frame();
  bool default_shown = false;
  for (const auto& record : desktop::ui::recorded())
    if (record.kind == "combo" && record.label.find("\xE2\x80\x94 default \xE2\x80\x94") != std::string::npos)
      default_shown = true;
  EXPECT_TRUE(default_shown);

  // Busy: Compute disabled, a spinner before the offline note, Reset enabled.
  desktop::start_compute(gui.app());
  gui.frame();
  ASSERT_TRUE(gui.find("Compute", "button"));
  EXPECT_FALSE(gui.find("Compute", "button")->enabled);
  EXPECT_TRUE(gui.find("Reset", "button")->enabled);
  const int spinner = gui.order_of("");
  EXPECT_GE(spinner, 0);
  EXPECT_LT(gui.order_of("Reset"), gui.order_of("Runs on this computer, offline."));
  bool spinner_between = false;
  const auto& all = desktop::ui::recorded();
  for (int i = gui.order_of("Reset"); i < gui.order_of("Runs on this computer, offline."); ++i)
    if (all[std::size_t(i)].kind == "spinner") spinner_between = true;
  EXPECT_TRUE(spinner_between);
}

TEST(GuiForm, OptionalNumbersHaveTheDefaultHint) {
  // Recorded text fields carry their ids; the hint is checked on the rows.
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "rankine_active_thrust", false);
  gui.frame();
  for (const auto& row : page(gui).form.inputs) EXPECT_TRUE(gui.shows("value-" + row.symbol)) << row.symbol;
  EXPECT_TRUE(gui.shows("unit-H"));
  // A meaning that says it is optional is not told so twice.
  desktop::open_capability(gui.app(), "civil_engineering", "thiem_confined_transmissivity", false);
  gui.frame();
  EXPECT_TRUE(gui.shows("aquifer thickness (optional)"));
  EXPECT_FALSE(gui.shows("aquifer thickness (optional) (optional)"));
}

TEST(GuiForm, EnterInAFieldComputesAndFocusRequest) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  gui.app().focus_input = "R";
  gui.frames(2);
  EXPECT_FALSE(gui.app().focus_input);
  const ImGuiID focused = ImGui::GetActiveID();
  EXPECT_NE(focused, 0u);
  gui.type("5");  // a focus request selects the whole text
  EXPECT_EQ(input(page(gui), "R").value, "5");
  EXPECT_FALSE(page(gui).busy);
  gui.key(ENTER);
  EXPECT_TRUE(page(gui).busy);
  EXPECT_EQ(gui.app().generation, 1u);
  gui.frame();
  EXPECT_EQ(gui.app().generation, 1u);
}

// ---- question sections -----------------------------------------------------

// The lines of the inputs read and of the numbers left aside: a bare number
// in the unit its field gives it, a long list shortened, a value in another
// unit with the field's unit beside it; only numbers not used are left aside,
// each with its ground. An older reader's notes of converted values go with
// the values read.
TEST(GuiQuestion, InputsReadAndLeftAsideLines) {
  std::string peaks;
  for (int i = 1; i <= 300; ++i) peaks += (i > 1 ? ", " : "") + std::to_string(i) + ".0";
  struct Case {
    const char* key;
    std::vector<std::array<std::string, 3>> inputs;
    std::vector<std::string> left_aside;
    std::string line, aside;
  };
  const Case cases[] = {
      {"normal_depth_rectangular", {{"b", "2", "m"}, {"n", "0.3", ""}}, {}, "Read from the question: b = 2 m, n = 0.3.",
       ""},
      {"critical_depth_rectangular", {{"Q", "8.0", ""}, {"b", "3.0", ""}}, {},
       "Read from the question: Q = 8 m^3/s, b = 3 m.", ""},
      {"gumbel_design_flood",
       {{"peaks", peaks, ""}, {"T", "100.0", ""}},
       {},
       "Read from the question: peaks = 1, 2, 3, 4, 5, \u2026 290 more, 296, 297, 298, 299, 300 m^3/s, T = 100.",
       ""},
      {"thiem_confined_transmissivity",
       {{"Q", "500", "L/min"}, {"r1", "50", "ft"}, {"s1", "3", "m"}},
       {"0412 555 019 (a phone number)", "2026 (read as a year)"},
       "Read from the question: Q = 500 L/min (0.00833333 m^3/s), r1 = 50 ft (15.24 m), s1 = 3 m.",
       "Left aside, not used: 0412 555 019 (a phone number), 2026 (read as a year)."},
      {"thiem_confined_transmissivity",
       {{"Q", "500", "gpm"}, {"r1", "20", "m"}},
       {"020 7946 0958 (a phone number)"},
       "Read from the question: Q = 500 gpm (0.0315451 m^3/s), r1 = 20 m.",
       "Left aside, not used: 020 7946 0958 (a phone number)."},
      // The unit as the question wrote it, no conversion beside it.
      {"critical_depth_rectangular", {{"Q", "106.2", "m³/s"}}, {}, "Read from the question: Q = 106.2 m³/s.", ""},
  };
  for (const Case& c : cases) {
    desktop::AskReading reading = reading_of(c.key, c.inputs);
    reading.left_aside = c.left_aside;
    EXPECT_EQ(desktop::read_inputs_text(reading, desktop::build_capability_form(c.key)->inputs), c.line);
    EXPECT_EQ(desktop::left_aside_text(reading), c.aside);
  }
}

// A refused question's headline names its real reason, from the reader's own
// message: two values for one input, values that could not be placed, and
// "Missing" only for an input that nothing in the question gave; with none
// of those, the reader's other reasons; for a question that is not this
// calculation's, that alone.
TEST(GuiQuestion, ARefusalsHeadlineNamesItsReason) {
  const std::string lead = "This looks like X, but the question could not be read completely (";
  const std::string end = "). Check the inputs and solve it from the form.";
  struct Case {
    const char* key;
    std::vector<std::string> needs;
    std::string parts;  // as the reader writes them
    std::string headline;
  };
  const Case cases[] = {
      {"rectangular_weir_discharge", {"Cd"},
       "it needs: discharge coefficient (Cd); type it as 'Cd = \u2026'; '2', '0.62', '3' could not be placed; the "
       "question mentions 'end' but gives no value of the number of end contractions (contractions) that could be "
       "read: type it",
       "'2', '0.62', '3' could not be placed. Not read: Cd, discharge coefficient."},
      {"critical_depth_rectangular", {"Q"},
       "it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; '12 m3/s' could not be placed; '12 m3/s' is a second "
       "value of the discharge (Q), which holds '8 m3/s': keep the one meant",
       "Two values for Q, discharge: '8 m3/s' and '12 m3/s'; keep the one meant."},
      // A value given twice may be the one another input lacks.
      {"alternate_depth_rectangular", {"y", "b"},
       "it needs: flow depth (y), channel width (b); type them as 'y = \u2026 m, b = \u2026 m'; '0.5 m' could not be "
       "placed; '0.5 m' is a second value of the channel width (b), which holds '3 m': keep the one meant",
       "Two values for b, channel width: '3 m' and '0.5 m'; keep the one meant. Not read: y, flow depth."},
      {"critical_depth_rectangular", {"Q"}, "'12 m3/s' is a second value of the discharge (Q): keep the one meant",
       "A second value for Q, discharge: '12 m3/s'; keep the one meant."},
      {"rectangular_weir_discharge", {"H"}, "it needs: head over the crest (H); type it as 'H = \u2026 m'",
       "Missing: H, head over the crest."},
      {"manning_velocity", {"S", "n"},
       "it needs: channel (energy) slope (S), Manning roughness coefficient (n); type them as 'S = \u2026, n = "
       "\u2026'; '0.0005', '0.013', '0.015' could not be placed",
       "'0.0005', '0.013', '0.015' could not be placed. Not read: S, channel (energy) slope; n, Manning roughness "
       "coefficient."},
      {"rectangular_weir_discharge", {"Cd", "b", "H"}, "it needs: x; 3 stated value(s) could not be placed",
       "3 stated value(s) could not be placed. 3 values not read: Cd, b, H."},
      {"critical_depth_rectangular", {"Q", "b", "yc"}, "it needs: discharge (Q), channel width (b), z (z)",
       "Missing 3 values: Q, b, yc."},
      // Every input read: the reader's other reasons.
      {"strip_footing_bearing_capacity", {}, "'pass' is not a result of this calculation",
       "'pass' is not a result of this calculation."},
      // A question that is not this calculation's says so alone, not which
      // of its values the reading left out.
      {"strip_footing_bearing_capacity", {"c", "B"},
       "it needs: cohesion (c), footing width (B); type them as 'c = \u2026 Pa, B = \u2026 m'; '1.5 m', '3' could "
       "not be placed; this gives the ultimate bearing capacity, which the question does not ask for by name: say "
       "'ultimate' if it is meant; 'settlement' is not a result of this calculation",
       "This gives the ultimate bearing capacity, which the question does not ask for by name: say 'ultimate' if it "
       "is meant. 'settlement' is not a result of this calculation."},
      {"rectangular_weir_discharge", {"H"},
       "it needs: head over the crest (H); type it as 'H = \u2026 m'; 'Kindsvater' names a method this model does "
       "not have",
       "'Kindsvater' names a method this model does not have."},
      {"strip_footing_bearing_capacity", {},
       "the word 'not' changes the meaning in a way the reader cannot follow: state the value",
       "The word 'not' changes the meaning in a way the reader cannot follow: state the value."},
      // Words the reader may change one day: what it needs is still said.
      {"rectangular_weir_discharge", {"H"}, "H is wanted", "Missing: H, head over the crest."},
      // A reason the reader gives twice is said once.
      {"channel_froude_number", {},
       "'pressure' is not a result of this calculation; 'pressure' is not a result of this calculation",
       "'pressure' is not a result of this calculation."},
      {"critical_depth_rectangular", {"Q"},
       "'12 m3/s' is a second value of the discharge (Q): keep the one meant; '12 m3/s' is a second value of the "
       "discharge (Q): keep the one meant",
       "A second value for Q, discharge: '12 m3/s'; keep the one meant."},
      // Another meaning keeps its "say which".
      {"hydraulic_jump_rectangular", {},
       "it does not say 'hydraulic': it may mean A instead; say which; 'pressure' is not a result of this "
       "calculation",
       "It does not say 'hydraulic': it may mean A instead; say which. 'pressure' is not a result of this "
       "calculation."},
      // A capability's name and a quoted text are whole, whatever they hold.
      {"hazen_williams_head_loss", {},
       "the question says 'Darcy friction chart', which names Darcy flow across soil layers in series; equivalent "
       "conductivities, not this; 'Darcy friction chart' names a method this model does not have",
       "The question says 'Darcy friction chart', which names Darcy flow across soil layers in series; equivalent "
       "conductivities, not this. 'Darcy friction chart' names a method this model does not have."},
      {"manning_from_chezy", {}, "not used: 'Manning's table; as I recall'; not used: 'Chezy'",
       "Not used: 'Manning's table; as I recall'. Not used: 'Chezy'."},
  };
  for (const Case& c : cases) {
    desktop::AskReading reading = reading_of(c.key, {});
    reading.needs = c.needs;
    reading.message = c.parts == "H is wanted" ? c.parts : lead + c.parts + end;
    EXPECT_EQ(desktop::refusal_headline(reading, desktop::build_capability_form(c.key)->inputs).whole(), c.headline)
        << c.parts;
  }
  // The parts read apart.
  const desktop::RefusalParts parts = desktop::read_refusal(lead + cases[1].parts + end);
  EXPECT_EQ(parts.unplaced_values, std::vector<std::string>{"12 m3/s"});
  ASSERT_EQ(parts.second_values.size(), 1u);
  EXPECT_EQ(parts.second_values[0].symbol, "Q");
  EXPECT_EQ(parts.second_values[0].value, "12 m3/s");
  EXPECT_EQ(parts.second_values[0].held, "8 m3/s");
}

// Under its headline the reader's message leaves out what the headline
// says, and says each of its other parts once.
TEST(GuiQuestion, TheMessageUnderAHeadlineSaysEachReasonOnce) {
  const std::string lead = "This looks like X, but the question could not be read completely";
  const std::string end = ". Check the inputs and solve it from the form.";
  const std::string pressure = "'pressure' is not a result of this calculation";
  struct Case {
    const char* key;
    std::vector<std::string> needs;
    std::string parts;  // as the reader writes them
    std::string below;  // the parts left between the brackets; none: no brackets
  };
  const Case cases[] = {
      {"channel_froude_number", {}, pressure + "; " + pressure, ""},
      {"manning_rectangular_discharge", {"S", "n"},
       "it needs: bed slope (S), Manning roughness coefficient (n); type them as 'S = \u2026, n = \u2026'; " +
           pressure + "; " + pressure,
       "it needs: bed slope (S), Manning roughness coefficient (n); type them as 'S = \u2026, n = \u2026'"},
      {"hydraulic_jump_rectangular", {},
       pressure + "; it does not say 'hydraulic': it may mean A instead; say which; " +
           "it does not say 'hydraulic': it may mean B instead; say which; " + pressure,
       ""},
      // The reader's other reason is the headline.
      {"strip_footing_bearing_capacity", {},
       "the word 'not' changes the meaning in a way the reader cannot follow: state the value", ""},
      // The headline says these in its own words: the reader's stay.
      {"critical_depth_rectangular", {"Q"},
       "it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; '12 m3/s' could not be placed; '12 m3/s' is a second "
       "value of the discharge (Q), which holds '8 m3/s': keep the one meant",
       "it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; '12 m3/s' could not be placed; '12 m3/s' is a second "
       "value of the discharge (Q), which holds '8 m3/s': keep the one meant"},
      // Not in the headline, but twice in the message.
      {"critical_depth_rectangular", {"Q"},
       "it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; the channel width (b) needs a unit; the channel width "
       "(b) needs a unit",
       "it needs: discharge (Q); type it as 'Q = \u2026 m^3/s'; the channel width (b) needs a unit"},
      // The headline says the part with a capability's name whole; no piece
      // of the name stays below.
      {"hazen_williams_head_loss", {},
       "the question says 'Darcy friction chart', which names Darcy flow across soil layers in series; equivalent "
       "conductivities, not this; 'Darcy friction chart' names a method this model does not have",
       ""},
  };
  for (const Case& c : cases) {
    const std::vector<desktop::FormInput> inputs = desktop::build_capability_form(c.key)->inputs;
    desktop::AskReading reading = reading_of(c.key, {});
    reading.needs = c.needs;
    reading.message = lead + " (" + c.parts + ")" + end;
    const desktop::Headline headline = desktop::refusal_headline(reading, inputs);
    EXPECT_EQ(desktop::message_below_headline(reading.message, headline, inputs),
              lead + (c.below.empty() ? "" : " (" + c.below + ")") + end)
        << c.parts;
  }
  // A part that is only the end of a sentence of the headline stays.
  EXPECT_EQ(desktop::message_below_headline(lead + " ('b' is given twice: keep one)" + end,
                                            {"The input 'b' is given twice: keep one.", ""}, {}),
            lead + " ('b' is given twice: keep one)" + end);
  // A message of another shape is left as it is, as a sentence.
  EXPECT_EQ(desktop::message_below_headline("no capability reads this", {pressure + ".", ""}, {}),
            "No capability reads this");
}

// The card of a question the reader refuses for a reason it gives twice
// says that reason once.
TEST(GuiQuestion, ARefusedQuestionsCardSaysItsReasonOnce) {
  Gui gui({}, false, 1320, 2000);
  gui.app().ask =
      "Froude number in a rectangular channel 4 m wide carrying 10 m3/s at 1.5 m depth; what is the pressure?";
  desktop::submit_question(gui.app());
  gui.frames(2);
  ASSERT_TRUE(gui.app().ask_reading && !gui.app().ask_reading->answered);
  const std::string reason = "'pressure' is not a result of this calculation";
  int said = 0;
  for (const std::string& label : gui.labels())
    for (std::size_t at = label.find(reason); at != std::string::npos; at = label.find(reason, at + 1)) ++said;
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(gui.shows(reason + "."));
}

// Once a refused question's form computes, its card says what the question
// gave and what the user added, no longer what was missing.
TEST(GuiQuestion, ARefusedQuestionsCardOnceItsFormComputes) {
  Gui gui({}, false, 1320, 2000);
  gui.app().ask = "A sharp-crested rectangular weir 3 m long, discharge coefficient 0.62. What is the discharge?";
  desktop::submit_question(gui.app());
  gui.frame();
  ASSERT_TRUE(gui.app().ask_reading && !gui.app().ask_reading->answered);
  const std::string missing = desktop::refusal_headline(*gui.app().ask_reading, page(gui).form.inputs).whole();
  const std::string reason = desktop::as_sentence(gui.app().ask_reading->message, page(gui).form.inputs);
  EXPECT_EQ(missing, "Missing: H, head over the crest.");
  EXPECT_TRUE(gui.shows(missing) && gui.shows(reason));

  // Typed into the field of the missing value.
  ASSERT_TRUE(gui.click("value-H", "field"));
  gui.type("0.35");
  ASSERT_EQ(input(page(gui), "H").value, "0.35");
  input(page(gui), "b").unit = "ft";
  ASSERT_TRUE(gui.click("Compute", "button"));
  gui.host().run_all();
  gui.frames(2);
  ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
  EXPECT_FALSE(gui.shows(missing));
  EXPECT_FALSE(gui.shows(reason));
  EXPECT_TRUE(gui.shows("Read from the question: Cd = 0.62, b = 3 m."));
  EXPECT_TRUE(gui.shows("Added by you: H = 0.35 m. Changed by you: b = 3 ft."));

  // Each entry in the unit it was used in; one that cannot be read is said
  // to be so, not listed as a change.
  input(page(gui), "H").value = "380 mm";
  input(page(gui), "b").value = "32.42.4";
  ASSERT_TRUE(gui.click("Compute", "button"));
  gui.host().run_all();
  gui.frames(2);
  ASSERT_TRUE(page(gui).outcome && !page(gui).outcome->answered);
  EXPECT_EQ(page(gui).outcome->unread, std::vector<std::string>{"b"});
  EXPECT_TRUE(gui.shows("Added by you: H = 380 mm. Cannot be read: b = 32.42.4."));
}

// The card writes each entry as it was used: the typed text with its own
// unit, or the number with the unit field's; the unit field shows a unit
// typed with the value, and the value of a station field takes the field's.
TEST(GuiQuestion, EachEntryInTheUnitItWasUsedIn) {
  const std::vector<desktop::FormInput> inputs = desktop::build_capability_form("rectangular_weir_discharge")->inputs;
  const std::vector<std::string> symbols{inputs[0].symbol, inputs[1].symbol, inputs[2].symbol};
  ASSERT_EQ(symbols, (std::vector<std::string>{"Cd", "b", "H"}));
  const desktop::FormEntries question{{{"0.62", ""}, {"3", "m"}, {"", "m"}, {"", ""}}, std::nullopt};
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> unread;
    std::string text;
  };
  const Case cases[] = {
      {{{"0.62", ""}, {"3", "m"}, {"380 mm", "m"}, {"", ""}}, {}, "Added by you: H = 380 mm."},
      {{{"0.62", ""}, {"8 ft", "m"}, {"0.4", "m"}, {"", ""}}, {}, "Added by you: H = 0.4 m. Changed by you: b = 8 ft."},
      {{{"0.62", ""}, {"8", "ft"}, {"", "m"}, {"", ""}}, {}, "Changed by you: b = 8 ft."},
      {{{"0.6", ""}, {"3", "m"}, {"", "m"}, {"", ""}}, {}, "Changed by you: Cd = 0.6."},
      {{{"0.62", ""}, {"32.42.4", "m"}, {"", "m"}, {"", ""}}, {"b"}, "Cannot be read: b = 32.42.4."},
      // A number in a unit of another kind: the unit is the fault.
      {{{"0.62", ""}, {"3", "m"}, {"0.4", "kg"}, {"", ""}}, {"H"},
       "Cannot be read: H = 0.4 kg (kg is not a unit of its kind, e.g. m)."},
      {{{"0.62", ""}, {"3", "m"}, {"0.4 kg", "m"}, {"", ""}}, {"H"},
       "Cannot be read: H = 0.4 kg (kg is not a unit of its kind, e.g. m)."},
      {{{"0.62", ""}, {"3", "m"}, {"", "m"}, {"", ""}}, {}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktop::user_entries_text(inputs, question, {c.rows, std::nullopt}, c.unread), c.text) << c.text;

  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "rectangular_weir_discharge", false);
  const std::pair<const char*, std::string> shown[] = {{"380 mm", "mm"}, {"0.38", ""}, {"2 ft", "ft"}, {"3 furlongs", ""}};
  for (const auto& [value, unit] : shown) {
    input(page(gui), "H").value = value;
    gui.frame();
    const auto* field = gui.find("unit-H", "field");
    ASSERT_TRUE(field) << value;
    // A unit of the value's own is shown greyed; otherwise the field edits its own.
    EXPECT_EQ(!field->enabled, !unit.empty()) << value;
    if (!unit.empty()) {
      EXPECT_EQ(field->hint, unit) << value;
    }
    EXPECT_EQ(input(page(gui), "H").unit, "m") << value;
  }

  // A station with the field's unit: 14+50 ft is 1450 ft.
  auto elevation = [&](const std::string& x, const std::string& unit) {
    desktop::open_capability(gui.app(), "civil_engineering", "vertical_parabolic_curve", false);
    input(page(gui), "x").value = x;
    input(page(gui), "x").unit = unit;
    desktop::start_compute(gui.app());
    gui.host().run_all();
    gui.frame();
    return page(gui).outcome && !page(gui).outcome->lines.empty() ? page(gui).outcome->lines.front().digits : "";
  };
  EXPECT_EQ(elevation("14+50", "ft"), elevation("1450", "ft"));
  EXPECT_NE(elevation("14+50", "ft"), elevation("14+50", "m"));
}

// An unread question's card stands above the page that was open, whose
// answer says it is not the question's, and goes with that page however
// another is opened.
TEST(GuiQuestion, AnUnreadQuestionsCardGoesWithItsPage) {
  const std::pair<const char*, std::function<bool(Gui&)>> ways[] = {
      {"a search hit",
       [](Gui& gui) {
         gui.app().search = "chezy velocity";
         gui.frame();
         return gui.click("Chezy velocity", "hit");
       }},
      {"the overview", [](Gui& gui) { return gui.click("Overview \xC2\xB7 88 capabilities", "link"); }},
      {"Home", [](Gui& gui) { return gui.click("QUELTA", "button"); }},
  };
  for (const auto& [what, open_another] : ways) {
    SCOPED_TRACE(what);
    Gui gui;
    desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", true);
    gui.host().run_all();
    gui.frame();
    gui.app().ask = "asdf qwerty 12";
    desktop::submit_question(gui.app());
    gui.frames(2);
    EXPECT_TRUE(gui.shows("Not read"));
    EXPECT_TRUE(gui.shows(desktop::page_below_text(page(gui).name)));
    EXPECT_TRUE(gui.shows(desktop::NOT_FOR_QUESTION_NOTE));
    ASSERT_TRUE(open_another(gui));
    gui.host().run_all();
    gui.frames(2);
    EXPECT_FALSE(gui.app().ask_miss);
    EXPECT_FALSE(gui.shows("Not read"));
    EXPECT_FALSE(gui.shows(desktop::NOT_FOR_QUESTION_NOTE));
  }
}

TEST(GuiQuestion, InputsReadAndAlternatives) {
  desktop::AskReading reading = reading_of("normal_depth_rectangular", {{"b", "2", "m"}, {"n", "0.3", ""}});

  Gui gui;
  reading.alternatives = {{"normal_depth_trapezoidal", "Normal depth in a trapezoidal channel", "", "Civil Engineering",
                           "civil_engineering"}};
  reading.capability.name = "Normal depth in a rectangular channel";
  gui.app().asked_question = "  how deep  ";
  gui.app().ask_reading = reading;
  desktop::apply_ask_result(gui.app(), "civil_engineering", "normal_depth_trapezoidal");
  gui.frame();
  EXPECT_TRUE(gui.shows("(your choice)"));
  EXPECT_TRUE(gui.shows("Your question: how deep"));
  EXPECT_TRUE(gui.shows("Or read as:"));
  EXPECT_TRUE(gui.shows("Normal depth in a rectangular channel", "link"));
  EXPECT_FALSE(gui.shows("Read from the question: b = 2 m, n = 0.3."));
  // What was read stays on the card, marked as carried, with what the
  // chosen reading still lacks.
  EXPECT_TRUE(gui.shows("Carried from the reading as Normal depth in a rectangular channel: b = 2 m, n = 0.3."));
  EXPECT_TRUE(gui.shows("Missing 3 values: Q, z, S."));
  EXPECT_EQ(input(page(gui), "n").value, "0.3");

  ASSERT_TRUE(gui.click("Normal depth in a rectangular channel", "link"));
  gui.frame();
  EXPECT_EQ(page(gui).key, "normal_depth_rectangular");
  EXPECT_FALSE(gui.shows("(your choice)"));
  EXPECT_TRUE(gui.shows("Read from the question: b = 2 m, n = 0.3."));

  // A reading of a weir carried to another weir: what that form does not
  // take is said, and one that takes nothing keeps its worked example.
  const struct {
    const char* key;
    std::vector<std::string> lines;
  } others[] = {
      {"broad_crested_weir_discharge",
       {"Carried from the reading as Sharp-crested rectangular weir discharge: Cd = 0.62, b = 3 m, H = 0.4 m.",
        "Not taken by this form: contractions = 2."}},
      {"chezy_velocity", {desktop::NOTHING_CARRIED_NOTE}},
  };
  for (const auto& other : others) {
    desktop::AskReading weir =
        reading_of("rectangular_weir_discharge", {{"Cd", "0.62", ""}, {"b", "3", "m"}, {"H", "0.4", "m"}, {"contractions", "2", ""}});
    weir.capability.name = "Sharp-crested rectangular weir discharge";
    weir.alternatives = {{other.key, other.key, "", "Civil Engineering", "civil_engineering"}};
    gui.app().ask_reading = weir;
    desktop::apply_ask_result(gui.app(), "civil_engineering", other.key);
    gui.frame();
    for (const std::string& line : other.lines) EXPECT_TRUE(gui.shows(line)) << other.key << ": " << line;
    for (const std::string& label : gui.labels()) EXPECT_NE(label.rfind("Missing", 0), 0u) << other.key << ": " << label;
  }
  // What the reading could not place may be what the other form lacks.
  desktop::AskReading weir = reading_of("rectangular_weir_discharge", {{"Cd", "0.62", ""}, {"b", "3", "m"}});
  weir.message = "This looks like X, but the question could not be read completely ('0.4 m' could not be placed). Check.";
  weir.alternatives = {{"broad_crested_weir_discharge", "Broad-crested", "", "Civil Engineering", "civil_engineering"}};
  gui.app().ask_reading = weir;
  desktop::apply_ask_result(gui.app(), "civil_engineering", "broad_crested_weir_discharge");
  gui.frame();
  EXPECT_TRUE(gui.shows("Not read: H, upstream head over the crest."));
}

// The result a question asks for leads the answer; the same page opened from
// a link keeps the declared order. A message's context numbers are shown.
// The card speaks of the question asked: typing another leaves it quoting
// the one asked, and Reset, which puts back the worked example, takes it away.
TEST(GuiQuestion, TheCardIsOfTheQuestionAsked) {
  Gui gui({}, false, 1320, 2000);
  const std::string question = "Critical depth in a rectangular channel with discharge = 20 m^3/s and width = 4 m.";
  gui.app().ask = question;
  desktop::submit_question(gui.app());
  gui.host().run_all();
  gui.frames(2);
  const std::string quoted = "Your question: " + question;
  ASSERT_TRUE(gui.shows(quoted));
  ASSERT_TRUE(gui.shows("Read from the question: Q = 20 m^3/s, b = 4 m."));
  gui.app().ask = "Critical depth in a trapezoidal channel";
  gui.frame();
  EXPECT_TRUE(gui.shows(quoted));

  ASSERT_TRUE(gui.click("Reset", "button"));
  gui.host().run_all();
  gui.frames(2);
  EXPECT_EQ(input(page(gui), "Q").value, input(page(gui), "Q").example_value);
  for (const std::string& label : gui.labels()) {
    EXPECT_NE(label.rfind("Your question", 0), 0u) << label;
    EXPECT_NE(label.rfind("Read ", 0), 0u) << label;
  }
  EXPECT_TRUE(gui.shows(desktop::FORM_HINT_PLAIN));
}

// An ambiguous question's card says, for the reading shown and for the one
// the user chooses, what each read and what stands in its way, in the
// reader's words: never "Missing" for a value the question gives. A reading
// offered complete computes when chosen.
TEST(GuiQuestion, EachReadingOfferedSaysWhatItReadAndLacks) {
  const std::string lead = "This looks like X, but the question could not be read completely (";
  const std::string end = "). Check the inputs and solve it from the form.";
  const auto answer = [&](const std::string& outcome, const std::string& readings) {
    return R"({"capability":"critical_depth_rectangular","name":"Critical depth in a rectangular channel",)"
           R"("inputs":{"Q":"8 m3/s"},"target":"yc","request":{"key":"critical_depth_rectangular",)"
           R"("inputs":{"Q":"8 m3/s"},"target":null},"alternatives":[{"capability":"alternate_depth_rectangular",)"
           R"("name":"Specific energy and alternate depth in a rectangular channel"}],"outcome":")" +
           outcome + R"(","needs":["b"],"message":"This could be one or the other: choose one.","readings":)" +
           readings + "}";
  };
  const std::string refused =
      R"([{"capability":"critical_depth_rectangular","inputs":{"Q":"8 m3/s"},"needs":["b"],"message":")" + lead +
      R"(it needs: channel width (b); type it as 'b = … m'; '3 m', '0.5 m' could not be placed)" + end +
      R"("},{"capability":"alternate_depth_rectangular","inputs":{"Q":"8 m3/s"},"needs":["y","b"],"message":")" +
      lead +
      R"(it needs: flow depth (y), channel width (b); type them as 'y = … m, b = … m'; '0.5 m' could not be placed; )"
      R"('0.5 m' is a second value of the channel width (b), which holds '3 m': keep the one meant)" + end + R"("}])";
  const desktop::AskSearches searches{[](std::string_view, std::size_t) { return std::string("[]"); },
                                      [](std::string_view, std::size_t) { return std::vector<desktop::SearchEntry>{}; }};
  const auto ask = [&](Gui& gui, const std::string& text) {
    gui.app().asked_question = "Critical depth in a rectangular channel 3 m wide carrying 8 m3/s, with 0.5 m freeboard?";
    gui.app().ask_reading = std::get<desktop::AskReading>(
        desktop::ask_result_from_answer("q", qv::json_read(text).value(), searches));
    desktop::apply_ask_result(gui.app(), "civil_engineering", "critical_depth_rectangular");
    gui.frame();
  };
  const auto no_missing = [](Gui& gui) {
    for (const std::string& label : gui.labels()) EXPECT_NE(label.rfind("Missing", 0), 0u) << label;
  };
  const std::string other = "Specific energy and alternate depth in a rectangular channel";
  {
    Gui gui({}, false, 1320, 2000);
    ask(gui, answer("AMBIGUOUS", refused));
    EXPECT_TRUE(gui.shows("'3 m', '0.5 m' could not be placed. Not read: b, channel width."));
    EXPECT_TRUE(gui.shows("This could be one or the other: choose one."));
    EXPECT_TRUE(gui.shows("Read from the question: Q = 8 m3/s."));
    no_missing(gui);
    // Once the form computes, the values the question gave and the reader
    // could not place are still named; what was missing is not.
    gui.type("3");
    ASSERT_EQ(input(page(gui), "b").value, "3");
    ASSERT_TRUE(gui.click("Compute", "button"));
    gui.host().run_all();
    gui.frames(2);
    ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
    EXPECT_TRUE(gui.shows("'3 m', '0.5 m' could not be placed."));
    EXPECT_TRUE(gui.shows("Added by you: b = 3 m."));
    EXPECT_FALSE(gui.shows("'3 m', '0.5 m' could not be placed. Not read: b, channel width."));

    ASSERT_TRUE(gui.click(other, "link"));
    gui.frame();
    EXPECT_EQ(page(gui).key, "alternate_depth_rectangular");
    EXPECT_TRUE(gui.shows("(your choice)"));
    EXPECT_TRUE(gui.shows("Two values for b, channel width: '3 m' and '0.5 m'; keep the one meant. Not read: y, flow depth."));
    EXPECT_TRUE(gui.shows("Read from the question: Q = 8 m3/s."));
    no_missing(gui);
    EXPECT_EQ(input(page(gui), "Q").value, "8");
    EXPECT_EQ(input(page(gui), "b").value, "");
    EXPECT_FALSE(page(gui).busy);
  }
  {
    Gui gui({}, false, 1320, 2000);
    ask(gui, answer("AMBIGUOUS", R"([{"capability":"critical_depth_rectangular","inputs":{"Q":"8 m3/s"},)"
                                 R"("needs":["b"],"message":"x"},{"capability":"alternate_depth_rectangular",)"
                                 R"("inputs":{"Q":"8 m3/s","b":"3 m","y":"2 m"},"needs":[],"message":""}])"));
    ASSERT_TRUE(gui.click(other, "link"));
    EXPECT_TRUE(page(gui).busy);
    gui.host().run_all();
    gui.frames(2);
    EXPECT_TRUE(gui.shows("Read from the question: Q = 8 m3/s, b = 3 m, y = 2 m."));
    EXPECT_EQ(input(page(gui), "y").value, "2");
  }
}

TEST(GuiQuestion, TheAskedResultLeadsAndContextNumbersAreShown) {
  Gui gui;
  auto first_symbol = [&] {
    gui.host().run_all();
    gui.frames(3);
    const auto& outcome = page(gui).outcome;
    return outcome && !outcome->lines.empty() ? outcome->lines.front().symbol : std::string();
  };
  const std::string question =
      "A rectangular channel 3 m wide carries 9 m^3/s at a depth of 0.6 m. What is the alternate depth?";
  gui.app().ask = question;
  desktop::submit_question(gui.app());
  EXPECT_EQ(first_symbol(), "y_alt");
  desktop::open_capability(gui.app(), "civil_engineering", "alternate_depth_rectangular", true);
  EXPECT_EQ(first_symbol(), "E");

  gui.app().ask = "Hi Sam,\n" + question + "\nThanks,\nPriya Nair\nTel 020 7946 0958";
  desktop::submit_question(gui.app());
  EXPECT_EQ(first_symbol(), "y_alt");
  ASSERT_TRUE(gui.app().ask_reading);
  ASSERT_FALSE(gui.app().ask_reading->left_aside.empty());
  EXPECT_TRUE(gui.shows(desktop::left_aside_text(*gui.app().ask_reading)));
}

// The reader's answer as the window reads it, for a hand-made answer.
desktop::AskResult answer_of(const std::string& question, const std::string& answer) {
  const desktop::AskSearches searches{[](std::string_view, std::size_t) { return std::string("[]"); },
                                      [](std::string_view, std::size_t) { return std::vector<desktop::SearchEntry>{}; }};
  return desktop::ask_result_from_answer(question, qv::json_read(answer).value(), searches);
}

// A result asked in a unit shows in it first, from the form's own computed
// value, with its value in its own unit beside; Copy copies what shows
// first. It stays through edits of the inputs and goes with Reset. A
// refusal over the unit says which unit was asked.
// Expected: 2.88850514103 m / 0.3048 = 9.47672290364 ft (12 digits).
TEST(GuiQuestion, AResultAskedInAUnitShowsInItFirst) {
  Gui gui;
  const std::string question =
      "Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120, in feet?";
  const std::string read =
      R"("capability":"hazen_williams_head_loss","name":"Hazen-Williams head loss in a pipe","kind":"procedure",)"
      R"("inputs":{"Q":"30 L/s","D":"200 mm","L":"500 m","C":120.0},"target":"hf",)"
      R"("request":{"key":"hazen_williams_head_loss","inputs":{"Q":"30 L/s","D":"200 mm","L":"500 m","C":120.0},)"
      R"("target":null},"reading":"reader",)";
  desktop::show_ask_result(
      gui.app(), question,
      answer_of(question, "{" + read +
                              R"("outcome":"SOLVED","message":"Hazen-Williams head loss in a pipe.",)"
                              R"("answer":{"outcome":"SOLVED","message":"","value":2.88850514103,"unit":"m"},)"
                              R"("asked_unit":{"symbol":"hf","unit":"ft","value":9.47672290364}})"));
  gui.host().run_all();
  gui.frames(2);
  ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
  const desktop::ValueLine& line = page(gui).outcome->lines.front();
  EXPECT_EQ(line.symbol, "hf");
  EXPECT_EQ(line.digits, "2.88850514103");
  ASSERT_TRUE(line.asked);
  EXPECT_EQ(line.asked->digits, "9.47672290364");
  // The reader's value is the check of the window's.
  EXPECT_EQ(qv::parse_double(line.asked->digits), gui.app().ask_reading->asked_unit_value);
  ASSERT_TRUE(gui.shows("9.47672", "run") && gui.shows(" ft", "run") && gui.shows(" (2.88851 m)", "run"));
  EXPECT_LT(gui.order_of("9.47672"), gui.order_of(" (2.88851 m)"));
  EXPECT_TRUE(gui.shows("friction head loss"));  // not "(m)" under a value in feet
  ASSERT_TRUE(gui.click("Copy", "button"));
  EXPECT_EQ(gui.host().clipboard, "9.47672290364 ft");

  // Twice as long a pipe: twice the loss, still in feet.
  input(page(gui), "L").value = "1000";
  ASSERT_TRUE(gui.click("Compute", "button"));
  gui.host().run_all();
  gui.frames(2);
  const desktop::ValueLine& longer = page(gui).outcome->lines.front();
  ASSERT_TRUE(longer.asked);
  EXPECT_EQ(longer.asked->unit, "ft");
  EXPECT_EQ(qv::parse_double(longer.asked->digits), desktop::value_in_unit(*qv::parse_double(longer.digits), "m", "ft"));
  EXPECT_NE(longer.digits, "2.88850514103");

  ASSERT_TRUE(gui.click("Reset", "button"));
  gui.host().run_all();
  gui.frames(2);
  ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
  for (const desktop::ValueLine& any : page(gui).outcome->lines) EXPECT_FALSE(any.asked) << any.symbol;

  // Refused over the unit: the card names it; computed all the same, the
  // answer says why the result is not in it.
  const std::string in_cfs = "Hazen-Williams head loss in a 200 mm pipe 500 m long carrying 30 L/s with C = 120, in cfs?";
  desktop::show_ask_result(
      gui.app(), in_cfs,
      answer_of(in_cfs, "{" + read +
                            R"("outcome":"NEEDS_INPUT","needs":[],"message":"This looks like Hazen-Williams head loss )"
                            R"(in a pipe, but the question could not be read completely ('cfs' is not a unit of the )"
                            R"(head loss (hf)). Check the inputs and solve it from the form.",)"
                            R"("asked_unit":{"symbol":"hf","unit":"cfs"}})"));
  gui.frames(2);
  EXPECT_FALSE(gui.app().ask_reading->asked_unit_value);
  EXPECT_TRUE(gui.shows(desktop::asked_unit_text({"hf", "cfs"})));
  ASSERT_TRUE(gui.click("Compute", "button"));
  gui.host().run_all();
  gui.frames(2);
  ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
  EXPECT_TRUE(gui.shows("Asked in cfs, which is not a unit of this result (m)."));
  EXPECT_EQ(page(gui).outcome->lines.front().symbol, "hf");
}

// Values read but placed nowhere are not "no value read": the form says how
// many, as the card's headline says that they could not be placed, whether
// the reader quotes them or counts them.
TEST(GuiQuestion, ValuesReadButNotPlacedAreNotNothingRead) {
  const std::string question =
      "Critical depth in a rectangular channel with discharge = 8 m^3/s and width = 3 m; what is the percent bias?";
  const std::pair<const char*, std::string> cases[] = {
      {"; '8 m^3/s', '3 m' could not be placed", desktop::unplaced_hint(2)},
      {"; 2 stated value(s) could not be placed", desktop::unplaced_hint(2)},
      {"", desktop::FORM_HINT_NOTHING_READ},
  };
  for (const auto& [unplaced, hint] : cases) {
    SCOPED_TRACE(unplaced);
    Gui gui;
    desktop::show_ask_result(
        gui.app(), question,
        answer_of(question,
                  std::string(R"({"capability":"nash_sutcliffe_efficiency","inputs":{},"target":"PBIAS",)"
                              R"("request":{"key":"nash_sutcliffe_efficiency","inputs":{},"target":null},)"
                              R"("outcome":"NEEDS_INPUT","needs":["obs","sim"],"message":"This looks like )"
                              R"(Nash-Sutcliffe efficiency, RMSE and percent bias, but the question could not be )"
                              R"(read completely (it needs: observed values (obs), simulated values (sim))") +
                      unplaced + R"(). Check the inputs and solve it from the form."})"));
    gui.frames(2);
    EXPECT_TRUE(gui.shows(hint));
    bool said_unplaced = false;
    for (const auto& record : desktop::ui::recorded())
      said_unplaced = said_unplaced || record.label.find("could not be placed") != std::string::npos;
    EXPECT_EQ(said_unplaced, *unplaced != '\0');
    if (said_unplaced) {
      EXPECT_FALSE(gui.shows(desktop::FORM_HINT_NOTHING_READ));
    }
  }
}

// ---- model page, top bar, About ------------------------------------------

TEST(GuiModel, CountsColumnsAndLinks) {
  EXPECT_EQ(desktop::topic_column_count(1000), 2);
  EXPECT_EQ(desktop::topic_column_count(1080), 3);
  EXPECT_EQ(desktop::topic_column_count(359), 1);
  EXPECT_EQ(desktop::thousands(1000), "1,000");
  EXPECT_EQ(desktop::thousands(12345), "12,345");
  EXPECT_EQ(desktop::thousands(88), "88");

  Gui gui;
  gui.frame();
  EXPECT_TRUE(gui.shows("88 capabilities in 7 topics \xC2\xB7 version 1.0.3"));
  EXPECT_TRUE(gui.shows("Overview \xC2\xB7 88 capabilities", "link"));
  EXPECT_FALSE(gui.find("Ask", "button")->enabled);
  gui.app().ask = "   ";
  gui.frame();
  EXPECT_FALSE(gui.find("Ask", "button")->enabled);

  ASSERT_TRUE(gui.click("Chezy velocity", "link"));
  EXPECT_EQ(page(gui).key, "chezy_velocity");
  EXPECT_TRUE(page(gui).busy);
}

TEST(GuiModel, HomeDropsThePageTheReadingAndTheMiss) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  gui.app().ask_reading = reading_of("manning_from_chezy", {});
  gui.app().ask_miss = desktop::AskMiss{"nothing", {}};
  gui.app().miss_page = page(gui).serial;
  gui.frame();
  EXPECT_TRUE(gui.shows("Not read"));
  ASSERT_TRUE(gui.click("QUELTA", "button"));
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(gui.app().page));
  EXPECT_FALSE(gui.app().ask_reading);
  EXPECT_FALSE(gui.app().ask_miss);
}

TEST(GuiModel, AboutWindow) {
  Gui gui;
  gui.frame();
  ASSERT_TRUE(gui.click("About", "button"));
  EXPECT_TRUE(gui.app().about_open);
  gui.frame();
  EXPECT_TRUE(gui.shows("Version 1.2.0"));
  // WordNet's licence: its notice, and its statements a click away.
  EXPECT_TRUE(gui.shows(
      "English word data: WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved."));
  ASSERT_TRUE(gui.click("The WordNet licence", "link"));
  gui.frame();
  EXPECT_TRUE(gui.shows(std::string(qv::wordnet_notice())));
  ASSERT_TRUE(gui.click("Hide the WordNet licence", "link"));
  gui.frame();
  EXPECT_FALSE(gui.shows(std::string(qv::wordnet_notice())));
  ImGuiWindow* about = ImGui::FindWindowByName("About Quelta Civil Engineering");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Size.x, 420.0f);
  EXPECT_NEAR(about->Pos.x + about->Size.x * 0.5f, 660.0f, 1.0f);
  EXPECT_NE(about->Flags & ImGuiWindowFlags_NoMove, 0);
  // A backdrop in the theme's dim colour lies between About and the panels
  // below the top bar, and takes their clicks; the top bar stays live.
  const ImGuiWindow* backdrop = ImGui::FindWindowByName("##about-backdrop");
  ASSERT_NE(backdrop, nullptr);
  const auto& order = ImGui::GetCurrentContext()->Windows;
  const auto at = [&](const ImGuiWindow* window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
  EXPECT_GT(at(backdrop), at(ImGui::FindWindowByName("page")));
  EXPECT_GT(at(backdrop), at(ImGui::FindWindowByName("nav")));
  EXPECT_LT(at(backdrop), at(about));
  EXPECT_EQ(backdrop->Pos.y, ImGui::FindWindowByName("nav")->Pos.y);
  EXPECT_EQ(backdrop->Pos.y + backdrop->Size.y, 860.0f);
  EXPECT_EQ(backdrop->Size.x, 1320.0f);
  // A click on the backdrop closes About and reaches nothing below it; so
  // does Esc.
  ASSERT_TRUE(gui.click("Chezy velocity", "link"));
  gui.frame();
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(gui.app().page));
  EXPECT_FALSE(gui.app().about_open);
  EXPECT_FALSE(gui.shows("Version 1.2.0"));
  ASSERT_TRUE(gui.click("About", "button"));
  EXPECT_TRUE(gui.app().about_open);
  gui.key(ImGui::GetKeyIndex(ImGuiKey_Escape));
  EXPECT_FALSE(gui.app().about_open);
  ASSERT_TRUE(gui.click("About", "button"));
  gui.frame();
  EXPECT_LT(at(backdrop), at(about));
  // Tab takes no field behind it.
  gui.key(desktop_testing::TAB);
  EXPECT_FALSE(desktop::ui::focused_field());
  for (bool dark : {true, false}) {
    ASSERT_TRUE(gui.click(dark ? "\xE2\x98\xBE Dark" : "\xE2\x98\x80 Light", "button"));
    gui.frame();
    EXPECT_EQ(gui.app().dark, dark);
    EXPECT_GE(ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg].w, 0.2f);
    EXPECT_TRUE(gui.shows("Version 1.2.0"));
  }
}

// ---- capability page -------------------------------------------------------

TEST(GuiPage, PlainRules) {
  EXPECT_EQ(desktop::page_column(1300).width, 1180.0f);
  EXPECT_EQ(desktop::page_column(1300).left, 60.0f);
  EXPECT_EQ(desktop::page_column(700).width, 686.0f);
  EXPECT_EQ(desktop::page_column(700).left, 7.0f);
  EXPECT_EQ(desktop::elapsed_text(0.5), "0.50 ms");
  EXPECT_EQ(desktop::elapsed_text(12.34), "12.3 ms");
  EXPECT_EQ(desktop::elapsed_text(250.6), "251 ms");
  EXPECT_EQ(desktop::outcome_heading("NEEDS_INPUT"), "Not computed");
  EXPECT_EQ(desktop::outcome_heading("solved"), "Not computed");
  EXPECT_EQ(desktop::outcome_heading("SOLVED"), "Answer");
  const std::string long_value(2000, '7');
  EXPECT_EQ(desktop::shown_value_text(long_value), std::string(1500, '7') + " \xE2\x80\xA6");
  desktop::ValueLine line;
  line.digits = long_value;
  line.unit = "m";
  EXPECT_EQ(desktop::copy_text(line), long_value + " m");
  line.unit.clear();
  EXPECT_EQ(desktop::copy_text(line), long_value);
  EXPECT_EQ(desktop::figure_column_count(1000), 2);
  EXPECT_EQ(desktop::figure_column_count(899), 1);
}

TEST(GuiPage, UnansweredOutcomeCopyAndNoFigureLine) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  desktop::Computed message;
  message.outcome.code = "NEEDS_INPUT";
  message.outcome.message = "C is needed";
  message.stamp.page_serial = page(gui).serial;
  gui.app().channel->send(message);
  gui.frame();
  ASSERT_TRUE(gui.find("Not computed"));
  EXPECT_EQ(gui.find("Not computed")->colour, desktop::palette_for(false).red);
  EXPECT_TRUE(gui.shows("C is needed"));
  EXPECT_FALSE(gui.shows("No figure is drawn for these inputs."));

  desktop::start_compute(gui.app());
  gui.host().run_all();
  gui.frame();
  // Every worked example draws figures: take them away to see the line.
  page(gui).figures.clear();
  gui.frame();
  EXPECT_TRUE(gui.shows("No figure is drawn for these inputs."));
  EXPECT_TRUE(gui.shows("Computed in " + desktop::elapsed_text(page(gui).outcome->ms) + " on this computer."));
  ASSERT_TRUE(gui.click("Copy", "button"));
  EXPECT_EQ(gui.host().clipboard, page(gui).outcome->lines.at(0).digits);
  // It says so while the pointer stays on it.
  gui.frame();
  EXPECT_TRUE(gui.shows("Copied", "button"));
  ImGui::GetIO().MousePos = ImVec2(1, 1);
  gui.frames(2);
  EXPECT_FALSE(gui.shows("Copied", "button"));
  desktop::start_compute(gui.app());
  gui.frame();
  EXPECT_FALSE(gui.shows("No figure is drawn for these inputs."));
}

TEST(GuiPage, ResetRestoresAndComputesInTheSameFrame) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  gui.frame();
  input(page(gui), "C").value = "1";
  input(page(gui), "R").unit = "ft";
  ASSERT_TRUE(gui.click("Reset", "button"));
  EXPECT_EQ(input(page(gui), "C").value, "60");
  EXPECT_EQ(input(page(gui), "R").unit, input(page(gui), "R").example_unit);
  EXPECT_TRUE(page(gui).busy);
  EXPECT_EQ(gui.app().generation, 1u);
}

// The most opacity of what the page drew within a label's box.
int drawn_alpha(const desktop::ui::WidgetRecord& label, ImGuiWindow* window) {
  int most = 0;
  for (const ImDrawVert& vertex : window->DrawList->VtxBuffer)
    if (vertex.pos.x >= label.min.x && vertex.pos.x <= label.max.x && vertex.pos.y >= label.min.y &&
        vertex.pos.y <= label.max.y)
      most = std::max(most, int(vertex.col >> IM_COL32_A_SHIFT));
  return most;
}

// From the first edit of the form until the next Compute or Enter, the
// answer, its explanation and its figures say they are for the previous
// inputs and are dimmed; the values stay as typed, through a theme switch.
TEST(GuiPage, AnEditLeavesTheShownResultStaleUntilComputed) {
  struct Case {
    const char* what;
    const char* key;
    std::function<void(CapabilityPage&)> edit;
    const char* update;  // the button that computes again, or Enter
  };
  const Case cases[] = {
      {"a value", "rectangular_weir_discharge", [](CapabilityPage& p) { input(p, "b").value = "21"; }, nullptr},
      {"a unit box", "rectangular_weir_discharge", [](CapabilityPage& p) { input(p, "H").unit = "ft"; }, "Compute"},
      {"a list", "muskingum_routing", [](CapabilityPage& p) { input(p, "inflow").value += ", 5"; }, nullptr},
      {"a choice", "stress_below_rectangular_load", [](CapabilityPage& p) { input(p, "position").value = "centre"; },
       "Compute"},
      {"then Reset", "rectangular_weir_discharge", [](CapabilityPage& p) { input(p, "b").value = "21"; }, "Reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gui gui({}, false, 1320, 2400);
    desktop::open_capability(gui.app(), "civil_engineering", c.key, true);
    gui.host().run_all();
    gui.frames(2);
    ASSERT_TRUE(page(gui).outcome && page(gui).outcome->answered);
    ASSERT_FALSE(page(gui).figures.empty());
    EXPECT_EQ(desktop::stale_note(page(gui)), nullptr);
    const int opaque = drawn_alpha(*gui.find("Answer"), scroll_area());

    c.edit(page(gui));
    const desktop::FormEntries typed = desktop::form_entries(page(gui).form);
    gui.frame();
    EXPECT_TRUE(gui.shows(desktop::STALE_NOTE));
    for (const std::string& dimmed : {std::string("Answer"), std::string("What this means"),
                                      page(gui).figures.front().figure.title})
      EXPECT_LT(drawn_alpha(*gui.find(dimmed), scroll_area()), opaque / 2) << dimmed;
    // Where the figures are, their heading and the note say so, undimmed.
    const auto* heading = gui.find(desktop::upper_case(desktop::FIGURES_STALE_HEADING));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(drawn_alpha(*heading, scroll_area()), 255);
    const auto& drawn = desktop::ui::recorded();
    EXPECT_TRUE(std::any_of(drawn.begin() + gui.order_of(heading->label), drawn.end(),
                            [](const auto& record) { return record.label == desktop::STALE_NOTE; }));
    ASSERT_TRUE(gui.click("\xE2\x98\xBE Dark", "button"));
    gui.host().run_all();
    gui.frames(2);
    EXPECT_TRUE(gui.shows(desktop::STALE_NOTE));
    EXPECT_TRUE(desktop::holds_entries(page(gui).form, typed));

    if (c.update != nullptr) {
      ASSERT_TRUE(gui.click(c.update, "button"));
    } else {
      gui.key(ENTER);
    }
    EXPECT_EQ(desktop::holds_entries(page(gui).form, typed), std::string(c.what) != "then Reset");
    gui.frame();
    if (std::string(c.what) != "then Reset") {
      EXPECT_TRUE(gui.shows(desktop::STALE_NOTE_COMPUTING));
    }
    gui.host().run_all();
    gui.frames(2);
    EXPECT_EQ(desktop::stale_note(page(gui)), nullptr);
    EXPECT_FALSE(gui.shows(desktop::STALE_NOTE));
    EXPECT_EQ(drawn_alpha(*gui.find("Answer"), scroll_area()), opaque);
  }
}

TEST(GuiPage, PickedClosestCapabilityOpensAndComputes) {
  Gui gui;
  gui.app().ask = "something odd";
  gui.app().ask_miss =
      desktop::AskMiss{"No capability reads it.", {{"chezy_velocity", "Chezy velocity", "", "Civil Engineering", "civil_engineering"}}};
  gui.frame();
  EXPECT_TRUE(gui.shows("Not read"));
  ASSERT_TRUE(gui.click("Chezy velocity (Civil Engineering)", "link"));
  EXPECT_EQ(page(gui).key, "chezy_velocity");
  EXPECT_TRUE(page(gui).busy);
  gui.frame();
  EXPECT_FALSE(gui.shows("Not read"));
}

TEST(GuiPage, EveryPageOpensAtItsTop) {
  Gui gui({}, false, 760, 520);
  auto scrolled_down = [&] {
    ImGui::SetScrollY(scroll_area(), 400);
    gui.frame();
    return scroll_area()->Scroll.y;
  };
  struct Step {
    const char* click;
    const char* kind;
  };
  // Home from a capability page, a capability from the home page, Home again.
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  deliver_figures(gui.app(), 2, false);
  gui.frame();
  for (const Step& step : {Step{"QUELTA", "button"}, Step{nullptr, "link"}, Step{"QUELTA", "button"}}) {
    ASSERT_NE(scroll_area(), nullptr);
    ASSERT_GT(scrolled_down(), 0.0f);
    std::string label = step.click ? step.click : "";
    for (const auto& record : desktop::ui::recorded())
      if (label.empty() && record.kind == "link" && record.min.y > 100 && record.max.y < 500) label = record.label;
    ASSERT_TRUE(gui.click(label, step.kind));
    gui.frame();  // a link inside the page acts after the page is drawn
    EXPECT_EQ(scroll_area()->Scroll.y, 0.0f) << "after " << label;
    gui.host().run_all();
    gui.frame();
  }
}

TEST(GuiPage, TheAnswerOrItsReasonComesIntoView) {
  Gui gui({}, false, 800, 600);
  auto in_view = [&](const std::string& label) {
    const auto* drawn = gui.find(label);
    const ImRect shown = scroll_area()->InnerRect;
    return drawn != nullptr && drawn->min.y >= shown.Min.y && drawn->max.y <= shown.Max.y;
  };
  auto computed = [&] {
    gui.host().run_all();
    gui.frames(3);
  };
  // Opened from a link, the page starts at its top, the answer below it.
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", true);
  computed();
  ASSERT_TRUE(gui.shows("Answer"));
  EXPECT_EQ(scroll_area()->Scroll.y, 0.0f);
  EXPECT_FALSE(in_view("Answer"));

  gui.key(ENTER);
  computed();
  EXPECT_TRUE(in_view("Answer"));

  ImGui::SetScrollY(scroll_area(), 0);
  gui.frame();
  // The Enter that computed left the keyboard in the form's first field,
  // its value selected: typed over, and computed with Enter there.
  gui.type("sixty");
  ASSERT_EQ(input(page(gui), "C").value, "sixty");
  gui.key(ENTER);
  computed();
  EXPECT_TRUE(in_view("An input cannot be used"));

  gui.app().ask = desktop::ASK_EXAMPLE;
  desktop::submit_question(gui.app());
  computed();
  EXPECT_TRUE(in_view("Answer"));

  gui.app().ask = "zzqx qqq";
  desktop::submit_question(gui.app());
  gui.frames(2);
  EXPECT_TRUE(in_view("Not read"));
}

// A refused question shows its reason (here that it does not name the
// result this gives) and not the empty form below it, in the frames that
// follow too.
TEST(GuiPage, ARefusedQuestionScrollsToItsReason) {
  Gui gui({}, false, 800, 600);
  gui.frames(2);
  gui.app().ask = "What is the settlement of a raft on clay?";
  desktop::submit_question(gui.app());
  ASSERT_TRUE(gui.app().ask_reading && !gui.app().ask_reading->answered);
  const std::string missing = desktop::refusal_headline(*gui.app().ask_reading, page(gui).form.inputs).whole();
  ASSERT_EQ(missing.rfind("This gives the consolidation settlement", 0), 0u) << missing;
  for (int frame = 0; frame < 6; ++frame) {
    gui.frame();
    const auto* read_as = gui.find("Read as:");
    const auto* lead = gui.find(missing);
    ASSERT_TRUE(read_as && lead) << frame;
    const ImRect shown = scroll_area()->InnerRect;
    EXPECT_GE(read_as->min.y, shown.Min.y) << frame;
    EXPECT_LE(lead->max.y, shown.Max.y) << frame;
    // The panel around the scroll area stays put.
    EXPECT_EQ(ImGui::FindWindowByName("page")->Scroll.y, 0.0f) << frame;
    // Before the reader's long sentence.
    const std::string message = desktop::message_below_headline(
        gui.app().ask_reading->message, desktop::refusal_headline(*gui.app().ask_reading, page(gui).form.inputs),
        page(gui).form.inputs);
    EXPECT_LT(gui.order_of(missing), gui.order_of(message));
  }
  // The keyboard stays with the question.
  const auto focused = desktop::ui::focused_field();
  const auto* ask = gui.find("ask", "field");
  ASSERT_TRUE(focused && ask);
  EXPECT_EQ(focused->first.y, ask->min.y);
}

// ---- per-frame update ------------------------------------------------------

TEST(GuiFrame, ResultsOnHomeAreReleasedAndRefiguredLeavesTheOutcome) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", true);
  app.page = desktop::HomePage{};
  gui.host().run_all();
  gui.frame();
  EXPECT_EQ(app.channel->try_receive().has_value(), false);
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  gui.frame();
  EXPECT_FALSE(page(gui).outcome);

  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", true);
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(page(gui).outcome);
  const std::string shown = page(gui).outcome->lines.at(0).shown;
  desktop::Refigured refigured{{figure("x")}, {app.generation, true, page(gui).serial}, page(gui).figures_mark};
  page(gui).busy = true;
  app.channel->send(refigured);
  gui.frame();
  EXPECT_EQ(page(gui).figures.size(), 1u);
  EXPECT_TRUE(page(gui).busy);
  EXPECT_EQ(page(gui).outcome->lines.at(0).shown, shown);
}

TEST(GuiFrame, Keys) {
  Gui gui;
  DesktopApp& app = gui.app();
  gui.key(ENTER);
  EXPECT_EQ(app.generation, 0u);  // none on Home
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  gui.frame();
  for (auto [shift, alt] : {std::pair{false, false}, {true, false}, {false, true}}) {
    const auto before = app.generation;
    gui.key(ENTER, false, shift, alt);
    EXPECT_EQ(app.generation, before + 1);
  }
  // With a field focused: plain Enter leaves the field, Ctrl+Enter computes
  // and never reaches it.
  app.focus_input = "C";
  gui.frames(2);
  const ImGuiID field = ImGui::GetActiveID();
  ASSERT_NE(field, 0u);
  const auto before = app.generation;
  gui.key(ENTER, true);
  EXPECT_EQ(app.generation, before + 1);
  EXPECT_EQ(ImGui::GetActiveID(), field);
  gui.key(desktop::KEY_INDEX_K, true);
  EXPECT_FALSE(app.focus_search);  // set and taken by the side panel in one frame
  EXPECT_NE(ImGui::GetActiveID(), field);  // the search box has it now
  EXPECT_EQ(input(page(gui), "C").value, "60");
  app.focus_input = "C";
  gui.frames(2);
  ASSERT_EQ(ImGui::GetActiveID(), field);

  // Plain Enter in the field: the field's own compute, not a second one;
  // the field keeps the keyboard.
  const auto in_field = app.generation;
  gui.key(ENTER);
  EXPECT_EQ(app.generation, in_field + 1);
  EXPECT_EQ(ImGui::GetActiveID(), field);
  // Enter in the ask box asks (a blank question: nothing) and computes not.
  ASSERT_TRUE(gui.click("ask", "field"));
  ASSERT_NE(ImGui::GetActiveID(), 0u);
  const auto in_ask = app.generation;
  gui.key(ENTER);
  EXPECT_EQ(app.generation, in_ask);
}

// A chord counts with the modifiers held when its key went down, whatever
// order the releases come in and however the frames fall between them; a
// click waits for the keys typed before it.
TEST(GuiFrame, InputIsTakenInTheOrderItCame) {
  using E = desktop::InputEvent;
  using desktop_testing::CTRL;
  constexpr int A = 65;
  const int K = desktop::KEY_INDEX_K;
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "rectangular_weir_discharge", false);
  input(page(gui), "H").value = "380 mm";
  gui.frame();
  // Clicked, the caret after the value.
  ASSERT_TRUE(gui.click("value-H", "field"));
  const ImGuiID field = ImGui::GetActiveID();
  ASSERT_NE(field, 0u);
  // Ctrl seen down alone in a frame, then its release before the letter's.
  const std::vector<E> ctrl_down{E::key(CTRL, true)};
  const auto chord = [](int key) { return std::vector<E>{E::key(key, true), E::key(CTRL, false), E::key(key, false)}; };
  gui.arrive(ctrl_down);
  gui.arrive(chord(A));
  gui.arrive(Gui::taps("0.4"));
  gui.settle_input();
  EXPECT_EQ(ImGui::GetActiveID(), field);
  EXPECT_EQ(input(page(gui), "H").value, "0.4");

  gui.arrive(ctrl_down);
  gui.arrive(chord(K));
  gui.arrive(Gui::taps("chezy"));
  gui.settle_input();
  EXPECT_EQ(app.search, "chezy");
  EXPECT_EQ(input(page(gui), "H").value, "0.4");

  // Forty-six characters typed in the ask box, then a click on the search
  // box, all before the frames that take them.
  ASSERT_TRUE(gui.click("ask", "field"));
  app.search.clear();
  const std::string question = "critical depth of a channel b 3 m q 8 m3 s y 1";
  ASSERT_EQ(question.size(), 46u);
  std::vector<E> typed = Gui::taps(question);
  const auto* search = gui.find("search", "field");
  ASSERT_TRUE(search);
  typed.insert(typed.end(), {E::move((search->min.x + search->max.x) / 2, (search->min.y + search->max.y) / 2),
                             E::button(0, true), E::button(0, false)});
  gui.arrive(typed);
  gui.settle_input();
  EXPECT_EQ(app.ask, question);
  EXPECT_EQ(app.search, "");
  gui.arrive(Gui::taps("x"));
  gui.settle_input();
  EXPECT_EQ(app.search, "x");
}

// A pointer that jumps into the window sends no move: the click and the
// keys after it still go to the field under it.
TEST(GuiFrame, AClickRightAfterThePointerJumpsInActsWhereItIs) {
  using E = desktop::InputEvent;
  Gui gui;
  gui.frame();
  const auto* ask = gui.find("ask", "field");
  ASSERT_TRUE(ask);
  const float x = (ask->min.x + ask->max.x) / 2, y = (ask->min.y + ask->max.y) / 2;
  gui.arrive({E::leave()});
  gui.input().push_button(0, true, x, y);
  gui.input().push_button(0, false, x, y);
  gui.arrive(Gui::taps("weir"));
  gui.settle_input();
  EXPECT_EQ(gui.app().ask, "weir");
}

// Asked with Enter or the Ask button, the ask box keeps the keyboard, its
// caret after the question: keys typed at once, 0.3 s or 2 s later (at 60
// frames a second) edit the question, whether it was answered or refused,
// in both themes and at both widths.
TEST(GuiFrame, TypingRightAfterAskingEditsTheQuestion) {
  using E = desktop::InputEvent;
  const std::string questions[] = {"Critical depth in a rectangular channel with discharge 8 m3 per s and width 3 m",
                                   "Critical depth in a rectangular channel 3 m wide"};
  const std::vector<E> enter{E::key(ENTER, true), E::key(ENTER, false)};
  for (bool dark : {false, true}) {
    for (float width : {800.0f, 1400.0f}) {
      desktop::LaunchOptions options;
      options.theme = dark ? "dark" : "light";
      Gui gui(options, false, width, 900);
      gui.frame();
      ASSERT_TRUE(gui.click("ask", "field"));
      int asked = 0;
      for (int wait : {0, 18, 120}) {
        const std::string& question = questions[asked++ % 2];
        SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(int(width)) + " after " +
                     std::to_string(wait) + " frames: " + question);
        gui.app().ask = question;
        gui.frame();
        std::vector<E> events = enter;
        if (wait == 0) events = Gui::taps(" x");
        if (wait == 0) events.insert(events.begin(), enter.begin(), enter.end());
        gui.arrive(events);
        gui.host().run_all();
        for (int frame = 0; frame < wait; ++frame) gui.arrive({});
        if (wait > 0) gui.arrive(Gui::taps(" x"));
        gui.settle_input();
        EXPECT_EQ(gui.app().asked_question, question);
        EXPECT_EQ(gui.app().ask, question + " x");
        const auto focused = desktop::ui::focused_field();
        const auto* ask = gui.find("ask", "field");
        ASSERT_TRUE(focused && ask);
        EXPECT_EQ(focused->first.y, ask->min.y);
      }
      ASSERT_TRUE(gui.click("Ask", "button"));
      gui.host().run_all();
      gui.arrive(Gui::taps("y"));
      gui.settle_input();
      EXPECT_EQ(gui.app().ask, questions[0] + " xy");
    }
  }
}

// After Compute, Reset, a link, Home or a search pick a text field holds the
// keyboard: the one typed in before Compute, caret kept; the form's first
// after Reset or a link, its value selected to be typed over; the ask box on
// the home page; the search box after a pick.
TEST(GuiFrame, AfterAnActionAFieldHoldsTheKeyboard) {
  using E = desktop::InputEvent;
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", true);
  gui.host().run_all();
  gui.frames(2);
  auto typed = [&](const std::string& text) {
    gui.arrive(Gui::taps(text));
    gui.settle_input();
    EXPECT_TRUE(desktop::ui::focused_field().has_value());
  };
  ASSERT_TRUE(gui.click("value-C", "field"));
  typed("5");
  EXPECT_EQ(input(page(gui), "C").value, "605");
  ASSERT_TRUE(gui.click("Compute", "button"));
  gui.host().run_all();
  typed("1");
  EXPECT_EQ(input(page(gui), "C").value, "6051");
  ASSERT_TRUE(page(gui).outcome);

  ASSERT_TRUE(gui.click("Reset", "button"));
  gui.host().run_all();
  typed("7");
  EXPECT_EQ(input(page(gui), "C").value, "7");

  ASSERT_TRUE(gui.click("QUELTA", "button"));
  typed("q");
  EXPECT_EQ(app.ask, "q");

  std::string link;
  for (const auto& record : desktop::ui::recorded())
    if (link.empty() && record.kind == "link" && record.label.find("Chezy") != std::string::npos) link = record.label;
  ASSERT_FALSE(link.empty());
  ASSERT_TRUE(gui.click(link, "link"));
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(app.capability_page());
  const std::string first = "value-" + page(gui).form.inputs.front().symbol;
  typed("9");
  EXPECT_EQ(page(gui).form.inputs.front().value, "9") << first;

  gui.key(desktop::KEY_INDEX_K, true);
  typed("weir");
  gui.arrive({E::key(ENTER, true), E::key(ENTER, false)});
  gui.host().run_all();
  typed("s");
  EXPECT_EQ(app.search, "weirs");

  // The theme and About lead nowhere else: the field that had it takes it back.
  ASSERT_TRUE(gui.click(app.dark ? "\xE2\x98\x80 Light" : "\xE2\x98\xBE Dark", "button"));
  typed("t");
  EXPECT_EQ(app.search, "weirst");
  ASSERT_TRUE(gui.click("About", "button"));
  gui.key(ImGui::GetKeyIndex(ImGuiKey_Escape));
  EXPECT_FALSE(app.about_open);
  typed("y");
  EXPECT_EQ(app.search, "weirsty");
}

TEST(GuiFrame, SidePanelWidth) {
  Gui gui;
  gui.frame();
  ImGuiWindow* nav = ImGui::FindWindowByName("nav");
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->Size.x, 330.0f);
  ImGui::SetWindowSize("nav", ImVec2(900, 10));
  gui.frame();
  EXPECT_EQ(nav->Size.x, 560.0f);
  ImGui::SetWindowSize("nav", ImVec2(100, 10));
  gui.frame();
  EXPECT_EQ(nav->Size.x, 250.0f);
}

// ---- program entry ---------------------------------------------------------

TEST(GuiEntry, TheTopBarFitsASmallScreen) {
  Gui gui({}, false, 800, 600);
  gui.frames(2);
  for (const char* button : {"QUELTA", "Ask", "About", "\xE2\x98\xBE Dark"}) {
    const auto* drawn = gui.find(button, "button");
    ASSERT_NE(drawn, nullptr) << button;
    EXPECT_GE(drawn->min.x, 0.0f) << button;
    EXPECT_LE(drawn->max.x, 800.0f - 14) << button;
  }
}

// The Home button's hover stands in the gap under it, clear of the search box.
TEST(GuiEntry, TheHomeHoverLeavesTheSearchBoxFree) {
  for (float width : {800.0f, 1320.0f}) {
    Gui gui({}, false, width, 600);
    gui.frames(2);
    ASSERT_NE(gui.find("QUELTA", "button"), nullptr);
    const desktop::ui::WidgetRecord home = *gui.find("QUELTA", "button");
    ImGui::GetIO().MousePos = ImVec2(home.min.x + 10, home.min.y + 10);
    gui.frames(3);
    ASSERT_TRUE(gui.shows("Home", "hover")) << width;
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    const auto* search = gui.find("search", "field");
    ASSERT_TRUE(tip && search);
    EXPECT_GE(tip->Pos.y, home.max.y) << width;
    EXPECT_LT(tip->Pos.y + tip->Size.y, search->min.y) << width;
  }
}

// The ask box's example is cut after a word where the box is short.
TEST(GuiEntry, TheAskBoxsExampleIsCutAtAWord) {
  const std::string whole = std::string(desktop::ASK_HINT_LEAD) + desktop::ASK_EXAMPLE;
  for (float width : {800.0f, 1320.0f}) {
    Gui gui({}, false, width, 600);
    gui.frames(2);
    const auto* ask = gui.find("ask", "field");
    ASSERT_NE(ask, nullptr);
    const std::string& hint = ask->hint;
    EXPECT_LE(ImGui::CalcTextSize(hint.c_str()).x, ask->max.x - ask->min.x - 16) << width;
    if (hint == whole) continue;
    EXPECT_EQ(width, 800.0f);
    const std::string ellipsis = " \xE2\x80\xA6";
    ASSERT_TRUE(hint.ends_with(ellipsis)) << hint;
    const std::string kept = hint.substr(0, hint.size() - ellipsis.size());
    EXPECT_EQ(whole.rfind(kept, 0), 0u) << hint;
    EXPECT_EQ(whole[kept.size()], ' ') << hint;
  }
}

TEST(GuiEntry, OpenAskAndTheme) {
  struct Case {
    const char* open;
    int kind;  // 0 home, 1 model, 2 capability
  };
  for (const Case& c : {Case{"civil_engineering", 1}, Case{"civil_engineering/", 1},
                        Case{"civil_engineering/manning_velocity", 2}, Case{"civil_engineering/a/b", 0},
                        Case{"other/manning_velocity", 0}}) {
    desktop::LaunchOptions options;
    options.open = c.open;
    Gui gui(options);
    EXPECT_EQ(int(gui.app().page.index()), c.kind) << c.open;
    if (c.kind == 2) {
      EXPECT_TRUE(page(gui).busy);
    }
  }
  for (auto [theme, system, dark] : {std::tuple{"Dark", true, true}, {"Dark", false, false}, {"light", true, false},
                                     {"dark", false, true}}) {
    desktop::LaunchOptions options;
    options.theme = theme;
    Gui gui(options, system);
    EXPECT_EQ(gui.app().dark, dark) << theme;
  }
  desktop::LaunchOptions options;
  options.ask = "   ";
  {
    Gui gui(options);
    EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(gui.app().page));
    EXPECT_EQ(gui.app().ask, "   ");
  }
  // Asked from the command line, the ask box holds the keyboard from the
  // first frame.
  options.ask = desktop::ASK_EXAMPLE;
  Gui gui(options);
  gui.frame();
  const auto focused = desktop::ui::focused_field();
  const auto* ask = gui.find("ask", "field");
  ASSERT_TRUE(focused && ask);
  EXPECT_EQ(focused->first.y, ask->min.y);
}

TEST(GuiEntry, AnOpenThatNamesNothingSaysSoAndShowsHome) {
  struct Case {
    const char* open;
    std::string said;
  };
  const Case cases[] = {
      {"civil_engineering/no_such",
       "Cannot open \"civil_engineering/no_such\": this model has no capability \"no_such\". The home page is shown "
       "instead."},
      {"civil_engineering/a/b",
       "Cannot open \"civil_engineering/a/b\": this model has no capability \"a/b\". The home page is shown instead."},
      {"other/manning_velocity",
       "Cannot open \"other/manning_velocity\": this program has no model \"other\". The home page is shown instead."},
  };
  for (const Case& c : cases) {
    desktop::LaunchOptions options;
    options.open = c.open;
    testing::internal::CaptureStderr();
    Gui gui(options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelta-civil-engineering: " + c.said + "\n");
    EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(gui.app().page)) << c.open;
    gui.frame();
    EXPECT_TRUE(gui.shows(c.said, "label")) << c.open;
    EXPECT_LT(gui.order_of(c.said), gui.order_of("Civil Engineering"));
    // Gone once another page is shown.
    desktop::open_capability(gui.app(), "civil_engineering", "manning_velocity", false);
    gui.frame();
    EXPECT_FALSE(gui.shows(c.said));
    gui.app().page = desktop::HomePage{};
    gui.frame();
    EXPECT_FALSE(gui.shows(c.said));
  }
  // What opens says nothing.
  desktop::LaunchOptions options;
  options.open = "civil_engineering/manning_velocity";
  testing::internal::CaptureStderr();
  Gui gui(options);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(gui.app().open_failure);
}

TEST(GuiEntry, TheAskBoxsExampleIsAnswered) {
  Gui gui;
  gui.frame();
  const auto* ask = gui.find("ask", "field");
  ASSERT_NE(ask, nullptr);
  gui.app().ask = desktop::ASK_EXAMPLE;
  desktop::submit_question(gui.app());
  ASSERT_TRUE(gui.app().ask_reading.has_value());
  EXPECT_TRUE(gui.app().ask_reading->answered) << gui.app().ask_reading->message;
  ASSERT_NE(gui.app().capability_page(), nullptr);
  EXPECT_EQ(page(gui).key, gui.app().ask_reading->capability.key);
  EXPECT_TRUE(page(gui).busy);
}

// The card quotes the question asked whole, wrapped, at any window size.
TEST(GuiQuestion, ALongQuestionIsQuotedWhole) {
  std::string question = "A rectangular channel 4 m wide carries 10 m3/s at a depth of 1.5 m";
  while (question.size() < 300) question += ", and the banks are lined with grass";
  question += "; what is the Froude number?";
  for (const ImVec2 size : {ImVec2(800, 600), ImVec2(1400, 900)}) {
    Gui gui({}, false, size.x, size.y);
    gui.app().ask = question;
    desktop::submit_question(gui.app());
    gui.frames(2);
    const auto* shown = gui.find("Your question: " + question);
    ASSERT_NE(shown, nullptr) << size.x;
    EXPECT_GT(shown->max.y - shown->min.y, 1.5f * shown->size) << size.x;
    EXPECT_EQ(shown->family, "italic");
  }
}

// One too long for the reader is quoted up to the reader's length, after a
// word, and whole on hover.
TEST(GuiQuestion, AQuestionTooLongToReadIsCutAndWholeOnHover) {
  Gui gui;
  std::string question = "Flow in a channel 2 m wide\nand the rest.";
  for (int i = 0; i < 700; ++i) question += " word" + std::to_string(i);
  gui.app().asked_question = question;
  gui.app().ask_miss = desktop::AskMiss{"The question is too long.", {}};
  gui.frames(2);
  const desktop::ui::WidgetRecord* shown = nullptr;
  for (const auto& record : desktop::ui::recorded())
    if (record.label.rfind("Your question: ", 0) == 0) shown = &record;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label, desktop::question_quote(question).text);
  EXPECT_EQ(shown->label.rfind("Your question: Flow in a channel 2 m wide\nand the rest. word0 word1", 0), 0u);
  EXPECT_TRUE(gui.shows("The question is too long."));
  EXPECT_FALSE(gui.shows(question, "hover"));
  ImGui::GetIO().MousePos = ImVec2(shown->min.x + 40, shown->min.y + 4);
  gui.frames(2);
  EXPECT_TRUE(gui.shows(question, "hover"));

  gui.app().asked_question = "   " + question.substr(question.find('\n') + 1) + "  ";
  gui.frames(2);
  shown = nullptr;
  for (const auto& record : desktop::ui::recorded())
    if (record.label.rfind("Your question: ", 0) == 0) shown = &record;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label.rfind("Your question: and the rest. word0 word1", 0), 0u) << shown->label;
  // Cut after a word, with an ellipsis.
  const std::string tail = shown->label.substr(shown->label.rfind(' ', shown->label.size() - 5));
  EXPECT_TRUE(tail.size() > 5 && tail.substr(tail.size() - 4) == " \xE2\x80\xA6" &&
              tail.substr(1, 4) == "word")
      << shown->label;
  EXPECT_TRUE(gui.shows(desktop::trim_unicode(gui.app().asked_question), "hover"));
}

// Any question the reader reads is quoted whole; a longer one up to the
// reader's length in characters, not bytes, and after its last whole word.
TEST(GuiQuestion, TheQuotedQuestionIsCutOnlyPastTheReadersLength) {
  const std::string ellipsis = " \xE2\x80\xA6";
  const std::string e_acute = "\xC3\xA9";
  std::string accented;
  for (int i = 0; i < 400; ++i) accented += "caf" + e_acute + " ";
  const struct Case {
    std::string question;
    std::string quoted;  // after "Your question: "
    bool cut;
  } cases[] = {
      {"How deep?", "How deep?", false},
      {std::string(2000, 'x'), std::string(2000, 'x'), false},
      {"ab " + std::string(1997, 'x') + " tail", "ab " + std::string(1997, 'x') + ellipsis, true},
      {"ab " + std::string(1996, 'x') + " tail", "ab " + std::string(1996, 'x') + ellipsis, true},
      {"ab " + std::string(1998, 'x'), "ab" + ellipsis, true},
      {std::string(2500, 'x'), std::string(2000, 'x') + ellipsis, true},
      // 2000 characters in 2400 bytes; one more word is past the length.
      {accented, accented, false},
      {accented + "end", accented.substr(0, accented.size() - 1) + ellipsis, true},
  };
  for (const Case& c : cases) {
    const desktop::QuestionQuote quote = desktop::question_quote(c.question);
    EXPECT_EQ(quote.text, "Your question: " + c.quoted) << c.question.size();
    EXPECT_EQ(quote.cut, c.cut) << c.question.size();
  }
}

// A frame in which the page scrolled (an answer brought into view) is no
// frame of a caret alone, which the window would redraw in part.
TEST(GuiFrame, AScrollIsNoticed) {
  Gui gui({}, false, 800, 600);
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", true);
  gui.host().run_all();
  gui.frames(3);
  desktop::ui::windows_scrolled();
  gui.frame();
  EXPECT_FALSE(desktop::ui::windows_scrolled());
  ImGui::SetScrollY(scroll_area(), 300);
  gui.frame();
  EXPECT_TRUE(desktop::ui::windows_scrolled());
  gui.frame();
  EXPECT_FALSE(desktop::ui::windows_scrolled());
}

TEST(GuiFrame, ACaretFrameIsDueWhenItShowsOrHides) {
  // On for 0.8 s of every 1.2 s, and while the timer is below 0.
  const std::pair<float, double> cases[] = {{-0.3f, 1.1}, {0.0f, 0.8}, {0.5f, 0.3}, {0.8f, 0.4},
                                            {0.9f, 0.3}, {1.2f, 0.8}, {2.5f, 0.7}};
  for (const auto& [anim, due] : cases) EXPECT_NEAR(desktop::ui::caret_change_in(anim), due + 1.0 / 120, 1e-6) << anim;
}

// ---- the mends -------------------------------------------------------------

TEST(GuiMends, LateResultOfAnotherCapability) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", true);
  app.ask_reading = reading_of("chezy_velocity", {{"zz", "1", ""}});
  app.ask_reading->capability.key = "normal_depth_rectangular";
  // B opens without computing: its form waits for S and n.
  app.ask_reading->inputs = {{"Q", "1", "m^3/s"}};
  desktop::apply_ask_result(app, "civil_engineering", "normal_depth_rectangular");
  ASSERT_FALSE(page(gui).busy);
  gui.host().run_all();  // A's result
  gui.frame();
  EXPECT_FALSE(page(gui).outcome);
  EXPECT_FALSE(page(gui).busy);
}

TEST(GuiMends, OverlappingComputeAndRerender) {
  for (bool rerender_first : {false, true}) {
    Gui gui;
    DesktopApp& app = gui.app();
    desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
    deliver_figures(app, 2, false);
    gui.frame();
    desktop::start_compute(app);  // its result brings figures of its own
    desktop::switch_theme(app);   // re-renders the old result's figures
    ASSERT_EQ(gui.host().pending.size(), 2u);
    if (rerender_first) {
      gui.host().run(1);
      gui.frame();
      gui.host().run(0);
    } else {
      gui.host().run(0);
      gui.frame();
      gui.host().run(0);
    }
    gui.frame();
    ASSERT_TRUE(page(gui).outcome);
    EXPECT_FALSE(page(gui).busy);
    for (const auto& view : page(gui).figures) {
      EXPECT_NE(view.figure.slug, "f0") << rerender_first;
      EXPECT_NE(view.figure.slug, "f1") << rerender_first;
    }
  }
}

TEST(GuiMends, HeldEnterKeepsToTheCap) {
  Gui gui;
  DesktopApp& app = gui.app();
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", false);
  gui.frame();
  ImGuiIO& io = ImGui::GetIO();
  io.KeyRepeatDelay = 0.0f;
  io.KeyRepeatRate = 1.0f / 60.0f;
  io.KeysDown[ENTER] = true;
  for (int i = 0; i < 20; ++i) {
    gui.frame();
    EXPECT_LE(app.launcher->live(), gui.host().cap);
    if (i % 3 == 2 && !gui.host().pending.empty()) gui.host().run(0);
  }
  io.KeysDown[ENTER] = false;
  gui.frame();
  EXPECT_GT(app.generation, 10u);
  EXPECT_LE(app.launcher->peak(), gui.host().cap);
  gui.host().run_all();
  gui.frame();
  EXPECT_FALSE(page(gui).busy);
  ASSERT_TRUE(page(gui).outcome);
  EXPECT_TRUE(page(gui).outcome->answered);
  EXPECT_EQ(app.launcher->live(), 0u);
}

TEST(GuiMends, JobThatCannotStartLeavesThePageBusyUntilTheNext) {
  Gui gui;
  DesktopApp& app = gui.app();
  gui.host().refuse_threads = true;
  desktop::open_capability(app, "civil_engineering", "manning_from_chezy", true);
  EXPECT_TRUE(page(gui).busy);
  EXPECT_EQ(app.launcher->live(), 0u);
  gui.host().refuse_threads = false;
  desktop::start_compute(app);
  gui.host().run_all();
  gui.frame();
  EXPECT_FALSE(page(gui).busy);
}

}  // namespace

namespace {

TEST(GuiForm, DefaultHintOnlyOnOptionalNumbersAndDefaultEmptiesAChoice) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "rankine_active_thrust", false);
  gui.frame();
  ASSERT_TRUE(gui.find("value-c") && gui.find("value-phi"));
  EXPECT_EQ(gui.find("value-c")->hint, "leave empty for the default");
  EXPECT_EQ(gui.find("value-phi")->hint, "");

  desktop::open_capability(gui.app(), "civil_engineering", "stress_below_rectangular_load", false);
  desktop::FormInput& position = input(page(gui), "position");
  ASSERT_FALSE(position.choices.empty());
  position.value = position.choices.front();
  gui.frame();
  std::string combo;
  for (const auto& record : desktop::ui::recorded())
    if (record.kind == "combo" && record.label.find("-position|") != std::string::npos) combo = record.label;
  ASSERT_FALSE(combo.empty());
  ASSERT_TRUE(gui.click(combo, "combo"));
  ASSERT_TRUE(gui.click("\xE2\x80\x94 default \xE2\x80\x94", "selectable"));
  EXPECT_EQ(input(page(gui), "position").value, "");
}

TEST(GuiPage, ThreeFiguresFillTwoRows) {
  Gui gui;
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  deliver_figures(gui.app(), 3, false);
  gui.frame();
  const auto* a = gui.find("Figure f0");
  const auto* b = gui.find("Figure f1");
  const auto* c = gui.find("Figure f2");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->min.y, b->min.y);
  EXPECT_GT(b->min.x, a->min.x);
  EXPECT_GT(c->min.y, a->min.y);
  EXPECT_EQ(c->min.x, a->min.x);
  EXPECT_TRUE(gui.shows("FIGURES FOR THESE INPUTS"));
}

TEST(GuiModel, LinksWrapWithinTheirCardsAndCutRowsHover) {
  for (float width : {1320.0f, 760.0f}) {
    Gui gui({}, false, width, 520);
    gui.frame();
    int links = 0;
    const auto& all = desktop::ui::recorded();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].kind != "link" || all[i].label.find("Overview") == 0) continue;
      // The card a topic's links are in ends after them.
      std::size_t c = i;
      while (c < all.size() && all[c].kind != "card") ++c;
      ASSERT_LT(c, all.size());
      EXPECT_LE(all[i].max.x, all[c].max.x - 16 + 0.5f) << all[i].label << " at " << width;
      ++links;
    }
    EXPECT_EQ(links, 88);
  }
  // The longest capability name, cut in the side panel's overview.
  Gui gui;
  const desktop::IndexCapability* longest = nullptr;
  for (const auto& topic : desktop::find_index_model(desktop::model_index(), "civil_engineering")->topics)
    for (const auto& cap : topic.caps)
      if (longest == nullptr || cap.name.size() > longest->name.size()) longest = &cap;
  desktop::open_capability(gui.app(), "civil_engineering", longest->key, false);
  gui.frames(2);
  const auto* row = gui.find(longest->name, "selectable");
  ASSERT_NE(row, nullptr);
  ImGui::GetIO().MousePos = ImVec2(row->min.x + 40, (row->min.y + row->max.y) * 0.5f);
  gui.frames(2);
  EXPECT_TRUE(gui.shows(longest->name, "hover"));
  row = gui.find(longest->name, "selectable");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->hint.ends_with(" \xE2\x80\xA6")) << row->hint;

  // Rows of the overview's boxes meet without sharing a line of pixels: one
  // row answers the pointer anywhere, its name on hover and its page on a
  // click.
  const desktop::ui::WidgetRecord* above = nullptr;
  int rows = 0;
  for (const auto& record : desktop::ui::recorded()) {
    if (record.kind != "selectable") continue;
    if (above != nullptr && record.min.x == above->min.x) {
      EXPECT_GE(record.min.y, above->max.y) << above->label << " / " << record.label;
      ++rows;
    }
    above = &record;
  }
  EXPECT_GT(rows, 3);
}

// Each vertex of each draw list is reached by an index of some command (16-bit
// indices over the command's vertex offset): nothing laid out is lost.
bool every_vertex_reached() {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    std::vector<bool> reached(std::size_t(list->VtxBuffer.Size), false);
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const std::size_t at = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)];
        if (at < reached.size()) reached[at] = true;
      }
    if (std::find(reached.begin(), reached.end(), false) != reached.end()) return false;
  }
  return true;
}

TEST(GuiPage, LongTextsAreDrawnWholeAndHoversWrap) {
  // 3,000 values: far more glyphs than 16-bit indices reach in one call.
  std::string values;
  for (int i = 0; i < 3000; ++i) values += (i ? ", " : "") + std::to_string(1000 + i) + ".01687";
  Gui gui({}, false, 1320, 3000);
  desktop::open_capability(gui.app(), "civil_engineering", "manning_from_chezy", false);
  desktop::Computed message;
  message.outcome.code = "SOLVED";
  message.outcome.answered = true;
  message.outcome.lines = {{"x", "", values, values, "", {}, ""}};
  message.outcome.explanation = "The maxima are " + values + ".";
  message.stamp.page_serial = page(gui).serial;
  gui.app().channel->send(std::move(message));
  gui.frame();
  const auto* explanation = gui.find("The maxima are " + values + ".");
  ASSERT_NE(explanation, nullptr);
  EXPECT_TRUE(every_vertex_reached());

  gui.frame();  // settled
  const auto* value = gui.find("x = " + desktop::shown_value_text(values));
  ASSERT_NE(value, nullptr);
  ImGui::GetIO().MousePos = ImVec2(value->min.x + 20, value->min.y + 5);
  gui.frames(2);
  const auto* hover = gui.find(values, "hover");
  value = gui.find("x = " + desktop::shown_value_text(values));
  ASSERT_TRUE(hover != nullptr && value != nullptr);
  EXPECT_LE(hover->max.x, 1320.0f);
  EXPECT_GT(hover->max.y - hover->min.y, 100.0f);
  // Over the shown value, which it spells out, short of Copy.
  const auto* copy = gui.find("Copy", "button");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(ImRect(value->min, ImVec2(copy->min.x, value->max.y)).Contains(ImRect(hover->min, hover->max)));
  EXPECT_TRUE(every_vertex_reached());
}

TEST(GuiJobs, LauncherKeepsTheCapAndTheNewestWaitingJob) {
  auto host = std::make_shared<desktop_testing::FakeHost>();
  host->cap = 1;
  auto launcher = std::make_shared<desktop::ComputeLauncher>(host);
  std::vector<std::string> ran;
  launcher->launch([&] {
    ran.push_back("a");
    throw std::runtime_error("a job died");
  });
  launcher->launch([&] { ran.push_back("b"); });
  launcher->launch([&] { ran.push_back("c"); });
  EXPECT_EQ(host->pending.size(), 1u);
  EXPECT_THROW(host->run(0), std::runtime_error);
  // The dead job's thread still started the newest waiting one.
  EXPECT_EQ(launcher->live(), 1u);
  host->run_all();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(launcher->live(), 0u);
  EXPECT_EQ(launcher->peak(), 1u);
  host->refuse_threads = true;
  launcher->launch([&] { ran.push_back("d"); });
  EXPECT_EQ(launcher->live(), 0u);
  host->drop_all();
}

TEST(GuiJobs, WorkerThreadsHaveLargeStacksAndSurviveExceptions) {
  auto host = desktop::window_app_host();
  std::promise<std::size_t> stack;
  ASSERT_TRUE(host->spawn([] { throw std::runtime_error("expected in this test"); }));
  ASSERT_TRUE(host->spawn([&stack] {
    pthread_attr_t attributes;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &size);
      pthread_attr_destroy(&attributes);
    }
    stack.set_value(size);
  }));
  EXPECT_GE(stack.get_future().get(), std::size_t{67'108'864});
  host->repaint();  // no window: nothing happens
}

}  // namespace
