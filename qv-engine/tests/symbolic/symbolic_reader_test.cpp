// The expression text reader: number literals, tokens, syntax tree sizes,
// conversion, rewrites and every message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "qv/base/number_text.hpp"
#include "qv/symbolic/sym_reader.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::ExprTokenKind;
using qv::SyntaxKind;

// --- number literals ---

std::string literal(const char* text) {
  // The alternative that was chosen goes in front of the value, so "1" read as an integer cannot
  // pass for "1.0" read as a float. Refused text has no value to show and becomes "fail".
  auto r = qv::read_number_literal(text);
  if (!r) return "fail";
  if (auto* i = std::get_if<qv::IntLiteral>(&*r)) return "int " + i->value.to_decimal();
  // std::get throws if the variant holds something other than a FloatLiteral, so a further kind of
  // literal needs its own branch above this line.
  return "float " + qv::float_repr(std::get<qv::FloatLiteral>(*r).value);
}

TEST(SymbolicReaderLiteral, DecimalIntegersAndFloats) {
  // Leading zeros are allowed when the value is zero ("000") or the literal is a float ("00.5"),
  // but "007" fails. A doubled, leading or trailing underscore is refused. Exponents out of range
  // do not fail here: 1e400 becomes inf and 1e-400 becomes 0.0. The whole reader turns the
  // infinite one into a message later.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"0", "int 0"},           {"000", "int 0"},         {"12", "int 12"},         {"007", "fail"},
      {"1_000", "int 1000"},    {"1__0", "fail"},         {"1_", "fail"},           {"_1", "fail"},
      {"1_.5", "fail"},         {"1_e5", "float 100000.0"}, {"1.5", "float 1.5"},     {".5", "float 0.5"},
      {"5.", "float 5.0"},        {"1.e5", "float 100000.0"}, {"1e+5", "float 100000.0"}, {"1E5", "float 100000.0"},
      {"00.5", "float 0.5"},    {"1.2.3", "fail"},        {"1.x", "fail"},          {"1e", "fail"},
      {"1e+", "fail"},          {"1e5e3", "fail"},        {"1e400", "float inf"},   {"1e-400", "float 0.0"},
      {"12ab", "fail"},         {"1e23", "float 1e+23"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(literal(text), want) << text;
  // 200 digits fit no built-in integer type, so the value has to be held as a big integer and come
  // back digit for digit.
  const std::string digits(200, '7');
  EXPECT_EQ(literal(digits.c_str()), "int " + digits);
}

// --- tokens ---

std::string tokens(const std::string& text) {
  // Flattens the token list into one string that a table row can hold. Strings shrink to "S", so
  // their prefix, quotes and content are not compared; numbers and names keep their text behind
  // "N:" and "I:" to stand apart from operators. The End token prints as "$", which is why the
  // successful rows finish with it.
  auto r = qv::expr_tokenize(text);
  if (!r) return "fail";
  std::string out;
  for (const qv::ExprToken& t : *r) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case ExprTokenKind::Number: out += "N:" + t.text; break;
      case ExprTokenKind::Name: out += "I:" + t.text; break;
      case ExprTokenKind::String: out += "S"; break;
      case ExprTokenKind::Op: out += t.text; break;
      case ExprTokenKind::End: out += "$"; break;
    }
  }
  return out;
}

