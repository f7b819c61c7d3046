/*
 * Builds truth tables by solving the model again for each assignment of 0 and 1.
 * truth_table_figure looks for a text input that lists variable values; if one parses,
 * assignment_table rewrites those values row by row, and otherwise formula_table puts literals in
 * place of the variables inside formula texts. Both number rows in binary with the first variable
 * as the highest bit, a convention shared by row_bit, ring_output and the drawing calls. Both also
 * compare the remaining sample budget with the row count before they solve, and switch from a
 * table to a Karnaugh map when there are many variables.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "figures/truth_table.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_FORMULA_INPUTS = 3;
// Limits formula tables to 64 rows; assignment tables are held back by the sample budget instead.
constexpr std::size_t MAX_VARIABLES = 6;
// Above this count the figure becomes a Karnaugh map, which has room for one column of results
// only.
constexpr std::size_t MAX_TABLE_VARIABLES = 4;

// One formula text with the places where its variables stand. The start and end offsets refer to
// this text, and formula_with_values needs them in ascending order without overlap.
struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
};

// A boolean as 1 or 0, a finite number as itself.
std::optional<double> output_value(const std::vector<FigureOutput>& outputs, std::string_view symbol) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol != symbol) continue;
    // The first output with the symbol settles the result, even when its value is neither boolean
    // nor a finite number.
    if (output.value.is_bool()) return output.value.as_bool() ? 1.0 : 0.0;
    return json_finite_number(output.value);
  }
  return std::nullopt;
}

// The pointer refers into the caller's vector, so it holds only while that vector is unchanged.
// Null means that no output has the symbol.
const FigureOutput* find_output(const std::vector<FigureOutput>& outputs, std::string_view symbol) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol == symbol) return &output;
  }
  return nullptr;
}

bool numeric_or_boolean(const Json& value) { return value.is_bool() || json_finite_number(value).has_value(); }

// Keeps the order of the context's inputs, which decides the text tried first as an assignment and
// the formulas that fit under the limit.
std::vector<TextInput> text_inputs(const FigureContext& context) {
  std::vector<TextInput> out;
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || spec->type != "text") continue;
    if (std::optional<std::string> text = input_text(value)) out.push_back(TextInput{name, std::move(*text)});
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool capital(char c) { return c >= 'A' && c <= 'Z'; }

// The row's value in the form of the value text it replaces.
std::string written_value(std::string_view replaced, bool value) {
  // Keeps the user's spelling, so that the rewritten text has the same style as the one entered:
  // "1" turns into "0", "T" into "F", "True" into "False" and "TRUE" into "FALSE". Other words
  // fall back to true and false.
  const std::string lower = ascii_lower(replaced);
  if (lower == "0" || lower == "1") return value ? "1" : "0";
  std::string out = lower == "t" || lower == "f" ? (value ? "t" : "f") : (value ? "true" : "false");
  if (!replaced.empty() && std::all_of(replaced.begin(), replaced.end(), capital)) {
    // Digits have returned already, so out holds lowercase letters here and the shift to capitals
    // is valid.
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  } else if (!replaced.empty() && capital(replaced.front())) {
    out.front() = static_cast<char>(out.front() - 'a' + 'A');
  }
  return out;
}

// The first variable is the highest bit. With k = 3, row 5 is binary 101, so variables 0, 1 and 2
// read 1, 0 and 1. Requires i < k, or the shift count would wrap.
bool row_bit(std::size_t row, std::size_t k, std::size_t i) { return ((row >> (k - 1 - i)) & 1) != 0; }

// Copies the text between occurrences unchanged and writes a literal over each variable. For "p &
// q" with variables p, q and literals 1 and 0, row 2 gives "1 & 0". A name absent from variables
// is written as false.
std::string formula_with_values(const FormulaInput& input, const std::vector<std::string>& variables, std::size_t row,
                                std::string_view true_literal, std::string_view false_literal) {
  std::string out;
  std::size_t at = 0;
  for (const VariableOccurrence& occurrence : input.occurrences) {
    out.append(input.text, at, occurrence.start - at);
    const auto found = std::find(variables.begin(), variables.end(), occurrence.name);
    const bool bit =
        found != variables.end() && row_bit(row, variables.size(), static_cast<std::size_t>(found - variables.begin()));
    out += bit ? true_literal : false_literal;
    at = occurrence.end;
  }
  out.append(input.text, at);
  return out;
}

// Solves once and reads one output as a number. No value can mean that the sample was not solved,
// that the symbol is absent, or that its value is not numeric; callers treat these alike.
std::optional<double> value_at(SampleBudget& budget, const InputList& inputs, std::string_view symbol) {
  std::optional<Solution> solution = evaluate_sample(budget, inputs);
  if (!solution) return std::nullopt;
  return output_value(solution_outputs(*budget.model, budget.key, *solution), symbol);
}

std::size_t valued(const std::vector<TruthCell>& cells) {
  return static_cast<std::size_t>(
      std::count_if(cells.begin(), cells.end(), [](const TruthCell& c) { return c.has_value; }));
}

std::optional<FigureDraft> assignment_table(SampleBudget& budget, const FigureContext& context, const TextInput& input,
                                            const std::vector<TextAssignment>& assignment, const std::string& shown) {
  std::vector<std::string> variables;
  for (const TextAssignment& a : assignment) variables.push_back(a.name);
  const std::size_t k = variables.size();
  const std::size_t rows = std::size_t{1} << k;
  // The added 1 stands for the user's own row, whose answer is already known: three variables make
  // 8 rows but need only 7 samples.
  if (samples_left(budget) + 1 < rows) return std::nullopt;
  std::size_t user = 0;
  for (const TextAssignment& a : assignment) {
    const std::string value =
        ascii_lower(std::string_view(input.text).substr(a.value_start, a.value_end - a.value_start));
    // Reads the entered values as a binary number, first variable highest, to match row_bit: 1, 0,
    // 1 builds up as 1, 2, 5. Spellings other than these three count as 0.
    user = 2 * user + (value == "true" || value == "1" || value == "t" ? 1 : 0);
  }
  const std::optional<double> own = output_value(context.outputs, shown);
  std::vector<TruthCell> cells;
  for (std::size_t r = 0; r < rows; ++r) {
    std::optional<double> value;
    if (r == user) {
      value = own;
    } else {
      std::string text;
      std::size_t at = 0;
      for (std::size_t i = 0; i < k; ++i) {
        const TextAssignment& a = assignment[i];
        // Copies what stands between the values, so names, separators and spacing stay as typed.
        // The offsets must ascend, because at only moves forward.
        text.append(input.text, at, a.value_start - at);
        text += written_value(std::string_view(input.text).substr(a.value_start, a.value_end - a.value_start),
                              row_bit(r, k, i));
        at = a.value_end;
      }
      text.append(input.text, at);
      value = value_at(budget, with_input_replaced(context.inputs, input.name, text), shown);
    }
    // A row without an answer keeps its place as an empty cell; skipping it would shift the later
    // rows away from their bit patterns.
    cells.push_back(TruthCell{value.has_value(), value.value_or(0.0)});
  }
  if (valued(cells) < 2) return std::nullopt;
  // Rows without an answer are left out of this count, although the caption sets it against the
  // full number of rows.
  const std::size_t nonzero = static_cast<std::size_t>(
      std::count_if(cells.begin(), cells.end(), [](const TruthCell& c) { return c.has_value && c.value != 0; }));

  const bool map = k > MAX_TABLE_VARIABLES;
  FigureDraft draft;
  draft.body = map ? karnaugh_map_svg(variables, cells, true, user, context.answer_note)
                   : truth_table_svg(variables, {TruthColumn{shown, cells}}, true, user, context.answer_note);
  draft.title = "Truth table: " + shown + " for every value of " + truncate_text(joined(variables, ", "), 40);
  const std::string label = output_meaning(context.outputs, shown);
  draft.caption = capitalize_first(strip_trailing_parenthetical(label)) + " for each of the " + std::to_string(rows) +
                  " assignments of 0 and 1 to " + joined(variables, ", ") +
                  (map ? " (cells ordered as a Karnaugh map)" : "") + ", each computed with that assignment as " +
                  input.name + " and your other inputs as entered; " + std::to_string(nonzero) + " of " +
                  std::to_string(rows) + " give a nonzero value. " + (map ? "Ringed cell" : "Ringed row") + ": your " +
                  input.name + " (" + truncate_text(input.text, 40) + ") gives " + shown + " = " +
                  (own ? format_sig(*own, 4) : std::string()) + ".";
  return draft;
}

// The first output that is an object of variables set true or false.
std::optional<std::pair<std::string, std::size_t>> ring_output(const std::vector<FigureOutput>& outputs,
                                                               const std::vector<std::string>& variables) {
  const std::size_t k = variables.size();
  for (const FigureOutput& output : outputs) {
    const Json& value = output.value;
    // An empty object marks no row, and one with more keys than variables can't be an assignment
    // of them.
    if (!value.is_object() || value.size() < 1 || value.size() > k) continue;
    bool valid = true;
    for (const auto& [key, entry] : value.members()) {
      // One unknown key or non-numeric entry disqualifies the whole object, so unrelated objects
      // are not taken for an assignment.
      valid = valid && std::find(variables.begin(), variables.end(), key) != variables.end() &&
              (entry.is_bool() || json_finite_number(entry).has_value());
    }
    if (!valid) continue;
    std::size_t row = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const Json* entry = value.find(variables[i]);
      // A variable the object leaves out keeps bit 0, as if false. With p, q, r and an object
      // setting p and r true, the row is 4 + 1 = 5.
      if (!entry) continue;
      const bool set = entry->is_bool() ? entry->as_bool() : json_finite_number(*entry).value_or(0.0) != 0;
      if (set) row |= std::size_t{1} << (k - 1 - i);
    }
    return std::pair{output.symbol, row};
  }
  return std::nullopt;
}

std::optional<FigureDraft> formula_table(SampleBudget& budget, const FigureContext& context,
                                         const std::vector<TextInput>& texts) {
  const FigureOutput* shown_output = nullptr;
  // The focused output is used when it is boolean; otherwise the first boolean output stands in.
  // Without one there is nothing to tabulate.
  if (const FigureOutput* target = find_output(context.outputs, context.focus_symbol);
      target && target->value.is_bool()) {
    shown_output = target;
  } else {
    for (const FigureOutput& output : context.outputs) {
      if (output.value.is_bool()) {
        shown_output = &output;
        break;
      }
    }
  }
  if (!shown_output) return std::nullopt;
  const std::string shown = shown_output->symbol;

  std::vector<FormulaInput> formulas;
  for (const TextInput& text : texts) {
    if (formulas.size() == MAX_FORMULA_INPUTS) break;
    if (std::optional<FormulaVariables> read = formula_variables(text.text)) {
      formulas.push_back(FormulaInput{text.name, text.text, std::move(read->occurrences)});
    }
  }
  if (formulas.empty()) return std::nullopt;
  std::vector<std::string> variables;
  for (const FormulaInput& formula : formulas) {
    for (const VariableOccurrence& occurrence : formula.occurrences) variables.push_back(occurrence.name);
  }
  // unique removes neighbouring duplicates only, so the sort must come first. The sorted order
  // also fixes the column order and the bit each variable has in a row number.
  std::stable_sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  const std::size_t k = variables.size();
  if (k > MAX_VARIABLES) return std::nullopt;
  const std::size_t rows = std::size_t{1} << k;
  // The least that is useful: one sample for the base answer and one per row for a single column.
  if (samples_left(budget) < rows + 1) return std::nullopt;

  const auto all_set_to = [&](std::string_view literal) {
    InputList inputs = context.inputs;
    for (const FormulaInput& formula : formulas) inputs = with_input_replaced(inputs, formula.name, literal);
    return inputs;
  };
  // Finds out which spelling of constants the model accepts by setting the formulas to true: first
  // "1", then "true" if that gives no value. The spelling that works is used for the rest of the
  // table, and its answer becomes base.
  std::string true_literal = "1";
  std::string false_literal = "0";
  std::optional<double> base = value_at(budget, all_set_to("1"), shown);
  if (!base) {
    true_literal = "true";
    false_literal = "false";
    base = value_at(budget, all_set_to("true"), shown);
    if (!base) return std::nullopt;
  }
  const InputList all_true = all_set_to(true_literal);

  std::vector<const FormulaInput*> relevant;
  for (const FormulaInput& formula : formulas) {
    const std::uint64_t left = samples_left(budget);
    // Sets one sample aside for this probe, then asks for full columns for the formulas already
    // accepted, this one and the final answer. With 4 rows and none accepted yet, at least 9
    // samples must be left. A formula that doesn't fit gets no column of its own but still takes
    // part in the answer column.
    if ((left > 0 ? left - 1 : 0) < (relevant.size() + 2) * rows) continue;
    const std::optional<double> value =
        value_at(budget, with_input_replaced(all_true, formula.name, false_literal), shown);
    // The others are held true while this one is made false. If the answer moves, it reveals this
    // formula's truth value, which the columns below depend on.
    if (value && *value != *base) relevant.push_back(&formula);
  }
  std::vector<TruthColumn> columns;
  for (const FormulaInput* formula : relevant) {
    TruthColumn column{formula->name, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string text = formula_with_values(*formula, variables, r, true_literal, false_literal);
      const std::optional<double> value = value_at(budget, with_input_replaced(all_true, formula->name, text), shown);
      // With the other formulas constantly true, an answer equal to base means that this formula
      // is true in the row. Comparing with base rather than reading the answer directly also works
      // when a true formula makes the answer false.
      column.cells.push_back(value ? TruthCell{true, *value == *base ? 1.0 : 0.0} : TruthCell{});
    }
    columns.push_back(std::move(column));
  }
  // A lone formula with its own column needs no answer column. In the other cases one is added
  // last, so columns is never empty and back() below is valid.
  if (!(formulas.size() == 1 && relevant.size() == 1)) {
    TruthColumn column{shown, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      InputList inputs = context.inputs;
      for (const FormulaInput& formula : formulas) {
        // Here the formulas all receive the same row at once, unlike the columns above, which vary
        // one formula at a time.
        inputs = with_input_replaced(inputs, formula.name,
                                     formula_with_values(formula, variables, r, true_literal, false_literal));
      }
      const std::optional<double> value = value_at(budget, inputs, shown);
      column.cells.push_back(TruthCell{value.has_value(), value.value_or(0.0)});
    }
    columns.push_back(std::move(column));
  }
  // The figure is worth drawing when at least one column has two or more solved cells.
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return valued(c.cells) >= 2; })) {
    return std::nullopt;
  }

  const std::optional<std::pair<std::string, std::size_t>> ring = ring_output(context.outputs, variables);
  // Row 0 is a filler when there is no ring; the separate flag passed to the drawing calls tells
  // it from a real row 0.
  const std::size_t ring_row = ring ? ring->second : 0;
  const bool map = k > MAX_TABLE_VARIABLES;
  // The answer column when there is one, otherwise the lone formula's. The map draws this column
  // alone and the count in the caption refers to it, so the order of the pushes above matters. The
  // reference also requires that columns does not grow any more.
  const TruthColumn& last = columns.back();
  FigureDraft draft;
  draft.body = map ? karnaugh_map_svg(variables, last.cells, ring.has_value(), ring_row, context.answer_note)
                   : truth_table_svg(variables, columns, ring.has_value(), ring_row, context.answer_note);
  std::vector<std::string> names;
  for (const FormulaInput& formula : formulas) names.push_back(formula.name);
  draft.title = "Truth table of " + truncate_text(joined(names, " and "), 30) + " over " +
                truncate_text(joined(variables, ", "), 30);

  const std::size_t n = static_cast<std::size_t>(std::count_if(
      last.cells.begin(), last.cells.end(), [](const TruthCell& c) { return c.has_value && c.value != 0; }));
  std::vector<std::string> formula_columns;
  for (const TruthColumn& column : columns) {
    // Formula columns carry an input's name and the answer column carries the output's symbol,
    // which is how the caption tells them apart.
    if (column.name != shown) formula_columns.push_back(column.name);
  }
  const std::string row_count = std::to_string(rows);
  std::string caption = "Every assignment of true (1) and false (0) to " + joined(variables, ", ") + " (" + row_count +
                        " " + (map ? "cells, ordered as a Karnaugh map" : "rows") +
                        "), each computed with the variables of " + joined(names, " and ") +
                        " replaced by those values. ";
  if (formula_columns.size() == 1 && last.name != shown) {
    caption += "Column " + formula_columns.front() + ": the formula's value in that row; " + std::to_string(n) +
               " of " + row_count + " rows make it true.";
  } else {
    // The map shows the last column alone, so the formula columns are not described there.
    if (!map && !formula_columns.empty()) {
      caption += "Columns " + joined(formula_columns, ", ") + ": each formula's value in that row; ";
    }
    caption += "column " + shown + " (" + lowercase_first_word(output_meaning(context.outputs, shown)) +
               "): the answer for that row's values alone; " + std::to_string(n) + " of " + row_count +
               " rows give true.";
  }
  if (ring) {
    std::vector<std::string> bits;
    // Turns the row number back into variable values with row_bit, so variables missing from the
    // ringed output are listed as 0.
    for (std::size_t i = 0; i < k; ++i) bits.push_back(variables[i] + " = " + (row_bit(ring_row, k, i) ? "1" : "0"));
    caption += " Ringed: " + ring->first + " (" + joined(bits, ", ") + ").";
  }
  draft.caption = std::move(caption);
  return draft;
}

}  // namespace

std::optional<FigureDraft> truth_table_figure(SampleBudget& budget, const FigureContext& context) {
  if (context.outputs.empty()) return std::nullopt;
  const FigureOutput* shown = find_output(context.outputs, context.focus_symbol);
  // A focused output that is missing or not numeric gives way to the first usable one.
  // formula_table makes its own, stricter choice of a boolean output, so this one matters there
  // only as a precondition.
  if (!shown || !numeric_or_boolean(shown->value)) {
    shown = nullptr;
    for (const FigureOutput& output : context.outputs) {
      if (numeric_or_boolean(output.value)) {
        shown = &output;
        break;
      }
    }
  }
  if (!shown) return std::nullopt;
  const std::vector<TextInput> texts = text_inputs(context);
  for (const TextInput& text : texts) {
    if (std::optional<std::vector<TextAssignment>> assignment = parse_assignment_text(text.text)) {
      // The first text that parses as an assignment decides the figure. If its table can't be
      // built, the result is no figure; the formulas are not tried afterwards.
      return assignment_table(budget, context, text, *assignment, shown->symbol);
    }
  }
  return formula_table(budget, context, texts);
}

}  // namespace qv
