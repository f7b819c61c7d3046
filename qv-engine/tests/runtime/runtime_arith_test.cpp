/*
 * Runs the runtime's arithmetic operators on chosen operands and compares each table row's outcome
 * as one text. That text, built by describe, holds the result's kind and exact value, or the
 * error's kind and message, so an answer of the right size but the wrong kind still fails. Short
 * builders make the operands, and check_table walks the rows of two-operand cases. Tests that need
 * more than a text, such as object identity, bit lengths or the work counter, call the operators
 * directly. The work limit outlasts a call, so the tests that set it use a fixture that lifts it
 * afterwards.
 */
#include "qv/runtime/py_arith.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/work_limit.hpp"

// Expected values come from CPython 3.11 (with fractions.Fraction), except
// where the runtime deliberately differs (marked).

namespace {

using qv::PyValue;
using qv::PyValueKind;

PyValue I(int64_t n) { return PyValue::integer(n); }
PyValue F(double x) { return PyValue::floating(x); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue C(double re, double im) { return PyValue::complex(re, im); }
PyValue S(const char* text) { return qv::py_new_str(text); }
PyValue L(std::vector<PyValue> items) { return qv::py_new_list(std::move(items)); }
PyValue T(std::vector<PyValue> items) { return qv::py_new_tuple(std::move(items)); }
// The parse result is dereferenced without a check, so the text must be a well-formed decimal.
PyValue Big(const char* decimal) { return qv::py_from_bigint(*qv::BigInt::from_decimal(decimal)); }
// Both parts are texts so that either can exceed 64 bits, as with 10**30 over 1 in FractionPowers.
PyValue Frac(const char* num, const char* den) {
  return qv::py_new_fraction(qv::Rational(*qv::BigInt::from_decimal(num), *qv::BigInt::from_decimal(den)));
}
// Built with py_pow itself, so rows that use it also rest on 2 ** n working. The result is
// dereferenced unchecked, which keeps n within the size cap that BigIntegerCaps pins. Pow2(1400)
// serves as an integer no double can hold, since doubles end just below 2^1024.
PyValue Pow2(int64_t n) { return *qv::py_pow(I(2), I(n)); }

// Shortest round-trip digits, positional or scientific where Python's repr
// switches.
std::string shortest(double x) {
  // Fixed notation is left for magnitudes from 1e-4 up to 1e16 and for zero, infinities and NaN,
  // so the text stays far below 400 characters.
  char buf[400];
  double m = std::fabs(x);
  // Zero and infinity need their own exclusions, because they would otherwise pass the m < 1e-4
  // and m >= 1e16 tests. So 2^53 prints in full as 9007199254740992, while 2^64 prints as
  // 1.8446744073709552e+19. No ".0" is added to whole values: ten is "Float 10".
  bool scientific = std::isfinite(x) && m != 0.0 && (m >= 1e16 || m < 1e-4);
  auto r = std::to_chars(buf, buf + sizeof buf, x, scientific ? std::chars_format::scientific : std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Declared ahead because describe and describe_items call each other for nested containers.
std::string describe(const PyValue& v);

// The separator test relies on describe never returning an empty text. Items appear in stored
// order, so an expected text for a Set pins its order as well as its members.
std::string describe_items(const std::vector<PyValue>& items) {
  std::string out;
  for (const PyValue& item : items) {
    if (!out.empty()) out += ", ";
    out += describe(item);
  }
  return out;
}

// The kind and the exact value, independent of the runtime's own text.
std::string describe(const PyValue& v) {
  // Each case must read the payload type that belongs to its kind.
  switch (v.kind()) {
    case PyValueKind::None: return "None";
    case PyValueKind::Bool: return v.as_bool() ? "Bool True" : "Bool False";
    case PyValueKind::Int: return "Int " + std::to_string(v.as_int());
    case PyValueKind::BigInt: return "BigInt " + v.payload<qv::BigIntObject>().value.to_decimal();
    case PyValueKind::Float: return "Float " + shortest(v.as_float());
    case PyValueKind::Complex: return "Complex (" + shortest(v.real()) + ", " + shortest(v.imag()) + ")";
    case PyValueKind::Fraction: {
      const qv::Rational& q = v.payload<qv::FractionObject>().value;
      return "Fraction " + q.numerator().to_decimal() + "/" + q.denominator().to_decimal();
    }
    case PyValueKind::Str: return "Str '" + v.payload<qv::StrObject>().text + "'";
    case PyValueKind::List: return "List [" + describe_items(v.payload<qv::ListObject>().items) + "]";
    case PyValueKind::Tuple: return "Tuple (" + describe_items(v.payload<qv::TupleObject>().items) + ")";
    case PyValueKind::Set: return "Set {" + describe_items(v.payload<qv::SetObject>().items) + "}";
    // Only the type name is printed here, so two different values of such a kind would read the
    // same.
    default: return std::string("kind ") + v.type_name();
  }
}

const char* error_kind_name(qv::PyErrorKind k) {
  // Indexed by the enum's numeric value, so the order must follow the declaration of PyErrorKind,
  // and a new kind needs its name at the matching position.
  static const char* names[] = {"Value", "ZeroDivision", "Overflow", "Type", "Key", "Index", "Unsupported", "Other"};
  return names[static_cast<int>(k)];
}

// An error without a message prints as its kind alone. A row that expects "Error ZeroDivision"
// therefore also pins that the message is empty.
std::string describe(const qv::PyResult& r) {
  if (r) return describe(*r);
  std::string out = std::string("Error ") + error_kind_name(r.error().kind);
  if (!r.error().message.empty()) out += ": " + r.error().message;
  return out;
}

using BinaryOp = std::function<qv::PyResult(const PyValue&, const PyValue&)>;

// The what text only labels a failure. Operands are built along with the table, so a nested
// *POW(...) has already run, and must have succeeded, before the first row is checked.
struct BinaryCase {
  const char* what;
  BinaryOp op;
  PyValue a;
  PyValue b;
  std::string expected;
};

// Uses EXPECT rather than ASSERT, so a failing row is reported under its label and the rows after
// it still run.
void check_table(const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    EXPECT_EQ(describe(c.op(c.a, c.b)), c.expected) << c.what;
  }
}

// Sharing one std::function type lets a table mix operators and lets the work tests loop over
// {ADD, SUB, MUL, DIV}.
const BinaryOp ADD = qv::py_add;
const BinaryOp SUB = qv::py_sub;
const BinaryOp MUL = qv::py_mul;
const BinaryOp DIV = qv::py_truediv;
const BinaryOp MOD = qv::py_mod;
const BinaryOp POW = qv::py_pow;

constexpr int64_t I64_MAX = INT64_MAX;
constexpr int64_t I64_MIN = INT64_MIN;
const double INF = INFINITY;
const double QNAN = NAN;

}  // namespace

TEST(RuntimeArith, IntegersPromoteAndNormalise) {
  check_table({
      {"max + 1", ADD, I(I64_MAX), I(1), "BigInt 9223372036854775808"},
      {"2**63 - 1", SUB, Big("9223372036854775808"), I(1), "Int 9223372036854775807"},
      {"min - 1", SUB, I(I64_MIN), I(1), "BigInt -9223372036854775809"},
      {"min + min", ADD, I(I64_MIN), I(I64_MIN), "BigInt -18446744073709551616"},
      {"0 - min", SUB, I(0), I(I64_MIN), "BigInt 9223372036854775808"},
      {"True + True", ADD, B(true), B(true), "Int 2"},
      {"True * True", MUL, B(true), B(true), "Int 1"},
      {"2**62 * 4", MUL, I(int64_t{1} << 62), I(4), "BigInt 18446744073709551616"},
      {"min * -1", MUL, I(I64_MIN), I(-1), "BigInt 9223372036854775808"},
      {"big + big back to Int", ADD, Big("18446744073709551616"), Big("-18446744073709551611"), "Int 5"},
      {"big * 0", MUL, Big("18446744073709551616"), I(0), "Int 0"},
      {"big - Bool", SUB, Big("-9223372036854775809"), B(true), "BigInt -9223372036854775810"},
      {"big + 1.0 beyond doubles", ADD, Pow2(1400), F(1.0), "Error Overflow"},
      {"big + 0.5", ADD, Big("18446744073709551617"), F(0.5), "Float 1.8446744073709552e+19"},
  });
}

// The operand of the simpler kind is converted before the operation. 2^53 + 1 lies halfway between
// two doubles and rounds to the even one, so adding 0.0 gives 9007199254740992. The quotient
// (1+2j)/(3+4j) is (11+2j)/25, hence 0.44 and 0.08. A BigInt too large for a double gives a Type
// error beside a Complex, where beside a Float it gives Overflow.
TEST(RuntimeArith, FloatsComplexAndMixed) {
  check_table({
      {"0.1 + 0.2", ADD, F(0.1), F(0.2), "Float 0.30000000000000004"},
      {"Int rounded first", ADD, I((int64_t{1} << 53) + 1), F(0.0), "Float 9007199254740992"},
      {"1 - 0.5", SUB, I(1), F(0.5), "Float 0.5"},
      {"Bool * Float", MUL, B(true), F(2.5), "Float 2.5"},
      {"1 + 2j", ADD, I(1), C(0, 2), "Complex (1, 2)"},
      {"2j - 1.5", SUB, C(0, 2), F(1.5), "Complex (-1.5, 2)"},
      {"(1+2j)*(3+4j)", MUL, C(1, 2), C(3, 4), "Complex (-5, 10)"},
      {"(1+2j)/(3+4j)", DIV, C(1, 2), C(3, 4), "Complex (0.44, 0.08)"},
      {"(1+2j)/0j", DIV, C(1, 2), C(0, 0), "Error ZeroDivision"},
      {"1/0j", DIV, I(1), C(0, 0), "Error ZeroDivision"},
      {"Complex + big beyond doubles", ADD, C(1, 0), Pow2(1400), "Error Type: unsupported operand for +"},
      {"Fraction + Complex", ADD, Frac("1", "2"), C(0, 1), "Complex (0.5, 1)"},
  });
}

// Integers divide to a Float even when the quotient is whole, while two Fractions stay exact. A
// zero divisor, -0.0 included, is reported before the dividend is converted, so 2^1400 / 0.0 is
// ZeroDivision and not Overflow. Unsupported kinds come earlier still: a Str over 0 is a Type
// error. Neither 10**400 nor 10**399 fits a double, yet their quotient is 10, so two BigInts must
// not be rounded separately.
TEST(RuntimeArith, TrueDivision) {
  // In the 2**55 + 1 row the dividend first rounds to 36028797018963968. A third of that is about
  // 12009599006321322.67, and doubles of this size are 2 apart, so the result ends in 322. The
  // exact quotient 12009599006321323 would be a tie, and ties to even give 324.
  check_table({
      {"1 / 2", DIV, I(1), I(2), "Float 0.5"},
      {"7 / -2", DIV, I(7), I(-2), "Float -3.5"},
      {"1 / -0.0", DIV, I(1), F(-0.0), "Error ZeroDivision"},
      {"1 / 0", DIV, I(1), I(0), "Error ZeroDivision"},
      {"False / False", DIV, B(false), B(false), "Error ZeroDivision"},
      {"(2**53+1) / 1", DIV, I((int64_t{1} << 53) + 1), I(1), "Float 9007199254740992"},
      // Deliberate: each Int is rounded to a double first (CPython: ...324e+16).
      {"(2**55+1) / 3", DIV, I((int64_t{1} << 55) + 1), I(3), "Float 1.2009599006321322e+16"},
      {"(2**64+1) / 3 rounded once", DIV, Big("18446744073709551617"), I(3), "Float 6.148914691236517e+18"},
      {"10**400 / 10**399", DIV, *POW(I(10), I(400)), *POW(I(10), I(399)), "Float 10"},
      {"10**400 / 1", DIV, *POW(I(10), I(400)), I(1), "Error Overflow"},
      {"1 / 10**400 underflows", DIV, I(1), *POW(I(10), I(400)), "Float 0"},
      {"big / 0", DIV, Pow2(70), I(0), "Error ZeroDivision"},
      {"divisor read first", DIV, Pow2(1400), F(0.0), "Error ZeroDivision"},
      {"1.0 / big beyond doubles", DIV, F(1.0), Pow2(1400), "Error Overflow"},
      {"Str / 0", DIV, S("a"), I(0), "Error Type: unsupported operand for /"},
      {"Fraction / 0", DIV, Frac("1", "2"), I(0), "Error ZeroDivision"},
      {"Fraction / Fraction", DIV, Frac("1", "2"), Frac("1", "4"), "Fraction 2/1"},
      {"Fraction / Float", DIV, Frac("1", "2"), F(2.0), "Float 0.25"},
      {"Fraction / -0.0", DIV, Frac("1", "2"), F(-0.0), "Error ZeroDivision"},
  });
}

// The result takes the divisor's sign. 7 % -2 has the truncated remainder 1, and adding -2 gives
// -1. For min % max the remainder is -1, and adding max gives 9223372036854775806. With floats
// that last addition can reach the divisor itself: 5 % -inf is -inf, and -1e-300 % 1e300 rounds to
// 1e300. A zero remainder also follows the divisor, so 0.0 % -1.0 is -0.0.
TEST(RuntimeArith, FloorModulo) {
  // The first row needs care in C++: INT64_MIN % -1 is undefined there, because the matching
  // quotient 2^63 does not fit. In the Fraction row 7/2 over -1/3 is -10.5, the floor is -11, and
  // 7/2 - 11/3 leaves -1/6.
  check_table({
      {"min % -1", MOD, I(I64_MIN), I(-1), "Int 0"},
      {"min % 1", MOD, I(I64_MIN), I(1), "Int 0"},
      {"min % max", MOD, I(I64_MIN), I(I64_MAX), "Int 9223372036854775806"},
      {"7 % -2", MOD, I(7), I(-2), "Int -1"},
      {"-7 % 2", MOD, I(-7), I(2), "Int 1"},
      {"7 % 0", MOD, I(7), I(0), "Error ZeroDivision"},
      {"True % False", MOD, B(true), B(false), "Error ZeroDivision"},
      {"-7.5 % 2", MOD, F(-7.5), I(2), "Float 0.5"},
      {"7.5 % -2", MOD, F(7.5), I(-2), "Float -0.5"},
      {"0.0 % -1.0", MOD, F(0.0), F(-1.0), "Float -0"},
      {"1 % 0.0", MOD, I(1), F(0.0), "Error ZeroDivision"},
      {"1.5 % 0.4", MOD, F(1.5), F(0.4), "Float 0.29999999999999993"},
      {"5 % -inf", MOD, I(5), F(-INF), "Float -inf"},
      {"-1e-300 % 1e300", MOD, F(-1e-300), F(1e300), "Float 1e+300"},
      {"nan % 1", MOD, F(QNAN), I(1), "Float nan"},
      {"-(10**20) % 7", MOD, Big("-100000000000000000000"), I(7), "Int 5"},
      {"10**20 % -7", MOD, Big("100000000000000000000"), I(-7), "Int -5"},
      {"big % 0", MOD, Pow2(70), I(0), "Error ZeroDivision"},
      {"Fraction % Fraction", MOD, Frac("7", "2"), Frac("-1", "3"), "Fraction -1/6"},
      {"Fraction % Int", MOD, Frac("-1", "2"), I(1), "Fraction 1/2"},
      {"Fraction % 0", MOD, Frac("-1", "2"), I(0), "Error ZeroDivision"},
      {"Fraction % Float", MOD, Frac("1", "3"), F(0.25), "Float 0.08333333333333331"},
      {"text % 5 formats nothing", MOD, S("%s"), I(5), "Error Type: unsupported operand for %"},
      {"Complex % 1", MOD, C(1, 0), I(1), "Error Type: unsupported operand for %"},
  });
}

// Arithmetic with integers stays exact and keeps the Fraction kind even when the result is whole,
// so 1/2 * 2 is 1/1 and not Int 1. A Float operand turns the whole operation into doubles. 2^64 -
// 1/2 is (2^65 - 1)/2, a numerator already beyond 64 bits.
TEST(RuntimeArith, Fractions) {
  check_table({
      {"1/3 + 1", ADD, Frac("1", "3"), I(1), "Fraction 4/3"},
      {"1/2 * 2 stays a Fraction", MUL, Frac("1", "2"), I(2), "Fraction 1/1"},
      {"1/2 + 0.5", ADD, Frac("1", "2"), F(0.5), "Float 1"},
      {"1/3 * 0.5", MUL, Frac("1", "3"), F(0.5), "Float 0.16666666666666666"},
      {"0.1 - 1/3", SUB, F(0.1), Frac("1", "3"), "Float -0.2333333333333333"},
      {"big - Fraction", SUB, Pow2(64), Frac("1", "2"), "Fraction 36893488147419103231/2"},
      {"Fraction + Str", ADD, Frac("1", "2"), S("a"), "Error Type: unsupported operand for +"},
  });
}

// Addition joins two operands of the same kind. Repetition takes a Str or a List with an Int count
// on either side, and a negative count gives an empty result. A Tuple, a Bool count and a BigInt
// count are refused with a Type error.
TEST(RuntimeArith, TextsAndSequences) {
  // The bound applies to the size of the result, not to the count. "ab" repeated 2^29 + 1 times
  // would need 2^30 + 2 bytes and is refused, while an empty Str or List accepts a huge count and
  // stays empty. With the largest Int the byte count itself would not fit 64 bits, so the check
  // must not be made on a wrapped product.
  check_table({
      {"Str + Str", ADD, S("ab"), S("cd"), "Str 'abcd'"},
      {"List + List", ADD, L({I(1)}), L({I(2), S("x")}), "List [Int 1, Int 2, Str 'x']"},
      {"Tuple + Tuple", ADD, T({I(1)}), T({I(2)}), "Tuple (Int 1, Int 2)"},
      {"Str + 1", ADD, S("a"), I(1), "Error Type: unsupported operand for +"},
      {"1 + Str", ADD, I(1), S("a"), "Error Type: unsupported operand for +"},
      {"None + 1", ADD, PyValue(), I(1), "Error Type: unsupported operand for +"},
      {"List + Tuple", ADD, L({I(1)}), T({I(1)}), "Error Type: unsupported operand for +"},
      {"ab * 3", MUL, S("ab"), I(3), "Str 'ababab'"},
      {"3 * ab", MUL, I(3), S("ab"), "Str 'ababab'"},
      {"ab * -1", MUL, S("ab"), I(-1), "Str ''"},
      {"ab * True", MUL, S("ab"), B(true), "Error Type: unsupported operand for *"},
      {"ab * 2.0", MUL, S("ab"), F(2.0), "Error Type: unsupported operand for *"},
      {"[1, 2] * 2", MUL, L({I(1), I(2)}), I(2), "List [Int 1, Int 2, Int 1, Int 2]"},
      {"2 * [1]", MUL, I(2), L({I(1)}), "List [Int 1, Int 1]"},
      {"(1,) * 2", MUL, T({I(1)}), I(2), "Error Type: unsupported operand for *"},
      {"[1] * big", MUL, L({I(1)}), Pow2(70), "Error Type: unsupported operand for *"},
      // Repetition past 2^30 bytes is refused before anything is allocated.
      {"[0] * 10**12", MUL, L({I(0)}), I(1000000000000), "Error Overflow"},
      {"ab * (2**29 + 1)", MUL, S("ab"), I((int64_t{1} << 29) + 1), "Error Overflow"},
      {"ab * max", MUL, S("ab"), I(I64_MAX), "Error Overflow"},
      {"[] * 10**12", MUL, L({}), I(1000000000000), "List []"},
      {"'' * max", MUL, S(""), I(I64_MAX), "Str ''"},
  });
}

// Subtraction between Lists and Sets gives a Set that keeps the left operand's order. Membership
// goes by ==, across kinds: in [1.0, 1, True, 2] the first three are equal, so only the Float 1
// that came first remains, followed by Int 2. In the same way Float 2 removes Int 2.
TEST(RuntimeArith, SetDifference) {
  PyValue set_12 = qv::py_new_set({I(1), I(2)});
  check_table({
      {"[1,2,2,3] - [2]", SUB, L({I(1), I(2), I(2), I(3)}), L({I(2)}), "Set {Int 1, Int 3}"},
      {"[3,1,3] - []", SUB, L({I(3), I(1), I(3)}), L({}), "Set {Int 3, Int 1}"},
      {"equal under ==, first kept", SUB, L({F(1.0), I(1), B(true), I(2)}), L({}), "Set {Float 1, Int 2}"},
      {"Set - List", SUB, set_12, L({F(2.0)}), "Set {Int 1}"},
      {"List - Set", SUB, L({I(1), I(3)}), set_12, "Set {Int 3}"},
      {"Dict - Dict", SUB, qv::py_new_dict({}), qv::py_new_dict({}), "Error Type: unsupported operand for -"},
      {"List - Tuple", SUB, L({I(1)}), T({I(1)}), "Error Type: unsupported operand for -"},
  });
}

// Comparing object() checks identity: a result must hold the very list that was put into left, not
// an equal copy.
TEST(RuntimeArith, NewContainersShareItemsAndLeaveOperandsAlone) {
  PyValue inner = L({I(1)});
  PyValue left = L({inner, I(2), I(2)});
  PyValue right = L({I(2)});

  auto sum = qv::py_add(left, right);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->payload<qv::ListObject>().items[0].object(), inner.object());

  // left has three items, so index 3 is the first item of the second repetition.
  auto repeated = qv::py_mul(left, I(2));
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->payload<qv::ListObject>().items[3].object(), inner.object());

