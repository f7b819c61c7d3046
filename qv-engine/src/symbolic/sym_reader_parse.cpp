// The parser of the expression reader: recursive descent over Python's
// expression grammar. What the conversion cannot use is kept as an Opaque
// node with its size only.

#include <algorithm>
#include <array>
#include <initializer_list>

#include "qv/symbolic/sym_reader.hpp"

namespace qv {

namespace {

// Words listed here cannot become a NameRef, a lambda parameter or an attribute name. The array
// size is written out and has to be changed together with the list.
constexpr std::array<std::string_view, 35> KEYWORDS = {
    "False", "None",   "True",    "and",      "as",       "assert", "async", "await", "break",
    "class", "continue", "def",   "del",      "elif",     "else",   "except", "finally", "for",
    "from",  "global", "if",      "import",   "in",       "is",     "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",   "return",   "try",      "while",  "with",  "yield"};

bool is_keyword(std::string_view name) {
  return std::find(KEYWORDS.begin(), KEYWORDS.end(), name) != KEYWORDS.end();
}

// Nesting beyond what the reader's text limit allows; the reader never gets
// here, other callers get a refusal instead of an exhausted stack.
constexpr int MAX_NESTING = 1000;

SyntaxPtr make(SyntaxKind kind) {
  auto node = std::make_unique<SyntaxNode>();
  node->kind = kind;
  return node;
}

// The parts are dropped and just their total size stays, so callers must add up syntax_size before
// letting the subtrees go. Convert refuses such a node, but the size limit still counts it.
SyntaxPtr opaque(uint64_t size) {
  SyntaxPtr node = make(SyntaxKind::Opaque);
  node->size = size;
  return node;
}

using Node = std::optional<SyntaxPtr>;

// Each precedence level is a method that calls the next tighter one, and all of them move the
// shared position p_ forward without backtracking. An empty Node means a syntax error and is
// handed straight up. Arithmetic, names, numbers and plain calls become real nodes; other valid
// syntax becomes Opaque. The token list must end with an End token and outlive the parser.
class Parser {
 public:
  explicit Parser(const std::vector<ExprToken>& tokens) : t_(tokens) {}

  // A comma at the top level makes a tuple, kept as Opaque: "1, 2" has size 1 + 1 + 2 = 4. A
  // trailing comma is accepted, while any other token left after the first item refuses the whole
  // text.
  Node whole() {
    if (at_end()) return std::nullopt;
    Node first = expr_parse_item();
    if (!first) return std::nullopt;
    if (!is_op(",")) return at_end() ? std::move(first) : std::nullopt;
    uint64_t sum = syntax_size(**first);
    while (is_op(",")) {
      ++p_;
      if (at_end()) break;
      Node next = expr_parse_item();
      if (!next) return std::nullopt;
      sum += syntax_size(**next);
    }
    if (!at_end()) return std::nullopt;
    return opaque(sum + 2);
  }

 private:
  // Counts the nesting of the recursive rules for the life of one call.
  struct Nest {
    explicit Nest(int& depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    // The check sits in the item, or, not and factor rules, and each recursive path passes at
    // least one of them. A pair of parentheses costs four levels, so 249 pairs around a name reach
    // exactly 1000 and pass, and 250 are refused.
    bool too_deep() const { return depth_ > MAX_NESTING; }
    int& depth_;
  };

  const ExprToken& cur() const { return t_[p_]; }
  // Clamped to the last token, so looking ahead from End stays inside the list.
  const ExprToken& next_token() const { return t_[std::min(p_ + 1, t_.size() - 1)]; }
  bool at_end() const { return cur().kind == ExprTokenKind::End; }
  bool is_op(std::string_view text) const { return cur().kind == ExprTokenKind::Op && cur().text == text; }
  bool is_name(std::string_view text) const { return cur().kind == ExprTokenKind::Name && cur().text == text; }
  // Stops at End, which keeps cur() in range even though cur() itself has no bounds check.
  void advance() {
    if (!at_end()) ++p_;
  }

