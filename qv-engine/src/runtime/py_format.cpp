/*
 * Turns runtime values into text under a Python-style format spec. py_format picks a road by kind:
 * integers go to format_int_spec, which either gives text or an error or signals that the spec
 * needs a float, and finish_int then converts the value and goes on to format_float_spec.
 * Fractions try an exact fixed-point form before taking the float road. format_float_spec leaves
 * the digits to format_float_short and the width to pad_formatted, which measures and fills the
 * finished sign, prefix and body.
 */
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

namespace {

// Effective precisions are capped here: past 767 digits a double's exact
// decimal expansion is complete, so only zeros would follow.
constexpr uint64_t MAX_PRECISION = 65536;

// Must run before a precision is narrowed to int or has one added to it, as a parsed precision can
// be as large as 64 bits allow.
uint64_t capped(uint64_t p) { return p > MAX_PRECISION ? MAX_PRECISION : p; }

bool is_align(char32_t c) { return c == U'<' || c == U'=' || c == U'>' || c == U'^'; }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Reads a run of ASCII digits at cps[i..]; nullopt when it overflows 64 bits.
std::optional<uint64_t> read_number(const std::u32string& cps, std::size_t& i) {
  // With no digit at i this gives 0 and not nullopt, so callers that need a digit must look first.
  uint64_t v = 0;
  bool overflow = false;
  while (i < cps.size() && is_digit(cps[i])) {
    uint64_t d = cps[i] - U'0';
    // The bound is rearranged so that the test itself cannot wrap: with v = 1844674407370955161, d
    // = 5 still fits and d = 6 overflows. The loop still goes on, leaving i past the whole run.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) overflow = true;
    else v = v * 10 + d;
    ++i;
  }
  if (overflow) return std::nullopt;
  return v;
}

// Groups just the leading digit run after an optional '-', and copies the rest: "-1234567.5"
// becomes "-1,234,567.5". Text with no leading digit, such as "inf", comes back as it is. A
// leading '+' would stop the grouping, so it must be added afterwards.
std::string insert_commas(const std::string& text) {
  std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  std::size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == start) return text;
  std::string digits = text.substr(start, end - start);
  std::string grouped;
  std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  grouped = digits.substr(0, lead);
  for (std::size_t k = lead; k < digits.size(); k += 3) {
    grouped += ',';
    grouped.append(digits, k, 3);
  }
  return text.substr(0, start) + grouped + text.substr(end);
}

// Lengths are taken with utf8_length and not in bytes, so a multi-byte fill or body is not
// overcounted. Text already as long as the width is never cut.
std::string pad_formatted(const FormatSpec& spec, const std::string& sign, const std::string& prefix,
                          const std::string& body, char default_align) {
  uint64_t length = utf8_length(sign) + utf8_length(prefix) + utf8_length(body);
  if (length >= spec.width) return sign + prefix + body;
  // The return above keeps this unsigned subtraction from wrapping.
  uint64_t d = spec.width - length;
  std::string fill_one;
  utf8_append(fill_one, spec.fill);
  auto fill = [&](uint64_t k) {
    std::string s;
    s.reserve(k * fill_one.size());
    for (uint64_t j = 0; j < k; ++j) s += fill_one;
    return s;
  };
  char align = spec.align ? spec.align : default_align;
  switch (align) {
    case '<': return sign + prefix + body + fill(d);
    // Fill goes between prefix and digits: "-", "0x" and "ff" at width 8 with fill '0' give
    // "-0x000ff".
    case '=': return sign + prefix + fill(d) + body;
    // An odd remainder goes to the right: three fill characters split into one before and two
    // after.
    case '^': return fill(d / 2) + sign + prefix + body + fill(d - d / 2);
    default: return fill(d) + sign + prefix + body;
  }
}

// The sign comes from the sign bit and not from x < 0, so -0.0 with two digits gives "-0.00".
// Infinities and NaN have no digits to fix and take their text from format_sig.
std::string format_fixed(double x, uint64_t p, bool commas) {
  if (!std::isfinite(x)) return format_sig(x, 6);
  std::string text = fixed_digits(std::fabs(x), static_cast<int>(capped(p)));
  if (std::signbit(x)) text.insert(text.begin(), '-');
  return commas ? insert_commas(text) : text;
}

