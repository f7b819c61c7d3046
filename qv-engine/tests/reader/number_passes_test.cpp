#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/numbers/free_inputs.hpp"
#include "reader/numbers/number_assignment.hpp"
#include "reader/numbers/number_scores.hpp"
#include "reader/numbers/number_words.hpp"
#include "reader/numbers/stated_numbers.hpp"
#include "reader/reader_fixture.hpp"

// The passes over the single numbers, each run after those before it, on a
// pipe with a diameter, a length and a bed and a side slope.
namespace {

using question_fixture::input;
using Words = std::vector<std::string>;

const qv::ProcedureSpec& pipe() {
  static const qv::ProcedureSpec p = question_fixture::procedure(
      "pipe", "Pipe", "hydraulics",
      {input("D", "length", "pipe diameter"), input("L", "length", "pipe length"),
       input("S", "number", "bed slope"), input("z", "number", "side slope")});
  return p;
}

const qv::ModelWords& words() {
  static const qv::ModelWords w = qv::read_model_words(question_fixture::json(R"({"reader": {
      "measures": {"long": "length"},
      "sized_nouns": [{"nouns": ["pipe"], "units": ["mm"], "measure": "diameter"}],
      "qualified_quantities": [{"quantity": "slope", "qualifier": "side", "other": "bed"}]}})"));
  return w;
}

// The numbers of the question after the passes given, in order.
struct Numbers {
  std::vector<qv::Token> tokens;
  qv::Question question;
  qv::ReadingState state;
  qv::NumberReading numbers;

  Numbers(const std::string& text, std::initializer_list<qv::NumberPass> passes)
      : tokens(qv::tokenize_question(text)),
        question(qv::question_of(tokens, words())),
        state(question, pipe(), reader_fixture::index(), reader_fixture::model().kinds),
        numbers(state) {
    for (const qv::NumberPass pass : passes) pass(numbers);
  }
};

TEST(AskNumberPasses, CollectedWithTheirUnitsAndWords) {
  const Numbers n("a 300 mm pipe 600 m long, 2-3 m deep, 0.67depth", {qv::collect_stated_numbers});
  ASSERT_EQ(n.numbers.numbers.size(), 5u);
  EXPECT_EQ(n.numbers.numbers[0].unit->unit_text, "mm");
  EXPECT_TRUE(n.numbers.numbers[2].borrowed);  // "2-3 m": the 2 shares the unit of the 3
  EXPECT_FALSE(n.numbers.numbers[3].borrowed);
  EXPECT_TRUE(n.numbers.numbers[4].unsure);  // glued to a word of the model: no sure value
}

TEST(AskNumberPasses, MeasuredNouns) {
  const Numbers n("a 300 mm pipe 600 m long", {qv::collect_stated_numbers, qv::read_measured_nouns});
  EXPECT_EQ(n.numbers.numbers[0].measured, "diameter");
  EXPECT_EQ(n.numbers.numbers[1].measured, "length");
  const Numbers of("24 m of pipe", {qv::collect_stated_numbers, qv::read_of_nouns});
  ASSERT_FALSE(of.numbers.numbers[0].of_nouns.empty());
  EXPECT_EQ(of.numbers.numbers[0].of_nouns.front().word, "pipe");
}

TEST(AskNumberPasses, FitsAndAssignment) {
  const Numbers n("a 300 mm pipe 600 m long, side slope 2 and bed slope 0.001",
                  {qv::collect_stated_numbers, qv::collect_free_inputs, qv::read_qualifier_words,
                   qv::read_measured_nouns, qv::read_of_named, qv::judge_fits, qv::score_windows,
                   qv::assign_numbers});
  const auto& numbers = n.numbers.numbers;
  ASSERT_EQ(numbers.size(), 4u);
  // The diameter only to D, the length only to L; the side slope not to S, the bed slope not to z.
  EXPECT_EQ(numbers[0].fits, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(numbers[1].fits, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(numbers[2].fits, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(numbers[3].fits, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(n.numbers.assignment.pairs.size(), 4u);
  EXPECT_TRUE(n.numbers.assignment.free_rows.empty());
}

}  // namespace
