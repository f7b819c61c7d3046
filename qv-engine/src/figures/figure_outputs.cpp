/*
 * Turns a solution into a flat list of outputs and derives from it what the figures plot, how a
 * series is labelled and the short note that states the answer. figure_context runs the steps in a
 * fixed order: the outputs come first, the focus symbol and the outputs together pick the series,
 * and the note needs all three. A series holds no value, only a symbol and perhaps an index, which
 * output_number and output_label look up in the outputs again. Where symbols repeat, those lookups
 * take the first match.
 */
#include <algorithm>
#include <cmath>

#include "base/plain_text.hpp"
#include "figures/builders.hpp"
#include "figures/figure_context.hpp"
#include "figures/figure_text.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/solver/py_boundary.hpp"

namespace qv {

namespace {

// The result points into the model's own list, so it is usable only while that list stays
// unchanged.
const ProcedureSpec* find_procedure(const Model& model, std::string_view key) {
  for (const ProcedureSpec& procedure : model.procedures) {
    if (procedure.key == key) return &procedure;
  }
  return nullptr;
}

const RelationSpec* find_relation(const Model& model, std::string_view key) {
  for (const RelationSpec& relation : model.relations) {
    if (relation.key == key) return &relation;
  }
  return nullptr;
}

bool is_numeric(const FigureOutput& output) { return json_finite_number(output.value).has_value(); }

// A unit of "1" marks a dimensionless value and is dropped like an empty one, so the text ends at
// the number.
std::string unit_part(const std::string& unit) {
  if (unit.empty() || unit == "1") return std::string();
  return " " + unit;
}

std::size_t characters(std::string_view text) { return plain_text::code_point_count(text); }

// The separator is three characters long, and answer_note adds that 3 by hand when it tests
// whether two texts fit. Change both together.
std::string joined(std::string_view first, std::string_view second) {
  std::string out(first);
  out += ";  ";
  out += second;
  return out;
}

}  // namespace

// A category's number is its place in order of first appearance, so it stays the same for later
// calls on the same context. The list grows although the context is passed as const.
std::size_t category_colour(const FigureContext& context, const std::string& category) {
  std::vector<std::string>& known = context.category_colours;
  const auto found = std::find(known.begin(), known.end(), category);
  if (found != known.end()) return static_cast<std::size_t>(found - known.begin());
  known.push_back(category);
  return known.size() - 1;
}

std::optional<double> json_finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  std::optional<double> x = parse_double(value.number_text());
  // Infinity and NaN count as no number, so callers can compare and divide the result without
  // testing it again.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// A key that names a procedure gives one output per solved value, in the solution's order. For
// other keys the list holds at most one output, built from the solved symbol and its unit.
std::vector<FigureOutput> solution_outputs(const Model& model, std::string_view key, const Solution& solution) {
  std::vector<FigureOutput> out;
  if (const ProcedureSpec* procedure = find_procedure(model, key)) {
    for (const SolutionValue& value : solution.values) {
      std::string meaning;
      for (const OutputSpec& declared : procedure->outputs) {
        if (declared.symbol == value.symbol) {
          meaning = declared.meaning;
          break;
        }
      }
      // A symbol the procedure does not declare keeps an empty meaning, and output_label then
      // shows the symbol instead.
      out.push_back(FigureOutput{value.symbol, value.unit, std::move(meaning), value.value});
    }
    return out;
  }
  if (solution.values.empty()) return out;
  FigureOutput only;
  only.symbol = solution.solved_for.value_or("");
  only.unit = solution.unit.value_or("");
  if (const RelationSpec* relation = find_relation(model, key)) {
    for (const RelationSymbol& symbol : relation->symbols) {
      if (symbol.name == only.symbol) {
        only.meaning = symbol.desc;
        break;
      }
    }
  }
  // A missing or non-finite result leaves the value at its default, but the output is still listed
  // with its symbol, unit and meaning.
  if (solution.value && std::isfinite(*solution.value)) only.value = Json::number(json_double_text(*solution.value));
  out.push_back(std::move(only));
  return out;
}

// The first output with the symbol settles the answer, even when it yields no number. An index of
// 3 needs an array of at least 4 items.
std::optional<double> output_number(const std::vector<FigureOutput>& outputs, const SeriesRef& series) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol != series.symbol) continue;
    if (!series.index) return json_finite_number(output.value);
    if (!output.value.is_array() || output.value.size() <= *series.index) return std::nullopt;
    return json_finite_number(output.value.items()[*series.index]);
  }
  return std::nullopt;
}