std::string format_scientific(double x, uint64_t q) {
  if (!std::isfinite(x)) return format_sig(x, 6);
  q = capped(q);
  std::string sign = std::signbit(x) ? "-" : "";
  // Zero has no leading nonzero digit to set an exponent by, so its text is built directly: q = 2
  // gives "0.00e+00".
  if (x == 0) {
    std::string mant = q == 0 ? "0" : "0." + std::string(q, '0');
    return sign + mant + "e+00";
  }
  // One digit stands before the point, hence q + 1 significant digits. For 12345 and q = 2 these
  // are "123" with exponent 4, giving "1.23e+04".
  const DecimalDigits d = rounded_digits(std::fabs(x), static_cast<int>(q + 1));
  std::string mant = d.digits.substr(0, 1);
  if (q > 0) {
    mant += '.';
    mant.append(d.digits, 1);
  }
  int e = d.exponent;
  std::string exp = std::to_string(e < 0 ? -e : e);
  // The exponent has at least two digits: 4 becomes "04", while 100 stays as it is.
  if (exp.size() < 2) exp.insert(exp.begin(), '0');
  return sign + mant + "e" + (e < 0 ? "-" : "+") + exp;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "." then one optional "+" then at least one digit, fitting 64 bits.
std::optional<uint64_t> short_precision(std::string_view p) {
  if (p.size() < 2 || p[0] != '.') return std::nullopt;
  std::size_t i = 1;
  if (p[i] == '+') ++i;
  // Rejects ".+", which has a sign but no digit.
  if (i == p.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < p.size(); ++i) {
    if (p[i] < '0' || p[i] > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(p[i] - '0');
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Reads an optional '+', an optional ',', a precision and a type, with no width or fill. For
// 1234.5 under "+,.2f" the digits are "1234.50", the comma makes "1,234.50", and the plus is put
// on last.
std::string format_float_short(double x, std::string_view t) {
  bool plus = false;
  bool commas = false;
  if (!t.empty() && t[0] == '+') {
    plus = true;
    t.remove_prefix(1);
    if (!t.empty() && t[0] == ',') {
      commas = true;
      t.remove_prefix(1);
    }
  } else if (!t.empty() && t[0] == ',') {
    commas = true;
    t.remove_prefix(1);
  }
  // The part before the first letter or '%' is the precision text. If short_precision cannot read
  // it, the type's default precision is used.
  std::size_t k = 0;
  while (k < t.size() && t[k] != '%' && !is_ascii_letter(t[k])) ++k;
  std::string_view P = t.substr(0, k);
  std::string_view Y = t.substr(k);
  std::optional<uint64_t> p = short_precision(P);

  std::string text;
  if (Y.empty()) {
    text = format_sig(x, capped(p.value_or(12)));
    if (commas) text = insert_commas(text);
  } else if (Y == "g" || Y == "G") {
    text = format_sig(x, capped(p.value_or(6)));
    if (commas) text = insert_commas(text);
  } else if (Y == "e" || Y == "E") {
    text = format_scientific(x, p.value_or(6));
  } else if (Y == "f" || Y == "F") {
    text = format_fixed(x, p.value_or(6), commas);
  } else if (Y == "%") {
    // A finite x can still overflow to infinity when multiplied by 100; format_fixed handles that
    // case.
    text = (std::isfinite(x) ? format_fixed(x * 100.0, p.value_or(6), commas) : format_sig(x, 6)) + "%";
  } else {
    // An unknown type is no error: the value is written as float_repr gives it.
    text = float_repr(x);
  }
  // Must follow the grouping, since insert_commas accepts just a '-' before the digits.
  if (plus && (text.empty() || text[0] != '-')) text.insert(text.begin(), '+');
  return text;
}

// What the integer presentation gives: text, the float signal, or an error message.
struct FloatSignal {};
struct IntSpecError {
  std::string message;
};
using IntSpecOutcome = std::variant<std::string, FloatSignal, IntSpecError>;

const char* const DIGIT_LIMIT_MESSAGE =
    "Exceeds the limit (4300 digits) for integer string conversion; use"
    "                          sys.set_int_max_str_digits() to increase the limit";

// The first group takes the remainder, so the others are full: "1234567" by 3 gives "1,234,567"
// and "abcdef" by 4 with '_' gives "ab_cdef".
std::string group_digits(const std::string& digits, char sep, std::size_t size) {
  std::string out;
  std::size_t lead = digits.size() % size == 0 ? size : digits.size() % size;
  out = digits.substr(0, lead);
  for (std::size_t k = lead; k < digits.size(); k += size) {
    out += sep;
    out += digits.substr(k, size);
  }
  return out;
}

// Specs that do not parse, and types that are not integer types, give FloatSignal and not an
// error, so the float road has the last word on them.
IntSpecOutcome format_int_spec(const BigInt& value, std::string_view spec_text) {
  std::optional<FormatSpec> parsed = parse_format_spec(spec_text);
  if (!parsed) return FloatSignal{};
  const FormatSpec& spec = *parsed;
  int base = 0;
  bool upper = false;
  const std::string& type = spec.type;
  if (type.empty() || type == "d" || type == "n") base = 10;
  else if (type == "b") base = 2;
  else if (type == "o") base = 8;
  else if (type == "x") base = 16;
  else if (type == "X") { base = 16; upper = true; }
  else if (type != "c") return FloatSignal{};

  if (type == "c") {
    // A negative value or one beyond 64 bits becomes -1, so the single range test below rejects it
    // together with surrogates and values above 0x10FFFF.
    bool valid = value.sign() >= 0 && value.fits_i64();
    int64_t cp = valid ? value.to_i64() : -1;
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return IntSpecError{"%c arg not in range(0x110000)"};
    std::string body;
    utf8_append(body, static_cast<char32_t>(cp));
    // Characters align left by default, unlike numbers, and return before the precision and
    // grouping checks.
    return pad_formatted(spec, "", "", body, '<');
  }
  if (spec.precision) return IntSpecError{"Precision not allowed in integer format specifier"};
  if (spec.grouping == ',' && base != 10) return IntSpecError{"Cannot specify ',' with '" + type + "'."};

  // Digits come from the magnitude; the sign is kept apart so that prefix and fill can go between
  // the two.
  BigInt magnitude;
  mpz_abs(magnitude.get(), value.get());
  if (base == 10 && !magnitude.fits_i64()) {
    // Bit length settles most cases cheaply. 10^4300 lies between 2^14284 and 2^14285, so up to
    // 14284 bits means at most 4300 digits and more than 14288 means too many; the few lengths
    // between need a count. Other bases have no such limit.
    uint64_t bits = magnitude.bit_length();
    if (bits > 14288) return IntSpecError{DIGIT_LIMIT_MESSAGE};
    if (bits > 14284 && mpz_sizeinbase(magnitude.get(), 10) > 4300) {
      // mpz_sizeinbase may be one too large; count exactly near the limit.
      if (magnitude.to_decimal().size() > 4300) return IntSpecError{DIGIT_LIMIT_MESSAGE};
    }
  }
  std::string digits;
  {
    // mpz_get_str needs room for a sign and a terminating NUL beyond the digits.
    std::size_t size = mpz_sizeinbase(magnitude.get(), base) + 2;
    digits.assign(size, '\0');
    // A negative base makes GMP write upper-case letters.
    mpz_get_str(digits.data(), upper ? -base : base, magnitude.get());
    // The size was an upper estimate, so the text is cut at the NUL.
    digits.resize(std::char_traits<char>::length(digits.c_str()));
  }
  if (spec.grouping) digits = group_digits(digits, spec.grouping, base == 10 ? 3 : 4);
  std::string sign;
  if (value.sign() < 0) sign = "-";
  else if (spec.sign == ' ') sign = " ";
  else if (spec.sign == '+') sign = "+";
  std::string prefix;
  if (spec.alternate) {
    if (type == "b") prefix = "0b";
    else if (type == "o") prefix = "0o";
    else if (type == "x") prefix = "0x";
    else if (type == "X") prefix = "0X";
  }
  // With "#010x", 255 has prefix "0x" and digits "ff", so six zeros go between them: "0x000000ff".
  return pad_formatted(spec, sign, prefix, digits, '>');
}

// Exact fixed-point text of a fraction under ".Nf"; nullopt for any other spec.
std::optional<std::string> format_fraction_fixed(const Rational& r, std::string_view spec) {
  if (spec.size() < 3 || spec.front() != '.' || spec.back() != 'f') return std::nullopt;
  std::string_view digits = spec.substr(1, spec.size() - 2);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  // Sixteen digits cannot overflow n; longer texts are left to the float road.
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  // A power of ten this large would not fit in memory: such a spec takes the float road.
  if (n > MAX_PRECISION) return std::nullopt;
  // y = r * 10^n; q = floor(y) rounded half to even by the remainder.
  BigInt scale;
  mpz_ui_pow_ui(scale.get(), 10, n);
  BigInt num = r.numerator();
  BigInt den = r.denominator();
  mpz_mul(num.get(), num.get(), scale.get());
  BigInt q, rem;
  // Floor division keeps the remainder non-negative for negative fractions too. For -1/8 under
  // ".2f", -100 / 8 gives q = -13 and remainder 4; doubled, it ties with 8, and the odd q moves up
  // to -12, giving "-0.12".
  mpz_fdiv_qr(q.get(), rem.get(), num.get(), den.get());
  // Compare 2*rem with den (rem >= 0, den > 0).
  mpz_mul_2exp(rem.get(), rem.get(), 1);
  int c = mpz_cmp(rem.get(), den.get());
  if (c > 0 || (c == 0 && mpz_odd_p(q.get()))) mpz_add_ui(q.get(), q.get(), 1);
  // A negative fraction that rounds to zero keeps its sign: -1/1000 under ".2f" is "-0.00".
  bool negative = q.sign() < 0 || (q.sign() == 0 && r.sign() < 0);
  mpz_abs(q.get(), q.get());
  std::string text = q.to_decimal();
  // Pads so that a digit stands before the point: q = 5 with n = 2 becomes "005" and then "0.05".
  if (text.size() <= n) text.insert(0, n + 1 - text.size(), '0');
  if (n > 0) text.insert(text.size() - n, ".");
  if (negative) text.insert(text.begin(), '-');
  return text;
}

PyError unsupported_spec(std::string_view spec) {
  return PyError::unsupported("format spec " + std::string(spec) + " for this value");
}

Result<std::string, PyError> finish_int(const IntSpecOutcome& outcome, const BigInt& value,
                                        std::string_view spec, bool big) {
  if (auto* text = std::get_if<std::string>(&outcome)) return *text;
  if (auto* err = std::get_if<IntSpecError>(&outcome)) return PyError::value(err->message);
  // Just FloatSignal is left here: 5 under ".2f" becomes 5.0 and then "5.00". big is set for
  // BigInt values, as a Bool or 64-bit Int cannot reach infinity as a double.
  double x = value.to_double();
  if (big && std::isinf(x)) return PyError::overflow();
  return format_float_spec(x, spec);
}

}  // namespace

// Reads the fields in their fixed order, each one optional, and gives nullopt when the text does
// not fit. The type character is not judged here; that is left to the formatters.
std::optional<FormatSpec> parse_format_spec(std::string_view text) {
  std::u32string c = utf8_decode(text);
  FormatSpec spec;
  std::size_t i = 0;
  const std::size_t n = c.size();
  // The second character is tested first, so an alignment character can itself be the fill, as in
  // "<<5".
  if (n >= 2 && is_align(c[1])) {
    spec.fill = c[0];
    spec.align = static_cast<char>(c[1]);
    i = 2;
  } else if (n >= 1 && is_align(c[0])) {
    spec.align = static_cast<char>(c[0]);
    i = 1;
  }
  if (i < n && (c[i] == U'+' || c[i] == U'-' || c[i] == U' ')) spec.sign = static_cast<char>(c[i++]);
  if (i < n && c[i] == U'z') ++i;
  if (i < n && c[i] == U'#') { spec.alternate = true; ++i; }
  // Must be read before the width: "08" is the zero flag and width 8.
  if (i < n && c[i] == U'0') { spec.zero = true; ++i; }
  std::optional<uint64_t> width = read_number(c, i);
  // Bounds the amount of fill that pad_formatted may have to build. An absent width reads as 0,
  // which pads nothing.
  if (!width || *width > FORMAT_MAX_WIDTH) return std::nullopt;
  spec.width = *width;
  if (i < n && (c[i] == U',' || c[i] == U'_')) spec.grouping = static_cast<char>(c[i++]);
  if (i < n && c[i] == U'.') {
    ++i;
    // Needed because read_number would take a missing digit as precision 0.
    if (i == n || !is_digit(c[i])) return std::nullopt;
    std::optional<uint64_t> precision = read_number(c, i);
    if (!precision) return std::nullopt;
    spec.precision = *precision;
  }
  // At most one character may remain, and it is the type.
  if (n - i >= 2) return std::nullopt;
  spec.type = utf8_encode(c.substr(i));
  if (spec.zero && !spec.align) {
    spec.fill = U'0';
    spec.align = '=';
  }
  return spec;
}

// n of a spec that is exactly ".{n}g" with 1 <= n <= 40, the procedures'
// output format; 0 for any other spec.
int plain_general_precision(std::string_view spec) {
  // The length allows one or two digits, so n stays below 100 and cannot overflow.
  if (spec.size() < 3 || spec.size() > 4 || spec[0] != '.' || spec.back() != 'g') return 0;
  int n = 0;
  for (char c : spec.substr(1, spec.size() - 2)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= DigitBuffer::MAX_SIGNIFICANT ? n : 0;
}

std::string format_float_spec(double x, std::string_view spec_text) {
  if (spec_text.empty()) return float_repr(x);
  // A shortcut past the parser: these specs have no width, sign or grouping to handle.
  if (const int n = plain_general_precision(spec_text)) {
    char text[DigitBuffer::MAX_SIGNIFICANT + 16];
    return std::string(text, general_format_into(x, n, text));
  }
  std::optional<FormatSpec> parsed = parse_format_spec(spec_text);
  // With no width, alignment or space sign there is nothing to pad, so the short form takes the
  // whole spec. It also takes specs the parser refuses, such as ".+3f", which short_precision can
  // read.
  if (!parsed || (parsed->width == 0 && !parsed->align && parsed->sign != ' '))
    return format_float_short(x, spec_text);
  const FormatSpec& spec = *parsed;
  // Rebuilds the spec without fill, alignment and width. For 3.14159 under "*>+10.2f" it is
  // "+.2f", which gives "+3.14", and the padding then makes "*****+3.14".
  std::string reduced;
  if (spec.sign == '+') reduced += '+';
  if (spec.grouping) reduced += spec.grouping;
  if (spec.precision) {
    reduced += '.';
    reduced += std::to_string(*spec.precision);
  }
  reduced += spec.type;
  std::string body = reduced.empty() ? float_repr(x) : format_float_short(x, reduced);
  std::string sign;
  // The sign is split off so that '=' can fill behind it: -3.5 under "08.2f" gives "-0003.50".
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    sign = body.substr(0, 1);
    body.erase(0, 1);
  } else if (spec.sign == ' ') {
    sign = " ";
  }
  return pad_formatted(spec, sign, "", body, '>');
}

// Numbers accept specs; strings and the kinds under default accept just the empty one and
// otherwise give an unsupported error.
Result<std::string, PyError> py_format(const PyValue& value, std::string_view spec) {
  switch (value.kind()) {
    case PyValueKind::Bool:
      // True and False appear as words just without a spec; with one they are the integers 1 and
      // 0, so True under "d" is "1".
      if (spec.empty()) return std::string(value.as_bool() ? "True" : "False");
      return finish_int(format_int_spec(BigInt(value.as_bool() ? 1 : 0), spec),
                        BigInt(value.as_bool() ? 1 : 0), spec, false);
    case PyValueKind::Int: {
      BigInt v(value.as_int());
      return finish_int(format_int_spec(v, spec), v, spec, false);
    }
    case PyValueKind::BigInt: {
      const BigInt& v = value.payload<BigIntObject>().value;
      if (spec.empty() || spec == "d") return bigint_to_text(v);
      if (spec == "," || spec == ",d") {
        QV_TRY(text, bigint_to_text(v));
        return insert_commas(text);
      }
      return finish_int(format_int_spec(v, spec), v, spec, true);
    }
    case PyValueKind::Float:
      return format_float_spec(value.as_float(), spec);
    case PyValueKind::Complex: {
      if (spec.empty()) return py_str(value);
      std::string re = format_float_spec(value.real(), spec);
      std::string im = format_float_spec(value.imag(), spec);
      // The imaginary part needs an explicit sign to join the two: 1 and 2 under ".1f" give
      // "1.0+2.0j".
      if (im.empty() || (im[0] != '-' && im[0] != '+')) im.insert(0, "+");
      return re + im + "j";
    }
    case PyValueKind::Fraction: {
      if (spec.empty()) return py_str(value);
      // Rounds from the exact ratio, so no error from a double enters; other specs go through the
      // double below.
      if (auto text = format_fraction_fixed(value.payload<FractionObject>().value, spec)) return *text;
      QV_TRY(x, py_to_float(value));
      return format_float_spec(x, spec);
    }
    case PyValueKind::Str:
      if (spec.empty()) return value.payload<StrObject>().text;
      return unsupported_spec(spec);
    default:
      if (spec.empty()) return py_str(value);
      return unsupported_spec(spec);
  }
}

}  // namespace qv
