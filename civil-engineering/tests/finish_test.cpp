/*
 * Checks how a procedure's Pv result becomes a qv::NativeResult with a residual: through a generic
 * finisher, or through finishers that first check a depth, yn or yc, against the inputs. The
 * helper run() sends a result through one finisher with stderr captured, and describe() flattens
 * the outcome so that a test can compare one string. Diagnostics on stderr depend on QV_DEBUG, so
 * a test that expects a diagnostic holds a DebugVariable before its first run. The numeric helpers
 * under the finishers, relative_residual and plain_decimal, are tested directly.
 */
#include "civil/finish.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Sets or clears QV_DEBUG for one test.
class DebugVariable {
 public:
  // A null pointer clears the variable, while "" sets it to an empty value. The two differ:
  // GenericFinisher expects its diagnostic with "".
  explicit DebugVariable(const char* value) {
    if (value) setenv("QV_DEBUG", value, 1);
    else unsetenv("QV_DEBUG");
  }
  // Leaves the variable unset instead of putting back an earlier value, so the next test starts
  // without it.
  ~DebugVariable() { unsetenv("QV_DEBUG"); }
};

// The outputs as one text: "name=json, ..." and the residual.
std::string describe(const qv::NativeResult& r) {
  // The two outcomes without outputs are ruled out first; only then are values and residual read.
  if (r.is_no_answer()) return "no answer";
  if (r.is_invalid()) return "invalid: " + r.as_invalid().message;
  std::string out;
  // The pairs come in the order of the result's dict, not sorted, and each ends in a space that
  // also sets off the residual.
  for (const auto& [name, value] : r.as_outputs().values) out += name + "=" + qv::json_write(value) + " ";
  return out + "residual " + civil::plain_decimal(r.as_outputs().residual);
}

struct Finished {
  std::string result;
  std::string printed;
};

Finished run(void (*finisher)(qv::NativeResult&, qv::PyResult, const qv::TypedInputs&), Pv result,
             const qv::TypedInputs& inputs = {}) {
  // The residual starts at 42, a value no case expects, so a finisher that forgets to write it
  // shows up in the text.
  qv::NativeResult out = qv::NativeResult::outputs({}, 42.0);
  testing::internal::CaptureStderr();
  finisher(out, std::move(result), inputs);
  const std::string printed = testing::internal::GetCapturedStderr();
  return {describe(out), printed};
}

Pv values_dict(std::initializer_list<civil::DictEntry> pairs) { return civil::dict(pairs); }

// The expected values fit |a - b| / max(|a|, |b|): 2 and 1 give 0.5, 1 and -1 give 2. Two sides as
// small as 1e-15 count as equal, yet 0 against 2e-15 gives 1. Sequences give their worst element,
// here |4 - 2| / 4 = 0.5, and a list may meet a tuple. Unequal lengths, a non-finite number or
// something that is no number give 1, which reads as complete disagreement.
TEST(ModelFinish, RelativeResidual) {
  struct Case {
    Pv a, b;
    double expected;
  };
  const std::vector<Case> cases = {
      {2.0, 1.0, 0.5},
      {2, 1, 0.5},
      {1e-20, 2e-20, 0.0},
      {0.0, 1e-15, 0.0},
      {0.0, 2e-15, 1.0},
      {civil::list({1.0, 2.0}), civil::list({1.0, 2.0, 3.0}), 1.0},
      {civil::list({}), civil::list({}), 0.0},
      {civil::list({1.0, 4.0}), civil::tuple({1.0, 2.0}), 0.5},
      {civil::list({1.0}), 1.0, 1.0},
      {1.0, Pv(), 1.0},
      {1.0, NaN, 1.0},
      {INF, INF, 1.0},
      {values_dict({{"a", 1}}), 1.0, 1.0},
      {"x", 1.0, 1.0},
      {1.0, -1.0, 2.0},
  };
  for (const Case& c : cases) {
    const Pv r = civil::relative_residual(c.a, c.b);
    // Int inputs must give a Float too; the assertion also guards the as_float() call below.
    ASSERT_TRUE(r.is(qv::PyValueKind::Float)) << qv::py_repr(c.a.value());
    EXPECT_EQ(r.value().as_float(), c.expected) << qv::py_repr(c.a.value()) << " " << qv::py_repr(c.b.value());
  }
  // Any other error of float() propagates.
  EXPECT_FALSE(civil::relative_residual(Pv(1) / 0, 1.0).ok());
}

