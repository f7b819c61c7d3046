// The open-channel procedures: weirs, sections, Manning and Chezy flow,
// normal, critical and alternate depths, the hydraulic jump and the
// gradually varied flow profile, solved as users reach them, and the
// helpers the finishers share. Expected values: CPython following the
// procedures' operation order step by step, cleaned to 12 significant
// digits as the procedures do.

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "civil/dispatch.hpp"
#include "civil/finish.hpp"
#include "civil/toolkit.hpp"
#include "procedure_harness.hpp"
#include "procedures/open_channel/open_channel.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

// Renders a value or an error as one string, so a single EXPECT_EQ covers both outcomes and a
// wrong error shows its message. Values use Python's repr: strings keep their quotes, as in
// 'critical', and floats show every digit needed to tell them apart, so 3.5999999999999996 is not
// mistaken for 3.6.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

// The native hook's result for Float inputs, before the engine's finishing.
qv::NativeResult dispatch(const char* key, std::initializer_list<std::pair<const char*, double>> inputs) {
  // Each number is wrapped as a real, so an integer literal such as 20 reaches the procedure as
  // the double 20.0. No JSON is parsed on this path, which lets a test read the raw NativeResult,
  // including the residual.
  qv::TypedInputs in;
  for (const auto& [symbol, x] : inputs) in.emplace(symbol, qv::CoercedValue::real(x));
  qv::NativeResult out;
  // The hook reports through its first argument, so out must exist before the call and is read
  // only after it.
  civil::dispatch_native(out, key, in);
  return out;
}

// Weirs and the orifice.
const SolveCase WEIRS[] = {
    {"rectangular_weir_discharge", R"({"Cd": 0.62, "b": 2.0, "H": 0.35})", "SOLVED",
     {{"Q", "0.758196882083"}, {"L_eff", "2.0"}}},
    {"rectangular_weir_discharge", R"({"Cd": 0.6, "b": 1.5, "H": 0.4, "contractions": 2})", "SOLVED",
     {{"Q", "0.636484488672"}, {"L_eff", "1.42"}}},
    {"rectangular_weir_discharge", R"({"Cd": 1.0, "b": 2.0, "H": 0.35})", "SOLVED",
     {{"Q", "1.22289819691"}, {"L_eff", "2.0"}}},
    {"rectangular_weir_discharge", R"({"Cd": 1.4, "b": 2.0, "H": 0.35})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: the discharge coefficient must not exceed 1."}}},
    {"rectangular_weir_discharge", R"({"Cd": 0.0, "b": 2.0, "H": 0.35})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: Cd must be positive."}}},
    {"rectangular_weir_discharge", R"({"Cd": 5.0, "b": 2.0, "H": 0.0})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: H must be positive."}}},
    {"rectangular_weir_discharge", R"({"Cd": 0.6, "b": 2.0, "H": 0.35, "contractions": 3})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: the number of end contractions is 0, 1 or 2."}}},
    {"rectangular_weir_discharge", R"({"Cd": 0.6, "b": 2.0, "H": 0.35, "contractions": -1})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: the number of end contractions is 0, 1 or 2."}}},
    {"rectangular_weir_discharge", R"({"Cd": 0.6, "b": 0.05, "H": 0.3, "contractions": 2})", "INVALID_INPUT",
     {{"message", "Sharp-crested rectangular weir discharge: the effective crest length b - 0.1 n H must be "
                  "positive."}}},
    {"v_notch_weir_discharge", R"({"Cd": 0.58, "theta": 90.0, "H": 0.25})", "SOLVED", {{"Q", "0.0428179868747"}}},
    {"v_notch_weir_discharge", R"({"Cd": 0.6, "theta": 60.0, "H": 0.15})", "SOLVED", {{"Q", "0.0071312719763"}}},
    {"v_notch_weir_discharge", R"({"Cd": 0.6, "theta": 180.0, "H": 0.15})", "INVALID_INPUT",
     {{"message", "V-notch (triangular) weir discharge: the notch angle must be below 180 degrees."}}},
    {"v_notch_weir_discharge", R"({"Cd": 0.6, "theta": 0.0, "H": 0.15})", "INVALID_INPUT",
     {{"message", "V-notch (triangular) weir discharge: theta must be positive."}}},
    {"broad_crested_weir_discharge", R"({"Cd": 0.95, "b": 5, "H": 0.6})", "SOLVED",
     {{"Q", "3.76372687638"}, {"yc", "0.4"}}},
    {"broad_crested_weir_discharge", R"({"Cd": 1, "b": 2, "H": 0.3})", "SOLVED",
     {{"Q", "0.560285641437"}, {"yc", "0.2"}}},
    {"broad_crested_weir_discharge", R"({"Cd": 1.2, "b": 2, "H": 0.3})", "SOLVED",
     {{"Q", "0.672342769724"}, {"yc", "0.2"}}},
    {"broad_crested_weir_discharge", R"({"Cd": 1.2000000001, "b": 5, "H": 0.6})", "INVALID_INPUT",
     {{"message", "Broad-crested weir discharge: the discharge coefficient must not exceed 1.2."}}},
    {"broad_crested_weir_discharge", R"({"Cd": 0, "b": 5, "H": 0.6})", "INVALID_INPUT",
     {{"message", "Broad-crested weir discharge: Cd must be positive."}}},
    {"orifice_discharge", R"({"Cd": 0.61, "d": 0.05, "h": 3.0})", "SOLVED",
     {{"Q", "0.00918903390447"}, {"V_ideal", "7.67202711153"}, {"area", "0.00196349540849"}}},
    {"orifice_discharge", R"({"Cd": 1.3, "d": 0.05, "h": 3.0})", "INVALID_INPUT",
     {{"message", "Discharge through a small orifice under a head: the discharge coefficient must not exceed 1."}}},
    {"orifice_discharge", R"({"Cd": 0.61, "d": 0.05, "h": 0.0})", "INVALID_INPUT",
     {{"message", "Discharge through a small orifice under a head: h must be positive."}}},
};

