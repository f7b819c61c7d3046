#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/customary_units.hpp"
#include "qv/reader/hedges.hpp"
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

// A hedge marks a value and goes: the words around the value are read as
// if it were not there.
TEST(AskHedges, DroppedBesideTheirValue) {
  static const qv::ModelWords words = qv::read_model_words(question_fixture::json(R"({"reader": {
      "hedges": ["about", "approx", "say", "~"], "trailing_hedges": ["or so"]}})"));
  const auto read = [](const std::string& text) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::drop_hedges(tokens, words, true);
    std::string out;
    for (const qv::Token& t : tokens) out += (out.empty() || !t.after_space ? "" : " ") + t.text;
    return out;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"3.6 m and about 1.15 m respectively", "3.6 m and 1.15 m respectively"},
      {"a tank 8 m or so diameter", "a tank 8 m diameter"},
      {"20 mm or so thick", "20 mm thick"},
      {"S = say 0.0005, approx. 12 m, and ~0 m3/s", "S = 0.0005, 12 m, and 0 m3/s"},
      {"g2 = \u2212about 1.5 %", "g2 = -1.5 %"},
      // "~" set alike on both sides of a symbol says "is about"; a hedge with no number after it stays.
      {"n ~ 0.013 and n~0.013", "n ~ 0.013 and n~0.013"},
      {"about the pipe, or so they say", "about the pipe, or so they say"},
      // One glued inside a number leaves it one number of no sure value.
      {"a depth of 0\u00B7about 85 m", "a depth of 0*about 85 m"},
  };
  for (const auto& [text, read_as] : cases) EXPECT_EQ(read(text), read_as) << text;
  std::vector<qv::Token> tokens = qv::tokenize_question("g2 = -about 1.5 %");
  qv::drop_hedges(tokens, words, true);
  EXPECT_EQ(tokens[2].number, -1.5);
  tokens = qv::tokenize_question("0\u00B7about 85 m");
  qv::drop_hedges(tokens, words, true);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_TRUE(std::isnan(tokens[0].number));
}

// Each number of the question with the unit read after it, once the
// customary units are marked: the table converts them, so the number stays
// as written; a word that is no unit where it stands is not read as one.
TEST(AskCustomaryUnits, ReadWhereTheWordsAllow) {
  static const qv::ModelWords words = qv::read_model_words(question_fixture::json(R"({"reader": {
      "ambiguous_units": [{"name": "in", "before": ["pipe", "and"]}],
      "label_nouns": ["sample"],
      "customary_units": {"rows": [
        {"words": ["psf", "in", "inch"]},
        {"words": ["lb", "lbs"], "unit": "lbf", "over_only": true},
        {"words": ["\""], "unit": "in"},
        {"words": ["'"], "unit": "ft"}],
        "system_words": ["ft"], "angle_words": ["deflection"]}}})"));
  const auto values = [](const std::string& text) {
    std::vector<qv::Token> tokens = qv::tokenize_question(text);
    qv::join_written_numbers(tokens);
    qv::mark_customary_units(tokens, words);
    Words out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != qv::TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
      const std::optional<qv::UnitReading> unit = qv::stated_unit(tokens, i);
      out.push_back(tokens[i].text + (unit ? " " + unit->unit_text : ""));
    }
    return out;
  };
  const struct {
    const char* question;
    Words values;
  } cases[] = {
      {"c = 150 psf", {"150 psf"}},
      {"c of 100, 150 and 200 psf", {"100", "150", "200 psf"}},
      {"Sample 4, 120 psf", {"4", "120 psf"}},
      {"s 0.3 psf 110 ft", {"0.3", "110 ft"}},  // a symbol with its value after it
      // A pound over an area or a volume is a force; alone it may be a mass.
      {"unit weight 120 lb/ft^3", {"120 lbf/ft^3"}},
      {"unit weight 115 lbs per cubic ft", {"115 lbf/ft^3"}},
      {"a load of 120 lb", {"120"}},
      // The unit with what is glued after it: inches an hour, but no inches a pound.
      {"0.4 in/h and 1/2 in/lb", {"0.4 in/h", "1/2"}},
      {"a 5-8 inch layer", {"5", "8 in"}},
      {"an 18-inch trunk", {"18 in"}},
      {"a 1-1/2 inch hole", {"1.5 in"}},
      {"1 1/2 in.", {"1.5 in"}},
      {"a 1/3 inch hole", {"1/3 in"}},  // no exact decimal: a number of no sure value
      {"a 12 in pipe and 7.5 in, and 6 in and", {"12 in", "7.5 in", "6 in"}},
      // "in" as a preposition stays one.
      {"a slope of 1 in 250", {"1", "250"}},
      {"3 in the tank", {"3"}},
      {"a 2-in drain", {"2"}},
      {"a 10\" pipe, 300 ft long", {"10 in", "300 ft"}},
      // A feet mark where feet are written elsewhere; a thousands mark, minutes and feet-and-inches are not one.
      {"r = 40', h = 52.3', L = 300 ft", {"40 ft", "52.3 ft", "300 ft"}},
      {"r = 40', h = 52.3'", {"40'", "52.3'"}},
      {"psf = 2, r = 40'", {"2", "40'"}},  // a symbol, not a unit
      {"a slope of 1 in 4'000, 300 ft long", {"1", "4000", "300 ft"}},
      {"a bearing of 38°24', 300 ft", {"38.4 \u00B0", "300 ft"}},
      {"a deflection of 24', 300 ft", {"24'", "300 ft"}},
      {"5'6\" tall, 300 ft", {"5'6", "300 ft"}},
  };
  for (const auto& c : cases) EXPECT_EQ(values(c.question), c.values) << c.question;
}

}  // namespace
