/*
 * Chooses the values at which one varying input is solved, the order of solving them, and the
 * wording figures use for inputs and outputs. sweep_samples takes its bounds from sweep_range,
 * lets the first matching kind of input decide the spacing, and then makes sure the user's own
 * value is present. coarse_to_fine_order knows nothing of those values: it orders indices, so a
 * run that stops early has still spread over the range. The naming functions are independent of
 * both and keep no state.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "base/plain_text.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/figures/chart_axes.hpp"

namespace qv {

namespace {

// Counts finite entries of the list; the user's value may still be added on top, giving 65.
constexpr std::size_t MAX_EXPLICIT_SAMPLES = 64;

// Steps outward from v, so k = 0 gives v exactly. With n = 9, h is 4 and the candidates run from v
// - 4s to v + 4s; the clamp limits them to 17. Those outside lo..hi are dropped, v included, and
// sweep_samples then puts v back.
std::vector<double> stepped_samples(double v, double s, double lo, double hi, std::size_t n) {
  const long long h = std::clamp<long long>(static_cast<long long>(n / 2), 1, 8);
  std::vector<double> out;
  for (long long k = -h; k <= h; ++k) {
    const double x = v + static_cast<double>(k) * s;
    if (lo <= x && x <= hi) out.push_back(x);
  }
  return out;
}

std::vector<double> whole_samples(double lo, double hi, std::size_t n) {
  const double span = hi < lo ? 0.0 : std::floor(hi - lo);
  const double m = span + 1;
  // A whole stride keeps samples a whole distance from lo. For lo = 1, hi = 20, n = 8: m = 20, t =
  // 3, giving 1, 4, ... 19, seven samples.
  const double t = std::max(std::ceil(m / static_cast<double>(n)), 1.0);
  std::vector<double> out;
  for (double k = 0; k * t < m; k += 1) out.push_back(lo + k * t);
  return out;
}

}  // namespace

std::vector<double> sweep_samples(const FigureInput& input, std::size_t n) {
  const auto [lo, hi] = sweep_range(input);
  const double v = input.value;
  std::vector<double> samples;
  if (input.explicit_values) {
    for (double x : *input.explicit_values) {
      if (samples.size() == MAX_EXPLICIT_SAMPLES) break;
      if (std::isfinite(x)) samples.push_back(x);
    }
  } else if (input.step) {
    samples = stepped_samples(v, *input.step, lo, hi, n);
  } else if (input.whole) {
    samples = whole_samples(lo, hi, n);
  } else if (input.log_scale && lo > 0) {
    // The floor of 2 avoids dividing by zero when n is 1; lo is then the one sample.
    const double last = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
    // Equal ratios rather than equal gaps: 1 to 100 with n = 3 gives 1, 10, 100. This needs the lo
    // > 0 test above.
    for (std::size_t i = 0; i < n; ++i) samples.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / last));
  } else {
    const double last = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
    for (std::size_t i = 0; i < n; ++i) samples.push_back(lo + static_cast<double>(i) * (hi - lo) / last);
  }
  // Relative, so that a sample differing from v by rounding alone counts as v and no
  // near-duplicate is added.
  const double tol = std::max(std::fabs(v), 1e-300) * 1e-12;
  const bool has_user = std::any_of(samples.begin(), samples.end(), [&](double x) { return std::fabs(x - v) <= tol; });
  if (has_user) return samples;
  samples.push_back(v);
  sort_floats(samples);
  return samples;
}

std::vector<std::size_t> coarse_to_fine_order(std::size_t count) {
  if (count == 0) return {};
  if (count == 1) return {0};
  std::vector<std::size_t> order{0, count - 1};
  // Breadth-first halving: wider intervals are split before narrower ones. A count of 5 gives 0,
  // 4, 2, 1, 3.
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, count - 1}};
  while (!queue.empty()) {
    const auto [a, b] = queue.front();
    queue.pop_front();
    const std::size_t m = (a + b) / 2;
    // Neighbouring ends have no index between them. Stopping here ends the loop and keeps an index
    // from appearing twice.
    if (m == a || m == b) continue;
    order.push_back(m);
    queue.emplace_back(a, m);
    queue.emplace_back(m, b);
  }
  return order;
}

namespace {

// "Azimuths (whole-circle bearings) of the legs" without its notes in
// parentheses.
std::string without_parentheticals(std::string_view text) {
  std::string out;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      // Drops the space before the note too, so that removing it from mid-sentence leaves one
      // space, not two.
      if (depth == 0 && out.ends_with(' ')) out.pop_back();
      ++depth;
    } else if (text[i] == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string input_axis_label(const FigureInput& input) {
  const std::string unit = !input.unit.empty() && input.unit != "1" ? " (" + input.unit + ")" : std::string();
  std::string full = capitalize_first(meaning_for_axis(input.label));
  // A label too long for the axis drops its notes in parentheses, and
  // failing that gives way to the short name; either keeps the entry number.
  if (!input.title_label.empty() && plain_text::code_point_count(full + unit) > X_TITLE_CHARS) {
    std::string bare = without_parentheticals(full);
    full = plain_text::code_point_count(bare + unit) <= X_TITLE_CHARS ? std::move(bare)
                                                                      : capitalize_first(input.title_label);
  }
  // The unit is added after the cut, so a long label never loses it.
  return truncate_text(full, 52) + unit;
}

std::string input_title_name(const FigureInput& input) {
  return input.title_label.empty() ? strip_trailing_parenthetical(input.label) : input.title_label;
}

std::string input_short_name(const FigureInput& input) {
  if (input.text_number) return "the number in " + input.symbol;
  if (!input.entry) return input.symbol;
  const std::size_t entry = *input.entry;
  if (input.is_matrix) {
    // Entries are stored from zero, row by row, and shown from one: entry 5 with 3 columns reads
    // [2,3]. A column count of 0 is taken as 1 to avoid dividing by zero.
    const std::size_t c = input.columns == 0 ? 1 : input.columns;
    return input.symbol + "[" + std::to_string(entry / c + 1) + "," + std::to_string(entry % c + 1) + "]";
  }
  return input.symbol + "[" + std::to_string(entry + 1) + "]";
}

std::string output_meaning(const std::vector<FigureOutput>& outputs, std::string_view symbol) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol == symbol) return output.meaning.empty() ? output.symbol : output.meaning;
  }
  return std::string(symbol);
}

std::optional<std::string> output_value_label(const std::vector<FigureOutput>& outputs,
                                              const std::optional<std::string>& symbol) {
  if (!symbol) return std::nullopt;
  for (const FigureOutput& output : outputs) {
    if (output.symbol == *symbol) return short_value_label(output.value);
  }
  return std::nullopt;
}

}  // namespace qv
