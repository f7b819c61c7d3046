#pragma once

// Num: a machine number (an Int, a Float or a Bool) computed exactly as the
// runtime computes it, for the closures the solvers call hundreds of times.
// A Num is two words in registers where a Pv is a result in memory.
//
// Whatever the runtime would not finish on two machine numbers (an Int
// overflow, a zero divisor, a domain error, a complex power, the work limit)
// makes the number lost, and a lost number stays lost. The closure's caller
// then puts the thread's work count back and runs the closure again on Pv
// values, so every result, error and work count is the runtime's own.
//
// A machine closure is written once, generic over the two:
//
//   machine_function([](const auto& y, const auto& b) -> std::decay_t<decltype(y)> {
//     QV_TRY(wet, (0 < y).truth());
//     if (!wet) return 0.0;
//     PV_LET_ANY(A, b * y);
//     return A * y;
//   }, b);

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/pv.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/runtime/py_builtins.hpp"

namespace civil {

class Num {
 public:
  // No number yet: lost.
  Num() : Num(Kind::Lost, 0) {}
  Num(double x) : kind_(Kind::Float) { u_.f = x; }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Num(T n) : kind_(Kind::Int) {
    u_.i = static_cast<int64_t>(n);
  }
  Num(bool) = delete;
  // An Int, Float or Bool value; anything else, or an error, is lost.
  explicit Num(const qv::PyValue& v) : kind_(Kind::Lost) {
    u_.i = 0;
    switch (v.kind()) {
      case qv::PyValueKind::Int: *this = Num(v.as_int()); break;
      case qv::PyValueKind::Float: *this = Num(v.as_float()); break;
      case qv::PyValueKind::Bool: *this = boolean(v.as_bool()); break;
      default: break;
    }
  }
  explicit Num(const Pv& v) : Num(v.ok() ? v.value() : qv::PyValue()) {}

  static Num lost() { return Num(Kind::Lost, 0); }
  static Num boolean(bool b) { return Num(Kind::Bool, b ? 1 : 0); }

  bool ok() const { return kind_ != Kind::Lost; }
  // The "error" of a lost number is the lost number (PV_TRY, QV_TRY).
  Num error() const { return lost(); }
  // The runtime value of a number that is not lost.
  qv::PyValue value() const {
    switch (kind_) {
      case Kind::Int: return qv::PyValue::integer(u_.i);
      case Kind::Bool: return qv::PyValue::boolean(u_.i != 0);
      default: return qv::PyValue::floating(u_.f);
    }
  }
  qv::Result<bool, Num> truth() const {
    if (!ok()) return lost();
    return kind_ == Kind::Float ? u_.f != 0.0 : u_.i != 0;
  }

  bool is_float() const { return kind_ == Kind::Float; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  // Int and Bool: the runtime's integer pair paths.
  bool int_like() const { return kind_ == Kind::Int || kind_ == Kind::Bool; }
  int64_t as_int() const { return u_.i; }
  double as_float() const { return u_.f; }
  double as_double() const { return kind_ == Kind::Float ? u_.f : static_cast<double>(u_.i); }

 private:
  enum class Kind : uint8_t { Int, Float, Bool, Lost };
  Num(Kind kind, int64_t bits) : kind_(kind) { u_.i = bits; }

  Kind kind_;
  union {
    int64_t i;
    double f;
  } u_;
};

namespace detail {

// One counted unit of work; false past the limit (the number is then lost,
// and the general path meets the limit again and reports it).
[[gnu::always_inline]] inline bool count_unit() { return ++qv::detail::work_counter <= qv::detail::work_limit; }

// + - *: an Int pair unless it overflows, else a Float of the two read as
// doubles. A Bool operand takes the runtime's ladder: lost here.
template <class IntOp, class FloatOp>
[[gnu::always_inline]] inline Num num_arith(Num a, Num b, IntOp int_op, FloatOp float_op) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  if (!count_unit() || a.is_bool() || b.is_bool()) return Num::lost();
  if (a.is_float() || b.is_float()) return float_op(a.as_double(), b.as_double());
  int64_t r;
  if (int_op(a.as_int(), b.as_int(), &r)) return Num::lost();
  return r;
}

// Doubles hold an Int exactly only within 2^53.
inline bool exact_double(Num v) {
  return v.is_float() || (v.as_int() >= -(int64_t{1} << 53) && v.as_int() <= (int64_t{1} << 53));
}

template <class Compare>
[[gnu::always_inline]] inline Num num_compare(Num a, Num b, bool counted, Compare compare) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  if (counted && !count_unit()) return Num::lost();
  if (a.int_like() && b.int_like()) return Num::boolean(compare(a.as_int(), b.as_int()));
  if (!exact_double(a) || !exact_double(b)) return Num::lost();
  return Num::boolean(compare(a.as_double(), b.as_double()));
}

}  // namespace detail

