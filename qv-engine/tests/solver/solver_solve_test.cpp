/*
 * Checks qv::solve itself, from the refusal of unknown keys and names, through the reading of
 * given values into SI, to the Solution made from native results or output expressions. The
 * fixture's capabilities divide the work: channel_flow takes quantities with units, typed_echo
 * reports the typed inputs it received, residual_check is driven to either side of the check, and
 * root_terms computes its outputs from expressions. Many cases append a value to a valid set of
 * inputs and rely on the last value given for a name being the one that counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/value_text.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

using qv::InputList;
using qv::InputValue;
using qv::Solution;

InputValue text(std::string s) { return InputValue::text(std::move(s)); }
// Lets a case give values that text cannot express, such as null, true or a list. The JSON must be
// valid, since no error is looked for.
InputValue json(const char* s) { return qv::input_value_from_json(qv::json_read(s).value()); }

Solution solve(const char* key, InputList inputs, std::optional<std::string> target = std::nullopt) {
  return qv::solve(solve_fixture::model(), key, inputs, target);
}

// typed_echo's required inputs, then the given ones.
InputList echo_inputs(InputList extra) {
  // The extra inputs go last, so a case can replace one of these three by giving its name again.
  InputList inputs{{"n", InputValue::integer(2)}, {"method", text("fast")}, {"loads", text("1 2")}};
  for (auto& pair : extra) inputs.push_back(std::move(pair));
  return inputs;
}

// The SI value that solve read for `symbol`, or a message when it refused.
std::string si_of(const Solution& solution, const char* symbol) {
  if (solution.outcome != "SOLVED") return solution.outcome + ": " + solution.message;
  for (const auto& [name, value] : solution.si) {
    // Comparing numbers as text lets a case expect nan, which as a double would not equal itself.
    if (name == symbol) return qv::float_repr(value);
  }
  // Matches no number, so a case whose symbol was never read fails visibly.
  return "absent";
}

TEST(SolverSolve, UnknownCapabilities) {
  // Keys match exactly: case and surrounding spaces count, and the empty key is treated as one
  // more unknown key.
  for (const char* key : {"Channel_flow", "", " channel_flow", "channel_flow "}) {
    Solution s = solve(key, {});
    EXPECT_EQ(s.outcome, "INVALID_INPUT");
    EXPECT_EQ(s.message, "unknown capability '" + std::string(key) + "'");
    EXPECT_EQ(qv::solution_to_json(s),
              R"({"outcome":"INVALID_INPUT","message":"unknown capability ')" + std::string(key) +
                  R"('","value":null,"unit":null})");
  }
}

TEST(SolverSolve, UndeclaredNameBeforeMissingInputs) {
  // The list names the optional c as well, since it tells what may be given and not what is
  // missing.
  const std::string takes =
      ". It takes: b (channel width), y (flow depth), v (mean velocity), c (loss coefficient).";
  // v is missing in these requests, yet the wrong name is reported first. Case and a leading space
  // matter here too, and Q is refused because it is an output.
  for (const char* name : {"B", " b", "Q"}) {
    Solution s = solve("channel_flow", {{"y", text("1 m")}, {name, text("2 m")}});
    EXPECT_EQ(s.outcome, "INVALID_INPUT");
    EXPECT_EQ(s.message, "'" + std::string(name) + "' is not an input of channel_flow" + takes);
  }
}

TEST(SolverSolve, AllMissingInputsInDeclaredOrder) {
  // Given in reverse order; the optional c is never missing.
  Solution s = solve("channel_flow", {{"v", text("1 m/s")}});
  EXPECT_EQ(s.outcome, "NEEDS_INPUT");
  // Symbols are joined by commas and their meanings by semicolons, in the same order. The message
  // has no double quote or backslash, which is why it can be pasted into the JSON below as it is.
  EXPECT_EQ(s.message,
            "channel_flow needs b, y (channel width; flow depth). "
            "Example: solve('channel_flow', b='2 m', y='0.4 m', v='1.5 m/s').");
  EXPECT_EQ(qv::solution_to_json(s), R"({"outcome":"NEEDS_INPUT","message":")" + s.message +
                                         R"(","value":null,"unit":null})");
  EXPECT_EQ(solve("residual_check", {}).message,
            "residual_check needs r (residual). Example: solve('residual_check', r=0).");
}

TEST(SolverSolve, PlainNumbers) {
  struct Case {
    InputValue value;
    const char* si;
  };
  // A fraction is divided out: -1/-8 gives 0.125. "inf" and "nan" are refused as words, but
  // "inf/1" passes as a fraction. Spaces inside a number are ignored, JSON true and false count as
  // 1 and 0, and a JSON number too large for a double is read as nan, not refused.
  const Case cases[] = {
      {text("1/4"), "0.25"},
      {text(" 1 e 3 "), "1000.0"},
      {text("inf/1"), "inf"},
      {text("-1/-8"), "0.125"},
      {text("2.5E-3"), "0.0025"},
      {json("true"), "1.0"},
      {json("false"), "0.0"},
      {json("7"), "7.0"},
      {json("1e999"), "nan"},
      {text("1/0"), "INVALID_INPUT: x='1/0' is not a number."},
      {text("inf"), "INVALID_INPUT: x='inf' is not a number."},
      {text("nan"), "INVALID_INPUT: x='nan' is not a number."},
      {text("3 m"), "INVALID_INPUT: x='3 m' is not a number."},
      {text("  "), "INVALID_INPUT: x='  ' is not a number."},
      {text("1/x"), "INVALID_INPUT: x='1/x' is not a number."},
      {json("null"), "INVALID_INPUT: x=None is not a number."},
      {json("[1]"), "INVALID_INPUT: x=[1] is not a number."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(si_of(solve("typed_echo", echo_inputs({{"x", c.value}})), "x"), c.si) << qv::input_value_text(c.value);
  }
}

TEST(SolverSolve, QuantitiesWithUnits) {
  struct Case {
    const char* symbol;
    InputValue value;
    const char* si;
  };
  // A number without a unit is taken in the SI unit of its kind, and 36 km/h is 36000 m / 3600 s =
  // 10 m/s. Three refusals are told apart: a known unit of another kind, a text with no number,
  // and a number whose unit is unknown. Unlike for a plain number, true is not accepted for a
  // length.
  const Case cases[] = {
      {"b", text("250 mm"), "0.25"},
      {"b", InputValue::integer(2), "2.0"},
      {"b", text("3"), "3.0"},
      {"v", text("36 km/h"), "10.0"},
      {"b", text("3 kg"), "INVALID_INPUT: b is a length: its unit must be like m, not 'kg'."},
      {"b", text("six"), "INVALID_INPUT: cannot read b='six': give a number and a unit of length (e.g. '3 m')."},
      // The customary units engineers write; one the table lacks is named, with units of the kind it takes.
      {"b", text("11 in"), "0.2794"},                  // 11 x 0.0254
      {"b", text("11 inch"), "0.2794"},
      {"b", text("1 feet"), "0.3048"},
      {"b", text("2.5 ft"), "0.762"},
      {"b", text("3 furlongs"),
       "INVALID_INPUT: cannot read b='3 furlongs': 'furlongs' is not a unit of length here; e.g. m, mm, ft, in."},
      {"v", text("2 furlongs/s"),
       "INVALID_INPUT: cannot read v='2 furlongs/s': 'furlongs/s' is not a unit of velocity here; e.g. m/s, cm/s, "
       "ft/s, mm/h."},
      {"b", json("true"), "INVALID_INPUT: cannot read b=True: give a number and a unit of length (e.g. '3 m')."},
  };
  for (const Case& c : cases) {
    // The case's value follows a valid b or v of the same name and replaces it, so the remaining
    // inputs stay complete.
    InputList inputs{{"b", text("2 m")}, {"y", text("0.5 m")}, {"v", text("1 m/s")}, {c.symbol, c.value}};
    EXPECT_EQ(si_of(solve("channel_flow", inputs), c.symbol), c.si) << qv::input_value_text(c.value);
  }

  // The offset of a degree Celsius applies to a temperature, not to a difference.
  Solution s = solve("typed_echo", echo_inputs({{"dT", text("5 degC")}, {"T", text("5 degC")}}));
  EXPECT_EQ(si_of(s, "dT"), "5.0");
  // 5 + 273.15 = 278.15, while the difference above keeps its 5 because a degree Celsius and a
  // kelvin are the same size.
  EXPECT_EQ(si_of(s, "T"), "278.15");
  EXPECT_EQ(solve("typed_echo", echo_inputs({{"dT", text("5 m")}})).message,
            "dT is a temperature difference: its unit must be like K, not 'm'.");
}

// A loaded model keeps each input's kind, SI unit and lowered choices; a
// spec made by hand has none of them and answers the same.
TEST(SolverSolve, HandMadeSpecsAnswerAsLoadedOnes) {
  // A copy is stripped, so the shared fixture model stays whole and serves as the reference below.
  qv::Model hand_made = solve_fixture::model();
  for (qv::ProcedureSpec& procedure : hand_made.procedures) {
    for (qv::InputSpec& input : procedure.inputs) {
      input.quantity.reset();
      input.lowered_choices.clear();
    }
  }
  // Solved and refused requests are mixed. The method values try another case, surrounding blanks,
  // a letter outside ASCII, a number and an empty text, because choices are matched through the
  // lowered forms that were just removed.
  const std::pair<const char*, InputList> requests[] = {
      {"channel_flow", {{"b", text("2 m")}, {"y", text(" 0.5m ")}, {"v", text("1 m/s")}, {"c", text("0.5")}}},
      {"channel_flow", {{"b", text("250 mm")}, {"y", InputValue::integer(3)}, {"v", text("36 km/h")}}},
      {"channel_flow", {{"b", text("3 kg")}, {"y", text("1 m")}, {"v", text("1 m/s")}}},
      {"channel_flow", {{"b", text("3 furlongs")}, {"y", text("1 m")}, {"v", text("1 m/s")}}},
      {"channel_flow", {{"b", text("2 m")}, {"y", text("1 m")}, {"v", text("1 m/s")}, {"c", text("3 m")}}},
      {"typed_echo", echo_inputs({{"dT", text("5 degC")}, {"T", text("5 degC")}, {"method", text("EXACT")}})},
      {"typed_echo", echo_inputs({{"T", text("5 K")}, {"method", text(" Fast\t")}})},
      {"typed_echo", echo_inputs({{"method", text("fast ")}})},
      {"typed_echo", echo_inputs({{"method", text("f\u00E1st")}})},
      {"typed_echo", echo_inputs({{"method", InputValue::integer(1)}})},
      {"typed_echo", echo_inputs({{"method", text("")}})},
  };
  for (const auto& [key, request] : requests) {
    // Only agreement between the two models is checked here, not which answer is right.
    EXPECT_EQ(qv::solution_to_json(qv::solve(hand_made, key, request, std::nullopt)),
              qv::solution_to_json(qv::solve(solve_fixture::model(), key, request, std::nullopt)))
        << key << " " << qv::input_value_text(request.back().second);
  }
}

TEST(SolverSolve, FirstFaultyInputDecides) {
  // There are three faults in a row, and v is missing as well. Inputs are judged in the order
  // given, so the wrong unit of b is reported before the unreadable y and the undeclared Z.
  Solution s = solve("channel_flow", {{"b", text("3 kg")}, {"y", text("six")}, {"Z", text("1")}});
  EXPECT_EQ(s.message, "b is a length: its unit must be like m, not 'kg'.");
}

TEST(SolverSolve, RepeatedQuantityKeepsItsFirstPosition) {
  Solution s = solve("channel_flow", {{"y", text("1 m")}, {"b", text("2 m")}, {"v", text("3 m/s")},
                                      {"y", text("50 cm")}});
  ASSERT_EQ(s.outcome, "SOLVED") << s.message;
  // y keeps the first place but takes the later value, 50 cm = 0.5 m.
  EXPECT_EQ(s.si, (qv::SiList{{"y", 0.5}, {"b", 2.0}, {"v", 3.0}}));
  // 3 m/s x 2 m x 0.5 m = 3, so the computation used the later y as well.
  EXPECT_EQ(*s.value, 3.0);
}

TEST(SolverSolve, TypedInputsReachTheHook) {
  Solution s = qv::solve(solve_fixture::model(), "typed_echo",
                         {{"n", InputValue::integer(3)}, {"method", text("exact")}, {"loads", text("1 2 3.5")},
                          {"links", text("A-B 2; B-C 3")}, {"k", text("4")}, {"x", text("1/4")}},
                         std::string("echo"));
  ASSERT_EQ(s.outcome, "SOLVED") << s.message;
  // 3 + (1 + 2 + 3.5) = 9.5.
  EXPECT_EQ(*s.value, 9.5);
  ASSERT_EQ(s.values.size(), 2u);
  // Shows the type in which each input arrives: n stays an integer while k becomes the real 4.0, a
  // list written with spaces becomes numbers, and an edge "A-B 2" becomes its two ends and a
  // number.
  EXPECT_EQ(qv::json_write(s.values[1].value),
            R"({"k":4.0,"links":[["A","B",2.0],["B","C",3.0]],"loads":[1.0,2.0,3.5],"method":"exact","n":3,)"
            R"("x":0.25})");
  // The target has no effect on a procedure capability.
  EXPECT_EQ(s.target, "total");
  EXPECT_EQ(s.solved_for, "total");
  // Quantities first, in the order given, then the text inputs.
  ASSERT_EQ(s.texts.size(), 3u);
  EXPECT_EQ(s.texts[0].symbol, "k");
  EXPECT_EQ(s.texts[1].symbol, "x");
  EXPECT_EQ(s.texts[2].symbol, "method");
  EXPECT_EQ(s.texts[2].text, "exact");
  EXPECT_TRUE(std::isnan(s.texts[2].value));

  // A text input given twice keeps one text, the later one.
  Solution twice = qv::solve(solve_fixture::model(), "typed_echo",
                             {{"method", text("fast")}, {"n", InputValue::integer(1)}, {"loads", text("2")},
                              {"method", text("EXACT")}},
                             std::nullopt);
  ASSERT_EQ(twice.outcome, "SOLVED") << twice.message;
  ASSERT_EQ(twice.texts.size(), 1u);
  EXPECT_EQ(twice.texts[0].symbol, "method");
  // The text is the declared spelling of the choice, not the "EXACT" that was given.
  EXPECT_EQ(twice.texts[0].text, "exact");
}

TEST(SolverSolve, CoercionFailures) {
  struct Case {
    InputList inputs;
    const char* message;
  };
  // The extras replace the valid n, method or loads from echo_inputs. An object given as loads is
  // refused at its key 'a', not at the 1 stored under it.
  const Case cases[] = {
      {echo_inputs({{"method", text("slow")}}), "method: one of fast, exact; got 'slow'."},
      {echo_inputs({{"loads", json(R"({"a": 1})")}}), "loads: 'a' is not a number."},
      {echo_inputs({{"n", InputValue::integer(0)}}), "n: must be at least 1, got 0."},
      // No message of coercion's own: solve writes the generic one.
      {echo_inputs({{"links", InputValue::integer(5)}}), "links: expected a edges, got 5."},
  };
  for (const Case& c : cases) {
    Solution s = solve("typed_echo", c.inputs);
    EXPECT_EQ(s.outcome, "INVALID_INPUT");
    EXPECT_EQ(s.message, c.message);
    // An input refused while it is being read leaves neither SI values nor a solved_for, unlike a
    // refusal made once the inputs have been read, as for whole numbers below.
    EXPECT_TRUE(s.si.empty());
    EXPECT_FALSE(s.solved_for);
  }
}

TEST(SolverSolve, MessagesQuoteAtMost200CharactersOfAGivenText) {
  // Each given text is 100,000 characters long; its echo is the first 200
  // and an ellipsis.
  const std::string huge = "1" + std::string(99999, 'x');
  const std::string echo = "1" + std::string(199, 'x') + "\u2026";
  // In the edge case the echo covers the whole edge: "A B " uses 4 of the 200 characters, so 196
  // of the long text remain.
  struct Case {
    const char* key;
    InputList inputs;
    std::string message;
  } cases[] = {
      {"", {}, "unknown capability '" + echo + "'"},
      {"channel_flow",
       {{huge, text("2 m")}},
       "'" + echo +
           "' is not an input of channel_flow. It takes: b (channel width), y (flow depth), v (mean velocity), c "
           "(loss coefficient)."},
      {"channel_flow",
       {{"b", text(huge)}},
       "cannot read b='" + echo + "': '" + qv::echo_text(huge.substr(1)) + "' is not a unit of length here; e.g. m, mm, "
       "ft, in."},
      {"channel_flow", {{"c", text(huge)}}, "c='" + echo + "' is not a number."},
      {"typed_echo", echo_inputs({{"method", text(huge)}}), "method: one of fast, exact; got '" + echo + "'."},
      {"typed_echo", echo_inputs({{"n", text(huge)}}), "n: '" + echo + "' is not a number."},
      {"typed_echo",
       echo_inputs({{"loads", json(("[\"" + huge + "\"]").c_str())}}),
       "loads: '" + echo + "' is not a number."},
      {"typed_echo", echo_inputs({{"links", text("A B " + huge)}}),
       "links: cannot read the edge 'A B " + echo.substr(0, 196) + "\u2026'; write 'A-B 4' or 'A B 4'."},
  };
  for (const Case& c : cases) {
    // An empty key in the table stands for the long text, so the first case asks for a capability
    // of that name.
    const std::string key = *c.key == '\0' ? huge : c.key;
    Solution s = solve(key.c_str(), c.inputs);
    EXPECT_EQ(s.outcome, "INVALID_INPUT");
    EXPECT_EQ(s.message, c.message);
  }
}

TEST(SolverSolve, WholeNumbersOfIntegerKinds) {
  struct Case {
    InputValue value;
    bool whole;
  };
  // -1/0.5 is -2, so a negative whole number passes. 1e300 passes because doubles of that size
  // have no fractional part. Infinity passes too, but nan does not, whether it comes from "nan/1"
  // or from 1e999.
  const Case cases[] = {
      {text("4"), true}, {text("1e300"), true}, {text("nan/1"), false}, {text("-1/0.5"), true},
      {text("2.5"), false}, {json("1e999"), false}, {text("inf/1"), true},
  };
  for (const Case& c : cases) {
    Solution s = solve("typed_echo", echo_inputs({{"x", text("0.5")}, {"k", c.value}}));
    if (c.whole) {
      EXPECT_EQ(s.outcome, "SOLVED") << qv::input_value_text(c.value) << s.message;
    } else {
      EXPECT_EQ(s.outcome, "INVALID_INPUT") << qv::input_value_text(c.value);
      // This refusal begins with the capability's name, which the messages about reading a value
      // do not.
      EXPECT_EQ(s.message, "Typed echo: k must be a whole number.");
      EXPECT_EQ(s.solved_for, "total");
      // x and k, both already read when the check is made. The other typed inputs, n, method and
      // loads, are not SI values and are not counted.
      EXPECT_EQ(s.si.size(), 2u);
    }
  }
}

TEST(SolverSolve, NativeResults) {
  const InputList base{{"b", text("2 m")}, {"y", text("0.4 m")}, {"v", text("1.5 m/s")}};

  InputList refused = base;
  // Replaces the 2 m of the base set but keeps its first place, which is why b leads the si list
  // below with 0.0.
  refused.push_back({"b", text("0 m")});
  Solution s = solve("channel_flow", refused);
  EXPECT_EQ(qv::solution_to_json(s),
            R"({"outcome":"INVALID_INPUT","message":"Channel flow: channel width must be positive.",)"
            R"("value":null,"unit":null,"solved_for":"Q","si":[["b",0.0],["y",0.4],["v",1.5]]})");

  InputList no_answer = base;
  // Here the computation gives no answer at all, in contrast to the refusal above: the reply is
  // the general internal error, and no SI values are kept.
  no_answer.push_back({"c", InputValue::integer(-1)});
  s = solve("channel_flow", no_answer);
  EXPECT_EQ(s.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(s.message,
            "Internal error: this is a defect in the engine, not a property of your question. "
            "Please report it with the question.");
  EXPECT_TRUE(s.si.empty());

  qv::Model without_hook = solve_fixture::model();
  // Without a hook a capability that needs one must still get an answer, the internal error, and
  // not a call through a null hook.
  without_hook.native_hook = nullptr;
  s = qv::solve(without_hook, "channel_flow", base, std::nullopt);
  EXPECT_EQ(s.outcome, "INTERNAL_ERROR");

  // The target names a real output, yet the answer stays with the primary Q. 0.4 has no exact
  // binary form, so the product comes out as 1.2000000000000002 and is written with the digits
  // needed to read back the same double.
  s = solve("channel_flow", base, "regime");
  EXPECT_EQ(qv::solution_to_json(s),
            R"({"outcome":"SOLVED","message":"","value":1.2000000000000002,"unit":"m^3/s","solved_for":"Q",)"
            R"("si":[["b",2.0],["y",0.4],["v",1.5]],"values":[["Q",1.2000000000000002,"m^3/s"],)"
            R"(["regime","subcritical",""]],"target":"Q","phrase":"discharge",)"
            R"("assumptions":["uniform flow","rectangular section"],"name":"Channel flow","equation":"Q = v*b*y"})");
}

TEST(SolverSolve, ResidualThreshold) {
  struct Case {
    InputValue r;
    const char* outcome;
  };
  // The limit is inclusive and looks at the signed value: 1e-9 passes, the next case above it
  // fails, and -1 passes because no absolute value is taken. NaN must fail although it compares
  // false with the limit either way.
  const Case cases[] = {
      {text("1e-9"), "SOLVED"},
      {text("0"), "SOLVED"},
      {text("-1"), "SOLVED"},
      {text("1.0000001e-9"), "INTERNAL_ERROR"},
      {json("1e999"), "INTERNAL_ERROR"},  // NaN
      {text("inf/1"), "INTERNAL_ERROR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(solve("residual_check", {{"r", c.r}}).outcome, c.outcome) << qv::input_value_text(c.r);
  }
  // A failed check keeps every field but the values.
  EXPECT_EQ(qv::solution_to_json(solve("residual_check", {{"r", text("1.0000001e-9")}})),
            R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, )"
            R"(so I am not showing it.","value":null,"unit":"m","solved_for":"y","si":[["r",1.0000001e-9]],)"
            R"("target":"y","phrase":"value","assumptions":["a self-check ran"],"name":"Residual check",)"
            R"("equation":"y = 1.5"})");
}

TEST(SolverSolve, OutputsFromExpressions) {
  // x = 3 x 0.5 = 1.5 after 50 cm is read as 0.5 m. The mode is a text input, so it shows up
  // neither in si nor in values, and there is no assumptions member because this capability lists
  // none.
  Solution s = solve("root_terms", {{"a", InputValue::integer(3)}, {"b", text("50 cm")}, {"mode", text("plain")}});
  EXPECT_EQ(qv::solution_to_json(s),
            R"({"outcome":"SOLVED","message":"","value":1.5,"unit":"m","solved_for":"x","si":[["a",3.0],["b",0.5]],)"
            R"("values":[["x",1.5,"m"],["w",1.0,""],["z",7.124576406741286e-218,""]],"target":"x",)"
            R"("phrase":"product","name":"Root terms","equation":"x = a*b"})");

  struct Case {
    InputList inputs;
    const char* message;
  };
  // The cases follow a request further and further: an input kind that is not supported, a choice
  // that does not exist, a condition on the inputs, then outputs that cannot be given. With b = 1
  // m, z is about 1e-435 and a double would hold it as 0, so it is refused; with b = 0.5 m above
  // it was still about 7e-218. An infinite a is accepted as input and ends in the internal error.
  const Case cases[] = {
      {{{"a", text("3")}, {"extra", text("1 2")}}, "extra: a vector input is not supported by this build."},
      {{{"a", text("3")}, {"mode", text("odd")}}, "mode: one of plain, scaled; got 'odd'."},
      {{{"a", text("3")}, {"b", text("0 m")}}, "Root terms: the condition b > 0 does not hold for these inputs."},
      {{{"a", text("1")}, {"b", text("0.5 m")}}, "Root terms: w has no real value for these inputs."},
      {{{"a", text("3")}, {"b", text("1 m")}},
       "Root terms: with these inputs, z comes out at about 1e-435, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero."},
      {{{"a", text("inf/1")}, {"b", text("1 mm")}},
       "Internal error: this is a defect in the engine, not a property of your question. "
       "Please report it with the question."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve("root_terms", c.inputs).message, c.message) << c.message;
}

TEST(SolverSolve, FindCapability) {
  const qv::Model& model = solve_fixture::model();
  ASSERT_NE(qv::find_capability(model.procedures, "root_terms"), nullptr);
  EXPECT_EQ(qv::find_capability(model.procedures, "root_terms")->name, "Root terms");
  EXPECT_EQ(qv::find_capability(model.procedures, "Root_terms"), nullptr);
  // The search covers the list it is given and no other, so a procedure's key is not found among
  // the relations.
  EXPECT_EQ(qv::find_capability(model.relations, "root_terms"), nullptr);

  // The answer of the last lookup is not taken for another list, nor for a
  // list whose entries changed.
  std::vector<qv::ProcedureSpec> first(2), second(2);
  first[0].key = "a";
  first[1].key = "b";
  second[0].key = "b";
  second[1].key = "a";
  // The second round looks up each list again after the other has been searched in between.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(qv::find_capability(first, "b"), &first[1]);
    EXPECT_EQ(qv::find_capability(second, "b"), &second[0]);
  }
  // The key changes in place, so the list keeps its address and its length. A remembered entry is
  // therefore valid only while its key still equals the one asked for.
  first[1].key = "c";
  EXPECT_EQ(qv::find_capability(first, "b"), nullptr);
  EXPECT_EQ(qv::find_capability(first, "c"), &first[1]);
}

}  // namespace