TEST(ProceduresOpenChannel, WeirsAndOrifice) { expect_solves(WEIRS); }

// Rectangular, trapezoidal and part-full circular sections.
const SolveCase SECTIONS[] = {
    {"rectangular_channel_section", R"({"b": 3.0, "y": 1.2})", "SOLVED",
     {{"A", "3.6"}, {"P", "5.4"}, {"R", "0.666666666667"}, {"T", "3.0"}, {"Dh", "1.2"}}},
    {"rectangular_channel_section", R"({"b": 0.6, "y": 0.25})", "SOLVED",
     {{"A", "0.15"}, {"P", "1.1"}, {"R", "0.136363636364"}, {"T", "0.6"}, {"Dh", "0.25"}}},
    {"rectangular_channel_section", R"({"b": 3.0, "y": -1.0})", "INVALID_INPUT",
     {{"message", "Rectangular channel: area, wetted perimeter, hydraulic radius: y must be positive."}}},
    {"trapezoidal_channel_section", R"({"b": 4.0, "y": 1.5, "z": 2.0})", "SOLVED",
     {{"A", "10.5"}, {"P", "10.7082039325"}, {"R", "0.98055659625"}, {"T", "10.0"}, {"Dh", "1.05"}}},
    {"trapezoidal_channel_section", R"({"b": 0.0, "y": 0.8, "z": 1.0})", "SOLVED",
     {{"A", "0.64"}, {"P", "2.2627416998"}, {"R", "0.282842712475"}, {"T", "1.6"}, {"Dh", "0.4"}}},
    {"trapezoidal_channel_section", R"({"b": 3.0, "y": 1.2, "z": 0.0})", "SOLVED",
     {{"A", "3.6"}, {"P", "5.4"}, {"R", "0.666666666667"}, {"T", "3.0"}, {"Dh", "1.2"}}},
    {"trapezoidal_channel_section", R"({"b": 0.0, "y": 0.8, "z": 0.0})", "INVALID_INPUT",
     {{"message", "Trapezoidal channel: area, wetted perimeter, hydraulic radius: need b >= 0, z >= 0 and not both "
                  "zero."}}},
    {"trapezoidal_channel_section", R"({"b": 4.0, "y": 0.8, "z": -1.0})", "INVALID_INPUT",
     {{"message", "Trapezoidal channel: area, wetted perimeter, hydraulic radius: need b >= 0, z >= 0 and not both "
                  "zero."}}},
    {"trapezoidal_channel_section", R"({"b": 1e999, "y": 0.8, "z": 1.0})", "INVALID_INPUT",
     {{"message", "Trapezoidal channel: area, wetted perimeter, hydraulic radius: b must be a finite number."}}},
    {"trapezoidal_channel_section", R"({"b": 1e999, "y": 0.0, "z": 1.0})", "INVALID_INPUT",
     {{"message", "Trapezoidal channel: area, wetted perimeter, hydraulic radius: y must be positive."}}},
    {"circular_channel_section", R"({"D": 1, "y": 0.6})", "SOLVED",
     {{"A", "0.492028356752"}, {"P", "1.77215424759"}, {"R", "0.277644204743"}, {"T", "0.979795897113"},
      {"Dh", "0.502174338759"}, {"theta", "203.073918066"}}},
    {"circular_channel_section", R"({"D": 0.45, "y": 0.1})", "SOLVED",
     {{"A", "0.0263165125095"}, {"P", "0.44179441046"}, {"R", "0.0595673278936"}, {"T", "0.374165738677"},
      {"Dh", "0.0703338381608"}, {"theta", "112.502022808"}}},
    // Half full: theta exactly 180 degrees, T = D, A = pi D^2/8.
    {"circular_channel_section", R"({"D": 2, "y": 1})", "SOLVED",
     {{"A", "1.57079632679"}, {"P", "3.14159265359"}, {"R", "0.5"}, {"T", "2.0"}, {"Dh", "0.785398163397"},
      {"theta", "180.0"}}},
    {"circular_channel_section", R"({"D": 1, "y": 1})", "INVALID_INPUT",
     {{"message", "Part-full circular conduit: area, wetted perimeter, hydraulic radius: the depth must be below "
                  "the diameter (a part-full section)."}}},
    {"circular_channel_section", R"({"D": 1, "y": 1.2})", "INVALID_INPUT",
     {{"message", "Part-full circular conduit: area, wetted perimeter, hydraulic radius: the depth must be below "
                  "the diameter (a part-full section)."}}},
    {"circular_channel_section", R"({"D": 1, "y": 0})", "INVALID_INPUT",
     {{"message", "Part-full circular conduit: area, wetted perimeter, hydraulic radius: y must be positive."}}},
    {"circular_channel_section", R"({"D": 0, "y": 0})", "INVALID_INPUT",
     {{"message", "Part-full circular conduit: area, wetted perimeter, hydraulic radius: D must be positive."}}},
    // A depth this small rounds the wetted arc to nothing and A / P divides by
    // zero: the inputs' fault.
    {"circular_channel_section", R"({"D": 1, "y": 1e-17})", "INVALID_INPUT",
     {{"message", "Part-full circular conduit: area, wetted perimeter, hydraulic radius: these inputs are out of the range this calculation can handle: a value overflowed or came out as zero."}}},
};

