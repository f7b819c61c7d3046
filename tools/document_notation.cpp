/*
 * Turns formulas typed as plain text, such as "n = R^(1/6)/C", into the JSON trees that the math
 * layout draws. The text is cut into tokens, the Parser builds an Expr tree from them, and
 * items_of flattens that tree into drawable nodes, looking up names through display_leaf. Errors
 * travel back as text in the Result. raised_bases walks the same Expr tree to report what each
 * power raises, so a drawn tree can be compared with its notation. notation_pieces goes another
 * way: it scans the characters directly, without the parser, and yields flat runs of normal,
 * raised and lowered text.
 */
#include "document_notation.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "math_layout.hpp"

namespace docgen {

namespace {

using qv::Json;

// The smallest node is a tag and a text, such as ["i","R"]. The tags used here are "i" for italic,
// "r" for upright, "n" for numbers, "o" for operators, "p" for punctuation and "t" for prose.
Json leaf(const char* tag, std::string text) {
  Json node = Json::array();
  node.push_back(tag);
  node.push_back(std::move(text));
  return node;
}

Json row(std::vector<Json> items) { return desktop::make_row_node(std::move(items)); }

// Nodes with two parts: "f" takes numerator and denominator, "^" and "_" take the base and then
// the script.
Json node2(const char* tag, Json a, Json b) {
  Json node = Json::array();
  node.push_back(tag);
  node.push_back(std::move(a));
  node.push_back(std::move(b));
  return node;
}

// A body between two delimiters sized to it.
Json delimited(const std::string& open, const std::string& close, Json body) {
  Json node = Json::array();
  node.push_back("d");
  node.push_back(open);
  node.push_back(close);
  node.push_back(std::move(body));
  return node;
}

// The width is passed as text, so it appears in the tree exactly as typed here; the tests compare
// written trees and depend on that.
Json space_of(const char* em) {
  Json node = Json::array();
  node.push_back("s");
  node.push_back(Json::number(em));
  return node;
}

Json space() { return space_of("0.17"); }

// Between two equations: wide enough for the formula painter to break the
// line there.
Json break_space() { return space_of("1"); }

// Expects a node made by the helpers above: a non-empty array whose first item is a string.
const std::string& tag_of(const Json& node) { return node.items()[0].as_string(); }

// Prose next to math keeps the blank a sentence has there, except inside
// its own brackets and before its punctuation: "plane wedge (ϕ + δ < 90)",
// "positive L: section 2 ...".
bool blank_between(const Json& left, const Json& right) {
  const std::string& a = tag_of(left);
  const std::string& b = tag_of(right);
  // A blank is needed only where exactly one side is prose. Two prose nodes or two math nodes are
  // left as they are.
  if ((a == "t") == (b == "t")) return false;
  // Next to an operator, punctuation or an existing space no further blank is added.
  for (const std::string* tag : {&a, &b}) {
    if (*tag == "o" || *tag == "p" || *tag == "s") return false;
  }
  if (a == "t") {
    const std::string& prose = left.items()[1].as_string();
    return prose.empty() || (prose.back() != '(' && prose.back() != '[');
  }
  const std::string& prose = right.items()[1].as_string();
  // Prose that opens with a closing bracket or a punctuation mark attaches to the math before it,
  // as in "L: section 2".
  return prose.empty() || std::string_view(")],.:;").find(prose.front()) == std::string_view::npos;
}

// Puts a 0.3 space between math and prose neighbours, so "Cd 'stated'" becomes subscripted C,
// space, text. It looks at one row only. Nested rows get their blanks when as_node or row_of
// builds them, so each new place that builds a row from items has to call this too.
std::vector<Json> with_prose_blanks(std::vector<Json> items) {
  std::vector<Json> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!out.empty() && blank_between(out.back(), items[i])) out.push_back(space_of("0.3"));
    out.push_back(std::move(items[i]));
  }
  return out;
}

// The std::less<> comparator lets find() take a string_view without building a string. Short and
// long spellings may share a letter, as "gam" and "gamma" do.
const std::map<std::string, std::string, std::less<>>& greek() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"alpha", "α"}, {"beta", "β"},   {"gam", "γ"},   {"gamma", "γ"}, {"delta", "δ"}, {"Delta", "Δ"},
      {"eps", "ε"},   {"zeta", "ζ"},   {"eta", "η"},   {"theta", "θ"}, {"kappa", "κ"}, {"lambda", "λ"}, {"lam", "λ"},
      {"mu", "μ"},    {"nu", "ν"},     {"xi", "ξ"},    {"pi", "π"},    {"rho", "ρ"},   {"sigma", "σ"},
      {"tau", "τ"},   {"phi", "ϕ"},    {"chi", "χ"},   {"psi", "ψ"},   {"omega", "ω"}, {"Sigma", "Σ"}};
  return table;
}

