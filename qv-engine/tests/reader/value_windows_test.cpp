/*
 * Checks the steps from the words around a number to the choice of a row and column for it. A
 * question is split into tokens, the words near one value become a weighted window, and a window
 * is scored against a word set. Separate tables then feed score matrices to the greedy and the
 * whole assignment, which report pairs, free rows and free columns. The last test covers the
 * word-set and input-map helpers. The window tests share one set of model words, built on first
 * use.
 */
#include "qv/reader/value_windows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
using Indices = std::vector<std::size_t>;

// A model whose words give the noun of a measuring adjective.
const qv::ModelWords& measuring_words() {
  // Built once and shared by reference, so the default argument of window_at stays valid for the
  // whole run.
  static const qv::ModelWords words =
      qv::read_model_words(qv::json_read(R"({"reader": {"measures": {"wide": "width"}}})").value());
  return words;
}

// The first token spelled exactly like value_text is taken, so a case must not write the same text
// earlier in its question. When none matches, the failure is recorded but the test goes on with an
// empty window.
qv::Window window_at(const std::string& question, const std::string& value_text, std::size_t extra = 0,
                     const qv::ModelWords& words = measuring_words()) {
  const auto tokens = qv::tokenize_question(question);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].text == value_text) return qv::window_words(tokens, tokens.size(), i, extra, words);
  }
  ADD_FAILURE() << value_text << " not in " << question;
  return {};
}

// Three characters of each weight are kept, so 0.8f prints as "0.8"; a weight of 10 or more, or
// one with two decimals, would be cut. Each entry ends in a blank, which the expected strings must
// carry too.
std::string describe(const qv::Window& window) {
  std::string out;
  for (const auto& w : window) out += w.word + ":" + std::to_string(w.weight).substr(0, 3) + " ";
  return out;
}

TEST(AskWindows, WindowWords) {
  struct Case {
    const char* question;
    const char* value;
    // Tokens to skip after the value: with 1, "3 m wide" passes over the unit and "wide" gets the
    // first forward weight, 1.5.
    std::size_t extra;
    const char* window;
  };
  const Case cases[] = {
      // A measure's adjective also gives its noun.
      {"3 m wide", "3", 1, "wide:1.5 width:1.5 "},
      {"the channel, 3 m wide", "3", 1, "wide:1.5 width:1.5 "},
      {"slope and 0.002", "0.002", 0, ""},
      {"depth 2.", "2", 0, "depth:1.0 "},
      // Back: 1.0, 1.0, then 0.8 up to six words; forward 1.5, 0.5, 0.5.
      {"alpha beta gamma delta epsilon zeta eta 4 one two three four", "4", 0,
       "eta:1.0 zeta:1.0 epsilon:0.8 delta:0.8 gamma:0.8 beta:0.8 one:1.5 two:0.5 three:0.5 "},
      // Pieces at the word's weight; a stop-word piece is dropped but counted.
      {"flow-of-water rate 5", "5", 0, "rate:1.0 flow:1.0 water:1.0 "},
      {"the of an a x y 5", "5", 0, "y:1.0 x:1.0 "},
      // Punctuation other than . ? ! ; , is stepped over without counting.
      {"head ( loss ) 5 ( m", "5", 0, "loss:1.0 head:1.0 m:1.5 "},
      {"widths 2 3", "3", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(window_at(c.question, c.value, c.extra)), c.window) << c.question;
  }
  // A model without that word reads the adjective alone.
  EXPECT_EQ(describe(window_at("3 m wide", "3", 1, qv::no_model_words())), "wide:1.5 ");
}

TEST(AskWindows, WindowScore) {
  // An idf of 0.2 counts as 0.5, and "free", which has no entry, counts as 1.0. The sum is 0.5 +
  // 1.6 + 1.5 = 3.6.
  const qv::IdfMap idf = {{"low", 0.2f}, {"high", 2.0f}};
  const qv::WordSet set = {"low", "high", "free"};
  const qv::Window window = {{"low", 1.0f}, {"high", 0.8f}, {"free", 1.5f}, {"low", 1.5f}, {"other", 1.0f}};
  // 1.0 x 0.5 + 0.8 x 2.0 + 1.5 x 1.0; the second "low" adds nothing.
  const float expected = (1.0f * 0.5f + 0.8f * 2.0f) + 1.5f * 1.0f;
  // The comparison is exact, so the expected value is added up in window order; another order
  // could round differently.
  EXPECT_EQ(qv::window_score(window, set, idf), expected);
  EXPECT_EQ(qv::window_score({}, set, idf), 0.0f);
  EXPECT_EQ(qv::window_score(window, {}, idf), 0.0f);
}

