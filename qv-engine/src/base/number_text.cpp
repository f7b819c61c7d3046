#include "qv/base/number_text.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/plain_text.hpp"
#include "base/small_copy.hpp"

namespace qv {

namespace {

// to_chars' scientific text of a positive finite magnitude, split into
// digits and exponent; significant 0 asks for the shortest digits.
void scientific_digits(double magnitude, int significant, DigitBuffer& out) {
  // "d.ddd...e-324" with up to MAX_SIGNIFICANT digits.
  char text[DigitBuffer::MAX_SIGNIFICANT + 16];
  const auto [end, ec] =
      significant == 0
          ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific)
          : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, significant - 1);
  assert(ec == std::errc());
  (void)ec;
  int n = 0;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') out.digits[n++] = *p;
  }
  out.count = n;
  ++p;
  const bool negative = *p == '-';
  ++p;
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  out.exponent = negative ? -exponent : exponent;
}

// Rounds the shortest digits in `d` to `significant` digits, which equals
// rounding the exact binary value: the shortest digits lie within half a
// spacing of the value, which is closer than any other grid point, and no
// decimal of significant + 1 digits lies strictly between the value and its
// shortest digits, or it would be the shorter (or closer) digits itself.
// Only a tail of exactly "5" can be a tie of the exact value, and that one
// is left to the caller (false).
bool round_shortest(DigitBuffer& d, int significant) {
  if (d.count <= significant) {
    for (int i = d.count; i < significant; ++i) d.digits[i] = '0';
    d.count = significant;
    return true;
  }
  const char first_dropped = d.digits[significant];
  const bool more = d.count > significant + 1;  // shortest digits end in a non-zero
  if (first_dropped == '5' && !more) return false;
  d.count = significant;
  if (first_dropped < '5') return true;
  int i = significant - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
  return true;
}

constexpr uint64_t POWERS_OF_TEN[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL,
};

