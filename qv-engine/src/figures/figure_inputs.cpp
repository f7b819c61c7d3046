/*
 * Decides which of the user's inputs a figure may vary, over what range, and how a sampled value
 * is written back into the request. Declared inputs are first turned into specs, which are matched
 * by name with what the user typed to give the candidates. Each candidate carries what is needed
 * to rebuild its input later: the typed unit, the whole list or matrix, or the surrounding text.
 * Samples go back as text in a copy of the input list, so the user's own inputs stay unchanged.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/plain_text.hpp"
#include "figures/figure_context.hpp"
#include "figures/figure_text.hpp"
#include "qv/base/number_text.hpp"
#include "solver/coerce.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_CANDIDATES = 10;
constexpr std::size_t MAX_NOTE_INPUTS = 8;
constexpr std::size_t MAX_VECTOR_LENGTH = 64;
constexpr std::size_t MAX_VECTOR_ENTRIES = 6;
constexpr std::size_t MAX_MATRIX_CELLS = 400;
constexpr std::size_t MAX_MATRIX_CANDIDATES = 4;
constexpr std::size_t MAX_TEXT_BYTES = 400;
constexpr std::size_t MAX_TEXT_NUMBERS = 2;
// Six digits let 123456 through and drop 1234567. They also keep the value built digit by digit
// far from overflow.
constexpr std::size_t MAX_RUN_DIGITS = 6;

// Compares with ASCII digits directly, because std::isdigit is undefined for the negative char
// values that UTF-8 bytes can have.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A half-open byte range: `end` is one past the last digit, so text before `start` and from `end`
// on can be kept as it is.
struct DigitRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::int64_t value = 0;
};

// Runs of digits that stand alone as whole numbers: not part of a decimal
// number, and short enough to sweep.
std::vector<DigitRun> numbers_in_text(std::string_view text) {
  std::vector<DigitRun> out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < MAX_TEXT_NUMBERS) {
    if (!is_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    const bool after_point = start > 0 && text[start - 1] == '.';
    const bool before_fraction = i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1]);
    // In "3.14" the "3" stands before a fraction and the "14" after a point, so both are dropped.
    // In "use 3." no digit follows the point and the 3 is kept. The index is already past the run,
    // so continuing cannot loop forever.
    if (after_point || before_fraction || i - start > MAX_RUN_DIGITS) continue;
    std::int64_t value = 0;
    for (std::size_t k = start; k < i; ++k) value = value * 10 + (text[k] - '0');
    out.push_back(DigitRun{start, i, value});
  }
  return out;
}

// Lists both ends of every edge once, in the order first seen, over all edge inputs that can be
// read. The names serve to tell a node's number from a quantity.
std::vector<std::string> node_names(const std::vector<FigureInputSpec>& specs, const InputList& inputs) {
  std::vector<std::string> names;
  const auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& [name, value] : inputs) {
    const FigureInputSpec* spec = find_input_spec(specs, name);
    if (!spec || spec->type != "edges" || !spec->input_spec) continue;
    auto coerced = coerce_input(*spec->input_spec, value);
    if (!coerced || coerced->kind() != CoercedValue::Kind::Edges) continue;
    for (const Edge& edge : coerced->as_edges()) {
      add(edge.first);
      add(edge.second);
    }
  }
  return names;
}

std::string joined_numbers(const std::vector<double>& values, std::size_t first, std::size_t end,
                           std::string_view separator) {
  std::string out;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) out += separator;
    out += float_repr(values[i]);
  }
  return out;
}

// A unit written in words after " in ": "in kPa", "in m^3/s", "in %".
bool unit_after_in(std::string_view meaning) {
  for (std::size_t at = meaning.find(" in "); at != std::string_view::npos; at = meaning.find(" in ", at + 1)) {
    std::string_view word = meaning.substr(at + 4);
    word = word.substr(0, std::min(word.find(' '), word.size()));
    if (word.find_first_of("^/%") != std::string_view::npos) return true;
    // Short words are taken for units: "depth in cm" counts, "head in the pipe" does not, because
    // articles are excepted. "flow in m^3/s" was already caught by its symbols.
    if (word.size() <= 3 && word != "the" && word != "a" && word != "an") return true;
  }
  return false;
}

// Titles name an input by its meaning while that is a plain name of at
// most 40 characters; a meaning with units or notes in it gives way to the
// input's phrase ("pumping rates in m^3/day (negative for injection)" is
// "pumping rates").
std::string title_name(const FigureInputSpec& spec) {
  // The closing parenthesis goes first, so "depth (m)" still counts as a plain name.
  const std::string meaning = strip_trailing_parenthetical(spec.meaning);
  if (meaning.empty()) return spec.symbol;
  // The conditional yields a temporary copy in both cases, and binding it to a const reference
  // keeps it alive to the end of the function.
  const std::string& phrase = spec.input_spec ? spec.input_spec->phrase : std::string();
  const bool plain = meaning.find_first_of("(),;:") == std::string::npos && !unit_after_in(meaning) &&
                     plain_text::code_point_count(meaning) <= 40;
  return plain || phrase.empty() ? meaning : phrase;
}

}  // namespace

std::int64_t round_half_away(double x) {
  if (std::isnan(x)) return 0;
  const double rounded = std::round(x);
  // The bound is 2^63, which a double holds exactly, unlike the largest 64-bit integer. The lower
  // test is strict because -2^63 itself fits. Converting a value beyond either limit would be
  // undefined.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

const FigureInputSpec* find_input_spec(const std::vector<FigureInputSpec>& specs, std::string_view symbol) {
  for (const FigureInputSpec& spec : specs) {
    // The pointer leads into `specs` and holds only while that vector lives and is not changed.
    if (spec.symbol == symbol) return &spec;
  }
  return nullptr;
}

std::vector<FigureInputSpec> figure_input_specs(const Model& model, std::string_view key) {
  std::vector<FigureInputSpec> out;
  // Procedures are searched before relations and the first match ends the search, so a relation is
  // used only when no procedure has the key. An unknown key gives an empty list.
  for (const ProcedureSpec& procedure : model.procedures) {
    if (procedure.key != key) continue;
    for (const InputSpec& declared : procedure.inputs) {
      FigureInputSpec spec;
      if (declared.min) spec.min = declared.min->value;
      if (declared.max) spec.max = declared.max->value;
      // The full declaration is kept because vectors, matrices and edges are later coerced with
      // it.
      spec.input_spec = declared;
      spec.symbol = declared.symbol;
      spec.meaning = declared.meaning;
      spec.type = declared.type.empty() ? "number" : declared.type;
      spec.unit = kind_unit(model, declared.kind);
      spec.choices = spec.type == "boolean" ? std::vector<std::string>{"true", "false"} : declared.choices;
      out.push_back(std::move(spec));
    }
    return out;
  }
  for (const RelationSpec& relation : model.relations) {
    if (relation.key != key) continue;
    for (const RelationSymbol& symbol : relation.symbols) {
      FigureInputSpec spec;
      // Both signs become the same lower limit of 0, which sweeps are later clamped to.
      if (symbol.sign == "positive" || symbol.sign == "nonnegative") spec.min = 0.0;
      spec.symbol = symbol.name;
      spec.meaning = symbol.desc;
      spec.type = "number";
      spec.unit = kind_unit(model, symbol.kind);
      out.push_back(std::move(spec));
    }
    return out;
  }
  return out;
}

std::string inputs_note(const InputList& inputs) {
  if (inputs.empty()) return std::string();
  std::string out = " Your inputs: ";
  // Inputs beyond the eighth are left out of the note, and a value that has no text form is shown
  // as "(list)".
  for (std::size_t i = 0; i < std::min(inputs.size(), MAX_NOTE_INPUTS); ++i) {
    if (i > 0) out += ", ";
    out += inputs[i].first;
    out += " = ";
    std::optional<std::string> text = input_text(inputs[i].second);
    out += text ? truncate_text(*text, 28) : std::string("(list)");
  }
  // A list cut at the end already closes with its dots.
  if (!out.ends_with("...")) out += ".";
  return out;
}

std::vector<FigureInput> collect_figure_inputs(const std::vector<FigureInputSpec>& specs, const InputList& inputs,
                                               const SampleBudget& budget) {
  // Candidates are sorted into three groups that are merged by rank below: single numbers first,
  // then vector entries and numbers in texts, and matrix cells as a last resort.
  std::vector<FigureInput> scalars;
  std::vector<FigureInput> entries;
  std::vector<FigureInput> cells;
  for (const auto& [name, value] : inputs) {
    const FigureInputSpec* spec = find_input_spec(specs, name);
    if (!spec) continue;
    const std::string& base_label = spec->meaning.empty() ? spec->symbol : spec->meaning;
    const std::string short_label = title_name(*spec);
    FigureInput candidate;
    candidate.symbol = name;
    if (spec->type == "number" || spec->type == "integer") {
      std::optional<std::string> text = input_text(value);
      if (!text) continue;
      std::optional<NumberWithUnit> number = split_number_unit(*text);
      if (!number) continue;
      candidate.value = number->value;
      candidate.label = base_label;
      candidate.title_label = short_label;
      candidate.min = spec->min;
      candidate.max = spec->max;
      if (spec->type == "integer") {
        // This also turns away NaN, which never equals itself, and infinity, which exceeds the
        // limit. Up to 1e15 a double holds every whole number exactly, and the value fits a 64-bit
        // integer.
        if (!number->unit.empty() || number->value != std::trunc(number->value) || std::fabs(number->value) > 1e15)
          continue;
        candidate.whole = true;
      } else {
        // The typed unit is stored apart from the displayed one because only it is written back:
        // "5 kPa" sampled at 7.5 becomes "7.5 kPa". A declared unit that the user did not type is
        // for display only.
        candidate.typed_unit = number->unit;
        candidate.unit = number->unit.empty() ? spec->unit : number->unit;
      }
      scalars.push_back(std::move(candidate));
    } else if (spec->type == "vector") {
      if (!spec->input_spec) continue;
      auto coerced = coerce_input(*spec->input_spec, value);
      if (!coerced || coerced->kind() != CoercedValue::Kind::Vector) continue;
      const std::vector<double>& list = coerced->as_vector();
      if (list.empty() || list.size() > MAX_VECTOR_LENGTH) continue;
      for (std::size_t k = 0; k < std::min(list.size(), MAX_VECTOR_ENTRIES); ++k) {
        FigureInput entry = candidate;
        entry.entry = k;
        // Each entry carries the whole list, so a sample can change one number and write the
        // others back unchanged.
        entry.values = list;
        entry.value = list[k];
        entry.label = base_label + ", entry " + std::to_string(k + 1);
        entry.title_label = short_label + ", entry " + std::to_string(k + 1);
        entry.unit = spec->unit;
        entries.push_back(std::move(entry));
      }
    } else if (spec->type == "matrix") {
      if (!spec->input_spec) continue;
      auto coerced = coerce_input(*spec->input_spec, value);
      if (!coerced || coerced->kind() != CoercedValue::Kind::Matrix) continue;
      const std::vector<std::vector<double>>& rows = coerced->as_matrix();
      if (rows.empty() || rows.front().empty()) continue;
      const std::size_t columns = rows.front().size();
      if (rows.size() * columns > MAX_MATRIX_CELLS) continue;
      std::vector<double> flat;
      // Cells are laid out row by row, so one index names a cell. With three columns, index 3 is
      // row 2 column 1 (3 / 3 + 1 and 3 % 3 + 1).
      for (const std::vector<double>& row : rows) flat.insert(flat.end(), row.begin(), row.end());
      for (std::size_t k = 0; k < std::min(flat.size(), MAX_MATRIX_CANDIDATES); ++k) {
        FigureInput cell = candidate;
        cell.entry = k;
        cell.is_matrix = true;
        cell.columns = columns;
        cell.values = flat;
        cell.value = flat[k];
        const std::string place =
            ", row " + std::to_string(k / columns + 1) + " column " + std::to_string(k % columns + 1);
        cell.label = base_label + place;
        cell.title_label = short_label + place;
        cell.unit = spec->unit;
        cells.push_back(std::move(cell));
      }
    } else if (spec->type == "text") {
      std::optional<std::string> text = input_text(value);
      if (!text || text->size() > MAX_TEXT_BYTES) continue;
      if (parse_assignment_text(*text) || formula_variables(*text)) continue;
      for (const DigitRun& run : numbers_in_text(*text)) {
        FigureInput number = candidate;
        number.text_number = TextNumber{*text, run.start, run.end};
        number.value = static_cast<double>(run.value);
        // The digits carry no sign, so a minus stays outside the run. Without this limit, sampling
        // the 5 of "x-5" at -3 would write "x--3".
        number.min = 0.0;
        number.whole = true;
        number.title_label = "the number " + std::to_string(run.value) + " in " + name;
        number.label = number.title_label + " (" + truncate_text(*text, 24) + ")";
        entries.push_back(std::move(number));
      }
    }
  }

  std::vector<FigureInput> out = std::move(scalars);
  // The test keeps the unsigned subtraction from wrapping. With 4 scalars and 12 entries, min(12,
  // 6, 8) adds 6; with no scalars at most 8 entries are taken.
  if (out.size() <= 9) {
    const std::size_t take = std::min({entries.size(), MAX_CANDIDATES - out.size(), std::size_t{8}});
    for (std::size_t i = 0; i < take; ++i) out.push_back(std::move(entries[i]));
  }
  if (!out.empty()) {
    if (out.size() > MAX_CANDIDATES) out.resize(MAX_CANDIDATES);
  } else {
    // Reached only when there are neither scalars nor entries. Three matrices can bring four cells
    // each, so the cap still matters here.
    out = std::move(cells);
    if (out.size() > MAX_CANDIDATES) out.resize(MAX_CANDIDATES);
  }

  const std::vector<std::string> nodes = node_names(specs, inputs);
  if (!nodes.empty()) {
    // Runs after the cuts above, so a node number that is removed is not replaced by a candidate
    // cut earlier.
    std::erase_if(out, [&](const FigureInput& input) { return !not_a_node_number(nodes, specs, input); });
  }

  // Plans about ten samples for each candidate: 45 left allow 4 candidates, and fewer than 20
  // allow just one.
  const std::size_t cap = std::max<std::uint64_t>(1, samples_left(budget) / 10);
  if (out.size() > cap) out.resize(cap);
  return out;
}

bool not_a_node_number(const std::vector<std::string>& node_names, const std::vector<FigureInputSpec>& specs,
                       const FigureInput& input) {
  // NaN and infinity count as ordinary quantities and leave here, before the conversion to an
  // integer.
  if (input.value != std::trunc(input.value) || !std::isfinite(input.value)) return true;
  const std::string text = std::to_string(round_half_away(input.value));
  if (std::find(node_names.begin(), node_names.end(), text) == node_names.end()) return true;
  const FigureInputSpec* spec = find_input_spec(specs, input.symbol);
  // A value equal to a node's name is held back only for inputs declared as number or vector.
  // Integers, matrix cells and numbers in texts may still be varied.
  return !spec || (spec->type != "number" && spec->type != "vector");
}

std::pair<double, double> sweep_range(const FigureInput& input) {
  const double v = input.value;
  double lo = 0.0;
  double hi = 0.0;
  // The branches go by priority: an explicit step beats the log scale, which beats the signed and
  // whole-number rules. A log scale needs a positive value, and without one the later rules apply.
  if (input.step) {
    lo = v - 8 * *input.step;
    hi = v + 8 * *input.step;
  } else if (input.log_scale && v > 0) {
    lo = v / 10;
    hi = 10 * v;
  } else if (input.signed_) {
    // Twice the magnitude always carries the range across zero: -2 gives -6 to 2, and 0 gives -3
    // to 3.
    const double d = v == 0 ? 3.0 : 2 * std::fabs(v);
    lo = v - d;
    hi = v + d;
  } else if (input.whole && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (input.whole) {
    // At 8 the reach is 6, giving 2 to 14. At 3 it is raised to 4, and the lower end stops at 0
    // instead of -1, giving 0 to 7. Every negative whole number comes here too: -5 gives -9 to -1.
    const double a = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    hi = v + a;
    lo = v >= 0 && v - a <= 0 ? 0.0 : v - a;
  } else if (v != 0) {
    // A negative value swaps the two products, so min and max put them in order: -4 gives -7 to
    // -1.
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1.0;
    hi = 1.0;
  }
  if (input.min) lo = std::max(lo, *input.min);
  if (input.max) hi = std::min(hi, *input.max);
  // Clamping can close the range. For 0 with a minimum of 1, both ends become 1, and this reopens
  // it to 1 to 2.
  if (lo >= hi) hi = lo + (input.whole ? 4.0 : 1.0);
  return {lo, hi};
}

InputList sample_input_value(const InputList& inputs, const FigureInput& input, double x) {
  std::string text;
  // Must be tested before `whole`, which is also set for numbers in texts. Otherwise the number
  // alone would replace the whole text.
  if (input.text_number) {
    const TextNumber& number = *input.text_number;
    // The positions belong to the stored text, not to an earlier sample. In "pipe 12 of 30" the
    // range 5 to 7 is replaced, so 7 gives "pipe 7 of 30".
    text = number.text.substr(0, number.start) + std::to_string(round_half_away(x)) + number.text.substr(number.end);
  } else if (input.entry) {
    std::vector<double> values = input.values;
    values[*input.entry] = x;
    if (!input.is_matrix) {
      text = joined_numbers(values, 0, values.size(), ", ");
    } else {
      // A column count of 0 would keep the loop below from advancing.
      const std::size_t columns = std::max<std::size_t>(input.columns, 1);
      for (std::size_t start = 0; start < values.size(); start += columns) {
        if (start > 0) text += "; ";
        text += joined_numbers(values, start, std::min(start + columns, values.size()), " ");
      }
    }
  } else if (input.whole) {
    text = std::to_string(round_half_away(x));
  } else {
    text = float_repr(x);
    if (!input.typed_unit.empty()) text += " " + input.typed_unit;
  }
  return with_input_replaced(inputs, input.symbol, text);
}

InputList with_input_replaced(const InputList& inputs, std::string_view name, std::string_view text) {
  InputList out;
  out.reserve(inputs.size());
  for (const auto& [input_name, value] : inputs) {
    // InputValue copies deeply, JSON values included.
    out.emplace_back(input_name, input_name == name ? InputValue::text(std::string(text)) : value);
  }
  return out;
}

}  // namespace qv
