/*
 * Draws up to two figures for a problem with at least two genotype inputs over the same genes,
 * such as "AaBb" and "AABb". genotype_inputs finds and splits those inputs, gene_genotypes lists
 * the three forms of a gene, and genotype_with_gene puts one form back into the text that is
 * solved again. genotype_figure uses these for a bar chart of the last input, gene by gene, and
 * then for a 3 by 3 heat map of the first gene of the first two inputs. Both take their samples
 * from the same budget, the bars first.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "base/plain_text.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// Two letters make a gene, so this allows eight genes.
constexpr std::size_t MAX_GENOTYPE_CHARACTERS = 16;
// Nine cells less the one with the entered genotypes, whose value is already known.
constexpr std::uint64_t HEAT_MAP_SAMPLES = 8;

struct GenotypeInput {
  std::string name;
  std::string text;
  // The letters stay in the order and case in which they were typed.
  std::vector<std::pair<char, char>> genes;
};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The cast matters: std::tolower and std::toupper are undefined for a negative char.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::optional<std::vector<std::pair<char, char>>> genotype_genes(std::string_view text) {
  if (text.size() < 2 || text.size() > MAX_GENOTYPE_CHARACTERS || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::pair<char, char>> genes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const char p = text[i];
    const char q = text[i + 1];
    // Both letters of a pair must be the same but for case. "AaBB" gives (A, a) and (B, B); "AB"
    // is refused.
    if (!ascii_letter(p) || !ascii_letter(q) || lower(p) != lower(q)) return std::nullopt;
    genes.emplace_back(p, q);
  }
  return genes;
}

std::vector<GenotypeInput> genotype_inputs(const FigureContext& context) {
  std::vector<GenotypeInput> out;
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    // Inputs that are not declared as text are passed over, whatever they contain.
    if (!spec || spec->type != "text") continue;
    const std::optional<std::string> text = input_text(value);
    if (!text) continue;
    const std::string trimmed(plain_text::trim(*text));
    if (std::optional<std::vector<std::pair<char, char>>> genes = genotype_genes(trimmed)) {
      out.push_back(GenotypeInput{name, trimmed, std::move(*genes)});
    }
  }
  return out;
}

std::string gene_letters(const std::vector<std::pair<char, char>>& genes) {
  std::string out;
  // One letter stands for the pair, since genotype_genes has checked that both agree: "AaBB" gives
  // "ab".
  for (const auto& [p, q] : genes) out += lower(p);
  return out;
}

std::array<std::string, 3> gene_genotypes(char p, char q) {
  // A mixed pair keeps its typed order, so (a, A) gives "AA", "aA", "aa". The entered genotype is
  // thus found exactly once among the three by a plain string comparison, and the sample counts in
  // genotype_figure rest on that.
  const std::string mixed = p != q ? std::string{p, q} : std::string{upper(p), lower(p)};
  return {std::string(2, upper(p)), mixed, std::string(2, lower(p))};
}

std::string genotype_with_gene(const std::vector<std::pair<char, char>>& genes, std::size_t i,
                               const std::string& genotype) {
  std::string out;
  // With the genes of "AaBB", i = 1 and "bb" the result is "Aabb".
  for (std::size_t j = 0; j < genes.size(); ++j)
    out += j == i ? genotype : std::string{genes[j].first, genes[j].second};
  return out;
}

}  // namespace

std::vector<FigureDraft> genotype_figure(SampleBudget& budget, const FigureContext& context) {
  std::vector<FigureDraft> drafts;
  if (context.series.empty()) return drafts;
  const std::vector<GenotypeInput> inputs = genotype_inputs(context);
  if (inputs.size() < 2) return drafts;
  const std::string letters = gene_letters(inputs.front().genes);
  for (const GenotypeInput& input : inputs) {
    // The genes must also come in the same order: "AaBb" and "BbAa" give "ab" and "ba", and no
    // figure is drawn.
    if (gene_letters(input.genes) != letters) return drafts;
  }
  const SeriesRef& series = context.series.front();
  const std::optional<double> base = output_number(context.outputs, series);
  const std::string label = output_label(context.outputs, series);
  const std::string short_label = strip_trailing_parenthetical(label);
  const std::string base_text = base ? format_sig(*base, 4) : std::string();
  const std::string name = indexed_name(series);
  // Solves the problem once for changed inputs and reads the same output as the base value. No
  // solution and no number both come back as an empty value, which the charts count as missing.
  const auto sample = [&](const InputList& inputs_with_text) -> std::optional<double> {
    std::optional<Solution> solution = evaluate_sample(budget, inputs_with_text);
    if (!solution) return std::nullopt;
    return output_number(solution_outputs(*budget.model, budget.key, *solution), series);
  };

  const GenotypeInput& g = inputs.back();
  // Two samples a gene are enough because the third bar reuses the base value. The chart is
  // skipped rather than begun with too few.
  if (samples_left(budget) >= 2 * g.genes.size()) {
    std::vector<std::string> categories;
    BarSeries bars;
    std::vector<std::size_t> highlighted;
    for (std::size_t i = 0; i < g.genes.size(); ++i) {
      const auto [p, q] = g.genes[i];
      for (const std::string& genotype : gene_genotypes(p, q)) {
        categories.push_back(genotype);
        if (genotype == std::string{p, q}) {
          // The index is taken before the push, so it is that of the bar about to be added.
          highlighted.push_back(bars.values.size());
          bars.values.push_back(base);
        } else {
          bars.values.push_back(
              sample(with_input_replaced(context.inputs, g.name, genotype_with_gene(g.genes, i, genotype))));
        }
      }
    }
    // A single bar would compare nothing, so at least two need a value.
    if (std::count_if(bars.values.begin(), bars.values.end(), [](const auto& v) { return v.has_value(); }) > 1) {
      FigureDraft draft;
      draft.body =
          bar_chart(categories, {bars}, highlighted, "Genotype of one gene of " + g.name, label, context.answer_note);
      draft.title = truncate_text(capitalize_first(short_label), 50) + " for each genotype of each gene of " + g.name;
      draft.caption = "Each bar: " + lowercase_first_word(short_label) + " with one gene of " + g.name +
                      " changed to the genotype under it, every other gene and input as you entered them. "
                      "Highlighted: your " +
                      g.name + " = " + g.text + ", which gives " + name + " = " + base_text + ".";
      drafts.push_back(std::move(draft));
    }
  }

  // Asked anew because the bars may have used part of the budget.
  if (samples_left(budget) >= HEAT_MAP_SAMPLES) {
    const GenotypeInput& a = inputs[0];
    const GenotypeInput& b = inputs[1];
    // genes[0] exists, as genotype_genes refuses texts of fewer than two letters.
    const std::array<std::string, 3> rows = gene_genotypes(a.genes[0].first, a.genes[0].second);
    const std::array<std::string, 3> columns = gene_genotypes(b.genes[0].first, b.genes[0].second);
    const std::string own_a{a.genes[0].first, a.genes[0].second};
    const std::string own_b{b.genes[0].first, b.genes[0].second};
    // A cell stays NaN when its combination has no answer.
    std::vector<std::vector<double>> matrix(3, std::vector<double>(3, std::numeric_limits<double>::quiet_NaN()));
    std::size_t finite = 0;
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c) {
        std::optional<double> value;
        if (rows[r] == own_a && columns[c] == own_b) {
          value = base;
        } else {
          const InputList with_a = with_input_replaced(context.inputs, a.name, genotype_with_gene(a.genes, 0, rows[r]));
          // Builds on with_a, so that the sample carries both changed genotypes and not just the
          // column's.
          value = sample(with_input_replaced(with_a, b.name, genotype_with_gene(b.genes, 0, columns[c])));
        }
        if (value) {
          matrix[r][c] = *value;
          ++finite;
        }
      }
    }
    // Fewer than four of the nine cells with a value are not worth a map.
    if (finite >= 4) {
      std::vector<std::string> row_labels;
      std::vector<std::string> column_labels;
      for (std::size_t i = 0; i < 3; ++i) {
        row_labels.push_back(a.name + " " + rows[i]);
        column_labels.push_back(b.name + " " + columns[i]);
      }
      FigureDraft draft;
      draft.body = heat_map(matrix, row_labels, column_labels, context.answer_note);
      draft.title = truncate_text(capitalize_first(short_label), 40) + " for every genotype of the first gene of " +
                    a.name + " and " + b.name;
      draft.caption = "Each cell: " + lowercase_first_word(short_label) + " with the first gene of " + a.name +
                      " (row) and of " + b.name +
                      " (column) as labelled, every other gene and input as you entered them (your " + a.name + " = " +
                      a.text + ", " + b.name + " = " + b.text + "; " + name + " = " + base_text + ").";
      drafts.push_back(std::move(draft));
    }
  }
  return drafts;
}

}  // namespace qv