// Names that read better with a subscript than as one italic word.
// Symbols drawn otherwise than their name says.
Json bar(const char* letter) {
  Json node = Json::array();
  node.push_back("a");
  node.push_back("bar");
  node.push_back(leaf("i", letter));
  return node;
}

// Looked up before any other rule in display_leaf, so an entry here overrides the split at an
// underscore. Without its entry, "mean_log" would be drawn as "mean" with the subscript "log"
// instead of a barred y.
const std::map<std::string, Json, std::less<>>& special() {
  static const std::map<std::string, Json, std::less<>> table = {
      {"contractions", leaf("i", "n")},
      {"inf", leaf("n", "∞")},
      {"area", leaf("i", "A")},
      {"std", leaf("i", "s")},
      {"mean", bar("x")},
      {"mean_log", bar("y")},
      {"std_log", node2("_", leaf("i", "s"), row({leaf("i", "y")}))},
      {"dtheta", row({leaf("i", "Δ"), leaf("i", "θ")})},
      {"dE", row({leaf("i", "Δ"), leaf("i", "E")})},
      {"dQ", row({leaf("i", "Δ"), leaf("i", "Q")})},
      {"h_junction", node2("_", leaf("i", "h"), row({leaf("i", "J")}))},
      {"gd", node2("_", leaf("i", "γ"), row({leaf("i", "d")}))},
      {"gd_min", node2("_", leaf("i", "γ"), row({leaf("r", "d,min")}))},
      {"gd_max", node2("_", leaf("i", "γ"), row({leaf("r", "d,max")}))},
      {"A_line_PI", node2("_", leaf("i", "I"), row({leaf("r", "A-line")}))},
      {"C_alpha_mod", node2("_", leaf("i", "C"), row({leaf("i", "α"), leaf("p", ","), leaf("r", "mod")}))},
      {"sigma_eff", node2("^", leaf("i", "σ"), row({leaf("o", "′")}))},
      {"ds", row({leaf("i", "Δ"), leaf("i", "σ")})},
      {"dsigma", row({leaf("i", "Δ"), leaf("i", "σ")})},
      {"dh", row({leaf("i", "Δ"), leaf("i", "h")})},
      {"dt", row({leaf("i", "Δ"), leaf("i", "t")})},
      {"gsub", node2("^", leaf("i", "γ"), row({leaf("o", "′")}))},
  };
  return table;
}

// Whole names mapped to a base letter and a subscript, for names with no underscore to split at
// and for those where the drawn letters differ from the typed ones: "LL" is drawn as w with
// subscript L. Lookup is case-sensitive, so "Cv" and "cv" are separate entries.
const std::map<std::string, std::pair<std::string, std::string>, std::less<>>& split_names() {
  static const std::map<std::string, std::pair<std::string, std::string>, std::less<>> table = {
      {"Cd", {"C", "d"}},   {"Cc", {"C", "c"}},   {"Cu", {"C", "u"}},   {"Cv", {"C", "v"}},
      {"Cr", {"C", "r"}},   {"Cs", {"C", "s"}},   {"Ca", {"C", "α"}},   {"Dh", {"D", "h"}},
      {"yc", {"y", "c"}},   {"yn", {"y", "n"}},   {"Sf", {"S", "f"}},   {"Ka", {"K", "a"}},
      {"Kp", {"K", "p"}},   {"Nc", {"N", "c"}},   {"Nq", {"N", "q"}},   {"Ngam", {"N", "γ"}}, {"Ngamma", {"N", "γ"}},
      {"Tv", {"T", "v"}},   {"Uavg", {"U", "avg"}}, {"qu", {"q", "u"}},   {"qa", {"q", "a"}},
      {"Pa", {"P", "a"}},   {"Pp", {"P", "p"}},   {"Ec", {"E", "c"}},   {"LL", {"w", "L"}},
      {"PL", {"w", "P"}},   {"LI", {"I", "L"}},   {"Dr", {"D", "r"}},
      {"Gs", {"G", "s"}},   {"Sr", {"S", "r"}},   {"tc", {"t", "c"}},   {"Tr", {"T", "r"}},
      {"Qp", {"Q", "p"}},   {"Vc", {"V", "c"}},   {"Fs", {"F", "s"}},   {"FS", {"F", "S"}},
      {"hf", {"h", "f"}},   {"Hmax", {"H", "max"}}, {"emax", {"e", "max"}}, {"emin", {"e", "min"}},
      {"gam_d", {"γ", "d"}}, {"sigma_v", {"σ", "v"}}, {"y_alt", {"y", "alt"}}, {"ep", {"e", "p"}}, {"CI", {"I", "C"}},
      {"Hdr", {"H", "dr"}}, {"cv", {"c", "v"}},   {"Df", {"D", "f"}},   {"Ia", {"I", "a"}},   {"Emin", {"E", "min"}},
      {"Ac", {"A", "c"}},   {"Kv", {"K", "v"}},   {"Kh", {"K", "h"}},   {"fc", {"f", "c"}},   {"qL", {"q", "L"}},
      {"Sc", {"S", "c"}},   {"Ss", {"S", "s"}},   {"Md", {"M", "d"}},   {"sp", {"s", "p"}},   {"zw", {"z", "w"}}};
  return table;
}