// For the trapezoid with b = 4, y = 1.5, z = 2: A = (4 + 2*1.5)*1.5 = 10.5, T = 4 + 2*2*1.5 = 10
// and Dh = A/T = 1.05. With z = 0 it must agree with the rectangle of the same b and y. The
// circular angle is 2 acos(1 - 2y/D), so y = 0.6 D gives 203.07 degrees. JSON's 1e999 is beyond
// the range of a double and stands for infinity; paired with y = 0 it is y that gets reported, so
// the order of the checks matters.
TEST(ProceduresOpenChannel, ChannelSections) { expect_solves(SECTIONS); }

// Manning's flow and the Manning n of a Chezy coefficient.
const SolveCase MANNING[] = {
    {"manning_velocity", R"({"R": 0.8, "S": 0.0005, "n": 0.015})", "SOLVED", {{"V", "1.28465664533"}}},
    {"manning_velocity", R"({"R": 2.5, "S": 0.0002, "n": 0.035})", "SOLVED", {{"V", "0.744286758512"}}},
    {"manning_velocity", R"({"R": 0.8, "S": 0.0005, "n": 0.5})", "INVALID_INPUT",
     {{"message", "Manning velocity from hydraulic radius: Manning's n must lie between 0.005 and 0.2."}}},
    {"manning_velocity", R"({"R": 0.8, "S": 1.0, "n": 0.015})", "INVALID_INPUT",
     {{"message", "Manning velocity from hydraulic radius: the slope S is a fraction (m/m) below 1."}}},
    {"manning_velocity", R"({"R": 0.8, "S": 0.0, "n": 0.015})", "INVALID_INPUT",
     {{"message", "Manning velocity from hydraulic radius: S must be positive."}}},
    {"manning_rectangular_discharge", R"({"b": 3.0, "y": 1.2, "S": 0.001, "n": 0.013})", "SOLVED",
     {{"Q", "6.68290020277"}, {"V", "1.85636116744"}, {"A", "3.6"}, {"R", "0.666666666667"}}},
    {"manning_rectangular_discharge", R"({"b": 6.0, "y": 2.0, "S": 0.0004, "n": 0.03})", "SOLVED",
     {{"Q", "9.03394587726"}, {"V", "0.752828823105"}, {"A", "12.0"}, {"R", "1.2"}}},
    {"manning_rectangular_discharge", R"({"b": 3.0, "y": 0.0, "S": 0.001, "n": 0.3})", "INVALID_INPUT",
     {{"message", "Manning discharge in a rectangular channel: y must be positive."}}},
    {"manning_trapezoidal_discharge", R"({"b": 4.0, "y": 1.5, "z": 2.0, "S": 0.0008, "n": 0.025})", "SOLVED",
     {{"Q", "11.7249066655"}, {"V", "1.11665777767"}, {"A", "10.5"}, {"R", "0.98055659625"}}},
    {"manning_trapezoidal_discharge", R"({"b": 0.0, "y": 1.5, "z": 0.0, "S": 0.0008, "n": 0.3})", "INVALID_INPUT",
     {{"message", "Manning discharge in a trapezoidal channel: need b >= 0, z >= 0 and not both zero."}}},
    {"manning_partially_full_pipe", R"({"D": 0.6, "y": 0.3, "S": 0.005, "n": 0.013})", "SOLVED",
     {{"Q", "0.217085862993"}, {"V", "1.53556836314"}, {"A", "0.141371669412"}, {"R", "0.15"},
      {"Q_full", "0.434171725987"}, {"ratio", "0.499999999999"}}},
    {"manning_partially_full_pipe", R"({"D": 1.2, "y": 0.9, "S": 0.001, "n": 0.015})", "SOLVED",
     {{"Q", "0.974343007569"}, {"V", "1.07086333664"}, {"A", "0.909866809543"}, {"R", "0.362024500735"},
      {"Q_full", "1.06850186423"}, {"ratio", "0.911877686123"}}},
    {"manning_partially_full_pipe", R"({"D": 0.6, "y": 0.6, "S": 0.005, "n": 0.013})", "SOLVED",
     {{"Q", "0.434171725987"}, {"V", "1.53556836314"}, {"A", "0.282743338823"}, {"R", "0.15"},
      {"Q_full", "0.434171725987"}, {"ratio", "1.0"}}},
    {"manning_partially_full_pipe", R"({"D": 0.6, "y": 0.8, "S": 0.005, "n": 0.013})", "INVALID_INPUT",
     {{"message", "Manning flow in a part-full circular pipe: the depth cannot exceed the diameter."}}},
    {"manning_from_chezy", R"({"C": 60.0, "R": 1.2})", "SOLVED", {{"n", "0.0171808886814"}}},
    {"manning_from_chezy", R"({"C": 35.0, "R": 0.4})", "SOLVED", {{"n", "0.0245249776838"}}},
    {"manning_from_chezy", R"({"C": 5.0, "R": 1.0})", "SOLVED", {{"n", "0.2"}}},
    {"manning_from_chezy", R"({"C": 4.0, "R": 1.0})", "INVALID_INPUT",
     {{"message", "Manning's n from a Chezy coefficient: the equivalent Manning n falls outside 0.005 to 0.2."}}},
    {"manning_from_chezy", R"({"C": 0.0, "R": 1.0})", "INVALID_INPUT",
     {{"message", "Manning's n from a Chezy coefficient: C must be positive."}}},
};

