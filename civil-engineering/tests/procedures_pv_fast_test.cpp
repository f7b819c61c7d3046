// Pv decides Int and Float operands inline; these cases hold it to the
// runtime's own operators where the two paths could part: overflow into big
// integers, NaN, -0.0, mixed Int/Float, Bool operands, zero divisors, and
// the counted unit of work.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "fast_path_runs.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using civil::Pv;
using qv::PyValue;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Kind, repr and sign bit of a result, or the error.
std::string describe(const qv::PyResult& r) {
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  const PyValue& v = r.value();
  std::string out = std::string(v.type_name()) + " " + qv::py_repr(v);
  // A NaN's sign depends on which operand the compiled code put first.
  if (v.is(qv::PyValueKind::Float) && std::signbit(v.as_float()) && !std::isnan(v.as_float())) out += " (sign bit)";
  return out;
}

// A closure body on the items of a captured List: abs, copysign and sum.
const auto listed = [](const auto& x, const auto& v) -> std::decay_t<decltype(x)> {
  using N = std::decay_t<decltype(x)>;
  PV_LET_ANY(a, abs(v[0] - x));
  PV_LET_ANY(b, copysign(a, v[1] - x));
  if constexpr (std::is_same_v<N, Pv>) return civil::sum(civil::list({a, b}));
  else return civil::sum(std::array<N, 2>{a, b});
};

// The result and the work it counted.
template <class F>
std::pair<std::string, uint64_t> measured(F f) {
  const uint64_t before = qv::work_counter_read();
  const std::string text = describe(f());
  return {text, qv::work_counter_read() - before};
}

TEST(ProceduresPvFastPaths, OperatorsAgreeWithTheRuntime) {
  const std::vector<PyValue> operands = {
      PyValue::integer(0),          PyValue::integer(7),        PyValue::integer(-3),
      PyValue::integer(INT64_MAX),  PyValue::integer(INT64_MIN), PyValue::integer(int64_t{1} << 53 | 1),
      PyValue::floating(0.0),       PyValue::floating(-0.0),    PyValue::floating(2.5),
      PyValue::floating(NaN),       PyValue::floating(INF),     PyValue::floating(-INF),
      PyValue::floating(9007199254740992.0),
      PyValue::boolean(true),       PyValue::boolean(false),
  };
  using Runtime = qv::PyResult (*)(const PyValue&, const PyValue&);
  const Runtime eq = [](const PyValue& a, const PyValue& b) -> qv::PyResult { return PyValue::boolean(qv::py_eq(a, b)); };
  const Runtime ne = [](const PyValue& a, const PyValue& b) -> qv::PyResult { return PyValue::boolean(!qv::py_eq(a, b)); };
  struct Op {
    const char* name;
    Pv (*fast)(const Pv&, const Pv&);
    Runtime runtime;
  };
  const Op ops[] = {
      {"+", [](const Pv& a, const Pv& b) { return a + b; }, qv::py_add},
      {"-", [](const Pv& a, const Pv& b) { return a - b; }, qv::py_sub},
      {"*", [](const Pv& a, const Pv& b) { return a * b; }, qv::py_mul},
      {"/", [](const Pv& a, const Pv& b) { return a / b; }, qv::py_truediv},
      {"<", [](const Pv& a, const Pv& b) { return a < b; }, qv::py_lt},
      {"<=", [](const Pv& a, const Pv& b) { return a <= b; }, qv::py_le},
      {"==", [](const Pv& a, const Pv& b) { return a == b; }, eq},
      {"!=", [](const Pv& a, const Pv& b) { return a != b; }, ne},
      {"**", [](const Pv& a, const Pv& b) { return pow(a, b); }, qv::py_pow},
  };
  for (const Op& op : ops) {
    for (const PyValue& a : operands) {
      for (const PyValue& b : operands) {
        const auto fast = measured([&] { return op.fast(Pv(a), Pv(b)).result(); });
        const auto general = measured([&] { return op.runtime(a, b); });
        EXPECT_EQ(fast, general) << qv::py_repr(a) << " " << op.name << " " << qv::py_repr(b);
      }
    }
  }
  for (const PyValue& a : operands) {
    EXPECT_EQ(describe((-Pv(a)).result()), describe(qv::py_neg(a))) << qv::py_repr(a);
    EXPECT_EQ(measured([&] { return civil::sqrt(Pv(a)).result(); }),
              measured([&] { return qv::math_call(qv::MathFn::Sqrt, a); }))
        << "sqrt " << qv::py_repr(a);
    EXPECT_EQ(measured([&] { return civil::abs(Pv(a)).result(); }), measured([&] { return qv::py_abs(a); }))
        << "abs " << qv::py_repr(a);
    EXPECT_EQ(measured([&] { return civil::float_(Pv(a)).result(); }), measured([&] { return qv::py_float(a); }))
        << "float " << qv::py_repr(a);
    const auto truth = Pv(a).truth();
    ASSERT_TRUE(truth.ok());
    EXPECT_EQ(*truth, qv::py_truthy(a)) << qv::py_repr(a);
  }
}

