/*
 * Creates the runtime's shared values, guards containers against being changed while they are
 * read, and gives integer conversion, truth and error text by Python's rules. Lists, dicts and
 * sets carry a borrow word: 0 when free, a positive count of readers, or -1 for one writer.
 * borrow_shared and borrow_exclusive test and change that word, then hand it on in a Borrow.
 */
#include "qv/runtime/py_value.hpp"

#include "qv/base/unicode.hpp"
#include "qv/runtime/py_services.hpp"

namespace qv {

namespace {

// Points into the container itself, so it must not outlive it. Null stands for a kind that keeps
// no borrow word, and both borrow functions then grant an empty Borrow.
int64_t* borrow_word(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::List: return &v.payload<ListObject>().borrow;
    case PyValueKind::Dict: return &v.payload<DictObject>().borrow;
    case PyValueKind::Set: return &v.payload<SetObject>().borrow;
    default: return nullptr;
  }
}


}  // namespace

PyError borrow_refused_error() { return PyError::unsupported("container already borrowed"); }

Result<Borrow, PyError> borrow_shared(const PyValue& container) {
  int64_t* word = borrow_word(container);
  if (word == nullptr) return Borrow(nullptr, false);
  // Negative means a writer holds the container; any count of readers may be joined.
  if (*word < 0) return borrow_refused_error();
  ++*word;
  return Borrow(word, false);
}

Result<Borrow, PyError> borrow_exclusive(const PyValue& container) {
  int64_t* word = borrow_word(container);
  if (word == nullptr) return Borrow(nullptr, true);
  // A writer needs the word at exactly 0, so a caller that still holds its own shared borrow of
  // this container is refused too.
  if (*word != 0) return borrow_refused_error();
  *word = -1;
  return Borrow(word, true);
}

PyValue py_new_str(std::string_view utf8) {
  return PyValue::shared(PyValueKind::Str, new StrObject(std::string(utf8)));
}

PyValue py_new_list(std::vector<PyValue> items) {
  return PyValue::shared(PyValueKind::List, new ListObject(std::move(items)));
}

PyValue py_new_tuple(std::vector<PyValue> items) {
  return PyValue::shared(PyValueKind::Tuple, new TupleObject(std::move(items)));
}

// Pairs are passed on in the order given with no search for equal keys here; the caller sees to
// that.
PyValue py_new_dict(std::vector<std::pair<PyValue, PyValue>> pairs) {
  return PyValue::shared(PyValueKind::Dict, new DictObject(std::move(pairs)));
}

// Equal items are not looked for here, so the caller must have removed them.
PyValue py_new_set(std::vector<PyValue> distinct_items) {
  return PyValue::shared(PyValueKind::Set, new SetObject(std::move(distinct_items)));
}

PyValue py_new_float_list(std::span<const double> values) {
  std::vector<PyValue> items;
  items.reserve(values.size());
  for (double x : values) items.push_back(PyValue::floating(x));
  return py_new_list(std::move(items));
}

PyValue py_new_fraction(Rational value) {
  return PyValue::shared(PyValueKind::Fraction, new FractionObject(std::move(value)));
}

PyValue py_new_function(PyFunction* fn) { return PyValue::shared(PyValueKind::Function, fn); }

// True and False count as 1 and 0, as in Python. A float is a type error even when whole, while a
// big integer is reported as unsupported, since it is an integer but does not fit.
Result<int64_t, PyError> py_as_int(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::Bool: return int64_t{v.as_bool() ? 1 : 0};
    case PyValueKind::Int: return v.as_int();
    case PyValueKind::BigInt: return PyError::unsupported("an integer beyond 64 bits");
    default: return PyError::type("an integer is required");
  }
}

bool py_truthy(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::None: return false;
    case PyValueKind::Bool: return v.as_bool();
    case PyValueKind::Int: return v.as_int() != 0;
    // Answers without looking at the number, which relies on zero being held as an Int.
    case PyValueKind::BigInt: return true;
    // NaN differs from 0.0 and so is true, while -0.0 is false.
    case PyValueKind::Float: return v.as_float() != 0.0;
    case PyValueKind::Complex: return v.real() != 0.0 || v.imag() != 0.0;  // NaN != 0.0
    case PyValueKind::Fraction: return v.payload<FractionObject>().value.sign() != 0;
    case PyValueKind::Str: return !v.payload<StrObject>().text.empty();
    // Reading a length cannot disturb a writer, so no borrow is taken.
    case PyValueKind::List: return !v.payload<ListObject>().items.empty();
    case PyValueKind::Tuple: return !v.payload<TupleObject>().items.empty();
    case PyValueKind::Dict: return !v.payload<DictObject>().pairs.empty();
    case PyValueKind::Set: return !v.payload<SetObject>().items.empty();
    case PyValueKind::Function:
    case PyValueKind::Pattern:
    case PyValueKind::Match: return true;
    case PyValueKind::Expr: return expr_truthy(v);
    case PyValueKind::Poly: return poly_truthy(v);
    case PyValueKind::Mpf: return mpf_truthy(v);
  }
  return false;
}

// Gives the kind and the escaped message: a Value error with the message a"b becomes
// Value("a\"b").
std::string fmt_py_error_debug(const PyError& e) {
  // Indexed by the kind's number, so the order must follow PyErrorKind.
  static constexpr const char* KIND_NAMES[] = {"Value", "ZeroDivision", "Overflow", "Type",
                                                "Key", "Index", "Unsupported", "Other"};
  std::string out = KIND_NAMES[static_cast<int>(e.kind)];
  // These three kinds are written as the bare name, without their message.
  if (e.kind == PyErrorKind::ZeroDivision || e.kind == PyErrorKind::Overflow ||
      e.kind == PyErrorKind::Index)
    return out;
  out += "(\"";
  // Goes by code point, not byte, because the tests for printable and combining characters need
  // whole characters.
  for (char32_t c : utf8_decode(e.message)) {
    switch (c) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || !is_printable(c) || is_combining_mark(c)) {
      // Enough for eight hex digits with the five characters around them and the terminator.
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
      out += hex;
    } else {
      utf8_append(out, c);
    }
  }
  out += "\")";
  return out;
}

}  // namespace qv