// Velocity is R^(2/3) S^(1/2) / n. The half-full pipe expects a ratio of 0.499999999999, not 0.5:
// that is 0.217085862993 / 0.434171725987, the quotient of the two discharges after rounding to 12
// digits. Dividing before rounding would change this row. A depth equal to the diameter is
// accepted here, unlike in the circular section procedure. For the conversion n = R^(1/6) / C, R =
// 1 makes C = 5 land on the inclusive limit 0.2, and C = 4 gives 0.25, which is refused.
TEST(ProceduresOpenChannel, ManningFlow) { expect_solves(MANNING); }

// Chezy's velocity and the Chezy coefficient of a Manning n.
const SolveCase CHEZY[] = {
    {"chezy_velocity", R"({"C": 55, "R": 1.1, "S": 0.0004})", "SOLVED", {{"V", "1.15368973299"}}},
    {"chezy_velocity", R"({"C": 40, "R": 0.5, "S": 0.002})", "SOLVED", {{"V", "1.26491106407"}}},
    {"chezy_velocity", R"({"C": 55, "R": 1.1, "S": 1})", "INVALID_INPUT",
     {{"message", "Chezy velocity: the slope S is a fraction (m/m) below 1."}}},
    {"chezy_velocity", R"({"C": 55, "R": 0, "S": 1})", "INVALID_INPUT",
     {{"message", "Chezy velocity: R must be positive."}}},
    {"chezy_velocity", R"({"C": 0, "R": 1.1, "S": 0.0004})", "INVALID_INPUT",
     {{"message", "Chezy velocity: C must be positive."}}},
    {"chezy_velocity", R"({"C": -1, "R": 1e999, "S": 0.0004})", "INVALID_INPUT",
     {{"message", "Chezy velocity: R must be a finite number."}}},
    {"chezy_from_manning", R"({"n": 0.013, "R": 0.75})", "SOLVED", {{"C", "73.3218686921"}}},
    {"chezy_from_manning", R"({"n": 0.03, "R": 2})", "SOLVED", {{"C", "37.4154016103"}}},
    // Both ends of the roughness range are allowed.
    {"chezy_from_manning", R"({"n": 0.005, "R": 1})", "SOLVED", {{"C", "200.0"}}},
    {"chezy_from_manning", R"({"n": 0.2, "R": 1})", "SOLVED", {{"C", "5.0"}}},
    {"chezy_from_manning", R"({"n": 0.25, "R": 0.75})", "INVALID_INPUT",
     {{"message", "Chezy coefficient from Manning's n: Manning's n must lie between 0.005 and 0.2."}}},
    {"chezy_from_manning", R"({"n": 0.25, "R": 0})", "INVALID_INPUT",
     {{"message", "Chezy coefficient from Manning's n: R must be positive."}}},
    {"chezy_from_manning", R"({"n": 0, "R": 1})", "INVALID_INPUT",
     {{"message", "Chezy coefficient from Manning's n: n must be positive."}}},
};

// Velocity is C sqrt(R S), so 55 * sqrt(1.1 * 0.0004) gives 1.1537. The reverse conversion is C =
// R^(1/6) / n; with R = 1 the two limits of n give 1/0.005 = 200 and 1/0.2 = 5. Several rows break
// two rules at once to fix which message wins: R = 0 is reported ahead of S = 1, an infinite R
// ahead of a negative C, and R = 0 ahead of an n outside its range.
TEST(ProceduresOpenChannel, ChezyFlow) { expect_solves(CHEZY); }