bool all_digits(std::string_view s) {
  // An empty text is not a number, although the loop below would find nothing wrong with it.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A name of several letters with no notation of its own (NSE, elev, PVI) is
// one upright identifier: in italics it would read as a product.
Json base_leaf(std::string_view name) {
  // Greek names are tried first, otherwise "theta" would count as a word of several letters and be
  // set upright.
  const auto g = greek().find(name);
  if (g != greek().end()) return leaf("i", g->second);
  return leaf(name.size() > 1 ? "r" : "i", std::string(name));
}

// Picks the style by content: "0" becomes a number, "alpha" an italic α, "c" an italic letter and
// "full" an upright word.
Json subscript_leaf(std::string_view sub) {
  if (all_digits(sub)) return leaf("n", std::string(sub));
  const auto g = greek().find(sub);
  if (g != greek().end()) return leaf("i", g->second);
  if (sub.size() == 1) return leaf("i", std::string(sub));
  return leaf("r", std::string(sub));
}

// The subscript is wrapped in a row even when it is a single leaf, giving the shape ["_", base,
// ["g",[sub]]] that the expected trees contain.
Json with_subscript(Json base, Json sub) { return node2("_", std::move(base), row({std::move(sub)})); }

// --- Reading the notation --------------------------------------------------

enum class Tok { Name, Number, Text, Op, End };
struct Token {
  Tok kind;
  std::string text;
};

// The order matters because the tokenizer takes the first match: with "<" ahead of "<=", the text
// "<=" would be read as two relations.
const char* const RELATIONS[] = {"<=", ">=", "!=", "≤", "≥", "≠", "<", ">", "="};

// Splits the text into tokens and closes the list with an End token, which the parser uses to see
// that nothing is left. A space separates tokens and is dropped, apart from spaces inside
// quotations.
qv::Result<std::vector<Token>, std::string> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // The character functions need a non-negative value, and the bytes of "≤" would be negative
    // where char is signed.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ') {
      ++i;
    } else if (c == '\'') {
      // Prose inside a condition: 'total thickness'.
      const auto close = s.find('\'', i + 1);
      if (close == std::string_view::npos) return std::string("an unclosed quotation");
      out.push_back({Tok::Text, std::string(s.substr(i + 1, close - i - 1))});
      i = close + 1;
    } else if (std::isalpha(c) || c == '_') {
      // Digits and underscores belong to a name once it has begun, so "S0" and "y_c" are single
      // names, while "2g" gives the number 2 and then the name g.
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      out.push_back({Tok::Name, std::string(s.substr(i, j - i))});
      i = j;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t j = i;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      // An e belongs to the number only when a digit or a minus follows it. "1e-6" is one number,
      // while a closing "2e" is the number 2 and the name e.
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E') && j + 1 < s.size() &&
          (std::isdigit(static_cast<unsigned char>(s[j + 1])) || s[j + 1] == '-')) {
        j += 2;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      }
      out.push_back({Tok::Number, std::string(s.substr(i, j - i))});
      i = j;
    } else {
      bool matched = false;
      // Relations are tried before single characters. Comparing whole strings also handles "≤",
      // "≥" and "≠", which take several bytes.
      for (const char* r : RELATIONS) {
        const std::string_view rv(r);
        if (s.substr(i, rv.size()) == rv) {
          out.push_back({Tok::Op, std::string(rv)});
          i += rv.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
      if (std::string_view("+-*/^(),%|").find(static_cast<char>(c)) == std::string_view::npos) {
        return "unexpected character \"" + std::string(1, static_cast<char>(c)) + "\"";
      }
      out.push_back({Tok::Op, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  out.push_back({Tok::End, ""});
  return out;
}

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
// Number (with an optional unit word), Name, Binary (+ - * /), Power, Negate,
// Call, Group (parentheses), Chain (relations), List (commas).
struct Expr {
  // The kind decides how the other fields are read. Binary and Power have two kids, left or base
  // first. Call, Group and Negate have one, which for a call with several arguments is a List. A
  // Chain has one relation fewer than kids, with ops[i] standing between kids[i] and kids[i + 1].
  enum Kind { Number, Name, Text, Binary, Power, Negate, Call, Group, Chain, List } kind;
  std::string text;               // number, name, operator, function
  std::string unit;               // a unit word after a number
  std::vector<std::string> ops;   // Chain: the relations
  std::vector<ExprPtr> kids;
};

ExprPtr make(Expr::Kind kind, std::string text = "") {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->text = std::move(text);
  return e;
}

// These words attach to the number before them. They also cannot start an implied factor, so a
// variable with one of these names cannot follow another factor without a "*".
const char* const UNIT_WORDS[] = {"degrees", "deg", "percent", "year", "years", "ha", "km", "mm"};

bool is_unit_word(const Token& t) {
  if (t.kind == Tok::Op) return t.text == "%";
  if (t.kind != Tok::Name) return false;
  for (const char* w : UNIT_WORDS)
    if (t.text == w) return true;
  return false;
}

// A name from this list is a call only when "(" follows; otherwise primary() reads it as an
// ordinary name. Any other name before a bracket is multiplied by it, so "f(x)" is f times a
// group.
bool is_function(std::string_view name) {
  static const char* const NAMES[] = {"sqrt", "ln", "log", "log10", "exp", "sin", "cos", "tan",
                                      "asin", "acos", "atan", "sinh", "cosh", "tanh", "erf", "erfc",
                                      "abs", "min", "max", "sum", "integral", "len", "atan2", "mean"};
  for (const char* n : NAMES)
    if (name == n) return true;
  return false;
}

// Recursive descent with one method per rank, loosest first: list, chain, sum, term, power,
// primary. Each method returns a node even after an error, so callers need no null checks; whole()
// looks at error_ and discards the tree if one was recorded. The position only moves forward, so a
// parser serves one text.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  qv::Result<ExprPtr, std::string> whole() {
    auto e = list();
    // The recorded error comes before the test for leftover tokens, since it lies closer to the
    // cause.
    if (!error_.empty()) return error_;
    if (peek().kind != Tok::End) return "unexpected \"" + peek().text + "\"";
    return e;
  }

 private:
  const Token& peek() const { return t_[pos_]; }
  bool at_op(std::string_view op) const { return peek().kind == Tok::Op && peek().text == op; }
  void fail(std::string what) {
    // Keeps the first message; later ones are often just consequences of it.
    if (error_.empty()) error_ = std::move(what);
  }

  ExprPtr list() {
    auto first = chain();
    // A single item is returned as it is, so a List has two or more kids. "C, R > 0" becomes a
    // list of the name C and the chain R > 0.
    if (!at_op(",")) return first;
    auto out = make(Expr::List);
    out->kids.push_back(std::move(first));
    while (at_op(",") && error_.empty()) {
      ++pos_;
      out->kids.push_back(chain());
    }
    return out;
  }

  ExprPtr chain() {
    auto first = sum();
    auto is_relation = [&] {
      if (peek().kind != Tok::Op) return false;
      for (const char* r : RELATIONS)
        if (peek().text == r) return true;
      return false;
    };
    // Relations are gathered flat instead of nested: "0 < theta <= 180 degrees" has three kids and
    // the relations "<" and "<=".
    if (!is_relation()) return first;
    auto out = make(Expr::Chain);
    out->kids.push_back(std::move(first));
    while (is_relation() && error_.empty()) {
      out->ops.push_back(peek().text);
      ++pos_;
      out->kids.push_back(sum());
    }
    return out;
  }

  ExprPtr sum() {
    // A leading minus is accepted here and covers the whole first term: "-a b + c" is the negated
    // product plus c. A minus straight after "*" or "/" is not accepted, because primary() has no
    // case for it.
    auto left = at_op("-") ? nullptr : term();
    if (!left) {
      ++pos_;
      left = make(Expr::Negate);
      left->kids.push_back(term());
    }
    while ((at_op("+") || at_op("-")) && error_.empty()) {
      auto b = make(Expr::Binary, peek().text);
      ++pos_;
      b->kids.push_back(std::move(left));
      b->kids.push_back(term());
      // The sum so far becomes the left kid, so "a - b - c" is read as (a - b) - c.
      left = std::move(b);
    }
    return left;
  }

  // Tells whether the next token can begin a factor with no sign before it. "|" is left out
  // because it may be a closing bar: in "|a b|" the last bar would otherwise open a new group.
  bool starts_factor() const {
    const Token& t = peek();
    if (is_unit_word(t)) return false;
    return t.kind == Tok::Name || t.kind == Tok::Number || t.kind == Tok::Text || (t.kind == Tok::Op && t.text == "(");
  }

  ExprPtr term() {
    auto left = power();
    while (error_.empty()) {
      std::string op;
      if (at_op("*") || at_op("/")) {
        op = peek().text;
        ++pos_;
      } else if (starts_factor()) {
        // A blank as operator marks a product written without a sign, and no token is consumed for
        // it. Such products rank with "/" from left to right, so "a/b c" is (a/b) times c; a
        // product under the bar needs brackets.
        op = " ";
      } else {
        break;
      }
      auto b = make(Expr::Binary, op);
      b->kids.push_back(std::move(left));
      b->kids.push_back(power());
      left = std::move(b);
    }
    return left;
  }

  ExprPtr power() {
    auto base = primary();
    if (!at_op("^")) return base;
    ++pos_;
    auto p = make(Expr::Power);
    p->kids.push_back(std::move(base));
    if (at_op("-")) {
      // A minus in an exponent negates just the power after it: in "x^-2 y" the exponent is -2 and
      // y is a separate factor.
      ++pos_;
      auto n = make(Expr::Negate);
      n->kids.push_back(power());
      p->kids.push_back(std::move(n));
    } else {
      // Recursing here makes powers group from the right, so "a^b^c" is a^(b^c).
      p->kids.push_back(power());
    }
    return p;
  }

  ExprPtr primary() {
    const Token t = peek();
    if (t.kind == Tok::Number) {
      ++pos_;
      auto n = make(Expr::Number, t.text);
      // The unit is stored with the number, so "180 degrees" is one node and not a product.
      if (is_unit_word(peek())) {
        n->unit = peek().text;
        ++pos_;
      }
      return n;
    }
    if (t.kind == Tok::Text) {
      ++pos_;
      return make(Expr::Text, t.text);
    }
    if (t.kind == Tok::Name) {
      ++pos_;
      if (is_function(t.text) && at_op("(")) {
        ++pos_;
        auto call = make(Expr::Call, t.text);
        call->kids.push_back(list());
        if (!at_op(")")) fail("\")\" expected after the argument of " + t.text);
        ++pos_;
        return call;
      }
      return make(Expr::Name, t.text);
    }
    if (t.kind == Tok::Op && (t.text == "(" || t.text == "|")) {
      // The group keeps its opening sign as text, which later tells dropped or drawn round
      // brackets from bars.
      const std::string close = t.text == "(" ? ")" : "|";
      ++pos_;
      auto g = make(Expr::Group, t.text);
      g->kids.push_back(list());
      if (!at_op(close)) fail("\"" + close + "\" expected");
      ++pos_;
      return g;
    }
    fail(t.kind == Tok::End ? "the text ends too early" : "unexpected \"" + t.text + "\"");
    ++pos_;
    if (pos_ >= t_.size()) pos_ = t_.size() - 1;
    // A placeholder that gives the callers a node to work with; since an error is recorded,
    // whole() does not return it.
    return make(Expr::Number, "0");
  }

  std::vector<Token> t_;
  std::size_t pos_ = 0;
  std::string error_;
};

// --- The tree --------------------------------------------------------------

std::string relation_char(const std::string& op) {
  // Only the typed spellings need replacing; "<", "=" and the rest are drawn as they stand.
  if (op == "<=") return "≤";
  if (op == ">=") return "≥";
  if (op == "!=") return "≠";
  return op;
}

// Declared ahead because as_node and row_of call it and it calls them. The script flag is true
// inside exponents and the limits of sums, where a division stays on one line with a slash instead
// of becoming a fraction.
void items_of(const Expr& e, bool script, std::vector<Json>& out);

bool is_equation(const Expr& e) {
  // A chain counts when all its relations are "=", so "a = b = c" does and "a = b < c" does not.
  return e.kind == Expr::Chain && std::all_of(e.ops.begin(), e.ops.end(), [](const std::string& op) { return op == "="; });
}

// A node on its own: a lone item, or a row.
Json as_node(const Expr& e, bool script) {
  std::vector<Json> items;
  items_of(e, script, items);
  // A lone item stays bare, so the denominator of "R/C" is ["i","C"] and not a row holding it.
  if (items.size() == 1) return std::move(items[0]);
  return row(with_prose_blanks(std::move(items)));
}

// The body of a fraction part, a script or a root: always a row, its
// parentheses dropped where the layout groups it already.
const Expr& ungrouped(const Expr& e) {
  // Nested round brackets are all removed, while bars stay because they carry a meaning: "((a +
  // b))" gives a + b and "|a|" is unchanged.
  return e.kind == Expr::Group && e.text == "(" ? ungrouped(*e.kids[0]) : e;
}

Json row_of(const Expr& e, bool script) {
  std::vector<Json> items;
  items_of(e, script, items);
  return row(with_prose_blanks(std::move(items)));
}

// Goes by the tag "n" of the last item. A number with a unit word ends in an upright leaf and does
// not count.
bool ends_with_number(const std::vector<Json>& items) {
  return !items.empty() && items.back().items()[0].as_string() == "n";
}

bool is_trigonometric(std::string_view name) {
  // Shorter than the list in is_function on purpose of drawing: "ln(a)^2" does not move its
  // exponent to the name but raises the name and bracket together.
  for (const char* f : {"sin", "cos", "tan", "sinh", "cosh", "tanh"}) {
    if (name == f) return true;
  }
  return false;
}

// cos² as a power of the function's name, drawn before its bracket.
bool raised_function(const Json& node) {
  return tag_of(node) == "^" && tag_of(node.items()[1]) == "r" && is_trigonometric(node.items()[1].items()[1].as_string());
}

bool ends_in_subscript(const Json& node) { return tag_of(node) == "_" || tag_of(node) == "^_"; }

// A name, or a name with scripts or an accent.
bool starts_with_letter(const Json& node) {
  const std::string& tag = tag_of(node);
  if (tag == "i" || tag == "a") return true;
  // Scripts are looked through to the base they hang on, so a subscripted N counts as a letter
  // while a raised "cos" does not.
  return (tag == "_" || tag == "^" || tag == "^_") && starts_with_letter(node.items()[1]);
}

// Appends the drawing of an expression to the items already in out. Products look at the last of
// those items to choose their gap, so a caller that passes a fresh list hides what stands to the
// left.
void items_of(const Expr& e, bool script, std::vector<Json>& out) {
  switch (e.kind) {
    case Expr::Number:
      out.push_back(leaf("n", e.text));
      if (!e.unit.empty()) {
        // "%" sits directly against its number, while a unit word gets a thin space.
        if (e.unit != "%") out.push_back(space());
        out.push_back(leaf("r", e.unit));
      }
      return;
    case Expr::Name:
      out.push_back(display_leaf(e.text));
      return;
    case Expr::Text:
      out.push_back(leaf("t", e.text));
      return;
    case Expr::Negate:
      out.push_back(leaf("o", "−"));
      items_of(*e.kids[0], script, out);
      return;
    case Expr::Binary: {
      if (e.text == "/" && !script) {
        // The bar groups both parts, so their outer round brackets go: "(a + b)/2" has the plain
        // sum as numerator. In a script the code below keeps such brackets, because a slash on one
        // line does not group.
        out.push_back(node2("f", as_node(ungrouped(*e.kids[0]), false), as_node(ungrouped(*e.kids[1]), false)));
        return;
      }
      items_of(*e.kids[0], script, out);
      if (e.text == "+") {
        out.push_back(leaf("o", "+"));
      } else if (e.text == "-") {
        out.push_back(leaf("o", "−"));
      } else if (e.text == "/") {
        out.push_back(leaf("o", "/"));
      } else {
        // The right factor is built apart, because its first item decides the gap. "2*3" gets a
        // dot, "2 g" and "a*b" a thin space, "z cos(b)^2" a slightly wider one, "Df Nq" a thin
        // space after the subscript, and "phi S0" none.
        std::vector<Json> right;
        items_of(*e.kids[1], script, right);
        const bool number_next = !right.empty() && right.front().items()[0].as_string() == "n";
        if (ends_with_number(out) && number_next) {
          out.push_back(leaf("o", "·"));
        } else if (ends_with_number(out) || e.text == "*") {
          out.push_back(space());
        } else if (!right.empty() && raised_function(right.front())) {
          // "z cos²(β)": the function word keeps its thin space.
          out.push_back(space_of("0.2"));
        } else if (!out.empty() && !right.empty() && ends_in_subscript(out.back()) && starts_with_letter(right.front())) {
          // "γ D_f N_q": a slanted subscript would touch the next name.
          out.push_back(space());
        }
        for (Json& item : right) out.push_back(std::move(item));
        // Returns here because the right factor is already in place; the shared call below would
        // add it a second time.
        return;
      }
      items_of(*e.kids[1], script, out);
      return;
    }
    case Expr::Power: {
      // A power of a trigonometric function raises its name: cos²(β).
      const Expr& raised = *e.kids[0];
      if (raised.kind == Expr::Call && is_trigonometric(raised.text)) {
        // This gives two items, the raised name and then the bracket, so the bracket is not part
        // of the "^" node.
        out.push_back(node2("^", leaf("r", raised.text), row_of(ungrouped(*e.kids[1]), true)));
        out.push_back(delimited("(", ")", row_of(*raised.kids[0], script)));
        return;
      }
      // A bracketed base keeps its brackets even around a fraction: the
      // power raises the whole group.
      Json base = raised.kind == Expr::Group && raised.text == "("
                      ? delimited("(", ")", row_of(*raised.kids[0], script))
                      : as_node(raised, script);
      // The exponent's own brackets are dropped because its raised position groups it: "R^(1/6)"
      // gets the row 1 / 6.
      out.push_back(node2("^", std::move(base), row_of(ungrouped(*e.kids[1]), true)));
      return;
    }
    case Expr::Call: {
      if (e.text == "abs") {
        out.push_back(delimited("|", "|", row_of(*e.kids[0], script)));
        return;
      }
      if (e.text == "mean") {
        Json accent = Json::array();
        accent.push_back("a");
        accent.push_back("bar");
        accent.push_back(as_node(*e.kids[0], script));
        out.push_back(std::move(accent));
        return;
      }
      if (e.text == "log10") {
        out.push_back(node2("_", leaf("r", "log"), row({leaf("n", "10")})));
        out.push_back(delimited("(", ")", row_of(*e.kids[0], script)));
        return;
      }
      if (e.text == "sum" || e.text == "integral") {
        // sum(body) or sum(body, lower, upper); an integral adds "d" and
        // its variable after the body: integral(body, lower, upper, z).
        const Expr& args = *e.kids[0];
        // Limits need at least three arguments. With fewer, the whole argument is the body, and
        // the two limit slots stay in the node as nulls.
        const bool limits = args.kind == Expr::List && args.kids.size() >= 3;
        Json big = Json::array();
        big.push_back("L");
        big.push_back(e.text == "sum" ? "∑" : "∫");
        big.push_back(limits ? row_of(*args.kids[1], true) : Json());
        big.push_back(limits ? row_of(*args.kids[2], true) : Json());
        out.push_back(std::move(big));
        const Expr& body = limits ? *args.kids[0] : args;
        // A sum or difference after the sign needs brackets, or the sign would seem to cover its
        // first term alone.
        if (body.kind == Expr::Binary && (body.text == "+" || body.text == "-")) {
          out.push_back(delimited("(", ")", row_of(body, script)));
        } else {
          items_of(body, script, out);
        }
        // The fourth argument names the variable: "integral(u, 0, H, z)" is drawn with limits 0
        // and H, then u, a thin space and "d z".
        if (limits && args.kids.size() >= 4) {
          out.push_back(space());
          out.push_back(leaf("r", "d"));
          items_of(*args.kids[3], script, out);
        }
        return;
      }
      if (e.text == "sqrt") {
        Json q = Json::array();
        q.push_back("q");
        q.push_back(row_of(*e.kids[0], script));
        out.push_back(std::move(q));
        return;
      }
      out.push_back(leaf("r", e.text));
      out.push_back(delimited("(", ")", row_of(*e.kids[0], script)));
      return;
    }
    case Expr::Group: {
      // A fraction needs no brackets of its own.
      const Expr& inner = *e.kids[0];
      // Applies to a bracketed division outside scripts. In a script the division is flat, so
      // "1/(a/b)" would change its meaning without the brackets.
      if (!script && e.text == "(" && inner.kind == Expr::Binary && inner.text == "/") {
        items_of(inner, script, out);
        return;
      }
      out.push_back(delimited(e.text, e.text == "(" ? ")" : "|", row_of(*e.kids[0], script)));
      return;
    }
    case Expr::Chain:
      for (std::size_t i = 0; i < e.kids.size(); ++i) {
        if (i > 0) out.push_back(leaf("o", relation_char(e.ops[i - 1])));
        // A fraction stands alone on its side.
        items_of(*e.kids[i], script, out);
      }
      return;
    case Expr::List:
      for (std::size_t i = 0; i < e.kids.size(); ++i) {
        if (i > 0) out.push_back(leaf("p", ","));
        // Depends on the item before the comma: "a = b, c = d" gets the wide space, while "C, R >
        // 0" does not because C is no equation.
        if (i > 0 && !script && is_equation(*e.kids[i - 1])) out.push_back(break_space());
        items_of(*e.kids[i], script, out);
      }
      return;
  }
}

}  // namespace

// Tries the rules from most to least specific: the special table, the split table, an underscore,
// trailing digits, then the plain name. The last two splits call it again on the shorter base, so
// "gam_d" style names and "S0" get Greek letters and table entries for their base too.
Json display_leaf(std::string_view symbol) {
  if (const auto r = special().find(symbol); r != special().end()) return r->second;
  if (const auto s = split_names().find(symbol); s != split_names().end()) {
    Json base = leaf("i", s->second.first);
    const std::string& sub = s->second.second;
    // Subscripts such as "avg" are upright. "α" is also longer than one byte, but its first byte
    // is outside ASCII, so it stays italic.
    const bool roman = sub.size() > 1 && static_cast<unsigned char>(sub[0]) < 0x80;
    return with_subscript(std::move(base), leaf(roman ? "r" : "i", sub));
  }
  // Splits at the first underscore; any later ones stay in the subscript. A leading underscore
  // does not split, since the base would be empty.
  if (const auto underscore = symbol.find('_'); underscore != std::string_view::npos && underscore > 0) {
    return with_subscript(display_leaf(symbol.substr(0, underscore)), subscript_leaf(symbol.substr(underscore + 1)));
  }
  std::size_t digits = symbol.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(symbol[digits - 1]))) --digits;
  // Needs digits at the end and something before them, so "S0" splits into S and 0 while a text of
  // digits alone does not.
  if (digits > 0 && digits < symbol.size()) {
    return with_subscript(display_leaf(symbol.substr(0, digits)), leaf("n", std::string(symbol.substr(digits))));
  }
  return base_leaf(symbol);
}

