/*
 * Compiles documented questions into templates and matches new wordings against them, comparing
 * the values read as JSON text. A question is tokenized and trimmed before it reaches the matcher,
 * and a template accepts it only if the fixed parts, units and number kinds fit. The remaining
 * tests cover the pieces underneath: finding a unit after a number, parsing list text, deciding
 * whether two values agree and writing an input value as JSON.
 */
#include "qv/question/matching.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "question_fixture.hpp"
#include "qv/question/search_words.hpp"

namespace {

using question_fixture::json;

// The trimmer returns a half-open pair of token positions, and the tokens between them are copied
// out. The matcher therefore sees the question without its trimmed ends, so a final full stop,
// question mark or nothing at all makes no difference in the cases below.
std::vector<qv::Token> trimmed(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  const auto [start, end] = qv::trim_question(tokens);
  return std::vector<qv::Token>(tokens.begin() + static_cast<long>(start), tokens.begin() + static_cast<long>(end));
}

// Calling value() throws when no template can be made, so a bad form ends the test instead of
// passing for a question that does not match.
qv::FormTemplate made(const char* form_json) {
  return qv::form_template(qv::Model(), json(form_json)).value();
}

// The values read, as JSON text; "none" when the question does not match.
std::string read(const qv::FormTemplate& form, const std::string& question) {
  // Keeps two outcomes apart: "none" means no match, while "[]" is a match on a form that has no
  // inputs.
  const auto values = qv::match_documented_question(form, trimmed(question));
  return values ? qv::json_write(qv::input_list_to_json(*values)) : "none";
}

TEST(QuestionsMatching, SlotForms) {
  // Units must be those of the form, letter case included, so "L/s" and "M" are refused; a capital
  // in an ordinary word such as "Discharge" is accepted.
  const auto energy = made(R"({"q": "Specific energy and alternate depth with discharge = 6 m^3/s, width = 2 m and depth = 0.4 m.",
      "outcome": "SOLVED", "key": "alternate_depth_rectangular", "inputs": {"Q": 6.0, "b": 2.0, "y": 0.4}})");
  // The input is a whole number, so the slot takes 25 but neither 25.5 nor 1e16.
  const auto life = made(R"({"q": "Design life = 50 years.", "outcome": "SOLVED", "key": "k", "inputs": {"L": 50}})");
  // The template keeps the conversion behind the documented value: 2000 gives 0.0231481..., a
  // factor of 1 / 86400, so 1500 reads as 0.0173611....
  const auto rate = made(R"({"q": "Pumping rate = 2000 m^3/d.", "outcome": "SOLVED", "key": "k",
      "inputs": {"Qp": 0.023148148148148147}})");
  const auto share = made(R"({"q": "Share = 50 %.", "outcome": "SOLVED", "key": "k", "inputs": {"U": 0.5}})");
  // This form and the next two ask the same question but store the list differently: as bare text,
  // as bracketed text and as a JSON array. The values read come back in the shape their form uses,
  // even when the question writes the list in parentheses.
  const auto flat = made(R"({"q": "Flows = [30, 42, 51, 47].", "outcome": "SOLVED", "key": "k",
      "inputs": {"x": "30, 42, 51, 47"}})");
  const auto bracketed = made(R"({"q": "Flows = [30, 42, 51, 47].", "outcome": "SOLVED", "key": "k",
      "inputs": {"x": "[30, 42, 51, 47]"}})");
  const auto whole = made(R"({"q": "Flows = [30, 42, 51, 47].", "outcome": "SOLVED", "key": "k",
      "inputs": {"x": [30, 42, 51, 47]}})");
  // The input 51 is the third element of the documented list, so only that place may vary. With 60
  // there the result is 60; changing the first element to 31 or dropping the fourth prevents a
  // match.
  const auto element = made(R"({"q": "Flows = [30, 42, 51, 47] and n = 3.", "outcome": "SOLVED", "key": "k",
      "inputs": {"f": 51}})");
  const auto failure = made(R"({"q": "Please find the flow of colour 3.", "outcome": "UNRECOGNIZED_FORMAT"})");
  const struct {
    const qv::FormTemplate& form;
    const char* question;
    const char* values;
  } cases[] = {
      {energy, "Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?",
       R"([["Q",8.0],["b",2.5],["y",0.5]])"},
      {energy, "Specific energy and alternate depth with Discharge = 8 m^3/s, width = 2.5 m and depth = 0.5 m?",
       R"([["Q",8.0],["b",2.5],["y",0.5]])"},
      {energy, "Specific energy and alternate depth with discharge = 8 L/s, width = 2.5 m and depth = 0.5 m?", "none"},
      {energy, "Specific energy and alternate depth with discharge = 8 m^3/s, width = 2.5 M and depth = 0.5 m?",
       "none"},
      {life, "Design life = 25 years", R"([["L",25]])"},
      {life, "Design life = 25.5 years", "none"},
      {life, "Design life = 1e16 years", "none"},
      {rate, "Pumping rate = 1500 m^3/d.", R"([["Qp",0.017361111111111112]])"},
      {rate, "Pumping rate = 1500 M^3/d.", "none"},
      {share, "Share = 90 %", R"([["U",0.9]])"},
      {flat, "Flows = [30, 42, 51, 47]", R"([["x","30, 42, 51, 47"]])"},
      {flat, "Flows = (30, 42)", R"([["x","30, 42"]])"},
      {flat, "Flows = [[30, 42], [51]]", "none"},
      {bracketed, "Flows = [30, 42, 51]", R"([["x","[30, 42, 51]"]])"},
      {whole, "Flows = [1, 2.5]", R"([["x",[1,2.5]]])"},
      {element, "Flows = [30, 42, 60, 47] and n = 3", R"([["f",60]])"},
      {element, "Flows = [31, 42, 60, 47] and n = 3", "none"},
      {element, "Flows = [30, 42, 60] and n = 3", "none"},
      {failure, "Please find the flow of colour 3.", "[]"},
      {failure, "flow of colour 4", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.form, c.question), c.values) << c.question;
}