// Normal depths found by bisection below the 10 km depth limit.
const SolveCase NORMAL_DEPTH[] = {
    {"normal_depth_rectangular", R"({"Q": 10.0, "b": 4.0, "S": 0.0005, "n": 0.015})", "SOLVED",
     {{"yn", "1.75441668808"}, {"V", "1.42497504554"}, {"Fr", "0.3434838961"}}},
    {"normal_depth_rectangular", R"({"Q": 2.5, "b": 1.5, "S": 0.002, "n": 0.025})", "SOLVED",
     {{"yn", "1.48278653078"}, {"V", "1.12400985042"}, {"Fr", "0.294710966962"}}},
    {"normal_depth_rectangular", R"({"Q": 300.0, "b": 1.0, "S": 0.0001, "n": 0.2})", "SOLVED",
     {{"yn", "9524.73963056"}, {"V", "0.0314969239723"}, {"Fr", "0.000103040292336"}}},
    {"normal_depth_rectangular", R"({"Q": 1000.0, "b": 1.0, "S": 0.0001, "n": 0.2})", "INVALID_INPUT",
     {{"message", "Normal depth in a rectangular channel: the discharge exceeds what the channel can carry below "
                  "the depth limit."}}},
    {"normal_depth_rectangular", R"({"Q": 10.0, "b": 4.0, "S": 0.0005, "n": 0.3})", "INVALID_INPUT",
     {{"message", "Normal depth in a rectangular channel: Manning's n must lie between 0.005 and 0.2."}}},
    {"normal_depth_rectangular", R"({"Q": 10.0, "b": 4.0, "S": 1.0, "n": 0.015})", "INVALID_INPUT",
     {{"message", "Normal depth in a rectangular channel: the slope S is a fraction (m/m) below 1."}}},
    {"normal_depth_trapezoidal", R"({"Q": 20.0, "b": 5.0, "z": 2.0, "S": 0.0004, "n": 0.025})", "SOLVED",
     {{"yn", "2.1655840504"}, {"V", "0.989735022071"}, {"A", "20.2074288108"}, {"Fr", "0.259831254317"}}},
    {"normal_depth_trapezoidal", R"({"Q": 1.2, "b": 1.0, "z": 1.0, "S": 0.003, "n": 0.018})", "SOLVED",
     {{"yn", "0.538530204014"}, {"V", "1.44832208538"}, {"A", "0.828544984649"}, {"Fr", "0.732145111446"}}},
    // A triangular channel (b = 0).
    {"normal_depth_trapezoidal", R"({"Q": 1.0, "b": 0.0, "z": 1.0, "S": 0.001, "n": 0.013})", "SOLVED",
     {{"yn", "0.929212418873"}}},
};

// The rows with b = 1, S = 0.0001 and n = 0.2 sit on either side of the depth limit. In so deep
// and narrow a channel R approaches b/2 = 0.5, so the velocity levels off near 0.0315 m/s and the
// capacity at 10,000 m is about 315. A discharge of 300 therefore still has a root, at 9524.7 m,
// and 1000 has none. Changing the limit moves this boundary.
TEST(ProceduresOpenChannel, NormalDepth) { expect_solves(NORMAL_DEPTH); }

// Critical depths; the trapezoidal one passes its self-check.
const SolveCase CRITICAL_DEPTH[] = {
    {"critical_depth_rectangular", R"({"Q": 8, "b": 3})", "SOLVED",
     {{"yc", "0.898302935855"}, {"Vc", "2.9685605604"}, {"Emin", "1.34745440378"}, {"q", "2.66666666667"}}},
    {"critical_depth_rectangular", R"({"Q": 0.5, "b": 1.2})", "SOLVED",
     {{"yc", "0.260597054767"}, {"Vc", "1.59889246269"}, {"Emin", "0.39089558215"}, {"q", "0.416666666667"}}},
    {"critical_depth_rectangular", R"({"Q": 8, "b": -3})", "INVALID_INPUT",
     {{"message", "Critical depth in a rectangular channel: b must be positive."}}},
    {"critical_depth_trapezoidal", R"({"Q": 15, "b": 3, "z": 2})", "SOLVED",
     {{"yc", "1.07108002685"}, {"Ac", "5.5076649284"}, {"Vc", "2.72347722583"}, {"Emin", "1.44912937444"}}},
    // A triangular channel (b = 0) is accepted.
    {"critical_depth_trapezoidal", R"({"Q": 0.8, "b": 0, "z": 1})", "SOLVED",
     {{"yc", "0.665438911247"}, {"Ac", "0.442808944601"}, {"Vc", "1.80664823905"}, {"Emin", "0.831798639059"}}},
    {"critical_depth_trapezoidal", R"({"Q": 15, "b": 3, "z": 0})", "INVALID_INPUT",
     {{"message", "Critical depth in a trapezoidal channel: need b >= 0 and z > 0 (z = 0 is a rectangular channel)."}}},
    {"critical_depth_trapezoidal", R"({"Q": 15, "b": -1, "z": 2})", "INVALID_INPUT",
     {{"message", "Critical depth in a trapezoidal channel: need b >= 0 and z > 0 (z = 0 is a rectangular channel)."}}},
    {"critical_depth_trapezoidal", R"({"Q": 0, "b": -1, "z": 0})", "INVALID_INPUT",
     {{"message", "Critical depth in a trapezoidal channel: Q must be positive."}}},
    {"critical_depth_trapezoidal", R"({"Q": 15, "b": 1e999, "z": 0})", "INVALID_INPUT",
     {{"message", "Critical depth in a trapezoidal channel: b must be a finite number."}}},
    {"critical_depth_circular", R"({"Q": 0.5, "D": 1})", "SOLVED",
     {{"yc", "0.398841268146"}, {"Ac", "0.292234761101"}, {"Vc", "1.71095320117"}, {"Emin", "0.548044166036"}}},
    {"critical_depth_circular", R"({"Q": 0.05, "D": 0.4})", "SOLVED",
     {{"yc", "0.158554683667"}, {"Ac", "0.0463731548167"}, {"Vc", "1.07821001607"}, {"Emin", "0.217807325805"}}},
    {"critical_depth_circular", R"({"Q": 20, "D": 1})", "INVALID_INPUT",
     {{"message", "Critical depth in a circular conduit: the critical depth would exceed 0.95 D: the conduit is "
                  "too small for this discharge."}}},
    {"critical_depth_circular", R"({"Q": 0.5, "D": 0})", "INVALID_INPUT",
     {{"message", "Critical depth in a circular conduit: D must be positive."}}},
    // A vanishing discharge puts the circular critical depth below 1e-12 D.
    {"critical_depth_circular", R"({"Q": 1e-30, "D": 1})", "INVALID_INPUT",
     {{"message", "Critical depth in a circular conduit: no root in the admissible range."}}},
};

