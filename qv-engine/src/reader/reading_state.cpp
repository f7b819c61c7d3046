#include "qv/reader/reading_state.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "question/text_chars.hpp"

namespace qv {

bool dimensionless(const Dimension& dim) { return dim == Dimension{}; }

const Dimension* dimensioned_kind(const KindMap& kinds, const std::string& kind) {
  const auto it = kinds.find(kind);
  if (it == kinds.end() || dimensionless(it->second.dim)) return nullptr;
  return &it->second.dim;
}

std::optional<MeaningUnit> meaning_unit(std::string_view meaning) {
  const std::string lower = lower_text(meaning);
  std::string text;
  if (lower.find("degrees") != std::string::npos) {
    text = "deg";
  } else if (lower.find("years") != std::string::npos) {
    text = "yr";
  } else {
    // The first " in " that a unit follows ("depth in each interval in
    // mm"); the unit text runs to the next blank, comma or parenthesis.
    for (std::size_t in = lower.find(" in "); in != std::string::npos; in = lower.find(" in ", in + 1)) {
      const std::size_t from = in + 4;
      const std::size_t to = meaning.find_first_of(" ,()", from);
      std::string candidate(meaning.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
      if (candidate == "minutes") candidate = "min";
      if (candidate.empty() || candidate == "%") return std::nullopt;
      if (candidate == "a" || candidate == "an" || candidate == "the") continue;
      if (auto parsed = parse_unit(candidate)) return MeaningUnit{candidate, parsed.value()};
    }
    return std::nullopt;
  }
  if (text.empty() || text == "%") return std::nullopt;
  auto parsed = parse_unit(text);
  if (!parsed) return std::nullopt;
  return MeaningUnit{text, parsed.value()};
}

std::optional<MeaningUnit> bracket_unit(std::string_view meaning, const Dimension& dim) {
  // The last group in brackets, brackets inside it kept: "(m^(1/2)/s)".
  const std::size_t close = meaning.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  int depth = 0;
  std::size_t open = std::string_view::npos;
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
  if (!parsed || !(parsed.value().dim == dim)) return std::nullopt;
  return MeaningUnit{text, parsed.value()};
}

std::optional<double> in_meaning_unit(const MeaningUnit& meaning, double number, std::string_view unit_text,
                                      const ParsedUnit& unit) {
  if (!(unit.dim == meaning.parsed.dim) || unit.offset != 0.0) return std::nullopt;
  if (unit_text == meaning.text || unit.factor == meaning.parsed.factor) return number;
  // A typed number holds no more than 15 digits; the conversion's last bits
  // ("1.88 g/cm^3" as 1.8799999999999997 Mg/m^3) are no part of it.
  const double converted = number * unit.factor / meaning.parsed.factor;
  if (!std::isfinite(converted)) return converted;
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", converted);
  return std::strtod(text, nullptr);
}

bool meaning_takes_percent(std::string_view meaning) {
  const std::string lower = lower_text(meaning);
  return lower.find("percent") != std::string::npos || lower.find("in %") != std::string::npos;
}

}  // namespace qv