  // Both 2s are removed, so inner is the only item left, at index 0.
  auto difference = qv::py_sub(left, right);
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->payload<qv::SetObject>().items[0].object(), inner.object());

  // left must still show both of its 2s, which the difference dropped only from its own result.
  EXPECT_EQ(describe(left), "List [List [Int 1], Int 2, Int 2]");
  EXPECT_EQ(describe(right), "List [Int 2]");
  EXPECT_NE(sum->object(), left.object());
}

// A negative exponent gives a Float, the others an exact integer whose kind follows its value:
// (-2) ** 63 is exactly INT64_MIN and stays Int, while 3 ** 40 passes 2^63 and becomes BigInt.
// Bases 0, 1 and -1 accept an exponent of any size tried here, since their powers stay small and
// -1 needs only the exponent's parity. Base 2 with the same exponents is refused for size.
TEST(RuntimeArith, IntegerPowers) {
  // Negative powers work in doubles, so an operand that has none gives Overflow: 10**400 as the
  // base, or -(10**400) as the exponent. -(2**64) does fit a double, and 2 raised to it underflows
  // to 0.
  check_table({
      {"2 ** 62", POW, I(2), I(62), "Int 4611686018427387904"},
      {"2 ** 63", POW, I(2), I(63), "BigInt 9223372036854775808"},
      {"(-2) ** 63", POW, I(-2), I(63), "Int -9223372036854775808"},
      {"3 ** 39", POW, I(3), I(39), "Int 4052555153018976267"},
      {"3 ** 40", POW, I(3), I(40), "BigInt 12157665459056928801"},
      {"7 ** 23", POW, I(7), I(23), "BigInt 27368747340080916343"},
      {"2 ** -1", POW, I(2), I(-1), "Float 0.5"},
      {"10 ** -400", POW, I(10), I(-400), "Float 0"},
      {"0 ** -1", POW, I(0), I(-1), "Error ZeroDivision"},
      {"0 ** 0", POW, I(0), I(0), "Int 1"},
      {"True ** 2", POW, B(true), I(2), "Int 1"},
      {"2 ** True", POW, I(2), B(true), "Int 2"},
      {"(-1) ** 10**30", POW, I(-1), *POW(I(10), I(30)), "Int 1"},
      {"(-1) ** (10**30 + 1)", POW, I(-1), Big("1000000000000000000000000000001"), "Int -1"},
      {"0 ** 10**30", POW, I(0), *POW(I(10), I(30)), "Int 0"},
      {"1 ** 2**32", POW, I(1), Pow2(32), "Int 1"},
      {"2 ** 2**32", POW, I(2), Pow2(32), "Error Unsupported: an integer beyond 64 bits"},
      {"2 ** (2**32 - 1)", POW, I(2), I((int64_t{1} << 32) - 1), "Error Unsupported: an integer beyond 64 bits"},
      {"2 ** 10**30", POW, I(2), *POW(I(10), I(30)), "Error Unsupported: an integer beyond 64 bits"},
      {"4 ** 4194304", POW, I(4), I(4194304), "Error Unsupported: an integer beyond 64 bits"},
      {"(10**20) ** 2", POW, *POW(I(10), I(20)), I(2), "BigInt 10000000000000000000000000000000000000000"},
      {"(2**64) ** 0", POW, Pow2(64), I(0), "Int 1"},
      {"(10**400) ** -1", POW, *POW(I(10), I(400)), I(-1), "Error Overflow"},
      {"2 ** -(10**400)", POW, I(2), *qv::py_neg(*POW(I(10), I(400))), "Error Overflow"},
      {"2 ** -(2**64)", POW, I(2), *qv::py_neg(Pow2(64)), "Float 0"},
      {"2.0 ** 10**400", POW, F(2.0), *POW(I(10), I(400)), "Error Overflow"},
      {"None ** 2", POW, PyValue(), I(2), "Error Type: unsupported operand for **"},
  });
}

