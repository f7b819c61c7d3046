// The foundations procedures through the solve entry: worked examples and
// templates to all twelve digits, the edges the rules draw, and the exact
// sentence of every refusal. Expected values come from an oracle that follows
// each procedure's operation order in CPython floats.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "procedure_harness.hpp"
#include "qv/solver/native_hook.hpp"
#include "solve_answer.hpp"

namespace {

// The structured examples, which most cases vary.
constexpr const char* PASSIVE_EXAMPLE = R"({"phi": 32, "gam": "18000 N/m^3", "H": "2 m"})";
// Cohesion and surcharge are left out and count as zero. An angle of 30 degrees makes Ka exactly
// 1/3, which keeps the expected values easy to check by hand.
constexpr const char* ACTIVE_EXAMPLE = R"({"phi": 30, "gam": "18000 N/m^3", "H": "6 m"})";
// FS is left out on purpose: the expected qa is qu / 3, so the default of 3 is tested along with
// the formula.
constexpr const char* TERZAGHI_EXAMPLE =
    R"({"c": "20000 Pa", "gam": "18000 N/m^3", "B": "2 m", "Df": "1.5 m", "Nc": 37.16, "Nq": 22.46, )"
    R"("Ngamma": 19.13, "shape": "square"})";
constexpr const char* STRIP_FOOTING_EXAMPLE =
    R"({"c": "10000 Pa", "phi": 30, "gam": "18000 N/m^3", "B": "1.5 m", "Df": "1 m"})";
// There is no offset x, which puts the point under the centre of the strip.
constexpr const char* STRIP_LOAD_EXAMPLE = R"({"q": "100000 Pa", "B": "2 m", "z": "3 m"})";
// There is no position, which means the point lies under a corner.
constexpr const char* RECTANGLE_EXAMPLE = R"({"q": "200000 Pa", "B": "2 m", "L": "3 m", "z": "4 m"})";
constexpr const char* CIRCLE_EXAMPLE = R"({"q": "150000 Pa", "a": "2 m", "z": "3 m"})";

// Kp is tan^2(45 + phi/2), and the base pressure is Kp * (gam * H + q) when there is no cohesion.
// The surcharge row gives 1.42028 * (36000 + 10000) = 65332.7 at the base and 14202.8 at the top,
// so over 2 m the thrust is their sum, 79535.5. Its height above the base is that of a trapezoid's
// centroid, 2/3 * (2 * 14202.8 + 65332.7) / 79535.5 = 0.785714. Without a surcharge it is H / 3.
const SolveCase RANKINE[] = {
    {"rankine_passive_thrust", PASSIVE_EXAMPLE, "SOLVED",
     {{"Kp", "3.2545883033"}, {"sigma_base", "117165.178919"}, {"Pp", "117165.178919"}, {"ybar", "0.666666666667"}}},
    {"rankine_passive_thrust", R"({"phi": 25, "gam": "19 kN/m^3", "H": "3 m", "c": "12 kPa"})", "SOLVED",
     {{"Kp", "2.46391281101"}, {"sigma_base", "178115.484078"}, {"Pp", "323681.906894"}, {"ybar", "1.17458090666"}}},
    // The ends of the friction angle; a surcharge lifts the top of the diagram.
    {"rankine_passive_thrust", inputs_with(PASSIVE_EXAMPLE, R"({"phi": 10, "q": "10000 Pa"})"), "SOLVED",
     {{"Kp", "1.42027662546"}, {"sigma_base", "65332.7247712"}, {"Pp", "79535.4910258"}, {"ybar", "0.785714285714"}}},
    {"rankine_passive_thrust", inputs_with(PASSIVE_EXAMPLE, R"({"phi": 50})"), "SOLVED",
     {{"Kp", "7.54863217041"}, {"sigma_base", "271750.758135"}, {"Pp", "271750.758135"}, {"ybar", "0.666666666667"}}},
    {"rankine_active_thrust", ACTIVE_EXAMPLE, "SOLVED",
     {{"Ka", "0.333333333333"}, {"sigma_base", "36000.0"}, {"Pa", "108000.0"}, {"z_crack", "0.0"}, {"ybar", "2.0"}}},
    {"rankine_active_thrust", R"({"phi": 25, "gam": "19 kN/m^3", "H": "5 m", "c": "10 kPa", "q": "15 kPa"})", "SOLVED",
     {{"Ka", "0.405858517205"}, {"sigma_base", "31903.0316764"}, {"Pa", "65994.1818587"}, {"z_crack", "0.862826923282"},
      {"ybar", "1.37905769224"}}},
    // Cohesion that cracks the whole wall: no thrust, a negative base pressure.
    {"rankine_active_thrust", R"({"phi": 20, "gam": "18000 N/m^3", "H": "1 m", "c": "30000 Pa"})", "SOLVED",
     {{"Ka", "0.490290596566"}, {"sigma_base", "-33187.2215544"}, {"Pa", "0.0"}, {"z_crack", "1.0"}, {"ybar", "0.0"}}},
    {"rankine_active_thrust", inputs_with(ACTIVE_EXAMPLE, R"({"q": "10000 Pa"})"), "SOLVED",
     {{"Ka", "0.333333333333"}, {"sigma_base", "39333.3333333"}, {"Pa", "128000.0"}, {"z_crack", "0.0"},
      {"ybar", "2.15625"}}},
};

// In the active rows cohesion opens a crack of depth 2c / (gam * sqrt(Ka)) - q / gam, kept between
// 0 and H. For phi 25 that is 1.652301 - 0.789474 = 0.862827, and the thrust acts only on the
// 4.137173 m below it: 31903.03 * 4.137173 / 2 = 65994.2, at a third of that height. For phi 20
// the formula gives about 4.76 m, more than the 1 m wall, so z_crack is 1, and the thrust and its
// height are 0 while the base pressure stays negative.
TEST(ProceduresFoundations, RankineEarthPressure) { expect_solves(RANKINE); }

// Both states check the same inputs with the same sentences.
TEST(ProceduresFoundations, RankineRefusals) {
  // Each row is laid over a valid example, so only the changed inputs can cause the refusal. The
  // angles 9.9 and 50.1 lie just outside the limits, whose ends 10 and 50 are solved in RANKINE.
  // The last row breaks two rules at once and expects the sentence about gam, which fixes the
  // order: the check for positive inputs comes before the one on the angle.
  const struct {
    const char* changes;
    const char* sentence;
  } RULES[] = {
      {R"({"phi": 70})", "the friction angle must lie between 10 and 50 degrees."},
      {R"({"phi": 9.9})", "the friction angle must lie between 10 and 50 degrees."},
      {R"({"phi": 50.1})", "the friction angle must lie between 10 and 50 degrees."},
      {R"({"c": "-1 Pa"})", "c and q must be zero or positive."},
      {R"({"q": "-1 Pa"})", "c and q must be zero or positive."},
      {R"({"H": "0 m"})", "H must be positive."},
      {R"({"phi": 70, "gam": "0 N/m^3"})", "gam must be positive."},
  };
  // The name is the prefix that solve puts before a procedure's sentence, with the colon and space
  // included, because the whole message is compared.
  const struct {
    const char* key;
    const char* example;
    const char* name;
  } STATES[] = {
      {"rankine_passive_thrust", PASSIVE_EXAMPLE, "Rankine passive earth pressure and thrust: "},
      {"rankine_active_thrust", ACTIVE_EXAMPLE, "Rankine active earth pressure and thrust on a wall: "},
  };
  // The cases hold c_str() pointers into these strings. A deque does not move its elements when
  // push_back makes it grow, so the pointers stay valid; a vector could relocate the strings and
  // leave earlier cases dangling. The deque must also outlive the call to expect_solves.
  std::deque<std::string> messages;
  std::vector<SolveCase> cases;
  for (const auto& state : STATES) {
    // Two states with seven rules each give fourteen cases.
    for (const auto& rule : RULES) {
      messages.push_back(std::string(state.name) + rule.sentence);
      // The pointer is taken from the stored element, not from a temporary string that would be
      // gone after this statement.
      cases.push_back({state.key, inputs_with(state.example, rule.changes), "INVALID_INPUT",
                       {{"message", messages.back().c_str()}}});
    }
  }
  expect_solves(cases);
}

const SolveCase BEARING_CAPACITY[] = {
    {"terzaghi_bearing_capacity", TERZAGHI_EXAMPLE, "SOLVED",
     {{"qu", "1848052.0"}, {"qa", "616017.333333"}, {"q_net", "1821052.0"}}},
    {"terzaghi_bearing_capacity",
     R"({"c": "0 kPa", "gam": "19 kN/m^3", "B": "1.5 m", "Df": "1 m", "Nc": 57.75, "Nq": 41.44, "Ngamma": 45.41})",
     "SOLVED", {{"qu", "1434452.5"}, {"qa", "478150.833333"}, {"q_net", "1415452.5"}}},
    // Without shape and FS: a strip with FS 3.
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"shape": "strip", "FS": 3})"), "SOLVED",
     {{"qu", "1693960.0"}, {"qa", "564653.333333"}, {"q_net", "1666960.0"}}},
    {"terzaghi_bearing_capacity",
     R"({"c": "20000 Pa", "gam": "18000 N/m^3", "B": "2 m", "Df": "1.5 m", "Nc": 37.16, "Nq": 22.46, "Ngamma": 19.13})",
     "SOLVED", {{"qu", "1693960.0"}, {"qa", "564653.333333"}, {"q_net", "1666960.0"}}},
    // The least factors, no embedment: q_net equals qu.
    {"terzaghi_bearing_capacity",
     inputs_with(TERZAGHI_EXAMPLE, R"({"Df": "0 m", "Nc": 5.14, "Nq": 1, "Ngamma": 0, "shape": "circular", )"
                                   R"("FS": 2.5})"),
     "SOLVED", {{"qu", "133640.0"}, {"qa", "53456.0"}, {"q_net", "133640.0"}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"Nc": 3})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: the bearing capacity factors must satisfy "
                  "Nc >= 5.14, Nq >= 1, Ngamma >= 0."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"Nc": 5.13})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: the bearing capacity factors must satisfy "
                  "Nc >= 5.14, Nq >= 1, Ngamma >= 0."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"Nq": 0.99})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: the bearing capacity factors must satisfy "
                  "Nc >= 5.14, Nq >= 1, Ngamma >= 0."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"Ngamma": -0.01})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: the bearing capacity factors must satisfy "
                  "Nc >= 5.14, Nq >= 1, Ngamma >= 0."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"c": "-1 Pa"})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: c and Df must be zero or positive."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"Df": "-0.1 m"})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: c and Df must be zero or positive."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"FS": 0})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: FS must be positive."}}},
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"B": "0 m"})"), "INVALID_INPUT",
     {{"message", "Terzaghi bearing capacity with stated factors: B must be positive."}}},
    // Solve matches the choice before the procedure runs, and names the input.
    {"terzaghi_bearing_capacity", inputs_with(TERZAGHI_EXAMPLE, R"({"shape": "rectangular"})"), "INVALID_INPUT",
     {{"message", "shape: one of strip, square, circular; got 'rectangular'."}}},

    {"strip_footing_bearing_capacity", STRIP_FOOTING_EXAMPLE, "SOLVED",
     {{"qu", "935050.042512"}, {"qa", "311683.347504"}, {"Nc", "30.1396277915"}, {"Nq", "18.4011222187"},
      {"Ngamma", "22.4024862711"}}},
    {"strip_footing_bearing_capacity",
     R"({"c": "0 kPa", "phi": 35, "gam": "19 kN/m^3", "B": "2 m", "Df": "1.5 m", "FS": 2.5})", "SOLVED",
     {{"qu", "1861485.11566"}, {"qa", "744594.046262"}, {"Nc", "46.123598689"}, {"Nq", "33.2960914914"},
      {"Ngamma", "48.0287635868"}}},
    // The ends of the friction angle.
    {"strip_footing_bearing_capacity", R"({"c": "0 Pa", "phi": 20, "gam": "18000 N/m^3", "B": "1 m", "Df": "0 m"})",
     "SOLVED",
     {{"qu", "48476.8618793"}, {"qa", "16158.9539598"}, {"Nc", "14.8347117779"}, {"Nq", "6.39939352109"},
      {"Ngamma", "5.38631798659"}}},
    {"strip_footing_bearing_capacity",
     R"({"c": "5000 Pa", "phi": 45, "gam": "18000 N/m^3", "B": "1 m", "Df": "1 m", "FS": 1})", "SOLVED",
     {{"qu", "5542827.46568"}, {"qa", "5542827.46568"}, {"Nc", "133.873840626"}, {"Nq", "134.873840626"},
      {"Ngamma", "271.747681253"}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"phi": 60})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: the friction angle must lie between 20 and 45 "
                  "degrees."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"phi": 19.9})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: the friction angle must lie between 20 and 45 "
                  "degrees."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"phi": 45.1})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: the friction angle must lie between 20 and 45 "
                  "degrees."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"phi": 0})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: the friction angle must lie between 20 and 45 "
                  "degrees."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"Df": "-1 m"})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: c and Df must be zero or positive."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"FS": 0})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: FS must be positive."}}},
    {"strip_footing_bearing_capacity", inputs_with(STRIP_FOOTING_EXAMPLE, R"({"B": "0 m"})"), "INVALID_INPUT",
     {{"message", "Ultimate bearing capacity of a strip footing: B must be positive."}}},
};

