/*
 * Checks the way from a question to what the search page shows. The first tests cover the text
 * helpers that split numbers from units and write lists as a form takes them. Next, canned JSON
 * answers are turned into either a reading, with capability, inputs and alternatives, or a miss
 * with a message and close matches; a fake supplies the searches and logs each call. The last
 * tests cover the search cache, which holds one query at a time, and the parsing and sorting of
 * ranking JSON into entries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "ask.hpp"
#include "search.hpp"
#include "search_fixture.hpp"

namespace {

using desktop::AskMiss;
using desktop::AskReading;
using desktop::AskResult;
using desktop::SearchEntry;
using search_testing::keys_of;
using search_testing::listed;

// Throws on text that does not parse, so a slip in a test literal fails at once and is not taken
// for an answer of the reader.
qv::Json json(const std::string& text) {
  auto parsed = qv::json_read(text);
  if (!parsed.ok()) throw std::runtime_error("bad test JSON: " + text);
  return parsed.value();
}

// ---- number and unit ---------------------------------------------------------

TEST(SearchSplit, NumberAndUnit) {
  // The split needs a blank between number and unit, and a no-break space (C2 A0 in UTF-8) counts
  // as one. The number part is checked loosely: 2.5.3 passes, but an exponent without digits, a
  // lone dot or a sign standing apart does not, and then the whole text stays the value with an
  // empty unit.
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

// The reader's floats as a user types them; anything else unchanged.
TEST(SearchSplit, TypedNumberText) {
  // Works on each part of a comma-separated list by itself, so "a, 2.0" changes only its second
  // part. A trailing .0 goes, and so do the plus sign and leading zeros of an exponent: 1e-05
  // becomes 1e-5. A part that is not a complete number, such as 2.0e-x, is left alone.
  const std::pair<std::string, std::string> cases[] = {
      {"8.0", "8"},           {"-3.0", "-3"},         {"0.25", "0.25"},   {"1e-05", "1e-5"},
      {"2.5e+16", "2.5e16"},  {"1.0, 2.5, 40.0", "1, 2.5, 40"},          {"1e+100", "1e100"},
      {"direct", "direct"},   {"a, 2.0", "a, 2"},     {"1e", "1e"},       {"2.0e-x", "2.0e-x"},
      {"", ""},               {"-", "-"},             {"7", "7"},
  };
  for (const auto& [text, typed] : cases) EXPECT_EQ(desktop::typed_number_text(text), typed) << text;
}

// ---- answer to record ---------------------------------------------------------

// Counts the searches an answer asks for.
struct FakeSearches {
  // The canned ranking. An empty list means no hits, which leaves the score of a reading at 0.
  std::string ranking_json = "[]";
  // Logs of the query and count of each call, in order. A test checks them to see whether a search
  // ran at all and with what limit.
  std::vector<std::pair<std::string, std::size_t>> rankings, closests;
  std::vector<SearchEntry> closest;

  // Both functions capture this object, so it has to outlive the AskSearches made from it.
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
  // The question is a fixed text, so the logs can be compared with "the question" exactly.
  AskResult read(const std::string& answer) { return desktop::ask_result_from_answer("the question", json(answer), searches()); }
};

// A list the reader gives as JSON, in the notation its field takes.
TEST(SearchSplit, ListsInTheFormsNotation) {
  // An edge is a pair joined by a hyphen, with an optional third item after a blank: ["A","B",4.0]
  // gives "A-B 4". Names that contain a hyphen themselves are joined by a blank, since N-1-N-2
  // could not be split again. Text items pass through as they are. A list whose shape does not fit
  // the type, such as four items in an edge or a bare number among matrix rows, comes out as
  // compact JSON.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"[600.0, 500, 1e-05]", "vector", "600, 500, 1e-5"},
      {R"(["BS", "IS", "FS"])", "text", "BS, IS, FS"},
      {"[[1, 2], [2, 3], [3, 1]]", "edges", "1-2, 2-3, 3-1"},
      {R"([["A", "B", 4.0], ["B", "C", 2.5]])", "edges", "A-B 4, B-C 2.5"},
      {R"([["N-1", "N-2"]])", "edges", "N-1 N-2"},
      {R"(["1-2", [2, 3]])", "edges", "1-2, 2-3"},
      {"[[1, 2, 3, 4]]", "edges", "[[1,2,3,4]]"},
      {"[[1.0, 2], [3, 4.5]]", "matrix", "[[1, 2], [3, 4.5]]"},
      {"[[1, 2], 3]", "matrix", "[[1,2],3]"},
      {"[[1, 2], [3, 4]]", "vector", "[[1,2],[3,4]]"},
  };
  for (const auto& [list, type, text] : cases) EXPECT_EQ(desktop::form_list_text(json(list), type), text) << list;
  // A reading fills the capability's node pairs so.
  FakeSearches fake;
  // std::get throws if the answer became a miss, so it also checks which kind of result came back.
  // The result is a temporary, hence the copy.
  const AskReading reading = std::get<AskReading>(
      fake.read(R"({"capability":"hardy_cross_network","inputs":{"pipes":[[1,2],[2,3]],"L":[600.0,500.0]}})"));
  EXPECT_EQ(reading.inputs,
            (std::vector<std::array<std::string, 3>>{{"pipes", "1-2, 2-3", ""}, {"L", "600, 500", ""}}));
}

TEST(SearchAnswers, MissPath) {
  {
    FakeSearches fake;
    // No capability was read, so the result is a miss. The offered alternatives become the close
    // matches: an entry without a key is dropped, while a repeated key stays, unlike among the
    // alternatives of a reading.
    const AskResult result = fake.read(
        R"({"capability":null,"outcome":"OUT_OF_SCOPE","message":"It does not know 'beam'.","alternatives":[)"
        R"({"capability":"chezy_velocity","name":"x"},{"capability":"manning_from_chezy"},)"
        R"({"capability":"not_a_key","name":"Hinted"},{"capability":"chezy_velocity"},{"name":"no key"}]})");
    const AskMiss& miss = std::get<AskMiss>(result);
    // Out of reach, the reader's message names the words the model lacks.
    EXPECT_EQ(miss.message, "It does not know 'beam'.");
    EXPECT_EQ(keys_of(miss.closest),
              (std::vector<std::string>{"chezy_velocity", "manning_from_chezy", "not_a_key", "chezy_velocity"}));
    // The index decides the name of a listed key, so the hint "x" is ignored; a hint counts only
    // for a key the index does not know.
    EXPECT_EQ(miss.closest[0].name, listed("chezy_velocity").first);
    EXPECT_EQ(miss.closest[0].topic, listed("chezy_velocity").second);
    EXPECT_EQ(miss.closest[0].model_name, "Civil Engineering");
    EXPECT_EQ(miss.closest[0].model_id, "civil_engineering");
    EXPECT_EQ(miss.closest[2].name, "Hinted");
    EXPECT_EQ(miss.closest[2].topic, "");
    for (const auto& entry : miss.closest) EXPECT_EQ(entry.score, 0.0f);
    // The reader offered something, so neither search may run.
    EXPECT_TRUE(fake.rankings.empty());
    EXPECT_TRUE(fake.closests.empty());
  }
  // The reader's own message, whatever the outcome; the fixed one without it.
  for (const char* outcome : {"AMBIGUOUS", "OUT_OF_SCOPE", "UNRECOGNIZED_FORMAT"}) {
    // The first text of each pair is raw JSON pasted into the answer: a message, an empty one, and
    // a number in place of a text. The last two both fall back to the fixed message.
    for (auto [message, expected] : {std::pair<std::string, std::string>{R"("Which one?")", "Which one?"},
                                     {R"("")", desktop::NO_READING_MESSAGE},
                                     {"3", desktop::NO_READING_MESSAGE}}) {
      FakeSearches fake;
      const AskResult result = fake.read(R"({"outcome":")" + std::string(outcome) + R"(","message":)" + message +
                                         R"(,"alternatives":[{"capability":"chezy_velocity"}]})");
      EXPECT_EQ(std::get<AskMiss>(result).message, expected) << outcome << " " << message;
    }
  }
  {
    // Nothing offered: the desktop search with limit 6 fills in.
    FakeSearches fake;
    // The fake hands back 8 entries whatever limit it is given, so the size of 6 below shows that
    // the result is cut again after the search.
    fake.closest.assign(8, desktop::make_search_entry("civil_engineering", "chezy_velocity", "", "", 3));
    // A capability that is a number counts as none read, just like null.
    const AskMiss miss = std::get<AskMiss>(fake.read(R"({"capability":7,"outcome":"NOT_UNDERSTOOD","message":"m"})"));
    EXPECT_EQ(fake.closests, (std::vector<std::pair<std::string, std::size_t>>{{"the question", 6}}));
    EXPECT_EQ(miss.closest.size(), 6u);
    EXPECT_EQ(miss.message, "m");
  }
  {
    // Seven offered: the first six.
    FakeSearches fake;
    std::string list;
    for (int i = 0; i < 7; ++i) list += std::string(i ? "," : "") + R"({"capability":"k)" + std::to_string(i) + "\"}";
    // This answer has neither capability nor outcome, and it still gives a miss with its
    // alternatives.
    const AskMiss miss = std::get<AskMiss>(fake.read(R"({"alternatives":[)" + list + "]}"));
    EXPECT_EQ(keys_of(miss.closest), (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4", "k5"}));
  }
}

// A question over the reader's limits says so with the limit, quotes none
// of itself and offers nothing.
TEST(SearchAnswers, TooLongQuestion) {
  std::string question;
  while (question.size() < 7600) question += "A pipe 300 mm wide carries water along a long reach. ";
  // Goes through the full entry point, not the fake, because the length limit applies to the
  // question itself.
  const AskMiss miss = std::get<AskMiss>(desktop::ask_in_words(question));
  EXPECT_NE(miss.message.find("too long"), std::string::npos) << miss.message;
  EXPECT_NE(miss.message.find("2000 characters"), std::string::npos) << miss.message;
  // The word stands in each repeated sentence, so finding it would mean the message quotes the
  // question.
  EXPECT_EQ(miss.message.find("pipe"), std::string::npos) << miss.message;
  EXPECT_TRUE(miss.closest.empty());
}

TEST(SearchAnswers, ReadingPath) {
  FakeSearches fake;
  // The key that was read is not the best hit and appears twice. Its score is taken from its first
  // hit, 2.5, not from the top hit with 9 or the later one with 1.
  fake.ranking_json =
      R"([{"key":"other","score":9},{"key":"manning_from_chezy","score":2.5},{"key":"manning_from_chezy","score":1}])";
  const AskResult result = fake.read(R"({
      "capability":"manning_from_chezy","name":"ignored, the index names it","outcome":"SOLVED","message":"done",
      "answer":{"n":1},"needs":["C",3,"R"],
      "request":{"inputs":{"C":"35 m^0.5/s","k":3,"flag":true,"list":["a",2,null,false],"obj":{"a":[1, 2]},
                           "nested":[[1]],"none":null},"target":"n"},
      "alternatives":[{"capability":"manning_from_chezy"},{"capability":"chezy_velocity"},
                      {"capability":"chezy_velocity","name":"again"},{"capability":"not_listed","name":"Hint"}]})");
  // A reference into result, which therefore has to stay a named variable.
  const AskReading& reading = std::get<AskReading>(result);
  // A reading runs the ranking once, with a count of 20, to find its score.
  EXPECT_EQ(fake.rankings, (std::vector<std::pair<std::string, std::size_t>>{{"the question", 20}}));
  EXPECT_EQ(reading.capability.key, "manning_from_chezy");
  EXPECT_EQ(reading.capability.name, listed("manning_from_chezy").first);
  EXPECT_EQ(reading.capability.topic, listed("manning_from_chezy").second);
  EXPECT_EQ(reading.capability.score, 2.5f);
  // Each input is name, value and unit, in the order of the request. Only a text is split, so "35
  // m^0.5/s" gives 35 and m^0.5/s. A flat list is joined with commas, a nested one or an object
  // stays compact JSON, and a null leaves the value empty.
  const std::vector<std::array<std::string, 3>> inputs = {
      {"C", "35", "m^0.5/s"}, {"k", "3", ""},      {"flag", "true", ""},         {"list", "a, 2, null, false", ""},
      {"obj", R"({"a":[1,2]})", ""}, {"nested", "[[1]]", ""}, {"none", "", ""}};
  EXPECT_EQ(reading.inputs, inputs);
  // The capability that was read is left out of its own alternatives, and a repeated key counts
  // once.
  EXPECT_EQ(keys_of(reading.alternatives), (std::vector<std::string>{"chezy_velocity", "not_listed"}));
  EXPECT_EQ(reading.alternatives[1].name, "Hint");
  EXPECT_EQ(reading.outcome, "SOLVED");
  EXPECT_EQ(reading.message, "done");
  // The 3 among the needs is no text and is dropped.
  EXPECT_EQ(reading.needs, (std::vector<std::string>{"C", "R"}));
  EXPECT_EQ(reading.target, "n");
  EXPECT_TRUE(reading.answered);
}

TEST(SearchAnswers, ReadingFlagsInputsAndScore) {
  struct Case {
    std::string answer;
    std::string ranking;
    bool answered;
    std::vector<std::array<std::string, 3>> inputs;
    std::optional<std::string> target;
    float score;
  };
  // An answer counts as given when it is present and not null, so 0 counts, and a missing outcome
  // does not stand in the way; AMBIGUOUS does. Inputs come from the request if they are an object
  // there, otherwise from the answer itself, otherwise there are none. A score given as text, a
  // key without a hit and a ranking that is not JSON all leave 0.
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
    // The key k is not in the index and comes without a name, so the key itself is shown.
    EXPECT_EQ(reading.capability.name, "k");
  }
  // Seven distinct alternatives: the first six.
  std::string list;
  // Keys a0 to a6 are all different, so only the limit of six can remove one.
  for (int i = 0; i < 7; ++i) list += std::string(i ? "," : "") + R"({"capability":"a)" + std::to_string(i) + "\"}";
  FakeSearches fake;
  const AskReading reading = std::get<AskReading>(fake.read(R"({"capability":"k","alternatives":[)" + list + "]}"));
  EXPECT_EQ(keys_of(reading.alternatives), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "a5"}));
}

// The unit the question asks a result in, with the reader's value in it
// only when it solved the reading.
TEST(SearchAnswers, TheUnitAResultIsAskedIn) {
  using Asked = std::optional<std::pair<std::string, std::string>>;
  // Symbol and unit are needed together; with one of them missing, or with a bare text, nothing is
  // taken, not even a value. A value written as text is ignored while its unit is kept.
  const std::tuple<const char*, Asked, std::optional<double>> cases[] = {
      {R"({"symbol":"hf","unit":"ft","value":9.47672290364})", Asked{{"hf", "ft"}}, 9.47672290364},
      {R"({"symbol":"Q","unit":"cfs"})", Asked{{"Q", "cfs"}}, std::nullopt},
      {R"({"symbol":"Q","unit":"cfs","value":"1.06"})", Asked{{"Q", "cfs"}}, std::nullopt},
      {R"({"symbol":"Q"})", std::nullopt, std::nullopt},
      {R"({"unit":"hp","value":1})", std::nullopt, std::nullopt},
      {R"("ft")", std::nullopt, std::nullopt},
  };
  for (const auto& [asked, unit, value] : cases) {
    FakeSearches fake;
    const AskReading reading = std::get<AskReading>(
        fake.read(std::string(R"({"capability":"k","outcome":"SOLVED","answer":{},"asked_unit":)") + asked + "}"));
    EXPECT_EQ(reading.asked_unit, unit) << asked;
    EXPECT_EQ(reading.asked_unit_value, value) << asked;
  }
}

// ---- the search cache ---------------------------------------------------------

struct CountingRanking {
  // The ranking returned for any query. It is read at each call, so a test can change it after the
  // cache has been built.
  std::string answer = R"([{"key":"chezy_velocity","score":1}])";
  std::vector<std::pair<std::string, std::size_t>> calls;
  desktop::SearchRanking ranking() {
    // Captures this object, so it must outlive the cache. In the test below it is declared first
    // and thus destroyed last.
    return [this](std::string_view q, std::size_t count) {
      calls.emplace_back(std::string(q), count);
      return answer;
    };
  }
};

TEST(SearchCache, OneEntry) {
  CountingRanking ranking;
  desktop::SearchCache cache(ranking.ranking());
  // A blank query gives nothing and never reaches the ranking.
  EXPECT_TRUE(cache.search(" \t ", 60).empty());
  EXPECT_TRUE(ranking.calls.empty());

  EXPECT_EQ(keys_of(cache.search("pipe", 60)), (std::vector<std::string>{"chezy_velocity"}));
  // Blanks in front do not matter, so this is the same query as before and is served from the
  // cache.
  EXPECT_EQ(keys_of(cache.search("   pipe", 60)), (std::vector<std::string>{"chezy_velocity"}));
  EXPECT_TRUE(cache.search("  ", 60).empty());  // a blank keeps the cache
  cache.search("pipe", 60);
  // Still one call after three searches for pipe: the blank search between them did not clear the
  // entry.
  EXPECT_EQ(ranking.calls.size(), 1u);
  // A blank at the end does make a new query, and it is passed on as typed.
  cache.search("pipe ", 60);
  EXPECT_EQ(ranking.calls.back(), (std::pair<std::string, std::size_t>{"pipe ", 60}));

  cache.search("flow", 60);
  // The limit is part of what is remembered: 60 and then 6 for the same word take two calls, the
  // repeated 6 none. That makes four in all.
  cache.search("flow", 6);
  cache.search("flow", 6);
  EXPECT_EQ(ranking.calls.size(), 4u);
  EXPECT_EQ(ranking.calls.back(), (std::pair<std::string, std::size_t>{"flow", 6}));
  // The entry for 60 was replaced by the one for 6, so asking for 60 again costs a fifth call.
  cache.search("flow", 60);
  EXPECT_EQ(ranking.calls.size(), 5u);

  EXPECT_TRUE(cache.search("flow", 0).empty());

  ranking.answer = "not json";
  EXPECT_TRUE(cache.search("odd", 60).empty());
  EXPECT_TRUE(cache.search("odd", 60).empty());
  // Up from five after three more searches, so one of those three ran no ranking.
  EXPECT_EQ(ranking.calls.size(), 7u);
  // A ranking that cannot be read gives an empty list but does not mark the cache as broken.
  EXPECT_FALSE(cache.broken());
}

TEST(SearchCache, EntriesNamesAndOrder) {
  const auto [chezy_name, chezy_topic] = listed("chezy_velocity");
  // Sorted by falling score, and equal scores by key in byte order, which puts Z before a. A key
  // that is missing or no text drops the entry. A score that is text or too large for a number,
  // like 1e999, becomes 0, so inf lands among the last three with bare and unlisted.
  const std::vector<SearchEntry> entries = desktop::search_entries(
      R"([{"key":"a_c","score":1},{"key":"a_b","score":1},{"key":"a","score":1},{"key":"Z","score":1},
          {"key":"low","score":0.5},{"key":"inf","score":1e999},{"key":3,"score":9},{"score":9},
          {"key":"chezy_velocity","name":"hint","topic":"hint topic","score":2},
          {"key":"unlisted","name":"Unlisted name","topic":"Some topic","score":"8"},
          {"key":"bare","name":7}])",
      60);
  EXPECT_EQ(keys_of(entries),
            (std::vector<std::string>{"chezy_velocity", "Z", "a", "a_b", "a_c", "low", "bare", "inf", "unlisted"}));
  // The index overrides the hinted name and topic for a key it lists; the unlisted key below keeps
  // its own.
  EXPECT_EQ(entries[0].name, chezy_name);
  EXPECT_EQ(entries[0].topic, chezy_topic);
  EXPECT_EQ(entries[0].model_name, "Civil Engineering");
  EXPECT_EQ(entries[0].score, 2.0f);
  EXPECT_EQ(entries[7].score, 0.0f);
  EXPECT_EQ(entries[8].name, "Unlisted name");
  EXPECT_EQ(entries[8].topic, "Some topic");
  // The name 7 is no text, so the key takes its place.
  EXPECT_EQ(entries[6].name, "bare");
  EXPECT_EQ(entries[6].topic, "");
  // The limit applies after sorting: a comes second in the text but wins with the higher score.
  EXPECT_EQ(keys_of(desktop::search_entries(R"([{"key":"b","score":1},{"key":"a","score":2}])", 1)),
            (std::vector<std::string>{"a"}));
  // A ranking must be a list; a single object gives no entries.
  EXPECT_TRUE(desktop::search_entries(R"({"key":"a"})", 60).empty());

  // The key is listed for the carried model, but under another model id it is not looked up: the
  // key serves as name and the id as model name.
  const SearchEntry other = desktop::make_search_entry("other_model", "chezy_velocity", "", "t", 1);
  EXPECT_EQ(other.name, "chezy_velocity");
  EXPECT_EQ(other.model_name, "other_model");
}

}  // namespace
