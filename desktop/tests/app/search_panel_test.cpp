/*
 * Checks the search box, its list of hits and the question field of the desktop app by driving
 * them without a real window and reading back what the interface recorded as drawn. Pure functions
 * are tested directly on tables and palettes, while the list is also drawn alone with chosen hits.
 * The remaining tests run whole frames through a Gui, which owns the app state they inspect. Order
 * matters there: input is sent, a frame is drawn, and pending work of the host is run before an
 * outcome is expected. What was drawn is looked up by kind, label and colour.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "civil/ask.hpp"
#include "app_update.hpp"
#include "ask.hpp"
#include "gui_fixture.hpp"
#include "model_index.hpp"
#include "open_capability.hpp"
#include "pages.hpp"
#include "search.hpp"
#include "search_fixture.hpp"
#include "search_panel.hpp"
#include "theme.hpp"

namespace {

using desktop::AskMiss;
using desktop::AskReading;
using desktop::AskResult;
using desktop::SearchEntry;
using desktop_testing::ENTER;
using desktop_testing::Gui;

// ESCAPE is used below as a direct index into ImGui's KeysDown array, while the arrows go through
// the key helper of the Gui.
constexpr int ESCAPE = 256;
constexpr int ARROW_UP = 265;
constexpr int ARROW_DOWN = 264;
// The question gives C and the hydraulic radius and asks for n, so it must lead to
// manning_from_chezy. Its answer is n = R^(1/6) / C.
const std::string QUESTION = "Manning n from chezy with Chezy C = 35 m^0.5/s and hydraulic radius = 0.4 m.";

using search_testing::keys_of;
using search_testing::listed;

TEST(SearchAnswers, BlankQuestions) {
  // The three bytes in the middle are the UTF-8 form of U+2003, the em space, so blankness is not
  // a matter of ASCII spaces and tabs alone.
  const AskMiss miss = std::get<AskMiss>(desktop::ask_in_words(" \t\xE2\x80\x83 "));
  EXPECT_EQ(miss.message, "Type a question, e.g. one of the worked examples.");
  EXPECT_TRUE(miss.closest.empty());

  Gui gui;
  desktop::DesktopApp& app = gui.app();
  // A marker miss is planted first: a blank submit must return before touching any state, so the
  // marker survives, no reading appears and the page stays Home.
  app.ask_miss = AskMiss{"kept", {}};
  app.ask = " \t ";
  desktop::submit_question(app);
  EXPECT_EQ(app.ask_miss->message, "kept");
  EXPECT_FALSE(app.ask_reading);
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(app.page));
}

// ---- the search panel ---------------------------------------------------------

TEST(SearchPanel, KeysAndSelection) {
  // One row of the table: the selection and number of hits before the keys, then the selection
  // after them, whether the search is cleared, and the index to open, empty when nothing opens.
  struct Case {
    std::uint64_t selected;
    std::size_t hits;
    desktop::SearchKeys keys;
    std::uint64_t after;
    bool clear;
    std::optional<std::size_t> open;
  };
  // The defaults leave Escape, lost focus and Enter off, so the arrow rows stay short.
  auto keys = [](bool focused, bool down, bool up, bool escape = false, bool lost = false, bool enter = false) {
    desktop::SearchKeys k;
    k.focused = focused;
    k.down = down;
    k.up = up;
    k.escape = escape;
    k.lost_focus = lost;
    k.enter = enter;
    return k;
  };
  // Enter opens a hit only together with lost focus; either one alone opens nothing. The selection
  // must also lie within the hits: index 1 of 3 opens 1, but 3 of 3 is past the end and opens
  // nothing. Down and up pressed together cancel out, and Escape clears the search while leaving
  // the selection to the caller.
  const Case cases[] = {
      {0, 3, keys(true, true, false), 1, false, {}},
      {2, 3, keys(true, true, false), 2, false, {}},  // the last row stays
      {0, 3, keys(true, false, true), 0, false, {}},  // the first row stays
      {1, 3, keys(true, true, true), 1, false, {}},
      {0, 0, keys(true, true, false), 0, false, {}},
      {0, 3, keys(false, true, false), 0, false, {}},  // keys of another widget
      {1, 3, keys(true, false, false, true), 1, true, {}},
      {1, 3, keys(true, false, false, false, true, true), 1, false, 1},
      {3, 3, keys(true, false, false, false, true, true), 3, false, {}},
      {0, 0, keys(true, false, false, false, true, true), 0, false, {}},
      {0, 3, keys(true, false, false, false, false, true), 0, false, {}},
      {0, 3, keys(true, false, false, false, true, false), 0, false, {}},
      // No hit selected: an arrow selects the first, Enter opens nothing.
      {desktop::NO_HIT, 3, keys(true, true, false), 0, false, {}},
      {desktop::NO_HIT, 3, keys(true, false, true), 0, false, {}},
      {desktop::NO_HIT, 0, keys(true, true, false), desktop::NO_HIT, false, {}},
      {desktop::NO_HIT, 3, keys(true, false, false, false, true, true), desktop::NO_HIT, false, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The selection is passed in and changed in place, so each row works on its own copy and the
    // table stays constant.
    std::uint64_t selected = c.selected;
    const desktop::SearchKeyAction action = desktop::search_keys_action(selected, c.hits, c.keys);
    // The streamed index names the failing row, counted from zero.
    EXPECT_EQ(selected, c.after) << i;
    EXPECT_EQ(action.clear, c.clear) << i;
    EXPECT_EQ(action.open, c.open) << i;
  }
}

// Premultiplied colours are already scaled by alpha, so going back to straight alpha divides by
// it: 22 over an alpha of 26 is about 0.85 of full red. The two themes have different fills, hence
// one check for each.
TEST(SearchPanel, SelectedFill) {
  // The premultiplied scaled accent, drawn as straight alpha.
  EXPECT_EQ(desktop::hit_fill(desktop::palette_for(false).accent, false),
            ImGui::ColorConvertFloat4ToU32(desktop::straight_alpha({22, 5, 11, 26})));
  EXPECT_EQ(desktop::hit_fill(desktop::palette_for(true).accent, true),
            ImGui::ColorConvertFloat4ToU32(desktop::straight_alpha({56, 20, 32, 56})));
}

// One frame of the list alone, with the hits given.
void list_frame(const std::vector<SearchEntry>& hits, desktop::DesktopApp& app) {
  // ImGui needs a positive time step for every frame after the first, and no backend sets it here.
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  // The recorded items must start empty for each frame, or the counts in the tests would add up
  // over frames.
  desktop::ui::reset_frame_state();
  ImGui::SetNextWindowSize(ImVec2(330, 120));
  ImGui::Begin("list");
  desktop::search_results_ui(app, desktop::palette_for(app.dark), hits);
  ImGui::End();
  ImGui::Render();
}

int count_of(const Gui& gui, const std::string& kind) {
  int n = 0;
  // Each comparison adds 0 or 1. The records come from the interface's shared list, so the count
  // is of whatever was drawn last.
  for (const auto& record : desktop::ui::recorded()) n += record.kind == kind;
  (void)gui;
  return n;
}

// Draws the list with three made-up entries, so the expected rows do not depend on how the real
// search ranks them.
TEST(SearchPanel, ListRows) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  for (bool dark : {false, true}) {
    app.dark = dark;
    const desktop::Palette palette = desktop::palette_for(dark);
    std::vector<SearchEntry> hits;
    for (const char* key : {"chezy_velocity", "manning_from_chezy", "chezy_from_manning"})
      hits.push_back(desktop::make_search_entry("civil_engineering", key, "", "", 1));
    // The text must not be blank, since a blank search shows the overview instead of the hits.
    app.search = "chezy";
    // The selected row is 2 and the page opened below is row 1, so fill and outline fall on
    // different rows and neither can pass for the other.
    app.selected_hit = 2;
    // The page shown is filled; the selected hit, which Enter opens, is
    // outlined in the accent.
    desktop::open_capability(app, "civil_engineering", hits[1].key, false);
    // The second frame shows that the scrolling is repeated and that the records do not pile up.
    for (int frame = 0; frame < 2; ++frame) {
      list_frame(hits, app);
      ASSERT_EQ(count_of(gui, "hit"), 3);
      // A row that is not the page shown is still recorded as a hit, but with colour 0, meaning no
      // fill.
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(gui.find(hits[i].name, "hit")->colour, i == 1 ? desktop::hit_fill(palette.accent, dark) : 0u);
      ASSERT_EQ(count_of(gui, "cursor"), 1);
      EXPECT_EQ(gui.find(hits[2].name, "cursor")->colour, palette.accent);
      // Several hits: the selected one is brought into view every frame.
      ASSERT_EQ(count_of(gui, "scrolled to"), 1);
      EXPECT_TRUE(gui.find(hits[2].name, "scrolled to"));
    }
    const auto* name = gui.find(hits[0].name, "label");
    // The second line of a row joins the domain and the topic with a middle dot, which is the
    // two-byte escape here.
    const auto* topic = gui.find("Civil Engineering \xC2\xB7 " + listed("chezy_velocity").second, "label");
    ASSERT_TRUE(name && topic);
    EXPECT_EQ(name->colour, palette.text);
    EXPECT_EQ(topic->colour, palette.weak);
    // ImGui's y grows downwards, so the smaller value means the name stands above its topic.
    EXPECT_LT(name->min.y, topic->min.y);

    // With a single hit nothing is scrolled, although that hit is selected.
    app.selected_hit = 0;
    list_frame({hits[0]}, app);
    EXPECT_EQ(count_of(gui, "hit"), 1);
    EXPECT_EQ(count_of(gui, "scrolled to"), 0);

    // The search text is still "chezy" here, so an empty list brings the message and not the
    // overview.
    list_frame({}, app);
    const auto* nothing = gui.find("Nothing matches. Try fewer or shorter words.", "label");
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->colour, palette.weak);

    // Blanks show the overview whatever the hits.
    app.search = " \t ";
    list_frame(hits, app);
    EXPECT_EQ(count_of(gui, "hit"), 0);
    EXPECT_GT(count_of(gui, "section"), 0);
  }
}

TEST(SearchPanel, TypingArrowsEscapeEnter) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  gui.frame();
  EXPECT_EQ(gui.find("search", "field")->hint, "Search this model  (Ctrl+K)");
  EXPECT_GT(count_of(gui, "section"), 0);

  // Ctrl+K: the box has the focus from the next frame on.
  gui.key(desktop::KEY_INDEX_K, true);
  // The request for focus is used up by the time the key helper returns; left set, it would take
  // the focus again on later frames.
  EXPECT_FALSE(app.focus_search);
  gui.type("chezy");
  gui.frame();
  EXPECT_EQ(app.search, "chezy");
  // The same search is run beside the interface to learn the expected rows. The loop below asks
  // only that the three keys are among them, so the ranking may change without breaking the test.
  const std::vector<SearchEntry> hits = desktop::search_this_model("chezy", 60);
  const std::vector<std::string> keys = keys_of(hits);
  for (const char* key : {"chezy_velocity", "chezy_from_manning", "manning_from_chezy"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  // At least two hits are needed, or the arrow could not move the selection to row 1 further down.
  ASSERT_GT(hits.size(), 1u);
  EXPECT_EQ(count_of(gui, "hit"), int(hits.size()));
  EXPECT_EQ(count_of(gui, "section"), 0);
  EXPECT_EQ(app.selected_hit, 0u);

  gui.key(ARROW_UP);
  EXPECT_EQ(app.selected_hit, 0u);
  // Two presses more than there are hits: with 5 hits, 7 presses from row 0 must stop at row 4 and
  // not wrap round.
  for (std::size_t i = 0; i < hits.size() + 2; ++i) gui.key(ARROW_DOWN);
  EXPECT_EQ(app.selected_hit, hits.size() - 1);
  gui.type(" ");
  EXPECT_EQ(app.selected_hit, 0u);  // typing starts over at the top
  gui.key(ARROW_DOWN);
  EXPECT_EQ(app.selected_hit, 1u);

  // Enter opens the selected hit and computes it.
  const std::vector<SearchEntry> now = desktop::search_this_model(app.search, 60);
  gui.key(ENTER);
  ASSERT_TRUE(app.capability_page());
  EXPECT_EQ(app.capability_page()->key, now[1].key);
  // Opening only starts the computation; the outcome is read after the host's work has run and
  // another frame has been drawn.
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(app.capability_page()->outcome);
  EXPECT_TRUE(app.capability_page()->outcome->answered);

  // Nothing found: the message, and Enter opens nothing.
  auto retype = [&](const std::string& text) {
    gui.key(desktop::KEY_INDEX_K, true);
    gui.key(65, true);  // Ctrl+A: the typing replaces it all
    gui.type(text);
  };
  retype("zzqx");
  gui.frame();
  EXPECT_EQ(app.search, "zzqx");
  EXPECT_TRUE(gui.shows("Nothing matches. Try fewer or shorter words.", "label"));
  // The page from the earlier search is still shown, so an unchanged serial is what tells that
  // Enter put no new page in its place.
  const std::uint64_t serial = app.capability_page()->serial;
  gui.key(ENTER);
  EXPECT_EQ(app.capability_page()->serial, serial);

  // Escape: the overview in the same frame.
  retype("chezy");
  gui.frame();
  EXPECT_GT(count_of(gui, "hit"), 0);
  // The key is held down by hand for exactly one frame, because the checks below are about the
  // very frame in which Escape arrives.
  ImGui::GetIO().KeysDown[ESCAPE] = true;
  gui.frame();
  ImGui::GetIO().KeysDown[ESCAPE] = false;
  EXPECT_EQ(app.search, "");
  EXPECT_EQ(count_of(gui, "hit"), 0);
  EXPECT_GT(count_of(gui, "section"), 0);
  // ImGui's text field puts back its earlier text on Escape, so one more frame checks that the old
  // search does not return to the app.
  gui.frame();
  EXPECT_EQ(app.search, "");
}

TEST(SearchPanel, ClicksOpenAndCompute) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  gui.frame();
  gui.key(desktop::KEY_INDEX_K, true);
  gui.type("chezy");
  // The arrow moves the selection to row 1, while the click goes to row 2: the click must open the
  // row under it, not the selected one.
  gui.key(ARROW_DOWN);
  const std::vector<SearchEntry> hits = desktop::search_this_model("chezy", 60);
  ASSERT_GT(hits.size(), 2u);
  ASSERT_TRUE(gui.click(hits[2].name, "hit"));
  ASSERT_TRUE(app.capability_page());
  EXPECT_EQ(app.capability_page()->key, hits[2].key);
  // The host's work is not run in this test, so a computation that has been started is still seen
  // as busy.
  EXPECT_TRUE(app.capability_page()->busy);

  // From the overview: opened, computing, nothing left to reveal.
  Gui other;
  desktop::DesktopApp& fresh = other.app();
  other.frame();
  const auto [name, topic] = listed("manning_from_chezy");
  // The topic's section has to be opened first, since the entry inside it is clicked next.
  ASSERT_TRUE(other.click(topic, "section"));
  ASSERT_TRUE(other.click(name, "selectable"));
  ASSERT_TRUE(fresh.capability_page());
  EXPECT_EQ(fresh.capability_page()->key, "manning_from_chezy");
  EXPECT_TRUE(fresh.capability_page()->busy);
  EXPECT_FALSE(fresh.reveal);
}

// The highlighted hit is the page shown: one opened from another hit, or by a
// question; none when the page shown is not a hit, or Home.
TEST(SearchPanel, TheHighlightFollowsThePageShown) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  gui.frame();
  gui.key(desktop::KEY_INDEX_K, true);
  gui.type("chezy");
  gui.frame();
  const std::vector<SearchEntry> hits = desktop::search_this_model("chezy", 60);
  const std::vector<std::string> keys = keys_of(hits);
  // Gives the row of a key among the hits. A key that is not found gives the number of hits, one
  // past the end, so the assertion below must hold before the result is used as an index.
  const auto at = [&](const std::string& key) {
    return std::uint64_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
  };
  ASSERT_LT(at("manning_from_chezy"), hits.size());
  // The light palette is used here, so the test relies on the app starting in the light theme.
  // Rows are told apart by this colour because the others are recorded as hits too.
  const ImU32 fill = desktop::hit_fill(desktop::palette_for(false).accent, false);
  auto highlighted = [&] {
    std::vector<std::string> names;
    for (const auto& record : desktop::ui::recorded())
      if (record.kind == "hit" && record.colour == fill) names.push_back(record.label);
    return names;
  };
  // On Home the first hit is the selected one, outlined, and none is filled.
  ASSERT_EQ(highlighted(), std::vector<std::string>{});
  EXPECT_TRUE(gui.shows(hits[0].name, "cursor"));

  ASSERT_TRUE(gui.click(hits[2].name, "hit"));
  gui.frame();
  EXPECT_EQ(highlighted(), std::vector<std::string>{hits[2].name});

  struct Step {
    std::string ask;
    std::optional<std::string> key;  // of the hit highlighted after it
  };
  // The search text stays "chezy" throughout. The first question opens a page that is among the
  // hits and moves the fill to it; the second opens one that is not, so the fill must vanish
  // instead of staying on the old row.
  for (const Step& step : {Step{QUESTION, "manning_from_chezy"}, Step{desktop::ASK_EXAMPLE, std::nullopt}}) {
    app.ask = step.ask;
    desktop::submit_question(app);
    gui.frame();
    EXPECT_EQ(highlighted(), step.key ? std::vector<std::string>{hits[at(*step.key)].name} : std::vector<std::string>{})
        << step.ask;
  }
  desktop::open_capability(app, "civil_engineering", "chezy_velocity", true);
  gui.frame();
  // A filled row must be there before the click, or its absence afterwards would prove nothing.
  ASSERT_FALSE(highlighted().empty());
  ASSERT_TRUE(gui.click("QUELTA", "button"));
  EXPECT_TRUE(highlighted().empty());
  // Going Home also drops the selection, so by the key rules above Enter opens nothing until an
  // arrow picks a row.
  EXPECT_EQ(app.selected_hit, desktop::NO_HIT);
}

// ---- asking in words ------------------------------------------------------------

TEST(SearchAsk, WorkedQuestionAndMiss) {
  {
    desktop::LaunchOptions options;
    // Both a page and a question are given at launch, and the question wins: the page shown is the
    // one it leads to.
    options.open = "civil_engineering/manning_velocity";
    options.ask = QUESTION;
    Gui gui(options);
    ASSERT_TRUE(gui.app().capability_page());
    EXPECT_EQ(gui.app().capability_page()->key, "manning_from_chezy");
  }
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  // The blanks around the question must not keep it from being read.
  app.ask = "  " + QUESTION + " ";
  desktop::submit_question(app);
  // The reading is there as soon as the question is submitted, before the host runs; the page's
  // own outcome comes only after that. A reading and a miss exclude each other, in both directions
  // as checked below.
  ASSERT_TRUE(app.ask_reading);
  EXPECT_FALSE(app.ask_miss);
  EXPECT_EQ(app.ask_reading->capability.key, "manning_from_chezy");
  EXPECT_EQ(app.ask_reading->capability.name, listed("manning_from_chezy").first);
  EXPECT_GT(app.ask_reading->capability.score, 0.0f);
  EXPECT_TRUE(app.ask_reading->answered);
  EXPECT_EQ(app.ask_reading->outcome, "SOLVED");
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(app.capability_page());
  EXPECT_EQ(app.capability_page()->key, "manning_from_chezy");
  ASSERT_TRUE(app.capability_page()->outcome);
  EXPECT_TRUE(app.capability_page()->outcome->answered);
  std::string n;
  for (const auto& line : app.capability_page()->outcome->lines)
    if (line.symbol == "n") n = line.digits;
  // By hand: 0.4^(1/6) is about 0.858374, and divided by 35 it gives about 0.024525.
  EXPECT_EQ(n, "0.0245249776838");

  EXPECT_TRUE(gui.shows(desktop::FORM_HINT_QUESTION));

  app.ask = "zzqx qqq";
  desktop::submit_question(app);
  ASSERT_TRUE(app.ask_miss);
  EXPECT_FALSE(app.ask_reading);
  // The reader's own words, as it gives them.
  EXPECT_EQ(app.ask_miss->message, civil::ask("zzqx qqq").find("message")->as_string());
  EXPECT_LE(app.ask_miss->closest.size(), 6u);
  // Below the card of a question not read, the form the earlier question
  // filled says nothing of values read from a question.
  gui.frame();
  EXPECT_TRUE(gui.shows("Not read"));
  EXPECT_FALSE(gui.shows(desktop::FORM_HINT_QUESTION));
  EXPECT_TRUE(gui.shows(desktop::FORM_HINT_EDIT));

  // Out of reach: the reader's message names the words the model does not know.
  app.ask = "design a reinforced concrete beam for a 6 m span";
  desktop::submit_question(app);
  gui.frame();
  ASSERT_TRUE(app.ask_miss);
  // Only the list of unknown words is compared, in the order they stand in the question, so the
  // rest of the message may be reworded.
  EXPECT_NE(app.ask_miss->message.find("'reinforced', 'concrete', 'beam'"), std::string::npos) << app.ask_miss->message;
  EXPECT_TRUE(gui.shows(app.ask_miss->message));
  EXPECT_FALSE(app.ask_miss->closest.empty());
}

}  // namespace