  Node expr_parse_item() {
    Nest nest(depth_);
    if (nest.too_deep()) return std::nullopt;
    // A starred item is accepted here because tuples may hold one; it can end up just as Opaque.
    if (is_op("*")) {
      advance();
      Node e = expr_parse_bitor();
      if (!e) return std::nullopt;
      return opaque(syntax_size(**e) + 2);
    }
    Node t = expr_parse_or();
    if (!t) return std::nullopt;
    if (is_op(":=")) {
      advance();
      Node v = expr_parse_or();
      if (!v) return std::nullopt;
      return opaque(syntax_size(**t) + syntax_size(**v) + 1);
    }
    return t;
  }

  Node expr_parse_or() {
    Nest nest(depth_);
    if (nest.too_deep()) return std::nullopt;
    if (is_name("lambda")) {
      advance();
      uint64_t parameters = 0;
      // The parameter list is read loosely: names are counted and the listed punctuation is
      // skipped in any order up to the colon. "lambda x: x" gets 2 for the body, 2 for the
      // parameter and 2 more, 6 in all.
      for (;;) {
        if (cur().kind == ExprTokenKind::Name && !is_keyword(cur().text)) {
          ++parameters;
          advance();
        } else if (is_op("*") || is_op(",") || is_op("/") || is_op("=") || is_op("**")) {
          advance();
        } else if (is_op(":")) {
          advance();
          break;
        } else {
          return std::nullopt;
        }
      }
      Node body = expr_parse_or();
      if (!body) return std::nullopt;
      return opaque(syntax_size(**body) + 2 * parameters + 2);
    }
    Node c = expr_parse_or_level();
    if (!c) return std::nullopt;
    if (!is_name("if")) return c;
    advance();
    // The condition stops at the "or" level, so it cannot swallow a second "if". The else branch
    // calls expr_parse_or again, which makes chained conditionals group to the right.
    Node k = expr_parse_or_level();
    if (!k) return std::nullopt;
    if (!is_name("else")) return std::nullopt;
    advance();
    Node o = expr_parse_or();
    if (!o) return std::nullopt;
    return opaque(syntax_size(**c) + syntax_size(**k) + syntax_size(**o) + 1);
  }

  Node expr_parse_or_level() { return expr_parse_keyword_level("or", &Parser::expr_parse_and); }
  Node expr_parse_and() { return expr_parse_keyword_level("and", &Parser::expr_parse_not); }

  // Without the keyword the first operand is returned untouched, so arithmetic keeps its real
  // nodes on the way up. A chain is measured flat, not pairwise: "x and y and z" is 2 + 2 + 2 + 2
  // = 8.
  Node expr_parse_keyword_level(std::string_view keyword, Node (Parser::*next)()) {
    Node first = (this->*next)();
    if (!first || !is_name(keyword)) return first;
    uint64_t sum = syntax_size(**first);
    while (is_name(keyword)) {
      advance();
      Node operand = (this->*next)();
      if (!operand) return std::nullopt;
      sum += syntax_size(**operand);
    }
    return opaque(sum + 2);
  }

  // Consumes a comparison operator when one is next.
  std::optional<bool> comparison_operator() {
    if (cur().kind == ExprTokenKind::Op) {
      for (std::string_view o : {"<", ">", "==", ">=", "<=", "!="}) {
        if (cur().text == o) {
          advance();
          return true;
        }
      }
      return false;
    }
    if (is_name("in")) {
      advance();
      return true;
    }
    if (is_name("not")) {
      advance();
      if (!is_name("in")) return std::nullopt;
      advance();
      return true;
    }
    if (is_name("is")) {
      advance();
      if (is_name("not")) advance();
      return true;
    }
    return false;
  }

  Node expr_parse_not() {
    Nest nest(depth_);
    if (nest.too_deep()) return std::nullopt;
    // "not" takes a whole comparison as its operand, so "not x < y" negates x < y.
    if (is_name("not")) {
      advance();
      Node e = expr_parse_not();
      if (!e) return std::nullopt;
      return opaque(syntax_size(**e) + 2);
    }
    Node first = expr_parse_bitor();
    if (!first) return std::nullopt;
    uint64_t sum = syntax_size(**first);
    uint64_t operators = 0;
    // Chained comparisons form one node: "x < y < z" is 6 for the names, 2 for the operators and 1
    // more, 9 in all.
    for (;;) {
      std::optional<bool> found = comparison_operator();
      if (!found) return std::nullopt;
      if (!*found) break;
      Node operand = expr_parse_bitor();
      if (!operand) return std::nullopt;
      sum += syntax_size(**operand);
      ++operators;
    }
    if (operators == 0) return first;
    return opaque(sum + operators + 1);
  }