// Int indexes into Lists and Tuples, and their items for a loop, are read in
// place; every other key, a List being written and a bad index go through
// the runtime.
TEST(ProceduresPvFastPaths, IndexingAndIterationAgreeWithTheRuntime) {
  const Pv list = civil::list({1.5, 2, "three"});
  const Pv tuple = civil::tuple({1.5, 2, "three"});
  const Pv text = "abc";
  const Pv map = civil::dict({{1, "one"}, {"k", 2.0}});
  const std::vector<Pv> keys = {0, 2, -1, -3, 3, -4, Pv::boolean(true), 1.0, "k", INT64_MIN};
  for (const Pv& container : {list, tuple, text, map}) {
    for (const Pv& key : keys) {
      EXPECT_EQ(describe(container[key].result()), describe(qv::py_getitem(container.value(), key.value())))
          << qv::py_repr(container.value()) << "[" << qv::py_repr(key.value()) << "]";
    }
    const auto items = civil::iterate(container);
    const auto runtime_items = qv::py_iter(container.value());
    ASSERT_EQ(items.ok(), runtime_items.ok());
    ASSERT_EQ(items->size(), runtime_items->size());
    for (std::size_t i = 0; i < items->size(); ++i) EXPECT_EQ(describe((*items)[i].result()), describe((*runtime_items)[i]));
  }
  // A List under a writer's borrow refuses readers on both paths.
  auto writing = qv::borrow_exclusive(list.value());
  ASSERT_TRUE(writing.ok());
  EXPECT_EQ(describe(list[0].result()), describe(qv::py_getitem(list.value(), PyValue::integer(0))));
  EXPECT_FALSE(civil::iterate(list).ok());
}

// A string literal is kept per thread by its address; an array that reuses
// an address with other text gets its own text.
TEST(ProceduresPvFastPaths, LiteralStringsFollowTheirText) {
  EXPECT_EQ(describe(Pv("Q").result()), "str 'Q'");
  for (const char* word : {"first", "other"}) {
    char text[8] = {};
    std::snprintf(text, sizeof text, "%s", word);
    const char(&fixed)[8] = text;
    EXPECT_EQ(qv::py_str(Pv(fixed).value()), word);
  }
  const char* pointer = "from a pointer";
  EXPECT_EQ(qv::py_str(Pv(pointer).value()), "from a pointer");
}

