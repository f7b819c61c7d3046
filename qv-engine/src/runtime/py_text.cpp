/*
 * Writes runtime values as text in the manner of Python's repr and str. append_repr and
 * append_container call each other down a nested value and append to one shared string, while a
 * stack of the containers being written stops a container that holds itself from recursing without
 * end. py_repr starts that walk with an empty stack; py_str changes only the outermost string or
 * fraction, so what lies inside a container still shows in repr form. Large integers pass through
 * bigint_to_text, which refuses too many digits, and repr then falls back to a placeholder.
 */
#include "qv/runtime/py_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "qv/base/number_text.hpp"
#include "qv/runtime/py_services.hpp"

namespace qv {

namespace {

// Containers whose text is being made, outermost first: one met again is
// shown as Python shows a container that holds itself.
using ReprStack = std::vector<const PyObject*>;

void append_repr(std::string& out, const PyValue& v, ReprStack& stack);

// Compares addresses, not contents: two equal but separate lists are no cycle.
bool on_stack(const ReprStack& stack, const PyObject* o) {
  for (const PyObject* p : stack)
    if (p == o) return true;
  return false;
}

void append_items(std::string& out, const std::vector<PyValue>& items, ReprStack& stack) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    append_repr(out, items[i], stack);
  }
}

// Writes one container and its items. The borrow lasts until return, so no writer can get hold of
// the container while its items are being written.
void append_container(std::string& out, const PyValue& v, ReprStack& stack) {
  const PyObject* self = v.object();
  const char* again = v.is(PyValueKind::List)    ? "[...]"
                      : v.is(PyValueKind::Dict)  ? "{...}"
                      : v.is(PyValueKind::Set)   ? "set(...)"
                                                 : "(...)";
  // Taken before the stack is searched. A container that holds itself is borrowed a second time
  // here, which works because readers share, and the stack search then stops it.
  Result<Borrow, PyError> borrow = borrow_shared(v);
  // A container under change by a writer cannot be read; it shows as if repeated.
  if (!borrow || on_stack(stack, self)) {
    out += again;
    return;
  }
  stack.push_back(self);
  switch (v.kind()) {
    case PyValueKind::List:
      out += '[';
      append_items(out, v.payload<ListObject>().items, stack);
      out += ']';
      break;
    case PyValueKind::Tuple: {
      const auto& items = v.payload<TupleObject>().items;
      out += '(';
      append_items(out, items, stack);
      // A tuple of one needs its comma, as in "(1,)"; without it the text would read as a
      // bracketed value. An empty tuple gives "()".
      out += items.size() == 1 ? ",)" : ")";
      break;
    }
    case PyValueKind::Set: {
      const auto& items = v.payload<SetObject>().items;
      // "{}" would read as an empty dict.
      if (items.empty()) {
        out += "set()";
      } else {
        out += '{';
        append_items(out, items, stack);
        out += '}';
      }
      break;
    }
    // Only Dict is left here, since append_repr sends just four kinds to this function.
    default: {
      out += '{';
      const auto& pairs = v.payload<DictObject>().pairs;
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) out += ", ";
        append_repr(out, pairs[i].first, stack);
        out += ": ";
        append_repr(out, pairs[i].second, stack);
      }
      out += '}';
      break;
    }
  }
  // Popped so that a container met twice side by side, as in [a, a], is written out both times;
  // only an enclosing one counts as repeated.
  stack.pop_back();
}

// Real 1 and imaginary -2 give "(1-2j)"; real 0 and imaginary 2 give "2j".
std::string complex_repr(double re, double im) {
  std::string i = float_repr_trim(im);
  // Tests the bits because -0.0 == 0 is true: a negative zero has its sign bit set, so it keeps
  // its real part and the brackets.
  if (std::bit_cast<uint64_t>(re) == 0) return i + "j";
  std::string out = "(";
  out += float_repr_trim(re);
  if (i[0] != '-') out += '+';
  out += i;
  out += "j)";
  return out;
}

// Past the digit limit the size in bits is shown instead, so that repr itself has no failure to
// report.
std::string bigint_repr(const BigInt& n) {
  Result<std::string, PyError> text = bigint_to_text(n);
  if (text) return std::move(text).value();
  return "<int of " + std::to_string(n.bit_length()) + " bits>";
}

