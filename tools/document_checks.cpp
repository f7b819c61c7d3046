/*
 * Checks formulas drawn as trees of tagged JSON arrays against the values of a solved record, and
 * reports what disagrees as a list of texts, empty when the check passes. For equations and
 * conditions a tree is split into relations, Evaluator supplies each symbol's value in the right
 * unit, and Converter works out each side as a double. The checks of names, powers and prose walk
 * the tree without values. Declarations tell all of them which names are aliases or auxiliaries,
 * and solve_form runs the solver to produce the values that the numeric checks take.
 */
#include "document_checks.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "capability_form.hpp"
#include "civil/dispatch_table.hpp"
#include "civil/model_instance.hpp"
#include "compute.hpp"
#include "document_notation.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/solve_json.hpp"
#include <functional>
#include <limits>

namespace docgen {

namespace {

using qv::Json;

// A node is an array whose first item is its tag, so this needs a non-empty array that starts with
// a string. Callers that may meet something else test for it first.
const std::string& tag_of(const Json& node) { return node.items()[0].as_string(); }
const Json& arg(const Json& node, std::size_t i) { return node.items()[i]; }

// Other "o" nodes, such as "+" or "·", are no relations and stay inside a side.
bool is_relation(const Json& item) {
  if (tag_of(item) != "o") return false;
  static const std::set<std::string> relations = {"=", "<", ">", "≤", "≥", "≠"};
  return relations.count(arg(item, 1).as_string()) > 0;
}

bool is_comma(const Json& item) { return tag_of(item) == "p" && arg(item, 1).as_string() == ","; }

const std::set<std::string>& function_names() {
  static const std::set<std::string> names = {"sqrt", "ln", "log", "log10", "exp", "sin", "cos", "tan",
                                              "asin", "acos", "atan", "sinh", "cosh", "tanh", "abs", "atan2"};
  return names;
}
// These words may follow a number without being names. Row evaluation scales by some of them and
// passes over the rest, so "30 degrees" stays 30.
const std::set<std::string>& unit_words() {
  static const std::set<std::string> words = {"degrees", "deg", "percent", "%", "year", "years", "ha", "km", "mm"};
  return words;
}

// The constants a tree may name besides its record's symbols.
const std::map<std::string, double>& constants() {
  static const std::map<std::string, double> table = {
      {"g", 9.81}, {"pi", std::numbers::pi}, {"e", std::numbers::e}, {"gam_w", 9810.0},
      {"inf", std::numeric_limits<double>::infinity()}};
  return table;
}

// One side of a relation as the expression reader's text, names as v0, v1 ...
class Converter {
 public:
  Converter(const std::set<std::string>& symbols, const Declarations& declared) {
    // The key is the written JSON of the symbol as it is drawn. emplace keeps the first entry for
    // a drawing, so the order of the loops below is the priority: aliases, record symbols,
    // auxiliaries, then constants.
    auto add = [&](const std::string& symbol) { reverse_.emplace(qv::json_write(display_leaf(symbol)), symbol); };
    // An alias wins over the symbol it draws like: the weir's texts name its
    // contractions n.
    for (const auto& [name, symbol] : declared.alias) add(name);
    for (const std::string& s : symbols) add(s);
    for (const std::string& s : declared.aux) add(s);
    for (const auto& [name, value] : constants()) add(name);
  }

  // The model symbol a leaf stands for, or none.
  std::optional<std::string> symbol_of(const Json& node) const {
    // The whole node is compared as text, so a name with a subscript is found as one symbol before
    // anyone looks at its parts. The tree must therefore write a name exactly as display_leaf
    // does.
    const auto found = reverse_.find(qv::json_write(node));
    if (found == reverse_.end()) return std::nullopt;
    return found->second;
  }

  using Lookup = std::function<std::optional<double>(const std::string&)>;