// One item that is not a finite number rejects the whole list. An empty list gives an empty
// vector, not nullopt, so callers test the size themselves.
std::optional<std::vector<double>> json_number_list(const std::vector<Json>& values) {
  std::vector<double> out;
  for (const Json& value : values) {
    std::optional<double> x = json_finite_number(value);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

// Tries the forms from most to least specific: number, complex number, list of numbers, short
// label. A value that fails one form falls through to the next, so an array with a text item can
// still get a label.
std::optional<std::string> output_value_text(const FigureOutput& output) {
  const std::string head = output.symbol + " = ";
  if (std::optional<double> x = json_finite_number(output.value))
    return head + format_sig(*x, 4) + unit_part(output.unit);
  if (output.value.is_object()) {
    if (std::optional<ComplexNumber> z = json_complex(output.value)) return head + complex_text(z->re, z->im);
  }
  if (output.value.is_array() && output.value.size() >= 1 && output.value.size() <= 400) {
    if (std::optional<std::vector<double>> list = json_number_list(output.value.items())) {
      std::string text = head + "[";
      for (std::size_t i = 0; i < std::min<std::size_t>(list->size(), 4); ++i) {
        if (i > 0) text += ", ";
        text += format_sig((*list)[i], 4);
      }
      // A list of four is shown whole; a list of five shows four entries and then the dots.
      if (list->size() >= 5) text += ", ...";
      return text + "]" + unit_part(output.unit);
    }
  }
  if (std::optional<std::string> label = short_value_label(output.value)) return head + *label;
  return std::nullopt;
}

// Expects a unit that is not empty, which output_label checks before calling.
std::string meaning_without_unit(std::string_view meaning, std::string_view unit) {
  const std::string open = " (" + std::string(unit);
  // The search goes on after a bracket that merely starts with the same letters. With unit "m",
  // "Width (mean) (m)" fails at "(mean" and matches at "(m)", leaving "Width (mean)".
  for (std::size_t at = meaning.find(open); at != std::string_view::npos; at = meaning.find(open, at + 1)) {
    const std::string_view rest = meaning.substr(at + open.size());
    // "(m)", "(m^2/s, positive toward x = L)", "(m); outside 0..L ...": the
    // name is what stands before the unit, the rest a note on it.
    if (rest.starts_with(")") || rest.starts_with(", ") || rest.starts_with("; "))
      return std::string(meaning.substr(0, at));
  }
  // "(Darcy velocity, m/s)": the unit leaves the note.
  const std::string last = ", " + std::string(unit) + ")";
  if (meaning.ends_with(last)) return std::string(meaning.substr(0, meaning.size() - last.size())) + ")";
  return std::string(meaning);
}

std::string output_label(const std::vector<FigureOutput>& outputs, const SeriesRef& ref) {
  const FigureOutput* found = nullptr;
  for (const FigureOutput& output : outputs) {
    if (output.symbol == ref.symbol) {
      found = &output;
      break;
    }
  }
  const bool unit = found && !found->unit.empty() && found->unit != "1";
  std::string base = found && !found->meaning.empty()
                         ? (unit ? meaning_without_unit(found->meaning, found->unit) : found->meaning)
                         : ref.symbol;
  std::string unit_text = unit ? found->unit : std::string();
  // "(m^3/s per cm)": the meaning's own unit says more than the kind's.
  if (unit) {
    // meaning_without_unit leaves such a bracket alone, because " per" is none of the endings it
    // accepts. "Flux (m^3/s per cm)" with unit "m^3/s" becomes the name "Flux" and the unit "m^3/s
    // per cm"; at + 2 steps over the space and the bracket.
    const std::size_t at = base.find(" (" + found->unit + " per ");
    const std::size_t close = at == std::string::npos ? at : base.find(')', at);
    if (close != std::string::npos) {
      unit_text = base.substr(at + 2, close - at - 2);
      base = base.substr(0, at) + base.substr(close + 1);
    }
  }
  // Only the name is cut to length. The entry number and unit are added afterwards, so they
  // survive a long meaning and the label can exceed the limit.
  std::string label = truncate_text(capitalize_first(base), OUTPUT_LABEL_CHARS);
  if (ref.index) label += ", entry " + std::to_string(*ref.index + 1);
  if (unit) label += " (" + unit_text + ")";
  return label;
}

// The result may match no output, so users of the focus symbol need a fallback.
std::string focus_symbol(const Model& model, std::string_view key, const Solution& solution) {
  if (const ProcedureSpec* procedure = find_procedure(model, key)) return procedure->primary;
  return solution.solved_for.value_or("");
}

// Prefers whole numeric outputs: the focus if it is a number, else the first number in the list.
// Entries of a list are used only when no output is a number.
std::vector<SeriesRef> figure_series(const std::vector<FigureOutput>& outputs, std::string_view focus) {
  const FigureOutput* target = nullptr;
  for (const FigureOutput& output : outputs) {
    if (is_numeric(output) && output.symbol == focus) {
      target = &output;
      break;
    }
  }
  if (!target) {
    for (const FigureOutput& output : outputs) {
      if (is_numeric(output)) {
        target = &output;
        break;
      }
    }
  }
  std::vector<SeriesRef> series;
  if (target) {
    series.push_back(SeriesRef::whole(target->symbol));
    // A dimensionless target is plotted alone, since sharing no unit does not make two quantities
    // comparable.
    if (target->unit.empty() || target->unit == "1") return series;
    const double t = std::fabs(*json_finite_number(target->value));
    for (const FigureOutput& output : outputs) {
      if (series.size() >= 3) break;
      if (!is_numeric(output) || output.symbol == target->symbol || output.unit != target->unit) continue;
      const double v = std::fabs(*json_finite_number(output.value));
      // Companions must lie within a factor of 30 in magnitude, or one curve would flatten the
      // other on a shared axis. For a target of 2, a value of -50 joins (ratio 25) and 0.05 does
      // not (ratio 40). A zero on either side rules the pair out.
      if (t > 0 && v > 0 && std::max(v / t, t / v) <= 30) series.push_back(SeriesRef::whole(output.symbol));
    }
    return series;
  }
  std::vector<const FigureOutput*> candidates;
  for (const FigureOutput& output : outputs) {
    if (output.symbol == focus) candidates.push_back(&output);
  }
  for (const FigureOutput& output : outputs) {
    if (output.symbol != focus) candidates.push_back(&output);
  }
  for (const FigureOutput* candidate : candidates) {
    const Json& value = candidate->value;
    // Lists longer than six are passed over and the next candidate is tried; a list of five or six
    // gives only its first four entries.
    if (!value.is_array() || value.size() < 1 || value.size() > 6 || !json_number_list(value.items())) continue;
    for (std::size_t i = 0; i < std::min<std::size_t>(value.size(), 4); ++i) {
      series.push_back(SeriesRef::entry(candidate->symbol, i));
    }
    break;
  }
  return series;
}

// Picks the first output with a short label. "form" rules a symbol out wherever it appears in the
// name, "_exact" only at the end.
std::optional<std::string> default_shade(const std::vector<FigureOutput>& outputs) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol.ends_with("_exact") || output.symbol.find("form") != std::string::npos) continue;
    if (short_value_label(output.value)) return output.symbol;
  }
  return std::nullopt;
}