// m * 2^q * 10^s rounded half-even to an integer, computed exactly in 128
// bits; false where that does not fit (or the result exceeds 64 bits).
bool scaled_round(uint64_t m, int q, int s, uint64_t& n) {
  using u128 = unsigned __int128;
  if (s >= 0) {
    if (s > 19) return false;
    const u128 num = static_cast<u128>(m) * POWERS_OF_TEN[s];  // < 2^117
    if (q >= 0) {
      if (q > 10) return false;
      const u128 v = num << q;
      if ((v >> 64) != 0) return false;
      n = static_cast<uint64_t>(v);
      return true;
    }
    const int shift = -q;
    if (shift >= 128) return false;
    const u128 quotient = num >> shift;
    if ((quotient >> 64) != 0) return false;
    const u128 rest = num - (quotient << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    n = static_cast<uint64_t>(quotient);
    if (rest > half || (rest == half && (n & 1) != 0)) ++n;
    return true;
  }
  const int t = -s;
  if (t > 19) return false;
  uint64_t num = m;
  uint64_t den = POWERS_OF_TEN[t];
  if (q >= 0) {
    if (q > 11) return false;  // m < 2^53
    num <<= q;
  } else {
    if (-q >= 64 || (den >> (64 + q)) != 0) return false;
    den <<= -q;
  }
  n = num / den;
  const uint64_t rest = num % den;
  if (rest > den - rest || (rest == den - rest && (n & 1) != 0)) ++n;
  return true;
}

// v as exactly `count` decimal digits, leading zeros included (v < 10^count).
void write_digit_block(char* out, uint32_t v, int count) {
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = count;
  while (i >= 2) {
    const uint32_t pair = v % 100;
    v /= 100;
    i -= 2;
    out[i] = PAIRS[2 * pair];
    out[i + 1] = PAIRS[2 * pair + 1];
  }
  if (i == 1) out[0] = static_cast<char>('0' + v);
}

// v < 10^8 as exactly eight digits, all at once: the value is split into
// halves, quarters and single digits side by side in the lanes of one word
// (4-digit halves in 32-bit lanes, then 2-digit quarters in 16-bit lanes,
// then digits in bytes), each split a multiplication by a reciprocal that
// is exact over its lane's range (x * 10486 >> 20 is x / 100 below 43699,
// x * 103 >> 10 is x / 10 below 179). The first digit ends in the lowest
// byte. Always inlined: a call would cost about as much as the work.
[[gnu::always_inline]] inline void write_eight_digits(char* out, uint32_t v) {
  const uint64_t halves = (v / 10000) | static_cast<uint64_t>(v % 10000) << 32;
  const uint64_t hundreds = (halves * 10486) >> 20 & 0x0000007F0000007Full;
  const uint64_t quarters = hundreds | (halves - 100 * hundreds) << 16;
  const uint64_t tens = (quarters * 103) >> 10 & 0x000F000F000F000Full;
  const uint64_t digits = tens | (quarters - 10 * tens) << 8;
  const uint64_t text = digits + 0x3030303030303030ull;
  std::memcpy(out, &text, 8);
}

// n < 10^count (count <= 18) as exactly `count` digits. Up to 16 digits
// (all that a double's shortest or 15-digit rounding needs) go as one or
// two blocks of eight; longer ones in two halves of at most 9 digits each,
// which keep the divisions short.
void write_digits_of(char* out, uint64_t n, int count) {
  if (count <= 8) {
    char block[8];
    write_eight_digits(block, static_cast<uint32_t>(n));
    copy_small(out, block + 8 - count, static_cast<std::size_t>(count));
    return;
  }
  if (count <= 16) {
    char block[16];
    write_eight_digits(block, static_cast<uint32_t>(n / 100000000));
    write_eight_digits(block + 8, static_cast<uint32_t>(n % 100000000));
    copy_small(out, block + 16 - count, static_cast<std::size_t>(count));
    return;
  }
  if (count > 9) {
    write_digit_block(out + count - 9, static_cast<uint32_t>(n % 1000000000), 9);
    write_digit_block(out, static_cast<uint32_t>(n / 1000000000), count - 9);
  } else {
    write_digit_block(out, static_cast<uint32_t>(n), count);
  }
}

// The value's magnitude correctly rounded to 1 to 17 significant digits by
// exact integer arithmetic, as the integer n of `significant` digits and the
// decimal exponent k of its first digit, for the normal doubles whose
// scaling fits in 128 bits (about 1e-19 to 1e19): several times cheaper than
// a conversion to text. False for the rest, which take the text conversion.
bool exact_rounding(double magnitude, int significant, uint64_t& n, int& k) {
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal
  const uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int q = biased - 1075;
  const int e2 = q + 52;
  if (e2 < -64 || e2 > 64) return false;
  // floor(e2 * log10(2)): the decimal exponent, or one below it.
  k = (e2 * 78913) >> 18;
  if (!scaled_round(m, q, significant - 1 - k, n)) return false;
  // One step up when the estimate was low, another when rounding carried
  // into a new digit.
  for (int step = 0; n >= POWERS_OF_TEN[significant]; ++step) {
    if (step == 2) return false;
    ++k;
    if (!scaled_round(m, q, significant - 1 - k, n)) return false;
  }
  return true;
}

bool exact_digits(double magnitude, int significant, DigitBuffer& out) {
  uint64_t n = 0;
  int k = 0;
  if (!exact_rounding(magnitude, significant, n, k)) return false;
  write_digits_of(out.digits, n, significant);
  out.count = significant;
  out.exponent = k;
  return true;
}

}  // namespace

void digits_into(double finite_value, int significant, DigitBuffer& out) {
  assert(std::isfinite(finite_value) && significant >= 0 && significant <= DigitBuffer::MAX_SIGNIFICANT);
  if (finite_value == 0) {
    out.count = significant == 0 ? 1 : significant;
    for (int i = 0; i < out.count; ++i) out.digits[i] = '0';
    out.exponent = 0;
    return;
  }
  const double magnitude = std::fabs(finite_value);
  if (significant >= 1 && significant <= 17 && exact_digits(magnitude, significant, out)) return;
  // The shortest digits are the cheaper conversion. They round like the
  // exact value when the decimal grid is coarser than the double's spacing:
  // normal doubles (relative spacing <= 2^-52) at up to 15 digits (grid
  // spacing >= 10^-15 of the value).
  if (significant >= 1 && significant <= 15 && magnitude >= std::numeric_limits<double>::min()) {
    scientific_digits(magnitude, 0, out);
    if (round_shortest(out, significant)) return;
  }
  scientific_digits(magnitude, significant, out);
}

