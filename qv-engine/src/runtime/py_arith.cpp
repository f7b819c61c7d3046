// The arithmetic operators over the numeric tower.
//
// Each two-operand operator is a ladder of stages; a stage returns a result
// or declines (nullopt) and the next one is tried. Pairs of machine integers
// and doubles, the bulk of every procedure, are decided by an inline switch
// before the ladder; everything else (promotion to big integers, complex,
// exact fractions, texts and sequences, the errors) lives out of line.

#include "qv/runtime/py_arith.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/work_limit.hpp"

namespace qv {
namespace {

using K = PyValueKind;

// Operand classes and small helpers.

constexpr unsigned pair_key(K a, K b) { return (static_cast<unsigned>(a) << 8) | static_cast<unsigned>(b); }
// The left kind sits in the high byte and the right kind in the low one, so INT_FLT and FLT_INT
// are distinct cases and a switch keeps the operand order. Bool has no key here, so a pair with a
// Bool falls through to the slow ladders.
constexpr unsigned INT_INT = pair_key(K::Int, K::Int);
constexpr unsigned FLT_FLT = pair_key(K::Float, K::Float);
constexpr unsigned INT_FLT = pair_key(K::Int, K::Float);
constexpr unsigned FLT_INT = pair_key(K::Float, K::Int);

bool is_small_int(K k) { return k == K::Bool || k == K::Int; }
bool is_integer_kind(K k) { return is_small_int(k) || k == K::BigInt; }
// Complex and Fraction are left out on purpose: they have stages of their own, and float_stage
// declines them.
bool is_float_path(K k) { return is_integer_kind(k) || k == K::Float || k == K::Mpf; }

// The value must be a Bool or an Int; callers test is_small_int first. True reads as 1 and False
// as 0.
int64_t small_int(const PyValue& v) { return v.is(K::Bool) ? (v.as_bool() ? 1 : 0) : v.as_int(); }

const BigInt& big_of(const PyValue& v) { return v.payload<BigIntObject>().value; }
const Rational& fraction_of(const PyValue& v) { return v.payload<FractionObject>().value; }

// A Bool, Int or BigInt operand as GMP reads it, without copying a BigInt.
class IntOperand {
 public:
  // For a BigInt the pointer refers into v, which must outlive this object. For a Bool or Int it
  // refers to this object's own local_, so a memberwise copy would still point into the source;
  // pass it by reference.
  explicit IntOperand(const PyValue& v) {
    if (v.is(K::BigInt)) {
      ptr_ = big_of(v).get();
    } else {
      mpz_set_si(local_.get(), small_int(v));
      ptr_ = local_.get();
    }
  }
  mpz_srcptr get() const { return ptr_; }

