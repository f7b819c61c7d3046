/*
 * Checks the two forms in which solver results reach a reader: the Python-style text of given
 * values, and the compact JSON of a Solution. The model and capability are built by hand, so these
 * tests neither load a pack nor call solve. native_outputs_to_values pairs raw outputs with units,
 * finish_solution judges the residual and fills a Solution, and solution_to_json writes it.
 * Expected answers are mostly whole strings, so member order, left-out members and number forms
 * all count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/base/json.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/value_text.hpp"

namespace {

using qv::InputValue;
using qv::Json;

// Takes the value without looking for an error, so the text passed in must be valid JSON.
Json parse(std::string_view text) { return qv::json_read(text).value(); }

// Holds just the two kinds that have a unit. The capability's "number" kind and its empty kind are
// absent from this map, and outputs of those kinds come out with the unit "".
qv::Model fixture_model() {
  qv::Model model;
  model.kinds["flow_rate"] = qv::QuantityKind{"flow_rate", "m^3/s", {}, false};
  model.kinds["length"] = qv::QuantityKind{"length", "m", {}, false};
  return model;
}

qv::InputSpec input(const char* symbol, const char* kind, const char* meaning) {
  qv::InputSpec spec;
  spec.symbol = symbol;
  spec.kind = kind;
  spec.meaning = meaning;
  return spec;
}

qv::OutputSpec output(const char* symbol, const char* kind, const char* meaning) {
  qv::OutputSpec spec;
  spec.symbol = symbol;
  spec.kind = kind;
  spec.meaning = meaning;
  return spec;
}

// Covers a quantity, a plain number and a text among its outputs. Tests change `primary` to choose
// which of them is the answer.
qv::ProcedureSpec fixture_capability() {
  qv::ProcedureSpec p;
  p.key = "weir";
  p.name = "Weir discharge";
  p.method = "Q = C b H^1.5";
  p.primary = "Q";
  p.assumptions = {"free flow"};
  p.inputs = {input("b", "length", "crest width"), input("H", "length", "head"), input("shape", "", "shape")};
  p.outputs = {output("Q", "flow_rate", "discharge"), output("n", "number", "ratio"), output("label", "", "label")};
  return p;
}

TEST(SolverValueText, JsonInPythonForm) {
  struct Case {
    const char* json;
    const char* text;
  };
  // An integer past the signed 64-bit range comes out as a double, and 1e400, past the range of a
  // double, comes out as nan, not inf. An exponent makes a number real, so 1e2 gives 100.0. A text
  // holding just a single quote is wrapped in double quotes; one holding both sorts gets single
  // quotes with the inner one escaped.
  const Case cases[] = {
      {"null", "None"},
      {"true", "True"},
      {"false", "False"},
      {"-0", "0"},
      {"42", "42"},
      {"18446744073709551615", "1.8446744073709552e+19"},
      {"1e400", "nan"},
      {"1.50", "1.5"},
      {"1e2", "100.0"},
      {"1e16", "1e+16"},
      {R"({"a": [1, true, null]})", "{'a': [1, True, None]}"},
      {R"("it's")", R"("it's")"},
      {R"("a\"b'c")", R"('a"b\'c')"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[[1, 2.5], \"x\"]", "[[1, 2.5], 'x']"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::json_to_py_text(parse(c.json)), c.text) << c.json;
}

TEST(SolverValueText, InputValuesInPythonForm) {
  // The plain form leaves a text bare, the value form quotes it. For numbers both forms have no
  // quotes.
  EXPECT_EQ(qv::input_plain_text(InputValue::text("a b")), "a b");
  EXPECT_EQ(qv::input_value_text(InputValue::text("a b")), "'a b'");
  EXPECT_EQ(qv::input_list_echo_text({InputValue::text("A"), InputValue::integer(2)}), "['A', 2]");
  EXPECT_EQ(qv::input_list_echo_text({}), "[]");
  EXPECT_EQ(qv::input_value_text(InputValue::real(1e16)), "1e+16");
  EXPECT_EQ(qv::input_value_text(InputValue::real(NAN)), "nan");
  EXPECT_EQ(qv::input_value_text(InputValue::real(2.0)), "2.0");
  EXPECT_EQ(qv::input_value_text(InputValue::integer(-7)), "-7");
  EXPECT_EQ(qv::input_plain_text(InputValue::integer(1)), "1");
  EXPECT_EQ(qv::input_plain_text(InputValue::json(Json(false))), "False");
}

TEST(SolverValueText, EchoesQuoteAtMost200Characters) {
  const std::string a200(200, 'a');
  std::string e250;
  // Each of these characters takes two bytes in UTF-8, so 200 characters are the first 400 bytes.
  // A limit counted in bytes would keep half as many.
  for (int i = 0; i < 250; ++i) e250 += "\u00e9";
  const std::string e200 = e250.substr(0, 400);
  EXPECT_EQ(qv::echo_text(a200), a200);
  EXPECT_EQ(qv::echo_text(a200 + "b"), a200 + "\u2026");
  EXPECT_EQ(qv::echo_text(e250), e200 + "\u2026");
  EXPECT_EQ(qv::echo_text(""), "");
  // For a bare text the limit counts what stands between the quotes, so the closing quote still
  // follows the ellipsis.
  EXPECT_EQ(qv::input_echo_text(InputValue::text(a200 + "bc")), "'" + a200 + "\u2026'");
  EXPECT_EQ(qv::input_echo_text(InputValue::text("it's")), R"("it's")");
  EXPECT_EQ(qv::input_echo_text(InputValue::integer(-7)), "-7");

  // A long list, or a long text inside one, is written only as far as its
  // echo reaches.
  std::string list = "[";
  std::string list_text = "[";
  // The request text has no space after a comma while the expected text has one, as Python writes
  // lists.
  for (int i = 0; i < 100000; ++i) {
    list += (i > 0 ? "," : "") + std::to_string(i);
    list_text += (i > 0 ? ", " : "") + std::to_string(i);
  }
  const InputValue long_list = InputValue::json(parse(list + "]"));
  EXPECT_EQ(qv::input_echo_text(long_list), list_text.substr(0, 200) + "\u2026");
  const InputValue long_member = InputValue::json(parse(R"({"k": [")" + std::string(100000, 'x') + R"("]})"));
  // Inside a list or object the limit counts the written form, punctuation included: {'k': ['
  // takes 8 characters, which leaves 192 of the x's. Nothing is closed after the ellipsis.
  EXPECT_EQ(qv::input_echo_text(long_member), "{'k': ['" + std::string(192, 'x') + "\u2026");
  EXPECT_EQ(qv::input_echo_text(InputValue::json(parse(R"([1, [2, "x"]])"))), "[1, [2, 'x']]");
  // The same count for a list of inputs: [' takes 2 characters and 198 remain.
  EXPECT_EQ(qv::input_list_echo_text({InputValue::text(std::string(300, 'z')), InputValue::integer(2)}),
            "['" + std::string(198, 'z') + "\u2026");
}

TEST(SolverSolution, ErrorFormsWriteOnlyTheirMembers) {
  // An empty value and unit are still written as null, while unset members such as solved_for and
  // si are left out.
  qv::Solution needs = qv::error_solution(qv::OUTCOME_NEEDS_INPUT, "weir needs H (head). Example: x.");
  EXPECT_EQ(qv::solution_to_json(needs),
            R"({"outcome":"NEEDS_INPUT","message":"weir needs H (head). Example: x.","value":null,"unit":null})");

  EXPECT_EQ(qv::solution_to_json(qv::internal_error_solution()),
            R"({"outcome":"INTERNAL_ERROR","message":"Internal error: this is a defect in the engine, not a )"
            R"(property of your question. Please report it with the question.","value":null,"unit":null})");

  qv::ProcedureSpec capability = fixture_capability();
  // The capability's name goes in front of the reason and a full stop after it. The SI values read
  // so far are kept in the order given.
  qv::Solution invalid = qv::invalid_input_solution(capability, {{"b", 2.0}, {"H", 0.25}}, "the head must be positive");
  EXPECT_EQ(qv::solution_to_json(invalid),
            R"({"outcome":"INVALID_INPUT","message":"Weir discharge: the head must be positive.","value":null,)"
            R"("unit":null,"solved_for":"Q","si":[["b",2.0],["H",0.25]]})");
  EXPECT_EQ(qv::solution_to_json(qv::invalid_input_solution(capability, {}, "x")),
            R"({"outcome":"INVALID_INPUT","message":"Weir discharge: x.","value":null,"unit":null,"solved_for":"Q"})");

  // The underscore of the kind's name becomes a space in the message, and its unit supplies the
  // example.
  qv::QuantityKind flow{"flow_rate", "m^3/s", {}, false};
  EXPECT_EQ(qv::unreadable_quantity_solution("Q", InputValue::text("six"), flow).message,
            "cannot read Q='six': give a number and a unit of flow rate (e.g. '3 m^3/s').");
  EXPECT_EQ(qv::unreadable_quantity_solution("Q", InputValue::json(parse("[1]")), flow).message,
            "cannot read Q=[1]: give a number and a unit of flow rate (e.g. '3 m^3/s').");
}

TEST(SolverSolution, FinishedSolutions) {
  qv::Model model = fixture_model();
  qv::ProcedureSpec capability = fixture_capability();
  qv::SiList si = {{"b", 2.0}, {"H", 0.5}};
  qv::SymbolEnv si_map = {{"b", 2.0}, {"H", 0.5}};
  // Q comes twice and z is not declared. Neither is dropped: both Q entries stay in the values,
  // and z is listed with an empty unit.
  auto values = [&] {
    return qv::native_outputs_to_values(
        {{"Q", Json::number("1.25")}, {"n", Json::number("3")}, {"Q", Json::number("9.0")}, {"z", Json("x")}},
        capability, model);
  };
  auto finish = [&](double residual) {
    return qv::finish_solution(capability, values(), residual, si, {"b", "H"}, si_map, {{"shape", "sharp"}}, model);
  };

  // The limit itself still passes; the loop below takes the next step above it.
  qv::Solution solved = finish(1e-9);
  EXPECT_EQ(solved.outcome, "SOLVED");
  EXPECT_EQ(solved.value, 1.25);  // the first entry of the primary symbol decides
  // The two quantities come first, then the text input, whose value is NaN because it has no
  // number.
  ASSERT_EQ(solved.texts.size(), 3u);
  EXPECT_EQ(solved.texts[0].symbol, "b");
  EXPECT_EQ(solved.texts[0].unit, "m");
  EXPECT_EQ(solved.texts[0].value, 2.0);
  EXPECT_EQ(solved.texts[2].text, "sharp");
  EXPECT_TRUE(std::isnan(solved.texts[2].value));
  EXPECT_EQ(qv::solution_to_json(solved),
            R"({"outcome":"SOLVED","message":"","value":1.25,"unit":"m^3/s","solved_for":"Q",)"
            R"("si":[["b",2.0],["H",0.5]],"values":[["Q",1.25,"m^3/s"],["n",3,""],["Q",9.0,"m^3/s"],["z","x",""]],)"
            R"("target":"Q","phrase":"discharge","assumptions":["free flow"],"name":"Weir discharge",)"
            R"("equation":"Q = C b H^1.5"})");

  // NaN must fail too, although it does not compare greater than the limit. A failed check drops
  // the value and the values list but keeps the unit, the SI inputs and the descriptive members.
  for (double residual : {1.0000001e-9, std::nan("")}) {
    qv::Solution failed = finish(residual);
    EXPECT_EQ(qv::solution_to_json(failed),
              R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I )"
              R"(am not showing it.","value":null,"unit":"m^3/s","solved_for":"Q","si":[["b",2.0],["H",0.5]],)"
              R"("target":"Q","phrase":"discharge","assumptions":["free flow"],"name":"Weir discharge",)"
              R"("equation":"Q = C b H^1.5"})");
  }
}

TEST(SolverSolution, PrimaryOutputsThatAreNotFiniteNumbers) {
  qv::Model model = fixture_model();
  qv::ProcedureSpec capability = fixture_capability();
  // The capability is captured by reference, so the primary set by one call stays in place after
  // it.
  auto solve_with = [&](std::string primary, Json value) {
    capability.primary = primary;
    return qv::finish_solution(capability, qv::native_outputs_to_values({{primary, value}}, capability, model), 0.0,
                               {}, {}, {}, {}, model);
  };
  // A text answer counts as solved with a null value; the text itself is found in the values list.
  // The phrase remains "discharge", the meaning of the first declared output.
  qv::Solution text = solve_with("label", Json("wide"));
  EXPECT_EQ(text.outcome, "SOLVED");
  EXPECT_EQ(qv::solution_to_json(text),
            R"({"outcome":"SOLVED","message":"","value":null,"unit":"","solved_for":"label",)"
            R"("values":[["label","wide",""]],"target":"label","phrase":"discharge",)"
            R"("assumptions":["free flow"],"name":"Weir discharge","equation":"Q = C b H^1.5"})");
  qv::Solution ratio = solve_with("n", Json::number("0.5"));
  EXPECT_EQ(ratio.unit, "");  // a "number" kind has the empty unit, written "" not null
  EXPECT_EQ(ratio.value, 0.5);
  EXPECT_FALSE(solve_with("Q", Json::number("1e999")).value);
  EXPECT_FALSE(solve_with("Q", Json()).value);

  // The primary is still Q from the last solve_with call. With no outputs declared the unit is ""
  // and the phrase is left out.
  capability.outputs.clear();
  qv::Solution bare = qv::finish_solution(capability, {}, 0.0, {}, {}, {}, {}, model);
  EXPECT_EQ(qv::solution_to_json(bare),
            R"({"outcome":"SOLVED","message":"","value":null,"unit":"","solved_for":"Q","target":"Q",)"
            R"("assumptions":["free flow"],"name":"Weir discharge","equation":"Q = C b H^1.5"})");
}

// Short texts take a path of their own: every length around its limit, with
// a character to escape or none, must come out as the JSON writer writes it.
TEST(SolverSolution, TextsOfEveryLengthAsTheWriterWritesThem) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (const char* odd : {"", "\"", "\\", "\x01", "\x7f", "\xc3\xa9"}) {
      // Longer texts are probed about every third of their length: length 20 gives positions 0, 6,
      // 12 and 18. Up to length 3 the step is fixed at 1, since length / 3 would be 0 for the
      // shortest ones and the loop would not end.
      for (std::size_t at = 0; at <= length; at += (length > 3 ? length / 3 : 1)) {
        std::string text(length, 'x');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        text.insert(at, odd);
        qv::Solution s = qv::error_solution(text, text);
        s.unit = text;
        s.solved_for = text;
        s.si = {{text, 1.5}};
        s.values = {qv::SolutionValue{text, Json(text), text}};
        s.target = text;
        // The general JSON writer sets the standard, so the expected text follows its escaping
        // rules without restating them here.
        const std::string quoted = qv::json_write(Json(text));
        const std::string want = R"({"outcome":)" + quoted + R"(,"message":)" + quoted + R"(,"value":null,"unit":)" +
                                 quoted + R"(,"solved_for":)" + quoted + R"(,"si":[[)" + quoted + R"(,1.5]],)" +
                                 R"("values":[[)" + quoted + "," + quoted + "," + quoted + R"(]],"target":)" + quoted +
                                 "}";
        EXPECT_EQ(qv::solution_to_json(s), want) << quoted;
      }
    }
  }
}

TEST(SolverSolution, DoublesInJson) {
  qv::Solution s = qv::error_solution("X", "");
  s.value = 1e-6;
  // Infinity and NaN have no JSON form and become null, and negative zero loses its sign. Small
  // numbers differ from the Python form: 1e-5 is written out as 0.00001, and the exponent starts
  // at 1e-6.
  s.si = {{"a", INFINITY}, {"b", 2.0}, {"c", -0.0}, {"d", 1e-5}, {"e", 1e16}, {"f", NAN}};
  EXPECT_EQ(qv::solution_to_json(s), R"({"outcome":"X","message":"","value":1e-6,"unit":null,)"
                                     R"("si":[["a",null],["b",2.0],["c",0.0],["d",0.00001],["e",1e+16],["f",null]]})");
  s.value = NAN;
  // The first 40 characters end just after the null, so the unchanged si list is not compared
  // again.
  EXPECT_EQ(qv::solution_to_json(s).substr(0, 40), R"({"outcome":"X","message":"","value":null)");
}

}  // namespace
