/*
 * Small conversions for the figure builders: checked reads of JSON numbers and matrices, texts for
 * numbers, names and titles, and the choice and cutting of text inputs. The readers give nullopt
 * for a value of the wrong shape, never a partial result. Text is decoded before it is measured or
 * cut, so limits and prefix lengths count code points, not bytes.
 */
#include <cmath>

#include "base/plain_text.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

std::optional<ComplexNumber> json_complex(const Json& value) {
  if (std::optional<double> x = json_finite_number(value)) return ComplexNumber{*x, 0.0};
  if (!value.is_object()) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  if (!re || !im) return std::nullopt;
  std::optional<double> a = json_finite_number(*re);
  std::optional<double> b = json_finite_number(*im);
  if (!a || !b) return std::nullopt;
  return ComplexNumber{*a, *b};
}

std::string complex_text(double re, double im) {
  std::string out = format_sig(re, 4);
  // Negative zero also equals 0 and drops the imaginary part. Otherwise the sign becomes the
  // operator, so only the magnitude is formatted after it.
  if (im == 0) return out;
  out += im < 0 ? " - " : " + ";
  out += format_sig(std::fabs(im), 4);
  out += "i";
  return out;
}

std::optional<std::vector<std::vector<double>>> json_matrix_rows(const Json& value) {
  if (!value.is_array() || value.size() < 1 || value.size() > 40) return std::nullopt;
  std::vector<std::vector<double>> rows;
  for (const Json& row : value.items()) {
    if (!row.is_array() || row.size() < 1 || row.size() > 40) return std::nullopt;
    // The first row sets the width; a row of another length refuses the whole matrix.
    if (!rows.empty() && row.size() != rows.front().size()) return std::nullopt;
    std::vector<double> cells;
    for (const Json& cell : row.items()) {
      std::optional<double> x = json_finite_number(cell);
      if (!x) return std::nullopt;
      cells.push_back(*x);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string computed_title(std::string_view text) {
  const std::string cut = truncate_text(text, 70);
  // Keeps a title from reading "The computed the ...". Testing the lowered text makes "The" match
  // as well.
  if (to_lower_full(cut).starts_with("the ")) return capitalize_first(cut) + ", as computed";
  return "The computed " + lowercase_first_word(cut);
}

std::string indexed_name(const SeriesRef& series) {
  if (!series.index) return series.symbol;
  return series.symbol + "[" + std::to_string(*series.index + 1) + "]";
}

std::optional<TextInput> next_text_input(const FigureContext& context, std::size_t& position) {
  while (position < context.inputs.size()) {
    // The position moves on before any check, so a rejected input is not visited again and a
    // repeated call continues after the last match.
    const auto& [name, value] = context.inputs[position++];
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || spec->type != "text") continue;
    std::optional<std::string> text = input_text(value);
    // Validity is checked first, because utf8_decode would replace bad bytes instead of reporting
    // them.
    if (!text || !utf8_valid(*text)) continue;
    const std::u32string characters = utf8_decode(*text);
    if (characters.size() < 3 || characters.size() > 400) continue;
    bool letters = true;
    for (char32_t c : characters) letters = letters && (c == U' ' || is_alphabetic(c));
    if (letters) return TextInput{name, std::move(*text)};
  }
  return std::nullopt;
}

std::vector<std::size_t> evenly_spaced_lengths(std::size_t n, std::size_t k) {
  std::vector<std::size_t> out;
  if (n == 0) return out;
  if (k >= n) {
    for (std::size_t i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }
  // A single length means the whole text; it also keeps k - 1 below from being zero.
  if (k <= 1) return {n};
  for (std::size_t i = 0; i < k; ++i) {
    // Spreads k lengths from 1 to n with both ends included: n = 10 and k = 4 give 1, 4, 7, 10.
    const std::size_t length = i * (n - 1) / (k - 1) + 1;
    if (out.empty() || out.back() != length) out.push_back(length);
  }
  return out;
}

std::vector<std::string> prefix_labels(const std::u32string& characters, const std::vector<std::size_t>& lengths) {
  std::vector<std::string> out;
  for (std::size_t length : lengths) {
    // Cutting the code points before encoding keeps each multi-byte character whole.
    out.push_back(truncate_head(utf8_encode(std::u32string_view(characters).substr(0, length)), 6));
  }
  return out;
}

std::string char_display(char32_t c) {
  std::string out;
  utf8_append(out, c);
  return out;
}

}  // namespace qv
