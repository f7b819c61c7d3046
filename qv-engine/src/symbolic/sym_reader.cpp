// The expression text reader: rewrites of hand-written shorthands, then
// tokens, syntax tree, node limit and conversion to an exact expression.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/fraction_from_float.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/symbolic/sym.hpp"
#include "qv/symbolic/sym_reader.hpp"

namespace qv {

// The match is exact and case-sensitive. The same table also feeds function_power_pattern,
// rewrite_names and convert, so a new row changes the text rewrites as well as the conversion.
std::optional<uint8_t> function_name_code(std::string_view name) {
  for (const FunctionNameRow& row : FUNCTION_NAME_TABLE) {
    if (name == row.name) return row.code;
  }
  return std::nullopt;
}

namespace {

constexpr std::string_view VARIABLE_NAMES = "x, y, z, t";

std::string unsupported_syntax(std::string_view text) { return "unsupported syntax in " + str_repr(text); }

// The fixed patterns cannot fail to compile; if one does, the program is broken.
PatternRef fixed_pattern(std::string_view pattern) {
  auto compiled = re_compile(pattern, 0);
  if (!compiled.ok()) {
    std::fprintf(stderr, "a fixed pattern %s\n", compiled.error().message.c_str());
    std::abort();
  }
  return std::move(compiled).value();
}

// A Pow of a number by a whole exponent only survives when the exact result
// was too large to compute.
bool has_uncomputed_power(const Expr& e) {
  // Products, sums and function arguments are searched too, because the oversized power can sit
  // deep inside an otherwise harmless result.
  switch (e.kind()) {
    case ExprKind::Pow:
      if (e.base().is(ExprKind::Rational) && e.exponent().is_integer()) return true;
      // A Pow that is not itself number-to-integer can still hold one in its base or exponent, so
      // its arguments are searched like those of a sum.
      [[fallthrough]];
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Function:
      for (const Expr& a : e.args()) {
        if (has_uncomputed_power(a)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Builds the exact expression bottom-up: children are converted first, and the first error message
// ends the whole conversion. The text argument is used just for wording errors and never affects
// the result.
Result<Expr, std::string> convert(const SyntaxNode& node, std::string_view text) {
  switch (node.kind) {
    case SyntaxKind::IntLiteral:
      return expr_rational(Rational(node.int_value));
    case SyntaxKind::FloatLiteral: {
      auto q = fraction_from_float(node.float_value);
      if (!q) return unsupported_syntax(text);
      Rational r;
      mpq_set(r.get(), q->get());
      return expr_rational(std::move(r));
    }
    case SyntaxKind::OtherLiteral:
    case SyntaxKind::Opaque:
      return unsupported_syntax(text);
    case SyntaxKind::NameRef: {
      const std::string& n = node.name;
      if (n == "pi") return expr_pi();
      if (n == "e") return expr_e();
      if (n == "x" || n == "y" || n == "z" || n == "t") return expr_symbol(n);
      return "unknown name " + str_repr(n) + " (this capability uses " + std::string(VARIABLE_NAMES) + ")";
    }
    case SyntaxKind::BinOp: {
      QV_TRY(left, convert(*node.children[0], text));
      QV_TRY(right, convert(*node.children[1], text));
      switch (node.op) {
        case '+':
          return expr_add_pair(std::move(left), std::move(right));
        case '-':
          return expr_sub(std::move(left), std::move(right));
        case '*':
          return expr_mul2(std::move(left), std::move(right));
        case '/':
          // The divisor is tested after its own conversion, so the check sees the converted value
          // and not the way it was typed.
          if (right.is_zero()) return std::string("division by zero in the expression");
          return expr_div(std::move(left), std::move(right));
        // The parser stores "**" as the operator '^', which is the one BinOp operator left for
        // this branch.
        default: {
          auto magnitude = exponent_magnitude(right);
          // Tested before expr_pow runs, so a huge power is refused without being computed. The
          // size is absolute: 64 and -64 pass, 65 and -65 do not. An exponent with a variable, as
          // in 2**x, has no magnitude and passes.
          if (magnitude && *magnitude > 64) return std::string("exponents are limited to 64 in size");
          Expr power = expr_pow(std::move(left), std::move(right));
          if (has_uncomputed_power(power)) return std::string("the expression is too complex");
          return power;
        }
      }
    }
    case SyntaxKind::UnaryOp: {
      QV_TRY(operand, convert(*node.children[0], text));
      if (node.op == '-') return expr_neg(std::move(operand));
      return operand;
    }
    case SyntaxKind::NamedCall: {
      auto code = function_name_code(node.name);
      // For a NamedCall, size holds the weight of keyword arguments, so a nonzero value means
      // there were some. sin(x, y=1) and sin(x, y) are both refused here.
      if (!code || node.children.size() != 1 || node.size != 0) return unsupported_syntax(text);
      QV_TRY(argument, convert(*node.children[0], text));
      // The square root has a table code but is built by expr_sqrt, so it must be picked out
      // before the cast. The remaining codes are used directly as FuncKind values, so table and
      // enum must agree.
      if (*code == SQRT_CODE) return expr_sqrt(std::move(argument));
      return expr_func(static_cast<FuncKind>(*code), std::move(argument));
    }
  }
  return unsupported_syntax(text);
}

// The search resumes after the inserted text, so a replacement that contains the searched string
// is not replaced again. The searched string must not be empty, since it would then match at each
// position and the loop would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// Works on code points, so that white space encoded in several bytes is removed whole.
std::string trim_white_space(std::string_view text) {
  std::u32string chars = utf8_decode(text);
  std::size_t a = 0, b = chars.size();
  while (a < b && is_white_space(chars[a])) ++a;
  while (b > a && is_white_space(chars[b - 1])) --b;
  return utf8_encode(std::u32string_view(chars).substr(a, b - a));
}

// Group 1 is the function name, group 2 the digits, and the match ends on the opening parenthesis;
// rewrite_function_powers relies on all three. Row order does not matter for names that share a
// start, because "**" must follow the name. Names go in unescaped, so they must not contain
// pattern characters.
std::string function_power_pattern() {
  std::string names;
  for (const FunctionNameRow& row : FUNCTION_NAME_TABLE) {
    if (!names.empty()) names += '|';
    names += row.name;
  }
  return "\\b(" + names + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(";
}

// sin**2(x) -> (sin(x))**2, at most a few times.
std::string rewrite_function_powers(std::string text) {
  static const std::string pattern_text = function_power_pattern();
  PatternRef pattern = fixed_pattern(pattern_text);
  // Each pass rewrites the leftmost match, and the result no longer matches at that place. Nested
  // powers take one pass each: sin**2(cos**2(x)) becomes (sin(cos**2(x)))**2, then
  // (sin((cos(x))**2))**2.
  for (int pass = 0; pass < EXPR_FUNCTION_POWER_PASSES; ++pass) {
    PyValue subject = py_new_str(text);
    auto found = re_match(*pattern, "search", subject, 0);
    if (!found.ok() || !found->is(PyValueKind::Match)) break;
    const Captures& spans = found->payload<MatchObject>().spans;
    const std::size_t start = spans[0].start, end = spans[0].end;
    const std::size_t open = end - 1;  // the match ends with "("
    int depth = 0;
    std::size_t close = std::string::npos;
    // Counts parentheses from the opening one to find its partner, so an argument such as (x+(y))
    // is taken whole. Without a partner the text is left as it is.
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == std::string::npos) break;
    const std::string name = text.substr(spans[1].start, spans[1].end - spans[1].start);
    const std::string digits = text.substr(spans[2].start, spans[2].end - spans[2].start);
    text = text.substr(0, start) + "(" + name + text.substr(open, close - open + 1) + ")**" + digits +
           text.substr(close + 1);
  }
  return text;
}

bool implicit_letter(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 't' || c == 'e'; }

// xy -> x*y, x(...) -> x*(...); function names and other words stay.
std::string rewrite_names(const std::string& text) {
  // Splits the text into runs of letters and underscores and copies the rest, digits included,
  // unchanged. A run that mixes in other letters, such as theta or xsin, stays one word, so that
  // convert can name it in its error or refuse the call.
  std::string out;
  std::size_t i = 0;
  auto word_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  while (i < text.size()) {
    if (!word_char(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && word_char(text[j])) ++j;
    const std::string run = text.substr(i, j - i);
    const bool call_follows = j < text.size() && text[j] == '(';
    // Function names are tested first and get no '*', since the parenthesis after them opens a
    // real call.
    if (function_name_code(run)) {
      out += run;
    } else if (run == "e" || run == "pi" || run == "x" || run == "y" || run == "z" || run == "t") {
      out += run;
      // Without the '*', the parser would read x(y+1) as a call of a function x, which convert
      // refuses.
      if (call_follows) out += '*';
    } else if (std::all_of(run.begin(), run.end(), implicit_letter)) {
      for (std::size_t k = 0; k < run.size(); ++k) {
        if (k > 0) out += '*';
        out += run[k];
      }
      if (call_follows) out += '*';
    } else {
      out += run;
    }
    i = j;
  }
  return out;
}

}  // namespace

// Gives no value when the expression has free symbols or cannot be evaluated; convert then applies
// no limit to the exponent.
std::optional<double> exponent_magnitude(const Expr& e) {
  std::vector<std::string> names;
  expr_free_symbols(e, names);
  if (!names.empty()) return std::nullopt;
  auto v = expr_evalf(e, lookup_nothing);
  if (!v.ok()) return std::nullopt;
  return std::fabs(*v);
}

Result<Expr, std::string> syntax_to_expr(const SyntaxNode& node, std::string_view text) { return convert(node, text); }

// The pattern must be a valid fixed one, since a compile failure aborts the program. If the
// substitution itself fails, the text comes back unchanged.
std::string rewrite_expr_text(std::string_view pattern, std::string_view replacement, std::string_view text) {
  PatternRef compiled = fixed_pattern(pattern);
  auto replaced = re_sub(*compiled, py_new_str(replacement), py_new_str(text));
  if (!replaced.ok() || !replaced->is(PyValueKind::Str)) return std::string(text);
  return replaced->payload<StrObject>().text;
}

Result<Expr, std::string> parse_expr_text(std::string_view text) {
  const std::string unreadable = "cannot read the expression " + str_repr(text);
  // Must come before the trimming and rewriting, which decode the text or assume it is well
  // formed.
  if (!utf8_valid(text)) return unreadable;
  std::string work = trim_white_space(text);
  // The length is measured on the text as given, in characters and with outer white space, while
  // emptiness is judged after trimming.
  if (work.empty() || utf8_length(text) > EXPR_TEXT_MAX_CHARS) {
    return std::string("the expression is missing or too long");
  }
  static constexpr std::pair<std::string_view, std::string_view> FIXED[] = {
      {"^", "**"},        {"\u2212", "-"}, {"\u00b7", "*"}, {"\u00d7", "*"}, {"\u03c0", "pi"}, {"\u00b2", "**2"},
      {"\u00b3", "**3"}, {"\u03b8", "theta"}, {"{", "("},   {"}", ")"},      {"[", "("},       {"]", ")"},
  };
  // Runs before the function-power step, which knows just "**": sin^2(x) must first become
  // sin**2(x).
  for (const auto& [from, to] : FIXED) work = replace_all(std::move(work), from, to);
  work = rewrite_function_powers(std::move(work));
  work = rewrite_names(work);
  // Turns 2x into 2*x and 3(x) into 3*(x). The lookahead spares exponents, so 2e-3 stays one
  // number while 2e becomes 2*e. In full, 2xy(x+1)^2 goes to 2xy(x+1)**2, 2x*y*(x+1)**2 and then
  // 2*x*y*(x+1)**2.
  work = rewrite_expr_text("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", work);
  // Adds the product after a closing parenthesis: (x+1)(x-1) becomes (x+1)*(x-1).
  work = rewrite_expr_text("\\)\\s*([A-Za-z0-9(])", ")*\\1", work);

  auto tokens = expr_tokenize(work);
  if (!tokens) return unreadable;
  auto tree = expr_parse(*tokens);
  if (!tree) return unreadable;
  // Checked before conversion, so a large tree costs no exact arithmetic. Opaque parts count with
  // their stored size, so oversized unsupported input is reported as too complex.
  if (syntax_size(**tree) >= EXPR_SYNTAX_SIZE_LIMIT) return std::string("the expression is too complex");
  // The original text is passed on, so errors quote what was typed and not the rewritten form.
  QV_TRY(e, syntax_to_expr(**tree, text));
  if (expr_has_undefined(e)) return std::string("the expression is undefined");
  return e;
}

}  // namespace qv
