// The figures of every capability's first solved worked question, as a user
// meets them: the same documents on every run, titles and captions whole,
// no two figures of an answer under one title, and only finite numbers in
// the markup. And a request whose values overflow draws no NaN.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figure_document.hpp"
#include "qv/figures/figures_entry.hpp"

namespace {

// A clock that stands still: the figures then stop on their planned work
// alone, as on any machine that is not four times too slow.
const qv::MicrosecondClock STILL = [] { return std::uint64_t{1000}; };

std::vector<qv::Figure> figures_of(const std::string& request) {
  const qv::FigureRequest read = qv::read_figure_request(qv::json_read(request).value());
  return qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget, read.ms,
                           std::nullopt, STILL);
}

// The first solved worked request of every capability, as qv-figures gets it.
std::vector<std::string> worked_requests() {
  std::vector<std::string> out;
  std::set<std::string> done;
  for (const qv::Json& form : civil::shared_model().forms) {
    const qv::Json* outcome = form.find("outcome");
    const qv::Json* key = form.find("key");
    const qv::Json* inputs = form.find("inputs");
    if (!outcome || !key || !inputs || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    if (!done.insert(key->as_string()).second) continue;
    out.push_back(R"({"key":)" + qv::json_write(*key) + R"(,"inputs":)" + qv::json_write(*inputs) + "}");
  }
  return out;
}

// Where a text was shortened other than by a list going on with ", ...".
bool cut(const std::string& text) {
  for (std::size_t at = text.find("..."); at != std::string::npos; at = text.find("...", at + 3)) {
    if (at < 2 || text.compare(at - 2, 2, ", ") != 0) return true;
  }
  return false;
}

TEST(FiguresWorkedExamples, RepeatableWholeDistinctAndFinite) {
  const std::vector<std::string> requests = worked_requests();
  ASSERT_EQ(requests.size(), civil::shared_model().procedures.size());
  std::size_t count = 0;
  for (const std::string& request : requests) {
    const std::vector<qv::Figure> figures = figures_of(request);
    EXPECT_EQ(figures_of(request), figures) << request;
    std::set<std::string> titles;
    for (const qv::Figure& figure : figures) {
      ++count;
      EXPECT_FALSE(cut(figure.title)) << figure.slug << ": " << figure.title;
      EXPECT_FALSE(cut(figure.caption)) << figure.slug << ": " << figure.caption;
      EXPECT_TRUE(titles.insert(figure.title).second) << figure.slug << " repeats the title " << figure.title;
      EXPECT_TRUE(qv::finite_markup(figure.svg)) << figure.slug;
    }
  }
  EXPECT_GT(count, 150u);
}

TEST(FiguresWorkedExamples, ValuesThatOverflowDrawNoFigure) {
  // A footing 1e300 km wide: bearing capacities near the largest double,
  // whose bar axis would reach past it.
  const std::vector<qv::Figure> figures = figures_of(
      R"({"key": "terzaghi_bearing_capacity", "inputs": {"c": "20000 Pa", "gam": "18000 N/m^3", "B": "1e300 km",
          "Df": "1.5 m", "Nc": 37.16, "Nq": 22.46, "Ngamma": 19.13, "shape": "square"}})");
  for (const qv::Figure& figure : figures) {
    EXPECT_TRUE(qv::finite_markup(figure.svg)) << figure.slug;
    EXPECT_EQ(figure.svg.find("NaN"), std::string::npos) << figure.slug;
  }
}

}  // namespace
