/*
 * Tests the way from typed text to an opened capability: splitting numbers from units, turning an
 * answer's JSON into a reading or a miss, ranking and caching hits, and the panel's keys, rows and
 * clicks. The answer and cache tests put fakes in place of the searches; these return canned
 * results and record their calls, so a test can check both what came out and which searches were
 * asked for. The panel tests drive a Gui and then look at what was recorded while drawing, so the
 * order of key, type and frame calls matters. Expected names and topics are mostly read from the
 * model index.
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

#include "app_update.hpp"
#include "ask.hpp"
#include "gui_fixture.hpp"
#include "model_index.hpp"
#include "open_capability.hpp"
#include "search.hpp"
#include "search_panel.hpp"
#include "theme.hpp"

namespace {

using desktop::AskMiss;
using desktop::AskReading;
using desktop::AskResult;
using desktop::SearchEntry;
using desktop_testing::ENTER;
using desktop_testing::Gui;

// Positions in ImGui's KeysDown array; the Escape step sets its entry by hand, the arrows go
// through gui.key.
constexpr int ESCAPE = 256;
constexpr int ARROW_UP = 265;
constexpr int ARROW_DOWN = 264;
// Chezy's and Manning's formulas together give n = R^(1/6) / C = 0.4^(1/6) / 35 = 0.858374 / 35 =
// 0.024525, which the last test checks to its full digits.
const std::string QUESTION = "Manning n from chezy with Chezy C = 35 m^0.5/s and hydraulic radius = 0.4 m.";

// A malformed literal throws, so it cannot be mistaken for a result of the code under test.
qv::Json json(const std::string& text) {
  auto parsed = qv::json_read(text);
  if (!parsed.ok()) throw std::runtime_error("bad test JSON: " + text);
  return parsed.value();
}

// The index's name and topic of a listed capability.
std::pair<std::string, std::string> listed(const std::string& key) {
  // Searches the civil_engineering model alone and returns the first match; a key listed only
  // under another model throws as well.
  for (const auto& model : desktop::model_index())
    if (model.id == "civil_engineering")
      for (const auto& topic : model.topics)
        for (const auto& cap : topic.caps)
          if (cap.key == key) return {cap.name, topic.name};
  throw std::runtime_error("not listed: " + key);
}

// Keeps order and duplicates, so comparing the result checks the ranking as well as which entries
// are there.
std::vector<std::string> keys_of(const std::vector<SearchEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& entry : entries) keys.push_back(entry.key);
  return keys;
}

// ---- number and unit ---------------------------------------------------------

TEST(SearchSplit, NumberAndUnit) {
  // Each row holds the text, the expected value and the expected unit. A unit splits off only
  // after a space: "3 kg" gives "3" and "kg", while "5kg" stays whole. The start must look like a
  // number, so "1e m" and "- 5 kg" stay whole too, yet "2.5.3 m" is split, which means the value
  // part need not be a valid number. The bytes C2 A0 are a no-break space in UTF-8 and separate
  // like a plain one.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"3 kg", "3", "kg"},
      {"  -2.5e-3 m/s ", "-2.5e-3", "m/s"},
      {"4\xC2\xA0m", "4", "m"},
      {"3E+2 kPa", "3E+2", "kPa"},
      {"+7 m", "+7", "m"},
      {"12.5 kN", "12.5", "kN"},
      {"2.5.3 m", "2.5.3", "m"},
      {"5kg", "5kg", ""},
      {"e5 kg", "e5 kg", ""},
      {". kg", ". kg", ""},
      {"- 5 kg", "- 5 kg", ""},
      {"1e m", "1e m", ""},
      {"3   ", "3", ""},
      {"", "", ""},
  };
  for (const auto& [text, value, unit] : cases) {
    const auto [got_value, got_unit] = desktop::split_number_unit(text);
    EXPECT_EQ(got_value, value) << text;
    EXPECT_EQ(got_unit, unit) << text;
  }
}

// ---- answer to record ---------------------------------------------------------

// Counts the searches an answer asks for.
struct FakeSearches {
  // Handed back as it stands to each ranking call, so a test sets it before read.
  std::string ranking_json = "[]";
  // The text and count of each call in order; empty lists prove that no search was made.
  std::vector<std::pair<std::string, std::size_t>> rankings, closests;
  std::vector<SearchEntry> closest;

  // Both closures hold this, so the fake has to stay in place while the searches are in use. The
  // first returns JSON text, the second finished entries. The query is copied because a
  // string_view does not own its characters.
  desktop::AskSearches searches() {
    return {[this](std::string_view q, std::size_t count) {
              rankings.emplace_back(std::string(q), count);
              return ranking_json;
            },
            [this](std::string_view q, std::size_t limit) {
              closests.emplace_back(std::string(q), limit);
              return closest;
            }};
  }
  // The question is fixed, and the recorded calls are compared with this same text.
  AskResult read(const std::string& answer) { return desktop::ask_result_from_answer("the question", json(answer), searches()); }
};

// An answer whose capability is null, absent or a number becomes a miss.
TEST(SearchAnswers, MissPath) {
  {
    FakeSearches fake;
    const AskResult result = fake.read(
        R"({"capability":null,"outcome":"OUT_OF_SCOPE","message":"out","alternatives":[)"
        R"({"capability":"chezy_velocity","name":"x"},{"capability":"manning_from_chezy"},)"
        R"({"capability":"not_a_key","name":"Hinted"},{"capability":"chezy_velocity"},{"name":"no key"}]})");
    const AskMiss& miss = std::get<AskMiss>(result);
    // The answer's own "out" is replaced here; the AMBIGUOUS cases below show when an answer's
    // message is kept.
    EXPECT_EQ(miss.message, desktop::NO_READING_MESSAGE);
    // A miss keeps the given order and even the repeated chezy_velocity; only the item without a
    // key is dropped. A reading, by contrast, removes repeats.
    EXPECT_EQ(keys_of(miss.closest),
              (std::vector<std::string>{"chezy_velocity", "manning_from_chezy", "not_a_key", "chezy_velocity"}));
    // The index's name beats the hint "x". A hint counts only for a key the index does not list,
    // such as not_a_key below, whose topic stays empty.
    EXPECT_EQ(miss.closest[0].name, listed("chezy_velocity").first);
    EXPECT_EQ(miss.closest[0].topic, listed("chezy_velocity").second);
    EXPECT_EQ(miss.closest[0].model_name, "Civil Engineering");
    EXPECT_EQ(miss.closest[0].model_id, "civil_engineering");
    EXPECT_EQ(miss.closest[2].name, "Hinted");
    EXPECT_EQ(miss.closest[2].topic, "");
    for (const auto& entry : miss.closest) EXPECT_EQ(entry.score, 0.0f);
    // Alternatives in the answer are enough, so neither search runs.
    EXPECT_TRUE(fake.rankings.empty());
    EXPECT_TRUE(fake.closests.empty());
  }
  // The first member of each pair is spliced in as raw JSON: a string, an empty string and the
  // number 3. Only a non-empty string is kept as the message.
  for (auto [message, expected] : {std::pair<std::string, std::string>{R"("Which one?")", "Which one?"},
                                   {R"("")", desktop::NO_READING_MESSAGE},
                                   {"3", desktop::NO_READING_MESSAGE}}) {
    FakeSearches fake;
    const AskResult result = fake.read(R"({"outcome":"AMBIGUOUS","message":)" + message +
                                       R"(,"alternatives":[{"capability":"chezy_velocity"}]})");
    EXPECT_EQ(std::get<AskMiss>(result).message, expected);
  }
  {
    // Nothing offered: the desktop search with limit 6 fills in.
    FakeSearches fake;
    // The fake ignores the limit and returns all eight, so the size of 6 below shows that the
    // result is cut after the search too.
    fake.closest.assign(8, desktop::make_search_entry("civil_engineering", "chezy_velocity", "", "", 3));
    const AskMiss miss = std::get<AskMiss>(fake.read(R"({"capability":7,"outcome":"NOT_UNDERSTOOD","message":"m"})"));
    EXPECT_EQ(fake.closests, (std::vector<std::pair<std::string, std::size_t>>{{"the question", 6}}));
    EXPECT_EQ(miss.closest.size(), 6u);
    EXPECT_EQ(miss.message, desktop::NO_READING_MESSAGE);
  }
  {
    // Seven offered: the first six.
    FakeSearches fake;
    std::string list;
    // A comma precedes each item but the first, giving {"capability":"k0"},{"capability":"k1"} and
    // so on up to k6.
    for (int i = 0; i < 7; ++i) list += std::string(i ? "," : "") + R"({"capability":"k)" + std::to_string(i) + "\"}";
    const AskMiss miss = std::get<AskMiss>(fake.read(R"({"alternatives":[)" + list + "]}"));
    EXPECT_EQ(keys_of(miss.closest), (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k5"}));
  }
}

// A string as capability makes a reading, and this test checks each of its fields from one full
// answer.
TEST(SearchAnswers, ReadingPath) {
  FakeSearches fake;
  // The read key stands second with 2.5 and again with 1. The reading takes 2.5, not the 9 of the
  // top hit.
  fake.ranking_json =
      R"([{"key":"other","score":9},{"key":"manning_from_chezy","score":2.5},{"key":"manning_from_chezy","score":1}])";
  const AskResult result = fake.read(R"({
      "capability":"manning_from_chezy","name":"ignored, the index names it","outcome":"SOLVED","message":"done",
      "answer":{"n":1},"needs":["C",3,"R"],
      "request":{"inputs":{"C":"35 m^0.5/s","k":3,"flag":true,"list":["a",2,null,false],"obj":{"a":[1, 2]},
                           "nested":[[1]],"none":null},"target":"n"},
      "alternatives":[{"capability":"manning_from_chezy"},{"capability":"chezy_velocity"},
                      {"capability":"chezy_velocity","name":"again"},{"capability":"not_listed","name":"Hint"}]})");
  const AskReading& reading = std::get<AskReading>(result);
  // The score costs one ranking call, made with the original question and a count of 20.
  EXPECT_EQ(fake.rankings, (std::vector<std::pair<std::string, std::size_t>>{{"the question", 20}}));
  EXPECT_EQ(reading.capability.key, "manning_from_chezy");
  EXPECT_EQ(reading.capability.name, listed("manning_from_chezy").first);
  EXPECT_EQ(reading.capability.topic, listed("manning_from_chezy").second);
  EXPECT_EQ(reading.capability.score, 2.5f);
  // Inputs keep the order of the request as name, value and unit. Only text such as "35 m^0.5/s"
  // is split; numbers and booleans are written out. A flat list is joined with commas, while an
  // object or a list of lists becomes compact JSON, so [1, 2] loses its space. A null gives an
  // empty value.
  const std::vector<std::array<std::string, 3>> inputs = {
      {"C", "35", "m^0.5/s"}, {"k", "3", ""},      {"flag", "true", ""},         {"list", "a, 2, null, false", ""},
      {"obj", R"({"a":[1,2]})", ""}, {"nested", "[[1]]", ""}, {"none", "", ""}};
  EXPECT_EQ(reading.inputs, inputs);
  // Four alternatives shrink to two: the reading's own key and the second chezy_velocity are left
  // out.
  EXPECT_EQ(keys_of(reading.alternatives), (std::vector<std::string>{"chezy_velocity", "not_listed"}));
  EXPECT_EQ(reading.alternatives[1].name, "Hint");
  EXPECT_EQ(reading.outcome, "SOLVED");
  EXPECT_EQ(reading.message, "done");
  // The 3 among the needs is no string and is skipped.
  EXPECT_EQ(reading.needs, (std::vector<std::string>{"C", "R"}));
  EXPECT_EQ(reading.target, "n");
  EXPECT_TRUE(reading.answered);
}

TEST(SearchAnswers, ReadingFlagsInputsAndScore) {
  struct Case {
    std::string answer;
    std::string ranking;
    // In these cases true takes a non-null answer and an outcome other than AMBIGUOUS; an answer
    // of 0 counts, even with no outcome given.
    bool answered;
    std::vector<std::array<std::string, 3>> inputs;
    // Optional, so that an absent or null target differs from an empty one.
    std::optional<std::string> target;
    // A score given as the string "7" and a ranking that is not JSON both lead to 0 without an
    // exception. The value 0.25 has an exact float form, so it can be compared with ==.
    float score;
  };
  const Case cases[] = {
      // Solved but no answer value; AMBIGUOUS never answered.
      {R"({"capability":"k","outcome":"SOLVED","answer":null})", "[]", false, {}, std::nullopt, 0},
      {R"({"capability":"k","outcome":"AMBIGUOUS","answer":1})", "[]", false, {}, std::nullopt, 0},
      {R"({"capability":"k","answer":0})", "[]", true, {}, std::nullopt, 0},
      // A request whose inputs are no object: the answer's own.
      {R"({"capability":"k","request":{"inputs":[1],"target":null},"inputs":{"x":"2 m"}})", "[]", false,
       {{"x", "2", "m"}}, std::nullopt, 0},
      {R"({"capability":"k","request":3,"inputs":{"x":1}})", "[]", false, {{"x", "1", ""}}, std::nullopt, 0},
      {R"({"capability":"k","request":{"inputs":"x"},"inputs":[2]})", "[]", false, {}, std::nullopt, 0},
      // The target comes from the request only.
      {R"({"capability":"k","target":"y","request":{"target":"z"}})", "[]", false, {}, "z", 0},
      // The score of the read key among the hits, else 0.
      {R"({"capability":"k"})", R"([{"key":"j","score":4},{"key":"k","score":"7"}])", false, {}, std::nullopt, 0},
      {R"({"capability":"k"})", R"([{"key":"j","score":4},{"key":"k","score":0.25}])", false, {}, std::nullopt, 0.25f},
      {R"({"capability":"k"})", "not json", false, {}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    FakeSearches fake;
    fake.ranking_json = c.ranking;
    const AskReading reading = std::get<AskReading>(fake.read(c.answer));
    EXPECT_EQ(reading.answered, c.answered) << c.answer;
    EXPECT_EQ(reading.inputs, c.inputs) << c.answer;
    EXPECT_EQ(reading.target, c.target) << c.answer;
    EXPECT_EQ(reading.capability.score, c.score) << c.answer << c.ranking;
    EXPECT_EQ(reading.capability.name, "k");
  }
  // Seven distinct alternatives: the first six.
  std::string list;
  // The keys all differ from each other and from "k", so only the limit of six can remove one.
  for (int i = 0; i < 7; ++i) list += std::string(i ? "," : "") + R"({"capability":"a)" + std::to_string(i) + "\"}";
  FakeSearches fake;
  const AskReading reading = std::get<AskReading>(fake.read(R"({"capability":"k","alternatives":[)" + list + "]}"));
  EXPECT_EQ(keys_of(reading.alternatives), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "a5"}));
}

TEST(SearchAnswers, BlankQuestions) {
  // The bytes E2 80 83 are an em space, so a blank question may hold Unicode spaces as well as
  // tabs and plain ones.
  const AskMiss miss = std::get<AskMiss>(desktop::ask_in_words(" \t\xE2\x80\x83 "));
  EXPECT_EQ(miss.message, "Type a question, e.g. one of the worked examples.");
  EXPECT_TRUE(miss.closest.empty());

  Gui gui;
  desktop::DesktopApp& app = gui.app();
  // "kept" is a marker: a blank submission must leave the earlier miss and the home page as they
  // were.
  app.ask_miss = AskMiss{"kept", {}};
  app.ask = " \t ";
  desktop::submit_question(app);
  EXPECT_EQ(app.ask_miss->message, "kept");
  EXPECT_FALSE(app.ask_reading);
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(app.page));
}

// ---- the search cache ---------------------------------------------------------

struct CountingRanking {
  // Read at call time, so a test can change the answer while the cache is already in use.
  std::string answer = R"([{"key":"chezy_velocity","score":1}])";
  std::vector<std::pair<std::string, std::size_t>> calls;
  // The closure holds this, so the object must outlive the cache it is given to.
  desktop::SearchRanking ranking() {
    return [this](std::string_view q, std::size_t count) {
      calls.emplace_back(std::string(q), count);
      return answer;
    };
  }
};

// Follows the number of ranking calls to show what the cache reuses: it remembers one query
// together with its limit.
TEST(SearchCache, OneEntry) {
  CountingRanking ranking;
  desktop::SearchCache cache(ranking.ranking());
  // A blank query is answered without calling the ranking at all.
  EXPECT_TRUE(cache.search(" \t ", 60).empty());
  EXPECT_TRUE(ranking.calls.empty());

  EXPECT_EQ(keys_of(cache.search("pipe", 60)), (std::vector<std::string>{"chezy_velocity"}));
  EXPECT_EQ(keys_of(cache.search("   pipe", 60)), (std::vector<std::string>{"chezy_velocity"}));
  EXPECT_TRUE(cache.search("  ", 60).empty());  // a blank keeps the cache
  cache.search("pipe", 60);
  EXPECT_EQ(ranking.calls.size(), 1u);
  // Spaces in front do not make a new query, but one at the end does: "   pipe" was served from
  // the cache, while "pipe " is ranked again and passed on with its space.
  cache.search("pipe ", 60);
  EXPECT_EQ(ranking.calls.back(), (std::pair<std::string, std::size_t>{"pipe ", 60}));

  cache.search("flow", 60);
  // The same text with another limit is a new query. The calls so far are "pipe", "pipe ", "flow"
  // with 60 and "flow" with 6, which makes four; the repeat with 6 adds none.
  cache.search("flow", 6);
  cache.search("flow", 6);
  EXPECT_EQ(ranking.calls.size(), 4u);
  EXPECT_EQ(ranking.calls.back(), (std::pair<std::string, std::size_t>{"flow", 6}));
  // Only the latest pair is held, so going back to 60 costs a fifth call.
  cache.search("flow", 60);
  EXPECT_EQ(ranking.calls.size(), 5u);

  EXPECT_TRUE(cache.search("flow", 0).empty());

  // An unreadable answer gives no hits and does not mark the cache as broken.
  ranking.answer = "not json";
  EXPECT_TRUE(cache.search("odd", 60).empty());
  EXPECT_TRUE(cache.search("odd", 60).empty());
  EXPECT_EQ(ranking.calls.size(), 7u);
  EXPECT_FALSE(cache.broken());
}

TEST(SearchCache, EntriesNamesAndOrder) {
  const auto [chezy_name, chezy_topic] = listed("chezy_velocity");
  // Entries are sorted by falling score, and equal scores by key in byte order, which puts "Z"
  // before "a" and "a_b" before "a_c". A score of 1e999 is too large for a number and counts as 0,
  // as do a score in quotes and a missing one. Items whose key is missing or not a string are
  // dropped, whatever their score.
  const std::vector<SearchEntry> entries = desktop::search_entries(
      R"([{"key":"a_c","score":1},{"key":"a_b","score":1},{"key":"a","score":1},{"key":"Z","score":1},
          {"key":"low","score":0.5},{"key":"inf","score":1e999},{"key":3,"score":9},{"score":9},
          {"key":"chezy_velocity","name":"hint","topic":"hint topic","score":2},
          {"key":"unlisted","name":"Unlisted name","topic":"Some topic","score":"8"},
          {"key":"bare","name":7}])",
      60);
  EXPECT_EQ(keys_of(entries),
            (std::vector<std::string>{"chezy_velocity", "Z", "a", "a_b", "a_c", "low", "bare", "inf", "unlisted"}));
  EXPECT_EQ(entries[0].name, chezy_name);
  EXPECT_EQ(entries[0].topic, chezy_topic);
  EXPECT_EQ(entries[0].model_name, "Civil Engineering");
  EXPECT_EQ(entries[0].score, 2.0f);
  EXPECT_EQ(entries[7].score, 0.0f);
  EXPECT_EQ(entries[8].name, "Unlisted name");
  EXPECT_EQ(entries[8].topic, "Some topic");
  // A name that is not a string falls back to the key.
  EXPECT_EQ(entries[6].name, "bare");
  EXPECT_EQ(entries[6].topic, "");
  // The limit applies after sorting: "b" comes first in the text, but "a" has the higher score and
  // is the one kept.
  EXPECT_EQ(keys_of(desktop::search_entries(R"([{"key":"b","score":1},{"key":"a","score":2}])", 1)),
            (std::vector<std::string>{"a"}));
  EXPECT_TRUE(desktop::search_entries(R"({"key":"a"})", 60).empty());

  // The index is consulted under the given model, so the civil engineering name is not borrowed
  // for the same key elsewhere. With no name to use, the key and the model id stand in.
  const SearchEntry other = desktop::make_search_entry("other_model", "chezy_velocity", "", "t", 1);
  EXPECT_EQ(other.name, "chezy_velocity");
  EXPECT_EQ(other.model_name, "other_model");
}

// ---- the search panel ---------------------------------------------------------

TEST(SearchPanel, KeysAndSelection) {
  struct Case {
    // May lie past the last hit, as in the row with 3 selected of 3.
    std::uint64_t selected;
    std::size_t hits;
    desktop::SearchKeys keys;
    std::uint64_t after;
    bool clear;
    std::optional<std::size_t> open;
  };
  // Positional flags: focused, down, up, escape, lost focus, enter. The last three default to
  // false, which keeps the arrow rows short.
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
  // Enter opens a hit only when the box loses the focus in the same step; either one alone does
  // nothing. With 1 selected of 3 it opens 1, but with 3 selected of 3 there is no such row and
  // nothing opens. Down and up together leave 1 at 1.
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
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // A copy, because search_keys_action changes the selection through its argument.
    std::uint64_t selected = c.selected;
    const desktop::SearchKeyAction action = desktop::search_keys_action(selected, c.hits, c.keys);
    EXPECT_EQ(selected, c.after) << i;
    EXPECT_EQ(action.clear, c.clear) << i;
    EXPECT_EQ(action.open, c.open) << i;
  }
}

TEST(SearchPanel, SelectedFill) {
  // The premultiplied scaled accent, drawn as straight alpha.
  EXPECT_EQ(desktop::hit_fill(desktop::palette_for(false).accent, false),
            ImGui::ColorConvertFloat4ToU32(desktop::straight_alpha({22, 5, 11, 26})));
  EXPECT_EQ(desktop::hit_fill(desktop::palette_for(true).accent, true),
            ImGui::ColorConvertFloat4ToU32(desktop::straight_alpha({56, 20, 32, 56})));
}

// One frame of the list alone, with the hits given.
void list_frame(const std::vector<SearchEntry>& hits, desktop::DesktopApp& app) {
  // ImGui needs a positive time step, and a fixed one keeps the frames independent of the clock.
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  // Clears the records of the frame before, so that the counts afterwards are for this frame
  // alone.
  desktop::ui::reset_frame_state();
  ImGui::SetNextWindowSize(ImVec2(330, 120));
  ImGui::Begin("list");
  desktop::search_results_ui(app, desktop::palette_for(app.dark), hits);
  ImGui::End();
  ImGui::Render();
}

int count_of(const Gui& gui, const std::string& kind) {
  int n = 0;
  // Adds each comparison as 0 or 1. The records come from the ui namespace, so the Gui passed in
  // has no influence on the count.
  for (const auto& record : desktop::ui::recorded()) n += record.kind == kind;
  (void)gui;
  return n;
}

TEST(SearchPanel, ListRows) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  for (bool dark : {false, true}) {
    app.dark = dark;
    const desktop::Palette palette = desktop::palette_for(dark);
    std::vector<SearchEntry> hits;
    for (const char* key : {"chezy_velocity", "manning_from_chezy", "chezy_from_manning"})
      hits.push_back(desktop::make_search_entry("civil_engineering", key, "", "", 1));
    app.search = "chezy";
    app.selected_hit = 2;
    // The second frame proves that scrolling to the selection is repeated, not done once when it
    // changes.
    for (int frame = 0; frame < 2; ++frame) {
      list_frame(hits, app);
      ASSERT_EQ(count_of(gui, "hit"), 3);
      // Only the selected row has a fill; the others record 0, which is fully transparent.
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(gui.find(hits[i].name, "hit")->colour, i == 2 ? desktop::hit_fill(palette.accent, dark) : 0u);
      // Several hits: the selected one is brought into view every frame.
      ASSERT_EQ(count_of(gui, "scrolled to"), 1);
      EXPECT_TRUE(gui.find(hits[2].name, "scrolled to"));
    }
    const auto* name = gui.find(hits[0].name, "label");
    // The second line of a row joins the model name and the topic with a middle dot, the bytes C2
    // B7.
    const auto* topic = gui.find("Civil Engineering \xC2\xB7 " + listed("chezy_velocity").second, "label");
    ASSERT_TRUE(name && topic);
    EXPECT_EQ(name->colour, palette.text);
    EXPECT_EQ(topic->colour, palette.weak);
    // ImGui's y grows downwards, so the smaller value puts the name above the topic.
    EXPECT_LT(name->min.y, topic->min.y);

    // A single hit is not scrolled to, even though it is the selected one.
    app.selected_hit = 0;
    list_frame({hits[0]}, app);
    EXPECT_EQ(count_of(gui, "hit"), 1);
    EXPECT_EQ(count_of(gui, "scrolled to"), 0);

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
  // The request is spent once the key press has been handled, so it cannot pull the focus back
  // later.
  EXPECT_FALSE(app.focus_search);
  gui.type("chezy");
  gui.frame();
  EXPECT_EQ(app.search, "chezy");
  // Runs the search directly to learn the expected rows, so the test does not depend on a fixed
  // ranking.
  const std::vector<SearchEntry> hits = desktop::search_this_model("chezy", 60);
  const std::vector<std::string> keys = keys_of(hits);
  for (const char* key : {"chezy_velocity", "chezy_from_manning", "manning_from_chezy"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  ASSERT_GT(hits.size(), 1u);
  EXPECT_EQ(count_of(gui, "hit"), int(hits.size()));
  EXPECT_EQ(count_of(gui, "section"), 0);
  EXPECT_EQ(app.selected_hit, 0u);

  gui.key(ARROW_UP);
  EXPECT_EQ(app.selected_hit, 0u);
  // Two presses more than there are rows: the selection must stop at the last one and not wrap
  // round.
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
  // One press down after the reset selects row 1. The list was fetched with the text as it stood
  // before Enter, including the trailing space.
  EXPECT_EQ(app.capability_page()->key, now[1].key);
  // The work started by opening is finished here, and the frame after it lets the page take up the
  // outcome.
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(app.capability_page()->outcome);
  EXPECT_TRUE(app.capability_page()->outcome->answered);

  // Nothing found: the message, and Enter opens nothing.
  auto retype = [&](const std::string& text) {
    // Enter has taken the focus from the box, so it must be focused again before typing.
    gui.key(desktop::KEY_INDEX_K, true);
    gui.key(65, true);  // Ctrl+A: the typing replaces it all
    gui.type(text);
  };
  retype("zzqx");
  gui.frame();
  EXPECT_EQ(app.search, "zzqx");
  EXPECT_TRUE(gui.shows("Nothing matches. Try fewer or shorter words.", "label"));
  // An unchanged serial shows that the page is still the same one; the key would not reveal that
  // the same capability had been opened anew.
  const std::uint64_t serial = app.capability_page()->serial;
  gui.key(ENTER);
  EXPECT_EQ(app.capability_page()->serial, serial);

  // Escape: the overview in the same frame.
  retype("chezy");
  gui.frame();
  EXPECT_GT(count_of(gui, "hit"), 0);
  // Held down for one frame only, so the checks below see the very frame in which Escape arrived.
  ImGui::GetIO().KeysDown[ESCAPE] = true;
  gui.frame();
  ImGui::GetIO().KeysDown[ESCAPE] = false;
  EXPECT_EQ(app.search, "");
  EXPECT_EQ(count_of(gui, "hit"), 0);
  EXPECT_GT(count_of(gui, "section"), 0);
  // ImGui's text box answers Escape by restoring its earlier text, so one more frame checks that
  // "chezy" does not come back.
  gui.frame();
  EXPECT_EQ(app.search, "");
}

TEST(SearchPanel, ClicksOpenAndCompute) {
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  gui.frame();
  gui.key(desktop::KEY_INDEX_K, true);
  gui.type("chezy");
  gui.key(ARROW_DOWN);
  const std::vector<SearchEntry> hits = desktop::search_this_model("chezy", 60);
  ASSERT_GT(hits.size(), 2u);
  ASSERT_TRUE(gui.click(hits[2].name, "hit"));
  ASSERT_TRUE(app.capability_page());
  EXPECT_EQ(app.capability_page()->key, hits[2].key);
  // The click alone starts the computation; nothing has run the queued work yet.
  EXPECT_TRUE(app.capability_page()->busy);
  // The arrow key had selected row 1, and clicking row 2 does not move that selection.
  EXPECT_EQ(app.selected_hit, 1u);

  // From the overview: opened, computing, nothing left to reveal.
  Gui other;
  desktop::DesktopApp& fresh = other.app();
  other.frame();
  const auto [name, topic] = listed("manning_from_chezy");
  // The topic's section has to be opened before the capability's row inside it can be clicked.
  ASSERT_TRUE(other.click(topic, "section"));
  ASSERT_TRUE(other.click(name, "selectable"));
  ASSERT_TRUE(fresh.capability_page());
  EXPECT_EQ(fresh.capability_page()->key, "manning_from_chezy");
  EXPECT_TRUE(fresh.capability_page()->busy);
  EXPECT_FALSE(fresh.reveal);
}

// ---- asking in words ------------------------------------------------------------

TEST(SearchAsk, WorkedQuestionAndMiss) {
  {
    desktop::LaunchOptions options;
    // Both options are set to different capabilities; the page that ends up open is the
    // question's, so asking outranks open.
    options.open = "civil_engineering/manning_velocity";
    options.ask = QUESTION;
    Gui gui(options);
    ASSERT_TRUE(gui.app().capability_page());
    EXPECT_EQ(gui.app().capability_page()->key, "manning_from_chezy");
  }
  Gui gui;
  desktop::DesktopApp& app = gui.app();
  // Blanks around the question must not hinder the reading.
  app.ask = "  " + QUESTION + " ";
  desktop::submit_question(app);
  // A reading and a miss exclude each other. The second question below checks the other direction,
  // where the new miss removes this reading.
  ASSERT_TRUE(app.ask_reading);
  EXPECT_FALSE(app.ask_miss);
  EXPECT_EQ(app.ask_reading->capability.key, "manning_from_chezy");
  EXPECT_EQ(app.ask_reading->capability.name, listed("manning_from_chezy").first);
  EXPECT_GT(app.ask_reading->capability.score, 0.0f);
  EXPECT_TRUE(app.ask_reading->answered);
  EXPECT_EQ(app.ask_reading->outcome, "SOLVED");
  // The reading is there as soon as submit_question returns, but the page's own outcome needs the
  // queued work and another frame.
  gui.host().run_all();
  gui.frame();
  ASSERT_TRUE(app.capability_page());
  EXPECT_EQ(app.capability_page()->key, "manning_from_chezy");
  ASSERT_TRUE(app.capability_page()->outcome);
  EXPECT_TRUE(app.capability_page()->outcome->answered);
  // Compared as text, so the twelve significant digits shown are checked along with the value. If
  // no line has the symbol n, this stays empty and the comparison fails.
  std::string n;
  for (const auto& line : app.capability_page()->outcome->lines)
    if (line.symbol == "n") n = line.digits;
  EXPECT_EQ(n, "0.0245249776838");

  app.ask = "zzqx qqq";
  desktop::submit_question(app);
  ASSERT_TRUE(app.ask_miss);
  EXPECT_FALSE(app.ask_reading);
  EXPECT_EQ(app.ask_miss->message, desktop::NO_READING_MESSAGE);
  // Six is an upper bound: fewer matches, or none, are fine for words like these.
  EXPECT_LE(app.ask_miss->closest.size(), 6u);
}

}  // namespace