qv::Result<Json, std::string> notation_tree(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return std::move(tokens).error();
  Parser parser(std::move(tokens).value());
  auto expr = parser.whole();
  if (!expr) return std::move(expr).error();
  std::vector<Json> items;
  items_of(**expr, false, items);
  // The top level is a row even for a single item, so callers can rely on its list of items.
  return row(with_prose_blanks(std::move(items)));
}

// Lists the kind of base of each power, an outer power before those inside it and otherwise from
// left to right. For "y_c = (q^2/g)^(1/3)" that is "(" for the bracketed group and then "name" for
// q.
qv::Result<std::vector<std::string>, std::string> raised_bases(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return std::move(tokens).error();
  Parser parser(std::move(tokens).value());
  auto expr = parser.whole();
  if (!expr) return std::move(expr).error();
  std::vector<std::string> out;
  std::function<void(const Expr&)> walk = [&](const Expr& e) {
    if (e.kind == Expr::Power) {
      const Expr& base = *e.kids[0];
      if (base.kind == Expr::Group) {
        out.push_back(base.text);
      } else if (base.kind == Expr::Call) {
        // Named after how items_of draws the call: abs looks like a group in bars, and mean like a
        // name with an accent.
        out.push_back(base.text == "abs" ? "|" : base.text == "mean" ? "name" : "call");
      } else if (base.kind == Expr::Name || base.kind == Expr::Number) {
        out.push_back("name");
      } else {
        out.push_back("other");
      }
    }
    for (const ExprPtr& kid : e.kids) walk(*kid);
  };
  walk(**expr);
  return out;
}