// A machine closure runs on Num and, when that is lost, again on Pv; either
// way its result, error and work count must be those of the same body on
// Pv alone, also when the work limit falls inside it.
TEST(ProceduresPvFastPaths, MachineClosuresAgreeWithTheirPvRun) {
  auto body = [](const auto& x, const auto& k) -> std::decay_t<decltype(x)> {
    QV_TRY(positive, (0 < x).truth());
    if (!positive) return (x * k) - 1;
    PV_LET_ANY(r, (k + x) / (x - 2));
    PV_LET_ANY(s, sqrt(r) * pow(x, 1.5) + pow(k, 2));
    QV_TRY(small, (s <= 100).truth());
    if (small) return -s;
    return (s == x) + (s != k) * 2;
  };
  auto pv_only = [body](const Pv& k) { return civil::function([body, k](const Pv& x) { return body(x, k); }); };
  const std::vector<Pv> values = {
      3.0, 2.5,  2,   2.0, 0, -0.0, -4.0, 1.0, NaN, INF, -INF, Pv::boolean(true), INT64_MAX,
      int64_t{1} << 60, 1e300, "text", 5,
  };
  for (const Pv& k : values) {
    const Pv machine = civil::machine_function(body, k);
    const Pv general = pv_only(k);
    for (const Pv& x : values) {
      for (uint64_t limit : {qv::WORK_UNLIMITED, uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{4}}) {
        auto run = [&](const Pv& f) {
          qv::work_limit_set(limit == qv::WORK_UNLIMITED ? limit : qv::work_counter_read() + limit);
          const auto r = measured([&] { return f(x).result(); });
          qv::work_limit_set(qv::WORK_UNLIMITED);
          return std::tuple(r.first, r.second, qv::work_limit_hit_take());
        };
        EXPECT_EQ(run(machine), run(general)) << "x = " << qv::py_repr(x.value()) << ", k = " << qv::py_repr(k.value())
                                              << ", limit " << limit;
      }
    }
  }
  // abs, copysign, sum and the items of a captured List.
  for (const Pv& v : {civil::list({1.0, -2.0}), civil::list({3, 4}), civil::list({1.0}), civil::tuple({INT64_MIN, 1.0}),
                      civil::list({NaN, -0.0}), civil::list({"a", 1.0})}) {
    const Pv machine = civil::machine_function(listed, civil::Items<2>{v});
    const Pv general = civil::function([v](const Pv& x) { return listed(x, v); });
    for (const Pv& x : values) {
      EXPECT_EQ(measured([&] { return machine(x).result(); }), measured([&] { return general(x).result(); }))
          << "x = " << qv::py_repr(x.value()) << ", v = " << qv::py_repr(v.value());
    }
  }
  // A captured Function is called through its machine side, or as a Pv.
  const Pv inner = civil::machine_function([](const auto& x, const auto& k) { return x * k; }, Pv(3.0));
  const Pv outer = civil::machine_function([](const auto& x, const auto& f) { return f(x) + 1; }, civil::Callee(inner));
  EXPECT_NE(civil::machine_callable(outer), nullptr);
  EXPECT_EQ(describe(outer(2.0).result()), "float 7.0");
  EXPECT_EQ(civil::machine_callable(outer)->call_num(2.0).as_double(), 7.0);
  const Pv plain = civil::function([](const Pv& x) { return x * 3.0; });
  const Pv over_plain = civil::machine_function([](const auto& x, const auto& f) { return f(x) + 1; }, civil::Callee(plain));
  EXPECT_FALSE(civil::machine_callable(over_plain)->call_num(2.0).ok());
  EXPECT_EQ(describe(over_plain(2.0).result()), "float 7.0");
}

