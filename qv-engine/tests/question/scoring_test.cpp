/*
 * Checks word matching, capability scoring and the search built on them, from single words up to
 * the JSON list of hits. The tests go in that order: fuzzy_word_match turns a typed word into
 * weighted vocabulary words, score_capabilities ranks index items by such lists, and
 * search_capabilities takes a raw query. Expected scores are exact figures worked out from the
 * small models built here, so changing a name, method or template in a model shifts them.
 */
#include "qv/question/scoring.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "question/search_score.hpp"
#include "question_fixture.hpp"
#include "qv/question/search.hpp"

namespace {

namespace fx = question_fixture;

std::string variants_text(const std::vector<qv::WordVariant>& variants) {
  std::string out;
  for (const auto& v : variants) out += v.word + ":" + std::to_string(v.weight).substr(0, 4) + " ";
  return out;
}

// An exact word weighs 1.00, a longer word that begins with it 0.70, or 0.85 while the word is
// still being typed, and one edit away 0.65. Two edits weigh 0.50 for the eight letters of
// "velociyt" but find nothing for the six of "velcty". A finished "ve" does not reach "vector",
// and a lone "q" does not reach "qa" even when unfinished.
TEST(QuestionsScoring, FuzzyWordMatch) {
  const std::vector<std::string> flows = {"float", "flow", "flower", "flows", "slow"};
  const std::vector<std::string> speeds = {"q", "qa", "vector", "velocity", "vent"};
  const struct {
    // A reference, so the cases share the lists above; the empty list of the last case is a
    // temporary that lives as long as the array.
    const std::vector<std::string>& vocabulary;
    const char* word;
    bool unfinished;
    const char* variants;
  } cases[] = {
      {flows, "flow", false, "flow:1.00 flower:0.70 flows:0.70 slow:0.65 "},
      {flows, "flow", true, "flow:1.00 flower:0.85 flows:0.85 slow:0.65 "},
      {speeds, "ve", false, ""},
      {speeds, "ve", true, "vector:0.85 velocity:0.85 vent:0.85 "},
      {speeds, "q", true, "q:1.00 "},
      {speeds, "velocty", false, "velocity:0.65 "},
      {speeds, "velcty", false, ""},
      {speeds, "velociyt", false, "velocity:0.50 "},
      {{}, "flow", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(variants_text(qv::fuzzy_word_match(c.vocabulary, c.word, c.unfinished)), c.variants) << c.word;
  }
  std::vector<std::string> many;
  // Fifty words, ab10 to ab59, extend "ab" with equal weight; the result stops at forty, which
  // leaves ab49 as the last.
  for (int i = 10; i < 60; ++i) many.push_back("ab" + std::to_string(i));
  const auto cut = qv::fuzzy_word_match(many, "ab", true);
  ASSERT_EQ(cut.size(), 40u);
  EXPECT_EQ(cut.front().word, "ab10");
  EXPECT_EQ(cut.back().word, "ab49");
}

// "flow" occurs in both items and "friction" or "weir" in one, which gives the word weights ln(1 +
// 2/2) = ln 2 and ln(1 + 2/1) = ln 3 used below.
qv::Model two_items() {
  qv::Model model;
  qv::ProcedureSpec a = fx::procedure("a_pipe", "Pipe flow");
  a.method = "uses friction with flow";
  qv::ProcedureSpec b = fx::procedure("b_weir", "Weir");
  b.method = "flow over weir";
  model.procedures = {a, b};
  return model;
}

TEST(QuestionsScoring, ScoreCapabilities) {
  const qv::CapabilityIndex index = qv::build_capability_index(two_items());
  const auto score = [&](const std::vector<std::vector<qv::WordVariant>>& lists) {
    std::string out;
    for (const qv::Candidate& c : qv::score_capabilities(index, lists)) {
      out += index.items[c.item].key + "=" + std::to_string(c.score) + " ";
    }
    return out;
  };
  // numpy float32: the name field counts (4 x 1 x ln 2), not the method as
  // well; then the name bonus (ln 2 x 4) / (ln 2 + ln 3) is added.
  EXPECT_EQ(score({{{"flow", 1.0f}}}), "a_pipe=4.320000 b_weir=0.485203 ");
  // A method word of an item: 0.7 x 1 x ln 3; no name word, no bonus.
  EXPECT_EQ(score({{{"friction", 1.0f}}}), "a_pipe=0.769029 ");
  // A weaker variant earns no bonus: 4 x 0.7 x ln 3.
  EXPECT_EQ(score({{{"weir", 0.7f}}}), "b_weir=3.076114 ");
  // A word no item holds and an empty variant list yield no candidates rather than candidates with
  // score zero.
  EXPECT_EQ(score({{{"nothing", 1.0f}}, {}}), "");
  EXPECT_EQ(score({}), "");
  // Equal scores fall to the key.
  qv::Model twins;
  twins.procedures = {fx::procedure("z", "Same"), fx::procedure("y", "Same")};
  const qv::CapabilityIndex pair = qv::build_capability_index(twins);
  const auto tied = qv::score_capabilities(pair, {{{"same", 1.0f}}});
  ASSERT_EQ(tied.size(), 2u);
  // Item 1 has key "y", which sorts before "z" although it was added second.
  EXPECT_EQ(tied[0].item, 1u);
}

// "offset" stands in a name here and in a template of another item, so a query for it has to rank
// the name first. The method of 200 letters is there to be cut as a snippet.
qv::Model search_model() {
  qv::Model model;
  model.model = "search";
  qv::ProcedureSpec a = fx::procedure("manning_trapezoidal_discharge", "Manning discharge in a trapezoid",
                                      "open_channel");
  a.method = "Q = A R^(2/3) S^(1/2) / n";
  a.templates = {"Discharge of a trapezoidal channel", "Offset flows"};
  qv::ProcedureSpec b = fx::procedure("ray_count", "Ray counter");
  b.method = std::string(200, 'm');
  qv::ProcedureSpec c = fx::procedure("offset_survey", "Offset survey");
  c.method = "offsets";
  model.procedures = {a, b, c};
  return model;
}

// Keeps the order of the hits, so the expected strings check the ranking as well as the set found.
std::string keys_found(const std::string& hits) {
  const qv::Json list = qv::json_read(hits).value();
  std::string out;
  for (const qv::Json& hit : list.items()) out += hit.find("key")->as_string() + " ";
  return out;
}

// A trailing space ends the last word: "the of " is two stop words and finds nothing, while in
// "the of" the last word may still grow into "offset". The first twelve words count, so "ray" is
// lost as the thirteenth and found as the twelfth.
TEST(QuestionsSearch, Queries) {
  const qv::Model model = search_model();
  const struct {
    const char* query;
    const char* keys;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"the of ", ""},
      {"the of", "offset_survey manning_trapezoidal_discharge "},
      {"x-ray", "ray_count "},
      {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 ray", ""},
      {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 ray 1 2 3 ,", "ray_count "},
      {"trapezoidal", "manning_trapezoidal_discharge "},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_found(qv::search_capabilities(model, c.query, 10)), c.keys) << c.query;
  // A limit of zero gives an empty array even though "ray" has a hit.
  EXPECT_EQ(qv::search_capabilities(model, "ray", 0), "[]");
}

TEST(QuestionsSearch, HitsAndBonuses) {
  const qv::Model model = search_model();
  const std::string hits = qv::search_capabilities(model, "manning trapezoidal discharge", 1);
  // The key bonus of 10, and not the name bonus of 3 as well.
  const qv::Json list = qv::json_read(hits).value();
  ASSERT_EQ(list.size(), 1u);
  const qv::Json& hit = list.items()[0];
  const std::string head =
      R"({"key":"manning_trapezoidal_discharge","name":"Manning discharge in a trapezoid","kind":"procedure","topic":"open channel","score":)";
  // The comparison stops where the score's digits begin, so the member order is fixed here but not
  // the score itself.
  EXPECT_EQ(qv::json_write(hit).substr(0, head.size()), head);
  EXPECT_EQ(hit.find("snippet")->as_string(), "Discharge of a trapezoidal channel");
  const double with_key = std::stod(hit.find("score")->number_text());
  const qv::Json near = qv::json_read(qv::search_capabilities(model, "manning trapezoidal", 1)).value();
  const double with_name = std::stod(near.items()[0].find("score")->number_text());
  // Without "discharge" the query no longer equals the key and loses the ten points; the bound of
  // 9 leaves room for the other changes in the word scores.
  EXPECT_GT(with_key - with_name, 9.0);

  const qv::Json ray = qv::json_read(qv::search_capabilities(model, "counter", 5)).value();
  ASSERT_EQ(ray.size(), 1u);
  // This item has no template, so its method serves as the snippet, cut to 160 characters with an
  // ellipsis added.
  EXPECT_EQ(ray.items()[0].find("snippet")->as_string(), std::string(160, 'm') + "\u2026");

  // Twins but for the key: the query is one's key (+10) and within both
  // names (+3 for the other only).
  qv::Model twins;
  twins.procedures = {fx::procedure("weir_flow", "Weir flow"), fx::procedure("weir_flow_x", "Weir flow")};
  const qv::Json both = qv::json_read(qv::search_capabilities(twins, "weir flow", 2)).value();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both.items()[0].find("key")->as_string(), "weir_flow");
  // 10 - 3 = 7. Each score is rounded to three decimals, so the difference can be off by about
  // 0.001.
  EXPECT_NEAR(std::stod(both.items()[0].find("score")->number_text()) -
                  std::stod(both.items()[1].find("score")->number_text()),
              7.0, 0.002);

  // Scores keep at most three decimals, a whole number keeps its ".0", and infinity becomes null
  // because JSON has no way to write it.
  EXPECT_EQ(qv::json_write(qv::search_score_json(1.2345f)), "1.235");
  EXPECT_EQ(qv::json_write(qv::search_score_json(10.0f)), "10.0");
  EXPECT_EQ(qv::json_write(qv::search_score_json(1.0f / 0.0f)), "null");
}

}  // namespace
