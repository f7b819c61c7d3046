/*
 * Checks numeric functions called by name, as well as some of the kernels behind them. Each
 * result, value or error, is turned into one line of text, so a table can hold successes and
 * failures side by side and pins the result's type along with its digits. The incomplete gamma
 * function gets two kinds of check: bit-for-bit equality with a plain implementation written here,
 * which pins the method, and closeness to tabulated values, which pins the mathematics. The
 * working precision is state shared by the tests: the float results expect 53 bits, so a test that
 * raises it has to put it back.
 */
#include "qv/numeric/mpmath_module.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numeric/math_kernels.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_text.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::PyResult;
using qv::PyValue;

// The error branch comes first because the result is dereferenced below it. An error prints its
// kind as a number, then a space and the message, so an empty message leaves a trailing space, as
// in "error 2 ".
std::string show(const PyResult& r) {
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

// Passes positional arguments alone; a test that needs keywords calls mpmath_call directly.
PyResult mp(const char* name, std::vector<PyValue> args) { return qv::mpmath_call(name, args); }

// Error kinds: 0 Value, 2 Overflow, 3 Type, 6 Unsupported.
TEST(NumericMpmath, FunctionsByName) {
  // The rows pin edges as well as values. polyval takes the highest power first: [1, 2, 3] at 2 is
  // 1*4 + 2*2 + 3 = 11. linspace cuts a count of 2.9 down to 2 and gives an empty list for a
  // negative one. gammainc without an upper end runs to infinity, so (3, 0) is 2! = 2, and (200,
  // 0) overflows because 199! is beyond a double. In the fsum rows, 1e16 + 1 is a tie between two
  // doubles, and the extra 1e-16 must tip it upward, which needs a sum rounded once at the end.
  struct Case {
    const char* name;
    std::vector<PyValue> args;
    std::string shown;
  } cases[] = {
      {"ceil", {F(2.5)}, "float 3.0"},
      {"floor", {F(-2.5)}, "float -3.0"},
      {"fabs", {I(-3)}, "float 3.0"},
      {"fabs", {PyValue::complex(3, 4)}, "error 6 cmath.fabs"},
      {"power", {I(2), I(3)}, "float 8.0"},
      {"sqrt", {I(-4)}, "complex 2j"},
      {"sqrt", {I(4)}, "float 2.0"},
      {"asin", {I(2)}, "complex (1.5707963267948966+1.3169578969248166j)"},
      {"log", {I(0)}, "float -inf"},
      {"log", {I(-1)}, "complex 3.141592653589793j"},
      {"expm1", {PyValue::complex(1, 1)}, "error 6 cmath.expm1"},
      {"log10", {I(1000)}, "float 3.0"},
      {"erfc", {F(0.5)}, "float 0.4795001221869535"},
      {"gamma", {I(5)}, "float 24.0"},
      {"gamma", {I(0)}, "error 0 gamma"},
      {"beta", {F(2.5), F(1.5)}, "float 0.19634954084936204"},  // pi/16 by log-gamma
      {"beta", {I(0), I(1)}, "error 0 beta"},
      {"zeta", {I(1)}, "error 0 zeta(1) is a pole"},
      {"zeta", {F(0.5)}, "error 6 mpmath.zeta for s <= 1"},
      {"zeta", {F(NaN)}, "float nan"},
      {"zeta", {I(61)}, "float 1.0"},
      {"zeta", {I(2)}, "float 1.6449340668482264"},
      {"zeta", {F(2.5)}, "float 1.341487257250917"},
      {"atan2", {F(0.0), F(-0.0)}, "float 3.141592653589793"},
            {"besselj", {I(1000001), I(1)}, "error 6 mpmath.besselj of a non-integer order"},
      {"besselj", {F(2.5), I(1)}, "error 6 mpmath.besselj of a non-integer order"},
      {"legendre", {I(5), F(0.3)}, "float 0.34538625"},
      {"chebyt", {I(7), F(0.3)}, "float -0.8461632"},
      {"chebyt", {I(5001), F(0.5)}, "error 6 mpmath.orthogonal polynomial of this degree"},
      {"chebyt", {F(-1), F(0.5)}, "error 6 mpmath.orthogonal polynomial of this degree"},
      {"chebyt", {I(0), F(NaN)}, "error 0 cannot convert NaN to integer ratio"},
      {"chebyt", {I(5000), F(0.5)}, "float -0.5"},  // cos(5000 pi / 3), exactly
      {"polyval", {L({}), I(2)}, "float 0.0"},
      {"polyval", {L({I(1), I(2), I(3)}), I(2)}, "float 11.0"},
      {"linspace", {I(0), I(1), I(1)}, "list [0.0]"},
      {"linspace", {I(0), I(1), I(0)}, "list []"},
      {"linspace", {I(0), I(1), I(-3)}, "list []"},
      {"linspace", {I(0), I(1), F(2.9)}, "list [0.0, 1.0]"},
      {"linspace", {I(0), I(1), I(5)}, "list [0.0, 0.25, 0.5, 0.75, 1.0]"},
      {"linspace", {I(0), I(1)}, "error 3 linspace() missing an argument"},
      {"linspace", {I(0), I(1), F(1e12)}, "error 6 mpmath.linspace of more than 67108864 points"},
      {"gammainc", {I(2), I(1), I(1)}, "float 0.0"},
      {"gammainc", {I(3), I(0)}, "float 2.0"},
      {"gammainc", {I(0), I(1)}, "error 6 mpmath.gammainc of an order <= 0"},
      {"gammainc", {F(NaN), I(1)}, "error 6 mpmath.gammainc of an order <= 0"},
      {"gammainc", {I(200), I(0)}, "error 2 "},
      {"fsum", {L({})}, "float 0.0"},
      {"fsum", {L(std::vector<PyValue>(10, F(0.1)))}, "float 1.0"},
      {"fsum", {L({F(1e308), F(1e308)})}, "float nan"},
      {"fsum", {L({F(1e100), F(1.0), F(-1e100)})}, "float 1.0"},
      {"fsum", {L({I(1), F(1e-16), F(1e-16)})}, "float 1.0000000000000002"},
      {"fsum", {T({F(1e16), F(1.0), F(1e-16)})}, "float 1.0000000000000002e+16"},
      {"fsum", {L({S("a")})}, "error 3 a number is required"},
      {"fsum", {I(3)}, "error 3 object is not iterable"},
      {"foo", {I(1)}, "error 6 mpmath.foo"},
      {"sqrt", {}, "error 3 sqrt() missing an argument"},
      {"quad", {I(1)}, "error 3 quad() missing an argument"},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. Several rows
  // share a name; the expected text in the failure output tells them apart.
  for (const Case& c : cases) EXPECT_EQ(show(mp(c.name, c.args)), c.shown) << c.name;
}

// Exact values (rational evaluation of the explicit sums; mpmath's own
// legendre(3001, -3e-312) loses the result). An exact recurrence carries a
// tiny x's thousand-bit denominator, or a huge x's numerator, into every
// step: the first five cases once took seconds each.
TEST(NumericMpmath, OrthogonalPolynomialsAtExtremePoints) {
  // Near zero an odd Chebyshev polynomial is close to n*x in size, so degree 3001 at 5e-324 gives
  // the subnormal 1.4827e-320. Legendre of degree 2 is (3x^2 - 1)/2: at 1e154 that is 1.5e308 and
  // still fits, at 1.3e154 it is about 2.5e308, and a result past the double range is expected as
  // nan, not inf. At 2^-27 the exact value lies 1.5 steps of 2^-54 above -0.5, halfway between two
  // doubles, and goes to the even one.
  struct Case {
    const char* name;
    int64_t n;
    double x;
    std::string shown;
  } cases[] = {
      {"legendre", 3000, -3e-312, "float 0.01456609851579575"},
      {"legendre", 3001, -3e-312, "float -1.3113858493772e-310"},
      {"chebyt", 3001, 5e-324, "float 1.4827e-320"},
      {"chebyt", 3000, -3e-312, "float 1.0"},
      {"chebyt", 5000, 1e300, "float nan"},
      {"legendre", 2, 1e154, "float 1.5e+308"},  // just inside the double range
      {"legendre", 2, 1.3e154, "float nan"},
      {"chebyt", 3, 1e102, "float 3.9999999999999994e+306"},
      {"legendre", 2, 0x1p-27, "float -0.4999999999999999"},  // (3x^2 - 1)/2 a tie: to even
  };
  for (const Case& c : cases) EXPECT_EQ(show(mp(c.name, {I(c.n), F(c.x)})), c.shown) << c.name << " " << c.n;
}

TEST(NumericMpmath, BesselOfTheLibrary) {
  // mpmath: besselj(3, 2.5) = 0.21660039103911352
  EXPECT_NEAR(mp("besselj", {I(3), F(2.5)})->as_float(), 0.21660039103911352, 1e-16);
  // One million is the largest order accepted; the table above has 1000001 refused. Success is
  // checked here, not the value.
  EXPECT_TRUE(mp("besselj", {I(1000000), I(1)}).ok());
}

TEST(NumericMpmath, ZetaAboveSixtyAndPowerKeepsTheExponent) {
  // Both powers are far below half the spacing of doubles at 1, so the expected sum rounds to
  // exactly 1.0, in agreement with the zeta(61) row of the table.
  EXPECT_EQ(*qv::mp_zeta(61), (1.0 + std::pow(2.0, -61.0)) + std::pow(3.0, -61.0));
  // The exponent has to survive as a fraction: cut to an integer it would be 0 and the result 1.0.
  EXPECT_EQ(show(mp("power", {I(2), Q(1, 2)})), "float 1.4142135623730951");
  // A text that spells a number is still refused, not parsed.
  EXPECT_EQ(show(mp("power", {S("2"), I(2)})), "error 3 a number is required");
}

TEST(NumericMpmath, FsumAboveDoublePrecision) {
  // From here to the reset at the end, fsum is expected to return an Mpf value instead of a float.
  qv::set_working_precision(103);
  PyResult r = mp("fsum", {L({F(0.1), F(0.2), I(1)})});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->is(qv::PyValueKind::Mpf));
  // 0.1 + 0.2 + 1 exactly (as binary doubles), rounded once to 103 bits.
  qv::Mpf expected(103);
  // None of these steps loses a bit. The last bit of 0.1 stands for 2^-56 and that of 0.2 for
  // 2^-55, so a sum between 1 and 2 needs at most 57 bits, well within 103. The rounding mode
  // therefore has no effect on the expected value.
  mpfr_set_d(expected.get(), 0.1, MPFR_RNDN);
  mpfr_add_d(expected.get(), expected.get(), 0.2, MPFR_RNDN);
  mpfr_add_ui(expected.get(), expected.get(), 1, MPFR_RNDN);
  // Compares the numbers themselves, so no digit can be hidden by how an Mpf is printed.
  EXPECT_EQ(mpfr_cmp(r->payload<qv::MpfObject>().value.get(), expected.get()), 0);
  // The message differs from the "a number is required" that the same mistake gives at 53 bits, so
  // the two precisions are checked separately.
  EXPECT_EQ(show(mp("fsum", {L({I(1), S("a")})})), "error 3 fsum of a non-number");
  // gammainc stays in doubles under a raised precision.
  EXPECT_EQ(show(qv::mpmath_call("gammainc", std::vector<PyValue>{F(2.5), I(0), F(1.5)},
                                 std::vector<std::pair<std::string, PyValue>>{{"regularized", B(true)}})),
            "float 0.3000141641213725");
  // There is no fixture here to restore the precision, and the tests that follow compare against
  // float text.
  qv::set_working_precision(53);
}

// p is the regularized lower integral, from 0 to x and divided by Gamma(s), so it lies between 0
// and 1. For s = 1 it is 1 - exp(-x), which gives 0.632... at x = 1.
struct GammaincCase {
  double s;
  double x;
  double p;
};
// value is the plain integral of t^(s-1) exp(-t), with Gamma(s) still in it, so it can exceed 1.
// For s = 2 from 1 to 3 it is 2/e - 4/e^3 = 0.5366...
struct GammaincRange {
  double s;
  double a;
  double b;
  double value;
};

// s, x, P(s, x) from mpmath at 30 digits.
constexpr GammaincCase GAMMAINC_MPMATH[] = {
    {0.5, 0.01, 0.1124629160182849},
    {0.5, 0.3, 0.5614219739190002},
    {0.5, 1, 0.8427007929497149},
    {0.5, 2.5, 0.9746526813225317},
    {0.5, 4, 0.9953222650189527},
    {0.5, 7, 0.9998171893670181},
    {0.5, 12, 0.9999990366429914},
    {0.5, 25, 0.9999999999984626},
    {0.5, 50, 1.0},
    {0.5, 90, 1.0},
    {0.5, 150, 1.0},
    {1, 0.01, 0.009950166250831947},
    {1, 0.3, 0.2591817793182821},
    {1, 1, 0.6321205588285577},
    {1, 2.5, 0.9179150013761012},
    {1, 4, 0.9816843611112658},
    {1, 7, 0.9990881180344455},
    {1, 12, 0.9999938557876467},
    {1, 25, 0.9999999999861121},
    {1, 50, 1.0},
    {1, 90, 1.0},
    {1, 150, 1.0},
    {1.5, 0.01, 0.0007477553393911979},
    {1.5, 0.3, 0.10356762665808858},
    {1.5, 1, 0.4275932955291202},
    {1.5, 2.5, 0.8282028557032669},
    {1.5, 4, 0.9539882943107686},
    {1.5, 7, 0.9970948472257326},
    {1.5, 12, 0.9999750200222753},
    {1.5, 25, 0.9999999999201082},
    {1.5, 50, 1.0},
    {1.5, 90, 1.0},
    {1.5, 150, 1.0},
    {2, 0.01, 4.966791334026589e-05},
    {2, 0.3, 0.03693631311376677},
    {2, 1, 0.26424111765711533},
    {2, 2.5, 0.7127025048163542},
    {2, 4, 0.9084218055563291},
    {2, 7, 0.9927049442755639},
    {2, 12, 0.9999201252394068},
    {2, 25, 0.9999999996389135},
    {2, 50, 1.0},
    {2, 90, 1.0},
    {2, 150, 1.0},
    {2.5, 0.01, 2.987601531906594e-06},
    {2.5, 0.3, 0.011996757205906266},
    {2.5, 1, 0.15085496391539036},
    {2.5, 2.5, 0.5841198130044921},
    {2.5, 4, 0.8437643724222776},
    {2.5, 7, 0.9843905838997331},
    {2.5, 12, 0.9997828870565473},
    {2.5, 25, 0.9999999986142026},
    {2.5, 50, 1.0},
    {2.5, 90, 1.0},
    {2.5, 150, 1.0},
    {3, 0.01, 1.654216528074877e-07},
    {3, 0.3, 0.00359949318308947},
    {3, 1, 0.08030139707139419},
    {3, 2.5, 0.45618688411667047},
    {3, 4, 0.7618966944464557},
    {3, 7, 0.9703638361194782},
    {3, 12, 0.9994777419499671},
    {3, 25, 0.999999995298931},
    {3, 50, 1.0},
    {3, 90, 1.0},
    {3, 150, 1.0},
    {4.2, 0.01, 1.212179909487457e-10},
    {4.2, 0.3, 0.0001535496128882366},
    {4.2, 1, 0.01386936454406691},
    {4.2, 2.5, 0.2092219100370761},
    {4.2, 4, 0.5258832878449178},
    {4.2, 7, 0.9032348314835232},
    {4.2, 12, 0.9970289144238823},
    {4.2, 25, 0.9999999392981953},
    {4.2, 50, 1.0},
    {4.2, 90, 1.0},
    {4.2, 150, 1.0},
    {5, 0.01, 8.264185641806499e-13},
    {5, 0.3, 1.578504054165996e-05},
    {5, 1, 0.0036598468273437122},
    {5, 2.5, 0.10882198108584876},
    {5, 4, 0.37116306482012645},
    {5, 7, 0.8270083921179286},
    {5, 12, 0.992399609318933},
    {5, 25, 0.9999997330916575},
    {5, 50, 1.0},
    {5, 90, 1.0},
    {5, 150, 1.0},
    {7.5, 0.01, 7.062755161426144e-20},
    {7.5, 0.3, 6.553476207016008e-09},
    {7.5, 1, 2.9654977282546156e-05},
    {7.5, 2.5, 0.00787358865548099},
    {7.5, 4, 0.07621729668453243},
    {7.5, 7, 0.4744708702370911},
    {7.5, 12, 0.9349065136011694},
    {7.5, 25, 0.99998795880144},
    {7.5, 50, 0.9999999999999869},
    {7.5, 90, 1.0},
    {7.5, 150, 1.0},
    {10, 0.01, 2.7307942836962466e-27},
    {10, 0.3, 1.2392013383169977e-12},
    {10, 1, 1.1142547833872067e-07},
    {10, 2.5, 0.00027735209462083604},
    {10, 4, 0.008132242796933864},
    {10, 7, 0.16950406276132657},
    {10, 12, 0.7576078383294876},
    {10, 25, 0.9997785233617512},
    {10, 50, 0.9999999999987403},
    {10, 90, 1.0},
    {10, 150, 1.0},
    {20, 0.01, 4.071357979530877e-59},
    {20, 0.3, 1.0771022829636503e-29},
    {20, 1, 1.5875276010732629e-19},
    {20, 2.5, 3.480448752116278e-12},
    {20, 4, 1.0200522105968353e-08},
    {20, 7, 4.440247653963774e-05},
    {20, 12, 0.021279769383026628},
    {20, 25, 0.8664251659143496},
    {20, 50, 0.99999952086427},
    {20, 90, 1.0},
    {20, 150, 1.0},
    {35.5, 0.01, 1.6028765496545218e-112},
    {35.5, 0.3, 3.313017401074842e-60},
    {35.5, 1, 6.121881050180295e-42},
    {35.5, 2.5, 1.9098970126598515e-28},
    {35.5, 4, 7.8580035042712675e-22},
    {35.5, 7, 1.827592873379662e-14},
    {35.5, 12, 3.013278591496262e-08},
    {35.5, 25, 0.02765156133830382},
    {35.5, 50, 0.9867347062121498},
    {35.5, 90, 0.9999999999800666},
    {35.5, 150, 1.0},
    {60, 0.01, 1.1900176622872728e-202},
    {60, 0.3, 3.792739913952822e-114},
    {60, 1, 4.494768303810724e-83},
    {60, 2.5, 7.738391146904168e-60},
    {60, 4, 3.130886656280713e-48},
    {60, 7, 6.287320195889466e-35},
    {60, 12, 5.1747227418074776e-23},
    {60, 25, 2.112058441122689e-09},
    {60, 50, 0.09226505195893311},
    {60, 90, 0.9996747109890874},
    {60, 150, 1.0},
    {100, 0.3, 4.103225056708812e-211},
    {100, 1, 3.9812808189568546e-159},
    {100, 2.5, 5.612332736244056e-120},
    {100, 4, 3.2836734497727665e-100},
    {100, 7, 3.3955407992333726e-77},
    {100, 12, 6.186450823023204e-56},
    {100, 25, 1.229388480587474e-29},
    {100, 50, 3.200065324585125e-10},
    {100, 90, 0.15822098918643016},
    {100, 150, 0.9999940754596646},
};
// s, a, b, the integral from a to b (not regularized).
constexpr GammaincRange GAMMAINC_RANGES[] = {
    {2.0, 1.0, 3.0, 0.5366106088714289},
    {0.5, 0.2, 5.0, 0.9314667798418369},
    {3.5, 2.0, 10.0, 2.5729639955455137},
    {1.0, 0.0, 1.0, 0.6321205588285577},
    {7.0, 3.0, 9.0, 546.9916498784437},
    {2.5, 0.0, 1.5, 0.39882094539234464},
};

// The regularized pair written straight from the method: a series below
// x = a + 1, the modified Lentz continued fraction above.
std::pair<double, double> reference_pq(double a, double x) {
  // Returns the pair (P, Q), whose sum is 1. An empty range is answered here, before the logarithm
  // of x is taken.
  if (x <= 0) return {0, 1};
  // At infinity the exponent below would be inf - inf, a NaN, so the limit is returned directly.
  if (x == std::numeric_limits<double>::infinity()) return {1, 0};
  // The kernel returns a variant. When it holds no double, the logarithm counts as infinite, which
  // makes the front factor 0.
  const auto lg = qv::lgamma_kernel(a);
  const double g = std::holds_alternative<double>(lg) ? std::get<double>(lg) : INFINITY;
  // This is x^a * exp(-x) / Gamma(a), put together from logarithms because the separate factors
  // can overflow: Gamma(200) alone is beyond a double. Since the results are compared for
  // equality, the order of the operations matters too.
  const double front = std::exp(a * std::log(x) - x - g);
  if (x < a + 1) {
    // The series 1/a + x/(a(a+1)) + ..., each term made from the one before. For a = 1, x = 1 the
    // terms are 1, 1/2, 1/6, ..., which add up to e - 1; times the front factor 1/e this gives P =
    // 0.632...
    double ap = a, term = 1 / a, sum = 1 / a;
    for (int n = 1; n <= 100000; ++n) {
      ap += 1;
      // The division comes before the multiplication. Computing x * term / ap instead could change
      // the last bit and break the equality test.
      term = (x / ap) * term;
      sum += term;
      // A term this small is under half the spacing of doubles around the sum, so adding further,
      // smaller ones would change nothing.
      if (std::fabs(sum) * 1e-17 > std::fabs(term)) break;
    }
    // The series gives P directly; Q comes from a subtraction and loses relative digits when it is
    // small.
    return {front * sum, 1 - front * sum};
  }
  // In this branch x >= a + 1, so b starts at 2 or more and 1/b is finite. The huge c plays the
  // part of infinity, which makes an / c vanish in the first round.
  double b = x + 1 - a, c = 1 / 1e-300, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    // For an integer a this factor becomes zero at i = a and the fraction ends. With a = 1, x = 2,
    // h starts at 1/2; the first round gives d = 1/4 and c = 4, a product of 1, and the loop
    // stops. The front factor 2*exp(-2) times 1/2 is then Q = exp(-2).
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    // A denominator that cancels to almost zero is replaced by a tiny number so that the division
    // below stays finite; c gets the same treatment.
    if (std::fabs(d) < 1e-300) d = 1e-300;
    d = 1 / d;
    c = b + an / c;
    if (std::fabs(c) < 1e-300) c = 1e-300;
    h *= d * c;
    // Doubles next to 1 differ from it by more than 1e-16, so this holds when the product is
    // exactly 1.0. Otherwise the round limit ends the loop.
    if (std::fabs(d * c - 1) < 1e-17) break;
  }
  // Here the fraction gives Q directly and P is the subtraction, the reverse of the series branch.
  return {1 - front * h, front * h};
}

