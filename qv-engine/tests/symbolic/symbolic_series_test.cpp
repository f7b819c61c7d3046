// Power series of expressions, derivatives at a point and expression
// functions with their per-thread registry.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/symbolic/sym_function.hpp"
#include "qv/symbolic/sym_reader.hpp"
#include "qv/symbolic/sym_series.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::EvalReason;
using qv::Jet;

const Expr x = S("x"), y = S("y");

// value() is taken unchecked, so this is for fixed texts that the reader is known to accept.
Expr read(const char* text) { return qv::parse_expr_text(text).value(); }

qv::Result<Jet, EvalReason> jet(const Expr& e, double at, uint64_t order) {
  // Only x is bound, so any other symbol has no value. The result holds order + 1 entries, from
  // the value itself up to the given order.
  return qv::sym_power_series(e, qv::lookup_jet_seed({"x"}, at), order);
}

// Bit-exact comparison that tells -0.0 from 0.0.
void expect_jet(const Expr& e, double at, uint64_t order, const Jet& want) {
  auto got = jet(e, at, order);
  ASSERT_TRUE(got.ok()) << text(e);
  // The sizes must agree before the loop, which indexes both jets by the expected length.
  ASSERT_EQ(got->size(), want.size()) << text(e);
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ((*got)[k], want[k]) << text(e) << " entry " << k;
    EXPECT_EQ(std::signbit((*got)[k]), std::signbit(want[k])) << text(e) << " entry " << k;
  }
}

TEST(SymbolicSeries, CoefficientsOfTheRecurrences) {
  // Entry k is the k-th derivative divided by k!, not the derivative itself. For x**3 at 2 that
  // gives 8, 12, 12/2 = 6 and 6/6 = 1.
  expect_jet(x, 2, 3, {2, 1, 0, 0});
  expect_jet(pow(x, 2), 2, 3, {4, 4, 1, 0});
  expect_jet(pow(x, 3), 2, 3, {8, 12, 6, 1});
  expect_jet(exp(x), 0, 4, {1, 1, 0.5, 0.16666666666666666, 0.041666666666666664});
  expect_jet(sin(x), 0, 3, {0, 1, 0, -0.16666666666666666});
  // The -0.0 is part of the expectation: it comes from negating a zero, and a recurrence that
  // handles the sign differently would fail here.
  expect_jet(cos(x), 0, 2, {1, -0.0, -0.5});
  // Base and exponent both vary. The second derivative at 1 is 2, and 2/2! = 1.
  expect_jet(pow(x, x), 1, 2, {1, 1, 1});
  expect_jet(3 * x + pi(), 0, 1, {3.141592653589793, 3});
  // values from the same recurrences in Python floats
  expect_jet(read("tan(x)"), 0.5, 3, {0.5463024898437905, 1.2984464104095248, 0.7093445069354557, 0.8203321404323637});
  expect_jet(read("log(x)"), 2, 3, {0.6931471805599453, 0.5, -0.125, 0.041666666666666664});
  expect_jet(read("sqrt(x)"), 4, 2, {2.0, 0.25, -0.015625});
  expect_jet(read("asin(x)"), 0.5, 2, {0.5235987755982989, 1.1547005383792515, 0.38490017945975047});
  expect_jet(read("acos(x)"), 0.5, 2, {1.0471975511965979, -1.1547005383792515, -0.38490017945975047});
  expect_jet(read("atan(x)"), 1, 2, {0.7853981633974483, 0.5, -0.25});
  expect_jet(read("1/x"), 2, 2, {0.5, -0.25, 0.125});
  // Left of zero the absolute value is -x, so the slope is -1. At zero itself there is no series,
  // as the failure cases show.
  expect_jet(Abs(x), -2, 1, {2, -1});
  expect_jet(read("sinh(x) + cosh(x)"), 0, 2, {1, 1, 0.5});
}