// A closure of Floats runs on plain doubles first, then on Num, then on Pv;
// whichever run gives the answer, it must be the Pv run's, work count and
// work limit included. Small Ints join the double run, larger ones do not.
TEST(ProceduresPvFastPaths, FloatClosuresAgreeWithTheirPvRun) {
  auto body = [](const auto& x, const auto& k) -> std::decay_t<decltype(x)> {
    QV_TRY(positive, (0 < x).truth());
    if (!positive) return (x * k) - 1;
    PV_LET_ANY(r, (k * k + x) / (x - 2));
    PV_LET_ANY(s, sqrt(r) * pow(x, 1.5) + pow(k + x, 2) - 1 / (k - 3.0));
    QV_TRY(small, (s <= 100).truth());
    if (small) return -s;
    QV_TRY(same, (s != k).truth());
    return same ? s / k : x;
  };
  const std::vector<Pv> values = {
      3.0, 2.5, 2, 2.0, 0, -0.0, -4.0, 1.0, NaN, INF, -INF, Pv::boolean(true), INT64_MAX, 1e300, 5, 3, -1.5,
      int64_t{1} << 20, (int64_t{1} << 20) + 1, 0.1, "text", -3,
  };
  for (const Pv& k : values) {
    const Pv machine = civil::float_machine_function(body, k);
    const Pv general = civil::function([body, k](const Pv& x) { return body(x, k); });
    // Through a captured Function too, as the solvers nest them.
    const Pv outer = civil::float_machine_function([](const auto& x, const auto& f) { return f(x) - 0.5; },
                                                   civil::Callee(machine));
    const Pv outer_general = civil::function([general](const Pv& x) { return general(x) - 0.5; });
    for (const Pv& x : values) {
      for (uint64_t limit : {qv::WORK_UNLIMITED, uint64_t{0}, uint64_t{1}, uint64_t{3}, uint64_t{6}, uint64_t{9}}) {
        auto run = [&](const Pv& f) {
          qv::work_limit_set(limit == qv::WORK_UNLIMITED ? limit : qv::work_counter_read() + limit);
          const auto r = measured([&] { return f(x).result(); });
          qv::work_limit_set(qv::WORK_UNLIMITED);
          return std::tuple(r.first, r.second, qv::work_limit_hit_take());
        };
        const std::string where = "x = " + qv::py_repr(x.value()) + ", k = " + qv::py_repr(k.value()) + ", limit " +
                                  std::to_string(limit);
        EXPECT_EQ(run(machine), run(general)) << where;
        EXPECT_EQ(run(outer), run(outer_general)) << where;
        // The same body once, on Fl first, as a procedure's formula; with a
        // Float x every path of the body gives a Float, as float_first needs.
        if (!x.is(qv::PyValueKind::Float)) continue;
        const Pv once = civil::function([body, k](const Pv& y) {
          return civil::float_first([&](auto type) -> typename decltype(type)::type {
            using N = typename decltype(type)::type;
            return body(N(y), N(k));
          });
        });
        EXPECT_EQ(run(once), run(general)) << where;
      }
    }
  }
  // The items of a captured List, read in place.
  const Pv written = civil::list({1.0, 2.0});
  auto writing = qv::borrow_exclusive(written.value());
  for (const Pv& v : {civil::list({1.0, -2.0}), civil::list({3, 4.0}), civil::list({1.0}), civil::tuple({0.5, 1.0}),
                      civil::list({NaN, -0.0}), civil::list({"a", 1.0}), written}) {
    const Pv machine = civil::float_machine_function(listed, civil::Items<2>{v});
    const Pv general = civil::function([v](const Pv& x) { return listed(x, v); });
    for (const Pv& x : values) {
      EXPECT_EQ(measured([&] { return machine(x).result(); }), measured([&] { return general(x).result(); }))
          << "x = " << qv::py_repr(x.value()) << ", v = " << qv::py_repr(v.value());
    }
  }
  EXPECT_EQ(civil::machine_callable(civil::float_machine_function(body, Pv(2.0)))->call_fl(3.0).as_float(),
            civil::machine_callable(civil::machine_function(body, Pv(2.0)))->call_num(3.0).as_double());
}