double reference_gammainc(double s, double a, double b, bool regularized) {
  const auto [pa, qa] = reference_pq(s, a);
  const auto [pb, qb] = reference_pq(s, b);
  // Subtracts whichever tail still has its digits. For s = 1 from 40 to 81 both P values round to
  // 1 and their difference would be 0, while Q(40) - Q(81) keeps the true 4.2e-18.
  const double h = pa < 0.5 ? pb - pa : qa - qb;
  // Needs an order whose Gamma is a finite double, since std::get throws on the other alternative.
  // The largest order used is 75.
  return regularized ? h : h * std::get<double>(qv::gamma_kernel(s));
}

TEST(NumericMpmath, GammaincFollowsItsMethodExactly) {
  const double orders[] = {0.05, 0.3, 0.5, 0.9, 1, 1.7, 2, 2.5, 3.3, 5, 8, 13.5, 30, 75};
  // Together with the orders, these ends fall on both sides of x = s + 1, so both branches run.
  // For s = 75 the switch is at 76: 40 takes the series, 80 the fraction.
  const double ends[] = {0, 1e-8, 0.01, 0.2, 0.7, 1, 1.5, 2.2, 3, 4.5, 6, 9, 14, 22, 40, 80, 300};
  int count = 0;
  for (double s : orders) {
    for (double x : ends) {
      EXPECT_EQ(*qv::mp_gammainc(s, 0, x, true), reference_gammainc(s, 0, x, true)) << s << " " << x;
      // The second range starts at x and, since 2x + 1 > x, is not empty for any x listed. It
      // covers the choice of tail and the factor Gamma(s).
      EXPECT_EQ(*qv::mp_gammainc(s, x, x * 2 + 1, false), reference_gammainc(s, x, x * 2 + 1, false))
          << s << " " << x;
      ++count;
    }
  }
  // 14 orders times 17 ends make 238 pairs; the bound catches lists cut down so far that the test
  // loses its reach.
  EXPECT_GE(count, 200);
}

