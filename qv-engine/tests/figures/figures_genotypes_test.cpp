/*
 * Checks the charts drawn when two text inputs hold genotypes over the same genes. The scripted
 * model turns capitals into numbers, so a result shows which genotype was sent. context_of
 * prepares the inputs and empties the call log, then genotype_figure spends samples from the
 * budget, first on the bars and then on the map. The log and the budget are the shared state that
 * the tests read to see what was run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using qv::FigureContext;
using qv::InputValue;
using qv::NativeResult;

double capitals(const std::string& text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) { return std::isupper(c); }));
}

// y counts the capitals of note and ten times those of other; u lists both.
NativeResult by_capitals(const Call& c) {
  qv::Json list = qv::Json::array();
  list.push_back(figure_fixture::number(capitals(c.text("note"))));
  list.push_back(figure_fixture::number(capitals(c.text("other"))));
  return NativeResult::outputs(
      {{"y", figure_fixture::number(capitals(c.text("note")) + 10 * capitals(c.text("other")))}, {"u", list}}, 0.0);
}

FigureContext context_of(const std::string& note, const std::string& other) {
  // The answer is set before the context is built, so a call made while building it meets
  // by_capitals.
  figure_fixture::answer_with(by_capitals);
  FigureContext context =
      figure_fixture::context_of({{"note", InputValue::text(note)}, {"other", InputValue::text(other)}});
  // Emptied last, so that the counts in the tests hold only the calls of genotype_figure.
  figure_fixture::calls().clear();
  return context;
}

std::vector<std::string> texts_tried(const std::string& symbol) {
  std::vector<std::string> out;
  for (const Call& call : figure_fixture::calls()) out.push_back(call.text(symbol));
  return out;
}

TEST(FiguresGenotypes, BarsOverTheLastGenotypeAndAMapOfTheFirstGenes) {
  const FigureContext context = context_of(" AaBb ", "aabb");
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::vector<qv::FigureDraft> drafts = qv::genotype_figure(budget, context);
  ASSERT_EQ(drafts.size(), 2u);
  const std::vector<std::string> others = texts_tried("other");
  // One gene changes at a time and the entered genotype is not run again: aabb skips aa in the
  // first gene and bb in the second, which leaves two calls for each.
  EXPECT_EQ(std::vector<std::string>(others.begin(), others.begin() + 4),
            (std::vector<std::string>{"AAbb", "Aabb", "aaBB", "aaBb"}));
  // Four calls for the bars and eight for the map, whose nine cells include the entered pair,
  // already known.
  EXPECT_EQ(figure_fixture::calls().size(), 12u);

  EXPECT_EQ(drafts[0].title, "Deflection for each genotype of each gene of other");
  EXPECT_EQ(drafts[0].caption,
            "Each bar: deflection with one gene of other changed to the genotype under it, every other gene and input "
            "as you entered them. Highlighted: your other = aabb, which gives y = 2.");
  for (const char* category : {">AA<", ">Aa<", ">aa<", ">BB<", ">Bb<", ">bb<"}) {
    EXPECT_NE(drafts[0].body.find(category), std::string::npos) << category;
  }
  EXPECT_EQ(drafts[1].title, "Deflection for every genotype of the first gene of note and other");
  EXPECT_EQ(drafts[1].caption,
            "Each cell: deflection with the first gene of note (row) and of other (column) as labelled, every other "
            "gene and input as you entered them (your note = AaBb, other = aabb; y = 2).");
  EXPECT_NE(drafts[1].body.find(">note Aa<"), std::string::npos);
  EXPECT_NE(drafts[1].body.find(">other aa<"), std::string::npos);
}

TEST(FiguresGenotypes, WhatCountsAsAGenotype) {
  // A mixed gene keeps the order it was written in.
  FigureContext context = context_of("aABb", "aabb");
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  std::vector<qv::FigureDraft> drafts = qv::genotype_figure(budget, context);
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_NE(drafts[1].body.find(">note aA<"), std::string::npos);

  // A blank inside, a pair of two different letters, a letter left over and a run of nine genes
  // each leave aabb without a partner. The empty log shows that the texts are judged before a
  // sample is spent.
  for (const char* text : {"Aa Bb", "Ab", "AaB", "AaBbCcDdEeFfGgHhIi"}) {
    context = context_of(text, "aabb");
    budget = figure_fixture::budget_of(400);
    EXPECT_TRUE(qv::genotype_figure(budget, context).empty()) << text;
    EXPECT_TRUE(figure_fixture::calls().empty());
  }
  // Both texts are well formed here, but their second genes differ, B against C.
  context = context_of("AaBb", "AaCc");
  EXPECT_TRUE(qv::genotype_figure(budget, context).empty());
  EXPECT_TRUE(figure_fixture::calls().empty());
}

TEST(FiguresGenotypes, EachChartNeedsItsSamples) {
  // The bars need 4 samples and the map 8 more. With 3 left nothing is run; with 8 the bars leave
  // 4, too few for the map; 12 is just enough for both.
  for (const auto& [left, count, calls] :
       {std::tuple<std::uint64_t, std::size_t, std::size_t>{3, 0, 0}, {8, 1, 4}, {12, 2, 12}}) {
    const FigureContext context = context_of("AaBb", "aabb");
    qv::SampleBudget budget = figure_fixture::budget_of(left);
    EXPECT_EQ(qv::genotype_figure(budget, context).size(), count) << left;
    EXPECT_EQ(figure_fixture::calls().size(), calls) << left;
  }
  // An entry of a list output is named with its position.
  FigureContext context = context_of("AaBb", "aabb");
  // The entry index counts from zero but the caption counts from one, so index 1 is shown as u[2],
  // the capitals in aabb.
  context.series = {qv::SeriesRef::entry("u", 1)};
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::vector<qv::FigureDraft> drafts = qv::genotype_figure(budget, context);
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_TRUE(drafts[0].caption.ends_with("which gives u[2] = 0."));
}

}  // namespace