TEST(RuntimeArith, BigIntegerCaps) {
  // The size estimate is a lower bound: 2 and 3 to the cap are computed.
  auto two = qv::py_pow(I(2), I(4194304));
  ASSERT_TRUE(two);
  ASSERT_TRUE(two->is(PyValueKind::BigInt));
  EXPECT_EQ(two->payload<qv::BigIntObject>().value.bit_length(), 4194305u);
  // Base 3 needs about 1.585 bits a step, so the result is well past 4194304 bits although the
  // estimate lets it through. Base 4 with the same exponent would need 8388609 bits and is refused
  // in IntegerPowers.
  auto three = qv::py_pow(I(3), I(4194304));
  ASSERT_TRUE(three);
  EXPECT_EQ(three->payload<qv::BigIntObject>().value.bit_length(), 6647815u);

  // Products: exactly 4194304 bits pass, one bit more is refused.
  PyValue half = Pow2(2097152);
  // The product is 2^4194303, whose bit length is one more than its exponent, exactly 4194304.
  auto at_cap = qv::py_mul(half, Pow2(2097151));
  ASSERT_TRUE(at_cap);
  EXPECT_EQ(at_cap->payload<qv::BigIntObject>().value.bit_length(), 4194304u);
  // This product would be 2^4194304, the same number py_pow has just returned: the two operators
  // apply the cap differently.
  EXPECT_EQ(describe(qv::py_mul(half, half)), "Error Unsupported: an integer beyond 64 bits");
  // Sums are not checked against the cap.
  auto past_cap = qv::py_add(*at_cap, *at_cap);
  ASSERT_TRUE(past_cap);
  // Doubling 2^4194303 reaches 2^4194304 too, by the one route that has no check.
  EXPECT_EQ(past_cap->payload<qv::BigIntObject>().value.bit_length(), 4194305u);
}

