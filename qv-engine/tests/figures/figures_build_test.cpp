/*
 * Runs build_figures from the request to finished figures against a scripted model. Each
 * answer_with call replaces the function that answers the model calls, and build() then passes the
 * fixture's model and a fixed clock, so two runs over the same inputs can be compared as JSON.
 */
#include <gtest/gtest.h>

#include "figures/figure_fixture.hpp"
#include "qv/figures/figures_entry.hpp"

namespace {

using figure_fixture::Call;

std::vector<qv::Figure> build(const qv::InputList& inputs) {
  // The clock returns 1000 on every call, so no time seems to pass between samples.
  return qv::build_figures(figure_fixture::model(), "probe", inputs, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, [] { return std::uint64_t{1000}; });
}

TEST(FiguresBuild, FromTheRequestToFramedFiguresThatRepeat) {
  figure_fixture::answer_with([](const Call& call) {
    // With p = 2 the square doubles to 4 and circular stays at 2, the numbers the caption must end
    // with.
    return figure_fixture::outputs(call.number("p") * (call.text("shape") == "square" ? 2.0 : 1.0));
  });
  const qv::InputList inputs = {{"p", qv::InputValue::integer(2)}, {"shape", qv::InputValue::text("square")}};
  const std::vector<qv::Figure> figures = build(inputs);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "probe-live-1");
  EXPECT_EQ(figures[0].title, "Deflection for each choice of footing shape");
  EXPECT_TRUE(figures[0].caption.ends_with("square: 4; circular: 2. Your inputs: p = 2, shape = square."));
  EXPECT_EQ(qv::figures_to_json(build(inputs)), qv::figures_to_json(figures));

  // A refused base or one without outputs gives no figure.
  figure_fixture::answer_with([](const Call&) { return qv::NativeResult::invalid("no"); });
  EXPECT_TRUE(build(inputs).empty());
  figure_fixture::answer_with([](const Call&) { return qv::NativeResult::outputs({}, 0.0); });
  EXPECT_TRUE(build(inputs).empty());
}

}  // namespace