TEST(AskWindows, AssignValues) {
  struct Case {
    const char* name;
    qv::ScoreMatrix matrix;
    float ratio;
    Pairs pairs;
    Indices rows;
    Indices columns;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A score must reach ratio times its rival in the same row or column: 0.9 is below 1.25 x 0.8 =
  // 1.0, so the first case pairs nothing. At ratio 1.0 an equal rival does not block.
  const Case cases[] = {
      {"rivals block", {{0.9f, 0.8f}, {0.1f, 0.7f}}, 1.25f, {}, {0, 1}, {0, 1}},
      {"clear pairs", {{0.9f, 0.1f}, {0.1f, 0.7f}}, 1.25f, {{0, 0}, {1, 1}}, {}, {}},
      {"nothing above 0", {{0.0f, -1.0f}, {-0.5f, 0.0f}}, 1.25f, {}, {0, 1}, {0, 1}},
      {"tie to the lower row", {{0.0f, 0.5f}, {0.0f, 0.5f}}, 1.0f, {{0, 1}}, {1}, {0}},
      {"NaN passed over", {{0.9f, nan}, {nan, 0.7f}}, 1.5f, {{0, 0}, {1, 1}}, {}, {}},
      {"more rows than columns", {{0.2f}, {0.9f}, {0.0f}}, 1.5f, {{1, 0}}, {0, 2}, {}},
      {"no rows", {}, 1.5f, {}, {}, {}},
      {"no columns", {{}, {}}, 1.5f, {}, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    const qv::Assignment a = qv::assign_values(c.matrix, c.ratio);
    EXPECT_EQ(a.pairs, c.pairs) << c.name;
    EXPECT_EQ(a.free_rows, c.rows) << c.name;
    EXPECT_EQ(a.free_columns, c.columns) << c.name;
  }
}

// The whole assignment decides: the greedy pass would block row 0, whose
// rival 10.06 is within 1.5 of 13.11, though only one way adds up best.
TEST(AskWindows, AssignBest) {
  struct Case {
    const char* name;
    qv::ScoreMatrix matrix;
    Pairs pairs;
    Indices rows;
    Indices columns;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the first case the diagonal adds up to 23.57 against 16.71 the other way. With a single
  // row, 1.0 fails against 1.5 x 0.8 = 1.2 but passes against 1.5 x 0.6 = 0.9.
  const Case cases[] = {
      {"best together", {{13.11f, 10.06f}, {6.65f, 10.46f}}, {{0, 0}, {1, 1}}, {}, {}},
      {"a tie places nothing of it", {{5.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}}, {{0, 0}}, {1, 2}, {1, 2}},
      {"a close second blocks", {{1.0f, 0.8f}}, {}, {0}, {0, 1}},
      {"a far second does not", {{1.0f, 0.6f}}, {{0, 0}}, {}, {1}},
      {"NaN and below 0 pair nothing", {{nan, -1.0f}, {0.0f, 0.7f}}, {{1, 1}}, {0}, {0}},
      {"more rows than columns", {{0.2f}, {0.9f}, {0.0f}}, {{1, 0}}, {0, 2}, {}},
      {"no rows", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const qv::Assignment a = qv::assign_best(c.matrix, 1.5f);
    EXPECT_EQ(a.pairs, c.pairs) << c.name;
    EXPECT_EQ(a.free_rows, c.rows) << c.name;
    EXPECT_EQ(a.free_columns, c.columns) << c.name;
  }
}

TEST(AskWindows, WordSetsAndInputMap) {
  const qv::WordSet set = qv::word_set_from_list({"a", "b", "a"});
  EXPECT_EQ(set.size(), 2u);
  // Repeats in the list count each time, so "a" twice gives 2, although the set holds it once.
  EXPECT_EQ(qv::count_shared_words(std::vector<std::string>{"a", "a", "c"}, set), 2u);
  EXPECT_EQ(qv::count_shared_words(std::vector<std::string>{"a"}, qv::WordSet{}), 0u);

  qv::InputMap map;
  EXPECT_FALSE(qv::input_map_insert(map, "Q", qv::InputValue::real(1.0)));
  const auto replaced = qv::input_map_insert(map, "Q", qv::InputValue::real(2.0));
  // Stops the test here if nothing was replaced, since the next line dereferences the optional.
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, qv::InputValue::real(1.0));
  EXPECT_EQ(map.at("Q"), qv::InputValue::real(2.0));
  EXPECT_EQ(qv::input_map_remove(map, "Q"), qv::InputValue::real(2.0));
  EXPECT_FALSE(qv::input_map_remove(map, "Q"));
}

}  // namespace