Json notation_pieces(std::string_view text) {
  Json pieces = Json::array();
  std::string normal;
  // Closes the current run of normal text. It has to run before each script so the pieces keep the
  // order of the text, and it adds nothing for an empty run, as when two scripts touch.
  auto flush = [&] {
    if (normal.empty()) return;
    Json piece = Json::array();
    piece.push_back(normal);
    piece.push_back(Json::integer(0));
    pieces.push_back(std::move(piece));
    normal.clear();
  };
  auto script = [&](std::string body, int style) {
    flush();
    Json piece = Json::array();
    piece.push_back(std::move(body));
    piece.push_back(Json::integer(style));
    pieces.push_back(std::move(piece));
  };
  auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      if (text[i + 1] == '(') {
        // Counting the depth finds the bracket that matches the first, so "^((a+b)/2)" gives
        // "(a+b)/2". If none matches, the rest of the text becomes the script.
        int depth = 0;
        std::size_t j = i + 1;
        for (; j < text.size(); ++j) {
          if (text[j] == '(') ++depth;
          if (text[j] == ')' && --depth == 0) break;
        }
        script(std::string(text.substr(i + 2, j - i - 2)), 1);
        i = j + 1;
      } else {
        std::size_t j = i + 1;
        // Without brackets a script is one optional minus and a run of letters, digits and dots,
        // so "^-0.5 x" raises -0.5 and leaves " x" as normal text.
        if (j < text.size() && text[j] == '-') ++j;
        while (j < text.size() && word_char(text[j])) ++j;
        script(std::string(text.substr(i + 1, j - i - 1)), 1);
        i = j;
      }
    } else if (c == '_' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
      // The run ends at the next underscore, so "C_alpha_mod" gives two lowered pieces, "alpha"
      // and "mod".
      std::size_t j = i + 1;
      while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
      script(std::string(text.substr(i + 1, j - i - 1)), 2);
      i = j;
    } else {
      normal += c;
      ++i;
    }
  }
  // Text after the last script is still waiting in the buffer and would be lost without this.
  flush();
  return pieces;
}

}  // namespace docgen