  // A row's value: its factors multiply, "+", "−", "·" and "/" act by their
  // usual precedence, a function name applies to the bracket after it.
  std::optional<double> row_value(const std::vector<Json>& items, const Lookup& lookup) {
    bool prose = false;
    // The row is read once from left to right. In a − b / c, the minus stores a and starts a new
    // product, b enters it as −b, c divides it, and the sum of a and −b / c is taken at the end.
    std::vector<double> terms;          // the terms of the sum so far
    double product = 0;                 // the product being formed
    bool have_product = false;
    double sign = 1;
    char pending = '*';
    std::string function;
    double function_power = 1;  // cos²(β)
    bool ok = true;
    // Takes the next factor into the product. The waiting function comes first and its power
    // second, so cos²(β) is the square of the cosine and not the cosine of β². The sign goes into
    // the first factor of a term and so counts once.
    auto operand = [&](double v) {
      if (!function.empty()) {
        v = apply(function, v);
        function.clear();
      }
      if (function_power != 1) {
        v = std::pow(v, function_power);
        function_power = 1;
      }
      if (!have_product) {
        product = sign * v;
        have_product = true;
      } else {
        product = pending == '/' ? product / v : product * v;
      }
      // Back to multiplication, since factors side by side multiply: 6 / 2 3 divides by 2, then
      // multiplies by 3, and gives 9.
      pending = '*';
    };
    for (const Json& item : items) {
      const std::string& tag = tag_of(item);
      if (tag == "s") continue;
      if (tag == "t") {
        prose = true;
        continue;
      }
      if (tag == "o") {
        const std::string& op = arg(item, 1).as_string();
        // A sign closes the product before it. A leading sign finds no product to store and just
        // sets the sign of the first term.
        if (op == "+" || op == "−" || op == "-") {
          if (have_product) terms.push_back(product);
          have_product = false;
          sign = op == "+" ? 1 : -1;
          pending = '*';
        } else if (op == "·" || op == "×") {
          pending = '*';
        } else if (op == "/") {
          pending = '/';
        } else {
          // Reading goes on after a fault so that one pass reports all the faults of the row; ok
          // then withholds the result.
          fault("operator \"" + op + "\" inside an expression");
          ok = false;
        }
        continue;
      }
      // Symbols are tested first: an upright name that belongs to the record is an operand, even
      // if it is spelled like a function or a unit.
      if (tag == "r" && !symbol_of(item)) {
        const std::string& word = arg(item, 1).as_string();
        // A unit word after a number gives it in SI units; a percentage is
        // a fraction.
        static const std::map<std::string, double> scale = {{"%", 0.01}, {"ha", 1e4}, {"km", 1e3}, {"mm", 1e-3}};
        // The factor applies to the product formed so far, so 25 % becomes 0.25 and 3 km becomes
        // 3000. Without a number before it, the word changes nothing.
        if (const auto k = scale.find(word); k != scale.end() && have_product) product = product * k->second;
        if (unit_words().count(word)) continue;
        if (!function_names().count(word)) {
          fault("\"" + word + "\" is neither a function nor a unit word");
          ok = false;
          continue;
        }
        function = word;
        continue;
      }
      // A power on the function's name is kept until the argument arrives. It may be any
      // expression that has a value, not just a literal number.
      if (tag == "^" && tag_of(arg(item, 1)) == "r" && function_names().count(arg(arg(item, 1), 1).as_string())) {
        function = arg(arg(item, 1), 1).as_string();
        const auto power = value(arg(item, 2), lookup);
        if (!power) ok = false;
        function_power = power.value_or(1);
        continue;
      }
      if (tag == "_" && tag_of(arg(item, 1)) == "r" && !symbol_of(item)) {
        // log₁₀: a function name with its base as a subscript.
        if (arg(arg(item, 1), 1).as_string() != "log" || qv::json_write(arg(item, 2)) != R"(["g",[["n","10"]]])") {
          fault("the function " + qv::json_write(item) + " is not known");
          ok = false;
        }
        function = "log10";
        continue;
      }
      // Whatever is left is an operand: a name, number, fraction, power, root or bracket.
      const auto v = value(item, lookup);
      if (!v) {
        ok = false;
        continue;
      }
      operand(*v);
    }
    // Tested before the empty case, so a row whose operand failed is not reported a second time as
    // empty.
    if (!ok) return std::nullopt;
    if (have_product) terms.push_back(product);
    if (terms.empty()) {
      // A side in words, 'total thickness', is not evaluated.
      if (prose) return std::nullopt;
      fault("an empty expression");
      return std::nullopt;
    }
    double sum = 0;
    for (double t : terms) sum += t;
    return sum;
  }

  std::optional<double> value(const Json& n, const Lookup& lookup) {
    const std::string& tag = tag_of(n);
    // The whole node is looked up before its tag is examined; otherwise a symbol drawn with a
    // power or a subscript would be taken apart and computed from its pieces.
    if (const auto symbol = symbol_of(n)) {
      const auto v = lookup(*symbol);
      // Evaluator::side recognises this fault by its opening words and reads the symbol from the
      // rest, so the wording must change in both places together.
      if (!v) fault("no value for " + *symbol);
      return v;
    }

    // A nested row is a full expression with its own sum and product, which gives the effect of
    // brackets.
    if (tag == "g") return row_value(arg(n, 1).items(), lookup);
    if (tag == "n") {
      const auto v = qv::parse_double(arg(n, 1).as_string());
      if (!v) fault("\"" + arg(n, 1).as_string() + "\" is not a number");
      return v;
    }
    if (tag == "i" || tag == "_") {
      const auto symbol = symbol_of(n);
      if (!symbol) {
        fault("the name " + qv::json_write(n) + " is no input, output, constant or declared name");
        return std::nullopt;
      }
      const auto v = lookup(*symbol);
      if (!v) fault("no value for " + *symbol);
      return v;
    }
    if (tag == "f") {
      // Both operands are evaluated before either is tested, so the faults of numerator and
      // denominator are reported together. A zero denominator is no fault here: it gives an
      // infinity or NaN, which Evaluator::side refuses if it reaches the side's value.
      const auto a = value(arg(n, 1), lookup);
      const auto b = value(arg(n, 2), lookup);
      if (!a || !b) return std::nullopt;
      return *a / *b;
    }
    if (tag == "^") {
      const auto a = value(arg(n, 1), lookup);
      const auto b = value(arg(n, 2), lookup);
      if (!a || !b) return std::nullopt;
      return std::pow(*a, *b);
    }
    if (tag == "q") {
      const auto a = value(arg(n, 1), lookup);
      if (!a) return std::nullopt;
      return std::sqrt(*a);
    }
    // Items 1 and 2 are the opening and closing marks and item 3 is the body. Bars take the
    // absolute value, so |−3| gives 3; other marks just group.
    if (tag == "d") {
      const auto a = value(arg(n, 3), lookup);
      if (!a) return std::nullopt;
      return arg(n, 1).as_string() == "|" ? std::fabs(*a) : *a;
    }
    fault("a \"" + tag + "\" node cannot be evaluated");
    return std::nullopt;
  }

