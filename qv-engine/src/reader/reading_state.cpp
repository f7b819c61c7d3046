/*
 * Looks up the dimension of a kind and finds the unit or percent that a meaning text names.
 */
#include "qv/reader/reading_state.hpp"

#include "question/text_chars.hpp"

namespace qv {

bool dimensionless(const Dimension& dim) { return dim == Dimension{}; }

// Null stands both for an unknown kind and for one without a dimension. The pointer points into
// `kinds`.
const Dimension* dimensioned_kind(const KindMap& kinds, const std::string& kind) {
  const auto it = kinds.find(kind);
  if (it == kinds.end() || dimensionless(it->second.dim)) return nullptr;
  return &it->second.dim;
}

std::optional<MeaningUnit> bracket_unit(std::string_view meaning, const Dimension& dim) {
  // The last group in brackets, brackets inside it kept: "(m^(1/2)/s)".
  const std::size_t close = meaning.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  int depth = 0;
  std::size_t open = std::string_view::npos;
  // Scans back from the last bracket: in "(m^(1/2)/s)" the depth goes 1, 2, 1, 0, and the outer
  // bracket is the opening one.
  for (std::size_t i = close + 1; i-- > 0;) {
    if (meaning[i] == ')') ++depth;
    if (meaning[i] == '(' && --depth == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string_view::npos) return std::nullopt;
  const std::string text(meaning.substr(open + 1, close - open - 1));
  auto parsed = parse_unit(text);
  // The dimension check keeps a closing note that happens to parse as some other unit from being
  // taken.
  if (!parsed || !(parsed.value().dim == dim)) return std::nullopt;
  return MeaningUnit{text, parsed.value()};
}

bool meaning_takes_percent(std::string_view meaning) {
  const std::string lower = lower_text(meaning);
  return lower.find("percent") != std::string::npos || lower.find("in %") != std::string::npos;
}

}  // namespace qv