DecimalDigits shortest_digits(double finite_value) {
  if (finite_value == 0) return DecimalDigits{std::signbit(finite_value), "0", 0};
  DigitBuffer d;
  digits_into(finite_value, 0, d);
  return DecimalDigits{std::signbit(finite_value), std::string(d.digits, static_cast<std::size_t>(d.count)),
                       d.exponent};
}

namespace {

// Splits to_chars' scientific output "[-]d[.ddd]e(+|-)xx" into its parts.
DecimalDigits split_scientific(std::string_view text) {
  DecimalDigits out;
  std::size_t i = 0;
  if (text[i] == '-') {
    out.negative = true;
    ++i;
  }
  std::size_t e = text.find('e', i);
  assert(e != std::string_view::npos);
  for (std::size_t k = i; k < e; ++k) {
    if (text[k] != '.') out.digits.push_back(text[k]);
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  out.exponent = exponent;
  return out;
}

char* write_chars(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

char* write_digits(char* out, const char* digits, int count) {
  for (int i = 0; i < count; ++i) *out++ = digits[i];
  return out;
}

// "e+05", "e-123": at least two exponent digits.
char* write_exponent(char* out, int e) {
  *out++ = 'e';
  *out++ = e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The digits written out with the point in place: no exponent, no ".0".
char* write_positional(char* out, const char* digits, int n, int e) {
  if (e < 0) {
    *out++ = '0';
    *out++ = '.';
    out = write_chars(out, '0', -e - 1);
    return write_digits(out, digits, n);
  }
  if (e < n - 1) {
    out = write_digits(out, digits, e + 1);
    *out++ = '.';
    return write_digits(out, digits + e + 1, n - e - 1);
  }
  out = write_digits(out, digits, n);
  return write_chars(out, '0', e + 1 - n);
}

char* write_special(char* out, double value) {
  const char* text = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
  while (*text != '\0') *out++ = *text++;
  return out;
}

}  // namespace

DecimalDigits rounded_digits(double finite_value, int significant) {
  assert(std::isfinite(finite_value) && significant >= 1);
  if (significant <= DigitBuffer::MAX_SIGNIFICANT) {
    DigitBuffer d;
    digits_into(finite_value, significant, d);
    return DecimalDigits{std::signbit(finite_value), std::string(d.digits, static_cast<std::size_t>(d.count)),
                         d.exponent};
  }
  // Sign, point, "e-324" and the digits.
  std::string buffer(static_cast<std::size_t>(significant) + 16, '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), finite_value,
                                 std::chars_format::scientific, significant - 1);
  assert(ec == std::errc());
  return split_scientific(std::string_view(buffer.data(), end - buffer.data()));
}

std::size_t general_format_into(double value, int significant, char* out) {
  assert(significant >= 1 && significant <= DigitBuffer::MAX_SIGNIFICANT);
  char* p = out;
  if (!std::isfinite(value)) return static_cast<std::size_t>(write_special(p, value) - out);
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) {
    *p++ = '0';
    return static_cast<std::size_t>(p - out);
  }
  DigitBuffer d;
  digits_into(value, significant, d);
  int n = d.count;
  // Trailing zeros go eight at a time first: most values have few digits.
  for (uint64_t word = 0; n > 8; n -= 8) {
    std::memcpy(&word, d.digits + n - 8, sizeof word);
    if (word != 0x3030303030303030ULL) break;
  }
  while (n > 1 && d.digits[n - 1] == '0') --n;
  const int e = d.exponent;
  if (e < -4 || e >= significant) {
    *p++ = d.digits[0];
    if (n > 1) {
      *p++ = '.';
      p = write_digits(p, d.digits + 1, n - 1);
    }
    p = write_exponent(p, e);
  } else {
    p = write_positional(p, d.digits, n, e);
  }
  return static_cast<std::size_t>(p - out);
}

namespace {

// 10^k is exact as a double up to k = 22.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// n 10^scale with the one rounding that reading its text would make: n of
// at most 15 digits is exact below 2^53, and so is 10^|scale| up to 22.
std::optional<double> exact_product(uint64_t n, int scale) {
  if (n >= POWERS_OF_TEN[15] || scale < -22 || scale > 22) return std::nullopt;
  const double m = static_cast<double>(n);
  return scale >= 0 ? m * POW10[scale] : m / POW10[-scale];
}

// floor(e2 * log10(2)) of a normal magnitude: its decimal exponent, or one
// below it. False for a subnormal one.
bool exponent_estimate(double magnitude, int& k) {
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;
  k = ((biased - 1023) * 78913) >> 18;
  return true;
}

// magnitude * 10^scale with one rounding, |scale| <= 22.
double scaled_by(double magnitude, int scale) {
  return scale >= 0 ? magnitude * POW10[scale] : magnitude / POW10[-scale];
}

// What exact_rounding gives for 1 to 15 digits, from one floating-point
// product where that product settles it: the product is within half a unit
// in its last place (at most 2^-53 of it) of the exact scaled value, so a
// fraction farther than twice that from one half rounds to the integer the
// exact value rounds to. False for the rest, which take the exact arithmetic.
bool float_rounding(double magnitude, int significant, uint64_t& n, int& k) {
  if (!exponent_estimate(magnitude, k)) return false;
  for (int step = 0; step < 2; ++step, ++k) {
    const int scale = significant - 1 - k;
    if (scale < -22 || scale > 22) return false;
    const double scaled = scaled_by(magnitude, scale);
    // Below 10^16: truncation is the floor, and the fraction exact.
    const auto whole = static_cast<uint64_t>(scaled);
    if (whole >= POWERS_OF_TEN[significant]) continue;  // the estimate was one low
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52) return false;
    n = whole + (fraction > 0.5 ? 1 : 0);
    if (n < POWERS_OF_TEN[significant]) return true;
  }
  return false;
}

}  // namespace

double round_significant(double finite_value, int significant) {
  assert(std::isfinite(finite_value) && significant >= 1 && significant <= DigitBuffer::MAX_SIGNIFICANT);
  if (finite_value == 0) return finite_value;
  const auto signed_like = [&](double magnitude) { return std::signbit(finite_value) ? -magnitude : magnitude; };
  uint64_t n = 0;
  int k = 0;
  if (significant <= 15 && (float_rounding(std::fabs(finite_value), significant, n, k) ||
                            exact_rounding(std::fabs(finite_value), significant, n, k))) {
    if (std::optional<double> r = exact_product(n, k - (significant - 1))) return signed_like(*r);
  }
  DigitBuffer d;
  digits_into(finite_value, significant, d);
  if (d.count <= 15) {
    uint64_t mantissa = 0;
    for (int i = 0; i < d.count; ++i) mantissa = mantissa * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    if (std::optional<double> r = exact_product(mantissa, d.exponent - (d.count - 1))) return signed_like(*r);
  }
  // "-d.ddd...e-324"
  char text[DigitBuffer::MAX_SIGNIFICANT + 16];
  char* p = text;
  if (std::signbit(finite_value)) *p++ = '-';
  *p++ = d.digits[0];
  if (d.count > 1) {
    *p++ = '.';
    p = write_digits(p, d.digits + 1, d.count - 1);
  }
  p = write_exponent(p, d.exponent);
  double out = 0.0;
  const auto read = std::from_chars(text, p, out);
  // A rounding past the double range reads as float() reads it.
  if (read.ec != std::errc()) return parse_double(std::string_view(text, static_cast<std::size_t>(p - text))).value_or(finite_value);
  return out;
}

namespace {

// The magnitude scaled to 15 digits in floating point, as the integer n and
// the decimal exponent k of its first digit. The product's rounding can put
// n one away from the exact rounding: n counts only once it reads back as
// the magnitude, and then it is the one decimal of 15 digits that does.
// Several times cheaper than exact_rounding.
bool nearby_rounding(double magnitude, uint64_t& n, int& k) {
  if (!exponent_estimate(magnitude, k)) return false;
  for (int step = 0; step < 2; ++step, ++k) {
    const int scale = 14 - k;
    if (scale < -22 || scale > 22) return false;
    n = static_cast<uint64_t>(scaled_by(magnitude, scale) + 0.5);
    if (n < POWERS_OF_TEN[15]) return true;
  }
  return false;
}

}  // namespace

// At most one decimal of up to 15 digits reads as a given double: two of
// them differ by at least 1e-15 of their size, more than the span that
// rounds to one double. So when the 15-digit rounding reads back as the
// value, its digits less their trailing zeros are the shortest.
bool short_digits_into(double finite_value, DigitBuffer& out) {
  if (finite_value == 0) return false;
  const double magnitude = std::fabs(finite_value);
  uint64_t n = 0;
  int k = 0;
  auto reads_back = [&] {
    const std::optional<double> back = exact_product(n, k - 14);
    return back && *back == magnitude;
  };
  if (!(nearby_rounding(magnitude, n, k) && reads_back())) {
    if (!exact_rounding(magnitude, 15, n, k) || !reads_back()) return false;
  }
  // Fifteen digits with no leading zero, or the general conversion.
  if (n < POWERS_OF_TEN[14]) return false;
  // The digits and a zero after them, as two blocks of eight (the second
  // only when it has a digit other than zero, as most inputs do not); the
  // digits end at the last non-zero byte of a block less '0', which a count
  // of leading zero bits finds (the first digit is in the lowest byte).
  const uint64_t tenfold = n * 10;
  const auto low = static_cast<uint32_t>(tenfold % 100000000);
  const int block = low == 0 ? 0 : 8;
  write_eight_digits(out.digits, static_cast<uint32_t>(tenfold / 100000000));
  if (low != 0) write_eight_digits(out.digits + 8, low);
  uint64_t last = 0;
  std::memcpy(&last, out.digits + block, 8);
  last -= 0x3030303030303030ULL;
  out.count = block + 8 - __builtin_clzll(last) / 8;
  out.exponent = k;
  return true;
}

std::size_t float_repr_into(double value, char* out) {
  char* p = out;
  if (!std::isfinite(value)) return static_cast<std::size_t>(write_special(p, value) - out);
  if (std::signbit(value)) *p++ = '-';
  DigitBuffer d;
  digits_into(value, 0, d);
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -4 && e < 16) {
    p = write_positional(p, d.digits, n, e);
    if (e >= n - 1) {
      *p++ = '.';
      *p++ = '0';
    }
  } else {
    *p++ = d.digits[0];
    if (n > 1) {
      *p++ = '.';
      p = write_digits(p, d.digits + 1, n - 1);
    }
    p = write_exponent(p, e);
  }
  return static_cast<std::size_t>(p - out);
}

