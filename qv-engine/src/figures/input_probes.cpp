/*
 * Decides which candidate inputs deserve a figure by re-solving the model with each input moved
 * and measuring how far the outputs shift. Each candidate is tried with a list of value sets, and
 * the first set with a measurable effect fixes its scale, series and shading; a candidate without
 * such a set is dropped. The sample budget is shared by all candidates in order, so earlier ones
 * can use up what later ones need. Survivors come back sorted, while a budget too small for
 * probing returns just the first candidate with default settings.
 */
#include <algorithm>
#include <cmath>

#include "figures/figure_context.hpp"
#include "figures/figure_text.hpp"

namespace qv {

namespace {

// Smallest score, and smallest change of a series, that counts as an effect rather than rounding
// noise.
constexpr double EFFECT = 1e-9;
constexpr std::uint64_t PROBE_SAMPLES_MIN = 3;
constexpr std::size_t PROBE_EVALUATIONS = 14;
constexpr std::size_t WALK_SUCCESSES = 8;
constexpr std::size_t MAX_PROBE_SERIES = 12;
constexpr std::size_t MAX_CATEGORIES = 4;

enum class ProbeKind { Relative, Signed, Log, Walk };

struct ProbeItem {
  std::vector<double> values;
  ProbeKind kind = ProbeKind::Relative;
  // Set only for the half and unit pairs; copied to the candidate, so an empty value clears any
  // step it had.
  std::optional<double> step;
};

struct Category {
  std::string symbol;
  std::optional<std::string> base;
};

double rounded(double x) { return static_cast<double>(round_half_away(x)); }

// The order is a preference, since the caller stops at the first item that has an effect.
std::vector<ProbeItem> probe_items(const FigureInput& input) {
  const double v = input.value;
  std::vector<ProbeItem> items;
  const auto pair = [&items](double a, double b, ProbeKind kind = ProbeKind::Relative,
                             std::optional<double> step = std::nullopt) {
    items.push_back(ProbeItem{{a, b}, kind, step});
  };
  if (input.whole) {
    // The wide pair comes first and is at least 1 away: 12 gives 4.8, rounded to 5, so 7 and 17.
    const double a = std::max(rounded(0.4 * std::fabs(v)), 1.0);
    pair(v - a, v + a);
    for (double d : {1.0, 2.0, 3.0, 4.0, 6.0}) pair(v - d, v + d);
    if (std::fabs(v) >= 10 && !input.text_number && !input.entry) {
      ProbeItem walk{{}, ProbeKind::Walk, std::nullopt};
      // Alternates below and above, so the nearest values are tried first: for 20 that is 19, 21,
      // 18, 22 and so on.
      for (int d = 1; d <= 40; ++d) {
        walk.values.push_back(v - d);
        walk.values.push_back(v + d);
      }
      items.push_back(std::move(walk));
    }
    return items;
  }
  if (v != 0) {
    pair(0.6 * v, 1.4 * v);
    pair(0.9 * v, 1.1 * v);
    pair(0.99 * v, 1.01 * v);
  } else {
    pair(-0.5, 0.5);
    pair(-0.05, 0.05);
  }
  // True for multiples of one half: 2.5 adds the pairs 2 and 3 with step 0.5, then 1.5 and 3.5
  // with step 1.
  if (std::fabs(v) <= 50 && 2 * v == std::trunc(2 * v) && !input.text_number && !input.entry) {
    pair(v - 0.5, v + 0.5, ProbeKind::Relative, 0.5);
    pair(v - 1, v + 1, ProbeKind::Relative, 1.0);
  }
  // Twice the magnitude carries the pair across zero: 5 gives -5 and 15, and 0 gives -3 and 3.
  const double d = v == 0 ? 3.0 : 2 * std::fabs(v);
  pair(v - d, v + d, ProbeKind::Signed);
  if (v > 0 && !input.text_number && !input.is_matrix) {
    items.push_back(ProbeItem{{v / 10, 10 * v, v / 3, 3 * v}, ProbeKind::Log, std::nullopt});
  }
  return items;
}

// The single candidate when too few samples are left to probe.
FigureInput unprobed(FigureInput input, const FigureContext& context, std::uint64_t left) {
  input.series = context.series;
  input.shade = context.default_shade;
  const double v = input.value;
  if (!input.entry && input.whole && v >= 16 && !input.text_number) {
    if (left <= 2) {
      const double low = input.min.value_or(0.0);
      std::vector<double> values;
      // Fractions of the value, rounded and without repeats: 20 gives 10, 5, 15, 3, 8, 1 and 18,
      // and the last, 0.625, is dropped as a second 1.
      for (double m : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
        const double x = rounded(m * v);
        if (x >= low && x < v && std::find(values.begin(), values.end(), x) == values.end()) values.push_back(x);
      }
      input.explicit_values = std::move(values);
      input.log_scale = true;
    }
  } else if (!input.whole && v != 0) {
    if (left <= 5) input.explicit_values = std::vector<double>{0.7 * v, 1.3 * v};
  }
  return input;
}

}  // namespace

std::vector<FigureInput> probe_figure_inputs(const InputList& inputs, std::vector<FigureInput> candidates,
                                             const FigureContext& context, SampleBudget& budget) {
  if (candidates.empty()) return {};
  const std::uint64_t left = samples_left(budget);
  if (left <= 9) return {unprobed(std::move(candidates.front()), context, left)};

  std::vector<SeriesRef> probe_series;
  // When the focus is an entry, only the context's own series are measured; otherwise the outputs
  // with a finite number are, up to the cap.
  if (!context.series.empty() && context.series.front().is_entry()) {
    probe_series = context.series;
  } else {
    for (const FigureOutput& output : context.outputs) {
      if (probe_series.size() >= MAX_PROBE_SERIES) break;
      SeriesRef ref = SeriesRef::whole(output.symbol);
      if (json_finite_number(output.value)) probe_series.push_back(std::move(ref));
    }
  }
  // Runs parallel to the probed series; one without a base number keeps a change of 0.
  std::vector<std::optional<double>> base_numbers;
  for (const SeriesRef& ref : probe_series) base_numbers.push_back(output_number(context.outputs, ref));

  std::vector<Category> categories;
  const auto has_category = [&categories](const std::string& symbol) {
    return std::any_of(categories.begin(), categories.end(), [&](const Category& c) { return c.symbol == symbol; });
  };
  // The default shade goes first, so it wins below when several categories change.
  if (context.default_shade) categories.push_back(Category{*context.default_shade, std::nullopt});
  for (const FigureOutput& output : context.outputs) {
    if (categories.size() >= MAX_CATEGORIES) break;
    if (!short_value_label(output.value) || output.symbol.ends_with("_exact") || has_category(output.symbol)) continue;
    categories.push_back(Category{output.symbol, std::nullopt});
  }
  for (Category& category : categories) {
    for (const FigureOutput& output : context.outputs) {
      if (output.symbol == category.symbol) {
        category.base = short_value_label(output.value);
        break;
      }
    }
  }

  std::vector<std::pair<double, FigureInput>> kept;
  for (FigureInput& candidate : candidates) {
    if (samples_left(budget) < PROBE_SAMPLES_MIN) break;
    const auto [lo, hi] = sweep_range(candidate);
    std::size_t evaluations = 0;
    for (const ProbeItem& item : probe_items(candidate)) {
      const bool walk = item.kind == ProbeKind::Walk;
      // The cap is checked between items, not within one: six pairs make 12 evaluations, and a log
      // item of four may still start and end at 16. A walk is exempt from the cap and stops by its
      // own count of successes.
      if (samples_left(budget) < PROBE_SAMPLES_MIN || (evaluations >= PROBE_EVALUATIONS && !walk)) break;
      std::vector<double> largest(probe_series.size(), 0.0);
      std::vector<bool> changed(categories.size(), false);
      std::size_t successes = 0;
      for (double x : item.values) {
        if (walk) {
          if (successes >= WALK_SUCCESSES || samples_left(budget) < PROBE_SAMPLES_MIN) break;
          if ((candidate.min && x < *candidate.min) || (candidate.max && x > *candidate.max)) continue;
        } else if (candidate.whole && (x < lo || x > hi || x == candidate.value)) {
          continue;
        }
        std::optional<Solution> solution = evaluate_sample(budget, sample_input_value(inputs, candidate, x));
        // Failed solves count as evaluations but not as successes, so a walk goes on past values
        // without a solution.
        ++evaluations;
        if (!solution) continue;
        ++successes;
        const std::vector<FigureOutput> outputs = solution_outputs(*budget.model, budget.key, *solution);
        for (std::size_t c = 0; c < probe_series.size(); ++c) {
          std::optional<double> y = output_number(outputs, probe_series[c]);
          if (!y || !base_numbers[c]) continue;
          const double b = *base_numbers[c];
          // Symmetric relative change, from 0 to 1: 100 against 110 gives 10 / 210, about 0.048,
          // and opposite signs give 1. The tiny term avoids 0 / 0 when both are zero, and infinite
          // values give NaN, which is skipped below.
          const double s = std::fabs(*y - b) / (std::fabs(*y) + std::fabs(b) + 1e-300);
          if (!std::isnan(s)) largest[c] = std::max(largest[c], s);
        }
        for (std::size_t c = 0; c < categories.size(); ++c) {
          std::optional<std::string> label;
          for (const FigureOutput& output : outputs) {
            if (output.symbol == categories[c].symbol) {
              label = short_value_label(output.value);
              break;
            }
          }
          // A label that appears or disappears counts as a change too.
          if (label != categories[c].base) changed[c] = true;
        }
      }
      if (successes == 0) continue;
      double score = 0.0;
      for (double s : largest) score = std::max(score, s);
      // The added 1 ranks a changed category at or above any purely numeric effect, which is at
      // most 1.
      if (std::find(changed.begin(), changed.end(), true) != changed.end()) score += 1.0;
      if (!(score > EFFECT)) continue;

      candidate.signed_ = item.kind == ProbeKind::Signed;
      candidate.log_scale = item.kind == ProbeKind::Log;
      candidate.walk = walk;
      candidate.step = item.step;
      candidate.series.clear();
      std::optional<std::size_t> same;
      for (std::size_t c = 0; c < probe_series.size() && !context.series.empty(); ++c) {
        if (probe_series[c] == context.series.front()) {
          same = c;
          break;
        }
      }
      // The context's series stay if the first of them moved or is an entry; otherwise the output
      // that moved most replaces them.
      if (!context.series.empty() && ((same && largest[*same] > EFFECT) || context.series.front().is_entry())) {
        candidate.series = context.series;
      } else {
        std::optional<std::size_t> best;
        for (std::size_t c = 0; c < probe_series.size(); ++c) {
          // On a tie the later output wins.
          if (largest[c] > EFFECT && (!best || largest[c] >= largest[*best])) best = c;
        }
        // If only a category changed, the series stay empty and the candidate sorts after those
        // that show the focus.
        if (best) candidate.series = {probe_series[*best]};
      }
      candidate.shade = context.default_shade;
      for (std::size_t c = 0; c < categories.size(); ++c) {
        if (changed[c]) {
          candidate.shade = categories[c].symbol;
          break;
        }
      }
      kept.emplace_back(score, std::move(candidate));
      break;
    }
  }
  // Inputs that move the answer itself come first, so that the first figure
  // shows the primary output rather than a side quantity.
  const auto shows_focus = [&](const FigureInput& input) {
    return !context.series.empty() && !input.series.empty() && input.series.front() == context.series.front();
  };
  // Being stable, the sort keeps the candidates' given order among equal scores.
  std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
    const bool focus_a = shows_focus(a.second);
    const bool focus_b = shows_focus(b.second);
    if (focus_a != focus_b) return focus_a;
    return a.first > b.first;
  });
  std::vector<FigureInput> out;
  for (auto& [priority, input] : kept) out.push_back(std::move(input));
  return out;
}

}  // namespace qv