  // Angles are in radians, which is why Evaluator converts declared degrees before an equation is
  // computed. "log" is the natural logarithm like "ln"; base ten has to be asked for as "log10".
  static double apply(const std::string& f, double x) {
    if (f == "sqrt") return std::sqrt(x);
    if (f == "ln" || f == "log") return std::log(x);
    if (f == "log10") return std::log10(x);
    if (f == "exp") return std::exp(x);
    if (f == "sin") return std::sin(x);
    if (f == "cos") return std::cos(x);
    if (f == "tan") return std::tan(x);
    if (f == "asin") return std::asin(x);
    if (f == "acos") return std::acos(x);
    if (f == "atan") return std::atan(x);
    if (f == "sinh") return std::sinh(x);
    if (f == "abs") return std::fabs(x);
    if (f == "cosh") return std::cosh(x);
    return std::tanh(x);
  }

  // Hands the faults over and leaves the list empty, so each side reports just its own.
  std::vector<std::string> take_faults() { return std::move(faults_); }

 private:
  void fault(std::string what) { faults_.push_back(std::move(what)); }

  // Written drawing of a name to the model symbol it stands for.
  std::map<std::string, std::string> reverse_;
  std::vector<std::string> faults_;
};

// Reads "[1, 2.5]" as 1 and 2.5, and a text without brackets in the same way, so "5" is a list of
// one. One blank or unreadable part empties the whole result, because dropping just that part
// would shift the later elements against those of other lists.
std::vector<double> list_numbers(const std::string& text) {
  std::vector<double> out;
  std::string inner = text;
  if (!inner.empty() && inner.front() == '[' && inner.back() == ']') inner = inner.substr(1, inner.size() - 2);
  std::stringstream in(inner);
  std::string part;
  while (std::getline(in, part, ',')) {
    const auto first = part.find_first_not_of(' ');
    const auto last = part.find_last_not_of(' ');
    if (first == std::string::npos) return {};
    const auto v = qv::parse_double(part.substr(first, last - first + 1));
    if (!v) return {};
    out.push_back(*v);
  }
  return out;
}

// There is one more side than there are operators, and ops[i] stands between sides[i] and sides[i
// + 1]. For a = b ≤ c that is three sides and two operators.
struct Relation {
  std::vector<std::vector<Json>> sides;
  std::vector<std::string> ops;
};

// The top-level row split at its commas, each part at its relations.
std::vector<Relation> relations_of(const Json& tree) {
  // Starts with one relation holding one empty side, so back() is valid for the first item
  // whatever it is. Only the top level is split: a comma or relation inside a bracket stays in its
  // side.
  std::vector<Relation> out(1);
  out.back().sides.emplace_back();
  const std::vector<Json> items =
      tag_of(tree) == "g" ? arg(tree, 1).items() : std::vector<Json>{tree};
  for (const Json& item : items) {
    if (is_comma(item)) {
      out.emplace_back();
      out.back().sides.emplace_back();
    } else if (is_relation(item)) {
      out.back().ops.push_back(arg(item, 1).as_string());
      out.back().sides.emplace_back();
    } else {
      out.back().sides.back().push_back(item);
    }
  }
  return out;
}

class Evaluator {
 public:
  // Keeps references to the symbols, declarations and values, so they must outlive the evaluator.
  // as_stated leaves degrees and percentages as the record gives them instead of converting them
  // for computation.
  Evaluator(const std::set<std::string>& symbols, const Declarations& declared, const Values& values,
            bool as_stated)
      : symbols_(symbols), declared_(declared), values_(values), as_stated_(as_stated), convert_(symbols, declared) {}

  // Computes one side and sorts out its faults: a record symbol that has no value marks the
  // relation as absent, everything else is kept as a fault.
  std::optional<double> side(const std::vector<Json>& items) {
    const auto value = convert_.row_value(items, [&](const std::string& symbol) { return value_of(symbol); });
    for (std::string& f : convert_.take_faults()) {
      // An optional input left empty, or an output that only comes with it,
      // leaves its part of the formula unchecked.
      const std::string prefix = "no value for ";
      if (f.rfind(prefix, 0) == 0) {
        const std::string symbol = f.substr(prefix.size());
        // Both tests matter. A symbol that has a value which cannot be read is still a fault, and
        // so is a name outside the record.
        if (symbols_.count(symbol) && !values_.count(symbol)) {
          absent = true;
          continue;
        }
      }
      faults.push_back(std::move(f));
    }
    // A division by zero or the root of a negative number ends here, so that a NaN never enters a
    // comparison.
    if (value && !std::isfinite(*value)) {
      faults.push_back("a side is not finite");
      return std::nullopt;
    }
    return value;
  }

