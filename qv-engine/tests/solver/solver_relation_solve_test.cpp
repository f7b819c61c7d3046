/*
 * Runs qv::solve from named text inputs to the finished Solution, mostly on a model loaded from a
 * JSON fixture. The helpers turn short lists of names and values into inputs, and answer() folds a
 * Solution into one line that the tables compare. Further tests look at the complete Solution, at
 * the lookup of quantity names, and at copies of the model altered to reach cases the fixture does
 * not have. The fixture is shared between tests, so a test that changes the model works on its own
 * copy.
 */
#include "qv/solver/solve.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "qv/runtime/py_format.hpp"
#include "solver/solve_relation.hpp"

namespace {

using qv::InputList;
using qv::InputValue;
using qv::Model;
using qv::Solution;

// The directory macro is a string literal joined to the file name at compile time. If the file
// does not open, the text stays empty and load_pack is left to report it.
Model load_fixture() {
  std::ifstream file(QV_TEST_DATA_DIR "/relations_fixture.json", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto loaded = qv::load_pack(text.str());
  // ADD_FAILURE records the failure and carries on. A fatal ASSERT would not compile here, because
  // it returns without a value. The caller then gets an empty model.
  if (!loaded.ok()) ADD_FAILURE() << "relations fixture: " << loaded.error();
  return loaded.ok() ? std::move(loaded).value() : Model{};
}

// Loaded on first use and handed out as const, so the tables do not read the file again for each
// request.
const Model& fixture() {
  static const Model model = load_fixture();
  return model;
}

// Passes values as text, so numbers and units go through the solver's own reading. Order and
// repeated names are kept, which the test of a later name for the same symbol relies on.
InputList inputs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  InputList out;
  for (const auto& [name, value] : pairs) out.emplace_back(name, InputValue::text(value));
  return out;
}

Solution solve(const Model& model, const char* key, InputList given, std::optional<std::string> target = {}) {
  // The qv:: prefix is needed: without it, this overload would itself be a candidate for the call.
  return qv::solve(model, key, given, target);
}

Solution solve(const char* key, InputList given, std::optional<std::string> target = {}) {
  return solve(fixture(), key, std::move(given), std::move(target));
}

// The answer in one line: the outcome, then the message or the value.
std::string answer(const Solution& s) {
  // Twelve significant digits keep the tables independent of the last bits of a double. A solved
  // answer without a value would print "none" and fail the comparison instead of being
  // dereferenced.
  if (s.outcome == "SOLVED") return s.outcome + " " + (s.value ? qv::format_sig(*s.value, 12) : "none");
  return s.outcome + " " + s.message;
}

// A request and its answer in the form of answer().
struct Case {
  const char* key;
  InputList given;
  // Left empty, the solver picks the quantity to compute from what is missing.
  std::optional<std::string> target;
  std::string expected;
};

// For the throw, 15 = 20t - 4.903325t^2 has the roots 0.9906 and 3.088, both possible times. With
// y = -10 the roots are about -0.45 and 4.529, and the positive one is the answer. With y = 25 the
// discriminant is 400 - 490.3, below zero, so no time exists. In the gas case the units must reach
// SI first: 101325 * 0.0224 / (8.314462618 * 273.15) = 0.99938.
TEST(SolverRelationSolve, Answers) {
  // The level differences step through the loss of digits. The uncertainty is about 1.4e-12 m for
  // levels near 1000 m. Against it 4e-09 m keeps about 3 digits and is quoted but refused, 7e-12 m
  // is refused without a number, 7e-07 m is solved, and 5e-13 m lies below it and becomes 0.
  const Case cases[] = {
      {"kinetic_energy",
       inputs({{"E", "24 J"}, {"m", "3 kg"}}),
       {},
       "AMBIGUOUS Kinetic energy: these inputs allow 2 values of speed (v): 4 m/s, -4 m/s. The formula alone "
       "cannot choose between them; use a capability or a condition that tells them apart."},
      {"kinetic_energy",
       inputs({{"m", "3 kg"}}),
       {},
       "NEEDS_INPUT kinetic_energy needs v (speed, m/s). Example: solve('kinetic_energy', m='... kg', "
       "v='... m/s')."},
      {"kinetic_energy",
       inputs({{"m", "-3 kg"}, {"v", "4 m/s"}}),
       {},
       "INVALID_INPUT Kinetic energy: mass (m) must be greater than zero, but it was given as -3 kg. Check this "
       "input."},
      {"vertical_throw",
       inputs({{"u", "20 m/s"}, {"y", "15 m"}}),
       {},
       "AMBIGUOUS Vertical throw: these inputs allow 2 values of time (t): 0.9906 s, 3.088 s. The formula alone "
       "cannot choose between them; use a capability or a condition that tells them apart."},
      {"vertical_throw",
       inputs({{"speed/initial", "20 m/s"}, {"height above the launch point", "-10 m"}}),
       {},
       "SOLVED 4.52915470886"},
      {"vertical_throw",
       inputs({{"u", "20 m/s"}, {"y", "25 m"}}),
       {},
       "INVALID_INPUT Vertical throw: with these inputs, no real value of time (t) satisfies the formula (it "
       "would need, for example, the square root or logarithm of a negative number, or a division by zero). These "
       "inputs cannot all hold at once: check each value and its unit."},
      {"ideal_gas", inputs({{"p", "101.325 kPa"}, {"V", "22.4 L"}, {"T", "0 degC"}}), {}, "SOLVED 0.999376748301"},
      {"level_difference",
       inputs({{"h1", "1000.000000004 m"}, {"h2", "1000 m"}}),
       {},
       "OUT_OF_SCOPE Level difference: with these inputs only about 3 significant digits of level difference (dh) "
       "are certain (nearly equal quantities cancel in the formula): level difference \u2248 4e-09 m. Give the "
       "inputs with more significant digits, or check that they are not almost equal by mistake."},
      // Relative uncertainties of about 0.2 and 2e-6.
      {"level_difference",
       inputs({{"h1", "1000.000000000007 m"}, {"h2", "1000 m"}}),
       {},
       "OUT_OF_SCOPE Level difference: with these inputs level difference (dh) cannot be computed reliably: "
       "nearly equal quantities cancel in the formula. Give the inputs with more significant digits, or check "
       "that they are not almost equal by mistake."},
      {"level_difference", inputs({{"h1", "1000.0000007 m"}, {"h2", "1000 m"}}), {}, "SOLVED 6.99999986864e-07"},
      // Below its own error bound the difference is 0, and 0 holds.
      {"level_difference", inputs({{"h1", "1000.0000000000005 m"}, {"h2", "1000 m"}}), {}, "SOLVED 0"},
      {"level_difference", inputs({{"h1", "12.5 m"}, {"h2", "10 m"}}), "level difference", "SOLVED 2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(solve(c.key, c.given, c.target)), c.expected) << c.key;
}

TEST(SolverRelationSolve, FullSolution) {
  Solution s =
      solve("vertical_throw", inputs({{"speed/initial", "20 m/s"}, {"height above the launch point", "-10 m"}}));
  // Comparing the whole JSON text also pins the order of the fields. The default g appears in si
  // next to the given values, and target is filled in with t although the request named none.
  EXPECT_EQ(qv::solution_to_json(s),
            R"({"outcome":"SOLVED","message":"","value":4.5291547088613315,"unit":"s","solved_for":"t",)"
            R"("si":[["u",20.0],["y",-10.0],["g",9.80665]],"target":"t","phrase":"time",)"
            R"("assumptions":["no air resistance","g = 9.80665 m/s^2","the situation is: thrown up"],)"
            R"("name":"Vertical throw","equation":"y = u*t - g*t^2/2"})");
  // One entry for each value used, including the default, whose text is marked "default:" instead
  // of quoting an input.
  ASSERT_EQ(s.texts.size(), 3U);
  EXPECT_EQ(s.texts[0].symbol, "u");
  EXPECT_EQ(s.texts[0].unit, "m/s");
  EXPECT_EQ(s.texts[0].text, "20 m/s");
  EXPECT_EQ(s.texts[2].symbol, "g");
  EXPECT_EQ(s.texts[2].value, 9.80665);
  EXPECT_EQ(s.texts[2].text, "default: g = 9.80665 m/s^2");
  // The list of alternatives stays empty when there is a single answer.
  EXPECT_TRUE(s.values.empty());

  // An ambiguous answer still says what was being solved for and which values went in, but here
  // target stays unset, unlike in the solved case above.
  Solution failed = solve("kinetic_energy", inputs({{"E", "24 J"}, {"m", "3 kg"}}));
  EXPECT_EQ(failed.solved_for, "v");
  EXPECT_FALSE(failed.target.has_value());
  EXPECT_EQ(failed.si.size(), 2U);
}

// A failed answer names the quantity asked for, not the input whose sign
// broke the formula.
TEST(SolverRelationSolve, FailureNamesTheTarget) {
  const struct {
    InputList given;
    // Null where the test does not fix the outcome. With v = 0 the mass would be 2 * 24 / 0, and
    // the case just requires that this is not SOLVED.
    const char* outcome;
    const char* solved_for;
  } cases[] = {
      {inputs({{"E", "-24 J"}, {"m", "3 kg"}}), "INVALID_INPUT", "v"},
      {inputs({{"E", "24 J"}, {"m", "-3 kg"}}), "INVALID_INPUT", "v"},
      {inputs({{"m", "-3 kg"}, {"v", "4 m/s"}}), "INVALID_INPUT", "E"},
      {inputs({{"E", "24 J"}, {"v", "0 m/s"}}), nullptr, "m"},
  };
  for (const auto& c : cases) {
    const Solution s = solve("kinetic_energy", c.given);
    // The guard is needed because comparing a std::string with a null pointer is undefined.
    if (c.outcome != nullptr) {
      EXPECT_EQ(s.outcome, c.outcome) << c.solved_for;
    }
    EXPECT_NE(s.outcome, "SOLVED");
    // An unset solved_for is unequal to any text, so this also fails when the name is missing.
    EXPECT_EQ(s.solved_for, c.solved_for);
  }
}

TEST(SolverRelationSolve, RefusedRequests) {
  // The end of the message for an unknown input name. It lists the symbols with their description
  // or kind and their unit.
  const std::string takes = ". It takes: E (energy/kinetic, J), m (mass, kg), v (speed, m/s).";
  // Symbols are matched with their case, so M is not m, while "Mass" as a target does resolve to m
  // and then collides with the given input. With nothing given and no target, E is taken as the
  // one to compute, so the message asks for m and v; with target v it asks for E and m.
  const Case cases[] = {
      {"kinetic_energy", inputs({{"M", "3 kg"}}), {}, "INVALID_INPUT 'M' is not an input of kinetic_energy" + takes},
      {"kinetic_energy",
       inputs({{"m", "three kg"}}),
       {},
       "INVALID_INPUT cannot read m='three kg': give a number and a unit of mass (e.g. '3 kg')."},
      {"kinetic_energy", inputs({{"m", "3 m"}}), {}, "INVALID_INPUT m is a mass: its unit must be like kg, not 'm'."},
      {"kinetic_energy", inputs({{"m", "3 kg"}}), "power",
       "INVALID_INPUT target 'power' is not a quantity of kinetic_energy. It has: E (energy/kinetic, J), m (mass, "
       "kg), v (speed, m/s)."},
      {"kinetic_energy", inputs({{"m", "3 kg"}, {"v", "4 m/s"}}), "Mass",
       "INVALID_INPUT m is given as an input and asked for as the target."},
      {"kinetic_energy",
       inputs({{"m", "3 kg"}, {"v", "4 m/s"}, {"E", "24 J"}}),
       {},
       "INVALID_INPUT every quantity of kinetic_energy is given; leave out the one to compute (or pass target=)."},
      // Unknowns E and v: the equation's own symbol E is the target.
      {"kinetic_energy",
       {},
       {},
       "NEEDS_INPUT kinetic_energy needs m (mass, kg), v (speed, m/s). Example: solve('kinetic_energy', m='... "
       "kg', v='... m/s')."},
      // With a target every other unknown is missing.
      {"kinetic_energy",
       {},
       "v",
       "NEEDS_INPUT kinetic_energy needs E (kinetic energy, J), m (mass, kg). Example: solve('kinetic_energy', "
       "E='... J', m='... kg')."},
      {"ideal_gas",
       inputs({{"p", "1 bar"}, {"n", "1 mol"}}),
       {},
       "NEEDS_INPUT ideal_gas needs V (volume, m^3), T (absolute temperature, K). Example: solve('ideal_gas', "
       "V='... m^3', n='... mol', T='... K', R='... J/(mol*K)')."},
  };
  for (const Case& c : cases) {
    Solution s = solve(c.key, c.given, c.target);
    EXPECT_EQ(answer(s), c.expected) << c.key;
    // A request refused at this stage reports no converted values and no quantity solved for. That
    // separates it from a failure during the computation, which keeps both.
    EXPECT_TRUE(s.si.empty()) << c.key;
    EXPECT_FALSE(s.solved_for.has_value()) << c.key;
  }
}

TEST(SolverRelationSolve, NamesOfQuantities) {
  // The set is built for ambiguity: length and area have two symbols each, so a bare kind name
  // cannot decide between them, while volume_flow_rate has one.
  const std::vector<qv::RelationSymbol> symbols = {
      {"h", "length", "", "upstream", "any", std::nullopt},
      {"h0", "length", "water depth", "plain", "any", std::nullopt},
      {"Q", "volume_flow_rate", "discharge", "plain", "any", std::nullopt},
      {"A", "area", "", "plain", "any", std::nullopt},
      {"B", "area", "", "plain", "any", std::nullopt},
  };
  Model model;
  // A label maps a phrase to a kind and a role. The first leads to h alone, the second to both A
  // and B, and the third asks for a role that none of the symbols has.
  model.labels["upstream level"] = {"length", "upstream"};
  model.labels["surface"] = {"area", "plain"};
  model.labels["head"] = {"length", "tail"};
  struct Case {
    const char* name;
    // Empty when the name must stay unresolved, which is the expected result for an ambiguous name
    // as well as for an unknown one.
    std::optional<std::string> symbol;
  };
  // How strict the match is depends on the form of the name. A symbol needs its exact case, and so
  // does the kind in "kind/role". A bare kind, a label or a description ignores case, and a kind
  // may be written with spaces for underscores. An empty role after the slash means plain, so
  // "length/" finds h0.
  const Case cases[] = {
      {"Q", "Q"},
      {"q", std::nullopt},
      {"VOLUME flow rate ", "Q"},
      {"volume_flow_rate", "Q"},
      {"length/upstream", "h"},
      {"length/", "h0"},
      {"length/downstream", std::nullopt},
      {"Length/upstream", std::nullopt},
      {"length", std::nullopt},  // two lengths, and no label or description decides
      {"Upstream Level", "h"},
      {"surface", std::nullopt},  // the label's kind has two symbols
      {"head", std::nullopt},     // no symbol with that role, and two of the kind
      {"Water Depth", "h0"},
      {"Discharge", "Q"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::resolve_input_name(symbols, model, c.name), c.symbol) << c.name;
}

TEST(SolverRelationSolve, LaterNameForTheSameSymbolWins) {
  // Both "m" and "mass" name the symbol m. With the later 3 kg the energy is 3 * 16 / 2 = 24; the
  // earlier 2 kg would give 16.
  Solution s = solve("kinetic_energy", inputs({{"m", "2 kg"}, {"v", "4 m/s"}, {"mass", "3 kg"}}));
  EXPECT_EQ(answer(s), "SOLVED 24");
  // The replaced value leaves no trace: si holds one entry for m.
  EXPECT_EQ(s.si, (qv::SiList{{"m", 3.0}, {"v", 4.0}}));
}

TEST(SolverRelationSolve, KeptAsDesigned) {
  // A default in degC adds its offset even for a kind of differences; a
  // given value of that kind does not.
  Model model = fixture();
  model.kinds["temperature"].difference = true;
  // The indices rely on the order in the fixture: relation 2 is the ideal gas and its symbol 3 is
  // T. The reference stays valid as long as model.relations is not resized.
  qv::RelationSpec& gas = model.relations[2];
  // No wording is supplied with this default, so the assumption reads "default T" instead of a
  // sentence of its own.
  gas.symbols[3].default_value = qv::SymbolDefault{20.0, "degC", std::nullopt, {}};
  Solution defaulted = solve(model, "ideal_gas", inputs({{"p", "1 Pa"}, {"V", "1 m^3"}}));
  ASSERT_EQ(defaulted.outcome, "SOLVED");
  // 20 + 273.15: the offset is applied although the kind is now marked as one of differences.
  EXPECT_EQ(defaulted.si[2], (std::pair<std::string, double>{"T", 293.15}));
  EXPECT_EQ(defaulted.assumptions, (std::vector<std::string>{"ideal gas", "default T", "R = 8.314462618 J/(mol K)"}));
  Solution given = solve(model, "ideal_gas", inputs({{"p", "1 Pa"}, {"V", "1 m^3"}, {"T", "20 degC"}}));
  // The same "20 degC" given as an input is read as a difference of 20 K, without the offset.
  EXPECT_EQ(given.si[2], (std::pair<std::string, double>{"T", 20.0}));

  // Without sound dimensions there is never an answer, and no message.
  model.relations[0].dimensions_consistent = false;
  // The inputs are still read and the target chosen, so the JSON shows si, unit and solved_for
  // next to a null value.
  Solution unsound = solve(model, "kinetic_energy", inputs({{"m", "3 kg"}, {"v", "4 m/s"}}));
  EXPECT_EQ(
      qv::solution_to_json(unsound),
      R"({"outcome":"INTERNAL_ERROR","message":"","value":null,"unit":"J","solved_for":"E",)"
      R"("si":[["m",3.0],["v",4.0]],"target":"E","phrase":"kinetic energy",)"
      R"("assumptions":["speed well below the speed of light"],"name":"Kinetic energy","equation":"E = m*v^2/2"})");

  // A kind the model does not define reads as a plain number.
  model.kinds.erase("mass");
  // The gas relation has no mass, so removing that kind leaves it working: 1 * 1 / (8.314462618 *
  // 1) = 0.12027.
  EXPECT_EQ(answer(solve(model, "ideal_gas", inputs({{"p", "1 Pa"}, {"V", "1 m^3"}, {"T", "1 K"}}))),
            "SOLVED 0.120272355045");
  // Must be restored first, or the next two requests would end in INTERNAL_ERROR before showing
  // how the mass is read.
  model.relations[0].dimensions_consistent = true;
  EXPECT_EQ(answer(solve(model, "kinetic_energy", inputs({{"m", "3"}, {"v", "4 m/s"}}))), "SOLVED 24");
  // Once the kind is gone, a unit makes the text unreadable as a number, so the input that worked
  // before is refused.
  EXPECT_EQ(answer(solve(model, "kinetic_energy", inputs({{"m", "3 kg"}, {"v", "4 m/s"}}))),
            "INVALID_INPUT m='3 kg' is not a number.");
}

TEST(SolverRelationSolve, ProceduresFirstThenRelations) {
  // Capability keys are matched with their case, unlike the kind names of quantities.
  EXPECT_EQ(answer(solve("Kinetic_energy", {})), "INVALID_INPUT unknown capability 'Kinetic_energy'");
  Model model = fixture();
  // Shares its key with a relation of the fixture. If the relation were looked up first, the empty
  // request would answer NEEDS_INPUT, so INTERNAL_ERROR shows that the procedure was chosen.
  qv::ProcedureSpec shadow;
  shadow.key = "kinetic_energy";
  shadow.native = true;
  model.procedures.push_back(shadow);
  // A native procedure of a model without a hook has no answer.
  EXPECT_EQ(solve(model, "kinetic_energy", {}).outcome, "INTERNAL_ERROR");
}

}  // namespace
