/*
 * Tests mpf numbers as runtime values: creation, operators, comparison, conversion and the
 * precision scopes around them. The thread's working precision steers much of this: in these tests
 * arithmetic gives a float at 53 bits and an mpf at higher settings, while a value that already
 * exists keeps the width it was made with. Tests therefore set a precision with at, build operands
 * with M, and read the outcome as text with show or as an exact odd mantissa with exact. The
 * fixture puts 53 back afterwards.
 */
#include "qv/numeric/mpf_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/base/thread.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/py_boundary.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::PyError;
using qv::PyErrorKind;
using qv::PyResult;
using qv::PyValue;
using qv::PyValueKind;

// Runs the test body at a working precision and restores 53 after it.
class NumericMpfValue : public ::testing::Test {
 protected:
  void TearDown() override { qv::set_working_precision(53); }
  static void at(uint64_t bits) { qv::set_working_precision(bits); }
};

// The width comes from prec and not from the working precision, so a test can hold a value wider
// than the setting in force.
PyValue M(const char* text, uint64_t prec) { return qv::py_new_mpf(qv::mpf_parse(text, prec)); }

std::string show(const PyResult& r) {
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

// m*2^e with m odd, to compare with mpmath's (man, exp).
std::string exact(const PyValue& v) {
  // The value must hold an MpfObject, so a float result cannot be passed here; it must also be
  // finite and not zero for the bit scan below.
  const qv::Mpf& x = v.payload<qv::MpfObject>().value;
  qv::BigInt m;
  long e = mpfr_get_z_2exp(m.get(), x.get());
  const auto zeros = mpz_scan1(m.get(), 0);
  mpz_fdiv_q_2exp(m.get(), m.get(), zeros);
  return m.to_decimal() + "*2^" + std::to_string(e + static_cast<long>(zeros));
}

TEST_F(NumericMpfValue, ScopesByName) {
  struct Case {
    const char* name;
    PyValue n;
    uint64_t bits;
  } cases[] = {
      {"workdps", I(15), 53},     {"workdps", I(30), 103},      {"workdps", F(14.99), 50},
      {"workdps", I(50), 169},    {"workdps", I(0), 3},         {"workdps", I(-1), 1},
      {"workprec", I(0), 1},      {"workprec", I(-5), 1},       {"workprec", F(NaN), 1},
      {"workprec", F(64.9), 64},  {"extradps", I(10), 53 + 34}, {"other", I(7), 60},
  };
  for (const Case& c : cases) {
    // Each row starts again from 53, because previous is a plain number here and no guard undoes
    // the scope of the row before. The sums depend on it: other with 7 gives 53 + 7 = 60.
    at(53);
    auto previous = qv::mp_context_enter(c.name, c.n);
    ASSERT_TRUE(previous.ok()) << c.name;
    EXPECT_EQ(*previous, 53u);
    EXPECT_EQ(qv::working_precision(), c.bits) << c.name << " " << qv::py_repr(c.n);
  }
  at(53);
  EXPECT_EQ(qv::mp_context_enter("workdps", S("30")).error(), PyError::type("a number is required"));
  // 10^400 is a number but does not fit a double, so the kind is Overflow and not a type error.
  EXPECT_EQ(qv::mp_context_enter("workprec", Big(TEN_400.c_str())).error().kind, PyErrorKind::Overflow);
  // Above 2^24 bits the derived precisions would approach MPFR's limits.
  EXPECT_EQ(qv::mp_context_enter("workprec", I(int64_t{1} << 25)).error(),
            PyError::unsupported("working precision above 16777216 bits"));
  EXPECT_EQ(qv::mp_context_enter("workprec", F(1e30)).error().kind, PyErrorKind::Unsupported);
  // The refused calls above must have left the precision alone.
  EXPECT_EQ(qv::working_precision(), 53u);
  // The limit itself is accepted; one bit more is not.
  EXPECT_TRUE(qv::mp_context_enter("workprec", I(int64_t{1} << 24)).ok());
}

TEST_F(NumericMpfValue, RestoredWhenAnErrorPassesThrough) {
  auto scoped = [](const PyValue& divisor) -> PyResult {
    QV_TRY(previous, qv::mp_context_enter("workdps", I(30)));
    // Declared before the division so that its destructor runs on both ways out, the quotient and
    // the ZeroDivision error.
    qv::MpPrecisionRestore restore(previous);
    return qv::py_truediv(M("1", 103), divisor);
  };
  // show runs after the scope has closed. The result is still an mpf, because its type was settled
  // inside at 103 bits.
  EXPECT_EQ(show(scoped(I(3))), "mpf mpf('0.3333333333333333')");
  EXPECT_EQ(qv::working_precision(), 53u);
  EXPECT_EQ(scoped(I(0)).error().kind, PyErrorKind::ZeroDivision);
  EXPECT_EQ(qv::working_precision(), 53u);
}

TEST_F(NumericMpfValue, BuiltinMpf) {
  EXPECT_EQ(show(qv::mpf_new(F(0.1))), "float 0.1");
  EXPECT_EQ(show(qv::mpf_new(I(3))), "float 3.0");
  // Text is refused at 53 bits, where the result would be a float, yet the same call parses text
  // once the precision is higher.
  EXPECT_EQ(show(qv::mpf_new(S("1.5"))), "error 3 a number is required");
  at(103);
  // Blanks around the number are dropped, including a no-break space, and text after it is
  // ignored. The parser gives nan for unreadable text as well as for "nan", and both rows expect
  // the same error.
  struct Case {
    PyValue x;
    const char* shown;
  } cases[] = {
      {S(" 1.5e3\u00a0"), "mpf mpf('1500.0')"},
      {S("1.5abc"), "mpf mpf('1.5')"},
      {S("inf"), "mpf mpf('inf')"},
      {S("abc"), "error 0 cannot create mpf from 'abc'"},
      {S("nan"), "error 0 cannot create mpf from 'nan'"},
      {L({I(1)}), "error 3 cannot create mpf from this value"},
      {Q(1, 4), "mpf mpf('0.25')"},
      {B(true), "mpf mpf('1.0')"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(qv::mpf_new(c.x)), c.shown);
  // An mpf made at 200 bits is rounded to the working precision.
  PyResult r = qv::mpf_new(M("0.1", 200));
  EXPECT_EQ(r->payload<qv::MpfObject>().value.prec(), 103u);
}

TEST_F(NumericMpfValue, Operators) {
  at(103);
  // An int operand joins an mpf without being converted by the caller.
  const PyValue third = *qv::py_truediv(M("1", 103), I(3));
  // mpmath: mp.prec = 103; mpf(1)/3 has man 6760803201217223474649083762005, exp -104.
  EXPECT_EQ(exact(third), "6760803201217223474649083762005*2^-104");
  struct Case {
    const char* op;
    PyValue a;
    PyValue b;
    const char* shown;
  } cases[] = {
      {"**", M("-8", 103), I(3), "mpf mpf('-512.0')"},
      {"**", M("-8", 103), I(-1), "mpf mpf('-0.125')"},
      {"**", M("-8", 103), F(0.5), "error 6 a complex power (mpc) of a negative mpf"},
      {"**", M("-8", 103), I(2000000000), "error 6 a complex power (mpc) of a negative mpf"},
      {"**", M("0", 103), I(-2), "error 1 "},
      {"**", M("0", 103), F(-0.5), "error 1 "},
      {"**", M("0", 103), F(0.5), "mpf mpf('0.0')"},
      {"**", M("0", 103), I(0), "mpf mpf('1.0')"},
      {"**", M("2", 103), F(0.5), "mpf mpf('1.4142135623730951')"},
      {"/", M("1", 103), I(0), "error 1 "},
      {"+", M("2", 103), S("a"), "error 3 unsupported operand type(s) for +"},
      {"*", M("2", 103), Q(1, 3), "mpf mpf('0.6666666666666666')"},
      // The text shows the nearest double.
      {"-", Big(TEN_400.c_str()), M("1", 103), "mpf mpf('inf')"},
  };
  for (const Case& c : cases) {
    // Copied into a string so that the comparisons below look at the text and not at pointers.
    const std::string op = c.op;
    // An operator that is not one of the first four falls through to the power.
    PyResult r = op == "+" ? qv::py_add(c.a, c.b)
                 : op == "-" ? qv::py_sub(c.a, c.b)
                 : op == "*" ? qv::py_mul(c.a, c.b)
                 : op == "/" ? qv::py_truediv(c.a, c.b)
                             : qv::py_pow(c.a, c.b);
    EXPECT_EQ(show(r), c.shown) << qv::py_repr(c.a) << " " << op << " " << qv::py_repr(c.b);
  }
  // A Complex operand goes on to the complex rule.
  EXPECT_EQ(show(qv::py_add(M("2", 103), PyValue::complex(0, 1))), "complex (2+1j)");
  // No value means that mp_binop leaves the pair to other rules: here a complex operand, and below
  // it two operands with no mpf among them.
  EXPECT_FALSE(qv::mp_binop(M("2", 103), PyValue::complex(0, 1), qv::BinaryOp::Add).has_value());
  EXPECT_FALSE(qv::mp_binop(I(2), F(1), qv::BinaryOp::Add).has_value());
}

TEST_F(NumericMpfValue, PrecisionOfValuesOutlivesTheScope) {
  at(200);
  const PyValue wide = *qv::py_truediv(M("1", 200), I(3));
  at(53);
  // Lowering the precision does not touch a value that already exists.
  EXPECT_EQ(wide.payload<qv::MpfObject>().value.prec(), 200u);
  // At 53 bits the operators return floats even for a 200-bit operand, while the repr of the
  // operand itself still says mpf.
  EXPECT_EQ(show(qv::py_add(wide, I(1))), "float 1.3333333333333333");
  EXPECT_EQ(show(qv::py_neg(wide)), "float -0.3333333333333333");
  EXPECT_EQ(qv::py_repr(wide), "mpf('0.3333333333333333')");
  EXPECT_EQ(*qv::py_to_float(wide), 1.0 / 3.0);
}

TEST_F(NumericMpfValue, ComparisonTruthAndJson) {
  at(100);
  const PyValue x = M("1", 100);
  // 1 + 2^-80 needs 81 bits, so it is exact at 100 bits, yet its nearest double is 1.0. That makes
  // the order checks below tell exact comparison from comparison by doubles.
  const PyValue y = *qv::py_add(x, *qv::py_pow(I(2), I(-80)));
  EXPECT_TRUE(qv::py_lt(x, y)->as_bool());
  EXPECT_TRUE(qv::py_le(y, x)->as_bool());  // <= compares the nearest doubles
  EXPECT_FALSE(qv::py_eq(x, y));
  EXPECT_TRUE(qv::py_eq(x, I(1)));
  // A NaN gives a plain false and not an error.
  EXPECT_FALSE(qv::py_lt(M("nan", 100), I(1))->as_bool());
  EXPECT_FALSE(qv::py_truthy(M("0", 100)));
  EXPECT_FALSE(qv::py_truthy(M("-0", 100)));
  // A NaN counts as true because it is not zero; both zeros are false.
  EXPECT_TRUE(qv::py_truthy(M("nan", 100)));
  EXPECT_EQ(show(qv::py_abs(M("-inf", 100))), "mpf mpf('inf')");
  EXPECT_EQ(qv::mpf_to_f64(M("-0", 100)), 0.0);
  // The check above cannot see the sign, since 0.0 equals -0.0; the conversion has to drop it.
  EXPECT_FALSE(std::signbit(qv::mpf_to_f64(M("-0", 100))));
  EXPECT_EQ(qv::json_write(qv::py_to_json(M("0.5", 100))), "0.5");
}

TEST_F(NumericMpfValue, PrecisionIsPerThread) {
  at(300);
  uint64_t seen = 0;
  auto thread = qv::start_thread(1 << 20, [&] { seen = qv::working_precision(); });
  // Must stop the test on failure, because the next line uses the thread.
  ASSERT_TRUE(thread.has_value());
  // The thread writes seen by reference, so it has to finish before the value is read.
  thread->join();
  EXPECT_EQ(seen, 53u);
  EXPECT_EQ(qv::working_precision(), 300u);
}

}  // namespace
