/*
 * Checks the figure that plots complex outputs as roots, and the reading and writing of complex
 * numbers beneath it. With a null input `roots_figure` works from the context's outputs alone and
 * spends no samples. With an input it evaluates the fixture's stub answer over a range of that
 * input and draws the path of each output. The stub, its call log and the budget counter carry the
 * evidence, so the answer is set first and the log cleared before each counted run.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using figure_fixture::number;
using qv::FigureContext;
using qv::FigureOutput;
using qv::InputValue;
using qv::Json;
using qv::NativeResult;

Json complex(double re, double im) {
  Json z = Json::object();
  z.set("re", number(re));
  z.set("im", number(im));
  return z;
}

FigureContext context_of(std::vector<FigureOutput> outputs) {
  FigureContext context;
  context.outputs = std::move(outputs);
  return context;
}

TEST(FiguresRoots, UserRootsAloneWithoutAnInput) {
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  // Five roots go in, but the caption names only the first four. A zero imaginary part is dropped
  // (`r2 = 3`), while a zero real part stays (`0 + 1i`).
  std::vector<FigureOutput> outputs = {{"r1", "", "first root", complex(-1, 2)},
                                       {"r2", "", "", complex(3, 0)},
                                       {"r3", "", "", complex(1, -0.5)},
                                       {"r4", "", "", complex(0, 1)},
                                       {"r5", "", "", complex(2, 2)}};
  std::optional<qv::FigureDraft> draft = qv::roots_figure(budget, context_of(outputs), nullptr);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The roots in the complex plane");
  EXPECT_EQ(draft->caption, "Your inputs give r1 = -1 + 2i, r2 = 3, r3 = 1 - 0.5i, r4 = 0 + 1i.");
  EXPECT_EQ(draft->body.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(draft->body.find(R"(<clipPath id="CLIPID"><rect x="96" y="44" width="408" height="234"/></clipPath>)"),
            std::string::npos);

  // A radius among the outputs draws the unit circle; "Radius" does not.
  for (const auto& [symbol, meaning, dashed] :
       {std::tuple{"R", "Radius of the circle", false}, {"R", "spectral radius", true}, {"radius", "", true}}) {
    outputs = {{"r1", "", "", complex(0.25, 0)}, {symbol, "", meaning, number(0.25)}};
    draft = qv::roots_figure(budget, context_of(outputs), nullptr);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->body.find(R"(<circle class="qvp-c4" stroke-dasharray="5 4" cx=")") != std::string::npos, dashed);
    EXPECT_EQ(draft->caption.ends_with(" Dashed: the unit circle."), dashed);
  }
  // A plain number is no root, so there is no figure. The count below covers all the calls above:
  // without an input none of them takes a sample.
  EXPECT_FALSE(qv::roots_figure(budget, context_of({{"y", "", "", number(1)}}), nullptr));
  EXPECT_EQ(budget.count, 0u);
}

TEST(FiguresRoots, TracesFollowEachOutputAsTheInputVaries) {
  figure_fixture::answer_with([](const Call& c) {
    return NativeResult::outputs({{"y", complex(c.number("p"), 1)}, {"u", complex(-c.number("p"), -2)}}, 0.0);
  });
  // This is the fixture's function, which takes inputs, not the local one that takes outputs. The
  // answer has to be in place already, since the caption's y = 2 + 1i comes from it at p = 2.
  const FigureContext context = figure_fixture::context_of({{"p", InputValue::real(2)}});
  qv::FigureInput input;
  input.symbol = "p";
  input.value = 2;
  // A budget of 2 allows two calls. From 100 to 400 the number stays at 31, so there the budget no
  // longer sets it.
  for (const auto& [left, calls] : {std::pair<std::uint64_t, std::size_t>{2, 2}, {100, 31}, {400, 31}}) {
    figure_fixture::calls().clear();
    qv::SampleBudget budget = figure_fixture::budget_of(left);
    const std::optional<qv::FigureDraft> draft = qv::roots_figure(budget, context, &input);
    ASSERT_TRUE(draft);
    EXPECT_EQ(figure_fixture::calls().size(), calls) << left;
    EXPECT_EQ(draft->title, "The roots in the complex plane as p varies");
    EXPECT_EQ(draft->caption,
              "Your inputs give y = 2 + 1i, u = -2 - 2i. The lines trace each root as p runs from 0.5 to 3.5 (the "
              "other inputs as entered).");
    EXPECT_NE(draft->body.find(R"(<path class="qvp-c2" d="M)"), std::string::npos);
  }
  // The log was cleared on each pass, so this reads the last one: sampling starts at the low end
  // of 0.5 to 3.5.
  EXPECT_EQ(figure_fixture::values_of("p").front(), 0.5);
}

TEST(FiguresRoots, ComplexNumbersReadAndWritten) {
  const auto read = [](const std::string& text) { return qv::json_complex(qv::json_read(text).value()); };
  EXPECT_EQ(read("3"), (qv::ComplexNumber{3, 0}));
  EXPECT_EQ(read(R"({"re": 1, "im": -2})"), (qv::ComplexNumber{1, -2}));
  // Both parts must be present and be numbers. `1e999` below is well-formed JSON but overflows a
  // double, so it is refused too.
  EXPECT_FALSE(read(R"({"re": 1})"));
  EXPECT_FALSE(read(R"({"re": "1", "im": 2})"));
  EXPECT_FALSE(read("1e999"));
  EXPECT_EQ(qv::complex_text(1, -2), "1 - 2i");
  EXPECT_EQ(qv::complex_text(1.5, 0), "1.5");
}

}  // namespace