TEST(SymbolicReaderTokens, PythonLexicalRules) {
  // A newline inside brackets is plain space; outside them it ends the expression, and only blank
  // or comment lines may follow. Unbalanced brackets already fail here, before any parsing. Number
  // tokens are cut greedily and not judged: "1.2.3" and "1.x" are one token, which
  // read_number_literal refuses later. A sign joins a number only after an exponent mark, so
  // "1e+5" is one token and "1+5" three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x # note", "I:x $"},
      {"(x\n+ 1)", "( I:x + N:1 ) $"},
      {"x\ny", "fail"},
      {"x\n# note\n", "I:x $"},
      {"x\r\n  \n", "I:x $"},
      {"x \\\n+ 1", "I:x + N:1 $"},
      {"x \\ y", "fail"},
      {"1e+5 1.5e-3 1.2.3 1_000 1.x", "N:1e+5 N:1.5e-3 N:1.2.3 N:1_000 N:1.x $"},
      {"1+5", "N:1 + N:5 $"},
      {".5+x", "N:.5 + I:x $"},
      {"rb'x' f'x'", "S S $"},
      {"ab'x'", "I:ab S $"},
      {"'a' 'b'", "S S $"},
      {"'a", "fail"},
      {"'''a''", "fail"},
      {"'''a'''", "S $"},
      {"''", "S $"},
      {"'a\nb'", "fail"},
      {"'a\\'b'", "S $"},
      {"a ** = b", "I:a ** = I:b $"},
      {"a**=b", "I:a **= I:b $"},
      {"...", "... $"},
      {")(", "fail"},
      {"((x)", "fail"},
      {"x !", "fail"},
      {"x != y", "I:x != I:y $"},
      {"\u03b1", "I:\u03b1 $"},
      {"x $", "fail"},
      {"[x]", "[ I:x ] $"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(tokens(text), want) << text;
}

// --- syntax tree ---

struct Tree {
  // Needed beside kind, because Opaque is also the kind of many texts that parse well.
  bool ok;
  SyntaxKind kind;
  uint64_t size;
};

// A tokenizer failure and a parser failure give the same result, so a row that expects failure
// does not tell which stage refused the text.
Tree tree(const std::string& text) {
  auto t = qv::expr_tokenize(text);
  if (!t) return {false, SyntaxKind::Opaque, 0};
  auto node = qv::expr_parse(*t);
  if (!node) return {false, SyntaxKind::Opaque, 0};
  return {true, (*node)->kind, qv::syntax_size(**node)};
}

TEST(SymbolicReaderParse, KindsAndSizes) {
  // The sizes can be added up by hand: a name counts 2, a literal 1, a unary or binary operator 2
  // plus its operands. "2**3**2" is 3 literals and 2 operators, 3 + 4 = 7; "-2**2" is 2 + 2 + 1 +
  // 1 = 6. Parentheses add nothing, while a call adds 1 to its name and arguments: "sin(x)" is 1 +
  // 2 + 2 = 5. These counts feed the complexity limit, so changing one moves the limit.
  const std::vector<std::tuple<std::string, SyntaxKind, uint64_t>> cases = {
      {"x", SyntaxKind::NameRef, 2},
      {"(((x)))", SyntaxKind::NameRef, 2},
      {"2**3**2", SyntaxKind::BinOp, 7},
      {"a//b", SyntaxKind::Opaque, 6},
      {"a%b", SyntaxKind::Opaque, 6},
      {"a@b", SyntaxKind::Opaque, 6},
      {"a|b", SyntaxKind::Opaque, 6},
      {"a<<b", SyntaxKind::Opaque, 6},
      {"~a", SyntaxKind::Opaque, 4},
      {"a < b < c", SyntaxKind::Opaque, 9},
      {"a not in b", SyntaxKind::Opaque, 6},
      {"a is not b", SyntaxKind::Opaque, 6},
      {"not a", SyntaxKind::Opaque, 4},
      {"a and b or c", SyntaxKind::Opaque, 10},
      {"x if y else z", SyntaxKind::Opaque, 7},
      {"lambda x, y: x", SyntaxKind::Opaque, 8},
      {"sin(x)", SyntaxKind::NamedCall, 5},
      {"sin(x, k=1)", SyntaxKind::NamedCall, 7},
      {"(sin)(x)", SyntaxKind::NamedCall, 5},
      {"sin(*x)", SyntaxKind::Opaque, 7},
      {"(sin)(x)(y)", SyntaxKind::Opaque, 8},
      {"()", SyntaxKind::Opaque, 2},
      {"(x,)", SyntaxKind::Opaque, 4},
      {"(x, y)", SyntaxKind::Opaque, 6},
      {"(x for x in y)", SyntaxKind::Opaque, 8},
      {"x.y", SyntaxKind::Opaque, 4},
      {"'a' 'b'", SyntaxKind::OtherLiteral, 1},
      {"None", SyntaxKind::OtherLiteral, 1},
      {"...", SyntaxKind::OtherLiteral, 1},
      {"*x", SyntaxKind::Opaque, 4},
      {"(y := 2)", SyntaxKind::Opaque, 4},
      {"x, y", SyntaxKind::Opaque, 6},
      {"x,", SyntaxKind::Opaque, 4},
      {"-2**2", SyntaxKind::UnaryOp, 6},
  };
  for (const auto& [text, kind, size] : cases) {
    Tree t = tree(text);
    EXPECT_TRUE(t.ok) << text;
    EXPECT_EQ(t.kind, kind) << text;
    EXPECT_EQ(t.size, size) << text;
  }
  // Not all of these are wrong in Python: "lambda x=1: x" is legal there, but this parser has no
  // default arguments. "(x" is stopped by the tokenizer and "1_" gets through it as a number
  // token.
  for (const char* text : {"a not b", "x if y", "lambda if: x", "f(k=1, x)", "x.if", "await x", "yield", "", "x y",
                           "x = 1", "1_", "(x", "sin(x,,)", "lambda x=1: x", "[x for x in]"}) {
    EXPECT_FALSE(tree(text).ok) << text;
  }
}

TEST(SymbolicReaderParse, GroupingOfOperators) {
  // Prints the tree with brackets around each operator node, so that grouping shows as text. Both
  // results are dereferenced unchecked, so the text passed in must parse.
  auto shape = [](const std::string& text) {
    auto node = std::move(*qv::expr_parse(*qv::expr_tokenize(text)));
    // A std::function, because the lambda has to call itself by name; the capture by reference
    // makes that possible.
    std::function<std::string(const qv::SyntaxNode&)> show = [&](const qv::SyntaxNode& n) -> std::string {
      switch (n.kind) {
        case SyntaxKind::IntLiteral: return n.int_value.to_decimal();
        case SyntaxKind::NameRef: return n.name;
        case SyntaxKind::BinOp: return "(" + show(*n.children[0]) + n.op + show(*n.children[1]) + ")";
        // Starts from a std::string, since adding a char to a bare literal would move a pointer
        // instead of appending. The binary case above begins with a string from show and does not
        // need this.
        case SyntaxKind::UnaryOp: return std::string("(") + n.op + show(*n.children[0]) + ")";
        // Kinds that are not expected here print "?", so a wrong node shows up as a mismatch in
        // the compared text.
        default: return "?";
      }
    };
    return show(*node);
  };
  // Powers group from the right and the other binary operators from the left. A sign before a
  // power covers the whole power, yet an exponent may carry its own sign. The power operator is
  // stored as "^" although the text says "**".
  EXPECT_EQ(shape("2**3**2"), "(2^(3^2))");
  EXPECT_EQ(shape("-2**2"), "(-(2^2))");
  EXPECT_EQ(shape("2**-1"), "(2^(-1))");
  EXPECT_EQ(shape("a-b-c"), "((a-b)-c)");
  EXPECT_EQ(shape("a+b*c/d"), "(a+((b*c)/d))");
}

// --- the whole reader ---

Expr read(const std::string& text) {
  // The check does not stop the test, and ASSERT_ macros cannot be used in a function that returns
  // a value. NaN stands in for the result so that value() is not called on a failure.
  auto r = qv::parse_expr_text(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? r.value() : qv::expr_nan();
}

std::string message(const std::string& text) {
  // The "read " prefix keeps an expression's text from being taken for an error message.
  auto r = qv::parse_expr_text(text);
  return r.ok() ? "read " + qv::expr_to_text(r.value()) : r.error();
}

TEST(SymbolicReaderText, ShorthandsReadAsTheirPlainForms) {
  // Both columns go through the same reader, so a row proves that two spellings agree, not what
  // their value is. Unknown runs of letters split into single variables, "tex" into t*e*x. A digit
  // followed by e is an exponent only if digits follow: "2e3" is 2000, "2e" is 2*e.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2x^2 + 3x - 1", "2*x**2 + 3*x - 1"},
      {"sin^2(x) + cos\u00b2(x)", "sin(x)**2 + cos(x)**2"},
      {"sqrt ** 3 (x)", "(sqrt(x))**3"},
      {"sin**2(x)+cos**2(x)", "sin(x)**2+cos(x)**2"},
      {"xy", "x*y"},
      {"tex", "t*e*x"},
      {"2(x+1)", "2*(x+1)"},
      {"(x+1)(x-1)", "(x+1)*(x-1)"},
      {"x(x+1)", "x*(x+1)"},
      {"3\u03c0", "3*pi"},
      {"[x+1]^2", "(x+1)**2"},
      {"{x}", "x"},
      {"2e3", "2000"},
      {"2e", "2*e"},
      {"2 e", "2*e"},
      {"x + 1   # note", "x + 1"},
      {"(x +\n 1)", "x + 1"},
      {"2 sin^2(x)", "2*sin(x)**2"},
      {"sin(x)cos(x)", "sin(x)*cos(x)"},
      {"3 (x+1)", "3*(x+1)"},
      {"x\u00b7y \u00d7 z \u2212 t\u00b3", "x*y*z - t**3"},
      {"ln(x) + arctan(x)", "log(x) + atan(x)"},
      {"sqrt(4)", "2"},
      {"0/x", "0"},
      {"x - y", "x + (-1)*y"},
      {"+x", "x"},
      {"x**64 + x**y + 2**(1/2)", "x**64 + x**y + sqrt(2)"},
      {"2^64", "18446744073709551616"},
      {"x,", "x"},  // refused below: the tuple is not an expression
  };
  // Stops one short of the end: the last row is refused by the reader, and read() would record a
  // failure for it.
  for (std::size_t i = 0; i + 1 < cases.size(); ++i) {
    EXPECT_TRUE(qv::expr_eq(read(cases[i].first), read(cases[i].second))) << cases[i].first;
  }
  // Decimals become exact fractions of the digits as written: 2.5e-3 is 25/10000 = 1/400. Going
  // through a double would show here, as neither 0.1 nor 1e23 has an exact double.
  EXPECT_EQ(text(read("0.1")), "1/10");
  EXPECT_EQ(text(read("2.5e-3")), "1/400");
  EXPECT_EQ(text(read("1e23")), "100000000000000000000000");
  // Exactly 300 characters, the longest text accepted. Spaces count, since the table of messages
  // refuses the same text with one space more.
  EXPECT_EQ(text(read("x" + std::string(299, ' '))), "x");
  EXPECT_TRUE(qv::expr_eq(read("pi"), qv::expr_pi()));
  EXPECT_TRUE(qv::expr_eq(read("e"), qv::expr_e()));
}

TEST(SymbolicReaderText, EveryMessage) {
  // Ends each unknown-name message and lists the variables that may be used.
  const std::string uses = " (this capability uses x, y, z, t)";
  // Names are reported after the rewrites, so "0x10" has become 0 times x10 and complains about
  // x10. The sin rows show where the function-power shorthand does not apply: a digit directly
  // before sin, or five such powers in one text. Quoted text is escaped as in a Python repr: a
  // newline shows as \n, and text holding a single quote gets double quotes. Divisors are judged
  // by value, so x/(1-1) counts as division by zero.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the expression is missing or too long"},
      {"   ", "the expression is missing or too long"},
      {"x" + std::string(300, ' '), "the expression is missing or too long"},
      {" " + std::string(299, 'x') + " ", "the expression is missing or too long"},
      {"\u03b8", "unknown name 'theta'" + uses},
      {"1j", "unknown name 'j'" + uses},
      {"0x10", "unknown name 'x10'" + uses},
      {"E", "unknown name 'E'" + uses},
      {"sin", "unknown name 'sin'" + uses},
      {"2sin^2(x)", "unknown name 'sin'" + uses},
      {"sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)", "unknown name 'sin'" + uses},
      {"\u03b1", "unknown name '\u03b1'" + uses},
      {"x = 1", "cannot read the expression 'x = 1'"},
      {"x y", "cannot read the expression 'x y'"},
      {"x\ny", "cannot read the expression 'x\\ny'"},
      {"(x", "cannot read the expression '(x'"},
      {"# only a note", "cannot read the expression '# only a note'"},
      {"x !", "cannot read the expression 'x !'"},
      {"007", "cannot read the expression '007'"},
      {"x, y", "unsupported syntax in 'x, y'"},
      {"x,", "unsupported syntax in 'x,'"},
      {"1e400", "unsupported syntax in '1e400'"},
      {"abs(x)", "unsupported syntax in 'abs(x)'"},
      {"sin(x, 2)", "unsupported syntax in 'sin(x, 2)'"},
      {"sin(x=1)", "unsupported syntax in 'sin(x=1)'"},
      {"sin()", "unsupported syntax in 'sin()'"},
      {"True", "unsupported syntax in 'True'"},
      {"'x'", "unsupported syntax in \"'x'\""},
      {"x == 1", "unsupported syntax in 'x == 1'"},
      {"(x, y)", "unsupported syntax in '(x, y)'"},
      {"lambda: 1", "unsupported syntax in 'lambda: 1'"},
      {"x//2", "unsupported syntax in 'x//2'"},
      {"1/0", "division by zero in the expression"},
      {"x/0", "division by zero in the expression"},
      {"x/(1-1)", "division by zero in the expression"},
      {"2^65", "exponents are limited to 64 in size"},
      {"2^-65", "exponents are limited to 64 in size"},
      {"x**65", "exponents are limited to 64 in size"},
      {"2**64.5", "exponents are limited to 64 in size"},
      {"log(0)", "the expression is undefined"},
      {"0**-1", "the expression is undefined"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(message(text), want) << text;
}

TEST(SymbolicReaderText, NodeLimit) {
  // Builds a sum of n terms, 2n - 1 characters long. At 41 terms that is 81 characters, so a
  // refusal comes from the node count and not from the length limit.
  auto terms = [](int n) {
    std::string s = "x";
    for (int i = 1; i < n; ++i) s += "+x";
    return s;
  };
  // 40 names at 2 and 39 additions at 2 make 80 + 78 = 158. One more term makes 162, which is over
  // the limit.
  EXPECT_EQ(qv::syntax_size(**qv::expr_parse(*qv::expr_tokenize(terms(40)))), 158u);
  EXPECT_EQ(message(terms(40)), "read 40*x");
  EXPECT_EQ(message(terms(41)), "the expression is too complex");
  // parentheses around a term add nothing
  EXPECT_EQ(message("(" + terms(39) + ")+((x))"), "read 40*x");
}

TEST(SymbolicReaderText, PowersTooLargeToComputeAreRefused) {
  // The exponents multiply to 64 * 64 * 64 = 262144, and that power is still computed. Each single
  // exponent is 64 and passes the exponent limit, so the next level, 2 to the 16777216, has to be
  // caught by the size of its result.
  EXPECT_EQ(message("((2^64)^64)^64"), "read " + text(pow(I(2), 262144)));
  EXPECT_EQ(message("(((2^64)^64)^64)^64"), "the expression is too complex");
  EXPECT_EQ(message("x*(((3^64)^64)^64)^64"), "the expression is too complex");
  // The root brings the exponent back down, 262144 / 64 = 4096, so a large power on the way does
  // not spoil a result of moderate size.
  EXPECT_EQ(message("(((9^64)^64)^64)^(1/64)"), "read " + text(pow(I(9), 4096)));
}

TEST(SymbolicReaderText, DeepNestingIsReadOrRefusedWithoutCrashing) {
  // 149 levels around x fill 299 characters; the parser itself takes 150 and more.
  const std::string levels = std::string(149, '(') + "x" + std::string(149, ')');
  EXPECT_EQ(message(levels), "read x");
  // These depths call the parser directly, because 2 * 150 + 1 = 301 characters would be refused
  // by the reader's length check first.
  for (int depth : {150, 240}) {
    auto node = qv::expr_parse(*qv::expr_tokenize(std::string(depth, '(') + "x" + std::string(depth, ')')));
    ASSERT_TRUE(node.has_value()) << depth;
    EXPECT_EQ((*node)->kind, SyntaxKind::NameRef);
  }
  // the function-power rewrite adds a level of its own
  EXPECT_EQ(message(std::string(146, '(') + "sin^2(x" + std::string(147, ')')), "read " + text(pow(sin(S("x")), 2)));
  // Nested calls, unlike parentheses, add nodes: 20 calls at 3 and one name at 2 make 62, well
  // within the limit.
  std::string funcs;
  for (int i = 0; i < 20; ++i) funcs += "sin(";
  EXPECT_EQ(message(funcs + "x" + std::string(20, ')')), "read " + text([] {
              Expr e = S("x");
              for (int i = 0; i < 20; ++i) e = sin(e);
              return e;
            }()));
  EXPECT_EQ(message(std::string(150, '(') + "x" + std::string(150, ')')), "the expression is missing or too long");
  // Unary signs and powers nest without brackets; the size limit refuses them.
  EXPECT_EQ(message(std::string(298, '-') + "x"), "the expression is too complex");
  // 100 names and 99 powers count 200 + 198 = 398 nodes in 298 characters, so the text passes the
  // length check and fails on size.
  std::string powers = "x";
  for (int i = 0; i < 99; ++i) powers += "**x";
  EXPECT_EQ(message(powers), "the expression is too complex");
  // 300 characters but 599 bytes in UTF-8. Getting the complexity message rather than the length
  // one shows that the length limit counts characters.
  std::string squares = "x";
  for (int i = 0; i < 299; ++i) squares += "\u00b2";
  EXPECT_EQ(message(squares), "the expression is too complex");
  // Past the reader, the parser refuses nesting deeper than any reader text.
  const std::string abyss = std::string(5000, '(') + "x" + std::string(5000, ')');
  // The tokenizer must accept this text, as its result is dereferenced unchecked; the refusal has
  // to come from the parser. The signs in the next check have no brackets, so counting bracket
  // depth alone would miss them.
  EXPECT_FALSE(qv::expr_parse(*qv::expr_tokenize(abyss)).has_value());
  EXPECT_FALSE(qv::expr_parse(*qv::expr_tokenize(std::string(5000, '-') + "x")).has_value());
}

TEST(SymbolicReaderText, RewriteOfAFixedPattern) {
  // All matches are replaced, and the text between them is copied as it stands. Without a match
  // the text comes back unchanged.
  EXPECT_EQ(qv::rewrite_expr_text("(\\d)\\s*([a-z])", "\\1*\\2", "2 x + 3y"), "2*x + 3*y");
  EXPECT_EQ(qv::rewrite_expr_text("q", "r", "abc"), "abc");
}

}  // namespace

namespace {

// Random texts from the reader's trickiest characters: each gives an
// expression or a message, never a crash.
TEST(SymbolicReaderText, RandomTextsGiveAnExpressionOrAMessage) {
  static const std::vector<std::string> pieces = {
      "(", ")", "[", "]", "{", "}", "x", "y", "t", "e", "E", "2", "0", "9", "64", ".", "_", "^", "**", "*", "/",
      "-", "+", " ", "sin", "sqrt", "ln", "^2(", "\u00b2", "\u03b8", "\u03c0", "\u2212", "'", "\"", "#", "\\",
      "\n", ",", "=", "<", "!", "lambda", "if", "not", "for", "in", "~", "//", "1e5", "1_0", "j", "\u03b1"};
  // The fixed start value gives the same 3000 texts in each run, so a failure can be repeated.
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The product wraps modulo 2^64, which unsigned arithmetic defines. The low bits of such a
    // generator repeat after short periods, so the upper 31 are used.
    return static_cast<std::size_t>(state >> 33);
  };
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Between 0 and 59 pieces, so the empty text can occur too.
    const std::size_t count = next() % 60;
    for (std::size_t i = 0; i < count; ++i) text += pieces[next() % pieces.size()];
    auto r = qv::parse_expr_text(text);
    if (r.ok()) {
      ++read;
    } else {
      EXPECT_FALSE(r.error().empty()) << text;
    }
  }
  // Without this the test would also pass with a reader that refuses everything.
  EXPECT_GT(read, 0);
}

}  // namespace
