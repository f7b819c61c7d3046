// The runtime behind qv-py: requests naming a call family, a function and
// its values, mutated as JSON trees. Names come from the families the
// runtime answers, values from every kind the requests can spell.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/bigint.hpp"
#include "qv/base/json.hpp"
#include "qv_py_request.hpp"
#include "structured.hpp"

namespace {

using fuzz::Rng;
using qv::Json;

// Feeds qv_py_answer JSON requests shaped as call trees. The custom mutator parses the input and
// changes one node of its tree, or replaces the whole request by a fresh random_call; input that
// does not parse is replaced or left to libFuzzer's byte mutation. random_call and random_value
// build trees by calling each other, and the depth they pass along ends the nesting of values. The
// test entry parses the bytes again, drops requests that states_large_count picks out, and
// discards the answer of the rest, so a finding shows as a crash or a timeout.
const std::vector<std::string> FAMILIES = {"op", "builtin", "method", "format", "re", "math", "cmath",
                                           "fn", "mpmath", "sympy", "workprec"};

// One pool serves every family: random_call draws the name without looking at the family, so
// "math" may well be paired with "append". The groups are only for the reader.
const std::vector<std::string> NAMES = {
    // op
    "+", "-", "*", "/", "%", "**", "==", "<", "<=", "neg", "abs",
    // builtin
    "dict", "sorted", "sum", "zip", "min", "max", "set", "slice", "getitem", "contains", "iadd", "setitem", "len",
    "int", "float", "enumerate", "reversed",
    // method
    "add", "append", "as_expr", "clear", "copy", "count", "degree", "diff", "difference", "difference_update",
    "discard", "eval", "evalf", "expand", "extend", "get", "has", "index", "insert", "intersection",
    "intersection_update", "isdisjoint", "issubset", "issuperset", "items", "keys", "monic", "pop", "popleft",
    "remove", "reverse", "subs", "symmetric_difference", "union", "update", "values", "center", "find", "isalpha",
    "isascii", "isdigit", "islower", "isspace", "isupper", "join", "ljust", "lower", "lstrip", "replace", "rjust",
    "rstrip", "split", "strip", "title", "upper", "zfill",
    // re
    "compile", "fullmatch", "match", "search", "sub", "findall", "group", "groups", "span", "start", "end",
    // math, cmath, fn
    "sqrt", "exp", "log", "log10", "log2", "log1p", "expm1", "sin", "cos", "tan", "asin", "acos", "atan", "sinh",
    "cosh", "tanh", "asinh", "acosh", "atanh", "gamma", "lgamma", "erf", "erfc", "floor", "ceil", "trunc", "fabs",
    "factorial", "isqrt", "comb", "perm", "gcd", "lcm", "hypot", "atan2", "pow", "fmod", "copysign", "degrees",
    "radians", "isfinite", "isnan", "isinf", "fsum", "prod", "phase", "polar", "rect", "normal_inv_cdf", "mpf",
    // mpmath
    "besselj", "beta", "chebyt", "findroot", "gammainc", "legendre", "linspace", "polyval", "power", "quad",
    "taylor", "zeta",
    // sympy
    "N", "Poly", "S", "sign"};

// Used for plain values, dict keys, format specs and replacement strings alike, which is why
// patterns, numbers and specs share one pool.
const std::vector<std::string> TEXTS = {"", "a", "abc", "x", "A b C", " 1_000 ", "-1.5e3", "nan", "inf", "ß",
                                        "日本", "a,b;c", "{:>10}", ".2f", "-.3e", "#x", ",", "[\\s,;]+", "(a)(b)?",
                                        "\\1", "(?<=a)b", "x**2 + 1", "xyz"};

// Bodies for both $expr and $lambda. A lambda binds x and sometimes y, so the expression in z and
// t always leaves free names there.
const std::vector<std::string> EXPRESSIONS = {"x", "x**2 + 1", "sin(x)*exp(x)", "1/x", "sqrt(x**2 + y**2)",
                                              "2x^2 + sin^2(x)", "(x + y)**3", "log(x) - atan(y)", "pi*e",
                                              "(x+y+z+t)^4*(x+y+z+t+1)^4", "x/(x - x)", "tan(pi/2)", "0.1 + 1/3"};

// Kept as text because the last two do not fit a long long. The nonzero values past -1 are the
// edges of int64, then 2^64 and beyond; all of these lie above the REFUSED bound of
// states_large_count, so they pass it unless a padding name is present.
const std::vector<std::string> BIG_INTEGERS = {"0", "-1", "9223372036854775807", "-9223372036854775808",
                                               "18446744073709551616", "123456789012345678901234567890"};

const std::vector<double> FLOATS = {0.0, -0.0, 0.5, -2.5, 1e-320, 1e308, 3.141592653589793, 1e16, 0.1};

// Declared ahead because random_value and random_call call each other.
Json random_call(Rng& rng, int depth);

// {tag: body}, as the requests spell values other than JSON's own.
Json tagged(const std::string& tag, Json body) {
  Json value = Json::object();
  value.set(tag, std::move(body));
  return value;
}

// Beyond depth 2 only the first six cases can be drawn, and none of them recurses; this ends the
// nesting. A list at depth 2 can still be drawn, but its items at depth 3 are plain leaves.
Json random_value(Rng& rng, int depth) {
  const std::size_t choices = depth > 2 ? 6 : 16;
  switch (rng.below(choices)) {
    // The cast comes before the subtraction because below returns an unsigned number, which would
    // wrap under 10. The range is -10 to 10.
    case 0: return Json::integer(static_cast<long long>(rng.below(21)) - 10);
    case 1: return fuzz::number_value(rng.pick(FLOATS));
    case 2: return Json(rng.pick(TEXTS));
    case 3: return Json();
    case 4: return Json(rng.one_in(2));
    case 5: return tagged("$int", Json(rng.pick(BIG_INTEGERS)));
    case 6: return tagged("$float", Json(rng.pick(std::vector<std::string>{"nan", "inf", "-inf", "1e-310"})));
    case 7:
    case 8:
    // Three of the sixteen choices lead here, so containers come up three times as often as any
    // other kind.
    case 9: {
      static const std::vector<std::string> CONTAINERS = {"", "$tuple", "$set"};
      Json items = Json::array();
      const std::size_t n = rng.below(4);
      for (std::size_t i = 0; i < n; ++i) items.push_back(random_value(rng, depth + 1));
      const std::string& tag = rng.pick(CONTAINERS);
      return tag.empty() ? items : tagged(tag, std::move(items));
    }
    case 10: return tagged("$expr", Json(rng.pick(EXPRESSIONS)));
    case 11: {
      Json parts = Json::array();
      parts.push_back(Json(rng.pick(EXPRESSIONS)));
      Json names = Json::array();
      names.push_back(Json("x"));
      if (rng.one_in(2)) names.push_back(Json("y"));
      parts.push_back(std::move(names));
      return tagged("$lambda", std::move(parts));
    }
    case 12: {
      static const std::vector<std::string> TAGS = {"$fraction", "$complex"};
      Json parts = Json::array();
      // Adding 3 puts the parts past the depth limit from any starting depth, so they are leaves.
      // They may still be texts, null or booleans, not just numbers.
      parts.push_back(random_value(rng, depth + 3));
      parts.push_back(random_value(rng, depth + 3));
      return tagged(rng.pick(TAGS), std::move(parts));
    }
    case 13: {
      Json mpf = tagged("$mpf", Json(fuzz::number_text(rng.pick(FLOATS))));
      // The precision is a second member beside the tag, not part of its body.
      mpf.set("prec", Json::integer(static_cast<long long>(rng.pick(std::vector<std::size_t>{10, 53, 103, 300}))));
      return mpf;
    }
    case 14: {
      // No entry of TEXTS starts with a dollar sign, so this object cannot be mistaken for one of
      // the tagged forms.
      Json dict = Json::object();
      dict.set(rng.pick(TEXTS), random_value(rng, depth + 1));
      return dict;
    }
    default: return tagged("$call", random_call(rng, depth + 1));
  }
}

// Working precisions up to a little past where quad refuses even its first
// estimate (about 37,000 bits), where its budget ends the levels of an
// interval; more often the usual ones and the edges of the precision's
// weight.
constexpr long long MAX_DRAWN_PRECISION = 40000;

// Half the draws come from the listed edges, the rest evenly from 1 to MAX_DRAWN_PRECISION.
// states_large_count relies on the same bound, so a larger edge here would have its requests
// skipped.
long long random_precision(Rng& rng) {
  static const std::vector<long long> EDGES = {1,    2,     52,    53,    54,    103,  200, 2047, 2048,
                                               4096, 29400, 29500, 36900, 37000, MAX_DRAWN_PRECISION};
  if (rng.one_in(2)) return rng.pick(EDGES);
  return 1 + static_cast<long long>(rng.below(MAX_DRAWN_PRECISION));
}

// The family decides the shape: workprec takes bits and a nested call, format a value and a spec,
// op a name and two operands, method a name, a receiver and an argument list, and the others a
// name and an argument list.
Json random_call(Rng& rng, int depth) {
  Json call = Json::array();
  const std::string& family = rng.pick(FAMILIES);
  call.push_back(Json(family));
  if (family == "workprec") {
    call.push_back(Json::integer(random_precision(rng)));
    // This recursion does not look at depth; it ends because each further level needs another 1 in
    // 11 draw of workprec.
    call.push_back(random_call(rng, depth + 1));
    return call;
  }
  if (family == "format") {
    call.push_back(random_value(rng, depth + 1));
    call.push_back(Json(rng.pick(TEXTS)));
    return call;
  }
  call.push_back(Json(rng.pick(NAMES)));
  if (family == "op") {
    call.push_back(random_value(rng, depth + 1));
    call.push_back(random_value(rng, depth + 1));
    return call;
  }
  if (family == "method") call.push_back(random_value(rng, depth + 1));
  Json args = Json::array();
  const std::size_t n = rng.below(4);
  for (std::size_t i = 0; i < n; ++i) args.push_back(random_value(rng, depth + 1));
  call.push_back(std::move(args));
  return call;
}

// Changes one node in place. Object keys are not nodes, so a tag stays while its body changes, and
// a string node may be a family, a name or a value.
void mutate_node(Json& node, Rng& rng) {
  switch (node.type()) {
    case Json::Type::String:
      if (rng.one_in(3)) {
        node = Json(fuzz::mutate_bytes(node.as_string()));
      } else {
        node = Json(rng.one_in(2) ? rng.pick(NAMES) : rng.pick(TEXTS));
      }
      return;
    case Json::Type::Number:
      if (rng.one_in(2)) {
        // A product beyond the double range becomes infinite, as 1e308 times 10 does, and
        // number_value then gives a text instead of a number.
        node = fuzz::number_value(std::strtod(node.number_text().c_str(), nullptr) * fuzz::scale_factor(rng));
      } else {
        node = Json::integer(static_cast<long long>(rng.below(2001)) - 1000);
      }
      return;
    case Json::Type::Array:
      // An empty array has nothing to erase or copy, so it goes on to the append below.
      if (!node.items().empty() && rng.one_in(2)) {
        auto& items = node.items();
        const std::size_t i = rng.below(items.size());
        if (rng.one_in(2)) {
          // Erasing shifts the later items: ["op", "+", 1, 2] may become ["op", 1, 2], with an
          // operand where the name was.
          items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          items.push_back(items[i]);
        }
        return;
      }
      node.push_back(random_value(rng, 2));
      return;
    // Null, booleans and objects are replaced whole, so here a tagged value can lose its tag.
    default: node = random_value(rng, 1); return;
  }
}

// Work that grows with a count the request states (a repetition, a padding
// width, a number of points, a derivative or series order up to its bound)
// is by design, so such counts are left out up to where the runtime's caps
// refuse them at once; a timeout then means a fault. Orders make the work
// grow faster than the count, so for them the bar is lower. A padding width
// past memory ends the process by design: padding is left out for any
// large count. A working precision is a count too, but one up to the
// precisions drawn is kept: quad's budget is weighted by it.
bool names_any(const std::string& text, std::initializer_list<std::string_view> names) {
  // The quotes make only whole strings match, so "diff" is not found in "difference". The search
  // covers the entire request, at whatever depth the name stands.
  for (std::string_view name : names)
    if (text.find("\"" + std::string(name) + "\"") != std::string::npos) return true;
  return false;
}

// True when some integer falls in the band from large_count up to 2^40, about 1.1e12. So 50000 is
// skipped and 2^63 - 1 is let through; with "diff" or "taylor" the band starts at 100, and with a
// padding name it has no upper end.
bool states_large_count(const Json& request) {
  constexpr double REFUSED = 0x1p40;
  const std::string text = qv::json_write(request);
  const bool padding = names_any(text, {"center", "ljust", "rjust", "zfill"});
  const double large_count = names_any(text, {"diff", "taylor"}) ? 100 : 1e4;
  auto large = [&](const std::string& digits) {
    // The magnitude is compared, so -50000 counts as 50000. Rounding by strtod does not matter for
    // thresholds this coarse.
    const double n = std::fabs(std::strtod(digits.c_str(), nullptr));
    return n >= large_count && (padding || n < REFUSED);
  };
  // An explicit stack of pointers into the request, which must not change during the walk. The
  // order of visits has no effect on the result.
  std::vector<const Json*> pending = {&request};
  while (!pending.empty()) {
    const Json& v = *pending.back();
    pending.pop_back();
    if (v.is_number() && v.is_integer_text() && large(v.number_text())) return true;
    if (v.is_array()) {
      const auto& items = v.items();
      // Exempts only the bits of a three-item workprec call, up to MAX_DRAWN_PRECISION. In
      // ["workprec", 37000, call] the 37000 is passed over but the nested call is still searched;
      // 50000 there is treated like any other count.
      const bool drawn_precision = items.size() == 3 && items[0].is_string() && items[0].as_string() == "workprec" &&
                                   items[1].is_number() && items[1].is_integer_text() &&
                                   std::fabs(std::strtod(items[1].number_text().c_str(), nullptr)) <=
                                       static_cast<double>(MAX_DRAWN_PRECISION);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (!(drawn_precision && i == 1)) pending.push_back(&items[i]);
      }
    } else if (v.is_object()) {
      for (const auto& [key, value] : v.members()) {
        // The digits of $int are a string, which the number test above would miss.
        if (key == "$int" && value.is_string() && large(value.as_string())) return true;
        pending.push_back(&value);
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Done before any request runs, so that running out of memory inside GMP ends the process with
  // the runtime's message.
  qv::install_gmp_allocator();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  Rng rng(seed);
  auto request = qv::json_read(std::string_view(reinterpret_cast<const char*>(data), size));
  // Some well-formed requests take this branch too, so the JSON reader keeps getting malformed
  // bytes.
  if (!request.ok() || rng.one_in(20)) {
    if (rng.one_in(2)) return fuzz::write_back(random_call(rng, 0), data, size, max_size);
    return LLVMFuzzerMutate(data, size, max_size);
  }
  if (rng.one_in(10)) {
    *request = random_call(rng, 0);
  } else {
    // The root is always collected, so the draw below has at least one node. Mutating a node can
    // invalidate pointers to its descendants, so only one is changed per collection.
    std::vector<Json*> nodes;
    fuzz::collect_nodes(*request, nodes);
    mutate_node(*nodes[rng.below(nodes.size())], rng);
  }
  return fuzz::write_back(*request, data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto request = qv::json_read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!request.ok() || states_large_count(*request)) return 0;
  (void)qv_py_answer(*request);
  return 0;
}