// A negative base with a fractional exponent leaves the real line: (-8.0) ** (1/3) is the
// principal root near 1 + 1.732j, not -2. Finite operands whose result is too large give Overflow,
// while an infinite operand may give infinity. A zero base with a finite negative exponent is
// ZeroDivision, but 0.0 ** -inf is inf. As in IEEE pow, nan ** 0 and 1.0 ** nan are both 1.
TEST(RuntimeArith, FloatAndComplexPowers) {
  // Whole exponents of a Complex come out without trigonometric noise, as in 1j ** 2 giving
  // exactly (-1, 0). The fractional rows do carry rounding, such as a real part of 8.66e-17 where
  // the exact answer is 0, so their last digits depend on the order of the floating-point steps.
  check_table({
      {"2 ** 0.5", POW, I(2), F(0.5), "Float 1.4142135623730951"},
      {"(-8.0) ** (1/3)", POW, F(-8.0), F(1.0 / 3.0), "Complex (1.0000000000000002, 1.7320508075688772)"},
      {"(-2) ** 0.5", POW, I(-2), F(0.5), "Complex (8.659560562354934e-17, 1.4142135623730951)"},
      {"0.0 ** -1.0", POW, F(0.0), F(-1.0), "Error ZeroDivision"},
      {"-0.0 ** -3", POW, F(-0.0), I(-3), "Error ZeroDivision"},
      {"0.0 ** -inf", POW, F(0.0), F(-INF), "Float inf"},
      {"10.0 ** 400", POW, F(10.0), I(400), "Error Overflow"},
      {"inf ** 2", POW, F(INF), I(2), "Float inf"},
      {"nan ** 0", POW, F(QNAN), I(0), "Float 1"},
      {"nan ** 0.0", POW, F(QNAN), F(-0.0), "Float 1"},
      {"1.0 ** nan", POW, F(1.0), F(QNAN), "Float 1"},
      {"2.0 ** nan", POW, F(2.0), F(QNAN), "Float nan"},
      {"(-1.0) ** inf", POW, F(-1.0), F(INF), "Float 1"},
      {"1j ** 2", POW, C(0, 1), I(2), "Complex (-1, 0)"},
      {"0j ** -1", POW, C(0, 0), I(-1), "Error ZeroDivision"},
      {"0j ** 0", POW, C(0, 0), I(0), "Complex (1, 0)"},
      {"0j ** 0.5", POW, C(0, 0), F(0.5), "Complex (0, 0)"},
      {"0j ** 1j", POW, C(0, 0), C(0, 1), "Error ZeroDivision"},
      {"(1+2j) ** -3", POW, C(1, 2), I(-3), "Complex (-0.08800000000000001, 0.016)"},
      {"(1+1j) ** 0.5", POW, C(1, 1), F(0.5), "Complex (1.0986841134678098, 0.45508986056222733)"},
      {"2 ** 1j", POW, I(2), C(0, 1), "Complex (0.7692389013639721, 0.6389612763136348)"},
      {"2 ** (0.5+1j)", POW, C(2, 0), C(0.5, 1), "Complex (1.087868087013909, 0.903627702793965)"},
      {"(1e200+0j) ** 2", POW, C(1e200, 0), I(2), "Error Overflow"},
      {"Complex ** Str", POW, C(1, 0), S("a"), "Error Type: unsupported operand for **"},
  });
}

