#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/question/written_numbers.hpp"
#include "qv/reader/customary_units.hpp"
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

// Exact: no double stands between the digits written and those read.
TEST(AskCustomaryUnits, DecimalProduct) {
  const struct {
    const char* a;
    const char* b;
    const char* product;
  } cases[] = {
      {"150", "4.4482216152605", "667.233242289075"},
      {"0.1", "3", "0.3"},
      {"-2.5", "4", "-10"},
      {"0.004", "0.25", "0.001"},
      {"1200", "3785.411784", "4542494.1408"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::decimal_product(c.a, c.b), c.product) << c.a << " x " << c.b;
  for (const char* bad : {"1e3", "1,5", "", ".", "2."}) EXPECT_EQ(qv::decimal_product(bad, "2"), std::nullopt) << bad;
}

// The question's words after the rewrite, blank-separated where the
// question parts them, and the notes it gives.
TEST(AskCustomaryUnits, RewrittenExactlyOrLeftAsWritten) {
  static const qv::ModelWords words = qv::read_model_words(question_fixture::json(R"({"reader": {
      "ambiguous_units": [{"name": "in", "before": ["pipe", "and"]}],
      "label_nouns": ["sample"],
      "customary_units": {"rows": [
        {"words": ["psf"], "factor": "4.4482216152605", "unit": "N/ft^2"},
        {"words": ["lb", "lbs"], "factor": "4.4482216152605", "unit": "N", "over_only": true},
        {"words": ["in", "inch", "\""], "factor": "2.54", "unit": "cm"},
        {"words": ["'"], "factor": "1", "unit": "ft"}],
        "system_words": ["ft"], "angle_words": ["deflection"]}}})"));
  const auto rewrite = [](const std::string& text) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::join_written_numbers(tokens);
    const std::vector<std::string> notes = qv::read_customary_units(tokens, words);
    std::string out;
    for (const qv::Token& t : tokens) out += (out.empty() || !t.after_space ? "" : " ") + t.text;
    return std::pair{out, notes};
  };
  const struct {
    const char* question;
    const char* read;
    Words notes;
  } cases[] = {
      {"c = 150 psf", "c = 667.233242289075 N/ft^2", {"150 psf read as 667.233242289075 N/ft^2"}},
      // A list or range with the unit written once: every number in it.
      {"c of 100, 150 and 200 psf", "c of 444.82216152605, 667.233242289075 and 889.6443230521 N/ft^2",
       {"100, 150 and 200 psf read as 444.82216152605, 667.233242289075, 889.6443230521 N/ft^2"}},
      {"Sample 4, 120 psf", "Sample 4, 533.78659383126 N/ft^2", {"120 psf read as 533.78659383126 N/ft^2"}},
      {"s 0.3 psf 110 ft", "s 0.3 psf 110 ft", {}},  // a symbol with its value after it
      {"unit weight 120 lb/ft^3", "unit weight 533.78659383126 N/ft^3",
       {"120 lb/ft^3 read as 533.78659383126 N/ft^3"}},
      {"a load of 120 lb", "a load of 120 lb", {}},  // a mass or a force: unsure
      // The unit with what is glued after it: inches an hour, but no inches a pound.
      {"0.4 in/h and 1/2 in/lb", "1.016 cm/h and 1/2 in/lb", {"0.4 in/h read as 1.016 cm/h"}},
      {"a 5-8 inch layer", "a 12.7-20.32 cm layer", {"5-8 inch read as 12.7, 20.32 cm"}},
      {"a 1-1/2 inch hole", "a 3.81 cm hole", {"1-1/2 inch read as 3.81 cm"}},
      {"1 1/2 in.", "3.81 cm.", {"1 1/2 in read as 3.81 cm"}},
      {"a 1/3 inch hole", "a 1/3 inch hole", {}},  // no exact decimal
      {"a 12 in pipe and 7.5 in, and 6 in and", "a 30.48 cm pipe and 19.05 cm, and 15.24 cm and",
       {"12 in read as 30.48 cm", "7.5 in read as 19.05 cm", "6 in read as 15.24 cm"}},
      // "in" as a preposition stays one.
      {"a slope of 1 in 250", "a slope of 1 in 250", {}},
      {"3 in the tank", "3 in the tank", {}},
      {"a 10\" pipe, 300 ft long", "a 25.4 cm pipe, 300 ft long", {"10\" read as 25.4 cm"}},
      // A feet mark where feet are written elsewhere; a thousands mark, minutes and feet-and-inches are not one.
      {"r = 40', h = 52.3', L = 300 ft", "r = 40 ft, h = 52.3 ft, L = 300 ft",
       {"40' read as 40 ft", "52.3' read as 52.3 ft"}},
      {"r = 40', h = 52.3'", "r = 40', h = 52.3'", {}},
      {"psf = 2, r = 40'", "psf = 2, r = 40'", {}},  // a symbol, not a unit
      {"a slope of 1 in 4'000, 300 ft long", "a slope of 1 in 4000, 300 ft long", {}},
      {"a bearing of 38°24', 300 ft", "a bearing of 38.4°, 300 ft", {}},
      {"a deflection of 24', 300 ft", "a deflection of 24', 300 ft", {}},
      {"5'6\" tall, 300 ft", "5'6\" tall, 300 ft", {}},
  };
  for (const auto& c : cases) {
    const auto [read, notes] = rewrite(c.question);
    EXPECT_EQ(read, c.read) << c.question;
    EXPECT_EQ(notes, c.notes) << c.question;
  }
}

}  // namespace