[[gnu::always_inline]] inline Num operator+(Num a, Num b) {
  return detail::num_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_add_overflow(x, y, r); },
      [](double x, double y) { return x + y; });
}
[[gnu::always_inline]] inline Num operator-(Num a, Num b) {
  return detail::num_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_sub_overflow(x, y, r); },
      [](double x, double y) { return x - y; });
}
[[gnu::always_inline]] inline Num operator*(Num a, Num b) {
  return detail::num_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_mul_overflow(x, y, r); },
      [](double x, double y) { return x * y; });
}
// Two Ints divide as doubles, each rounded first; a zero divisor is lost.
[[gnu::always_inline]] inline Num operator/(Num a, Num b) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  if (!detail::count_unit() || a.is_bool() || b.is_bool() || b.as_double() == 0.0) return Num::lost();
  return a.as_double() / b.as_double();
}
// Negation counts no work; -INT64_MIN leaves the machine integers.
inline Num operator-(Num a) {
  if (!a.ok() || a.is_bool() || (!a.is_float() && a.as_int() == INT64_MIN)) return Num::lost();
  if (a.is_float()) return -a.as_float();
  return -a.as_int();
}

// < and <= count a unit, == and != none; a > b is b < a.
inline Num operator<(Num a, Num b) {
  return detail::num_compare(a, b, true, [](auto x, auto y) { return x < y; });
}
inline Num operator<=(Num a, Num b) {
  return detail::num_compare(a, b, true, [](auto x, auto y) { return x <= y; });
}
inline Num operator>(Num a, Num b) {
  if (!a.ok()) return a;
  return b < a;
}
inline Num operator>=(Num a, Num b) {
  if (!a.ok()) return a;
  return b <= a;
}
inline Num operator==(Num a, Num b) {
  return detail::num_compare(a, b, false, [](auto x, auto y) { return x == y; });
}
inline Num operator!=(Num a, Num b) {
  return detail::num_compare(a, b, false, [](auto x, auto y) { return !(x == y); });
}

// a ** b on a Float side, as the runtime's float power; an Int pair, a Bool,
// a zero to a negative power, a complex result or an overflow is lost.
// Powers count no work.
inline Num pow(Num a, Num b) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  if (a.is_bool() || b.is_bool() || (!a.is_float() && !b.is_float())) return Num::lost();
  double r;
  if (!detail::float_power(a.as_double(), b.as_double(), r)) return Num::lost();
  return r;
}

// math.sqrt; a negative number is a domain error, lost here.
inline Num sqrt(Num x) {
  if (!x.ok() || x.is_bool()) return Num::lost();
  const double d = x.as_double();
  if (d < 0.0) return Num::lost();
  return std::sqrt(d);
}

// abs(); counts no work.
inline Num abs(Num x) {
  if (!x.ok() || x.is_bool() || (!x.is_float() && x.as_int() == INT64_MIN)) return Num::lost();
  if (x.is_float()) return std::fabs(x.as_float());
  return x.as_int() < 0 ? -x.as_int() : x.as_int();
}

// max(a, b): b when a < b (one counted comparison), else a.
inline Num max(Num a, Num b) {
  const Num less = a < b;
  if (!less.ok()) return less;
  return less.as_int() != 0 ? b : a;
}

// math.copysign(magnitude, sign): a Float.
inline Num copysign(Num magnitude, Num sign) {
  if (!magnitude.ok() || magnitude.is_bool()) return Num::lost();
  if (!sign.ok() || sign.is_bool()) return Num::lost();
  return std::copysign(magnitude.as_double(), sign.as_double());
}

// sum() of Floats: the runtime's compensated float phase from 0.0; other
// kinds are lost.
inline Num sum(std::span<const Num> items) {
  qv::CompensatedSum total(0.0);
  for (const Num& x : items) {
    if (!x.ok() || !x.is_float()) return Num::lost();
    total.add(x.as_float());
  }
  return total.total();
}
template <std::size_t Count>
Num sum(const std::array<Num, Count>& items) {
  return sum(std::span<const Num>(items));
}

