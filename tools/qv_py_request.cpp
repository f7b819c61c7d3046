// The requests of qv-py: one JSON value naming a call, answered with the
// repr of the result or the error.
//
//   qv-py '["op", "%", 7, -2]'
//   qv-py '["builtin", "sorted", [[3, 1, 2]], {"reverse": true}]'
//   qv-py '["method", "append", [1], [2]]'          (prints "None ; [1, 2]")
//   qv-py '["format", 1.5, "-.2f"]'
//   qv-py '["re", "split", ["[\\s,;]+", "a, b;c"]]'
//   qv-py '["sympy", "diff", [{"$expr": "x"}, "x"]]'
//   qv-py '["sympy", "S", ["2x^2 + sin^2(x)"]]'
//   qv-py '["math", "gamma", [5]]'
//   qv-py '["fn", "hypot", [3, 4]]'                   (also atan2, copysign, normal_inv_cdf, mpf)
//   qv-py '["cmath", "sqrt", [-4]]'
//   qv-py '["mpmath", "quad", [{"$lambda": ["x**2", ["x"]]}, [0, 1]]]'
//   qv-py '["mpmath", "gammainc", [2.5, 0, 1.5], {"regularized": true}]'
//   qv-py '["workprec", 103, ["op", "/", {"$mpf": "1", "prec": 103}, 3]]'

#include "qv_py_request.hpp"

#include <cctype>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/bigint.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/numeric/cmath_module.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/numdiff_expr.hpp"
#include "qv/symbolic/sym_reader.hpp"
#include "qv/symbolic/sym_runtime.hpp"