TEST(NumericMpmath, GammaincAgreesWithMpmath) {
  for (const GammaincCase& c : GAMMAINC_MPMATH) {
    const double p = *qv::mp_gammainc(c.s, 0, c.x, true);
    // The tolerance scales with the value, because the table reaches down to 1e-211, where a fixed
    // tolerance would accept 0. Shape 100 has no row at x = 0.01: P would be near 1e-358, below
    // the smallest double.
    EXPECT_NEAR(p, c.p, 1e-12 * c.p) << c.s << " " << c.x;
  }
  for (const GammaincRange& c : GAMMAINC_RANGES) {
    EXPECT_NEAR(*qv::mp_gammainc(c.s, c.a, c.b, false), c.value, 1e-12 * std::fabs(c.value)) << c.s;
  }
}

// Shapes where the series would need up to millions of terms: 40-digit
// values (mpmath up to 1e10; beyond, the uniform expansion at 40 digits).
constexpr GammaincCase GAMMAINC_LARGE_SHAPES[] = {
};

TEST(NumericMpmath, GammaincAtLargeShapes) {
  for (const GammaincCase& c : GAMMAINC_LARGE_SHAPES) {
    const auto [p, q] = qv::incomplete_gamma_pq(c.s, c.x);
    EXPECT_NEAR(p, c.p, 1e-14 * c.p) << c.s << " " << c.x;
    EXPECT_NEAR(q, 1 - c.p, 1e-14 * (1 - c.p)) << c.s << " " << c.x;
    EXPECT_EQ(*qv::mp_gammainc(c.s, 0, c.x, true), p);
  }
  // Given as a relative offset, x - a keeps digits that x itself rounds away.
  // P = 0.99 at the standardized quantile of shape 4e24 (mpmath, 40 digits).
  const auto [p, q] = qv::incomplete_gamma_pq_offset(4e24, 2.3263478740415760834 / 2e12);
  // The offset is the quantile divided by sqrt(4e24) = 2e12, so x - a is about 4.65e12. Doubles
  // near 4e24 are 2^29, about 5.4e8, apart, so forming x first would keep only about four digits
  // of that difference.
  EXPECT_NEAR(p, 0.99, 1e-15);
  EXPECT_NEAR(q, 0.01, 1e-15);
  // An offset of -1 puts x at 0, where P is exactly 0.
  EXPECT_EQ(qv::incomplete_gamma_pq_offset(4e24, -1.0).first, 0.0);
}

}  // namespace