  std::optional<double> value_of(const std::string& symbol) const {
    // An alias may lead to another alias, as the lookup starts again with its target. The aliases
    // must not form a circle.
    if (const auto a = declared_.alias.find(symbol); a != declared_.alias.end()) return value_of(a->second);
    // Auxiliaries come before the record's values, so a quantity computed earlier in the tree wins
    // over a recorded one with the same name.
    if (const auto a = aux.find(symbol); a != aux.end()) return a->second;
    if (const auto v = values_.find(symbol); v != values_.end() && symbols_.count(symbol)) {
      std::optional<double> read;
      if (v->second.is_number()) {
        read = qv::parse_double(v->second.number_text());
      } else if (v->second.is_string()) {
        // A list: the element this pass looks at.
        const auto elements = list_numbers(v->second.as_string());
        if (!elements.empty()) {
          // Noted even when this list has no element for the current pass; each_element takes the
          // number of passes from it.
          shortest = std::min(shortest, elements.size());
          if (element < elements.size()) read = elements[element];
        }
      }
      if (!read) return std::nullopt;
      double x = *read;
      // With as_stated off, 180 in a degrees symbol becomes π and 25 in a percent symbol becomes
      // 0.25. List elements are converted like single values.
      if (!as_stated_ && declared_.degrees.count(symbol)) x = x * std::numbers::pi / 180.0;
      if (!as_stated_ && declared_.percent.count(symbol)) x = x / 100.0;
      return x;
    }
    // Constants come last, so a record that has its own g or e with a value uses that one.
    if (const auto c = constants().find(symbol); c != constants().end()) return c->second;
    return std::nullopt;
  }

  // The symbol of a side that consists of a single name. equation_faults uses it to recognise the
  // definition of an auxiliary.
  std::optional<std::string> lone_symbol(const std::vector<Json>& items) const {
    if (items.size() != 1) return std::nullopt;
    return convert_.symbol_of(items[0]);
  }

  // Filled by equation_faults while it goes through the relations, so an auxiliary has to be
  // defined before a later relation uses it.
  std::map<std::string, double> aux;
  std::vector<std::string> faults;
  // Set by side() and never cleared there; the caller resets it for each relation.
  bool absent = false;
  // Lists are checked element by element: the element of this pass, and the
  // length of the shortest list met so far.
  std::size_t element = 0;
  // Mutable because value_of is const but still has to record the length. The largest value means
  // that no list was met.
  mutable std::size_t shortest = static_cast<std::size_t>(-1);

 private:
  const std::set<std::string>& symbols_;
  const Declarations& declared_;
  const Values& values_;
  bool as_stated_;
  Converter convert_;
};

// The relative part carries large numbers and the absolute part those near zero. At 1000 the
// margin is about 1e-6, so 1000.0000005 agrees and 1000.000002 does not; 0 and 1e-13 agree through
// the absolute part.
bool agree(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12; }

// Inequalities compare the doubles exactly; just "=", which falls through to the end, has a
// margin.
bool holds(double a, const std::string& op, double b) {
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "≤") return a <= b;
  if (op == "≥") return a >= b;
  if (op == "≠") return a != b;
  return agree(a, b);
}

std::string fmt(double x) { return qv::float_repr(x); }

}  // namespace

std::map<std::string, Declarations> read_declarations(const std::filesystem::path& folder) {
  // Several files may add to the same key. The sets grow together, but an alias keeps its first
  // target while the formula takes the last one read. Directory order is unspecified, so a key's
  // single values belong in one file.
  std::map<std::string, Declarations> out;
  if (!std::filesystem::is_directory(folder)) return out;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto read = qv::json_read(buffer.str());
    // A file that does not parse adds nothing, and the others are still read.
    if (!read) continue;
    for (const auto& member : read->members()) {
      const auto& [key, content_binding] = member;
      const Json& content = content_binding;  // clang 14 cannot capture a structured binding
      // Creates the entry even if none of the members below are present, so a key that is
      // mentioned is a key in the result.
      Declarations& d = out[key];
      auto names = [&](const char* name, std::set<std::string>& into) {
        if (const Json* list = content.find(name)) {
          for (const Json& s : list->items()) into.insert(s.as_string());
        }
      };
      names("degrees", d.degrees);
      names("percent", d.percent);
      names("aux", d.aux);
      if (const Json* alias = content.find("alias")) {
        for (const auto& [name, symbol] : alias->members()) d.alias.emplace(name, symbol.as_string());
      }
      if (const Json* why = content.find("unevaluated")) d.unevaluated = why->as_string();
      if (const Json* formula = content.find("formula")) d.formula = formula->as_string();
      // A reason counts as the explanation for not evaluating only when "unevaluated" has not
      // already given one.
      if (const Json* why = content.find("reason"); why && d.unevaluated.empty()) d.unevaluated = why->as_string();
    }
  }
  return out;
}