// In the rectangle yc = (q^2/g)^(1/3): Q = 8 over b = 3 gives q = 2.6667, yc = 0.8983 and Emin =
// 1.5 yc = 1.3475. The triangular row can be checked by hand as well, since there Emin = 1.25 yc =
// 0.8318. The trapezoidal procedure insists on z > 0 and leaves z = 0 to the rectangular one. The
// circular search has two ends: a depth above 0.95 D is refused with a message about the conduit,
// a vanishing one as having no root.
TEST(ProceduresOpenChannel, CriticalDepth) { expect_solves(CRITICAL_DEPTH); }

// Specific energy, the alternate depth and the Froude number.
const SolveCase SPECIFIC_ENERGY[] = {
    {"alternate_depth_rectangular", R"({"Q": 6, "b": 2, "y": 0.4})", "SOLVED",
     {{"E", "3.26697247706"}, {"y_alt", "3.22280783816"}, {"yc", "0.971682767432"}, {"Fr", "3.7861408301"},
      {"regime", "supercritical"}}},
    {"alternate_depth_rectangular", R"({"Q": 6, "b": 2, "y": 1.8})", "SOLVED",
     {{"E", "1.94157888776"}, {"y_alt", "0.58054737008"}, {"yc", "0.971682767432"}, {"Fr", "0.396623089702"},
      {"regime", "subcritical"}}},
    {"alternate_depth_rectangular", R"({"Q": 6, "b": 2, "y": 0.971682767432})", "INVALID_INPUT",
     {{"message", "Specific energy and alternate depth in a rectangular channel: the flow is at critical depth: "
                  "there is no distinct alternate depth."}}},
    {"alternate_depth_rectangular", R"({"Q": 6, "b": 2, "y": 0})", "INVALID_INPUT",
     {{"message", "Specific energy and alternate depth in a rectangular channel: y must be positive."}}},
    {"channel_froude_number", R"({"Q": 12, "b": 4, "y": 0.5})", "SOLVED",
     {{"Fr", "2.70914184591"}, {"V", "6.0"}, {"regime", "supercritical"}}},
    {"channel_froude_number", R"({"Q": 3, "b": 2.5, "y": 1.4})", "SOLVED",
     {{"Fr", "0.231288845784"}, {"V", "0.857142857143"}, {"regime", "subcritical"}}},
    {"channel_froude_number", R"({"Q": 3.132091952673165, "b": 1, "y": 1})", "SOLVED",
     {{"Fr", "1.0"}, {"V", "3.13209195267"}, {"regime", "critical"}}},
    {"channel_froude_number", R"({"Q": 12, "b": 4, "y": -0.5})", "INVALID_INPUT",
     {{"message", "Froude number of flow in a rectangular channel: y must be positive."}}},
    // Feeding the alternate depth back returns the first depth and E within
    // rounding of the fed-back 12 digits.
    {"alternate_depth_rectangular", R"({"Q": 6, "b": 2, "y": 3.22280783816})", "SOLVED",
     {{"E", "3.26697247707"}, {"y_alt", "0.4"}, {"yc", "0.971682767432"}, {"Fr", "0.165552267777"},
      {"regime", "subcritical"}}},
};

// For Q = 6, b = 2, y = 0.4 the velocity is 7.5 and E = 0.4 + 7.5^2/19.62 = 3.26697. The alternate
// depth 3.2228 has the same E at a velocity of only 0.931. The refused critical row passes yc
// already rounded to 12 digits, so the procedure must treat nearly critical flow as critical. In
// the Froude rows, Q = 3.132091952673165 is sqrt(9.81), which makes Fr equal to 1 at unit width
// and depth.
TEST(ProceduresOpenChannel, SpecificEnergyAndFroudeNumber) { expect_solves(SPECIFIC_ENERGY); }

// The hydraulic jump in a rectangular channel.
const SolveCase HYDRAULIC_JUMP[] = {
    {"hydraulic_jump_rectangular", R"({"Q": 10.0, "b": 2.0, "y1": 0.4})", "SOLVED",
     {{"y2", "3.3752062735"}, {"Fr1", "6.31023471683"}, {"Fr2", "0.257445331789"}, {"dE", "4.87675503526"},
      {"power_loss", "478409.668959"}, {"ratio", "8.43801568375"}}},
    {"hydraulic_jump_rectangular", R"({"Q": 3.0, "b": 1.5, "y1": 0.25})", "SOLVED",
     {{"y2", "1.68541502808"}, {"Fr1", "5.10840685451"}, {"Fr2", "0.291833537115"}, {"dE", "1.75479183224"},
      {"power_loss", "51643.5236227"}, {"ratio", "6.74166011233"}}},
    {"hydraulic_jump_rectangular", R"({"Q": 1.0, "b": 2.0, "y1": 1.0})", "INVALID_INPUT",
     {{"message", "Hydraulic jump in a rectangular channel: the upstream flow must be supercritical (Fr1 > 1) for "
                  "a hydraulic jump."}}},
    {"hydraulic_jump_rectangular", R"({"Q": 1.0, "b": 0.0, "y1": 1.0})", "INVALID_INPUT",
     {{"message", "Hydraulic jump in a rectangular channel: b must be positive."}}},
};