std::string answer_note(const std::vector<FigureOutput>& outputs, std::string_view focus,
                        const std::vector<SeriesRef>& series) {
  if (outputs.empty()) return std::string();
  const FigureOutput* answer = nullptr;
  for (const FigureOutput& output : outputs) {
    if (output.symbol == focus && output_value_text(output)) {
      answer = &output;
      break;
    }
  }
  // Reached when the focus has no text. A series that is a list entry is not used here, so the
  // first output stands in.
  if (!answer && !series.empty() && !series.front().is_entry()) {
    for (const FigureOutput& output : outputs) {
      if (output.symbol == series.front().symbol) {
        answer = &output;
        break;
      }
    }
  }
  if (!answer) answer = &outputs.front();
  std::string text = output_value_text(*answer).value_or("");

  // A short numeric answer gets the next output beside it.
  const auto beside_number = [&] {
    // Only the first other output that has a text is considered. If it does not fit, the note
    // stays as it is and no later, shorter one is tried.
    for (const FigureOutput& output : outputs) {
      if (output.symbol == answer->symbol) continue;
      std::optional<std::string> c = output_value_text(output);
      if (!c) continue;
      if (characters(text) + 3 + characters(*c) <= NOTE_CHARS) text = joined(text, *c);
      return;
    }
  };
  if (is_numeric(*answer)) {
    beside_number();
  } else {
    std::optional<std::string> c;
    // For an answer that is not a number, the first numeric output is looked for, skipping labels
    // and lists in between.
    for (const FigureOutput& output : outputs) {
      if (output.symbol == answer->symbol || !is_numeric(output)) continue;
      c = output_value_text(output);
      break;
    }
    if (!c) {
      beside_number();
    } else if (characters(text) + 3 + characters(*c) <= NOTE_CHARS) {
      text = joined(text, *c);
    } else {
      // Both do not fit the note: the number alone.
      text = *c;
    }
  }
  // Still needed after the fit tests, because a single text can be too long by itself.
  return truncate_text(text, NOTE_CHARS);
}

std::optional<FigureContext> figure_context(const Model& model, std::string_view key, const InputList& inputs,
                                            const Solution& base) {
  FigureContext context;
  context.outputs = solution_outputs(model, key, base);
  if (context.outputs.empty()) return std::nullopt;
  context.focus_symbol = focus_symbol(model, key, base);
  context.series = figure_series(context.outputs, context.focus_symbol);
  context.default_shade = default_shade(context.outputs);
  context.answer_note = answer_note(context.outputs, context.focus_symbol, context.series);
  context.input_specs = figure_input_specs(model, key);
  context.inputs = inputs;
  return context;
}

}  // namespace qv