// exp and log1p on Floats inline: the math module's values, bit for bit,
// and lost exactly where it fails.
TEST(ProceduresPvFastPaths, MathOnFloatsAgreesWithTheMathModule) {
  const double DENORMAL = std::numeric_limits<double>::denorm_min();
  for (double x : {0.0, -0.0, 1e-300, DENORMAL, -DENORMAL, 0.5, -0.5, -1.0, std::nextafter(-1.0, 0.0), -1.5, 1.0, 7.25,
                   -745.2, -746.0, 709.78, 709.79, 1e300, -1e300, INF, -INF, NaN}) {
    const std::pair<qv::MathFn, civil::Fl> cases[] = {{qv::MathFn::Exp, civil::exp(civil::Fl(x))},
                                                       {qv::MathFn::Log1p, civil::log1p(civil::Fl(x))}};
    for (const auto& [fn, inline_value] : cases) {
      const qv::PyResult module = qv::math_call(fn, PyValue::floating(x));
      ASSERT_EQ(inline_value.ok(), module.ok()) << "x = " << x << ", function " << static_cast<int>(fn);
      if (!module.ok()) continue;
      const double want = module.value().as_float();
      const double got = inline_value.as_float();
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "x = " << x << ", function " << static_cast<int>(fn);
    }
  }
  EXPECT_FALSE(civil::log1p(civil::Fl::lost()).ok());
  EXPECT_FALSE(civil::exp(civil::Fl::lost()).ok());
}

// Bisection on a closure of Floats runs its steps with the body inline and
// counts each step's units in one go; the work limit must still stop it
// where it stops the runtime's operations. The captures: Floats (the
// inline run), a small Int (as its double), an Int too large for it, a
// NaN; the bodies: a power, and a log1p whose domain ends inside the
// bracket (the step there falls to the runtime and its error).
TEST(ProceduresPvFastPaths, BisectionMeetsTheWorkLimitWhereTheRuntimeDoes) {
  auto square = [](const auto& x, const auto& c) -> std::decay_t<decltype(x)> { return x * x - c; };
  // log1p's domain ends where (x - 1)^2 <= 0.2.
  auto logarithm = [](const auto& x, const auto& c) -> std::decay_t<decltype(x)> {
    return x - c * log1p((x - 1.0) * (x - 1.0) - 1.2);
  };
  struct Case {
    const char* name;
    Pv machine, general;
    double lo, hi;
  };
  const auto both = [](auto body, const Pv& c, const char* name, double lo, double hi) {
    return Case{name, civil::float_machine_function(body, c),
                civil::function([body, c](const Pv& x) { return body(x, c); }), lo, hi};
  };
  const Case CASES[] = {
      both(square, Pv(2.0), "square, Float capture", 0.0, 2.0),
      both(square, Pv(2), "square, small Int capture", 0.0, 2.0),
      both(square, Pv(int64_t{1} << 40), "square, large Int capture", 0.0, 2e6),
      both(square, Pv(NaN), "square, NaN capture", 0.0, 2.0),
      both(logarithm, Pv(2.0), "log1p", -1.0, 0.0),
      both(logarithm, Pv(2), "log1p, small Int capture", -1.0, 0.0),
      both(logarithm, Pv(2.0), "log1p, domain ends inside", -1.0, 3.0),
  };
  for (const Case& c : CASES) {
    for (uint64_t limit = 0; limit < 60; ++limit) {
      auto run = [&](const Pv& f) {
        qv::work_limit_set(qv::work_counter_read() + limit);
        const auto r = measured([&] { return civil::bisect(f, c.lo, c.hi, 300).result(); });
        qv::work_limit_set(qv::WORK_UNLIMITED);
        return std::tuple(r.first, r.second, qv::work_limit_hit_take());
      };
      EXPECT_EQ(run(c.machine), run(c.general)) << c.name << ", limit " << limit;
    }
    EXPECT_EQ(measured([&] { return civil::bisect(c.machine, c.lo, c.hi, 300).result(); }),
              measured([&] { return civil::bisect(c.general, c.lo, c.hi, 300).result(); }))
        << c.name;
  }
}