void append_repr(std::string& out, const PyValue& v, ReprStack& stack) {
  switch (v.kind()) {
    case PyValueKind::None: out += "None"; return;
    case PyValueKind::Bool: out += v.as_bool() ? "True" : "False"; return;
    case PyValueKind::Int: out += format_i64(v.as_int()); return;
    case PyValueKind::BigInt: out += bigint_repr(v.payload<BigIntObject>().value); return;
    case PyValueKind::Float: {
      char text[32];
      out.append(text, float_repr_into(v.as_float(), text));
      return;
    }
    case PyValueKind::Complex: out += complex_repr(v.real(), v.imag()); return;
    case PyValueKind::Fraction: {
      const Rational& r = v.payload<FractionObject>().value;
      out += "Fraction(" + r.numerator().to_decimal() + ", " + r.denominator().to_decimal() + ")";
      return;
    }
    case PyValueKind::Str: out += str_repr(v.payload<StrObject>().text); return;
    case PyValueKind::List:
    case PyValueKind::Tuple:
    case PyValueKind::Dict:
    case PyValueKind::Set: append_container(out, v, stack); return;
    case PyValueKind::Function: out += "<function>"; return;
    case PyValueKind::Pattern: out += pattern_value_repr(v); return;
    case PyValueKind::Match: out += match_value_repr(v); return;
    case PyValueKind::Expr: out += expr_value_text(v); return;
    case PyValueKind::Poly: out += poly_value_repr(v); return;
    case PyValueKind::Mpf: out += "mpf('" + float_repr(mpf_to_f64(v)) + "')"; return;
  }
}

}  // namespace

// A lone float needs no stack or recursion and goes straight to float_repr.
std::string py_repr(const PyValue& v) {
  if (v.is(PyValueKind::Float)) return float_repr(v.as_float());
  std::string out;
  ReprStack stack;
  append_repr(out, v, stack);
  return out;
}

// A string comes back without quotes or escapes. A fraction of 3/1 gives "3" and one of 1/2 gives
// "1/2", where repr writes "Fraction(1, 2)".
std::string py_str(const PyValue& v) {
  if (v.is(PyValueKind::Str)) return v.payload<StrObject>().text;
  if (v.is(PyValueKind::Fraction)) {
    const Rational& r = v.payload<FractionObject>().value;
    if (r.is_integer()) return r.numerator().to_decimal();
    return r.numerator().to_decimal() + "/" + r.denominator().to_decimal();
  }
  return py_repr(v);
}

std::string format_i64(int64_t n) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for each
  // int64_t. It writes no terminator, hence the string is built from the end pointer.
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  return std::string(buf, end);
}

Result<std::string, PyError> bigint_to_text(const BigInt& n) {
  // 14284 bits give at most 4300 digits (2^14284 < 10^4300); past 14288
  // bits there are always more (2^14288 > 10^4301).
  uint64_t bits = n.bit_length();
  // Tested first to spare huge numbers a costly conversion. Below this the digits are counted, as
  // a number of 14285 bits can fall on either side of the limit.
  bool refuse = bits > 14288;
  std::string text;
  if (!refuse) {
    text = n.to_decimal();
    // A minus sign is in the text but is not a digit.
    uint64_t digits = text.size() - (n.sign() < 0 ? 1 : 0);
    refuse = digits > INT_MAX_STR_DIGITS;
  }
  if (refuse)
    return PyError::value("Exceeds the limit (" + std::to_string(INT_MAX_STR_DIGITS) +
                          " digits) for integer string conversion; use "
                          "sys.set_int_max_str_digits() to increase the limit");
  return text;
}

// Drops a closing ".0", so that "2.0" becomes "2" while "2.5" stays.
std::string float_repr_trim(double x) {
  std::string text = float_repr(x);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

std::string str_repr(std::string_view utf8) {
  // Non-ASCII code points are written unchanged, so bytes suffice.
  bool has_single = utf8.find('\'') != std::string_view::npos;
  bool has_double = utf8.find('"') != std::string_view::npos;
  // Double quotes are chosen only for a text with a single quote and no double one, such as it's;
  // with both kinds present, single quotes are used and the inner ones escaped.
  char quote = has_single && !has_double ? '"' : '\'';
  std::string out;
  out.reserve(utf8.size() + 2);
  out += quote;
  for (char ch : utf8) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below 0x20.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (ch == quote) {
      // Reached only when the text holds both kinds of quote, since otherwise the chosen one does
      // not occur in it.
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char HEX[] = "0123456789abcdef";
      out += "\\x";
      // Two hex digits, high half first: byte 0x1B is written \x1b.
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
}

std::vector<std::string> repr_items(std::span<const PyValue> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  // Each item starts with its own empty stack, so a container shared by two items is written in
  // full in both.
  for (const PyValue& v : items) out.push_back(py_repr(v));
  return out;
}

}  // namespace qv