// Fl: a number known to be a Float, for a closure run on a Float argument
// with Float captures. An operation with a Float operand gives a Float, and
// a C++ integer operand mixes in as the runtime mixes an Int into a Float
// (as its double, exact within 2^53, beyond which it is lost), so no kind is
// kept: only whether the number is lost (a zero divisor, a domain error, an
// overflowing power). Operations count their units without looking at the
// limit; machine_run_fl looks once at the end and then makes the run lost,
// and the runs after it meet the limit where the runtime does.
class Fl {
 public:
  Fl() : x_(0.0), ok_(false) {}
  Fl(double x) : x_(x), ok_(true) {}
  Fl(double x, bool ok) : x_(x), ok_(ok) {}
  // A Float, or an Int from 0 to 2^20 as its double; anything else is
  // lost. Closures and bodies on Fl mix such an Int with at most one other
  // Int (or a positive C++ integer) before a Float, so the Int result is
  // exact as a double, and no product of two Ints is the -0.0 that the
  // doubles would make of 0 * -3 (the runtime's Int 0 becomes +0.0).
  explicit Fl(const Pv& v) : Fl() {
    if (v.is(qv::PyValueKind::Float)) {
      *this = Fl(v.value().as_float());
    } else if (v.is(qv::PyValueKind::Int)) {
      const int64_t n = v.value().as_int();
      *this = Fl(static_cast<double>(n), n >= 0 && n <= (int64_t{1} << 20));
    }
  }
  static Fl lost() { return Fl(); }

  bool ok() const { return ok_; }
  Fl error() const { return lost(); }
  double as_float() const { return x_; }

 private:
  double x_;
  bool ok_;
};

// The truth of an Fl comparison.
class FlBool {
 public:
  FlBool(bool b, bool ok) : b_(b), ok_(ok) {}
  bool ok() const { return ok_; }
  Fl error() const { return Fl::lost(); }
  qv::Result<bool, Fl> truth() const {
    if (!ok_) return Fl::lost();
    return b_;
  }
  bool as_bool() const { return b_; }

 private:
  bool b_;
  bool ok_;
};

namespace detail {

[[gnu::always_inline]] inline void count_unit_unchecked() { ++qv::detail::work_counter; }

// An operand of an Fl operation: an Fl, a C++ double, or a C++ integer.
template <class T>
[[gnu::always_inline]] inline Fl fl_operand(const T& v) {
  if constexpr (std::is_same_v<T, Fl>) {
    return v;
  } else if constexpr (std::is_floating_point_v<T>) {
    return Fl(static_cast<double>(v));
  } else {
    static_assert(std::integral<T> && !std::same_as<T, bool>, "an Fl, a double or an integer");
    const bool exact = v >= -(int64_t{1} << 53) && v <= (int64_t{1} << 53);
    return Fl(static_cast<double>(v), exact);
  }
}

template <class A, class B>
concept FlPair = (std::same_as<A, Fl> || std::same_as<B, Fl>) &&
                 (std::same_as<A, Fl> || std::is_arithmetic_v<A>) && (std::same_as<B, Fl> || std::is_arithmetic_v<B>);

}  // namespace detail

