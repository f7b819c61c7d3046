// Random expressions made and evaluated by sympy at 50 digits, built here in
// the same steps through our builders and evaluated in doubles: the canonical
// forms differ from sympy's, the values must not.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "qv/symbolic/sym.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;

const char* const RANDOM_EXPRESSIONS =
#include "symbolic_random_expressions.inc"
    ;

// Prefix form: "add A B", "sub", "mul", "div", "pow", a function name and its
// argument, "s NAME", "i N", "q P Q", "pi", "E".
Expr read_prefix(std::istringstream& in) {
  std::string word;
  in >> word;
  if (word == "s") {
    in >> word;
    return S(word.c_str());
  }
  if (word == "i") {
    int64_t n;
    in >> n;
    return I(n);
  }
  if (word == "q") {
    int64_t p, q;
    in >> p >> q;
    return Q(p, static_cast<uint64_t>(q));
  }
  if (word == "pi") return pi();
  if (word == "E") return E();
  if (word == "sqrt") return sqrt(read_prefix(in));
  if (auto kind = qv::func_kind_from_name(word)) return f(*kind, read_prefix(in));
  Expr a = read_prefix(in);
  Expr b = read_prefix(in);
  if (word == "add") return a + b;
  if (word == "sub") return a - b;
  if (word == "mul") return a * b;
  if (word == "div") return a / b;
  if (word == "pow") return pow(a, b);
  ADD_FAILURE() << "unknown word " << word;
  return nan();
}

TEST(SymbolicFixture, RandomExpressionsAgreeWithSympy) {
  std::istringstream lines(RANDOM_EXPRESSIONS);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream in(line);
    double expected, px, py, pz;
    in >> expected >> px >> py >> pz;
    Expr e = read_prefix(in);
    auto lookup = [&](std::string_view name) -> std::optional<double> {
      if (name == "x") return px;
      if (name == "y") return py;
      if (name == "z") return pz;
      return std::nullopt;
    };
    auto got = qv::sym_eval_float(e, lookup);
    ASSERT_TRUE(got.ok()) << line << "\n  built: " << text(e);
    EXPECT_LE(std::fabs(*got - expected), 1e-12 * std::fabs(expected))
        << line << "\n  built: " << text(e) << "\n  got: " << *got;
    ++count;
  }
  EXPECT_GE(count, 200);
}

}  // namespace