TEST(SymbolicSeries, FailureReasons) {
  // The edge of a domain and its outside give different reasons: log and sqrt report a division by
  // zero at 0 and NotReal at -1. sqrt(0) and asin(1) do have values, but their derivatives do not
  // exist there, so the series fails. Whole exponents beyond 4096 in size are refused as Overflow
  // whatever the base, and y fails because jet() binds x alone.
  const std::vector<std::tuple<Expr, double, EvalReason>> cases = {
      {pow(x, -1), 0, EvalReason::DivisionByZero},
      {log(x), 0, EvalReason::DivisionByZero},
      {log(x), -1, EvalReason::NotReal},
      {sqrt(x), 0, EvalReason::DivisionByZero},
      {sqrt(x), -1, EvalReason::NotReal},
      {f(qv::FuncKind::Asin, x), 1, EvalReason::NotReal},
      {Abs(x), 0, EvalReason::NoValue},
      {pow(x, 4097), 2, EvalReason::Overflow},
      {pow(x, -4097), 2, EvalReason::Overflow},
      {qv::expr_pow(x, qv::expr_rational(qv::Rational(*qv::BigInt::from_decimal("1099511627776")))), 2,
       EvalReason::Overflow},
      {y, 1, EvalReason::NoValue},
      {zoo(), 1, EvalReason::NoValue},
      {f(qv::FuncKind::Cot, x), 0, EvalReason::DivisionByZero},
  };
  for (const auto& [e, at, reason] : cases) {
    auto r = jet(e, at, 2);
    ASSERT_FALSE(r.ok()) << text(e);
    EXPECT_EQ(r.error(), reason) << text(e);
  }
  // The largest exponent accepted. At 1 the first derivative of x**4096 is 4096 * 1 = 4096.
  EXPECT_EQ(jet(pow(x, 4096), 1, 1)->at(1), 4096);
  // The order has a limit of its own, met here even though the series of x has nothing but zeros
  // after its second entry.
  EXPECT_EQ(jet(x, 0, 1u << 20).error(), EvalReason::Overflow);
}

TEST(SymbolicSeries, DerivativesAtAPoint) {
  const Expr e = pow(x, 2) * y;
  const std::vector<std::string> names = {"x", "y"};
  // For x**2*y at (1, 2): the value is 2, d/dx is 2xy = 4, d/dy is x**2 = 1, the second derivative
  // in x is 2y = 4 and in y it is 0. Orders that touch one variable at most are compared exactly.
  const std::vector<std::pair<std::vector<uint64_t>, double>> cases = {
      {{0, 0}, 2.0}, {{1, 0}, 4.0}, {{0, 1}, 1.0}, {{2, 0}, 4.0}, {{0, 2}, 0.0},
  };
  for (const auto& [orders, want] : cases) {
    auto r = qv::sym_eval_at(e, names, {1, 2}, orders);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, want) << orders[0] << "," << orders[1];
  }
  // the mixed path fits over a grid of directions: exact up to rounding
  EXPECT_NEAR(*qv::sym_eval_at(e, names, {1, 2}, {1, 1}), 2.0, 1e-12);
  EXPECT_NEAR(*qv::sym_eval_at(e, names, {1, 2}, {2, 1}), 2.0, 1e-12);
  EXPECT_NEAR(*qv::sym_eval_at(read("x*y*z"), {"x", "y", "z"}, {1, 2, 3}, {1, 1, 1}), 1.0, 1e-12);
  // The series entry is 1/120, and scaling it by 5! must give exactly 1.
  EXPECT_EQ(*qv::sym_eval_at(exp(x), {"x"}, {0}, {5}), 1.0);
  // The reasons of a failed series surface as Python errors: a division by zero keeps its own
  // error type, the others become a ValueError with a text.
  EXPECT_EQ(qv::sym_eval_at(log(x), {"x"}, {0}, {1}).error(), qv::PyError::zero_division());
  EXPECT_EQ(qv::sym_eval_at(log(x), {"x"}, {-1}, {1}).error(), qv::PyError::value("the expression is not real there"));
  EXPECT_EQ(qv::sym_eval_at(Abs(x), {"x"}, {0}, {1}).error(),
            qv::PyError::value("the expression is not defined there (ValueError)"));
  // The derivative is plainly zero, yet the orders are refused before that could matter.
  EXPECT_EQ(qv::sym_eval_at(x * y, names, {1, 2}, {600, 600}).error(),
            qv::PyError::value("the derivative order is too large"));
}