  // Loops instead of recursing on the right, so operators of one level group to the left: x-y-z
  // becomes (x-y)-z. The four arithmetic operators build BinOp nodes; the others in a table reduce
  // both sides to a size.
  Node expr_parse_binary_level(std::initializer_list<std::string_view> table, Node (Parser::*next)()) {
    Node left = (this->*next)();
    if (!left) return std::nullopt;
    for (;;) {
      if (cur().kind != ExprTokenKind::Op) return left;
      // Copied before advance(), because cur() then refers to the next token and the operator is
      // still needed below.
      const std::string op = cur().text;
      if (std::find(table.begin(), table.end(), op) == table.end()) return left;
      advance();
      Node right = (this->*next)();
      if (!right) return std::nullopt;
      if (op == "+" || op == "-" || op == "*" || op == "/") {
        SyntaxPtr node = make(SyntaxKind::BinOp);
        node->op = op[0];
        node->children.push_back(std::move(*left));
        node->children.push_back(std::move(*right));
        left = std::move(node);
      } else {
        left = opaque(syntax_size(**left) + syntax_size(**right) + 2);
      }
    }
  }

  // From here down to expr_parse_term the levels run from loosest to tightest binding, and the
  // order of the calls is what sets the precedence.
  Node expr_parse_bitor() { return expr_parse_binary_level({"|"}, &Parser::expr_parse_xor); }
  // This '^' is Python's exclusive or and gives an Opaque node, unlike the '^' stored in a BinOp,
  // which means a power. Text from parse_expr_text has its '^' turned into "**" beforehand.
  Node expr_parse_xor() { return expr_parse_binary_level({"^"}, &Parser::expr_parse_bitand); }
  Node expr_parse_bitand() { return expr_parse_binary_level({"&"}, &Parser::expr_parse_shift); }
  Node expr_parse_shift() { return expr_parse_binary_level({"<<", ">>"}, &Parser::expr_parse_arith); }
  Node expr_parse_arith() { return expr_parse_binary_level({"+", "-"}, &Parser::expr_parse_term); }
  Node expr_parse_term() { return expr_parse_binary_level({"*", "/", "//", "%", "@"}, &Parser::expr_parse_factor); }

  Node expr_parse_factor() {
    Nest nest(depth_);
    if (nest.too_deep()) return std::nullopt;
    if (is_op("+") || is_op("-")) {
      const char op = cur().text[0];
      advance();
      // The operand is a whole factor including its power, so -x**2 is read as -(x**2).
      Node f = expr_parse_factor();
      if (!f) return std::nullopt;
      SyntaxPtr node = make(SyntaxKind::UnaryOp);
      node->op = op;
      node->children.push_back(std::move(*f));
      return node;
    }
    if (is_op("~")) {
      advance();
      Node f = expr_parse_factor();
      if (!f) return std::nullopt;
      return opaque(syntax_size(**f) + 2);
    }
    if (is_name("await")) return std::nullopt;
    Node p = expr_parse_primary();
    if (!p || !is_op("**")) return p;
    advance();
    // Reading the exponent as a factor allows a sign, as in 2**-1, and groups powers to the right:
    // 2**3**2 is 2**(3**2), with exponent 9.
    Node e = expr_parse_factor();
    if (!e) return std::nullopt;
    SyntaxPtr node = make(SyntaxKind::BinOp);
    node->op = '^';
    node->children.push_back(std::move(*p));
    node->children.push_back(std::move(*e));
    return node;
  }