// The strip footing derives its factors from phi: Nq = exp(pi * tan(phi)) * tan^2(45 + phi/2), Nc
// = (Nq - 1) / tan(phi) and Ngamma = 2 * (Nq + 1) * tan(phi). At 30 degrees these are 18.4011,
// 30.1396 and 22.4025, so qu = 301396 + 331220 + 302434 = 935050. At 45 degrees the tangent is 1,
// so Nc is exactly one less than Nq, and FS 1 makes qa equal qu. An angle of 0, where the quotient
// for Nc would divide by zero, is already refused by the lower limit of 20.
TEST(ProceduresFoundations, BearingCapacity) { expect_solves(BEARING_CAPACITY); }

const SolveCase STRESSES_BELOW_LOADS[] = {
    {"stress_below_strip_load", STRIP_LOAD_EXAMPLE, "SOLVED", {{"dsigma", "39581.8696409"}, {"I", "0.395818696409"}}},
    // No offset is x = 0; x and -x agree.
    {"stress_below_strip_load", inputs_with(STRIP_LOAD_EXAMPLE, R"({"x": "0 m"})"), "SOLVED",
     {{"dsigma", "39581.8696409"}, {"I", "0.395818696409"}}},
    {"stress_below_strip_load", R"({"q": "150 kPa", "B": "3 m", "z": "2 m", "x": "2.5 m"})", "SOLVED",
     {{"dsigma", "30724.9147049"}, {"I", "0.204832764699"}}},
    {"stress_below_strip_load", R"({"q": "150 kPa", "B": "3 m", "z": "2 m", "x": "-2.5 m"})", "SOLVED",
     {{"dsigma", "30724.9147049"}, {"I", "0.204832764699"}}},
    // Just below the surface: 1/2 under the edge, 1 under the centre.
    {"stress_below_strip_load", inputs_with(STRIP_LOAD_EXAMPLE, R"({"z": "0.0001 m", "x": "1 m"})"), "SOLVED",
     {{"dsigma", "50000.0"}, {"I", "0.5"}}},
    {"stress_below_strip_load", inputs_with(STRIP_LOAD_EXAMPLE, R"({"z": "0.0001 m"})"), "SOLVED",
     {{"dsigma", "100000.0"}, {"I", "1.0"}}},
    {"stress_below_rectangular_load", RECTANGLE_EXAMPLE, "SOLVED",
     {{"dsigma", "21414.5857952"}, {"I", "0.107072928976"}}},
    // B and L swapped agree.
    {"stress_below_rectangular_load", inputs_with(RECTANGLE_EXAMPLE, R"({"B": "3 m", "L": "2 m"})"), "SOLVED",
     {{"dsigma", "21414.5857952"}, {"I", "0.107072928976"}}},
    {"stress_below_rectangular_load", R"({"q": "120 kPa", "B": "4 m", "L": "6 m", "z": "3 m", "position": "centre"})",
     "SOLVED", {{"dsigma", "69630.3219317"}, {"I", "0.580252682764"}}},
    // Solve matches a choice without case.
    {"stress_below_rectangular_load", R"({"q": "120 kPa", "B": "4 m", "L": "6 m", "z": "3 m", "position": "Centre"})",
     "SOLVED", {{"dsigma", "69630.3219317"}, {"I", "0.580252682764"}}},
    // Just below the surface: 1/4 under a corner, 1 under the centre.
    {"stress_below_rectangular_load", inputs_with(RECTANGLE_EXAMPLE, R"({"q": "100000 Pa", "z": "0.001 m"})"),
     "SOLVED", {{"dsigma", "24999.9999984"}, {"I", "0.249999999984"}}},
    {"stress_below_rectangular_load",
     inputs_with(RECTANGLE_EXAMPLE, R"({"q": "100000 Pa", "z": "0.001 m", "position": "centre"})"), "SOLVED",
     {{"dsigma", "99999.9999499"}, {"I", "0.999999999499"}}},
    {"stress_below_circular_load", CIRCLE_EXAMPLE, "SOLVED", {{"dsigma", "63594.7771265"}, {"I", "0.423965180843"}}},
    {"stress_below_circular_load", R"({"q": "100 kPa", "a": "5 m", "z": "10 m"})", "SOLVED",
     {{"dsigma", "28445.82472"}, {"I", "0.2844582472"}}},
    // From 1 just below the surface towards 0 with depth.
    {"stress_below_circular_load", inputs_with(CIRCLE_EXAMPLE, R"({"q": "100000 Pa", "z": "0.001 m"})"), "SOLVED",
     {{"dsigma", "99999.9999875"}, {"I", "0.999999999875"}}},
    // 1 - (1 + (a/z)^2)^-1.5 lost its last five digits here (...6999995e-6);
    // the true value (mpmath) is 5.99997000014e-6.
    {"stress_below_circular_load", inputs_with(CIRCLE_EXAMPLE, R"({"q": "100000 Pa", "z": "1000 m"})"), "SOLVED",
     {{"dsigma", "0.599997000014"}, {"I", "5.99997000014e-6"}}},
    {"stress_below_strip_load", inputs_with(STRIP_LOAD_EXAMPLE, R"({"z": "0 m"})"), "INVALID_INPUT",
     {{"message", "Vertical stress below a uniformly loaded strip: z must be positive."}}},
    {"stress_below_strip_load", inputs_with(STRIP_LOAD_EXAMPLE, R"({"q": "0 Pa"})"), "INVALID_INPUT",
     {{"message", "Vertical stress below a uniformly loaded strip: q must be positive."}}},
    {"stress_below_rectangular_load", inputs_with(RECTANGLE_EXAMPLE, R"({"z": "0 m"})"), "INVALID_INPUT",
     {{"message", "Vertical stress below a uniformly loaded rectangle (Newmark): z must be positive."}}},
    {"stress_below_circular_load", inputs_with(CIRCLE_EXAMPLE, R"({"z": "0 m"})"), "INVALID_INPUT",
     {{"message", "Vertical stress below the centre of a uniformly loaded circle: z must be positive."}}},
};