// A Fraction to a small whole power stays exact: (-2/3) ** -3 is (-3/2) cubed, or -27/8. Exponents
// beyond 100000 in either direction are refused. A whole Fraction as the exponent of an integer
// acts like an Int when positive, so 2 ** 3/1 is Int 8, but a negative one gives Fraction 1/4
// where an Int exponent would give a Float. A fractional exponent goes through doubles and can end
// in a Complex, and so does a BigInt one, where 1/2 underflows to 0.
TEST(RuntimeArith, FractionPowers) {
  check_table({
      {"(2/3) ** 2", POW, Frac("2", "3"), I(2), "Fraction 4/9"},
      {"Fraction 2 ** -2", POW, Frac("2", "1"), I(-2), "Fraction 1/4"},
      {"(-2/3) ** -3", POW, Frac("-2", "3"), I(-3), "Fraction -27/8"},
      {"2 ** Fraction -2", POW, I(2), Frac("-2", "1"), "Fraction 1/4"},
      {"2 ** Fraction 3", POW, I(2), Frac("3", "1"), "Int 8"},
      {"(2**64) ** Fraction 1", POW, Pow2(64), Frac("1", "1"), "BigInt 18446744073709551616"},
      {"Fraction 0 ** -1", POW, Frac("0", "1"), I(-1), "Error ZeroDivision"},
      {"Fraction 0 ** 0", POW, Frac("0", "1"), I(0), "Fraction 1/1"},
      {"Fraction 2 ** 100001", POW, Frac("2", "1"), I(100001), "Error Unsupported: an exact power beyond 100000"},
      {"Fraction 2 ** -100001", POW, Frac("2", "1"), I(-100001),
       "Error Unsupported: an exact power beyond 100000"},
      {"Fraction ** True", POW, Frac("2", "3"), B(true), "Fraction 2/3"},
      {"(1/4) ** (1/2)", POW, Frac("1", "4"), Frac("1", "2"), "Float 0.5"},
      {"(-1/4) ** (1/2)", POW, Frac("-1", "4"), Frac("1", "2"),
       "Complex (3.061616997868383e-17, 0.5)"},
      {"2.0 ** Fraction 2", POW, F(2.0), Frac("2", "1"), "Float 4"},
      {"Fraction ** big", POW, Frac("1", "2"), Pow2(70), "Float 0"},
      {"2 ** Fraction 10**30", POW, I(2), Frac("1000000000000000000000000000000", "1"),
       "Error Unsupported: an integer beyond 64 bits"},
      {"Fraction ** Str", POW, Frac("1", "2"), S("a"), "Error Type: a number is required"},
      {"Str ** Fraction", POW, S("a"), Frac("1", "1"), "Error Type: unsupported operand for **"},
      {"Fraction ** 2j", POW, Frac("1", "2"), C(0, 0), "Complex (1, 0)"},
  });
}

