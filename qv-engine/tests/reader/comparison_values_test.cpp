#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/question/model_words.hpp"
#include "qv/reader/comparison_values.hpp"

// The values a note states as a limit its result is checked against, told
// by the model's phrases before, right before and after them.
namespace {

using Texts = std::vector<std::string>;

qv::ModelWords check_words() {
  qv::ModelWords words;
  words.comparison_before = {"compare with", "limit is", "designer"};
  words.comparison_bounds = {"at least", "must not exceed"};
  words.comparison_after = {"limit", "required"};
  words.comparison_names = {"liquid"};
  return words;
}

Texts compared_in(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  qv::mark_unit_tokens(tokens);
  const std::vector<bool> labels(tokens.size(), false);
  Texts out;
  for (std::size_t k : qv::comparison_numbers(tokens, check_words(), labels)) out.push_back(tokens[k].text);
  return out;
}

TEST(AskComparisonValues, LimitsAndTargetsAreTold) {
  const struct {
    const char* text;
    Texts compared;
  } cases[] = {
      {"Q = 2 m3/s. What depth? I need it to compare with the 1.8 m bank.", {"1.8"}},
      {"Settlement of the 4 m layer? Compare with the 75 mm limit.", {"75"}},
      {"FS? It must be at least 1.5, and the designer took 1.4.", {"1.5", "1.4"}},
      {"FS with the 1.3 required?", {"1.3"}},
      // Of two values after a phrase, the first is the one it is said of.
      {"The designer has 62 kN/m, the checker 58 kN/m.", {"62"}},
      // A sentence ends what a phrase says; a bound stands right before its value.
      {"Compare with the design. The wall is 4 m high.", {}},
      {"Overtopped at least once in 30 years?", {}},
      // A name holds the word; a heading is no limit said after a value.
      {"A liquid limit of 45. Plasticity index?", {}},
      {"Cd: 0.93\nRequired: Q", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(compared_in(c.text), c.compared) << c.text;
}

}  // namespace