 private:
  BigInt local_;
  mpz_srcptr ptr_;
};

PyError unsupported_operand(std::string_view op) {
  std::string message = "unsupported operand for ";
  message += op;
  return PyError::type(std::move(message));
}

PyError integer_beyond_64_bits() { return PyError::unsupported("an integer beyond 64 bits"); }

// Machine integers: every operation checked, promoted on overflow.

PyValue int_add(int64_t x, int64_t y) {
  int64_t r;
  // The wrapped r is used only when the builtin reports no overflow; otherwise the sum is formed
  // again from x in GMP.
  if (!__builtin_add_overflow(x, y, &r)) return PyValue::integer(r);
  BigInt big(x);
  // GMP's add and subtract take an unsigned machine operand, so the sign of y picks the call. A
  // negative y is cast before it is negated, which makes INT64_MIN come out as 2^63 without signed
  // overflow.
  if (y >= 0) mpz_add_ui(big.get(), big.get(), static_cast<unsigned long>(y));
  else mpz_sub_ui(big.get(), big.get(), -static_cast<unsigned long>(y));
  return py_from_bigint(std::move(big));
}

PyValue int_sub(int64_t x, int64_t y) {
  int64_t r;
  if (!__builtin_sub_overflow(x, y, &r)) return PyValue::integer(r);
  BigInt big(x);
  // The mirror of int_add: subtracting a negative y adds its magnitude. For 0 - INT64_MIN, which
  // py_neg and py_abs ask for, this adds 2^63 to 0 and gives 9223372036854775808.
  if (y >= 0) mpz_sub_ui(big.get(), big.get(), static_cast<unsigned long>(y));
  else mpz_add_ui(big.get(), big.get(), -static_cast<unsigned long>(y));
  return py_from_bigint(std::move(big));
}

PyValue int_mul(int64_t x, int64_t y) {
  int64_t r;
  if (!__builtin_mul_overflow(x, y, &r)) return PyValue::integer(r);
  BigInt big(x);
  mpz_mul_si(big.get(), big.get(), y);
  return py_from_bigint(std::move(big));
}

// Floor modulo: the result is 0 or takes the sign of y. y = -1 is caught
// before the machine remainder, which traps on INT64_MIN % -1.
PyResult int_mod(int64_t x, int64_t y) {
  // One unsigned comparison catches both special divisors: -1 wraps to 0 and 0 becomes 1, while
  // any other y lands above 1.
  if (static_cast<uint64_t>(y) + 1u <= 1u) {
    if (y == 0) return PyError::zero_division();
    return PyValue::integer(0);
  }
  int64_t r = x % y;
  // The machine remainder takes the sign of x, so a nonzero one of the wrong sign is moved by one
  // divisor: -7 % 3 gives -1, then 2; 7 % -3 gives 1, then -2. Adding y cannot overflow because
  // the signs differ.
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return PyValue::integer(r);
}

// Doubles and complex numbers.

// Python's float %: the result takes the sign of the divisor.
PyResult float_mod(double x, double y) {
  if (y == 0.0) return PyError::zero_division();
  // fmod takes the sign of x, so the result may need moving by one divisor: -7.5 % 2.0 gives -1.5
  // and then 0.5.
  double m = std::fmod(x, y);
  if (m != 0.0) {
    if ((y < 0) != (m < 0)) m += y;
  } else {
    // A zero remainder also takes the divisor's sign, so -4.0 % 2.0 is 0.0 and not the -0.0 that
    // fmod returns.
    m = std::copysign(0.0, y);
  }
  return PyValue::floating(m);
}

PyResult float_div(double x, double y) {
  // IEEE division would return an infinity or NaN here; Python raises an error instead, for 0.0
  // and -0.0 alike.
  if (y == 0.0) return PyError::zero_division();
  return PyValue::floating(x / y);
}

ComplexPair c_mul(ComplexPair a, ComplexPair b) { return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }

// Smith's division, as CPython computes it; nullopt for a zero divisor.
std::optional<ComplexPair> c_div(ComplexPair a, ComplexPair b) {
  double abs_c = std::fabs(b.re);
  double abs_d = std::fabs(b.im);
  // Scaling by the larger part of the divisor keeps b.re² + b.im² from being formed, which could
  // overflow or underflow although the quotient is ordinary. For (1+2i)/(3+4i) the second branch
  // runs: r = 0.75, t = 6.25, and the result is 0.44+0.08i.
  if (abs_c >= abs_d) {
    // The larger part being zero means both are, so this one test finds a zero divisor.
    if (abs_c == 0.0) return std::nullopt;
    double r = b.im / b.re;
    double t = b.re + b.im * r;
    return ComplexPair{(a.re + a.im * r) / t, (a.im - a.re * r) / t};
  }
  if (abs_d > abs_c) {
    double r = b.re / b.im;
    double t = b.re * r + b.im;
    return ComplexPair{(a.re * r + a.im) / t, (a.im * r - a.re) / t};
  }
  // Reached only when a part of the divisor is NaN, since both comparisons are then false.
  return ComplexPair{NAN, NAN};
}

PyValue complex_value(ComplexPair c) { return PyValue::complex(c.re, c.im); }

// The complex views of both operands when either is a Complex.
std::optional<std::pair<ComplexPair, ComplexPair>> complex_views(const PyValue& a, const PyValue& b) {
  // Without a Complex operand the stage declines, so real pairs are never widened to complex. It
  // declines too when the other operand has no complex view, and the ladder goes on.
  if (!a.is(K::Complex) && !b.is(K::Complex)) return std::nullopt;
  auto x = py_complex_opt(a);
  if (!x) return std::nullopt;
  auto y = py_complex_opt(b);
  if (!y) return std::nullopt;
  return std::pair{*x, *y};
}

bool finite(double x) { return std::isfinite(x); }

// There are three routes: repeated multiplication for a small whole real exponent, a fixed answer
// for a zero base, and polar form for the rest. The overflow test at the end serves all three.
PyResult complex_pow(ComplexPair a, ComplexPair b) {
  ComplexPair r;
  // Up to magnitude 100 a whole exponent is computed by squaring, which avoids the rounding of the
  // trigonometric route: i squared is exactly -1.
  if (b.im == 0.0 && std::floor(b.re) == b.re && std::fabs(b.re) <= 100.0) {
    auto n = static_cast<int>(b.re);
    uint64_t m = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
    ComplexPair power{1.0, 0.0};
    ComplexPair p = a;
    while (m != 0) {
      // Each set bit of m multiplies in the matching power of a. For n = 5, binary 101, power
      // takes a, p moves through a² to a⁴, and power ends as a⁵.
      if (m & 1u) power = c_mul(power, p);
      m >>= 1;
      if (m != 0) p = c_mul(p, p);
    }
    if (n > 0) {
      r = power;
    } else if (n == 0) {
      r = {1.0, 0.0};
    } else {
      // A negative exponent is the reciprocal of the positive power, so a zero power, as from a
      // zero base, has to be reported as a division by zero.
      auto q = c_div({1.0, 0.0}, power);
      if (!q) return PyError::zero_division();
      r = *q;
    }
  } else if (a.re == 0.0 && a.im == 0.0) {
    // Zero to a negative or non-real power is undefined. Exponent 0 does not get here: the first
    // branch has answered it with 1.
    if (b.re < 0.0 || b.im != 0.0) return PyError::zero_division();
    r = {0.0, 0.0};
  } else {
    // Polar form: the modulus is raised to b.re and the angle multiplied by it. An imaginary
    // exponent part also shrinks or grows the length by exp(at * b.im) and turns the angle by b.im
    // * log(v). log(v) is defined because a zero base was handled above.
    double v = std::hypot(a.re, a.im);
    double len = std::pow(v, b.re);
    double at = std::atan2(a.im, a.re);
    double phase = at * b.re;
    if (b.im != 0.0) {
      len = len / std::exp(at * b.im);
      phase = phase + b.im * std::log(v);
    }
    r = {len * std::cos(phase), len * std::sin(phase)};
  }
  // A result that is not finite counts as overflow only when all the inputs were finite; an
  // infinity or NaN passed in is allowed to carry through.
  if ((!finite(r.re) || !finite(r.im)) && finite(a.re) && finite(a.im) && finite(b.re) && finite(b.im)) {
    return PyError::overflow();
  }
  return complex_value(r);
}

// Python's float power.
PyResult float_pow(double x, double y) {
  // The order of these tests carries the rules: anything to the power 0 is 1, even NaN, so this
  // comes before the NaN checks.
  if (y == 0.0) return PyValue::floating(1.0);
  if (std::isnan(x)) return PyValue::floating(x);
  // 1.0 to the power NaN is 1.0; any other base gives NaN.
  if (std::isnan(y)) return PyValue::floating(x == 1.0 ? 1.0 : y);
  // An infinite exponent is let through: 0.0 ** -inf is infinity in std::pow, not an error.
  if (x == 0.0 && y < 0.0 && finite(y)) return PyError::zero_division();
  // A negative base with a fractional exponent has no real value, where std::pow would give NaN,
  // so the result becomes a Complex: (-4.0) ** 0.5 is about 2i.
  if (x < 0.0 && finite(y) && std::floor(y) != y) return complex_pow({x, 0.0}, {y, 0.0});
  double r = std::pow(x, y);
  if (finite(x) && finite(y) && std::isinf(r)) return PyError::overflow();
  return PyValue::floating(r);
}

// Both operands read as doubles, left first; the first failure decides.
Result<std::pair<double, double>, PyError> both_floats(const PyValue& a, const PyValue& b) {
  QV_TRY(x, py_to_float(a));
  QV_TRY(y, py_to_float(b));
  return std::pair{x, y};
}

PyResult float_pow_of(const PyValue& a, const PyValue& b) {
  QV_TRY(xy, both_floats(a, b));
  return float_pow(xy.first, xy.second);
}

// Big integers and exact rationals.

// The size estimate (bits of |a| less one, times n) is a lower bound of the
// result's length; past the cap nothing is computed.
PyResult bigint_pow(const IntOperand& a, uint64_t n) {
  // One less than the bit length is the floor of log2 |a|. For 10 ** 100 that is 3, so the
  // estimate is 300 bits against a true length of 333. Checking first keeps a huge exponent from
  // starting a huge computation.
  uint64_t bits = mpz_sizeinbase(a.get(), 2) - 1;
  uint64_t estimate;
  if (__builtin_mul_overflow(bits, n, &estimate) || estimate > BIGINT_MAX_BITS) {
    return integer_beyond_64_bits();
  }
  BigInt r;
  mpz_pow_ui(r.get(), a.get(), n);
  return py_from_bigint(std::move(r));
}

// Both Bool or Int.
PyResult int_pow(int64_t a, int64_t n) {
  // A negative exponent leaves the integers: 2 ** -1 is the Float 0.5. Zero is rejected first
  // because it would be a division by zero.
  if (n < 0) {
    if (a == 0) return PyError::zero_division();
    return float_pow(static_cast<double>(a), static_cast<double>(n));
  }
  // The bases -1, 0 and 1 are answered before any limit on n, because their powers stay small
  // however large the exponent is. 0 ** 0 is 1.
  if (a == -1) return PyValue::integer((n & 1) ? -1 : 1);
  if (a == 0) return PyValue::integer(n == 0 ? 1 : 0);
  if (a == 1) return PyValue::integer(1);
  // Here |a| is at least 2, so such an exponent would need more than 2^32 bits; it is refused
  // without entering the loop.
  if (n >= (int64_t{1} << 32)) return integer_beyond_64_bits();
  int64_t r = 1;
  int64_t p = a;
  for (uint64_t m = static_cast<uint64_t>(n);;) {
    // Squaring in machine integers until a product overflows. For 3 ** 40 the set bits are 8 and
    // 32: r becomes 6561, p reaches 1853020188851841, and their product passes 2^63, so the loop
    // breaks.
    if ((m & 1u) && __builtin_mul_overflow(r, p, &r)) break;
    m >>= 1;
    if (m == 0) return PyValue::integer(r);
    // p is squared only while bits of m remain, so an overflow here means a square that the result
    // really needs.
    if (__builtin_mul_overflow(p, p, &p)) break;
  }
  // After an overflow r or p may hold a wrapped value, so the big power starts again from a and n.
  return bigint_pow(IntOperand(PyValue::integer(a)), static_cast<uint64_t>(n));
}

constexpr int64_t RATIONAL_POW_MAX = 100000;

PyResult rational_pow(const Rational& q, int64_t n) {
  // The limit holds for both signs and comes first, which also makes the negation of n below free
  // of overflow.
  if (n > RATIONAL_POW_MAX || n < -RATIONAL_POW_MAX) {
    return PyError::unsupported("an exact power beyond 100000");
  }
  // mpq_inv must not be given zero, so this check has to stand before the inversion.
  if (n < 0 && q.sign() == 0) return PyError::zero_division();
  Rational base = q;
  // Inverting first lets one loop-free path serve both signs: (2/3) ** -2 becomes (3/2) ** 2,
  // which is 9/4.
  if (n < 0) mpq_inv(base.get(), base.get());
  auto e = static_cast<unsigned long>(n < 0 ? -n : n);
  // Powers of coprime parts stay coprime, and the denominator stays positive.
  Rational r;
  mpz_pow_ui(mpq_numref(r.get()), mpq_numref(base.get()), e);
  mpz_pow_ui(mpq_denref(r.get()), mpq_denref(base.get()), e);
  return py_new_fraction(std::move(r));
}

// One operand a BigInt, the other a Bool, Int or BigInt.
bool is_big_pair(const PyValue& a, const PyValue& b) {
  return (a.is(K::BigInt) && is_integer_kind(b.kind())) || (b.is(K::BigInt) && is_integer_kind(a.kind()));
}

PyResult big_binop(BinaryOp op, const PyValue& a, const PyValue& b) {
  IntOperand x(a);
  IntOperand y(b);
  BigInt r;
  switch (op) {
    case BinaryOp::Add:
      mpz_add(r.get(), x.get(), y.get());
      return py_from_bigint(std::move(r));
    case BinaryOp::Sub:
      mpz_sub(r.get(), x.get(), y.get());
      return py_from_bigint(std::move(r));
    case BinaryOp::Mul:
      mpz_mul(r.get(), x.get(), y.get());
      return bigint_result(std::move(r));
    case BinaryOp::Div: {
      if (mpz_sgn(y.get()) == 0) return PyError::zero_division();
      Rational q;
      // The quotient is reduced exactly and turned into a double only at the end, so operands too
      // large for a double can still divide: 10**400 / 10**399 reduces to 10/1 and gives 10.0.
      // Only a quotient that is itself too large overflows.
      mpz_set(mpq_numref(q.get()), x.get());
      mpz_set(mpq_denref(q.get()), y.get());
      mpq_canonicalize(q.get());
      double d = q.to_double();
      if (std::isinf(d)) return PyError::overflow();
      return PyValue::floating(d);
    }
    case BinaryOp::Mod:
      if (mpz_sgn(y.get()) == 0) return PyError::zero_division();
      // The floor remainder takes the sign of the divisor, the same rule int_mod keeps for machine
      // integers.
      mpz_fdiv_r(r.get(), x.get(), y.get());
      return py_from_bigint(std::move(r));
    case BinaryOp::Pow: break;  // big_pow
  }
  return unsupported_operand(binary_op_text(op));
}

// Either operand a Fraction and both exact: the result is a Fraction.
PyStage rational_stage(BinaryOp op, const PyValue& a, const PyValue& b) {
  // Declining here keeps plain integer pairs from turning into Fractions. An operand with no exact
  // rational reading also declines, and the caller's next step takes the pair.
  if (!a.is(K::Fraction) && !b.is(K::Fraction)) return std::nullopt;
  auto x = py_to_rational(a);
  if (!x) return std::nullopt;
  auto y = py_to_rational(b);
  if (!y) return std::nullopt;
  Rational r;
  switch (op) {
    case BinaryOp::Add: mpq_add(r.get(), x->get(), y->get()); break;
    case BinaryOp::Sub: mpq_sub(r.get(), x->get(), y->get()); break;
    case BinaryOp::Mul: mpq_mul(r.get(), x->get(), y->get()); break;
    case BinaryOp::Div:
      if (y->sign() == 0) return PyResult(PyError::zero_division());
      mpq_div(r.get(), x->get(), y->get());
      break;
    case BinaryOp::Mod: {
      if (y->sign() == 0) return PyResult(PyError::zero_division());
      // a - b * floor(a / b)
      mpq_div(r.get(), x->get(), y->get());
      // The quotient is floored in place. For 7/2 % 2/3 it is 21/4, floored to 5, and 7/2 - 5 *
      // 2/3 leaves 1/6; for -1/2 % 1/3 it is -3/2, floored to -2, which also leaves 1/6.
      mpz_fdiv_q(mpq_numref(r.get()), mpq_numref(r.get()), mpq_denref(r.get()));
      // The numerator now holds a whole number, so the old denominator has to be replaced by 1
      // before r is used as a rational again.
      mpz_set_ui(mpq_denref(r.get()), 1);
      mpq_mul(r.get(), r.get(), y->get());
      mpq_sub(r.get(), x->get(), r.get());
      break;
    }
    case BinaryOp::Pow: return std::nullopt;  // fraction_pow
  }
  return PyResult(py_new_fraction(std::move(r)));
}

// One Fraction and one Float, in either order.
bool is_fraction_float_pair(const PyValue& a, const PyValue& b) {
  return (a.is(K::Fraction) && b.is(K::Float)) || (a.is(K::Float) && b.is(K::Fraction));
}

// Texts and sequences.

PyValue new_str(std::string text) { return PyValue::shared(K::Str, new StrObject(std::move(text))); }

PyResult repeat_text(const std::string& text, int64_t n) {
  // A zero or negative count gives an empty text, as in Python, and also keeps the cast to
  // unsigned below from seeing a negative n.
  if (n <= 0 || text.empty()) return new_str({});
  uint64_t bytes;
  // The size is checked before anything is allocated, so a short text with a huge count fails at
  // once instead of exhausting memory.
  if (__builtin_mul_overflow(static_cast<uint64_t>(text.size()), static_cast<uint64_t>(n), &bytes) ||
      bytes > COUNTED_RESULT_MAX_BYTES) {
    return PyError::overflow();
  }
  std::string out;
  out.reserve(bytes);
  for (int64_t i = 0; i < n; ++i) out += text;
  return new_str(std::move(out));
}

PyResult repeat_list(const std::vector<PyValue>& items, int64_t n) {
  if (n <= 0 || items.empty()) return py_new_list({});
  uint64_t count;
  uint64_t bytes;
  // Both products are checked: first the number of items, then their bytes. The bytes count the
  // PyValue slots of the new list, not whatever data the items refer to.
  if (__builtin_mul_overflow(static_cast<uint64_t>(items.size()), static_cast<uint64_t>(n), &count) ||
      __builtin_mul_overflow(count, uint64_t{sizeof(PyValue)}, &bytes) || bytes > COUNTED_RESULT_MAX_BYTES) {
    return PyError::overflow();
  }
  std::vector<PyValue> out;
  out.reserve(count);
  for (int64_t i = 0; i < n; ++i) out.insert(out.end(), items.begin(), items.end());
  return py_new_list(std::move(out));
}

PyStage repeat_stage(const PyValue& a, const PyValue& b) {
  const PyValue* seq = &a;
  const PyValue* count = &b;
  // An Int on the left is taken as the count, so 3 * "ab" and "ab" * 3 meet the same code. Two
  // Ints also pass this swap but are declined below, as neither is a sequence.
  if (a.is(K::Int)) std::swap(seq, count);
  // Only an Int counts repetitions; a Bool or BigInt count declines here.
  if (!count->is(K::Int)) return std::nullopt;
  if (seq->is(K::Str)) return repeat_text(seq->payload<StrObject>().text, count->as_int());
  if (seq->is(K::List)) {
    // The guard stays alive until repeat_list has copied the items, and a failed borrow ends the
    // ladder with its error.
    auto guard = borrow_shared(*seq);
    if (!guard) return PyResult(std::move(guard).error());
    return repeat_list(seq->payload<ListObject>().items, count->as_int());
  }
  return std::nullopt;
}

std::vector<PyValue> concat(const std::vector<PyValue>& x, const std::vector<PyValue>& y) {
  std::vector<PyValue> out;
  out.reserve(x.size() + y.size());
  out.insert(out.end(), x.begin(), x.end());
  out.insert(out.end(), y.begin(), y.end());
  return out;
}

PyStage concat_stage(const PyValue& a, const PyValue& b) {
  // Only like kinds join: a List plus a Tuple declines and ends as an unsupported operand.
  if (a.kind() != b.kind()) return std::nullopt;
  switch (a.kind()) {
    case K::Str: return PyResult(new_str(a.payload<StrObject>().text + b.payload<StrObject>().text));
    case K::List: {
      auto left = borrow_shared(a);
      if (!left) return PyResult(std::move(left).error());
      auto right = borrow_shared(b);
      if (!right) return PyResult(std::move(right).error());
      return PyResult(py_new_list(concat(a.payload<ListObject>().items, b.payload<ListObject>().items)));
    }
    case K::Tuple:
      return PyResult(py_new_tuple(concat(a.payload<TupleObject>().items, b.payload<TupleObject>().items)));
    default: return std::nullopt;
  }
}

// The value must be a List or a Set, since anything that is not a List is read as a SetObject. The
// caller holds the borrow while it uses the reference.
const std::vector<PyValue>& list_or_set_items(const PyValue& v) {
  return v.is(K::List) ? v.payload<ListObject>().items : v.payload<SetObject>().items;
}

// List or Set minus List or Set: the left items no right item equals, as a Set.
PyStage set_difference_stage(const PyValue& a, const PyValue& b) {
  auto is_list_or_set = [](const PyValue& v) { return v.is(K::List) || v.is(K::Set); };
  if (!is_list_or_set(a) || !is_list_or_set(b)) return std::nullopt;
  // Snapshots, so that no borrow is held while equality reads the items.
  auto items_of = [](const PyValue& v) -> Result<std::vector<PyValue>, PyError> {
    QV_TRY(guard, borrow_shared(v));
    return list_or_set_items(v);
  };
  auto left = items_of(a);
  if (!left) return PyResult(std::move(left).error());
  auto right = items_of(b);
  if (!right) return PyResult(std::move(right).error());
  std::vector<PyValue> kept;
  // Each left item is compared with the right ones by py_eq, so the cost grows with the product of
  // the two lengths. [1, 2, 3] - [2] keeps 1 and 3.
  for (const PyValue& x : *left) {
    bool found = false;
    for (const PyValue& y : *right) {
      if (py_eq(y, x)) {
        found = true;
        break;
      }
    }
    if (!found) kept.push_back(x);
  }
  return py_set(py_new_list(std::move(kept)));
}

// The slow ladders, reached once the work limit has been checked and the
// fast pairs have been tried.

// Arithmetic on doubles when both operands are float-path kinds; the left
// one is read first.
PyStage float_stage(BinaryOp op, const PyValue& a, const PyValue& b) {
  if (!is_float_path(a.kind()) || !is_float_path(b.kind())) return std::nullopt;
  auto xy = both_floats(a, b);
  // A failed conversion is returned as the stage's result, not as a decline, so the ladder stops
  // with that error.
  if (!xy) return PyResult(std::move(xy).error());
  auto [x, y] = *xy;
  switch (op) {
    case BinaryOp::Add: return PyResult(PyValue::floating(x + y));
    case BinaryOp::Sub: return PyResult(PyValue::floating(x - y));
    case BinaryOp::Mul: return PyResult(PyValue::floating(x * y));
    case BinaryOp::Div: return PyResult(float_div(x, y));
    case BinaryOp::Mod: return PyResult(float_mod(x, y));
    case BinaryOp::Pow: break;  // float_pow_of
  }
  return std::nullopt;
}

// An Mpf, Expr or Poly operand is for the mpf kernel or the symbolic algebra.
PyStage delegated_stages(const PyValue& a, const PyValue& b, BinaryOp op) {
  if (auto r = mp_binop(a, b, op)) return r;
  return sym_binop(a, b, op);
}

[[gnu::noinline]] PyResult add_slow(const PyValue& a, const PyValue& b) {
  // The order of the steps matters: delegated kinds come first, then exact integers, complex and
  // exact fractions, and doubles come last, so that nothing exact is rounded before an exact stage
  // has seen it.
  if (auto r = delegated_stages(a, b, BinaryOp::Add)) return std::move(*r);
  // Pairs with a Bool are added as integers here, so True + True is the Int 2.
  if (is_small_int(a.kind()) && is_small_int(b.kind())) return int_add(small_int(a), small_int(b));
  if (is_big_pair(a, b)) return big_binop(BinaryOp::Add, a, b);
  if (auto views = complex_views(a, b)) {
    auto [x, y] = *views;
    return complex_value({x.re + y.re, x.im + y.im});
  }
  if (auto r = rational_stage(BinaryOp::Add, a, b)) return std::move(*r);
  // A Fraction with a Float gives up exactness: both are read as doubles and the operator is
  // entered again with a pair of Floats.
  if (is_fraction_float_pair(a, b)) return py_add(PyValue::floating(*py_to_float(a)), PyValue::floating(*py_to_float(b)));
  // A numeric left operand can only go to float_stage, and any other left operand only to
  // concat_stage.
  if (is_float_path(a.kind())) {
    if (auto r = float_stage(BinaryOp::Add, a, b)) return std::move(*r);
  } else if (auto r = concat_stage(a, b)) {
    return std::move(*r);
  }
  return unsupported_operand("+");
}

[[gnu::noinline]] PyResult sub_slow(const PyValue& a, const PyValue& b) {
  if (auto r = delegated_stages(a, b, BinaryOp::Sub)) return std::move(*r);
  // Unlike Python, two Lists may be subtracted, and the result is a Set. The stage declines unless
  // both operands are a List or a Set, so numbers pass it by.
  if (auto r = set_difference_stage(a, b)) return std::move(*r);
  if (is_small_int(a.kind()) && is_small_int(b.kind())) return int_sub(small_int(a), small_int(b));
  if (is_big_pair(a, b)) return big_binop(BinaryOp::Sub, a, b);
  if (auto views = complex_views(a, b)) {
    auto [x, y] = *views;
    return complex_value({x.re - y.re, x.im - y.im});
  }
  if (auto r = rational_stage(BinaryOp::Sub, a, b)) return std::move(*r);
  if (is_fraction_float_pair(a, b)) return py_sub(PyValue::floating(*py_to_float(a)), PyValue::floating(*py_to_float(b)));
  if (auto r = float_stage(BinaryOp::Sub, a, b)) return std::move(*r);
  return unsupported_operand("-");
}

[[gnu::noinline]] PyResult mul_slow(const PyValue& a, const PyValue& b) {
  if (auto r = delegated_stages(a, b, BinaryOp::Mul)) return std::move(*r);
  if (is_small_int(a.kind()) && is_small_int(b.kind())) return int_mul(small_int(a), small_int(b));
  if (is_big_pair(a, b)) return big_binop(BinaryOp::Mul, a, b);
  if (auto views = complex_views(a, b)) {
    auto [x, y] = *views;
    return complex_value(c_mul(x, y));
  }
  if (auto r = rational_stage(BinaryOp::Mul, a, b)) return std::move(*r);
  if (is_fraction_float_pair(a, b)) return py_mul(PyValue::floating(*py_to_float(a)), PyValue::floating(*py_to_float(b)));
  if (auto r = repeat_stage(a, b)) return std::move(*r);
  if (auto r = float_stage(BinaryOp::Mul, a, b)) return std::move(*r);
  return unsupported_operand("*");
}

[[gnu::noinline]] PyResult truediv_slow(const PyValue& a, const PyValue& b) {
  if (auto r = delegated_stages(a, b, BinaryOp::Div)) return std::move(*r);
  if (auto views = complex_views(a, b)) {
    // c_div answers a zero divisor with an empty value, which becomes the error here.
    auto q = c_div(views->first, views->second);
    if (!q) return PyError::zero_division();
    return complex_value(*q);
  }
  if (auto r = rational_stage(BinaryOp::Div, a, b)) return std::move(*r);
  if (is_fraction_float_pair(a, b)) {
    return py_truediv(PyValue::floating(*py_to_float(a)), PyValue::floating(*py_to_float(b)));
  }
  // This stands before the float path so that two big operands are divided exactly and not first
  // converted to doubles one by one.
  if (is_big_pair(a, b)) return big_binop(BinaryOp::Div, a, b);
  // The divisor is read first: a zero divisor wins over a left operand
  // that does not convert.
  if (is_float_path(a.kind()) && is_float_path(b.kind())) {
    QV_TRY(y, py_to_float(b));
    if (y == 0.0) return PyError::zero_division();
    QV_TRY(x, py_to_float(a));
    return PyValue::floating(x / y);
  }
  return unsupported_operand("/");
}

[[gnu::noinline]] PyResult mod_slow(const PyValue& a, const PyValue& b) {
  // Remainder has no delegated or complex step: an Mpf paired with an integer, Float or Mpf is
  // worked out in doubles by float_stage, which declines a Complex.
  if (is_small_int(a.kind()) && is_small_int(b.kind())) return int_mod(small_int(a), small_int(b));
  if (is_big_pair(a, b)) return big_binop(BinaryOp::Mod, a, b);
  if (auto r = rational_stage(BinaryOp::Mod, a, b)) return std::move(*r);
  if (is_fraction_float_pair(a, b)) return float_mod(*py_to_float(a), *py_to_float(b));
  if (auto r = float_stage(BinaryOp::Mod, a, b)) return std::move(*r);
  return unsupported_operand("%");
}

// The whole exponent of a Fraction power: a Bool, an Int, or a Fraction
// with denominator 1 whose numerator fits 64 bits.
Result<std::optional<int64_t>, PyError> whole_exponent(const PyValue& b) {
  // There are three outcomes: a whole exponent, an error for a whole Fraction too large for 64
  // bits, and an empty value for everything else. A Float such as 2.0 counts as everything else,
  // and so does a BigInt.
  if (is_small_int(b.kind())) return std::optional<int64_t>(small_int(b));
  if (b.is(K::Fraction) && fraction_of(b).is_integer()) {
    mpz_srcptr num = mpq_numref(fraction_of(b).get());
    if (!mpz_fits_slong_p(num)) return integer_beyond_64_bits();
    return std::optional<int64_t>(mpz_get_si(num));
  }
  return std::optional<int64_t>();
}

PyResult fraction_pow(const PyValue& a, const PyValue& b) {
  QV_TRY(n, whole_exponent(b));
  K ka = a.kind();
  if (n) {
    if (is_integer_kind(ka)) {
      // With an integer base the exponent must be the Fraction. A non-negative one goes back to
      // py_pow as an Int, so 2 ** Fraction(3, 1) is the integer 8, while exponent -3 stays exact
      // as the Fraction 1/8.
      if (*n >= 0) return py_pow(a, PyValue::integer(*n));
      return rational_pow(*py_to_rational(a), *n);
    }
    if (ka == K::Fraction) return rational_pow(fraction_of(a), *n);
    if (ka == K::Float || ka == K::Mpf) return float_pow_of(a, b);
    return unsupported_operand("**");
  }
  // An exponent that is not whole has no exact result in general, so even Fraction(1, 4) **
  // Fraction(1, 2) is the Float 0.5.
  if (is_float_path(ka) || ka == K::Fraction) return float_pow_of(a, b);
  return unsupported_operand("**");
}

// One operand a BigInt, the other a Bool, Int or BigInt.
PyResult big_pow(const PyValue& a, const PyValue& b) {
  IntOperand base(a);
  IntOperand exponent(b);
  // A negative exponent is worked out in doubles, as in int_pow; float_pow then reports a zero
  // base.
  if (mpz_sgn(exponent.get()) < 0) return float_pow_of(a, b);
  if (mpz_sgn(base.get()) == 0) return PyValue::integer(0);
  if (mpz_cmp_si(base.get(), 1) == 0) return PyValue::integer(1);
  if (mpz_cmp_si(base.get(), -1) == 0) return PyValue::integer(mpz_odd_p(exponent.get()) ? -1 : 1);
  // The bases 0, 1 and -1 have been answered whatever the exponent's size; for any other base an
  // exponent beyond 64 bits is out of reach.
  if (!mpz_fits_slong_p(exponent.get())) return integer_beyond_64_bits();
  return bigint_pow(base, static_cast<uint64_t>(mpz_get_si(exponent.get())));
}

[[gnu::noinline]] PyResult pow_slow(const PyValue& a, const PyValue& b) {
  if (auto r = delegated_stages(a, b, BinaryOp::Pow)) return std::move(*r);
  // Complex comes before Fraction so that a Fraction with a Complex takes the complex route, and
  // Fraction comes before the rest so that fraction_pow sees every other pair with a Fraction in
  // it.
  if (auto views = complex_views(a, b)) return complex_pow(views->first, views->second);
  if (a.is(K::Fraction) || b.is(K::Fraction)) return fraction_pow(a, b);
  if (is_small_int(a.kind()) && is_small_int(b.kind())) return int_pow(small_int(a), small_int(b));
  if (is_big_pair(a, b)) return big_pow(a, b);
  if (is_float_path(a.kind()) && is_float_path(b.kind())) return float_pow_of(a, b);
  return unsupported_operand("**");
}

}  // namespace

// The operators. Those that count against the work limit check it first;
// then all try the fast pairs and leave the rest to the slow ladders.

PyResult detail::add_ladder(const PyValue& a, const PyValue& b) { return add_slow(a, b); }
PyResult detail::sub_ladder(const PyValue& a, const PyValue& b) { return sub_slow(a, b); }
PyResult detail::mul_ladder(const PyValue& a, const PyValue& b) { return mul_slow(a, b); }
PyResult detail::truediv_ladder(const PyValue& a, const PyValue& b) {
  // The pairs of machine numbers that reach here: a zero divisor.
  switch (pair_key(a.kind(), b.kind())) {
    case INT_INT: return float_div(static_cast<double>(a.as_int()), static_cast<double>(b.as_int()));
    case FLT_FLT: return float_div(a.as_float(), b.as_float());
    case INT_FLT: return float_div(static_cast<double>(a.as_int()), b.as_float());
    case FLT_INT: return float_div(a.as_float(), static_cast<double>(b.as_int()));
    default: break;
  }
  return truediv_slow(a, b);
}

PyResult py_mod(const PyValue& a, const PyValue& b) {
  switch (pair_key(a.kind(), b.kind())) {
    case INT_INT: return int_mod(a.as_int(), b.as_int());
    case FLT_FLT: return float_mod(a.as_float(), b.as_float());
    // A mixed pair is worked out in doubles, so an Int beyond 2^53 may be rounded before the
    // remainder is taken.
    case INT_FLT: return float_mod(static_cast<double>(a.as_int()), b.as_float());
    case FLT_INT: return float_mod(a.as_float(), static_cast<double>(b.as_int()));
    default: break;
  }
  return mod_slow(a, b);
}

PyResult py_pow(const PyValue& a, const PyValue& b) {
  switch (pair_key(a.kind(), b.kind())) {
    case INT_INT: return int_pow(a.as_int(), b.as_int());
    case FLT_FLT: return float_pow(a.as_float(), b.as_float());
    case INT_FLT: return float_pow(static_cast<double>(a.as_int()), b.as_float());
    case FLT_INT: return float_pow(a.as_float(), static_cast<double>(b.as_int()));
    default: break;
  }
  return pow_slow(a, b);
}

PyResult py_neg(const PyValue& a) {
  switch (a.kind()) {
    case K::Bool: return PyValue::integer(a.as_bool() ? -1 : 0);
    case K::Int:
      // INT64_MIN has no positive counterpart in 64 bits, so plain negation would overflow;
      // int_sub promotes it to 2^63.
      if (a.as_int() == INT64_MIN) return int_sub(0, INT64_MIN);
      return PyValue::integer(-a.as_int());
    case K::BigInt: {
      BigInt r;
      mpz_neg(r.get(), big_of(a).get());
      return py_from_bigint(std::move(r));
    }
    case K::Float: return PyValue::floating(-a.as_float());
    case K::Complex: return PyValue::complex(-a.real(), -a.imag());
    case K::Fraction: {
      Rational r;
      mpq_neg(r.get(), fraction_of(a).get());
      return py_new_fraction(std::move(r));
    }
    case K::Expr: return expr_neg_value(a);
    case K::Poly: return poly_neg_value(a);
    case K::Mpf: return mpf_negate(a);
    default: return unsupported_operand("unary -");
  }
}

PyResult py_abs(const PyValue& a) {
  switch (a.kind()) {
    case K::Bool: return PyValue::integer(a.as_bool() ? 1 : 0);
    case K::Int:
      // The same edge as in py_neg: the magnitude of INT64_MIN needs a big integer.
      if (a.as_int() == INT64_MIN) return int_sub(0, INT64_MIN);
      return PyValue::integer(a.as_int() < 0 ? -a.as_int() : a.as_int());
    case K::BigInt: {
      BigInt r;
      mpz_abs(r.get(), big_of(a).get());
      return py_from_bigint(std::move(r));
    }
    case K::Float: return PyValue::floating(std::fabs(a.as_float()));
    case K::Complex: {
      double re = std::fabs(a.real());
      double im = std::fabs(a.imag());
      // Infinity is tested before NaN, so a number with one infinite and one NaN part has
      // magnitude infinity.
      if (std::isinf(re) || std::isinf(im)) return PyValue::floating(INFINITY);
      if (std::isnan(re) || std::isnan(im)) return PyValue::floating(NAN);
      const double parts[2] = {re, im};
      double norm = hypot_kernel(parts, std::max(re, im), false);
      // Both parts are finite by now, so an infinite norm means the magnitude is too large for a
      // double.
      if (std::isinf(norm)) return PyError::overflow();
      return PyValue::floating(norm);
    }
    case K::Fraction: {
      Rational r;
      mpq_abs(r.get(), fraction_of(a).get());
      return py_new_fraction(std::move(r));
    }
    case K::Mpf: return mpf_absolute(a);
    // Expr and Poly, which py_neg accepts, have no case here and end as unsupported along with
    // texts and sequences.
    default: return unsupported_operand("abs");
  }
}

}  // namespace qv