// First row: the velocity is 10/(2*0.4) = 12.5, so Fr1 = 12.5/sqrt(9.81*0.4) = 6.310. The depth
// ratio is (sqrt(1 + 8 Fr1^2) - 1)/2 = 8.438, hence y2 = 3.375. The loss is (y2 - y1)^3/(4 y1 y2)
// = 4.877 m, and the power is 1000*9.81*10*4.877, about 478 kW. The slow row has Fr1 = 0.5/3.132 =
// 0.16, too low for a jump.
TEST(ProceduresOpenChannel, HydraulicJump) { expect_solves(HYDRAULIC_JUMP); }

// Base inputs for the profile rows, which replace only the fields they name. With this Q, b, S0
// and n the normal depth is 2.564 and the critical depth 1.177. The depths in those rows are
// chosen around these two numbers, so changing the flow, width, slope or roughness here can move a
// row into another case.
const char* const CHANNEL = R"({"Q": 20, "b": 5, "S0": 0.0004, "n": 0.015, "y1": 4, "y2": 3})";

// L from mpmath.quad at 15 digits over the same integrand.
const SolveCase GRADUALLY_VARIED_FLOW[] = {
    {"gradually_varied_flow_length", CHANNEL, "SOLVED",
     {{"L", "-4594.58618746"}, {"yn", "2.56382386541"}, {"yc", "1.17710984427"}, {"profile", "M1"}}},
    // Exchanging the depths changes only the sign.
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 3, "y2": 4})"), "SOLVED",
     {{"L", "4594.58618746"}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 2.4, "y2": 1.6})"), "SOLVED",
     {{"L", "2438.48632369"}, {"profile", "M2"}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 3, "y2": 2})"), "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): the depths must stay on one "
                  "side of (and 2% away from) the normal depth."}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 1.2, "y2": 1.1})"), "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): the depths must stay on one "
                  "side of (and 2% away from) the critical depth."}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 3, "y2": 3})"), "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): the two depths must differ."}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"y1": 3, "y2": 3.000002})"), "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): the two depths must differ."}}},
    {"gradually_varied_flow_length", inputs_with(CHANNEL, R"({"S0": 1})"), "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): the slope S is a fraction (m/m) "
                  "below 1."}}},
};

TEST(ProceduresOpenChannel, GraduallyVariedFlowLength) { expect_solves(GRADUALLY_VARIED_FLOW); }

// The working precision is state that outlives a call. A procedure that changes it must put the
// caller's value back on the failing path too, or later calculations would run at a precision
// nobody chose.
TEST(ProceduresOpenChannel, GraduallyVariedFlowKeepsThePrecisionWhenQuadFails) {
  // Depths this small overflow the friction slope inside the integrand.
  qv::set_working_precision(100);
  // At y1 = 1e-160 the velocity is 20/(5e-160) = 4e160, and its square, 1.6e321, is beyond the
  // largest double, about 1.8e308. Both depths lie far below the normal and critical depths and
  // differ by a factor of two, so the checks on sides and on equal depths do not stop the call
  // before the integral.
  EXPECT_TRUE(dispatch("gradually_varied_flow_length",
                       {{"Q", 20}, {"b", 5}, {"S0", 0.0004}, {"n", 0.015}, {"y1", 1e-160}, {"y2", 2e-160}})
                  .is_invalid());
  EXPECT_EQ(qv::working_precision(), 100u);
  // Puts the default back for the tests that follow. EXPECT failures do not leave the test body,
  // so this line runs even when a check above has failed.
  qv::set_working_precision(qv::DEFAULT_WORKING_PRECISION);
}

// Recomputes the residual by hand from the published 12-digit depth and requires the procedure to
// report the same number. A residual taken from the unrounded root would describe a depth the user
// never sees.
TEST(ProceduresOpenChannel, ManningSelfCheckOfTheNormalDepth) {
  const qv::NativeResult out = dispatch("normal_depth_rectangular", {{"Q", 10}, {"b", 4}, {"S", 0.0005}, {"n", 0.015}});
  // ASSERT, not EXPECT: the next line reads the outputs, which are there only if the procedure
  // succeeded, so the test has to stop here otherwise.
  ASSERT_TRUE(out.is_outputs());
  const double r = out.as_outputs().residual;
  EXPECT_LT(r, 1e-9);
  // The residual comes from the rounded depth, not from the procedure.
  const Pv yn(1.75441668808);
  // Manning's velocity at R = A/P = 4 yn/(4 + 2 yn), about 0.9346, times the area 4 yn; the result
  // is close to 10. The order of the factors counts, because the next check compares doubles
  // exactly and regrouping the product may change its last bit.
  const Pv Q = civil::manning_v((4.0 * yn) / (4.0 + 2 * yn), 0.0005, 0.015) * 4.0 * yn;
  // Exact equality is intended: both sides are meant to go through the same double operations, so
  // a tolerance would hide a residual taken from another depth or formula.
  EXPECT_EQ(r, civil::relative_residual(Q, 10.0).as_double().value());
}