namespace {

using namespace qv;

// A request that does not say what to do; carried to main as an exception.
struct Malformed {
  // Ends up as the text of the answer, which main prints after "malformed request: " on stderr.
  std::string message;
};

// A thrown request error skips every QV_TRY on the way out, while a PyError travels as a return
// value and is printed as a normal answer. Being noreturn lets functions with a result end on this
// call without a return statement.
[[noreturn]] void malformed(std::string message) { throw Malformed{std::move(message)}; }

// Declared ahead because reading and running recurse into each other: a $call value runs a call,
// and that call reads its own arguments as values.
PyResult run_call(const Json& call);
PyResult run_module(const std::vector<Json>& call);
PyResult run_workprec(const std::vector<Json>& call);
PyResult run_mpmath(const std::vector<Json>& call);

// Goes through BigInt, so an integer of any length keeps all its digits. Plain JSON integers and
// $int texts both come here.
PyValue integer_from_text(const std::string& text) {
  auto n = BigInt::from_decimal(text);
  if (!n) malformed("not a decimal integer: " + text);
  return py_from_bigint(std::move(*n));
}

// The three names cover values that JSON numbers cannot spell; they arrive through $float, as in
// {"$float": "nan"}.
double float_from_text(const std::string& text) {
  if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  auto x = parse_double(text);
  if (!x) malformed("not a float: " + text);
  return *x;
}

// The reference points into `j`, so `j` must outlive it. `what` opens the error message.
const std::vector<Json>& array_of(const Json& j, const char* what) {
  if (!j.is_array()) malformed(std::string(what) + " must be an array");
  return j.items();
}

PyResult to_value(const Json& j);

// Items of a JSON array as values; a failing $call ends the request.
Result<std::vector<PyValue>, PyError> to_values(const std::vector<Json>& items) {
  std::vector<PyValue> out;
  out.reserve(items.size());
  // Items are read left to right and the first PyError returns at once, so later items are not
  // read: neither their calls run nor their malformed parts get reported.
  for (const Json& item : items) {
    QV_TRY(v, to_value(item));
    out.push_back(std::move(v));
  }
  return out;
}

// The two values of a tag that takes a pair, such as [N, D].
Result<std::pair<PyValue, PyValue>, PyError> pair_of(const Json& body, const char* tag, const char* usage) {
  const auto& parts = array_of(body, tag);
  // The count is checked before either part is read, so a pair of the wrong size is refused
  // without running a $call inside it.
  if (parts.size() != 2) malformed(std::string(tag) + " takes " + usage);
  QV_TRY(first, to_value(parts[0]));
  QV_TRY(second, to_value(parts[1]));
  return std::pair{std::move(first), std::move(second)};
}

// Reads the body of a one-member object whose key starts with "$". Wrong shapes end in
// malformed(), while errors from running or parsing the body come back as a PyError.
PyResult tagged_value(const std::string& tag, const Json& body) {
  if (tag == "$int") {
    if (!body.is_string()) malformed("$int takes a text");
    return integer_from_text(body.as_string());
  }
  if (tag == "$float") {
    if (!body.is_string()) malformed("$float takes a text");
    return PyValue::floating(float_from_text(body.as_string()));
  }
  if (tag == "$fraction") {
    QV_TRY(nd, pair_of(body, "$fraction", "[N, D]"));
    auto num = py_to_rational(nd.first);
    auto den = py_to_rational(nd.second);
    // The order matters: both optionals are tested before they are dereferenced, and a zero
    // denominator is refused before Rational is built from it.
    if (!num || !den || !num->is_integer() || !den->is_integer() || den->sign() == 0)
      malformed("$fraction takes two integers, the second not zero");
    // Both values are known to be whole here, so their numerators carry the full values: [3, 6] is
    // passed on as Rational(3, 6).
    return py_new_fraction(Rational(num->numerator(), den->numerator()));
  }
  if (tag == "$complex") {
    QV_TRY(parts, pair_of(body, "$complex", "[RE, IM]"));
    auto x = py_to_float(parts.first);
    auto y = py_to_float(parts.second);
    // A part that is no number makes the request malformed; the PyError from py_to_float is
    // dropped rather than printed.
    if (!x.ok() || !y.ok()) malformed("$complex takes two numbers");
    return PyValue::complex(*x, *y);
  }
  if (tag == "$tuple") {
    QV_TRY(items, to_values(array_of(body, "$tuple")));
    return py_new_tuple(std::move(items));
  }
  if (tag == "$set") {
    QV_TRY(items, to_values(array_of(body, "$set")));
    // Uses the same py_set as the "set" builtin, so both treat their items alike.
    return py_set(py_new_list(std::move(items)));
  }
  // The nested call runs while the value is being read, before the call that contains it.
  if (tag == "$call") return run_call(body);
  if (tag == "$lambda") {
    // [TEXT, [PARAMS...]]: the expression of {"$expr": TEXT} as a function.
    const auto& parts = array_of(body, "$lambda");
    if (parts.size() != 2 || !parts[0].is_string()) malformed("$lambda takes [TEXT, [PARAMS...]]");
    // Reuses the $expr branch, so a refused text gives the same Value error here as there.
    QV_TRY(e, tagged_value("$expr", parts[0]));
    std::vector<std::string> names;
    for (const Json& name : array_of(parts[1], "the parameters")) {
      if (!name.is_string()) malformed("parameter names are texts");
      names.push_back(name.as_string());
    }
    return expr_to_function(expr_of(e), names);
  }
  if (tag == "$expr") {
    // Any expression text; a text the reader refuses is a Value error, as for sympy.S.
    if (!body.is_string()) malformed("$expr takes a text");
    auto read = parse_expr_text(body.as_string());
    if (!read.ok()) return PyError::value(std::move(read).error());
    return py_from_expr(std::move(read).value());
  }
  // A single "$" key is taken as a tag and not as a dict: {"$a": 1} ends here, while {"$a": 1,
  // "b": 2} has two members and becomes a dict. {"$mpf": "1"} without prec also ends here.
  malformed("unknown tag " + tag);
}

// {"$mpf": TEXT, "prec": BITS}: the text read at that precision, a Float
// at 53 bits or fewer.
PyResult mpf_value(const std::vector<std::pair<std::string, Json>>& members) {
  // The check goes by position: $mpf must be the first member and prec the second. The size test
  // comes first so that both indexes exist.
  if (members.size() != 2 || !members[0].second.is_string() || members[1].first != "prec" ||
      !members[1].second.is_number() || !members[1].second.is_integer_text())
    malformed("$mpf takes {\"$mpf\": TEXT, \"prec\": BITS}");
  const auto bits = BigInt::from_decimal(members[1].second.number_text());
  // fits_i64 must be tested before to_i64, and the sign before the cast to unsigned below. The
  // upper limit, 1 << 24, is the 16777216 of the message.
  if (!bits || bits->sign() <= 0 || !bits->fits_i64() || bits->to_i64() > int64_t{1} << 24)
    malformed("prec is a whole number of bits from 1 to 16777216");
  const auto prec = static_cast<uint64_t>(bits->to_i64());
  Mpf m = mpf_parse(members[0].second.as_string(), prec);
  // The text has already been read at `prec` bits by now, so at 20 bits the Float is made from the
  // 20-bit value and not from the full text.
  if (prec <= DEFAULT_WORKING_PRECISION) return PyValue::floating(mpf_to_f64(m));
  return py_new_mpf(std::move(m));
}

// Turns JSON into a runtime value, depth first: arrays become lists, and objects become dicts
// unless they are tagged.
PyResult to_value(const Json& j) {
  switch (j.type()) {
    case Json::Type::Null: return PyValue::none();
    case Json::Type::Bool: return PyValue::boolean(j.as_bool());
    case Json::Type::Number:
      // The written form picks the type. Integer text must not pass through a double, which would
      // lose digits above 53 bits.
      if (j.is_integer_text()) return integer_from_text(j.number_text());
      return PyValue::floating(float_from_text(j.number_text()));
    case Json::Type::String: return py_new_str(j.as_string());
    case Json::Type::Array: {
      QV_TRY(items, to_values(j.items()));
      return py_new_list(std::move(items));
    }
    case Json::Type::Object: {
      const auto& members = j.members();
      // This test must come before the dict code below, or tagged objects would be read as plain
      // dicts.
      if (members.size() == 1 && members[0].first.starts_with("$"))
        return tagged_value(members[0].first, members[0].second);
      if (!members.empty() && members[0].first == "$mpf") return mpf_value(members);
      std::vector<std::pair<PyValue, PyValue>> pairs;
      for (const auto& [key, value] : members) {
        QV_TRY(v, to_value(value));
        pairs.emplace_back(py_new_str(key), std::move(v));
      }
      return py_new_dict(std::move(pairs));
    }
  }
  // Every listed type returns inside the switch, so this line is reached only for a type value
  // outside it.
  malformed("unreadable value");
}

// Wraps a plain bool result as a value while passing an error through, so that run_builtin can
// return it.
PyResult flag(Result<bool, PyError> r) {
  if (!r.ok()) return std::move(r).error();
  return PyValue::boolean(*r);
}

PyResult run_op(const std::vector<Json>& call) {
  if (call.size() < 3 || !call[1].is_string()) malformed("an op call is [\"op\", OP, A, B]");
  const std::string& op = call[1].as_string();
  // The one-operand operators are split off first because they are three items long. A "-" with
  // one operand is therefore refused; negation is written "neg".
  if (op == "neg" || op == "abs") {
    if (call.size() != 3) malformed(op + " takes one operand");
    QV_TRY(a, to_value(call[2]));
    return op == "neg" ? py_neg(a) : py_abs(a);
  }
  if (call.size() != 4) malformed(op + " takes two operands");
  QV_TRY(a, to_value(call[2]));
  QV_TRY(b, to_value(call[3]));
  if (op == "+") return py_add(a, b);
  if (op == "-") return py_sub(a, b);
  if (op == "*") return py_mul(a, b);
  if (op == "/") return py_truediv(a, b);
  if (op == "%") return py_mod(a, b);
  if (op == "**") return py_pow(a, b);
  // py_eq gives a bare bool, unlike the other operators here, which already return a PyResult.
  if (op == "==") return PyValue::boolean(py_eq(a, b));
  if (op == "<") return py_lt(a, b);
  if (op == "<=") return py_le(a, b);
  // An unknown operator is noticed only after both operands are read, so a failing $call among
  // them prints its own error instead.
  malformed("unknown operator " + op);
}

// None means an absent bound. Anything py_as_int refuses makes the request malformed instead of
// giving a Type error.
std::optional<int64_t> slice_bound(const PyValue& v) {
  if (v.is(PyValueKind::None)) return std::nullopt;
  auto n = py_as_int(v);
  if (!n.ok()) malformed("slice bounds are integers or null");
  return *n;
}

PyResult run_builtin(const std::vector<Json>& call) {
  if (call.size() < 3 || call.size() > 4 || !call[1].is_string())
    malformed("a builtin call is [\"builtin\", NAME, [ARGS...], {KEYWORDS}]");
  const std::string& name = call[1].as_string();
  // Positional arguments are read before the keywords, and both before the name is looked up, so
  // an error in an argument hides an unknown name.
  QV_TRY(args, to_values(array_of(call[2], "the arguments")));
  std::vector<std::pair<std::string, PyValue>> keywords;
  if (call.size() == 4) {
    if (!call[3].is_object()) malformed("the keywords must be an object");
    for (const auto& [key, value] : call[3].members()) {
      QV_TRY(v, to_value(value));
      keywords.emplace_back(key, std::move(v));
    }
  }
  auto arity = [&](std::size_t low, std::size_t high) {
    if (args.size() < low || args.size() > high)
      malformed("wrong number of arguments for " + name);
  };
  auto no_keywords = [&] {
    if (!keywords.empty()) malformed(name + " takes no keywords");
  };
  // Returns the value of the one keyword a builtin accepts, or nothing if it was not given. Any
  // other keyword is refused, so this suits builtins with a single keyword.
  auto keyword = [&](const char* key) -> std::optional<PyValue> {
    std::optional<PyValue> found;
    for (auto& [k, v] : keywords) {
      if (k == key) found = v;
      else malformed(name + " takes no keyword " + k);
    }
    return found;
  };

  if (name == "dict") {
    arity(0, 1);
    std::vector<std::pair<PyValue, PyValue>> pairs;
    // Keywords become pairs with str keys. Their values are moved out, so `keywords` must not be
    // read after this loop.
    for (auto& [k, v] : keywords) pairs.emplace_back(py_new_str(k), std::move(v));
    return py_dict_from(args.empty() ? py_new_tuple({}) : args[0], std::move(pairs));
  }
  if (name == "sorted") {
    arity(1, 1);
    auto reverse = keyword("reverse");
    if (reverse && !reverse->is(PyValueKind::Bool)) malformed("reverse takes true or false");
    // The kind was checked on the line before, so as_bool sees a Bool; without the keyword the
    // order is not reversed.
    return py_sorted(args[0], reverse && reverse->as_bool());
  }
  if (name == "sum") {
    arity(1, 2);
    std::optional<PyValue> start = keyword("start");
    if (args.size() == 2) start = args[1];
    return py_sum(args[0], std::move(start));
  }
  // Everything below refuses keywords. A builtin that accepts them has to be handled above this
  // line.
  no_keywords();
  if (name == "zip") return py_zip(args);
  if (name == "min" || name == "max") {
    if (args.empty()) malformed(name + " takes at least one argument");
    return py_min_max(args, name == "max");
  }
  if (name == "set") {
    arity(0, 1);
    return py_set(args.empty() ? py_new_tuple({}) : args[0]);
  }
  if (name == "slice") {
    arity(1, 4);
    // Fills up the missing bounds, relying on a default-built PyValue being None, which
    // slice_bound turns into an absent bound. With [x, 1] the bounds are 1, absent, absent.
    args.resize(4);
    return py_slice(args[0], slice_bound(args[1]), slice_bound(args[2]), slice_bound(args[3]));
  }
  if (name == "getitem" || name == "contains" || name == "iadd") {
    arity(2, 2);
    if (name == "getitem") return py_getitem(args[0], args[1]);
    if (name == "contains") return flag(py_contains(args[0], args[1]));
    return py_iadd(args[0], args[1]);
  }
  if (name == "setitem") {
    // Prints the container after the assignment.
    arity(3, 3);
    // py_setitem gives back a value only on failure; an empty result means the assignment was
    // done.
    if (auto e = py_setitem(args[0], args[1], args[2])) return std::move(*e);
    return args[0];
  }
  // Runs before the names are compared, so an unknown builtin with two arguments is reported for
  // its argument count, not its name.
  arity(1, 1);
  if (name == "len") return py_len(args[0]);
  if (name == "int") return py_int(args[0]);
  if (name == "float") return py_float(args[0]);
  if (name == "enumerate") return py_enumerate(args[0]);
  if (name == "reversed") return py_reversed(args[0]);
  malformed("unknown builtin " + name);
}

// Decides by name and kind alone, without comparing the receiver before and after. A changing
// method missing from the list still runs, but its receiver is not printed.
bool changes_receiver(const PyValue& receiver, std::string_view name) {
  static constexpr std::string_view CHANGERS[] = {
      "append", "extend", "insert", "remove", "pop", "popleft", "clear", "reverse", "add", "discard",
      "update", "intersection_update", "difference_update"};
  // The kind test keeps a method of the same name on another type from being taken for a change.
  const bool container = receiver.is(PyValueKind::List) || receiver.is(PyValueKind::Dict) ||
                         receiver.is(PyValueKind::Set);
  for (std::string_view changer : CHANGERS)
    if (container && changer == name) return true;
  return false;
}

// ["method", NAME, RECEIVER, [ARGS...]]; `changed` receives the receiver
// when the method changes it.
PyResult run_method(const std::vector<Json>& call, std::optional<PyValue>* changed) {
  if (call.size() != 4 || !call[1].is_string())
    malformed("a method call is [\"method\", NAME, RECEIVER, [ARGS...]]");
  const std::string& name = call[1].as_string();
  QV_TRY(receiver, to_value(call[2]));
  QV_TRY(args, to_values(array_of(call[3], "the arguments")));
  PyResult result = py_call_method(receiver, name, args);
  // The receiver is copied out after the call so that it shows the change. A failed call leaves
  // `changed` empty, and a null `changed` means the caller does not want the receiver.
  if (changed && result.ok() && changes_receiver(receiver, name)) *changed = receiver;
  return result;
}

PyResult run_format(const std::vector<Json>& call) {
  if (call.size() != 3 || !call[2].is_string()) malformed("a format call is [\"format\", VALUE, SPEC]");
  QV_TRY(value, to_value(call[1]));
  QV_TRY(text, py_format(value, call[2].as_string()));
  // The text is wrapped as a str value, so a top-level format call prints the repr of the text.
  return py_new_str(text);
}

// ["re", "compile", [PATTERN, FLAGS?]] or ["re", METHOD, [PATTERN, ARGS...]]:
// the pattern is compiled with flags 0, then its method runs.
PyResult run_re(const std::vector<Json>& call) {
  if (call.size() != 3 || !call[1].is_string()) malformed("a re call is [\"re\", FUNCTION, [PATTERN, ARGS...]]");
  const std::string& function = call[1].as_string();
  const auto& parts = array_of(call[2], "the arguments");
  // The pattern is taken straight from the JSON string and not through to_value, so a $call cannot
  // supply it.
  if (parts.empty() || !parts[0].is_string()) malformed("the first argument is the pattern text");
  QV_TRY(args, to_values(std::vector<Json>(parts.begin() + 1, parts.end())));
  uint64_t flags = 0;
  if (function == "compile" && !args.empty()) {
    QV_TRY(f, py_as_int(args[0]));
    // The sign is checked before the cast, since -1 would otherwise turn into the largest
    // uint64_t.
    if (f < 0) malformed("flags must not be negative");
    flags = static_cast<uint64_t>(f);
  }
  Result<PatternRef, PyError> pattern = re_compile(parts[0].as_string(), flags);
  if (!pattern.ok()) return std::move(pattern).error();
  if (function == "compile") return py_from_pattern(*pattern);
  // fullmatch is run here rather than by re_pattern_method: it needs a str subject, and takes an
  // optional start position that is 0 when left out.
  if (function == "fullmatch") {
    if (args.empty()) return PyError::type("fullmatch()");
    if (!args[0].is(PyValueKind::Str)) return PyError::type("a str is required");
    int64_t pos = 0;
    if (args.size() >= 2) {
      QV_TRY(p, py_as_int(args[1]));
      pos = p;
    }
    return re_match(**pattern, "fullmatch", args[0], pos);
  }
  return re_pattern_method(**pattern, function, args);
}

// Picks the runner by the first item. Top-level requests other than "method", $call values and the
// inner call of workprec all come through here.
PyResult run_call(const Json& call) {
  const auto& parts = array_of(call, "a call");
  if (parts.empty() || !parts[0].is_string()) malformed("a call starts with \"op\" or \"builtin\"");
  const std::string& family = parts[0].as_string();
  if (family == "op") return run_op(parts);
  if (family == "builtin") return run_builtin(parts);
  // With no place for the receiver, a method inside $call or workprec yields just its return
  // value: appending to a list there gives what append returns, not the list.
  if (family == "method") return run_method(parts, nullptr);
  if (family == "format") return run_format(parts);
  if (family == "re") return run_re(parts);
  if (family == "math" || family == "cmath" || family == "fn") return run_module(parts);
  if (family == "workprec") return run_workprec(parts);
  if (family == "mpmath") return run_mpmath(parts);
  if (family == "sympy") {
    if (parts.size() != 3 || !parts[1].is_string()) malformed("a sympy call is [\"sympy\", NAME, [ARGS...]]");
    QV_TRY(args, to_values(array_of(parts[2], "the arguments")));
    return sym_call(parts[1].as_string(), args);
  }
  malformed("unknown call " + family);
}

// ["math", NAME, [ARG]], ["cmath", NAME, [ARG]] and ["fn", NAME, [ARGS...]].
PyResult run_module(const std::vector<Json>& call) {
  // Read before the size check because run_call has already proved that the first item exists and
  // is a string.
  const std::string& family = call[0].as_string();
  if (call.size() != 3 || !call[1].is_string())
    malformed("a " + family + " call is [\"" + family + "\", NAME, [ARGS...]]");
  const std::string& name = call[1].as_string();
  QV_TRY(args, to_values(array_of(call[2], "the arguments")));
  if (family == "math") return math_call(name, args);
  if (family == "cmath") return cmath_call(name, args);
  if (name == "mpf") {
    if (args.size() != 1) malformed("mpf takes one argument");
    return mpf_new(args[0]);
  }
  // mpf is handled above because it takes one argument and would fail this test; normal_inv_cdf is
  // let through with one.
  if (args.size() != 2 && !(name == "normal_inv_cdf" && args.size() == 1))
    malformed("wrong number of arguments for " + name);
  if (name == "hypot") return math_hypot(args[0], args[1]);
  if (name == "atan2") return py_atan2(args[0], args[1]);
  if (name == "copysign") return py_copysign(args[0], args[1]);
  if (name == "normal_inv_cdf") return normal_inv_cdf(args[0]);
  malformed("unknown function " + name);
}

// ["mpmath", NAME, [ARGS...], {KEYWORDS}].
PyResult run_mpmath(const std::vector<Json>& call) {
  if (call.size() < 3 || call.size() > 4 || !call[1].is_string())
    malformed("an mpmath call is [\"mpmath\", NAME, [ARGS...], {KEYWORDS}]");
  QV_TRY(args, to_values(array_of(call[2], "the arguments")));
  std::vector<std::pair<std::string, PyValue>> keywords;
  if (call.size() == 4) {
    if (!call[3].is_object()) malformed("the keywords must be an object");
    for (const auto& [key, value] : call[3].members()) {
      QV_TRY(v, to_value(value));
      keywords.emplace_back(key, std::move(v));
    }
  }
  // Neither the name nor the keyword names are checked here; they are handed on in the order
  // given.
  return mpmath_call(call[1].as_string(), args, keywords);
}

// ["workprec", BITS, CALL]: the call inside a working-precision scope.
PyResult run_workprec(const std::vector<Json>& call) {
  if (call.size() != 3) malformed("a workprec call is [\"workprec\", BITS, CALL]");
  QV_TRY(bits, to_value(call[1]));
  // BITS is read under the outer precision, then the scope is entered. The old setting is kept for
  // the guard below, which must be a named local so that it lasts until the function returns or
  // malformed() throws.
  QV_TRY(previous, mp_context_enter("workprec", bits));
  MpPrecisionRestore restore(previous);
  // The operands of the inner call are read here, so any $call in them runs at the new precision
  // too. The repr is made later, in qv_py_answer, once the guard is gone.
  return run_call(call[2]);
}

std::string error_line(const PyError& e) {
  // Indexed by the numeric value of e.kind, so the order must match the enumerators. A new kind
  // needs an entry here, or the lookup reads past the end.
  static const char* const KINDS[] = {"Value", "ZeroDivision", "Overflow", "Type",
                                      "Key",   "Index",        "Unsupported", "Other"};
  std::string line = std::string("Error(") + KINDS[static_cast<int>(e.kind)] + ")";
  // Without a message the line stops after the kind; with one it reads like "Error(Type):
  // fullmatch()".
  if (!e.message.empty()) line += ": " + e.message;
  return line;
}

}  // namespace

// A PyError counts as an answer with malformed false, so main prints it on stdout and exits 0.
// Only a thrown Malformed sets the flag that leads to exit 2.
QvPyAnswer qv_py_answer(const Json& request) {
  try {
    std::optional<PyValue> changed;
    // A top-level method call is picked out here because run_call would drop the changed receiver.
    // The tests run from array to non-empty to string, so each access is valid when reached.
    const bool is_method = request.is_array() && !request.items().empty() && request.items()[0].is_string() &&
                           request.items()[0].as_string() == "method";
    const PyResult result = is_method ? run_method(request.items(), &changed) : run_call(request);
    QvPyAnswer answer{false, result.ok() ? py_repr(*result) : error_line(result.error())};
    // Set only after a successful changing method, so the receiver follows a result and not an
    // error line.
    if (changed) answer.text += " ; " + py_repr(*changed);
    return answer;
  } catch (const Malformed& m) {
    return {true, m.message};
  }
}