// Unary results follow the same kind rules: a Bool becomes an Int, -min no longer fits and becomes
// BigInt, and negating BigInt 2^63 comes back as Int. Negation flips the sign bit of zeros, of NaN
// and of both parts of a Complex.
TEST(RuntimeArith, UnaryMinusAndAbs) {
  struct UnaryCase {
    const char* what;
    // A plain function pointer is enough, as both operators under test have exactly this
    // signature.
    qv::PyResult (*op)(const PyValue&);
    PyValue a;
    std::string expected;
  };
  // The Complex rows rule out a plain sqrt(re*re + im*im). Squares of 3e-320 and 4e-320 underflow
  // to 0, yet the answer is 5e-320. An infinite part wins over a NaN part. 1.5e308 in both parts
  // gives about 2.12e308, above the largest double, which is reported as Overflow rather than
  // infinity.
  const std::vector<UnaryCase> cases = {
      {"-True", qv::py_neg, B(true), "Int -1"},
      {"-False", qv::py_neg, B(false), "Int 0"},
      {"-min", qv::py_neg, I(I64_MIN), "BigInt 9223372036854775808"},
      {"-(2**63)", qv::py_neg, Big("9223372036854775808"), "Int -9223372036854775808"},
      {"-0.0", qv::py_neg, F(0.0), "Float -0"},
      {"-nan", qv::py_neg, F(QNAN), "Float -nan"},
      {"-(1-0j)", qv::py_neg, C(1, -0.0), "Complex (-1, 0)"},
      {"-Fraction", qv::py_neg, Frac("1", "3"), "Fraction -1/3"},
      {"-Str", qv::py_neg, S("a"), "Error Type: unsupported operand for unary -"},
      {"abs(False)", qv::py_abs, B(false), "Int 0"},
      {"abs(min)", qv::py_abs, I(I64_MIN), "BigInt 9223372036854775808"},
      {"abs(-7)", qv::py_abs, I(-7), "Int 7"},
      {"abs(-(2**64))", qv::py_abs, Big("-18446744073709551616"), "BigInt 18446744073709551616"},
      {"abs(-0.0)", qv::py_abs, F(-0.0), "Float 0"},
      {"abs(Fraction)", qv::py_abs, Frac("-1", "2"), "Fraction 1/2"},
      {"abs(3+4j)", qv::py_abs, C(3, 4), "Float 5"},
      {"abs(inf + nan j)", qv::py_abs, C(QNAN, -INF), "Float inf"},
      {"abs(nan + 1j)", qv::py_abs, C(QNAN, 1), "Float nan"},
      {"abs(subnormal parts)", qv::py_abs, C(3e-320, 4e-320), "Float 5e-320"},
      {"abs(1.5e308+1.5e308j)", qv::py_abs, C(1.5e308, 1.5e308), "Error Overflow"},
      {"abs(Str)", qv::py_abs, S("a"), "Error Type: unsupported operand for abs"},
      {"abs(None)", qv::py_abs, PyValue(), "Error Type: unsupported operand for abs"},
  };
  for (const UnaryCase& c : cases) EXPECT_EQ(describe(c.op(c.a)), c.expected) << c.what;
}