TEST(SymbolicSeries, CompositionsInLexicographicOrder) {
  using V = std::vector<std::vector<uint64_t>>;
  // The first argument is the length of each list and the second its sum. The rows (3, 1) and (1,
  // 4) settle that, since (2, 2) would read the same either way. The order starts with the whole
  // sum in the last place.
  EXPECT_EQ(qv::enumerate_compositions(2, 2), (V{{0, 2}, {1, 1}, {2, 0}}));
  EXPECT_EQ(qv::enumerate_compositions(3, 1), (V{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  EXPECT_EQ(qv::enumerate_compositions(1, 4), (V{{4}}));
}

TEST(SymbolicExprFunction, MadeCheckedAndCalled) {
  auto f = qv::expr_to_function(x * y, {"x", "y"});
  ASSERT_TRUE(f.ok());
  // Arguments are matched by position to the parameter list and may mix floats and ints: 3.0 * 4 =
  // 12.
  qv::PyValue args[] = {qv::PyValue::floating(3), qv::PyValue::integer(4)};
  EXPECT_EQ(qv::py_to_float(*qv::py_call(*f, args)).value(), 12.0);

  // What cannot be evaluated is refused when the function is made, not when it is called.
  EXPECT_EQ(qv::expr_to_function(x * y, {"x"}).error(), qv::PyError::value("unexpected variable y"));
  EXPECT_EQ(qv::expr_to_function(x + nan(), {"x"}).error(), qv::PyError::value("cannot evaluate NaN"));
  EXPECT_EQ(qv::expr_to_function(zoo(), {}).error(), qv::PyError::value("cannot evaluate ComplexInfinity"));
  // the builders absorb symbols into nan; a raw node keeps both
  const Expr undefined_with_y = qv::raw_pow(y, nan());
  // Holds both faults at once and pins which is reported: the unexpected variable comes before the
  // NaN.
  EXPECT_EQ(qv::expr_to_function(undefined_with_y, {"x"}).error(), qv::PyError::value("unexpected variable y"));

  auto constant = qv::expr_to_function(I(2), {});
  ASSERT_TRUE(constant.ok());
  EXPECT_EQ(qv::py_to_float(*qv::py_call(*constant, {})).value(), 2.0);

  // A cast to a reference throws if the payload is some other function type, so the checks below
  // do not run on a wrong object.
  const auto& closure = dynamic_cast<const qv::ExprClosure&>(f->payload<qv::PyFunction>());
  EXPECT_EQ(closure.leaf_precision, qv::working_precision());
  EXPECT_TRUE(closure.real);
}

TEST(SymbolicExprFunction, RegistryFindsLiveFunctionsByIdentity) {
  qv::PyValue f = qv::expr_to_function(sin(x), {"x"}).value();
  // Same expression as f but a separate function, and it has an entry of its own.
  qv::PyValue g = qv::expr_to_function(sin(x), {"x"}).value();
  auto found = qv::function_expr_lookup(f);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(qv::expr_eq(found->expression, sin(x)));
  EXPECT_EQ(found->parameters, std::vector<std::string>{"x"});
  EXPECT_TRUE(qv::function_expr_lookup(g).has_value());

  EXPECT_FALSE(qv::function_expr_lookup(qv::PyValue::floating(1)).has_value());
  EXPECT_FALSE(qv::function_expr_lookup(qv::py_new_str("sin")).has_value());
  // A function that was not made from an expression, so the lookup has to come back empty instead
  // of failing.
  class Plain : public qv::PyFunction {
   public:
    qv::PyResult call(std::span<const qv::PyValue>) const override { return qv::PyValue::none(); }
  };
  EXPECT_FALSE(qv::function_expr_lookup(qv::py_new_function(new Plain)).has_value());

  // a released function's entry goes with the next creation
  const std::size_t before = qv::function_expr_registry_size();
  for (int i = 0; i < 100; ++i) {
    // h is released at the end of each round, and the next creation drops its entry. The last h
    // has no creation after it, so one stale entry may remain, hence before + 1 below.
    qv::PyValue h = qv::expr_to_function(x, {"x"}).value();
  }
  EXPECT_LE(qv::function_expr_registry_size(), before + 1);

  // not found on another thread
  bool elsewhere = true;
  // f is still alive, so a miss can come only from the registry being per thread. join() runs
  // before elsewhere is read, which keeps the two threads from touching it at once.
  std::thread([&] { elsewhere = qv::function_expr_lookup(f).has_value(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST(SymbolicExprFunction, FullRegistryStillMakesFunctions) {
  // A fresh thread starts with an empty registry, so the count below is exact whatever other tests
  // left behind.
  std::thread([] {
    std::vector<qv::PyValue> live;
    for (std::size_t i = 0; i < qv::FUNCTION_EXPR_REGISTRY_CAP; ++i) {
      // The vector keeps the functions alive; without it their entries would be dropped and the
      // registry would not fill.
      live.push_back(qv::expr_to_function(x + I(static_cast<int64_t>(i)), {"x"}).value());
    }
    EXPECT_EQ(qv::function_expr_registry_size(), qv::FUNCTION_EXPR_REGISTRY_CAP);
    // Beyond the cap the function is still made and gives 5 * 1 = 5. It just cannot be looked up,
    // and the entries already there are not pushed out for it.
    qv::PyValue extra = qv::expr_to_function(5 * x, {"x"}).value();
    qv::PyValue one = qv::PyValue::floating(1);
    EXPECT_EQ(qv::py_to_float(*qv::py_call(extra, std::span<const qv::PyValue>(&one, 1))).value(), 5.0);
    EXPECT_FALSE(qv::function_expr_lookup(extra).has_value());
    EXPECT_TRUE(qv::function_expr_lookup(live.back()).has_value());
    // freeing one makes room again
    live.erase(live.begin());
    // This creation first clears the entry of the erased function and then takes its place, so the
    // size is back at the cap.
    qv::PyValue again = qv::expr_to_function(6 * x, {"x"}).value();
    EXPECT_TRUE(qv::function_expr_lookup(again).has_value());
    EXPECT_EQ(qv::function_expr_registry_size(), qv::FUNCTION_EXPR_REGISTRY_CAP);
  }).join();
}

}  // namespace