// A bisection on f(x) - target takes its steps in f, with f's body and the
// subtraction inline; it must give what the closure on Pv alone gives, at
// every work limit. The inner functions: Float captures (the inline steps),
// a small Int capture, an Int too large for the doubles, a closure with no
// run on Floats, a Function with no machine side, a difference itself, and
// a log1p whose domain ends inside the bracket (that step falls to the
// runtime's error); the targets: Floats, a small Int and a large Int.
TEST(ProceduresPvFastPaths, BisectionOnADifferenceAgreesWithItsPvRun) {
  auto power = [](const auto& x, const auto& c) -> std::decay_t<decltype(x)> { return pow(x, 1.5) * c; };
  auto logarithm = [](const auto& x, const auto& c) -> std::decay_t<decltype(x)> {
    return x - c * log1p((x - 1.0) * (x - 1.0) - 1.2);
  };
  const auto general = [](auto body, const Pv& c) { return civil::function([body, c](const Pv& x) { return body(x, c); }); };
  const auto minus = [](const Pv& f, const Pv& target) {
    return civil::function([f, target](const Pv& x) { return f(x) - target; });
  };
  struct Case {
    const char* name;
    Pv inner, inner_general, target;
    double lo, hi;
  };
  const Pv floats = civil::float_machine_function(power, Pv(1.25));
  const Case CASES[] = {
      {"Float capture", floats, general(power, 1.25), 2.0, 0.0, 4.0},
      {"small Int capture and target", civil::float_machine_function(power, Pv(2)), general(power, 2), 3, 0.0, 4.0},
      {"large Int capture", civil::float_machine_function(power, Pv(int64_t{1} << 40)),
       general(power, int64_t{1} << 40), 3.0, 0.0, 1.0},
      {"large Int target", floats, general(power, 1.25), int64_t{1} << 40, 0.0, 1e9},
      {"no run on Floats", civil::machine_function(power, Pv(1.25)), general(power, 1.25), 2.0, 0.0, 4.0},
      {"no machine side", general(power, 1.25), general(power, 1.25), 2.0, 0.0, 4.0},
      {"a difference", civil::minus_function(floats, 1.0), minus(general(power, 1.25), 1.0), 1.0, 0.0, 4.0},
      {"log1p", civil::float_machine_function(logarithm, Pv(2.0)), general(logarithm, 2.0), -0.5, -1.0, 0.5},
      {"log1p, domain ends inside", civil::float_machine_function(logarithm, Pv(2.0)), general(logarithm, 2.0), -0.5,
       -3.0, 1.9},
  };
  for (const Case& c : CASES) {
    const Pv fast = civil::minus_function(c.inner, c.target);
    const Pv slow = minus(c.inner_general, c.target);

    expect_same_at_every_limit([&] { return describe(civil::bisect(fast, c.lo, c.hi, 300).result()); },
                               [&] { return describe(civil::bisect(slow, c.lo, c.hi, 300).result()); }, c.name);
  }
}

TEST(ProceduresPvFastPaths, WorkLimitStopsTheInlineOperations) {
  const uint64_t used = qv::work_counter_read();
  qv::work_limit_set(used + 2);
  Pv x = Pv(1.5) + 2.0;  // within the limit
  Pv y = Pv(3) * 4;      // the last unit
  Pv z = Pv(1.0) < 2.0;  // past it
  qv::work_limit_set(qv::WORK_UNLIMITED);
  const bool hit = qv::work_limit_hit_take();
  ASSERT_TRUE(x.ok());
  ASSERT_TRUE(y.ok());
  ASSERT_FALSE(z.ok());
  EXPECT_EQ(z.error().kind, qv::PyErrorKind::Unsupported);
  EXPECT_EQ(z.error().message, "work limit");
  EXPECT_TRUE(hit);
}

}  // namespace