// Inputs and outputs go into one set, since a formula may use either. An unknown key gives an
// empty set.
std::set<std::string> record_symbols(std::string_view key) {
  std::set<std::string> out;
  for (const qv::ProcedureSpec& p : civil::shared_model().procedures) {
    if (p.key != key) continue;
    for (const auto& in : p.inputs) out.insert(in.symbol);
    for (const auto& o : p.outputs) out.insert(o.symbol);
  }
  return out;
}

namespace {

// Runs a check once, or once per element when the values it meets are lists.
template <class Check>
std::vector<std::string> each_element(const std::set<std::string>& symbols, const Declarations& declared,
                                      const Values& values, bool as_stated, const Check& check) {
  // The number of passes is not known until the first one has met the values. With lists of 3 and
  // 5 elements the first pass finds 3 as the shortest, and elements 0 to 2 are checked; single
  // values are reused in each pass.
  std::size_t count = 1;
  for (std::size_t element = 0; element < count; ++element) {
    // A new evaluator for each element, so that auxiliaries computed for one element cannot serve
    // the next.
    Evaluator eval(symbols, declared, values, as_stated);
    eval.element = element;
    std::vector<std::string> faults = check(eval);
    if (element == 0 && eval.shortest != static_cast<std::size_t>(-1)) count = eval.shortest;
    // Stops at the first element that fails, and names it, counted from 1, when there is more than
    // one.
    if (!faults.empty()) {
      if (count > 1) faults.insert(faults.begin(), "at list element " + std::to_string(element + 1));
      return faults;
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> equation_faults(const Json& tree, const std::set<std::string>& symbols,
                                         const Declarations& declared, const Values& values) {
  // Not as stated: trigonometric functions need radians and percentages have to act as fractions.
  return each_element(symbols, declared, values, false, [&](Evaluator& eval) {
    std::vector<std::string> faults;
    bool any_equality = false;
    for (const Relation& r : relations_of(tree)) {
      if (r.ops.empty()) {
        faults.push_back("a part without \"=\"");
        continue;
      }
      // A missing optional input excuses its own relation and not those after the next comma.
      eval.absent = false;
      std::size_t first = 0;
      // The first mention of an auxiliary on the left of "=" defines it. In A = b · h = 12, A
      // takes the value of b · h and comparison starts with b · h against 12. A later relation
      // that begins with A compares it like any other symbol.
      if (const auto lone = eval.lone_symbol(r.sides[0]);
          lone && declared.aux.count(*lone) && !eval.aux.count(*lone) && r.ops[0] == "=") {
        const auto v = eval.side(r.sides[1]);
        if (v) eval.aux[*lone] = *v;
        first = 1;
      }
      std::optional<double> left = first == 0 ? eval.side(r.sides[0]) : eval.side(r.sides[1]);
      for (std::size_t i = first; i < r.ops.size(); ++i) {
        const auto right = eval.side(r.sides[i + 1]);
        if (r.ops[i] == "=") any_equality = true;
        // Once a missing input is met, the rest of the chain goes uncompared. The equality has
        // already been counted above, so such a relation is not reported as a tree without an
        // equation.
        if (left && right && !eval.absent && !holds(*left, r.ops[i], *right)) {
          faults.push_back("side " + std::to_string(i + 1) + " is " + fmt(*left) + " but side " +
                           std::to_string(i + 2) + " is " + fmt(*right));
        }
        // Each side is compared with its neighbour, so a fault names the step of the chain where
        // the numbers part.
        left = right;
      }
    }
    // A bare definition such as A = b · h compares nothing and does not count as an equality, so a
    // tree made of definitions alone is reported.
    if (!any_equality && faults.empty()) faults.push_back("no equation to check");
    for (std::string& f : eval.faults) faults.push_back(std::move(f));
    return faults;
  });
}

std::vector<std::string> condition_faults(const Json& tree, const std::set<std::string>& symbols,
                                          const Declarations& declared, const Values& values) {
  // As stated: the limits in a condition are written in the record's own units, so an angle in
  // degrees is compared with a limit in degrees.
  return each_element(symbols, declared, values, true, [&](Evaluator& eval) {
    std::vector<std::string> faults;
    // Sides waiting for a relation. In "a, b > 0" the first part has no operator, so a waits, and
    // then both a and b are tested against > 0.
    std::vector<std::vector<Json>> pending;
    for (const Relation& r : relations_of(tree)) {
      if (r.ops.empty()) {
        pending.push_back(r.sides[0]);
        continue;
      }
      pending.push_back(r.sides[0]);
      for (const auto& first : pending) {
        std::optional<double> left = eval.side(first);
        for (std::size_t i = 0; i < r.ops.size(); ++i) {
          const auto right = eval.side(r.sides[i + 1]);
          // A side without a value skips its comparison. That covers missing optional inputs, so
          // absent need not be consulted here.
          if (left && right && !holds(*left, r.ops[i], *right)) {
            faults.push_back(fmt(*left) + " " + r.ops[i] + " " + fmt(*right) + " does not hold");
          }
          left = right;
        }
      }
      // The list before one relation does not carry over to the next.
      pending.clear();
    }
    // A condition in words and symbols without a relation holds as stated.
    const bool in_words = qv::json_write(tree).find("[\"t\",") != std::string::npos;
    if (!pending.empty() && !in_words) faults.push_back("a list without a relation");
    for (std::string& f : eval.faults) faults.push_back(std::move(f));
    return faults;
  });
}

// Looks for names that stand for nothing known, without needing values, so it also serves trees
// that cannot be evaluated.
std::vector<std::string> name_faults(const Json& tree, const std::set<std::string>& symbols,
                                     const Declarations& declared) {
  const Converter convert(symbols, declared);
  std::vector<std::string> faults;
  std::function<void(const Json&)> walk = [&](const Json& n) {
    // A known symbol ends the descent; its subscript would otherwise be reported as an unknown
    // name of its own.
    if (convert.symbol_of(n)) return;
    const std::string& tag = tag_of(n);
    if (tag == "a") {
      // An accent over a name: the mean of a record's series.
      walk(arg(n, 2));
      return;
    }
    // A function name with a subscript, such as a logarithm with its base, is no symbol.
    if (tag == "_" && tag_of(arg(n, 1)) == "r" && function_names().count(arg(arg(n, 1), 1).as_string())) return;
    // Upright names besides functions, units and an integral's "d".
    const bool word = tag == "r" && !function_names().count(arg(n, 1).as_string()) &&
                      !unit_words().count(arg(n, 1).as_string()) && arg(n, 1).as_string() != "d";
    if (word || tag == "i" || tag == "_" || tag == "^_") {
      // Reported as a whole and not entered, so one unknown name gives one fault.
      faults.push_back("the name " + qv::json_write(n) + " is no input, output, constant or declared name");
      return;
    }
    if (tag == "g") {
      for (const Json& item : arg(n, 1).items()) walk(item);
      return;
    }
    // The first item that can hold a child node: a bracket has its two marks before the body, and
    // "L" has one item to pass over.
    const std::size_t first = tag == "L" || tag == "a" ? 2 : tag == "d" ? 3 : 1;
    for (std::size_t i = first; i < n.size(); ++i) {
      if (arg(n, i).is_array()) walk(arg(n, i));
    }
  };
  walk(tree);
  return faults;
}

std::vector<std::string> power_faults(const Json& tree, std::string_view notation,
                                      const std::set<std::string>& symbols, const Declarations& declared) {
  // The notation and the tree are each reduced to the kinds of base that carry a power, and the
  // two lists must match. This catches a power that sits on a bracket in one and on a single name
  // in the other.
  const auto read = raised_bases(notation);
  if (!read) return {"the notation cannot be read: " + read.error()};
  std::vector<std::string> written = *read;
  const Converter convert(symbols, declared);
  const auto is_function_word = [](const Json& n) {
    if (tag_of(n) == "r") return function_names().count(arg(n, 1).as_string()) > 0;
    return tag_of(n) == "_" && tag_of(arg(n, 1)) == "r" && function_names().count(arg(arg(n, 1), 1).as_string()) > 0;
  };
  // The same words for a tree's base: a name drawn with scripts or an
  // accent (γ′, H_dr, x̄) is still one name.
  const auto kind = [&](const Json& base) -> std::string {
    // Known symbols come first, so a name counts as a name however it is drawn. A bracket is
    // described by its opening mark, which keeps (x)² apart from |x|².
    const std::string& tag = tag_of(base);
    if (convert.symbol_of(base) || tag == "i" || tag == "n" || tag == "_" || tag == "a") return "name";
    // cos²(β): the power raises the function's value.
    if (tag == "r") return function_names().count(arg(base, 1).as_string()) ? "call" : "name";
    if (tag == "d") return arg(base, 1).as_string();
    if (tag == "q") return "call";
    // A row of exactly a function word and its argument is one call. With more items the power
    // would cover a longer expression, which falls under "other".
    if (tag == "g" && arg(base, 1).size() == 2 && is_function_word(arg(base, 1).items()[0])) return "call";
    if (tag == "g" && arg(base, 1).size() >= 1 && tag_of(arg(base, 1).items()[0]) == "L") return "call";
    return tag == "f" ? "fraction" : "other";
  };
  std::vector<std::string> drawn;
  std::function<void(const Json&)> walk = [&](const Json& n) {
    // Children may be plain strings or other arrays that are no nodes; these are passed over
    // before tag_of would need a tag.
    if (!n.is_array() || n.size() == 0 || !n.items()[0].is_string()) return;
    // A power that is part of a symbol's own drawing is not counted.
    if (convert.symbol_of(n)) return;
    if (tag_of(n) == "^") drawn.push_back(kind(arg(n, 1)));
    // A row keeps its items in an inner array that has no tag, so they are walked one by one.
    if (tag_of(n) == "g") {
      for (const Json& item : arg(n, 1).items()) walk(item);
      return;
    }
    for (std::size_t i = 1; i < n.size(); ++i) walk(arg(n, i));
  };
  walk(tree);
  // Sums and integrals draw their limits before the body: compare as sets.
  std::sort(written.begin(), written.end());
  // Sorting drops the order but keeps repeats: two raised names do not match one.
  std::sort(drawn.begin(), drawn.end());
  if (written == drawn) return {};
  const auto listed = [](const std::vector<std::string>& kinds) {
    std::string out;
    for (const std::string& k : kinds) out += (out.empty() ? "" : " ") + k;
    return "[" + out + "]";
  };
  return {"the notation raises " + listed(written) + " but the tree raises " + listed(drawn)};
}

std::vector<std::string> prose_faults(const Json& tree) {
  std::vector<std::string> faults;
  // Operators, punctuation and spaces separate prose from math, so just the other tags count as
  // symbols that prose can touch.
  const auto math = [](const Json& n) {
    const std::string& tag = tag_of(n);
    return tag != "t" && tag != "o" && tag != "p" && tag != "s";
  };
  std::function<void(const Json&)> walk = [&](const Json& n) {
    if (!n.is_array() || n.size() == 0 || !n.items()[0].is_string()) return;
    if (tag_of(n) == "g") {
      const std::vector<Json>& items = arg(n, 1).items();
      // Looks at neighbours within one row. Writing i + 1 < size also covers an empty row, where
      // size − 1 would wrap around.
      for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const Json& a = items[i];
        const Json& b = items[i + 1];
        // A bracket the prose opens or a mark it ends with sits on the math.
        if (tag_of(a) == "t" && math(b) && !arg(a, 1).as_string().ends_with("(")) {
          faults.push_back("the prose \"" + arg(a, 1).as_string() + "\" runs into the symbol after it");
        }
        if (math(a) && tag_of(b) == "t") {
          const std::string& prose = arg(b, 1).as_string();
          // Prose may follow a symbol directly when it begins with a closing bracket or a
          // punctuation mark. Empty prose separates nothing and is a fault.
          if (prose.empty() || std::string_view("),.:;").find(prose.front()) == std::string_view::npos) {
            faults.push_back("the prose \"" + prose + "\" runs into the symbol before it");
          }
        }
      }
      // The pairs are done for this row; nested rows are examined on their own.
      for (const Json& item : items) walk(item);
      return;
    }
    for (std::size_t i = 1; i < n.size(); ++i) walk(arg(n, i));
  };
  walk(tree);
  return faults;
}

std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Writes the tree as plain text without spaces, with model symbols in place of their drawings and
// ASCII operators, so it can be compared with a condition written as code.
std::string condition_text(const Json& tree, const std::set<std::string>& symbols, const Declarations& declared) {
  const Converter convert(symbols, declared);
  std::function<std::string(const Json&)> text = [&](const Json& n) -> std::string {
    const std::string& tag = tag_of(n);
    // A fraction bar or a raised position groups by layout, which plain text loses. A row of
    // several items therefore gets brackets: a + b over c becomes (a+b)/c, while a over c stays
    // a/c.
    auto grouped = [&](const Json& part) {
      const bool compound = tag_of(part) == "g" && arg(part, 1).size() > 1;
      return compound ? "(" + text(part) + ")" : text(part);
    };
    if (const auto symbol = convert.symbol_of(n)) return *symbol;
    if (tag == "g") {
      std::string out;
      for (const Json& item : arg(n, 1).items()) out += text(item);
      return out;
    }
    if (tag == "i" || tag == "_") {
      if (const auto symbol = convert.symbol_of(n)) return *symbol;
      if (tag == "i") return arg(n, 1).as_string();
      // A subscripted name that is not declared is still written out, as base, underscore and
      // subscript, so the difference shows in the text.
      return text(arg(n, 1)) + "_" + text(arg(n, 2));
    }
    if (tag == "o") {
      const std::string& op = arg(n, 1).as_string();
      if (op == "≤") return "<=";
      if (op == "≥") return ">=";
      if (op == "≠") return "!=";
      if (op == "−") return "-";
      if (op == "·") return "*";
      return op;
    }
    if (tag == "s") return "";
    if (tag == "f") return grouped(arg(n, 1)) + "/" + grouped(arg(n, 2));
    if (tag == "^") return grouped(arg(n, 1)) + "^" + grouped(arg(n, 2));
    if (tag == "q") return "sqrt(" + text(arg(n, 1)) + ")";
    if (tag == "d") return arg(n, 1).as_string() + text(arg(n, 3)) + arg(n, 2).as_string();
    // Numbers, words and punctuation carry their text as the first item. Blanks are removed so
    // that spacing cannot cause a mismatch.
    if (n.size() > 1 && arg(n, 1).is_string()) return without_blanks(arg(n, 1).as_string());
    return "";
  };
  return text(tree);
}

std::vector<std::string> placeholder_faults(const std::string& text, const std::set<std::string>& symbols) {
  std::vector<std::string> faults;
  // For "{out:Q}" the kind is "out" and the symbol "Q". One placeholder can give two faults, one
  // for its kind and one for its symbol.
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const auto close = text.find('}', open);
    const auto colon = text.find(':', open);
    // Braces without a colon between them are ordinary text and no placeholder.
    if (close == std::string::npos || colon == std::string::npos || colon > close) continue;
    const std::string kind = text.substr(open + 1, colon - open - 1);
    const std::string symbol = text.substr(colon + 1, close - colon - 1);
    const std::string shown = text.substr(open, close - open + 1);
    if (kind != "in" && kind != "out" && kind != "val") faults.push_back(shown + " is not in, out or val");
    if (!symbols.count(symbol)) faults.push_back(shown + " names no input or output");
  }
  return faults;
}

std::vector<Json> solved_form_inputs(std::string_view key) {
  std::vector<Json> out;
  for (const Json& form : civil::shared_model().forms) {
    const Json* k = form.find("key");
    const Json* outcome = form.find("outcome");
    if (k && k->is_string() && k->as_string() == key && outcome && outcome->is_string() &&
        outcome->as_string() == "SOLVED") {
      // A solved form has to carry its inputs, as the result of find is dereferenced directly.
      out.push_back(*form.find("inputs"));
    }
  }
  return out;
}

std::optional<Solved> solve_form(std::string_view key, const Json& inputs, const desktop::ModelDocument& document) {
  auto form = desktop::build_capability_form(key);
  if (!form) return std::nullopt;
  // Null inputs keep the values the form was built with. Otherwise every row is cleared first, so
  // no example value remains beside the recorded ones.
  if (!inputs.is_null()) {
    for (desktop::FormInput& row : form->inputs) {
      row.value.clear();
      const Json* value = inputs.find(row.symbol);
      if (value == nullptr) continue;
      // Anything that is neither number nor text is written as JSON, so an array becomes the
      // bracketed text that list_numbers can read.
      row.value = value->is_number() ? value->number_text() : value->is_string() ? value->as_string() : qv::json_write(*value);
      // The recorded inputs are in SI units, the worked example's units not always.
      row.unit = row.si_unit;
    }
  }
  const desktop::ModelEntry& entry = desktop::model_entries()[0];
  const auto [outcome, request] = desktop::compute_outcome(entry, *form);
  Solved solved;
  solved.message = outcome.code + ": " + outcome.message;
  // Any other outcome gives no result, so a caller that receives one has a complete set of values.
  if (outcome.code != "SOLVED") return std::nullopt;
  for (const desktop::FormInput& row : form->inputs) {
    if (row.value.empty()) continue;
    // Numbers are stored as numbers; other text, such as a list, stays a string, and Evaluator
    // reads it element by element.
    if (auto number = qv::parse_double(row.value)) {
      solved.values[row.symbol] = Json::number(qv::float_repr(*number));
    } else {
      solved.values[row.symbol] = Json(row.value);
    }
  }
  // An input left out takes its default, as the dispatcher fills it in.
  for (const civil::DispatchEntry& entry : civil::DISPATCH_TABLE) {
    if (entry.key != key) continue;
    // The inputs of all entries share one table, and an entry owns a run of it: first 10 and count
    // 3 mean indices 10 to 12.
    for (std::size_t i = entry.first; i < entry.first + entry.count; ++i) {
      const civil::DispatchInput& input = civil::DISPATCH_INPUTS[i];
      const std::string symbol(input.symbol);
      if (solved.values.count(symbol)) continue;
      // Just numeric defaults are filled in. An input with another kind of default stays without a
      // value, and equations that use it count as absent.
      if (input.default_kind == civil::InputDefault::Float || input.default_kind == civil::InputDefault::Int) {
        solved.values[symbol] = Json::number(qv::float_repr(input.default_number));
      }
    }
  }
  // Outputs are stored last, so an output with the same symbol as an input replaces it.
  for (const desktop::ValueLine& line : outcome.lines) {
    if (Json::is_number_text(line.digits)) {
      solved.values[line.symbol] = Json::number(line.digits);
    } else {
      solved.values[line.symbol] = Json(line.digits);
    }
  }
  // Each template alone, on the same solve.
  const auto explain = document.explain.find(std::string(key));
  const auto cap = document.caps.find(std::string(key));
  if (explain != document.explain.end() && cap != document.caps.end()) {
    // The request is built and solved once, and its answer is read again for each template.
    const desktop::SolveRequestText sent = desktop::build_solve_request(*form);
    const std::string answer = qv::solve_json(entry.model(), sent.text);
    for (const auto& text : {explain->second.standard, explain->second.short_text}) {
      // A document that holds just this template, so the explanation read from it can be traced to
      // that one text. The standard text is rendered first and the short one second.
      desktop::ModelDocument one;
      one.caps.emplace(std::string(key), cap->second);
      one.explain[std::string(key)] = desktop::Explain{text, std::nullopt};
      solved.rendered.push_back(desktop::read_outcome(answer, *form, sent.explanation_inputs, &one).explanation);
    }
  }
  return solved;
}

}  // namespace docgen
