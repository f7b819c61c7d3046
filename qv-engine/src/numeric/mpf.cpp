#include "qv/numeric/mpf.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace qv {

Mpf mpf_from_i64(int64_t v, uint64_t prec) {
  Mpf r(prec);
  mpfr_set_si(r.get(), v, MPFR_RNDN);
  return r;
}

Mpf mpf_from_f64(double v, uint64_t prec) {
  Mpf r(prec);
  mpfr_set_d(r.get(), v, MPFR_RNDN);
  return r;
}

Mpf mpf_from_bigint(const BigInt& v, uint64_t prec) {
  Mpf r(prec);
  mpfr_set_z(r.get(), v.get(), MPFR_RNDN);
  return r;
}

Mpf mpf_from_rational(const Rational& v, uint64_t prec) {
  Mpf num(prec);
  Mpf den(prec);
  mpfr_set_z(num.get(), mpq_numref(v.get()), MPFR_RNDN);
  mpfr_set_z(den.get(), mpq_denref(v.get()), MPFR_RNDN);
  Mpf r(prec);
  mpfr_div(r.get(), num.get(), den.get(), MPFR_RNDN);
  return r;
}

Mpf mpf_round_to_prec(const Mpf& x, uint64_t bits) {
  Mpf r(x);
  if (bits == 0 || !x.is_finite() || x.is_zero() || bits >= x.prec()) return r;
  // MPFR rounds to nearest, ties to even; a carry out of the top bit at the
  // largest exponent overflows to an infinity of the value's sign.
  mpfr_prec_round(r.get(), Mpf::clamp_prec(bits), MPFR_RNDN);
  return r;
}

double mpf_to_f64(const Mpf& x) {
  if (x.is_nan()) return std::numeric_limits<double>::quiet_NaN();
  if (x.is_inf()) return x.sign_bit() ? -HUGE_VAL : HUGE_VAL;
  if (x.is_zero()) return 0.0;
  mpfr_srcptr v = x.get();
  const size_t limbs = (static_cast<size_t>(mpfr_get_prec(v)) - 1) / GMP_NUMB_BITS + 1;
  const mp_limb_t* d = v->_mpfr_d;
  const uint64_t top = d[limbs - 1];
  uint64_t k = top >> 11;
  const bool next = (top >> 10) & 1;
  bool lower = (top & 0x3FF) != 0;
  for (size_t i = 0; i + 1 < limbs && !lower; ++i) lower = d[i] != 0;
  if (next && (lower || (k & 1))) ++k;
  // The value is 0.m * 2^exp, so k stands for k * 2^(exp - 53). scalbln
  // is exact in the normal range and rounds once more below it.
  const double r = std::scalbln(static_cast<double>(k), static_cast<long>(mpfr_get_exp(v)) - 53);
  return x.sign_bit() ? -r : r;
}