  // The token reference stays usable after advance(), since it points into the caller's list and
  // not at the position.
  Node atom() {
    const ExprToken& token = cur();
    switch (token.kind) {
      case ExprTokenKind::Number: {
        auto literal = read_number_literal(token.text);
        if (!literal) return std::nullopt;
        advance();
        if (auto* i = std::get_if<IntLiteral>(&*literal)) {
          SyntaxPtr node = make(SyntaxKind::IntLiteral);
          node->int_value = std::move(i->value);
          return node;
        }
        SyntaxPtr node = make(SyntaxKind::FloatLiteral);
        node->float_value = std::get<FloatLiteral>(*literal).value;
        return node;
      }
      case ExprTokenKind::Name: {
        // Must precede the keyword test, because these three words are in KEYWORDS and would be
        // refused there.
        if (token.text == "False" || token.text == "True" || token.text == "None") {
          advance();
          return make(SyntaxKind::OtherLiteral);
        }
        if (is_keyword(token.text)) return std::nullopt;
        SyntaxPtr node = make(SyntaxKind::NameRef);
        node->name = token.text;
        advance();
        return node;
      }
      // Adjacent strings join into one literal in Python, so the whole run becomes a single node.
      case ExprTokenKind::String:
        while (cur().kind == ExprTokenKind::String) advance();
        return make(SyntaxKind::OtherLiteral);
      case ExprTokenKind::Op:
        if (token.text == "...") {
          advance();
          return make(SyntaxKind::OtherLiteral);
        }
        if (token.text == "(") return parenthesized();
        // Square brackets and braces also end here, so list, set and dict displays are syntax
        // errors to this parser.
        return std::nullopt;
      case ExprTokenKind::End:
        return std::nullopt;
    }
    return std::nullopt;
  }

  // One item in parentheses returns its own node at no extra size, so (x+1) still converts and
  // measures 5 like x+1. An empty pair or a comma makes a tuple: (x,) is Opaque with size 2 + 2 =
  // 4.
  Node parenthesized() {
    advance();
    if (is_op(")")) {
      advance();
      return opaque(2);
    }
    Node x = expr_parse_item();
    if (!x) return std::nullopt;
    if (is_name("for")) {
      Node c = expr_parse_comprehension(std::move(*x));
      if (!c || !is_op(")")) return std::nullopt;
      advance();
      return c;
    }
    if (is_op(")")) {
      advance();
      return x;
    }
    uint64_t sum = syntax_size(**x);
    while (is_op(",")) {
      advance();
      if (is_op(")")) break;
      Node next = expr_parse_item();
      if (!next) return std::nullopt;
      sum += syntax_size(**next);
    }
    if (!is_op(")")) return std::nullopt;
    advance();
    return opaque(sum + 2);
  }

  // Expects the position on the opening parenthesis and the callee already parsed. A trailing
  // comma is allowed.
  Node call(SyntaxPtr callee) {
    advance();  // "("
    std::vector<SyntaxPtr> positional;
    uint64_t keyword_size = 0, extra_size = 0;
    bool keyword_seen = false;
    while (!is_op(")")) {
      // Two tokens are needed to tell f(x=1) from f(x), since both start with a name.
      if (cur().kind == ExprTokenKind::Name && next_token().kind == ExprTokenKind::Op && next_token().text == "=") {
        advance();
        advance();
        Node v = expr_parse_or();
        if (!v) return std::nullopt;
        keyword_size += syntax_size(**v) + 1;
        keyword_seen = true;
      } else if (is_op("*")) {
        advance();
        Node v = expr_parse_or();
        if (!v) return std::nullopt;
        extra_size += syntax_size(**v) + 2;
      } else if (is_op("**")) {
        advance();
        Node v = expr_parse_or();
        if (!v) return std::nullopt;
        extra_size += syntax_size(**v) + 1;
        keyword_seen = true;
      } else {
        Node v = expr_parse_or();
        if (!v) return std::nullopt;
        if (is_name("for")) {
          Node c = expr_parse_comprehension(std::move(*v));
          if (!c) return std::nullopt;
          extra_size += syntax_size(**c);
        } else {
          // As in Python, a positional argument may not follow a keyword or "**" argument: f(a=1,
          // x) is refused.
          if (keyword_seen) return std::nullopt;
          positional.push_back(std::move(*v));
        }
      }
      if (is_op(",")) {
        advance();
      } else if (!is_op(")")) {
        return std::nullopt;
      }
    }
    advance();  // ")"
    // Star arguments, comprehensions and callees other than a bare name lose their structure, so
    // sin(x)(y) becomes Opaque. Keyword arguments keep the NamedCall but leave a nonzero size, by
    // which convert refuses them.
    if (callee->kind == SyntaxKind::NameRef && extra_size == 0) {
      SyntaxPtr node = make(SyntaxKind::NamedCall);
      node->name = std::move(callee->name);
      node->children = std::move(positional);
      node->size = keyword_size;
      return node;
    }
    // Matches the NamedCall rule in syntax_size: a name weighs 2 and the call 1, which is the 3
    // counted there.
    uint64_t size = syntax_size(*callee) + keyword_size + extra_size + 1;
    for (const SyntaxPtr& a : positional) size += syntax_size(*a);
    return opaque(size);
  }