// The shared checks hand back an error as a value, and None when the inputs pass. Their messages
// carry no procedure title here, while the solved rows above expect one in front.
TEST(ProceduresOpenChannel, SharedChecksAndRegime) {
  // The first two calls pin the range of n as closed at both ends: 0.005 and 0.2 pass, and 0.3
  // below is refused.
  EXPECT_EQ(repr(civil::check_manning(0.0004, 0.005)), "None");
  EXPECT_EQ(repr(civil::check_manning(0.0004, 0.2)), "None");
  EXPECT_EQ(repr(civil::check_manning(1, 0.013)), "error: the slope S is a fraction (m/m) below 1");
  EXPECT_EQ(repr(civil::check_manning(0, 0.013)), "error: S must be positive");
  EXPECT_EQ(repr(civil::check_manning(0.001, 0.3)), "error: Manning's n must lie between 0.005 and 0.2");
  // Both arguments are bad, and the slope must be the one reported. NaN also needs its own
  // finiteness check, since every ordered comparison with it is false and a plain test such as S
  // <= 0 would let it through.
  EXPECT_EQ(repr(civil::check_manning(std::numeric_limits<double>::quiet_NaN(), -1.0)),
            "error: S must be a finite number");
  // Critical is a band around 1, not a single value, because a computed Froude number rarely hits
  // 1 exactly. A distance of 5e-10 on either side is inside the band and 1e-6 is outside, so the
  // tolerance must stay between those two.
  EXPECT_EQ(repr(civil::flow_regime(1.0000000005)), "'critical'");
  EXPECT_EQ(repr(civil::flow_regime(0.9999999995)), "'critical'");
  EXPECT_EQ(repr(civil::flow_regime(1.000001)), "'supercritical'");
  EXPECT_EQ(repr(civil::flow_regime(0.999999)), "'subcritical'");
}

TEST(ProceduresOpenChannel, SectionsAndClosures) {
  // The section tuples are area, wetted perimeter and top width, left unrounded: 3.0*1.2 is
  // 3.5999999999999996 in doubles. With z = 0 the trapezoid must give the same three values as the
  // rectangle on the next line.
  EXPECT_EQ(repr(civil::trap_section(3.0, 1.2, 0)), "(3.5999999999999996, 5.4, 3.0)");
  EXPECT_EQ(repr(civil::rect_section(3.0, 1.2)), "(3.5999999999999996, 5.4, 3.0)");
  // Here the derived values are added and rounded to 12 digits: R = 3.6/5.4 = 0.666666666667 and
  // Dh = 3.6/3.0 = 1.2. Comparing the repr of the whole dictionary fixes the order of its keys
  // too.
  EXPECT_EQ(repr(civil::section_out(3.6, 5.4, 3.0)), "{'A': 3.6, 'P': 5.4, 'R': 0.666666666667, 'T': 3.0, 'Dh': 1.2}");
  // Each call binds the channel and returns a function of depth alone, which is the form
  // normal_depth_solve takes. The arguments are b, S, n for the rectangle and b, z, S, n for the
  // trapezoid.
  const Pv rect = civil::rect_manning_q(4.0, 0.0005, 0.015);
  const Pv trap = civil::trap_manning_q(5.0, 2.0, 0.0004, 0.025);
  for (const Pv& f : {rect, trap}) {
    // Zero and negative depths carry no flow and give 0.0 instead of an error, so a search may
    // start from an empty channel. A call without a depth yields an error value and does not
    // throw.
    EXPECT_EQ(repr(f(0)), "0.0");
    EXPECT_EQ(repr(f(-1.0)), "0.0");
    EXPECT_EQ(repr(f()), "error: the function takes 1 arguments");
  }
  // The solver returns the raw root, and clean rounds it to the 12 digits expected in the normal
  // depth rows. Its arguments are the discharge function, the target discharge and the depth
  // limit.
  EXPECT_EQ(repr(civil::clean(civil::normal_depth_solve(rect, 10, 10000.0))), "1.75441668808");
  EXPECT_EQ(repr(civil::clean(civil::normal_depth_solve(trap, 20, 10000.0))), "2.1655840504");
  // A discharge equal to the capacity at the limit is refused.
  EXPECT_EQ(repr(civil::normal_depth_solve(rect, rect(10000.0), 10000.0)),
            "error: the discharge exceeds what the channel can carry below the depth limit");
  // A number in place of the function comes back as an error value, so callers can pass it on like
  // other failures.
  EXPECT_EQ(repr(civil::normal_depth_solve(2.0, 10, 10000.0)), "error: object is not callable");
  // minus_target accepts the bad function without complaint; the error appears only when the
  // resulting closure is called. The next line shows the normal case: no flow at depth 0, less the
  // target 1, gives -1.0.
  EXPECT_EQ(repr(civil::minus_target(3.0, 1)(2.0)), "error: object is not callable");
  EXPECT_EQ(repr(civil::minus_target(rect, 1)(0)), "-1.0");
  // A triangular channel 1e-6 deep still carries about 1.2e-16, so the zero result belongs to
  // depths at or below zero and must not be widened to merely small ones.
  EXPECT_GT(civil::trap_manning_q(0.0, 1.0, 0.001, 0.013)(1e-6).as_double().value(), 0.0);
}

}  // namespace