// Under the centre of a rectangle the stress is four times the corner value of a quarter of it:
// the 4 by 6 load counts as four loads of 2 by 3. For the circle I = 1 - (1 + (a/z)^2)^-1.5, which
// is 1 - 1.444444^-1.5 = 0.423965 for a = 2 and z = 3. At z = 1000 the subtracted term is so close
// to 1 that a plain subtraction cancels leading digits, so that row guards a form that keeps all
// twelve.
TEST(ProceduresFoundations, StressesBelowLoads) { expect_solves(STRESSES_BELOW_LOADS); }

// Solve matches a choice among the declared ones before the procedure runs;
// the procedures' own exact tests answer only a direct call of the hook.
TEST(ProceduresFoundations, ChoicesOnlyTheDispatcherChecks) {
  // These two build inputs that are already coerced, as a direct call of the hook takes them:
  // plain numbers without units, so 20000 stands where the solve cases write "20000 Pa".
  const auto num = [](double x) { return qv::CoercedValue::real(x); };
  const auto text = [](const char* s) { return qv::CoercedValue::text(s); };
  // The inputs are valid but have neither shape nor FS. Each Terzaghi case adds only the shape,
  // and the refusal it expects is still the one about the shape, not about the absent FS.
  const qv::TypedInputs footing = {{"c", num(20000)},   {"gam", num(18000)}, {"B", num(2)},
                                   {"Df", num(1.5)},    {"Nc", num(37.16)},  {"Nq", num(22.46)},
                                   {"Ngamma", num(19.13)}};
  // The inputs are taken by value, so each case changes its own copy and the shared footing stays
  // as it is. An existing symbol would be replaced and a new one is added.
  const auto with = [](qv::TypedInputs inputs, const char* symbol, qv::CoercedValue value) {
    inputs.insert_or_assign(symbol, std::move(value));
    return inputs;
  };
  // "Square" and "Centre" differ from valid choices only in their capitals. The procedures compare
  // exactly and refuse them, whereas solve accepts "Centre" in STRESSES_BELOW_LOADS because it
  // matches without case first.
  const struct {
    const char* key;
    qv::TypedInputs inputs;
    const char* message;
  } cases[] = {
      {"terzaghi_bearing_capacity", with(footing, "shape", text("rectangular")),
       "the footing must be strip, square or circular"},
      {"terzaghi_bearing_capacity", with(footing, "shape", text("Square")),
       "the footing must be strip, square or circular"},
      {"stress_below_rectangular_load",
       {{"q", num(120000)}, {"B", num(4)}, {"L", num(6)}, {"z", num(3)}, {"position", text("Centre")}},
       "position is corner or centre"},
  };
  // The outcome carries the procedure's bare sentence. The procedure's name in front and the full
  // stop at the end, seen in the solve cases, are absent at this level.
  for (const auto& c : cases) EXPECT_EQ(dispatch_outcome(c.key, c.inputs), std::string("invalid: ") + c.message);
}

}  // namespace
