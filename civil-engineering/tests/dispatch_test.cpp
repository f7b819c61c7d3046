/*
 * Tests how a capability key and a set of named inputs become a call to a registered procedure.
 * Fixture procedures stand in for the real ones and record their arguments, so a test can compare
 * order, defaults and call count as text. The dispatch helper resets that record, runs
 * civil::dispatch_with on a shared fixture registry and turns the result into a string. Tests of
 * registration, residuals and failures build registries of their own, and one test walks the
 * registry of built procedures.
 */
#include "civil/dispatch.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qv/base/json.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

// What the fixture procedures saw, as the repr of their arguments.
thread_local std::string seen;
// Reset by the dispatch helper, so a zero afterwards shows that no recording fixture ran.
thread_local int calls = 0;

// Returns just shape and FS, the two inputs that the tests leave to their defaults.
qv::PyResult terzaghi_fixture(Pv c, Pv gam, Pv B, Pv Df, Pv Nc, Pv Nq, Pv Ngamma, Pv shape, Pv FS) {
  ++calls;
  seen = qv::py_repr(civil::list({c, gam, B, Df, Nc, Nq, Ngamma, shape, FS}).value());
  return civil::dict({{"shape", shape}, {"FS", FS}});
}

// Returns a plain Pv where the others return qv::PyResult, so add is exercised with both return
// types.
Pv weir_fixture(Pv Cd, Pv b, Pv H, Pv contractions) {
  ++calls;
  seen = qv::py_repr(civil::list({Cd, b, H, contractions}).value());
  return civil::dict({{"L_eff", b - 0.1 * contractions}});
}

qv::PyResult consolidation_fixture(Pv cv, Pv t, Pv Hdr, Pv Sc) {
  ++calls;
  seen = qv::py_repr(civil::list({cv, t, Hdr, Sc}).value());
  return civil::dict({{"Sc", Sc}});
}

// S is recorded but not used; R / n gives an easy check, 0.75 / 0.015 = 50.0.
qv::PyResult manning_fixture(Pv R, Pv S, Pv n) {
  ++calls;
  seen = qv::py_repr(civil::list({R, S, n}).value());
  return civil::dict({{"V", R / n}});
}

// Takes one value on purpose, to clash with the three inputs that manning_velocity declares.
qv::PyResult short_fixture(Pv R) { return R; }

const civil::ProcedureRegistry& fixtures() {
  static const civil::ProcedureRegistry registry = [] {
    civil::ProcedureRegistry r;
    r.add<terzaghi_fixture>("terzaghi_bearing_capacity");
    r.add<weir_fixture>("rectangular_weir_discharge");
    r.add<consolidation_fixture>("degree_of_consolidation");
    r.add<manning_fixture>("manning_velocity");
    return r;
  }();
  return registry;
}

qv::TypedInputs reals(std::initializer_list<std::pair<const char*, double>> values) {
  qv::TypedInputs inputs;
  for (const auto& [symbol, x] : values) inputs.emplace(symbol, qv::CoercedValue::real(x));
  return inputs;
}

struct Dispatched {
  std::string result;
  std::string args;
  int calls;
};

Dispatched dispatch(std::string_view key, const qv::TypedInputs& inputs) {
  seen.clear();
  calls = 0;
  // Starts as an empty set of outputs, not as no answer: if dispatch_with left it untouched, the
  // result would be "" and a test expecting "no answer" would fail.
  qv::NativeResult out = qv::NativeResult::outputs({}, 42.0);
  civil::dispatch_with(fixtures(), out, key, inputs);
  std::string result = "no answer";
  if (out.is_invalid()) result = "invalid: " + out.as_invalid().message;
  if (out.is_outputs()) {
    result.clear();
    for (const auto& [name, value] : out.as_outputs().values) result += name + "=" + qv::json_write(value) + " ";
  }
  return {result, seen, calls};
}

TEST(ModelDispatch, KeysByExactBytes) {
  for (std::size_t i = 0; i < civil::CAPABILITY_COUNT; ++i) {
    EXPECT_EQ(civil::capability_index(civil::DISPATCH_TABLE[i].key), i);
  }
  EXPECT_EQ(civil::CAPABILITY_COUNT, 88u);
  for (const char* key : {"Manning_velocity", "manning_velocity ", "", "manning", "x"}) {
    // An unknown key yields the table size, one past the last valid index. Case, a trailing space
    // and a bare prefix all count as unknown.
    EXPECT_EQ(civil::capability_index(key), civil::CAPABILITY_COUNT) << key;
    EXPECT_EQ(dispatch(key, reals({{"R", 1.0}, {"S", 0.001}, {"n", 0.02}})).result, "no answer");
  }
}