TEST(QuestionsMatching, UnitAfterNumber) {
  // The position is that of the number's token, and the count is how many tokens after it form the
  // unit. "m^3/s" counts five: m, ^, 3, / and s. A blank inside ends the unit early, so "5 m/ s"
  // gives just "m".
  const struct {
    const char* text;
    std::size_t position;
    const char* unit;
    std::size_t count;
  } cases[] = {
      {"6 m^3/s, width", 0, "m^3/s", 5}, {"18 kN/m^3 and", 0, "kN/m^3", 5}, {"5 m and", 0, "m", 1},
      {"12.5 min and", 0, "min", 1},     {"5 m/ s", 0, "m", 1},            {"3 / s", 0, "", 0},
      {"20 %", 0, "%", 1},               {"4 5 m", 0, "", 0},              {"2 [m]", 0, "", 0},
  };
  for (const auto& c : cases) {
    const auto tokens = qv::tokenize_question(c.text);
    const auto unit = qv::unit_after_number(tokens, c.position);
    EXPECT_EQ(unit ? unit->unit_text : "", c.unit) << c.text;
    EXPECT_EQ(unit ? unit->count : 0u, c.count) << c.text;
  }
}

TEST(QuestionsMatching, ReadListLiteral) {
  // Integers stay integers in ordinary list text, but looser spellings such as "+1", "2." or a
  // trailing comma turn the elements into reals. Lists may nest three deep; a fourth level is
  // refused.
  const struct {
    const char* text;
    const char* list;
  } cases[] = {
      {"[1, 2.5]", "[1,2.5]"},
      {" (1, 2) ", "[1,2]"},
      {"[+1, .5, 2.]", "[1.0,0.5,2.0]"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[1, [2, [3]]]", "[1,[2,[3]]]"},
      {"[1, [2, [3, [4]]]]", "none"},
      {"[1,,2]", "none"},
      {"[1 2]", "none"},
      {R"(["a", "b"])", "none"},
      {"5", "none"},
      {"[]", "[]"},
  };
  for (const auto& c : cases) {
    const auto list = qv::read_list_literal(c.text);
    EXPECT_EQ(list ? qv::json_write(*list) : "none", c.list) << c.text;
  }
  // Builds 2001 numbers, 0 to 2000, which is one too many. Cutting at the last comma leaves 2000,
  // and that list is accepted, so the two checks sit on either side of the limit.
  std::string many = "[0";
  for (int i = 1; i < 2001; ++i) many += ", " + std::to_string(i);
  EXPECT_FALSE(qv::read_list_literal(many + "]"));
  EXPECT_TRUE(qv::read_list_literal(many.substr(0, many.rfind(',')) + "]"));
}

TEST(QuestionsMatching, Agreement) {
  // Numbers agree within a small tolerance, also inside text: 7.0 and 7.000001 agree, 7.0 and 7.1
  // do not. List text agrees with a JSON list, yet the number 5 does not agree with the text "5".
  const struct {
    const char* a;
    const char* b;
    bool formula, agree;
  } agree_cases[] = {
      {"7.0", "7.000001", false, true},
      {"7.0", "7.1", false, false},
      {R"("1, 2, 3")", R"("[1, 2, 3.0000000001]")", false, true},
      {R"("abc")", R"("ABC")", false, false},
      {R"("2 m")", R"("2.0000000001 m")", false, true},
      {"5", R"("5")", false, false},
      {R"("1, 2")", "[1, 2]", false, true},
      {"[1, 2]", "[1, 2, 3]", false, false},
      {"true", "true", false, true},
      {R"({"si": 2.0})", R"({"si": 2.0000001})", true, true},
      {R"({"si": 2.0})", "2.0", true, false},
      {"null", "null", false, true},
  };
  for (const auto& c : agree_cases) {
    EXPECT_EQ(qv::values_agree(json(c.a), json(c.b), c.formula), c.agree) << c.a << " ~ " << c.b;
  }
  EXPECT_TRUE(qv::json_numbers_equal(json("[1, 2]"), json("[1, 2.0000000000001]")));
  EXPECT_FALSE(qv::json_numbers_equal(json("[1, 2]"), json("[1, 2, 3]")));
  EXPECT_FALSE(qv::json_numbers_equal(json("1"), json("[1]")));
  // 1e999 is too large for a double, and such a number is equal to nothing, not even to the same
  // literal.
  EXPECT_FALSE(qv::json_numbers_equal(json("1e999"), json("1e999")));
}

TEST(QuestionsMatching, InputValueToJson) {
  // A real keeps its ".0", which tells it apart from an integer in the text. Enough digits are
  // written to restore the same double, and infinity becomes null because JSON has no notation for
  // it.
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::real(8.0))), "8.0");
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::real(0.1 + 0.2))), "0.30000000000000004");
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::real(1.0 / 0.0))), "null");
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::integer(-25))), "-25");
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::text("2 m"))), "\"2 m\"");
  EXPECT_EQ(qv::json_write(qv::input_value_to_json(qv::InputValue::json(json("[1,true]")))), "[1,true]");
}

}  // namespace