template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline Fl operator+(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  return Fl(x.as_float() + y.as_float(), x.ok() && y.ok());
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline Fl operator-(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  return Fl(x.as_float() - y.as_float(), x.ok() && y.ok());
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline Fl operator*(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  return Fl(x.as_float() * y.as_float(), x.ok() && y.ok());
}
// A zero divisor is lost.
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline Fl operator/(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  const bool ok = x.ok() && y.ok() && y.as_float() != 0.0;
  return Fl(ok ? x.as_float() / y.as_float() : 0.0, ok);
}
// Negation counts no work.
inline Fl operator-(const Fl& a) { return Fl(-a.as_float(), a.ok()); }

// < and <= count a unit, == and != none; a > b is b < a.
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator<(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  return FlBool(x.as_float() < y.as_float(), x.ok() && y.ok());
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator<=(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  detail::count_unit_unchecked();
  return FlBool(x.as_float() <= y.as_float(), x.ok() && y.ok());
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator>(const A& a, const B& b) {
  return b < a;
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator>=(const A& a, const B& b) {
  return b <= a;
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator==(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  return FlBool(x.as_float() == y.as_float(), x.ok() && y.ok());
}
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline FlBool operator!=(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  return FlBool(!(x.as_float() == y.as_float()), x.ok() && y.ok());
}

// The runtime's float power; powers count no work.
template <class A, class B>
  requires detail::FlPair<A, B>
[[gnu::always_inline]] inline Fl pow(const A& a, const B& b) {
  const Fl x = detail::fl_operand(a), y = detail::fl_operand(b);
  if (!x.ok() || !y.ok()) return Fl::lost();
  double r;
  if (!detail::float_power(x.as_float(), y.as_float(), r)) return Fl::lost();
  return r;
}
// math.sqrt; below zero a domain error, lost here.
inline Fl sqrt(const Fl& x) { return Fl(std::sqrt(x.as_float()), x.ok() && !(x.as_float() < 0.0)); }
// abs(); counts no work.
inline Fl abs(const Fl& x) { return Fl(std::fabs(x.as_float()), x.ok()); }
// math.copysign.
inline Fl copysign(const Fl& magnitude, const Fl& sign) {
  return Fl(std::copysign(magnitude.as_float(), sign.as_float()), magnitude.ok() && sign.ok());
}
// sum(): the runtime's compensated float phase from 0.0.
template <std::size_t Count>
Fl sum(const std::array<Fl, Count>& items) {
  qv::CompensatedSum total(0.0);
  for (const Fl& x : items) {
    if (!x.ok()) return Fl::lost();
    total.add(x.as_float());
  }
  return total.total();
}

// A function of the math module (exp, log1p, ...) as the runtime computes
// it, counting no work; a domain error or an overflow is lost.
inline Num math(qv::MathFn fn, Num x) {
  double r;
  if (!x.ok() || x.is_bool() || !qv::math_float(fn, x.as_double(), r)) return Num::lost();
  return r;
}
inline Fl math(qv::MathFn fn, const Fl& x) {
  double r;
  if (!x.ok() || !qv::math_float(fn, x.as_float(), r)) return Fl::lost();
  return r;
}

namespace detail {

// exp and log1p as qv::math_float computes them (the same libm call, the
// same faults), inline: the solvers' closures call them once per step.
[[gnu::always_inline]] inline bool math_exp(double x, double& out) {
  const double r = std::exp(x);
  // From a finite x, NaN is a domain error and an infinity an overflow;
  // the result is tested first, as it is nearly always finite.
  if (!std::isfinite(r) && std::isfinite(x)) return false;
  out = r;
  return true;
}
[[gnu::always_inline]] inline bool math_log1p(double x, double& out) {
  if (x <= -1.0) return false;
  out = std::log1p(x);
  return true;
}

}  // namespace detail

inline Num exp(Num x) { return math(qv::MathFn::Exp, x); }
inline Fl exp(const Fl& x) {
  double r = 0.0;
  const bool ok = x.ok() && detail::math_exp(x.as_float(), r);
  return Fl(r, ok);
}
inline Num log1p(Num x) { return math(qv::MathFn::Log1p, x); }
inline Num sin(Num x) { return math(qv::MathFn::Sin, x); }
inline Fl sin(const Fl& x) { return math(qv::MathFn::Sin, x); }
inline Num cos(Num x) { return math(qv::MathFn::Cos, x); }
inline Fl cos(const Fl& x) { return math(qv::MathFn::Cos, x); }
inline Num radians(Num x) { return math(qv::MathFn::Radians, x); }
inline Fl radians(const Fl& x) { return math(qv::MathFn::Radians, x); }
inline Fl log1p(const Fl& x) {
  double r = 0.0;
  const bool ok = x.ok() && detail::math_log1p(x.as_float(), r);
  return Fl(r, ok);
}

// run() on machine numbers; when that is lost, the thread's work count is
// put back to where it was, for the general run that follows.
template <class F>
Num machine_run(F run) {
  const uint64_t start = qv::detail::work_counter;
  const Num r = run();
  if (!r.ok()) qv::detail::work_counter = start;
  return r;
}

// run() on Floats; lost, or past the work limit, the thread's work count
// is put back to where it was.
template <class F>
[[gnu::always_inline]] inline Fl machine_run_fl(F run) {
  const uint64_t start = qv::detail::work_counter;
  const Fl r = run();
  if (!r.ok() || qv::detail::work_counter > qv::detail::work_limit) [[unlikely]] {
    qv::detail::work_counter = start;
    return Fl::lost();
  }
  return r;
}

namespace detail {

// Counts n units of the thread's work at once; false when that passes the
// limit, which the n checks one by one would have met: the counter is then
// left where the failing check leaves it.
[[gnu::always_inline]] inline bool count_units(uint64_t n) {
  const uint64_t room = qv::detail::work_limit - qv::detail::work_counter;
  if (qv::detail::work_counter <= qv::detail::work_limit && room >= n) [[likely]] {
    qv::detail::work_counter += n;
    return true;
  }
  return false;
}

}  // namespace detail

// bisect's halving steps on doubles, run by the closure itself so that its
// body is inlined into the loop: one virtual call per bisection, not one
// per step. The steps stop at `stop`, which bisect then finishes.
struct FloatBisection {
  enum class Stop : uint8_t {
    Steps,          // all n steps taken
    Ends,           // the midpoint m fell on an end of the bracket
    Root,           // f(m) == 0
    Lost,           // f(m) on Floats was lost: bisect runs it on Num or Pv
    MidpointLimit,  // the work limit at 0.5 * (a + b)
    SideLimit,      // the work limit at (f(m) < 0) == (f(a) < 0)
  };
  double a, b, fa;  // the bracket and f(a)
  int64_t i, n;     // steps taken, of n
  double m = 0.0;   // the last midpoint
  Stop stop = Stop::Steps;
};

namespace detail {

// A step's end on doubles, after f(m) = v: v is a root, or the bracket
// [a, b] with f(a) = fa narrows to m's side, the two comparisons of the
// sides counted first (Limit: the work limit, nothing narrowed).
enum class SideStep : uint8_t { Narrowed, Root, Limit };
[[gnu::always_inline]] inline SideStep float_side_step(double m, double v, double& a, double& b, double& fa) {
  if (v == 0) return SideStep::Root;
  if (!count_units(2)) [[unlikely]] return SideStep::Limit;
  if ((v < 0) == (fa < 0)) {
    a = m;
    fa = v;
  } else {
    b = m;
  }
  return SideStep::Narrowed;
}

// The steps, each counted as its runtime operations are: 0.5 * (a + b) two
// units, then the closure's own, then the two comparisons of the sides.
// call(m) is the closure's Fl run (work count put back when lost).
template <class Call>
[[gnu::always_inline]] inline void float_bisection_steps(FloatBisection& s, Call call) {
  using Stop = FloatBisection::Stop;
  // The bracket in locals, which the closure's libm calls cannot touch.
  double a = s.a, b = s.b, fa = s.fa, m = s.m;
  int64_t i = s.i;
  Stop stop = Stop::Steps;
  for (; i < s.n; ++i) {
    if (!count_units(2)) [[unlikely]] {
      stop = Stop::MidpointLimit;
      break;
    }
    m = 0.5 * (a + b);
    if (m == a || m == b) {
      stop = Stop::Ends;
      break;
    }
    const Fl fm = call(m);
    if (!fm.ok()) [[unlikely]] {
      stop = Stop::Lost;
      break;
    }
    const SideStep side = float_side_step(m, fm.as_float(), a, b, fa);
    if (side == SideStep::Root) {
      stop = Stop::Root;
      break;
    }
    if (side == SideStep::Limit) [[unlikely]] {
      stop = Stop::SideLimit;
      break;
    }
  }
  s.a = a;
  s.b = b;
  s.fa = fa;
  s.m = m;
  s.i = i;
  s.stop = stop;
}

}  // namespace detail

// A runtime Function of one argument that can also run on machine numbers.
class MachineCallable : public qv::PyFunction {
 public:
  // f(x) on machine numbers, or a lost number with the thread's work count
  // as it was before the call.
  virtual Num call_num(Num x) const = 0;
  // The same on Floats, lost where a capture is not a Float.
  virtual Fl call_fl(Fl x) const = 0;
  // Bisection steps on call_fl (see FloatBisection).
  virtual void bisect_fl(FloatBisection& s) const = 0;
  // Bisection steps on call_fl(x) - target, each step run on Floats as the
  // closure of minus_function runs it, with this body inline.
  virtual void bisect_fl_minus(FloatBisection& s, double target) const = 0;
};

// The machine side of a Function value, if it has one.
inline const MachineCallable* machine_callable(const Pv& f) {
  if (!f.is(qv::PyValueKind::Function)) return nullptr;
  return dynamic_cast<const MachineCallable*>(&f.value().payload<qv::PyFunction>());
}

// A Function captured by a machine closure: called as a Pv in the general
// run and through its machine side in the machine run.
struct Callee {
  explicit Callee(const Pv& f) : pv(f), machine(machine_callable(f)) {}
  Pv pv;
  const MachineCallable* machine;
};

// A List or Tuple of which a closure reads the first Count items: in the
// machine run as Nums, read at each call.
template <std::size_t Count>
struct Items {
  Pv pv;
};

namespace detail {

struct NumCallee {
  const MachineCallable* machine;
  Num operator()(Num x) const { return machine != nullptr ? machine->call_num(x) : Num::lost(); }
  Fl operator()(Fl x) const { return machine != nullptr && x.ok() ? machine->call_fl(x) : Fl::lost(); }
};

// A capture in the general run.
inline const Pv& general(const Pv& capture) { return capture; }
inline const Pv& general(const Callee& capture) { return capture.pv; }
template <std::size_t Count>
const Pv& general(const Items<Count>& capture) {
  return capture.pv;
}

// A capture prepared for machine runs when the closure is made: a number is
// fixed (a Pv holds its own), a Function's machine side is found once, and
// a List is read at each call (through current()).
inline Num prepare(const Pv& capture) { return Num(capture); }
inline NumCallee prepare(const Callee& capture) { return {capture.machine}; }
template <std::size_t Count>
const Items<Count>* prepare(const Items<Count>& capture) {
  return &capture;
}

inline const Num& current(const Num& n) { return n; }
inline const NumCallee& current(const NumCallee& f) { return f; }
// All Count items, or a lost first one.
template <std::size_t Count>
std::array<Num, Count> current(const Items<Count>* capture) {
  std::array<Num, Count> out;
  for (std::size_t i = 0; i < Count; ++i) {
    out[i] = Num(capture->pv[static_cast<int64_t>(i)]);
    if (!out[i].ok()) {
      out[0] = Num::lost();
      break;
    }
  }
  return out;
}

// The same for a run on Floats; a small Int joins as its double.
inline Fl prepare_fl(const Pv& capture) { return Fl(capture); }
inline NumCallee prepare_fl(const Callee& capture) { return prepare(capture); }
template <std::size_t Count>
const Items<Count>* prepare_fl(const Items<Count>& capture) {
  return &capture;
}

inline const Fl& current_fl(const Fl& n) { return n; }
inline const NumCallee& current_fl(const NumCallee& f) { return f; }
// The items are read in place; anything but Count Floats (or a List under
// a writer) leaves the first one lost.
template <std::size_t Count>
std::array<Fl, Count> current_fl(const Items<Count>* capture) {
  std::array<Fl, Count> out;
  if (!capture->pv.ok()) return out;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(capture->pv.value());
  if (items == nullptr || items->size() < Count) return out;
  for (std::size_t i = 0; i < Count; ++i) {
    const qv::PyValue& item = (*items)[i];
    if (!item.is(qv::PyValueKind::Float)) {
      out[0] = Fl::lost();
      break;
    }
    out[i] = Fl(item.as_float());
  }
  return out;
}

inline bool usable(const Fl& n) { return n.ok(); }
template <std::size_t Count>
bool usable(const std::array<Fl, Count>& items) {
  return items[0].ok();
}
inline bool usable(const Num& n) { return n.ok(); }
inline bool usable(const NumCallee&) { return true; }
template <std::size_t Count>
bool usable(const std::array<Num, Count>& items) {
  return items[0].ok();
}

// The body of minus_function: f(y) - target.
struct MinusBody {
  template <class N, class Fn, class T>
  N operator()(const N& y, const Fn& f, const T& target) const {
    if constexpr (std::is_same_v<N, Pv>) {
      if (!f.is(qv::PyValueKind::Function)) return Pv(qv::PyError::type("object is not callable"));
    }
    return f(y) - target;
  }
};

template <bool FloatRun, class F, class... C>
class MachineFunction final : public MachineCallable {
  using PreparedFl = std::tuple<decltype(prepare_fl(std::declval<const C&>()))...>;

 public:
  // Held on the heap and never moved, so a prepared capture may point into
  // captures_.
  MachineFunction(F f, C... captures)
      : f_(std::move(f)),
        captures_(std::move(captures)...),
        prepared_(std::apply([](const C&... c) { return std::tuple(prepare(c)...); }, captures_)),
        prepared_fl_(std::apply([](const C&... c) { return std::tuple(prepare_fl(c)...); }, captures_)) {}
  MachineFunction(const MachineFunction&) = delete;
  MachineFunction& operator=(const MachineFunction&) = delete;

  qv::PyResult call(std::span<const qv::PyValue> args) const override {
    if (args.size() != 1) return qv::PyError::type("the function takes 1 arguments");
    const Num x(args[0]);
    if (x.ok()) {
      const Num r = call_num(x);
      if (r.ok()) return r.value();
    }
    const Pv y(args[0]);
    return std::apply([&](const C&... c) { return Pv(f_(y, general(c)...)); }, captures_).result();
  }

  // A Float argument runs on Floats first; a lost Float run (a capture that
  // is no Float, or any other loss) is run again on machine numbers.
  Num call_num(Num x) const override {
    if (FloatRun && x.is_float()) {
      const Fl r = call_fl(Fl(x.as_float()));
      if (r.ok()) return r.as_float();
    }
    return machine_run([&] { return std::apply([&](const auto&... p) { return run(x, current(p)...); }, prepared_); });
  }

  // With everything it calls inlined, the body too: its operations on Fl
  // then make no calls but to libm. (Inside std::apply's lambda rather
  // than around it, machine_run_fl left the compiler an out-of-line body.)
  [[gnu::flatten]] Fl call_fl(Fl x) const override {
    if constexpr (!FloatRun) {
      return Fl::lost();
    } else {
      if constexpr ((std::is_same_v<C, Pv> && ...)) {
        // A Float argument and Float captures, the usual ones, go in as
        // doubles: Fl values the compiler knows are not lost, so that the
        // body's operations carry no flags but their own.
        if (x.ok() && std::apply([](const auto&... p) { return (p.ok() && ...); }, prepared_fl_)) {
          return std::apply(
              [&](const auto&... p) {
                return machine_run_fl([&] { return Fl(f_(Fl(x.as_float()), Fl(p.as_float())...)); });
              },
              prepared_fl_);
        }
      }
      return std::apply(
          [&](const auto&... p) { return machine_run_fl([&] { return run_fl(x, current_fl(p)...); }); }, prepared_fl_);
    }
  }

  void bisect_fl(FloatBisection& s) const override {
    if constexpr (std::is_same_v<F, MinusBody>) {
      // f(x) - target: f takes the steps, with the subtraction, so that its
      // body is inlined into them rather than called through f's table.
      const auto& [f, target] = prepared_fl_;
      if (f.machine != nullptr && target.ok()) return f.machine->bisect_fl_minus(s, target.as_float());
    }
    steps_fl(s, [](Fl r) { return r; });
  }

  void bisect_fl_minus(FloatBisection& s, double target) const override {
    // Run under machine_run_fl as one closure, as MinusBody's Fl run does.
    steps_fl(s, [target](Fl r) { return r - target; });
  }

 private:
  // Bisection steps on then(f(x)), with everything they call inlined (the
  // body too, which then knows its Float captures are not lost).
  template <class Then>
  [[gnu::flatten]] void steps_fl(FloatBisection& s, Then then) const {
    if constexpr (FloatRun && (std::is_same_v<C, Pv> && ...)) {
      // Float captures, the usual ones, go in as doubles: Fl values the
      // compiler knows are not lost, kept in registers across the steps.
      if (std::apply([](const auto&... p) { return (p.ok() && ...); }, prepared_fl_)) {
        std::apply(
            [&](const auto&... p) {
              detail::float_bisection_steps(s, [&, ... v = p.as_float()](double m) {
                return machine_run_fl([&] { return then(Fl(f_(Fl(m), Fl(v)...))); });
              });
            },
            prepared_fl_);
        return;
      }
    }
    // Named, so that it is inlined rather than called through the table.
    detail::float_bisection_steps(
        s, [&](double m) { return machine_run_fl([&] { return then(MachineFunction::call_fl(Fl(m))); }); });
  }

  template <class... M>
  [[gnu::always_inline]] Fl run_fl(Fl x, const M&... m) const {
    if (!(usable(m) && ...)) return Fl::lost();
    return Fl(f_(x, m...));
  }

  template <class... M>
  Num run(Num x, const M&... m) const {
    if (!(usable(m) && ...)) return Num::lost();
    return Num(f_(x, m...));
  }

  F f_;
  std::tuple<C...> captures_;
  std::tuple<decltype(prepare(std::declval<const C&>()))...> prepared_;
  PreparedFl prepared_fl_;
};

}  // namespace detail

// A closure of one argument, generic over Pv and Num, as a runtime Function
// value; the captures (Pv values, or Callee for Functions it calls) are
// passed after the argument.
template <class F, class... C>
Pv machine_function(F f, C... captures) {
  return Pv(qv::py_new_function(new detail::MachineFunction<false, F, C...>(std::move(f), std::move(captures)...)));
}

// A machine_function whose body also runs on Fl, first, when the argument
// is a Float and the captures are Floats or small Ints. The body must give
// a Float on every path (never an Int or a truth value) and mix an Int
// capture with at most one other Int before a Float.
template <class F, class... C>
Pv float_machine_function(F f, C... captures) {
  return Pv(qv::py_new_function(new detail::MachineFunction<true, F, C...>(std::move(f), std::move(captures)...)));
}

// f(y) - target as a float_machine_function of y, for a search of the y
// at which the Function f gives target; a bisection on it runs f's own
// body (where f is a machine closure) and the subtraction in each step.
inline Pv minus_function(const Pv& f, const Pv& target) {
  return float_machine_function(detail::MinusBody(), Callee(f), target);
}

// sum() of Fls: the runtime's compensated float phase from 0.0.
inline Fl sum(std::span<const Fl> items) {
  qv::CompensatedSum total(0.0);
  for (const Fl& x : items) {
    if (!x.ok()) return Fl::lost();
    total.add(x.as_float());
  }
  return total.total();
}

// solve_linear on Num or Fl, counting its units in its order: the rows it
// joins to b, the pivot search, the elimination, the List of zeros and the
// back substitution. M holds the rows with b as their last column. A
// singular system is lost (the general run reports it).
template <class N>
N machine_solve_linear(std::vector<std::vector<N>>& M, std::vector<N>& x) {
  // One unit the runtime counts outside the arithmetic; an Fl looks at the
  // limit once at the end of its run.
  const auto count = [] {
    if constexpr (std::is_same_v<N, Fl>) {
      detail::count_unit_unchecked();
      return true;
    } else {
      return detail::count_unit();
    }
  };
  const std::size_t n = M.size();
  for (std::size_t r = 0; r < n; ++r) {
    if (!count()) return N::lost();  // row[:] + [b[r]]
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    N best = abs(M[k][k]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const N key = abs(M[r][k]);
      QV_TRY(better, (best < key).truth());
      if (better) {
        p = r;
        best = key;
      }
    }
    QV_TRY(nonsingular, (N(1e-300) < abs(M[p][k])).truth());
    if (!nonsingular) return N::lost();
    std::swap(M[k], M[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const N f = M[i][k] / M[k][k];
      QV_TRY(nonzero, (f != N(0.0)).truth());
      if (!nonzero) continue;
      for (std::size_t j = k; j <= n; ++j) M[i][j] = M[i][j] - f * M[k][j];
    }
  }
  if (!count()) return N::lost();  // [0.0] * n
  x.assign(n, N(0.0));
  std::vector<N> products;
  for (std::size_t i = n; i-- > 0;) {
    products.clear();
    for (std::size_t j = i + 1; j < n; ++j) products.push_back(M[i][j] * x[j]);
    // sum() of no items is the Int 0.
    const N s = products.empty() ? N(0) : sum(std::span<const N>(products));
    x[i] = (M[i][n] - s) / M[i][i];
    if (!x[i].ok()) return x[i];
  }
  return N(0);
}

// body(std::type_identity<N>) run on Num, and when that is lost, with the
// work count put back, on Pv. The body must change nothing but the count.
template <class F>
Pv machine_first(F body) {
  const Num r = machine_run([&] { return body(std::type_identity<Num>()); });
  if (r.ok()) return Pv(r.value());
  return body(std::type_identity<Pv>());
}

// body(std::type_identity<N>) on Fl, and when that is lost, as
// machine_first runs it (on Num, then on Pv). The body must change nothing
// but the count, give a Float on every path whatever Floats and small Ints
// its values are (a true division, a power with a Float exponent, an
// operation with a Float literal), and mix Ints as a float_machine_function
// does.
template <class F>
Pv float_first(F body) {
  const Fl r = machine_run_fl([&] { return body(std::type_identity<Fl>()); });
  if (r.ok()) return Pv(r.as_float());
  return machine_first(body);
}

}  // namespace civil

// PV_LET for a body generic over Pv and Num: `name` has the type of expr.
#define PV_LET_ANY(name, expr) \
  auto name = (expr);          \
  if (!name.ok()) return std::move(name).error()