TEST(ModelDispatch, RegistryOfTheBuiltProcedures) {
  const civil::ProcedureRegistry& registry = civil::procedure_registry();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(registry.faults().empty()) << registry.faults().front();
  // A capability without its procedure yet gives no answer.
  for (std::size_t i = 0; i < civil::CAPABILITY_COUNT; ++i) {
    if (registry.procedure(i) != nullptr) continue;
    qv::NativeResult out = qv::NativeResult::outputs({}, 0.0);
    civil::dispatch_native(out, std::string(civil::DISPATCH_TABLE[i].key), {});
    EXPECT_TRUE(out.is_no_answer()) << civil::DISPATCH_TABLE[i].key;
  }
}

TEST(ModelDispatch, RegistrationFaults) {
  civil::ProcedureRegistry r;
  r.add<manning_fixture>("no_such_key");
  r.add<short_fixture>("manning_velocity");
  r.add<manning_fixture>("manning_velocity");
  r.add<manning_fixture>("manning_velocity");
  // Four registrations leave three faults. The rejected short_fixture does not occupy the key, so
  // the third call succeeds and only the fourth is a repeat.
  ASSERT_EQ(r.faults().size(), 3u);
  EXPECT_EQ(r.faults()[0], "no_such_key: not a capability key");
  EXPECT_EQ(r.faults()[1], "manning_velocity: takes 1 values, declares 3 inputs");
  EXPECT_EQ(r.faults()[2], "manning_velocity: registered twice");
  EXPECT_EQ(r.registered(), 1u);
}

TEST(ModelDispatch, DeclaredOrderAndDefaults) {
  // Each number is the input's declared position, so arguments in the right order read 1.0 to 7.0,
  // followed by the defaults 'strip' and 3.0.
  const qv::TypedInputs terzaghi = reals({{"Ngamma", 7.0}, {"Nq", 6.0}, {"Nc", 5.0}, {"Df", 4.0},
                                          {"B", 3.0}, {"gam", 2.0}, {"c", 1.0}});
  Dispatched d = dispatch("terzaghi_bearing_capacity", terzaghi);
  EXPECT_EQ(d.args, "[1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 'strip', 3.0]");
  EXPECT_EQ(d.result, "shape=\"strip\" FS=3.0 ");

  qv::TypedInputs square = terzaghi;
  square.emplace("shape", qv::CoercedValue::text("square"));
  EXPECT_EQ(dispatch("terzaghi_bearing_capacity", square).result, "shape=\"square\" FS=3.0 ");

  // contractions defaults to the Int 0; a given value wins.
  d = dispatch("rectangular_weir_discharge", reals({{"Cd", 0.62}, {"b", 2.0}, {"H", 0.35}}));
  EXPECT_EQ(d.args, "[0.62, 2.0, 0.35, 0]");
  qv::TypedInputs two = reals({{"Cd", 0.6}, {"b", 1.5}, {"H", 0.4}});
  two.emplace("contractions", qv::CoercedValue::integer(2));
  EXPECT_EQ(dispatch("rectangular_weir_discharge", two).args, "[0.6, 1.5, 0.4, 2]");

  // Sc is optional without a value of its own: it arrives as None and is written as null.
  d = dispatch("degree_of_consolidation", reals({{"cv", 1.0}, {"t", 2.0}, {"Hdr", 3.0}}));
  EXPECT_EQ(d.args, "[1.0, 2.0, 3.0, None]");
  EXPECT_EQ(d.result, "Sc=null ");

  // Undeclared entries are ignored.
  qv::TypedInputs manning = reals({{"n", 0.015}, {"S", 0.0005}, {"R", 0.75}, {"colour", 3.0}});
  d = dispatch("manning_velocity", manning);
  EXPECT_EQ(d.args, "[0.75, 0.0005, 0.015]");
  EXPECT_EQ(d.result, "V=50.0 ");

  // A missing required input: no answer, the procedure not called.
  manning.erase("n");
  d = dispatch("manning_velocity", manning);
  EXPECT_EQ(d.result, "no answer");
  EXPECT_EQ(d.calls, 0);
}