  // Applies calls and attribute accesses from left to right until neither follows. An attribute
  // turns the value into Opaque, with 2 added to its size.
  Node expr_parse_primary() {
    Node value = atom();
    if (!value) return std::nullopt;
    for (;;) {
      if (is_op("(")) {
        value = call(std::move(*value));
        if (!value) return std::nullopt;
      } else if (is_op(".")) {
        advance();
        if (cur().kind != ExprTokenKind::Name || is_keyword(cur().text)) return std::nullopt;
        advance();
        value = opaque(syntax_size(**value) + 2);
      } else {
        return value;
      }
    }
  }

  // Called with the position on "for" and the element already parsed. "x for x in y" is 2 + 1 for
  // the element and 2 + 2 + 1 for the clause, 8 in all.
  Node expr_parse_comprehension(SyntaxPtr element) {
    uint64_t size = syntax_size(*element) + 1;
    element.reset();
    while (is_name("for")) {
      advance();
      // Parsed below the comparison level, since otherwise "in" would be consumed as an operator
      // of the target.
      Node target = expr_parse_bitor();
      if (!target || !is_name("in")) return std::nullopt;
      advance();
      // The "or" level leaves a following "if" to the filter loop; expr_parse_or would take it as
      // a conditional and demand an "else".
      Node source = expr_parse_or_level();
      if (!source) return std::nullopt;
      size += syntax_size(**target) + syntax_size(**source) + 1;
      while (is_name("if")) {
        advance();
        Node condition = expr_parse_or_level();
        if (!condition) return std::nullopt;
        size += syntax_size(**condition);
      }
    }
    return opaque(size);
  }

  const std::vector<ExprToken>& t_;
  std::size_t p_ = 0;
  int depth_ = 0;
};

}  // namespace

// Weighs a tree in the units the size limit uses. 2*x+1 is 2 + (2 + 1 + 2) + 1 = 8, and sin(x) is
// 3 + 2 = 5. An Opaque node answers from its stored total.
uint64_t syntax_size(const SyntaxNode& node) {
  switch (node.kind) {
    case SyntaxKind::IntLiteral:
    case SyntaxKind::FloatLiteral:
    case SyntaxKind::OtherLiteral:
      return 1;
    case SyntaxKind::NameRef:
      return 2;
    case SyntaxKind::BinOp:
      return 2 + syntax_size(*node.children[0]) + syntax_size(*node.children[1]);
    case SyntaxKind::UnaryOp:
      return 2 + syntax_size(*node.children[0]);
    case SyntaxKind::NamedCall: {
      uint64_t size = 3 + node.size;
      for (const SyntaxPtr& a : node.children) size += syntax_size(*a);
      return size;
    }
    case SyntaxKind::Opaque:
      return node.size;
  }
  return 0;
}

std::optional<SyntaxPtr> expr_parse(const std::vector<ExprToken>& tokens) {
  // The parser reads the current token without a bounds check and stops at End, so a list that is
  // empty or lacks a final End must be refused here.
  if (tokens.empty() || tokens.back().kind != ExprTokenKind::End) return std::nullopt;
  return Parser(tokens).whole();
}

}  // namespace qv