// The text never uses an exponent, and a whole number drops its ".0", unlike the JSON text of the
// outputs, where 1.0 stays "1.0".
TEST(ModelFinish, PlainDecimal) {
  const std::vector<std::pair<double, const char*>> cases = {
      {2.5e-9, "0.0000000025"}, {1.0, "1"}, {0.0, "0"}, {NaN, "NaN"}, {123.5, "123.5"},
      {1e20, "100000000000000000000"}, {6.073364033909456e-13, "0.0000000000006073364033909456"},
      {-0.25, "-0.25"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(civil::plain_decimal(x), text);
}

TEST(ModelFinish, GenericFinisher) {
  const DebugVariable debug("");  // set, though empty
  struct Case {
    Pv result;
    const char* expected;
    const char* printed;
  };
  // Value errors keep their own sentence, arithmetic errors share a general one, and another error
  // gives no answer and is printed. A result that is no dict also gives no answer, but silently.
  // With two outputs that are not finite, the refusal names the first, xs, whose NaN sits inside a
  // list.
  const std::vector<Case> cases = {
      {qv::PyError::value("Manning's n must lie between 0.005 and 0.2"),
       "invalid: Manning's n must lie between 0.005 and 0.2", ""},
      // A division by zero or an overflow is the inputs' fault.
      {Pv(1) / 0, "invalid: these inputs are out of the range this calculation can handle: a value overflowed or came "
                  "out as zero", ""},
      {qv::PyError::type("a \"number\"\tis required"), "no answer",
       "internal error: Type(\"a \\\"number\\\"\\tis required\")\n"},
      {civil::list({1.0}), "no answer", ""},
      {Pv(), "no answer", ""},
      // An output that overflowed is refused, not written as null.
      {values_dict({{"Q", 0.5}, {"ok", Pv::boolean(true)}, {"xs", civil::list({1, NaN})}, {"bad", INF}}),
       "invalid: xs comes out beyond the largest number this program can hold with these inputs; check that they lie "
       "in a sensible range", ""},
      {values_dict({{"Q", 0.5}, {"xs", civil::tuple({1, 2})}}), "Q=0.5 xs=[1,2] residual 0", ""},
  };
  for (const Case& c : cases) {
    const Finished f = run(civil::finish_native_result, c.result);
    EXPECT_EQ(f.result, c.expected);
    EXPECT_EQ(f.printed, c.printed);
  }
}

// The refusal of an overflow names the inputs far outside any engineering
// scale, when there are such.
TEST(ModelFinish, OverflowNamesTheExtremeInputs) {
  // An input is named for its magnitude: -1e101 counts, and so does an element of a vector, but an
  // exact 0 does not. When no input is extreme the sentence falls back to "these inputs".
  const struct {
    qv::TypedInputs inputs;
    const char* expected;
  } cases[] = {
      {{{"T", qv::CoercedValue::real(1e-200)}, {"S", qv::CoercedValue::real(0.1)}, {"t", qv::CoercedValue::real(1e-200)}},
       "invalid: T and t are out of the range this calculation can handle: a value overflowed or came out as zero"},
      {{{"H", qv::CoercedValue::vector({5e-324})}, {"A", qv::CoercedValue::real(1.0)}},
       "invalid: H is out of the range this calculation can handle: a value overflowed or came out as zero"},
      {{{"a", qv::CoercedValue::real(1e300)}, {"b", qv::CoercedValue::real(0.0)}, {"c", qv::CoercedValue::real(-1e101)}},
       "invalid: a and c are out of the range this calculation can handle: a value overflowed or came out as zero"},
      {{{"x", qv::CoercedValue::real(3.0)}},
       "invalid: these inputs are out of the range this calculation can handle: a value overflowed or came out as "
       "zero"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(civil::finish_native_result, Pv(1) / 0, c.inputs).result, c.expected);
    // An overflow error must read the same as the division by zero above.
    EXPECT_EQ(run(civil::finish_native_result, qv::PyError::overflow(), c.inputs).result, c.expected);
  }
}

TEST(ModelFinish, NothingPrintedWithoutDebug) {
  const DebugVariable debug(nullptr);
  EXPECT_EQ(run(civil::finish_native_result, Pv(1) / 0).printed, "");
  const qv::TypedInputs inputs = {{"Q", qv::CoercedValue::real(10.0)}};
  // With Q as the only input the check ends at residual 1, the value of a failed check, but the
  // outputs still come through.
  const Finished f = run(civil::finish_with_manning_check, values_dict({{"yn", 1.0}}), inputs);
  EXPECT_EQ(f.result, "yn=1.0 residual 1");
  EXPECT_EQ(f.printed, "");
}

qv::TypedInputs normal_depth_inputs() {
  return {{"Q", qv::CoercedValue::real(10.0)},
          {"b", qv::CoercedValue::real(4.0)},
          {"S", qv::CoercedValue::real(0.0005)},
          {"n", qv::CoercedValue::real(0.015)}};
}

TEST(ModelFinish, ManningCheck) {
  // With the variable set a failed check is printed, so an empty printed text below means that the
  // check passed.
  const DebugVariable debug("1");
  // The structured example: Q' = 9.999999999993927 against Q = 10.
  Finished f = run(civil::finish_with_manning_check, values_dict({{"yn", 1.75441668808}, {"V", 1.42497504554}}),
                   normal_depth_inputs());
  EXPECT_EQ(f.result, "yn=1.75441668808 V=1.42497504554 residual 0.0000000000006073364033909456");
  EXPECT_EQ(f.printed, "");

  // A wrong depth: Q' = 11.925695879998878 (CPython, same operation order).
  f = run(civil::finish_with_manning_check, values_dict({{"yn", 2.0}}), normal_depth_inputs());
  // At yn = 2 the area and the wetted perimeter are both 8, so the hydraulic radius is 1 and Q' =
  // 8 / 0.015 * sqrt(0.0005) = 11.9257. The residual is 1.9257 / 11.9257 = 0.1615, relative to the
  // larger of the two flows.
  EXPECT_EQ(f.result, "yn=2.0 residual 0.16147450843757885");
  EXPECT_EQ(f.printed, "check failed: residual 0.16147450843757885\n");

  // "yn" is found after other keys, of any kind.
  f = run(civil::finish_with_manning_check, values_dict({{"V", 1.0}, {"yn", 2.0}}), normal_depth_inputs());
  EXPECT_EQ(f.result, "V=1.0 yn=2.0 residual 0.16147450843757885");
  // An Int key is no obstacle to the search for "yn", and it becomes the output name "1".
  f = run(civil::finish_with_manning_check, values_dict({{1, 0.5}, {"yn", 2.0}}), normal_depth_inputs());
  EXPECT_EQ(f.result, "1=0.5 yn=2.0 residual 0.16147450843757885");

  // Without "yn" the check fails: the outputs stay, the residual is 1.
  f = run(civil::finish_with_manning_check, values_dict({{"V", 1.0}}), normal_depth_inputs());
  EXPECT_EQ(f.result, "V=1.0 residual 1");
  // The missing key is reported first, then the failed check that follows from it.
  EXPECT_EQ(f.printed, "check error: Key(\"'yn'\")\ncheck failed: residual 1\n");

  // Errors of the procedure are finished as by the generic finisher.
  f = run(civil::finish_with_manning_check, qv::PyError::value("bad"), normal_depth_inputs());
  EXPECT_EQ(f.result, "invalid: bad");
}

TEST(ModelFinish, CriticalCheck) {
  const DebugVariable debug("1");
  const qv::TypedInputs inputs = {{"Q", qv::CoercedValue::real(15.0)},
                                  {"b", qv::CoercedValue::real(3.0)},
                                  {"z", qv::CoercedValue::real(2.0)}};
  // The critical depth of Q 15, b 3, z 2 (mpmath), cleaned to 12 digits.
  const Finished f = run(civil::finish_with_critical_check,
                         values_dict({{"yc", 1.07108002685}, {"Ac", 5.5076649284}}), inputs);
  // The area agrees with the depth: (3 + 2 * 1.07108) * 1.07108 = 5.50766. Rounding yc to 12
  // digits leaves a residual near 6e-13 instead of 0, and the check must accept that.
  EXPECT_EQ(f.result, "yc=1.07108002685 Ac=5.5076649284 residual 0.0000000000006308027757625067");
  EXPECT_EQ(f.printed, "");
}

}  // namespace