std::string fixed_digits(double finite_value, int decimals) {
  assert(std::isfinite(finite_value) && decimals >= 0);
  // Sign, 309 integer digits, point, decimals.
  std::string buffer(static_cast<std::size_t>(decimals) + 320, '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), finite_value,
                                 std::chars_format::fixed, decimals);
  assert(ec == std::errc());
  buffer.resize(static_cast<std::size_t>(end - buffer.data()));
  return buffer;
}

namespace {

bool append_non_finite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
  } else {
    return false;
  }
  return true;
}

}  // namespace

void append_fixed(std::string& out, double value, int decimals) {
  assert(decimals >= 0 && decimals <= 2);
  if (append_non_finite(out, value)) return;
  // Sign, 309 integer digits, point and decimals.
  char buffer[320];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  assert(ec == std::errc());
  out.append(buffer, end);
}

void append_plain(std::string& out, double value) {
  if (append_non_finite(out, value)) return;
  DigitBuffer d;
  digits_into(value, 0, d);
  // Sign, "0." and 323 zeros, or 309 integer digits, and 17 digits.
  char text[352];
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  p = write_positional(p, d.digits, d.count, d.exponent);
  out.append(text, static_cast<std::size_t>(p - text));
}

std::string float_repr(double value) {
  char text[32];
  return std::string(text, float_repr_into(value, text));
}

