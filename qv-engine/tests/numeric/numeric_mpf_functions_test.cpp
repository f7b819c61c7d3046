/*
 * Applies single functions to mpf arguments and compares the outcome with reference digits or with
 * MPFR itself. A result is either a number or a failure reason, and text turns both into a string
 * so that one table can hold limits, domain errors and ordinary values. Two further tests look at
 * what a printed number would hide: the precision that the result carries, and exact equality at a
 * width where the kernels step aside.
 */
#include "qv/symbolic/mpf_functions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "qv/numeric/mpf.hpp"

namespace {

using qv::EvalReason;
using qv::FuncKind;

std::string text(const qv::MpfEvalResult& r) {
  if (const auto* f = std::get_if<EvalReason>(&r)) {
    switch (*f) {
      case EvalReason::DivisionByZero:
        return "ZeroDivide";
      case EvalReason::Overflow:
        return "OutOfRange";
      case EvalReason::NoValue:
        return "Undefined";
      case EvalReason::NotReal:
        return "NotReal";
    }
  }
  char* s = nullptr;
  // 36 significant digits are enough to tell any two 113-bit values apart, and the g format drops
  // trailing zeros, so one half prints as 0.5.
  mpfr_asprintf(&s, "%.36Rg", std::get<qv::Mpf>(r).get());
  std::string out(s);
  // The string was allocated by MPFR, so it has to go back through MPFR's own free function.
  mpfr_free_str(s);
  return out;
}

TEST(NumericMpfFunctions, SpecialValuesAndDomains) {
  // A pole is ZeroDivide for csc and cot, but log of 0 is -inf. The sign of a zero counts: log of
  // -0 is NotReal. Asin of an infinity is NotReal, whereas sin, cos and tan of one give nan.
  struct Case {
    FuncKind kind;
    const char* x;
    const char* expected;  // at 113 bits; numbers from mpmath
  };
  const Case cases[] = {
      {FuncKind::Sin, "0", "0"},
      {FuncKind::Cos, "0", "1"},
      {FuncKind::Sin, "1", "0.841470984807896506652502321630298954"},
      {FuncKind::Cos, "1", "0.540302305868139717400936607442976558"},
      {FuncKind::Sin, "1e20", "-0.645251285265780844205811711312523038"},
      {FuncKind::Sin, "nan", "nan"},
      {FuncKind::Cos, "inf", "nan"},
      {FuncKind::Tan, "inf", "nan"},
      {FuncKind::Tan, "-inf", "nan"},
      {FuncKind::Sec, "0", "1"},
      {FuncKind::Csc, "0", "ZeroDivide"},
      {FuncKind::Csc, "-0", "ZeroDivide"},
      {FuncKind::Cot, "0", "ZeroDivide"},
      {FuncKind::Cot, "1", "0.642092615934330703006419986594265634"},
      {FuncKind::Asin, "1", "1.5707963267948966192313216916397514"},
      {FuncKind::Asin, "1.00000000000000000001", "nan"},  // its double is 1.0
      {FuncKind::Asin, "2", "NotReal"},
      {FuncKind::Acos, "-inf", "NotReal"},
      {FuncKind::Asin, "inf", "NotReal"},
      {FuncKind::Asin, "nan", "nan"},
      {FuncKind::Atan, "inf", "1.5707963267948966192313216916397514"},
      {FuncKind::Atan, "-inf", "-1.5707963267948966192313216916397514"},
      {FuncKind::Sinh, "-inf", "-inf"},
      {FuncKind::Cosh, "-inf", "inf"},
      {FuncKind::Tanh, "-inf", "-1"},
      {FuncKind::Tanh, "inf", "1"},
      {FuncKind::Exp, "0", "1"},
      {FuncKind::Exp, "-inf", "0"},
      {FuncKind::Exp, "inf", "inf"},
      {FuncKind::Exp, "1", "2.71828182845904523536028747135266231"},
      {FuncKind::Exp, "1e6", "3.03321539680208754508640214141811416e+434294"},
      {FuncKind::Log, "0", "-inf"},
      {FuncKind::Log, "-0", "NotReal"},
      {FuncKind::Log, "-2", "NotReal"},
      {FuncKind::Log, "-inf", "NotReal"},
      {FuncKind::Log, "inf", "inf"},
      {FuncKind::Log, "nan", "nan"},
      {FuncKind::Abs, "-0.5", "0.5"},
      {FuncKind::Abs, "-inf", "inf"},
      {FuncKind::Abs, "-0", "0"},
  };
  for (const Case& c : cases) {
    const qv::MpfEvalResult r = qv::mpf_apply_function(c.kind, qv::mpf_parse(c.x, 113), 113);
    EXPECT_EQ(text(r), c.expected) << int(c.kind) << " " << c.x;
  }
}

TEST(NumericMpfFunctions, AbsKeepsTheArgumentsPrecision) {
  // 300 bits against a requested 113 shows that Abs changes the sign without rounding.
  const qv::MpfEvalResult r = qv::mpf_apply_function(FuncKind::Abs, qv::mpf_parse("-0.1", 300), 113);
  EXPECT_EQ(std::get<qv::Mpf>(r).prec(), 300u);
  EXPECT_FALSE(std::get<qv::Mpf>(r).sign_bit());
}

TEST(NumericMpfFunctions, KernelsAboveTheirLimitsFallBackToTheLibrary) {
  // At 1100 bits the kernels decline; MPFR's correctly rounded values stand.
  for (FuncKind kind : {FuncKind::Sin, FuncKind::Cos, FuncKind::Exp}) {
    // 0.75 is exact in binary, so the input adds no rounding error of its own.
    const qv::Mpf x = qv::mpf_parse("0.75", 1100);
    const qv::MpfEvalResult r = qv::mpf_apply_function(kind, x, 1100);
    qv::Mpf want(1100);
    if (kind == FuncKind::Sin) mpfr_sin(want.get(), x.get(), MPFR_RNDN);
    if (kind == FuncKind::Cos) mpfr_cos(want.get(), x.get(), MPFR_RNDN);
    if (kind == FuncKind::Exp) mpfr_exp(want.get(), x.get(), MPFR_RNDN);
    // Both sides are 1100 bits wide and are compared as exact values, so a difference in the last
    // bit fails.
    EXPECT_TRUE(mpfr_equal_p(std::get<qv::Mpf>(r).get(), want.get()));
  }
}

}  // namespace
