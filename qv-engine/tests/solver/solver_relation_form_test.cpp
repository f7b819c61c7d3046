/*
 * Checks how a relation's forms are evaluated for one unknown and how the outcome is put into
 * words. The helpers build small expression trees, relation() wraps them into a RelationSpec for x
 * among a and b, and evaluate_form classifies the result by kind. The wording is then checked by
 * passing that outcome through sentence(), which calls check_conditions. Later tests call the
 * residual functions directly or fill in an outcome by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "solver/relation_form.hpp"

namespace {

using qv::ExprFunction;
using qv::ExprTree;
using qv::FormOutcome;
using qv::RelationSpec;
using qv::SymbolEnv;
using Kind = FormOutcome::Kind;

// Closing words shared by the sentences for NoRealValue, ImpossibleMagnitude and Impossible. The
// OutOfRange and InputSign sentences end without them.
const std::string HINT = "These inputs cannot all hold at once: check each value and its unit.";

ExprTree n(double x) { return ExprTree::number(x); }
ExprTree s(const char* name) { return ExprTree::symbol(name); }
// Takes the factory as a function pointer, so sum() and product() share one body. The operands
// keep their order: a first, then b.
ExprTree two(ExprTree (*make)(std::vector<ExprTree>), ExprTree a, ExprTree b) {
  std::vector<ExprTree> nodes;
  nodes.push_back(std::move(a));
  nodes.push_back(std::move(b));
  return make(std::move(nodes));
}
ExprTree sum(ExprTree a, ExprTree b) { return two(ExprTree::sum, std::move(a), std::move(b)); }
ExprTree product(ExprTree a, ExprTree b) { return two(ExprTree::product, std::move(a), std::move(b)); }
ExprTree exp(ExprTree x) {
  std::vector<ExprTree> args;
  args.push_back(std::move(x));
  return ExprTree::call(ExprFunction::Exp, std::move(args));
}

// A relation for x among a (nonnegative) and b, with x of the given sign,
// one form per tree and the given residual terms.
RelationSpec relation(const char* x_sign, std::vector<ExprTree> forms, std::vector<ExprTree> residual) {
  RelationSpec r;
  r.key = "test";
  // Only x carries a description, so sentences call it "level (x)", while a falls back to its kind
  // and reads "length (a)". The sign in the fifth place is what the Impossible and InputSign cases
  // turn on.
  r.symbols = {{"x", "length", "level", "plain", x_sign, std::nullopt},
               {"a", "length", "", "plain", "nonnegative", std::nullopt},
               {"b", "length", "", "plain", "any", std::nullopt}};
  // Iterates by non-const reference so that the trees can be moved out. With no trees the loop
  // body never runs, and r.forms gets no entry for x at all rather than an empty one.
  for (ExprTree& tree : forms) {
    qv::RelationForm form;
    form.form = std::move(tree);
    r.forms["x"].push_back(std::move(form));
  }
  r.residual_terms = std::move(residual);
  return r;
}

// Built once, on first use. Its single kind supplies the unit m that the expected sentences print
// after a number.
const qv::Model& model() {
  static const qv::Model m = [] {
    qv::Model out;
    out.kinds["length"] = qv::QuantityKind{"length", "m", {}, false};
    return out;
  }();
  return m;
}

// texts maps a symbol to its input as the user wrote it. check_conditions gets no environment, so
// without a text the number has to come from the outcome itself.
std::string sentence(const RelationSpec& r, const FormOutcome& outcome,
                     const std::unordered_map<std::string, std::string>& texts = {}) {
  return qv::check_conditions(r.symbols, model(), outcome, texts);
}

// Pushes elements one by one because a braced vector initializer would copy the trees, while
// push_back moves them. The longer overloads build on the shorter ones and keep the argument
// order.
std::vector<ExprTree> list(ExprTree a) {
  std::vector<ExprTree> out;
  out.push_back(std::move(a));
  return out;
}
std::vector<ExprTree> list(ExprTree a, ExprTree b) {
  std::vector<ExprTree> out = list(std::move(a));
  out.push_back(std::move(b));
  return out;
}
std::vector<ExprTree> list(ExprTree a, ExprTree b, ExprTree c) {
  std::vector<ExprTree> out = list(std::move(a), std::move(b));
  out.push_back(std::move(c));
  return out;
}

// (x - p)(x - q): a residual that both p and q satisfy exactly.
std::vector<ExprTree> roots(double p, double q) { return list(product(sum(s("x"), n(-p)), sum(s("x"), n(-q)))); }

// Two ways to the same kind: a relation without a form for x, and a form whose value is infinite.
TEST(SolverRelationForm, NoFormsAndInfiniteForms) {
  RelationSpec none = relation("any", {}, {});
  FormOutcome outcome = qv::evaluate_form(none, "x", {{"a", 1.0}, {"b", 2.0}});
  EXPECT_EQ(outcome.kind, Kind::NoRealValue);
  EXPECT_EQ(sentence(none, outcome),
            "with these inputs, no real value of level (x) satisfies the formula (it would need, for example, the "
            "square root or logarithm of a negative number, or a division by zero). " +
                HINT);

  // a / b with b = 0: infinite, and its size cannot be estimated.
  RelationSpec divided = relation("any", list(product(s("a"), ExprTree::power(s("b"), n(-1)))), list(s("x")));
  EXPECT_EQ(qv::evaluate_form(divided, "x", {{"a", 1.0}, {"b", 0.0}}).kind, Kind::NoRealValue);
}

TEST(SolverRelationForm, ValuesBeyondTheDoubleRange) {
  const SymbolEnv env{{"a", 1.0}, {"b", 2.0}};
  // exp(1000) is 10^(1000 / ln 10), about 10^434.29, far above the double limit. The residual is
  // just x, which a huge value does not satisfy, yet the verdict is about size.
  RelationSpec overflow = relation("any", list(exp(n(1000))), list(s("x")));
  FormOutcome outcome = qv::evaluate_form(overflow, "x", env);
  ASSERT_EQ(outcome.kind, Kind::OutOfRange);
  // The outcome carries the logarithm because the value itself does not fit in a double. The
  // sentence quotes the whole power of ten: 434.29 becomes 1e434.
  EXPECT_NEAR(outcome.log10, 434.2944819032518, 1e-12);
  EXPECT_EQ(sentence(overflow, outcome),
            "with these inputs, level (x) comes out at about 1e434 m, larger than the largest number this program "
            "can represent (about 1e308).");

  // This value is both too large and of the wrong sign, and the sign decides the kind:
  // ImpossibleMagnitude instead of OutOfRange. As the logarithm describes the magnitude alone, the
  // minus is kept in outcome.sign.
  RelationSpec negative = relation("positive", list(product(n(-1), exp(n(1000)))), list(s("x")));
  outcome = qv::evaluate_form(negative, "x", env);
  ASSERT_EQ(outcome.kind, Kind::ImpossibleMagnitude);
  EXPECT_EQ(outcome.sign, -1.0);
  EXPECT_EQ(sentence(negative, outcome),
            "with these inputs, level (x) would come out at about -1e434 m, which is impossible: it must be greater "
            "than zero. " +
                HINT);

  // 1e-310 is a nonzero subnormal double, below the smallest normal one of about 2.2e-308. It
  // still counts as out of range instead of being returned as Solved.
  RelationSpec subnormal = relation("any", list(n(1e-310)), list(s("x")));
  outcome = qv::evaluate_form(subnormal, "x", env);
  ASSERT_EQ(outcome.kind, Kind::OutOfRange);
  EXPECT_EQ(sentence(subnormal, outcome),
            "with these inputs, level (x) comes out at about 1e-310 m, smaller than the smallest number this "
            "program can represent (about 1e-308): it is effectively zero.");
}

TEST(SolverRelationForm, DistinctValuesAndSigns) {
  const SymbolEnv env{{"a", 1.0}, {"b", 2.0}};
  // The two forms differ by 1e-10, about 3e-11 of their size, so they count as one value and the
  // first is returned. roots() lets both satisfy the residual, so neither is dropped for that
  // reason.
  RelationSpec close = relation("any", list(n(3.0), n(3.0000000001)), roots(3.0, 3.0000000001));
  FormOutcome outcome = qv::evaluate_form(close, "x", env);
  EXPECT_EQ(outcome.kind, Kind::Solved);
  EXPECT_EQ(outcome.value, 3.0);

  // Here the gap is 0.1, so both values stay and the request is undecided.
  RelationSpec apart = relation("any", list(n(3.0), n(3.1)), roots(3.0, 3.1));
  outcome = qv::evaluate_form(apart, "x", env);
  ASSERT_EQ(outcome.kind, Kind::Several);
  EXPECT_EQ(outcome.values, (std::vector<double>{3.0, 3.1}));
  EXPECT_EQ(sentence(apart, outcome),
            "these inputs allow 2 values of level (x): 3 m, 3.1 m. The formula alone cannot choose between them; "
            "use a capability or a condition that tells them apart.");

  // The residual x + 2 is exactly zero at -2, so the value satisfies the relation and fails on the
  // required sign alone.
  RelationSpec negative = relation("positive", list(n(-2)), list(s("x"), n(2)));
  outcome = qv::evaluate_form(negative, "x", env);
  ASSERT_EQ(outcome.kind, Kind::Impossible);
  EXPECT_EQ(sentence(negative, outcome),
            "with these inputs, level (x) would come out as -2 m, which is impossible: it must be greater than "
            "zero. " +
                HINT);

  // The same relation with a = -3 reports the input first: a must be nonnegative, and that is
  // named before the impossible x is mentioned, even though the form does not use a.
  outcome = qv::evaluate_form(negative, "x", {{"a", -3.0}, {"b", 2.0}});
  ASSERT_EQ(outcome.kind, Kind::InputSign);
  EXPECT_EQ(outcome.symbol, "a");
  EXPECT_EQ(sentence(negative, outcome, {{"a", "-3 m"}}),
            "length (a) must be zero or more, but it was given as -3 m. Check this input.");
  // Without the user's text the sentence formats the number from the outcome with the kind's unit,
  // and gives the same words here.
  EXPECT_EQ(sentence(negative, outcome),
            "length (a) must be zero or more, but it was given as -3 m. Check this input.");
}

TEST(SolverRelationForm, CandidateWithoutCertainDigitsBecomesZero) {
  // a - b with a one unit in the last place above b: the error bound exceeds the difference.
  const SymbolEnv env{{"a", 1.0000000000000002}, {"b", 1.0}};
  auto difference = [] { return sum(s("a"), product(n(-1), s("b"))); };
  // The residual is x - a + b. At the replaced value 0 it is about -2.2e-16, small enough for the
  // candidate to pass.
  auto residual = [] { return list(s("x"), product(n(-1), s("a")), s("b")); };

  FormOutcome outcome = qv::evaluate_form(relation("any", list(difference()), residual()), "x", env);
  ASSERT_EQ(outcome.kind, Kind::Solved);
  EXPECT_EQ(outcome.value, 0.0);
  // Six times the double epsilon of about 2.2e-16, while the computed difference is one epsilon.
  EXPECT_EQ(outcome.uncertainty, 1.3322676295501878e-15);

  // The sign is checked after the replacement: the raw difference is positive, but the 0 that
  // takes its place is not, so the strict condition refuses it.
  outcome = qv::evaluate_form(relation("positive", list(difference()), residual()), "x", env);
  ASSERT_EQ(outcome.kind, Kind::Impossible);
  EXPECT_EQ(outcome.values, std::vector<double>{0.0});
}

TEST(SolverRelationForm, ResidualWithinItsOwnErrorBound) {
  // Terms 1 and -(1 - 2e-6) leave a relative residual of about 1e-6; k - k
  // adds nothing to the sum but an error bound of about 2 k eps relative.
  auto residual = [](double k) { return list(n(1.0), n(-(1.0 - 2e-6)), sum(n(k), n(-k))); };
  const SymbolEnv env{{"a", 1.0}, {"b", 2.0}};
  // With k = 2.25e7 the bound is about 2 * 2.25e7 * 2.2e-16 = 1e-8, a hundredth of the residual of
  // 1e-6.
  auto rel = qv::relation_residual(relation("any", {}, residual(2.25e7)), env);
  ASSERT_TRUE(rel.has_value());
  EXPECT_NEAR(rel->first, 1e-6, 1e-9);
  EXPECT_NEAR(rel->second, 1e-8, 1e-10);

  // The residual does not contain x, so the candidate 5 cannot change it and k alone decides. The
  // mismatch stands out from its error bound here, and the candidate is rejected.
  EXPECT_EQ(qv::evaluate_form(relation("any", list(n(5)), residual(2.25e7)), "x", env).kind, Kind::NoRealValue);
  // A hundred times larger k lifts the bound to about 1e-6, the size of the mismatch itself, which
  // then no longer counts against 5.
  FormOutcome passes = qv::evaluate_form(relation("any", list(n(5)), residual(2.25e9)), "x", env);
  EXPECT_EQ(passes.kind, Kind::Solved);
  EXPECT_EQ(passes.value, 5.0);
}

TEST(SolverRelationForm, ResidualSums) {
  const SymbolEnv env{{"a", 2.0}};
  // The value of x is passed separately, as env holds just a. 2 - 2 gives a sum of exactly 0, but
  // the error bound stays above zero.
  auto r = qv::residual_at(list(s("x"), product(n(-1), s("a"))), env, "x", 2.0);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sum, 0.0);
  EXPECT_GT(r->err, 0.0);
  // An unknown symbol and a complex term give no residual, whereas an empty list of terms is valid
  // and sums to 0.
  EXPECT_FALSE(qv::residual_at(list(s("y")), env, "x", 2.0).has_value());
  EXPECT_FALSE(qv::residual_at(list(ExprTree::complex(0, 1)), env, "x", 2.0).has_value());
  auto empty = qv::residual_at({}, env, "x", 2.0);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->sum, 0.0);
}

// These outcomes are filled in by hand with a symbol and a kind, and no values. Cancellation needs
// no number for its sentence; Several and Impossible do, and yield an empty string.
TEST(SolverRelationForm, SentencesWithoutAValueToQuote) {
  RelationSpec r = relation("any", {}, {});
  FormOutcome outcome;
  outcome.symbol = "x";
  outcome.kind = Kind::Cancellation;
  EXPECT_EQ(sentence(r, outcome),
            "with these inputs level (x) cannot be computed reliably: nearly equal quantities cancel in the formula "
            "and no digit of the result survives in double precision. Check each value and its unit.");
  outcome.kind = Kind::Several;
  EXPECT_EQ(sentence(r, outcome), "");
  outcome.kind = Kind::Impossible;
  EXPECT_EQ(sentence(r, outcome), "");
  outcome.kind = Kind::NoRealValue;
  // NoRealValue has a sentence for x, but z is not among the relation's symbols, so there is
  // nothing to name and the text is empty.
  outcome.symbol = "z";
  EXPECT_EQ(sentence(r, outcome), "");
}

}  // namespace