Mpf mpf_parse(std::string_view text, uint64_t prec) {
  Mpf r(prec);  // NaN until a number is found
  const size_t n = text.size();
  size_t i = 0;
  const auto lower = [&](size_t at) {
    char c = text[at];
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const auto is_digit = [&](size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
  const auto word_at = [&](const char* w) {
    for (size_t k = 0; w[k] != 0; ++k) {
      if (i + k >= n || lower(i + k) != w[k]) return false;
    }
    return true;
  };

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (word_at("inf")) {
    mpfr_set_inf(r.get(), negative ? -1 : 1);
    return r;
  }
  if (word_at("nan")) return r;

  // Digits of the mantissa without the point, leading zeros dropped.
  std::string digits;
  int64_t fraction_digits = 0;
  bool any_digit = false;
  for (; is_digit(i); ++i) {
    any_digit = true;
    if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
  }
  if (i < n && text[i] == '.') {
    ++i;
    for (; is_digit(i); ++i) {
      any_digit = true;
      ++fraction_digits;
      if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
    }
  }
  if (!any_digit) return r;

  // The exponent belongs to the number only when digits follow the "e".
  // Magnitudes beyond 32 bits saturate; they decide the result alone.
  int64_t exponent = 0;
  if (i < n && lower(i) == 'e') {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) exp_negative = text[j++] == '-';
    if (is_digit(j)) {
      for (; is_digit(j); ++j) {
        exponent = std::min<int64_t>(exponent * 10 + (text[j] - '0'), int64_t{1} << 40);
      }
      if (exp_negative) exponent = -exponent;
    }
  }

  if (digits.empty()) {
    mpfr_set_zero(r.get(), negative ? -1 : 1);
    return r;
  }
  if (exponent > INT32_MAX) {
    mpfr_set_inf(r.get(), negative ? -1 : 1);
    return r;
  }
  if (exponent < INT32_MIN) {
    mpfr_set_zero(r.get(), negative ? -1 : 1);
    return r;
  }
  // An integer and a power of ten, with no decimal point for MPFR to read
  // by the locale.
  std::string canonical;
  canonical.reserve(digits.size() + 24);
  if (negative) canonical.push_back('-');
  canonical += digits;
  canonical += 'e';
  canonical += std::to_string(exponent - fraction_digits);
  mpfr_strtofr(r.get(), canonical.c_str(), nullptr, 10, MPFR_RNDN);
  return r;
}

uint64_t mpf_operator_precision(uint64_t working) { return std::max<uint64_t>(working, 53) + 64; }

namespace {

MpfResult mpf_power_rules(const Mpf& a, const Mpf& b, uint64_t prec) {
  Mpf r(prec);
  if (b.is_finite() && mpfr_integer_p(b.get()) != 0) {
    const double x = mpf_to_f64(b);
    if (std::fabs(x) < 1e9) {
      const auto k = static_cast<int64_t>(x);
      if (k < 0) {
        if (a.is_zero()) return MpFault::ZeroDivision;
        Mpf denominator(prec);
        mpfr_pow_ui(denominator.get(), a.get(), static_cast<unsigned long>(-k), MPFR_RNDN);
        Mpf one = mpf_from_i64(1, prec);
        mpfr_div(r.get(), one.get(), denominator.get(), MPFR_RNDN);
      } else {
        mpfr_pow_ui(r.get(), a.get(), static_cast<unsigned long>(k), MPFR_RNDN);
      }
      return r;
    }
  }
  // A zero base is settled before the sign test: -0.0 is no negative number.
  if (a.is_zero()) {
    if (b.is_nan() || !b.sign_bit()) {
      mpfr_set_zero(r.get(), 1);
      return r;
    }
    return MpFault::ZeroDivision;
  }
  if (a.sign_bit()) return MpFault::ComplexPower;
  mpfr_pow(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

}  // namespace

MpfResult mpf_arith(BinaryOp op, const Mpf& a, const Mpf& b, uint64_t prec) {
  if (op == BinaryOp::Pow) return mpf_power_rules(a, b, prec);
  if (op == BinaryOp::Div && b.is_zero()) return MpFault::ZeroDivision;
  Mpf r(prec);
  switch (op) {
    case BinaryOp::Add:
      mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case BinaryOp::Sub:
      mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case BinaryOp::Mul:
      mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case BinaryOp::Div:
      mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN);
      break;
    case BinaryOp::Mod:
    case BinaryOp::Pow:
      break;
  }
  return r;
}

Mpf mpf_neg(const Mpf& x) {
  Mpf r(x.prec());
  mpfr_neg(r.get(), x.get(), MPFR_RNDN);
  return r;
}

Mpf mpf_abs(const Mpf& x) {
  Mpf r(x.prec());
  mpfr_abs(r.get(), x.get(), MPFR_RNDN);
  return r;
}

std::optional<int> mpf_compare(const Mpf& a, const Mpf& b) {
  if (a.is_nan() || b.is_nan()) return std::nullopt;
  const int c = mpfr_cmp(a.get(), b.get());
  return (c > 0) - (c < 0);
}

}  // namespace qv