std::string plain_decimal(double value, std::string_view nan_text) {
  if (std::isnan(value)) return std::string(nan_text);
  std::string out;
  append_plain(out, value);
  return out;
}

namespace {

// The usual text, at most 15 digits with at most one point and nothing else,
// read in one pass: the digits make an exact integer, and one division by an
// exact power of ten rounds it correctly. Nothing for any other text.
std::optional<double> short_decimal(std::string_view text, std::size_t i, bool negative) {
  static constexpr double EXACT_POWERS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (text.size() - i > 16) return std::nullopt;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = -1;  // none before a point
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > 15) return std::nullopt;
  const auto m = static_cast<double>(mantissa);
  const double value = decimals > 0 ? m / EXACT_POWERS[decimals] : m;
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_double(std::string_view text) {
  std::size_t i = 0;
  const std::size_t size = text.size();
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (std::optional<double> value = short_decimal(text, i, negative)) return value;
  const std::size_t start = i;
  auto is_digit = [&](std::size_t k) { return k < size && text[k] >= '0' && text[k] <= '9'; };
  std::size_t int_digits = 0, frac_digits = 0;
  // The decimal position of the first non-zero digit, to tell an overflow
  // from an underflow when from_chars gives no value.
  long long first_nonzero = 0;
  bool seen_nonzero = false;
  // The digits as one integer while it stays exact, for the fast path below.
  std::uint64_t mantissa = 0;
  bool mantissa_exact = true;
  auto take_digit = [&](char c) {
    if (mantissa > (std::uint64_t{1} << 53) / 10) mantissa_exact = false;
    if (mantissa_exact) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  };
  while (is_digit(i)) {
    if (!seen_nonzero && text[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++first_nonzero;
    take_digit(text[i]);
    ++i;
    ++int_digits;
  }
  if (i < size && text[i] == '.') {
    ++i;
    while (is_digit(i)) {
      if (!seen_nonzero) {
        --first_nonzero;
        if (text[i] != '0') seen_nonzero = true;
      }
      take_digit(text[i]);
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (!is_digit(i)) return std::nullopt;
    while (is_digit(i)) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != size) return std::nullopt;

  // An integer of at most 53 bits times or over an exact power of ten is
  // one correctly rounded operation: the usual short decimal needs no more.
  static constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const long long scale = exponent - static_cast<long long>(frac_digits);
  if (mantissa_exact && mantissa <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    const auto m = static_cast<double>(mantissa);
    const double value = scale < 0 ? m / EXACT_POWERS[-scale] : m * EXACT_POWERS[scale];
    return negative ? -value : value;
  }

  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + size, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched; the magnitude decides the side.
    const bool overflow = seen_nonzero && first_nonzero + exponent > 0;
    value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != text.data() + size) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view rest = plain_text::trim(text);
  double sign = 1.0;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    if (rest.front() == '-') sign = -1.0;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  std::string lowered = lower_ascii(rest);
  if (lowered == "inf" || lowered == "infinity") return sign * std::numeric_limits<double>::infinity();
  if (lowered == "nan") return std::numeric_limits<double>::quiet_NaN();

  std::string cleaned;
  cleaned.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '_') {
      if (i == 0 || i + 1 == rest.size() || !is_digit(rest[i - 1]) || !is_digit(rest[i + 1])) return std::nullopt;
      continue;
    }
    cleaned.push_back(c);
  }
  bool has_digit = false;
  for (char c : cleaned) {
    if (is_digit(c)) {
      has_digit = true;
    } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      return std::nullopt;
    }
  }
  if (!has_digit) return std::nullopt;
  char first = cleaned.front();
  if (first == 'e' || first == 'E' || first == '+' || first == '-') return std::nullopt;
  auto value = plain_text::read_decimal_float(cleaned);
  if (!value) return std::nullopt;
  return sign * *value;
}

std::string float32_plain(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The widest fixed form of a float (FLT_MAX or the smallest subnormal)
  // has fewer than 64 characters.
  char buffer[64];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

}  // namespace qv