TEST(ModelDispatch, InputOrderChangesFromCallToCall) {
  // Each call finds its own inputs, whatever order the call before had.
  for (int round = 0; round < 2; ++round) {
    // The orders alternate, with an incomplete call between and a second round after it, so
    // positions remembered from an earlier call and reused unchecked would give wrong arguments.
    EXPECT_EQ(dispatch("manning_velocity", reals({{"n", 0.02}, {"S", 0.001}, {"R", 1.0}})).args, "[1.0, 0.001, 0.02]");
    EXPECT_EQ(dispatch("manning_velocity", reals({{"R", 2.0}, {"S", 0.004}, {"n", 0.01}})).args, "[2.0, 0.004, 0.01]");
    EXPECT_EQ(dispatch("manning_velocity", reals({{"S", 0.009}, {"n", 0.03}})).result, "no answer");
    EXPECT_EQ(dispatch("manning_velocity", reals({{"S", 0.009}, {"n", 0.03}, {"R", 3.0}})).args, "[3.0, 0.009, 0.03]");
  }
  qv::TypedInputs weir = reals({{"H", 0.4}, {"b", 1.5}, {"Cd", 0.6}});
  weir.emplace("contractions", qv::CoercedValue::integer(2));
  EXPECT_EQ(dispatch("rectangular_weir_discharge", weir).args, "[0.6, 1.5, 0.4, 2]");
  // After a call that supplied 2, the default 0 must come back.
  weir.erase("contractions");
  EXPECT_EQ(dispatch("rectangular_weir_discharge", weir).args, "[0.6, 1.5, 0.4, 0]");
}

TEST(ModelDispatch, ProcedureWithoutDirectFormTakesAList) {
  civil::ProcedureRegistry r;
  // Registers just the form that takes a list, with its count of 3, so direct() is null and
  // dispatch has to go through the list.
  r.add_call("manning_velocity", &civil::detail::call_procedure<manning_fixture>, 3);
  EXPECT_EQ(r.direct(civil::capability_index("manning_velocity")), nullptr);
  qv::NativeResult out;
  seen.clear();
  civil::dispatch_with(r, out, "manning_velocity", reals({{"n", 0.015}, {"S", 0.0005}, {"R", 0.75}}));
  EXPECT_EQ(seen, "[0.75, 0.0005, 0.015]");
  ASSERT_TRUE(out.is_outputs());
  EXPECT_EQ(qv::json_write(out.as_outputs().values.at(0).second), "50.0");
}

// This depth nearly satisfies Manning's equation for the inputs used below, hence a residual near
// 6e-13.
qv::PyResult normal_depth_fixture(Pv, Pv, Pv, Pv) { return civil::dict({{"yn", 1.75441668808}}); }
qv::PyResult critical_depth_fixture(Pv, Pv, Pv) { return civil::dict({{"yc", 1.0}, {"Ac", 1.0}}); }

TEST(ModelDispatch, CheckedFinishersOfTwoCapabilities) {
  civil::ProcedureRegistry r;
  r.add<normal_depth_fixture>("normal_depth_rectangular");
  r.add<critical_depth_fixture>("critical_depth_trapezoidal");
  r.add<manning_fixture>("manning_velocity");
  qv::NativeResult out;
  civil::dispatch_with(r, out, "normal_depth_rectangular", reals({{"Q", 10.0}, {"b", 4.0}, {"S", 0.0005}, {"n", 0.015}}));
  EXPECT_EQ(out.as_outputs().residual, 6.073364033909456e-13);
  // Q^2 T = 225 * 7 against g Ac^3 = 9.81.
  civil::dispatch_with(r, out, "critical_depth_trapezoidal", reals({{"Q", 15.0}, {"b", 3.0}, {"z", 2.0}}));
  // T is 3 + 2·2·1 = 7 from the returned yc = 1. The returned Ac = 1 is used as it stands,
  // although the section's area at that depth would be 5.
  EXPECT_EQ(out.as_outputs().residual, (1575.0 - 9.81) / 1575.0);
  civil::dispatch_with(r, out, "manning_velocity", reals({{"R", 1.0}, {"S", 0.001}, {"n", 0.02}}));
  EXPECT_EQ(out.as_outputs().residual, 0.0);
}

// An error that no input explains: a defect, reported as such.
qv::PyResult failing_fixture(Pv, Pv, Pv) { return qv::PyError::other("a defect"); }

TEST(ModelDispatch, FailingProcedureIsReportedUnderDebug) {
  civil::ProcedureRegistry r;
  r.add<failing_fixture>("manning_velocity");
  const qv::TypedInputs inputs = reals({{"R", 1.0}, {"S", 0.001}, {"n", 0.02}});
  // An empty value counts as set: both rounds expect the same line on stderr.
  for (const char* value : {"", "1"}) {
    setenv("QV_DEBUG", value, 1);
    qv::NativeResult out;
    testing::internal::CaptureStderr();
    civil::dispatch_with(r, out, "manning_velocity", inputs);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "internal error: Other(\"a defect\")\n");
    EXPECT_TRUE(out.is_no_answer());
  }
  // Clears the variable for later tests and sets up the last check, where the same failure must
  // print nothing.
  unsetenv("QV_DEBUG");
  qv::NativeResult out;
  testing::internal::CaptureStderr();
  civil::dispatch_with(r, out, "manning_velocity", inputs);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