// Keeps the limit from leaking between tests: one left in place would make later additions fail in
// the same process. The counter itself is not reset, so the tests measure it as a difference from
// a starting value.
class RuntimeArithWork : public ::testing::Test {
 protected:
  void SetUp() override { qv::work_limit_hit_clear(); }
  void TearDown() override {
    qv::work_limit_set(qv::WORK_UNLIMITED);
    qv::work_limit_hit_clear();
  }
};

TEST_F(RuntimeArithWork, LimitStopsTheCountedOperatorsOnly) {
  uint64_t start = qv::work_counter_read();
  // The limit is an absolute counter value, so three more counted calls pass and the fourth is
  // stopped.
  qv::work_limit_set(start + 3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(qv::py_add(I(1), I(2)));
  auto fourth = qv::py_add(I(1), I(2));
  ASSERT_FALSE(fourth);
  EXPECT_EQ(fourth.error(), qv::PyError::unsupported("work limit"));
  // The stop is recorded beside the returned error as well.
  EXPECT_TRUE(qv::work_limit_hit_take());

  // The limit error comes before any error of the operands.
  for (const BinaryOp& op : {ADD, SUB, MUL, DIV}) {
    // Without the limit these operands would give three Type errors and, for MUL, an empty Str.
    // One common answer shows that the limit is tested before the operands are looked at.
    EXPECT_EQ(describe(op(S("a"), I(0))), "Error Unsupported: work limit");
  }
  // Four additions and the four refused calls above make 8, so a refused call still counts.
  EXPECT_EQ(qv::work_counter_read() - start, 8u);

  // The limit is still in force and already passed, yet these calls succeed and leave the counter
  // at 8.
  EXPECT_EQ(describe(qv::py_pow(I(2), I(3))), "Int 8");
  EXPECT_EQ(describe(qv::py_mod(I(7), I(-2))), "Int -1");
  EXPECT_EQ(describe(qv::py_neg(I(1))), "Int -1");
  EXPECT_EQ(describe(qv::py_abs(I(-1))), "Int 1");
  EXPECT_TRUE(qv::py_eq(I(1), F(1.0)));
  EXPECT_EQ(qv::work_counter_read() - start, 8u);
}

// The outer call is counted once, and the same operator applied again to the converted doubles is
// counted a second time.
TEST_F(RuntimeArithWork, FractionWithFloatCountsTwice) {
  for (const BinaryOp& op : {ADD, SUB, MUL, DIV}) {
    uint64_t start = qv::work_counter_read();
    ASSERT_TRUE(op(Frac("1", "2"), F(4.0)));
    EXPECT_EQ(qv::work_counter_read() - start, 2u);
  }
  // The second application meets the limit on its own.
  qv::work_limit_set(qv::work_counter_read() + 1);
  // One unit is left: the outer call takes it, the inner one is stopped, and its error becomes the
  // whole result.
  EXPECT_EQ(describe(qv::py_mul(F(0.5), Frac("1", "3"))), "Error Unsupported: work limit");
  EXPECT_TRUE(qv::work_limit_hit_take());
}
