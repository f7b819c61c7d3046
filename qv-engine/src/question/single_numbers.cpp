#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "qv/question/matching.hpp"
#include "qv/question/reader_word_sets.hpp"
#include "qv/question/reader_words.hpp"
#include "qv/question/value_placement.hpp"
#include "text_chars.hpp"

namespace qv {

namespace {

struct StatedNumber {
  std::size_t token = 0;
  bool percent = false;
  std::optional<UnitReading> unit;
  std::string unknown_unit;  // a unit the unit table does not know, as written
  Window window;
  // "0,4", "2/3", "0.67phi": no sure value; no input takes it.
  bool unsure = false;
  // "2-3 m", "5 to 8 m^3/s": the first end of a range shares the unit
  // written after the second (its `unit` covers no token of its own).
  bool borrowed = false;
  // "pore water pressure at 9.5 m": written after words that name a result.
  bool after_result = false;
  // "Δσ 48 kPa": the input a Greek symbol before the value names.
  const InputSpec* greek_named = nullptr;

  bool unitless() const { return !unit || dimensionless(unit->parsed.dim); }
};

bool whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

// Every word of the meaning is generic or a single character.
bool meaning_names_nothing(std::string_view meaning) {
  for (const std::string& w : search_words(meaning)) {
    if (!is_generic_asked_word(w) && char_count(w) > 1) return false;
  }
  return true;
}

// The symbol "f_mm_h" has the piece "mm".
bool symbol_pieces_hold(std::string_view symbol, std::string_view word) {
  const std::string lower = lower_text(symbol);
  std::size_t start = 0;
  while (start <= lower.size()) {
    const std::size_t end = std::min(lower.find('_', start), lower.size());
    if (std::string_view(lower).substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

// "600 m long" names a length as "600 m length" would.
std::string_view measured_noun(std::string_view word) {
  constexpr std::pair<std::string_view, std::string_view> MEASURES[] = {
      {"long", "length"}, {"wide", "width"}, {"deep", "depth"}, {"high", "height"}, {"tall", "height"},
      {"thick", "thickness"}};
  for (const auto& [adjective, noun] : MEASURES) {
    if (word == adjective) return noun;
  }
  return word;
}

// A word right after a number that no capability uses and that is no
// unit the table knows, written as a unit is ("10 furlongs/s", "3ft"):
// the number's unit, which no input can take. A lone word after a number
// ("use 7 here") is no unit.
// Units of other systems that people write, which the unit table lacks.
bool foreign_unit(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view NAMES[] = {"gpm",  "gpd",  "mgd",    "cfs",     "cfm",    "psi",   "psf",   "ksi",
                                        "kip",  "kips", "lb",     "lbs",     "lbf",    "gal",   "gallon", "gallons",
                                        "inch", "inches", "acre", "acres",   "pcf",    "tsf"};
  const Token& t = tokens[at];
  for (std::string_view name : NAMES) {
    if (t.lower == name) return true;
  }
  // "12 in" is inches unless a phrase goes on after the preposition.
  if (t.lower != "in") return false;
  if (at + 1 >= tokens.size()) return true;
  const Token& next = tokens[at + 1];
  if (next.kind == TokenKind::Punct) return next.text != "(" && next.text != "[";
  if (next.kind != TokenKind::Word) return false;
  constexpr std::string_view UNIT_NOUNS[] = {"diameter", "pipe", "main", "sewer", "rain", "rainfall", "thick",
                                             "wide", "deep", "long", "high", "of"};
  for (std::string_view noun : UNIT_NOUNS) {
    if (next.lower == noun) return true;
  }
  return false;
}

std::string unknown_unit_after(std::span<const Token> tokens, std::size_t at, const CapabilityIndex& index) {
  if (at + 1 >= tokens.size()) return {};
  const Token& t = tokens[at + 1];
  // Parts per thousand, which the unit table lacks.
  if (t.text == "\u2030" || t.text == "\u2031") return t.text;
  if (t.lower == "per" && at + 2 < tokens.size() && (tokens[at + 2].lower == "mille" || tokens[at + 2].lower == "mil")) {
    return "per " + tokens[at + 2].lower;
  }
  if (t.kind != TokenKind::Word || t.unit) return {};
  const std::string& word = t.word.normal;
  if (!foreign_unit(tokens, at + 1) &&
      (is_stop_word(word) || index.idf.contains(word) || index.symbols.contains(t.lower) ||
       measured_noun(word) != word)) {
    return {};
  }
  std::string text = t.text;
  for (std::size_t i = at + 2; i < tokens.size() && !tokens[i].after_space; ++i) {
    const Token& next = tokens[i];
    const bool joins = next.kind == TokenKind::Word || next.text == "/" || next.text == "^" || next.text == "*" ||
                       (next.kind == TokenKind::Number && tokens[i - 1].text == "^");
    if (!joins) break;
    text += next.text;
  }
  const bool unit_shaped =
      !t.after_space || text.find_first_of("/^*") != std::string::npos || foreign_unit(tokens, at + 1);
  return unit_shaped ? text : std::string();
}

// The normal forms of the word pieces of a text, in order.
std::vector<std::string> piece_forms(std::string_view text) {
  std::vector<std::string> out;
  for (const Token& t : tokenize_question(text)) {
    if (t.kind != TokenKind::Word) continue;
    for (const WordForm& piece : word_pieces(t)) {
      if (!piece.bare.empty()) out.push_back(piece.normal);
    }
  }
  return out;
}

// The word pieces right before a value, nearest last, stepping back over
// "=", ":", "of" and "is" between the words and the value ("hydraulic
// radius of 0.6 m", "unit weight 19 kN/m^3").
std::vector<std::string> pieces_before(std::span<const Token> tokens, std::size_t at, std::size_t most) {
  std::size_t i = at;
  while (i > 0) {
    const Token& t = tokens[i - 1];
    if (t.text == "=" || t.text == ":" || t.lower == "of" || t.lower == "is") {
      --i;
    } else {
      break;
    }
  }
  std::vector<std::string> out;
  for (; i > 0 && out.size() < most; --i) {
    const Token& t = tokens[i - 1];
    if (t.kind != TokenKind::Word || t.unit) break;
    const auto pieces = word_pieces(t);
    for (auto p = pieces.rbegin(); p != pieces.rend() && out.size() < most; ++p) out.push_back(p->normal);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// The word pieces right after a value and its unit ("0.25 m head", "300 mm
// diameter", "4 m wide").
std::vector<std::string> pieces_after(std::span<const Token> tokens, std::size_t from, std::size_t most) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < tokens.size() && out.size() < most; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word || t.unit) break;
    for (const WordForm& piece : word_pieces(t)) {
      if (out.size() == most) break;
      out.emplace_back(out.empty() ? measured_noun(piece.normal) : std::string_view(piece.normal));
    }
  }
  return out;
}

// The input whose own phrase is written right before or right after the
// value: the longest phrase that matches, when no other input's phrase of
// that length matches too and the two sides do not name different inputs.
std::optional<std::size_t> phrase_named_input(const std::vector<std::vector<std::string>>& phrases,
                                              const std::vector<std::string>& before,
                                              const std::vector<std::string>& after) {
  const auto best = [&](bool at_end) -> std::optional<std::size_t> {
    const std::vector<std::string>& words = at_end ? before : after;
    std::optional<std::size_t> found;
    std::size_t longest = 0;
    bool tied = false;
    for (std::size_t c = 0; c < phrases.size(); ++c) {
      const std::vector<std::string>& phrase = phrases[c];
      if (phrase.empty() || phrase.size() > words.size() || phrase.size() < longest) continue;
      const auto start = at_end ? words.end() - static_cast<std::ptrdiff_t>(phrase.size()) : words.begin();
      if (!std::equal(phrase.begin(), phrase.end(), start)) continue;
      if (phrase.size() == longest) {
        tied = true;
      } else {
        tied = false;
        longest = phrase.size();
        found = c;
      }
    }
    return tied ? std::nullopt : found;
  };
  const std::optional<std::size_t> left = best(true);
  const std::optional<std::size_t> right = best(false);
  if (left && right && *left != *right) return std::nullopt;
  return left ? left : right;
}

// A word or sign that joins the two ends of a range: "2-3 m", "2 – 3 m",
// "5 to 8 m^3/s", "5 or 8 m".
bool range_joint(const Token& t) {
  return t.text == "-" || t.text == "\u2013" || t.lower == "to" || t.lower == "or";
}

// The unit the number at i shares with the number after it when the two
// are the ends of a range written with the unit once ("2-3 m", "between 5
// and 8 m^3/s", "from 0.9 to 0.6 m").
std::optional<UnitReading> range_unit(std::span<const Token> tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 2 >= n || tokens[i + 2].kind != TokenKind::Number) return std::nullopt;
  const Token& joint = tokens[i + 1];
  const bool between = joint.lower == "and" && i > 0 && tokens[i - 1].lower == "between";
  if (!range_joint(joint) && !between) return std::nullopt;
  // "2 -3" is a number and a negative one.
  if (joint.text == "-" && joint.after_space != tokens[i + 2].after_space) return std::nullopt;
  std::optional<UnitReading> unit = stated_unit(tokens, i + 2);
  if (!unit || (i + 3 < n && tokens[i + 3].text == "%")) return std::nullopt;
  unit->count = 0;
  return unit;
}

// Inputs that differ only by a number after one stem (y1, y2; r1, r2), in
// the order of that number.
std::vector<std::vector<std::size_t>> ordered_families(const std::vector<const InputSpec*>& inputs) {
  std::vector<std::pair<std::string_view, std::size_t>> stems;  // (stem, column)
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    const std::string& symbol = inputs[c]->symbol;
    std::size_t cut = symbol.size();
    while (cut > 0 && symbol[cut - 1] >= '0' && symbol[cut - 1] <= '9') --cut;
    if (cut == 0 || cut == symbol.size() || symbol.size() - cut > 2) continue;
    stems.emplace_back(std::string_view(symbol).substr(0, cut), c);
  }
  const auto ordinal = [&](std::size_t c) {
    const std::string& symbol = inputs[c]->symbol;
    std::size_t cut = symbol.size();
    while (cut > 0 && symbol[cut - 1] >= '0' && symbol[cut - 1] <= '9') --cut;
    return std::stoi(symbol.substr(cut));
  };
  std::vector<std::vector<std::size_t>> families;
  std::vector<bool> used(stems.size(), false);
  for (std::size_t a = 0; a < stems.size(); ++a) {
    if (used[a]) continue;
    std::vector<std::size_t> family{stems[a].second};
    for (std::size_t b = a + 1; b < stems.size(); ++b) {
      if (!used[b] && stems[b].first == stems[a].first && inputs[stems[b].second]->kind == inputs[stems[a].second]->kind) {
        used[b] = true;
        family.push_back(stems[b].second);
      }
    }
    if (family.size() < 2) continue;
    std::sort(family.begin(), family.end(), [&](std::size_t x, std::size_t y) { return ordinal(x) < ordinal(y); });
    families.push_back(std::move(family));
  }
  return families;
}

// A family whose members are told apart by a comparison ("the nearer
// observation well", "the farther"): the values written in a run must
// agree with it. Written the other way round ("wells at 40 m and 10 m"),
// the order does not say which is which, nor which values of another run
// ("thicknesses 11.2 m and 10.4 m") belong to which.
bool in_compared_order(std::span<const Token> tokens, const std::vector<StatedNumber>& numbers, std::size_t first,
                       const std::vector<std::size_t>& family, const std::vector<const InputSpec*>& inputs) {
  constexpr std::pair<std::string_view, std::string_view> COMPARED[] = {
      {"nearer", "farther"}, {"smaller", "larger"}, {"lower", "upper"}, {"minimum", "maximum"}};
  const std::string a = lower_text(inputs[family.front()]->meaning);
  const std::string b = lower_text(inputs[family.back()]->meaning);
  for (const auto& [less, more] : COMPARED) {
    if (a.find(less) == std::string::npos || b.find(more) == std::string::npos) continue;
    for (std::size_t i = first; i + 1 < first + family.size(); ++i) {
      const StatedNumber& x = numbers[i];
      const StatedNumber& y = numbers[i + 1];
      const bool same_unit = x.unit && y.unit && x.unit->unit_text == y.unit->unit_text;
      if (!same_unit || !(tokens[x.token].number < tokens[y.token].number)) return false;
    }
  }
  return true;
}

// Words that join the values of one run: "14 m and 11 m", "from 0.9 m to
// 0.6 m"; "2.5 m x 4 m" joins the sides of an area.
enum class Joint { None, Run, Sides };

Joint run_joint(const Token& t) {
  if (t.text == "," || t.text == "&" || t.lower == "and" || t.lower == "to" || t.lower == "then") return Joint::Run;
  if (t.text == "*" || t.lower == "x" || t.lower == "by") return Joint::Sides;
  return Joint::None;
}

// The width and the length of one area, when the capability takes exactly one of each.
std::optional<std::vector<std::size_t>> area_sides(const std::vector<WordSet>& words) {
  std::optional<std::size_t> width;
  std::optional<std::size_t> length;
  std::size_t widths = 0;
  std::size_t lengths = 0;
  for (std::size_t c = 0; c < words.size(); ++c) {
    const bool w = words[c].contains("width");
    const bool l = words[c].contains("length");
    if (w && !l) {
      ++widths;
      width = c;
    } else if (l && !w) {
      ++lengths;
      length = c;
    }
  }
  if (widths != 1 || lengths != 1) return std::nullopt;
  return std::vector<std::size_t>{*width, *length};
}

// Values written one after another ("water levels 14 m and 11 m", "drops
// from 0.9 m to 0.6 m") that the words around the run name as a quantity of
// which the capability takes a first and a second (h1, h2) go in the order
// written.
template <class Fits>
void place_ordered_runs(std::span<const Token> tokens, std::vector<StatedNumber>& numbers,
                        const std::vector<const InputSpec*>& inputs, const std::vector<WordSet>& words,
                        const Fits& compatible, const CapabilityIndex& index, ScoreMatrix& matrix,
                        std::vector<bool>& in_run) {
  const std::vector<std::vector<std::size_t>> families = ordered_families(inputs);
  const std::optional<std::vector<std::size_t>> sides = area_sides(words);
  if ((families.empty() && !sides) || numbers.size() < 2) return;
  struct OrderedRun {
    std::size_t first = 0;
    const std::vector<std::size_t>* family = nullptr;
    float score = 0.0f;
  };
  std::vector<OrderedRun> runs;
  const auto end_of = [&](const StatedNumber& number) {
    return number.token + 1 + (number.percent ? 1 : number.unit ? number.unit->count : 0);
  };
  // "from a depth of 1.05 m to a depth of 0.85 m": the same words before both.
  const auto from_phrase_to = [&](std::size_t r) {
    if (r + 1 >= numbers.size()) return false;
    const std::size_t gap = end_of(numbers[r]);
    const std::size_t next = numbers[r + 1].token;
    if (gap >= next || tokens[gap].lower != "to") return false;
    const std::size_t words = next - gap - 1;
    if (words == 0 || words > 4 || numbers[r].token < words + 1) return false;
    const std::size_t start = numbers[r].token - words;
    if (tokens[start - 1].lower != "from") return false;
    for (std::size_t k = 0; k < words; ++k) {
      if (tokens[start + k].kind != TokenKind::Word || tokens[start + k].lower != tokens[gap + 1 + k].lower) return false;
    }
    return true;
  };
  std::size_t r = 0;
  while (r + 1 < numbers.size()) {
    std::size_t last = r;
    Joint kind = Joint::None;
    while (last + 1 < numbers.size()) {
      const std::size_t from = end_of(numbers[last]);
      const std::size_t to = numbers[last + 1].token;
      Joint joint = from < to ? Joint::Run : Joint::None;
      if (last == r && from_phrase_to(r)) {
        kind = Joint::Run;
        ++last;
        break;
      }
      for (std::size_t k = from; k < to && joint != Joint::None; ++k) {
        // "from 800 mm down to 400 mm"
        if ((tokens[k].lower == "down" || tokens[k].lower == "up") && k + 1 < to && tokens[k + 1].lower == "to") continue;
        const Joint j = run_joint(tokens[k]);
        if (j == Joint::Sides) joint = Joint::Sides;
        if (j == Joint::None) joint = Joint::None;
      }
      if (joint == Joint::None || (kind != Joint::None && joint != kind)) break;
      kind = joint;
      ++last;
    }
    const std::size_t size = last - r + 1;
    if (size < 2) {
      ++r;
      continue;
    }
    // "a 2.5 m x 4 m footing": the shorter side is the width.
    if (kind == Joint::Sides) {
      if (size == 2 && sides) {
        const auto [width, length] = std::pair{(*sides)[0], (*sides)[1]};
        const double a = tokens[numbers[r].token].number;
        const double b = tokens[numbers[r + 1].token].number;
        const bool same_unit = numbers[r].unit && numbers[r + 1].unit &&
                               numbers[r].unit->unit_text == numbers[r + 1].unit->unit_text;
        const bool fits = compatible(r, width) && compatible(r, length) && compatible(r + 1, width) &&
                          compatible(r + 1, length);
        if (same_unit && fits && a != b) {
          const std::size_t narrow = a < b ? r : r + 1;
          const std::size_t wide = a < b ? r + 1 : r;
          const float score = std::max({1.0f, matrix[r][width], matrix[r][length], matrix[r + 1][width],
                                        matrix[r + 1][length]});
          for (std::size_t c : *sides) {
            matrix[narrow][c] = 0.0f;
            matrix[wide][c] = 0.0f;
          }
          matrix[narrow][width] = score;
          matrix[wide][length] = score;
        }
      }
      r = last + 1;
      continue;
    }
    // The run's words: those before its first value and after its last.
    Window run_window = numbers[r].window;
    run_window.insert(run_window.end(), numbers[last].window.begin(), numbers[last].window.end());
    const std::vector<std::size_t>* chosen = nullptr;
    float best = 0.0f;
    bool tied = false;
    for (const std::vector<std::size_t>& family : families) {
      if (family.size() != size) continue;
      bool fits = true;
      for (std::size_t i = 0; i < size && fits; ++i) {
        for (std::size_t c : family) fits = fits && compatible(r + i, c);
      }
      if (!fits) continue;
      float score = 0.0f;
      for (std::size_t c : family) score = std::max(score, window_score(run_window, words[c], index.idf));
      if (score > best) {
        best = score;
        chosen = &family;
        tied = false;
      } else if (score == best && score > 0.0f) {
        tied = true;
      }
    }
    // "dropped from 1.20 m to 0.85 m": a first and a second of the one
    // family that fits them, though no word names it.
    const std::size_t gap = end_of(numbers[r]);
    const bool down_to = gap + 2 == numbers[r + 1].token &&
                         (tokens[gap].lower == "down" || tokens[gap].lower == "up") && tokens[gap + 1].lower == "to";
    const bool from_to = size == 2 && ((numbers[r].token > 0 && tokens[numbers[r].token - 1].lower == "from" &&
                                        ((gap + 1 == numbers[r + 1].token && tokens[gap].lower == "to") || down_to)) ||
                                       from_phrase_to(r));
    if (chosen == nullptr && from_to) {
      std::size_t fitting = 0;
      for (const std::vector<std::size_t>& family : families) {
        bool fits = family.size() == 2;
        for (std::size_t i = 0; i < 2 && fits; ++i) {
          for (std::size_t c : family) fits = fits && compatible(r + i, c);
        }
        if (fits) {
          ++fitting;
          chosen = &family;
        }
      }
      if (fitting != 1) chosen = nullptr;
      best = 1.0f;
    }
    // Only joining words stand between the values: the words around the
    // run speak of all of them alike, so the order written decides.
    if (chosen != nullptr && !tied) {
      if (!in_compared_order(tokens, numbers, r, *chosen, inputs)) return;  // and no run is placed
      runs.push_back({r, chosen, best});
    }
    r = last + 1;
  }
  for (const OrderedRun& run : runs) {
    for (std::size_t i = 0; i < run.family->size(); ++i) {
      for (std::size_t c : *run.family) matrix[run.first + i][c] = 0.0f;
      matrix[run.first + i][(*run.family)[i]] = run.score;
      in_run[run.first + i] = true;
    }
  }
}

// "saturated thickness 14.6 m at 18 m from the well and 16.1 m at 72 m":
// a family whose meanings place each member at a member of another ("at
// r1", "at r2"), written as pairs joined alike by that word. The pairs go
// together: the other family in its own order (the nearer well first, as
// its meanings compare them, else as written), each value beside its pair.
template <class Fits>
void place_paired_values(std::span<const Token> tokens, const std::vector<StatedNumber>& numbers,
                         const std::vector<const InputSpec*>& inputs, const Fits& compatible, ScoreMatrix& matrix) {
  const std::vector<std::vector<std::size_t>> families = ordered_families(inputs);
  const auto end_of = [&](const StatedNumber& number) {
    return number.token + 1 + (number.percent ? 1 : number.unit ? number.unit->count : 0);
  };
  for (const std::vector<std::size_t>& a : families) {
    for (const std::vector<std::size_t>& b : families) {
      if (&a == &b || a.size() != b.size()) continue;
      // The word before each b symbol in the a meanings ("at").
      std::string link;
      bool linked = true;
      for (std::size_t i = 0; i < a.size() && linked; ++i) {
        const std::vector<Token> meaning = tokenize_question(inputs[a[i]]->meaning);
        const auto at = std::find_if(meaning.begin(), meaning.end(),
                                     [&](const Token& t) { return t.text == inputs[b[i]]->symbol; });
        linked = at != meaning.begin() && at != meaning.end() && (at - 1)->kind == TokenKind::Word &&
                 (link.empty() || link == (at - 1)->lower);
        if (linked) link = (at - 1)->lower;
      }
      if (!linked) continue;
      // Pairs of values joined by the same words ending with the link word.
      std::vector<std::size_t> firsts;
      std::vector<std::string> joins;
      for (std::size_t r = 0; r + 1 < numbers.size(); ++r) {
        const std::size_t from = end_of(numbers[r]);
        const std::size_t to = numbers[r + 1].token;
        if (from >= to || to - from > 4 || tokens[to - 1].lower != link) continue;
        std::string join;
        for (std::size_t k = from; k < to; ++k) join += tokens[k].lower + " ";
        firsts.push_back(r);
        joins.push_back(join);
      }
      if (firsts.size() != a.size() ||
          std::any_of(joins.begin(), joins.end(), [&](const std::string& j) { return j != joins.front(); })) {
        continue;
      }
      bool fits = true;
      for (std::size_t r : firsts) {
        for (std::size_t i = 0; i < a.size() && fits; ++i) fits = compatible(r, a[i]) && compatible(r + 1, b[i]);
      }
      if (!fits) continue;
      // The b family's order: compared by its meanings, else as written.
      std::vector<std::size_t> order(firsts.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      const std::string lower_first = lower_text(inputs[b.front()]->meaning);
      if (lower_first.find("nearer") != std::string::npos || lower_first.find("smaller") != std::string::npos) {
        const auto value = [&](std::size_t i) { return tokens[numbers[firsts[i] + 1].token].number; };
        const auto unit = [&](std::size_t i) { return numbers[firsts[i] + 1].unit->unit_text; };
        for (std::size_t i = 1; i < order.size(); ++i) {
          if (unit(i) != unit(0)) return;
        }
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return value(x) < value(y); });
        for (std::size_t i = 1; i < order.size(); ++i) {
          if (!(value(order[i - 1]) < value(order[i]))) return;
        }
      }
      for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t r = firsts[order[i]];
        for (std::size_t c = 0; c < matrix[r].size(); ++c) matrix[r][c] = matrix[r + 1][c] = 0.0f;
        for (std::size_t other = 0; other < matrix.size(); ++other) {
          matrix[other][a[i]] = matrix[other][b[i]] = 0.0f;
        }
        matrix[r][a[i]] = 1.0f;
        matrix[r + 1][b[i]] = 1.0f;
      }
      return;
    }
  }
}

}  // namespace

namespace {

// A hyphen with no blank before it ("1-in-100-year").
bool glued_dash(const Token& t) { return t.text == "-" && !t.after_space; }

// The N of "1-in-N-year" or "1 in N years": a return period of N years.
bool one_in_years(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at;
  if (k >= 1 && glued_dash(tokens[k - 1])) --k;
  if (k < 2 || tokens[k - 1].lower != "in") return false;
  std::size_t one = k - 2;
  if (glued_dash(tokens[one]) && one > 0) --one;
  const bool is_one = (tokens[one].kind == TokenKind::Number && tokens[one].number == 1.0 &&
                       tokens[one].text.find_first_of(".eE") == std::string::npos) ||
                      tokens[one].lower == "one";
  if (!is_one) return false;
  std::size_t next = at + 1;
  if (next < n && glued_dash(tokens[next])) ++next;
  if (next >= n) return false;
  const std::string& word = tokens[next].lower;
  return word == "year" || word == "years" || word == "yr" || word == "yrs";
}

// The "1" of "1 in 100 years" and "1-in-100-year".
bool one_of_one_in(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at + 1;
  if (k < n && glued_dash(tokens[k])) ++k;
  if (k >= n || tokens[k].lower != "in") return false;
  ++k;
  if (k < n && glued_dash(tokens[k])) ++k;
  return k < n && tokens[k].kind == TokenKind::Number && one_in_years(tokens, k);
}

}  // namespace

// A number that states no value: a label "1)" of a numbered statement, "no.
// 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at) {
  const Token& t = tokens[at];
  const bool integer = whole(t.number) && t.text.find_first_of(".eE") == std::string::npos;
  if (!integer) return false;
  const std::size_t n = tokens.size();
  const Token* before = at > 0 ? &tokens[at - 1] : nullptr;
  const Token* after = at + 1 < n ? &tokens[at + 1] : nullptr;
  // "1. σ3 = 300 kPa 2. c' = 0 kPa 3. φ' = 33 degrees": statements numbered
  // from 1 at the start, each number followed by a full stop and a blank.
  const auto numbered = [&](std::size_t k, double label) {
    return k + 2 < n && tokens[k].kind == TokenKind::Number && tokens[k].number == label &&
           tokens[k].text.find_first_of(".eE") == std::string::npos && tokens[k + 1].text == "." &&
           !tokens[k + 1].after_space && tokens[k + 2].after_space;
  };
  if (numbered(at, t.number) && numbered(0, 1.0)) {
    bool in_order = true;
    std::size_t from = 0;
    for (double label = 2.0; label <= t.number && in_order; label += 1.0) {
      std::size_t k = from + 1;
      while (k < at && !numbered(k, label)) ++k;
      in_order = label == t.number ? k == at : k < at;
      from = k;
    }
    if (in_order) return true;
  }
  if (after != nullptr && after->text == ")" && !after->after_space) {
    int open = 0;
    for (std::size_t k = 0; k < at; ++k) open += tokens[k].text == "(" ? 1 : tokens[k].text == ")" ? -1 : 0;
    if (open <= 0) return true;
  }
  if (before != nullptr) {
    std::size_t k = at - 1;
    if (before->text == "." && k > 0) --k;
    if (tokens[k].lower == "no" || tokens[k].text == "#") return true;
    // "Problem 7:", "Example 3." head a statement.
    constexpr std::string_view HEADS[] = {"problem", "question", "example", "exercise", "task", "case", "step"};
    const bool heading = after != nullptr && (after->text == ":" || after->text == ".") &&
                         (at + 2 >= n || tokens[at + 2].after_space);
    if (heading && std::find(std::begin(HEADS), std::end(HEADS), before->lower) != std::end(HEADS)) return true;
    // "BH-3": a number hyphened to the word before it; not the 100 of a
    // "1-in-100-year" flood.
    const bool one_in = one_in_years(tokens, at);
    if (before->text == "-" && !before->after_space && !t.after_space && at >= 2 &&
        tokens[at - 2].kind == TokenKind::Word && !one_in) {
      return true;
    }
  }
  // "a 2-lane road": hyphened to a word that is no unit.
  if (after != nullptr && after->text == "-" && !after->after_space && at + 2 < n &&
      tokens[at + 2].kind == TokenKind::Word && !tokens[at + 2].after_space && !tokens[at + 2].unit) {
    return true;
  }
  const auto year_like = [&](const Token& x) {
    return x.kind == TokenKind::Number && whole(x.number) && x.number >= 1800.0 && x.number <= 2100.0 &&
           x.text.find_first_of(".eE") == std::string::npos;
  };
  if (one_of_one_in(tokens, at)) return true;
  const bool year = year_like(t) && !one_in_years(tokens, at);
  // "1998-2006", "1990 to 2010": a span of years.
  const auto joins = [](const Token& x) { return x.text == "-" || x.text == "\u2013" || x.lower == "to"; };
  if (year && ((after != nullptr && joins(*after) && at + 2 < n && year_like(tokens[at + 2])) ||
               (before != nullptr && joins(*before) && at >= 2 && year_like(tokens[at - 2])))) {
    return true;
  }
  return year && before != nullptr && (before->lower == "in" || before->lower == "since" || before->lower == "of");
}

std::int64_t saturating_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double top = 9223372036854775808.0;  // 2^63
  if (x >= top) return std::numeric_limits<std::int64_t>::max();
  if (x <= -top) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

void place_single_numbers(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const CapabilityIndex& index = state.index;
  const KindMap& kinds = state.kinds;
  const std::size_t n = tokens.size();
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  // "these 10 annual maxima: ..." counts a list the question states.
  std::vector<std::size_t> list_sizes;
  for (const auto& [symbol, value] : state.inputs) {
    if (value.is_json() && value.as_json().is_array()) list_sizes.push_back(value.as_json().items().size());
  }
  // "7 years of annual maxima", "over 12 years": the years of a record count its values.
  const auto record_years = [&](std::size_t i) {
    const std::optional<UnitReading> unit = stated_unit(tokens, i);
    if (!unit || unit->unit_text != "yr") return false;
    const std::size_t next = i + 1 + unit->count;
    const bool of = next < n && tokens[next].lower == "of";
    const bool over = i > 0 && (tokens[i - 1].lower == "over" || tokens[i - 1].lower == "past" ||
                                tokens[i - 1].lower == "last");
    return of || over;
  };
  const auto counts_a_list = [&](std::size_t i) {
    const Token& t = tokens[i];
    if (i + 1 >= n || tokens[i + 1].kind != TokenKind::Word || !whole(t.number)) return false;
    if (tokens[i + 1].unit && !record_years(i)) return false;
    if (t.number < 2.0 || t.number > 1e6) return false;
    return std::find(list_sizes.begin(), list_sizes.end(), static_cast<std::size_t>(t.number)) != list_sizes.end();
  };
  std::vector<StatedNumber> numbers;
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind != TokenKind::Number || state.claimed[i] || tokens[i].unit) continue;
    if (i > 0 && tokens[i - 1].text == "^") continue;
    if (label_number(tokens, i) || counts_a_list(i)) continue;
    StatedNumber number;
    number.token = i;
    number.unit = stated_unit(tokens, i);
    number.percent = (i + 1 < n && tokens[i + 1].text == "%") || (number.unit && number.unit->unit_text == "%");
    number.unsure = !std::isfinite(tokens[i].number);
    if (!number.unit && !number.percent) {
      number.unknown_unit = unknown_unit_after(tokens, i, index);
      // "0.67phi": a word of the question glued to the number.
      const bool glued = i + 1 < n && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].after_space;
      if (glued && number.unknown_unit.empty()) number.unsure = true;
      if (!number.unsure) {
        number.unit = range_unit(tokens, i);
        number.borrowed = number.unit.has_value();
      }
    }
    const std::size_t extra = number.percent ? 1 : number.unit ? number.unit->count : 0;
    number.window = window_words(tokens, n, i, extra);
    numbers.push_back(std::move(number));
  }
  // The words up to `end` are the value's own: the next value's words begin
  // after them when it is of the same kind ("750 mm sewer at 0.35 %" speaks
  // of the sewer's slope too).
  const auto truncate_next = [&](std::size_t r, std::size_t end) {
    for (std::size_t next = r + 1; next < numbers.size(); ++next) {
      StatedNumber& later = numbers[next];
      if (later.token < end) continue;
      const bool same_kind = numbers[r].unit && later.unit && numbers[r].unit->parsed.dim == later.unit->parsed.dim;
      if (!same_kind) break;
      const std::size_t extra = later.percent ? 1 : later.unit ? later.unit->count : 0;
      later.window = window_words(tokens.subspan(end), n - end, later.token - end, extra);
      break;
    }
  };
  // "the 20-year event over 10 years": the noun of a compound is its value's.
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    const StatedNumber& number = numbers[r];
    const std::size_t at = number.token;
    if (number.unit && number.unit->count == 2 && tokens[at + 1].text == "-" && at + 3 < n &&
        tokens[at + 3].kind == TokenKind::Word && !tokens[at + 3].unit) {
      truncate_next(r, at + 4);
    }
  }
  // "24 m of head over 5,600 m of 500 mm pipe": the noun after "of" is what
  // the value measures; it is that value's word, not the next one's.
  std::vector<Window> of_nouns(numbers.size());
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    const StatedNumber& number = numbers[r];
    if (number.unitless() || number.borrowed) continue;
    std::size_t j = number.token + 1 + number.unit->count;
    if (j >= n || tokens[j].lower != "of") continue;
    ++j;
    while (j < n && (tokens[j].lower == "a" || tokens[j].lower == "an" || tokens[j].lower == "the")) ++j;
    if (j < n && tokens[j].kind == TokenKind::Number) {
      const std::optional<UnitReading> unit = stated_unit(tokens, j);
      j += 1 + (unit ? unit->count : 0);
    }
    // Up to the first word an input holds ("of PVC pipe"), two words at most.
    std::size_t end = j;
    bool held = false;
    while (!held && end < n && end < j + 2 && tokens[end].kind == TokenKind::Word && !tokens[end].unit &&
           !is_stop_word(tokens[end].word.normal)) {
      of_nouns[r].push_back({tokens[end].word.normal, 1.5f});
      for (const std::string& w : tokens[end].also) of_nouns[r].push_back({w, 1.5f});
      held = std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& input) {
        return input_words(input).contains(tokens[end].word.normal);
      });
      ++end;
    }
    if (of_nouns[r].empty()) continue;
    numbers[r].window.insert(numbers[r].window.begin(), of_nouns[r].begin(), of_nouns[r].end());
    truncate_next(r, end);
  }
  // "Pore water pressure at 9.5 m", "critical depth for 5 m^3/s": the value
  // says where or for what a result is given; the result's words are not its own.
  {
    // Built only when a value follows "at" or "for": the ask path keeps its speed.
    WordSet result_only;
    WordSet input_held;
    bool built = false;
    for (StatedNumber& number : numbers) {
      const std::size_t at = number.token;
      if (at < 2 || (tokens[at - 1].lower != "at" && tokens[at - 1].lower != "for")) continue;
      if (!built) {
        for (const OutputSpec& output : procedure.outputs) {
          for (const std::string& w : output_words_without_asides(output)) result_only.insert(w);
        }
        for (const InputSpec& input : procedure.inputs) {
          for (const std::string& w : input_words(input)) input_held.insert(w);
        }
        built = true;
      }
      bool all_result = true;
      bool only_result = false;
      std::size_t said = 0;
      for (std::size_t k = at - 1; k-- > 0 && said < 4;) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) break;
        ++said;
        all_result = all_result && result_only.contains(t.word.normal);
        only_result = only_result || !input_held.contains(t.word.normal);
      }
      // "σ'v at 12 m": a symbol in Greek letters that names no input is a result's.
      const bool greek_result = [&] {
        std::size_t k = at - 2;
        std::string written = tokens[k].text;
        if (k >= 2 && tokens[k - 1].text == "'" && !tokens[k - 1].after_space && !tokens[k].after_space) {
          written = tokens[k - 2].text + "'" + written;
          k -= 2;
        }
        const Token& symbol = tokens[k];
        const bool greek = symbol.kind == TokenKind::Word &&
                           std::any_of(symbol.text.begin(), symbol.text.end(), [](char c) { return (c & 0x80) != 0; });
        return greek && (k == 0 || tokens[k - 1].kind != TokenKind::Word) && input_named_by(procedure, written) == nullptr;
      }();
      if (!greek_result && (said == 0 || !all_result || !only_result)) continue;
      const std::size_t extra = number.percent ? 1 : number.unit ? number.unit->count : 0;
      number.window = window_words(tokens.subspan(at - 1), n - (at - 1), 1, extra);
      number.after_result = true;
    }
  }
  // "ponded from t = 0 ... after 2.5 h": a zero written as the instant or
  // place counted from leaves its input to the value of its kind.
  for (const std::string& symbol : state.unitless_zeros) {
    const InputSpec* input = nullptr;
    for (const InputSpec& i : procedure.inputs) input = i.symbol == symbol ? &i : input;
    const Dimension* dim = input != nullptr ? dimensioned_kind(kinds, input->kind) : nullptr;
    if (dim == nullptr) continue;
    bool origin = false;
    for (std::size_t k = 1; k + 2 < n && !origin; ++k) {
      origin = tokens[k].text == symbol && tokens[k + 1].text == "=" && tokens[k + 2].text == "0" &&
               (tokens[k - 1].lower == "from" || tokens[k - 1].lower == "since");
    }
    const bool rival = std::any_of(numbers.begin(), numbers.end(), [&](const StatedNumber& number) {
      return !number.unsure && number.unit && number.unit->parsed.dim == *dim;
    });
    if (origin && rival) input_map_remove(state.inputs, symbol);
  }
  // "σ'v0 at mid-depth 72 kPa", "Δσ 48 kPa": a symbol in Greek letters
  // before a value names its input as its own words would.
  const bool any_greek = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
    return t.kind == TokenKind::Word && std::any_of(t.text.begin(), t.text.end(), [](char c) { return (c & 0x80) != 0; });
  });
  for (StatedNumber& number : any_greek ? std::span<StatedNumber>(numbers) : std::span<StatedNumber>()) {
    std::size_t counted = 0;
    for (std::size_t k = number.token; k-- > 0 && counted < 5;) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.lower == "and" ||
          (t.kind == TokenKind::Punct && std::string_view(".,;:?!").find(t.text) != std::string_view::npos)) {
        break;
      }
      if (t.kind != TokenKind::Word) continue;
      ++counted;
      if (std::all_of(t.text.begin(), t.text.end(), [](char c) { return (c & 0x80) == 0; })) continue;
      std::string written = t.text;
      if (k + 2 < number.token && (tokens[k + 1].text == "'" || tokens[k + 1].text == "\u2032") &&
          !tokens[k + 1].after_space && !tokens[k + 2].after_space && tokens[k + 2].kind == TokenKind::Word) {
        written += tokens[k + 1].text + tokens[k + 2].text;
      }
      if (const InputSpec* input = input_named_by(procedure, written)) {
        number.greek_named = input;
        break;
      }
    }
  }
  const std::vector<const InputSpec*> inputs = free_numeric_inputs(procedure, state.inputs);
  std::vector<WordSet> words;
  std::vector<const Dimension*> dims;
  std::vector<std::optional<MeaningUnit>> counts_in;
  std::vector<std::optional<MeaningUnit>> bare_in;  // the unit of a bare number ("Chezy's C as 45")
  for (const InputSpec* input : inputs) {
    words.push_back(input_words(*input));
    dims.push_back(dimensioned_kind(kinds, input->kind));
    counts_in.push_back(dims.back() == nullptr ? meaning_unit(input->meaning) : std::nullopt);
    bare_in.push_back(dims.back() != nullptr ? bracket_unit(input->meaning, *dims.back()) : std::nullopt);
  }
  // A pure number that its meaning counts in a unit ("(degrees)") takes a
  // value written in a unit of that kind, in the meaning's unit.
  const auto own_unit_value = [&](std::size_t r, std::size_t c) -> std::optional<double> {
    const StatedNumber& number = numbers[r];
    if (!counts_in[c] || number.unitless()) return std::nullopt;
    return in_meaning_unit(*counts_in[c], tokens[number.token].number, number.unit->unit_text, number.unit->parsed);
  };

  // The words before a value that tell which slope it is.
  std::vector<bool> side_said(numbers.size(), false);
  std::vector<bool> bed_said(numbers.size(), false);
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    for (const WindowWord& w : numbers[r].window) {
      side_said[r] = side_said[r] || w.word == "side";
      bed_said[r] = bed_said[r] || w.word == "bed";
    }
  }
  // "25 mm thick" states a thickness, which only an input that is one takes.
  std::vector<std::string> measured(numbers.size());
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    const std::size_t extra = numbers[r].percent ? 1 : numbers[r].unit ? numbers[r].unit->count : 0;
    const std::size_t next = numbers[r].token + extra + 1;
    if (next < n && tokens[next].kind == TokenKind::Word && !tokens[next].unit) {
      const std::string_view noun = measured_noun(tokens[next].word.normal);
      if (noun != tokens[next].word.normal || noun == "thickness" || noun == "diameter" || noun == "radius") {
        measured[r] = noun;
        truncate_next(r, next + 1);
      }
      // "60 mm in diameter", "4 mm internal diameter".
      constexpr std::string_view NOUNS[] = {"diameter", "thickness", "radius", "length", "width", "depth", "height"};
      const auto measure = [&](std::size_t k) {
        return k < n && tokens[k].kind == TokenKind::Word &&
               std::find(std::begin(NOUNS), std::end(NOUNS), tokens[k].word.normal) != std::end(NOUNS);
      };
      const bool in_noun = tokens[next].lower == "in" && measure(next + 1);
      const bool qualified = measured[r].empty() && measure(next + 1) &&
                             (tokens[next + 1].word.normal == "diameter" || tokens[next + 1].word.normal == "thickness" ||
                              tokens[next + 1].word.normal == "radius") &&
                             !is_stop_word(tokens[next].word.normal);
      if (in_noun || qualified) {
        measured[r] = tokens[next + 1].word.normal;
        truncate_next(r, next + 2);
      }
      // "a 900 mm pipe", "a 600 mm sewer", "150 mm PVC pipe": a pipe in mm is its diameter.
      constexpr std::string_view PIPES[] = {"pipe", "sewer", "culvert", "main", "conduit", "drain"};
      const std::string_view unit = numbers[r].unit ? std::string_view(numbers[r].unit->unit_text) : "";
      const auto pipe = [&](std::size_t k) {
        return k < n && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
               std::find(std::begin(PIPES), std::end(PIPES), tokens[k].word.normal) != std::end(PIPES);
      };
      const std::size_t pipe_at = [&] {
        for (std::size_t k = next; k < next + 2; ++k) {
          if (pipe(k)) return k;
          if (k >= n || tokens[k].kind != TokenKind::Word || tokens[k].unit || is_stop_word(tokens[k].word.normal)) {
            return n;
          }
        }
        return pipe(next + 2) ? next + 2 : n;
      }();
      if ((unit == "mm" || unit == "cm") && pipe_at < n) {
        measured[r] = "diameter";
        truncate_next(r, pipe_at + 1);
      }
      // "a 6 m clay layer" is the layer's thickness.
      const auto layer = [&](std::size_t k) {
        return k < n && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
               (tokens[k].word.normal == "layer" || tokens[k].word.normal == "stratum");
      };
      static const std::optional<Dimension> metre = [] {
        const auto unit = parse_unit("m");
        return unit ? std::optional<Dimension>(unit.value().dim) : std::nullopt;
      }();
      const bool length_unit = numbers[r].unit && !numbers[r].borrowed && metre && numbers[r].unit->parsed.dim == *metre;
      if (measured[r].empty() && length_unit && numbers[r].token > 0 && (tokens[numbers[r].token - 1].lower == "a" ||
                                                                          tokens[numbers[r].token - 1].lower == "the")) {
        const std::size_t at = layer(next) ? next : layer(next + 1) && !is_stop_word(tokens[next].word.normal) ? next + 1 : n;
        if (at < n) {
          measured[r] = "thickness";
          truncate_next(r, at + 1);
        }
      }
    }
  }

  // "24 m of head": when an input of the value's kind holds the noun, only
  // such an input takes it.
  std::vector<bool> of_named(numbers.size(), false);
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    if (of_nouns[r].empty()) continue;
    of_named[r] = std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& input) {
      const Dimension* dim = dimensioned_kind(kinds, input.kind);
      if (dim == nullptr || !(*dim == numbers[r].unit->parsed.dim)) return false;
      const WordSet held = input_words(input);
      return std::any_of(of_nouns[r].begin(), of_nouns[r].end(),
                         [&](const WindowWord& w) { return held.contains(w.word); });
    });
  }
  // "successive 30-min periods", "a 5-hour time step": the time step of an interval input.
  const auto step_noun = [&](std::size_t r) {
    const std::size_t at = numbers[r].token;
    if (!numbers[r].unit || numbers[r].unit->count != 2 || tokens[at + 1].text != "-" || at + 3 >= n) return false;
    constexpr std::string_view STEPS[] = {"period", "interval", "block", "step"};
    const auto is_step = [&](const Token& t) {
      return t.kind == TokenKind::Word && std::find(std::begin(STEPS), std::end(STEPS), t.word.normal) != std::end(STEPS);
    };
    return is_step(tokens[at + 3]) || (tokens[at + 3].word.normal == "time" && at + 4 < n && is_step(tokens[at + 4]));
  };
  // A number whose unit is unknown fits no input.
  const auto compatible = [&](std::size_t r, std::size_t c) {
    const StatedNumber& number = numbers[r];
    if (!number.unknown_unit.empty() || number.unsure) return false;
    // "35 %" is no angle, no number of years: a percentage is a fraction.
    if (number.percent && counts_in[c]) return false;
    // A side slope and a bed slope are different slopes.
    if (words[c].contains("slope") && side_said[r] != words[c].contains("side") &&
        (side_said[r] || bed_said[r])) {
      return false;
    }
    if (!measured[r].empty() && !words[c].contains(measured[r])) return false;
    if (of_named[r] && std::none_of(of_nouns[r].begin(), of_nouns[r].end(),
                                    [&](const WindowWord& w) { return words[c].contains(w.word); })) {
      return false;
    }
    // "a 6-hour storm" is the storm's; "a 40-year life" the life's.
    if (number.unit && number.unit->count == 2 && tokens[number.token + 1].text == "-" && number.token + 3 < n &&
        tokens[number.token + 3].kind == TokenKind::Word) {
      const Token& noun = tokens[number.token + 3];
      const bool step = step_noun(r) && (words[c].contains("interval") || words[c].contains("step"));
      const bool named = step || words[c].contains(noun.word.normal) ||
                         std::any_of(noun.also.begin(), noun.also.end(),
                                     [&](const std::string& w) { return words[c].contains(w); });
      if (!named) return false;
    }
    if (dims[c] == nullptr && !number.unitless()) {
      const std::optional<double> value = own_unit_value(r, c);
      return value && (inputs[c]->type != "integer" || whole(*value));
    }
    const bool fits = dims[c] != nullptr ? (number.unit && number.unit->parsed.dim == *dims[c]) ||
                                               (!number.unit && !number.percent && bare_in[c])
                                         : number.unitless();
    if (inputs[c]->type != "integer") return fits;
    return fits && whole(tokens[number.token].number) && !number.percent;
  };
  ScoreMatrix matrix(numbers.size(), std::vector<float>(inputs.size(), 0.0f));
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    const bool step = step_noun(r);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (!compatible(r, c)) continue;
      matrix[r][c] = window_score(numbers[r].window, words[c], index.idf);
      if (numbers[r].greek_named == inputs[c]) matrix[r][c] += 1.0f;
      if (step && (words[c].contains("interval") || words[c].contains("step"))) {
        matrix[r][c] = std::max(matrix[r][c], 1.0f);
      }
    }
  }

  // A number with a unit that only one free input can take goes there when
  // the words right next to it name no other quantity ("carrying 80 L/s").
  std::vector<WordSet> other_words;
  for (const InputSpec& input : procedure.inputs) other_words.push_back(input_words(input));
  for (const OutputSpec& output : procedure.outputs) other_words.push_back(output_words(output));
  // The words with which any capability names a quantity of a dimension
  // ("diameter", "thickness" for a length), as the index keeps them; a
  // reading without the model's procedures knows of no other capability.
  const auto names_quantity = [&](const Window& next, const Dimension& dim, const InputSpec& own) {
    if (state.procedures == nullptr || next.empty()) return false;
    const WordSet own_words = input_words(own);
    for (const auto& [kind, words] : index.kind_words) {
      const Dimension* d = dimensioned_kind(kinds, kind);
      if (d == nullptr || !(*d == dim)) continue;
      for (const WindowWord& w : next) {
        if (words.contains(w.word) && !own_words.contains(w.word) && !is_generic_asked_word(w.word)) return true;
      }
    }
    return false;
  };
  // "the measured head is 21 cm", "head of 21 cm": the word a value is
  // stated as, right before "is", "of" or "=".
  const auto stated_as = [&](std::size_t at) {
    std::size_t i = at;
    bool linked = false;
    while (i > 0 && (tokens[i - 1].lower == "is" || tokens[i - 1].lower == "was" || tokens[i - 1].lower == "of" ||
                     tokens[i - 1].lower == "are" || tokens[i - 1].text == "=")) {
      --i;
      linked = true;
    }
    return linked && i > 0 ? next_words(tokens, i, 0) : Window();
  };
  // "4 m below", "1.5 m above datum", "200 m upstream": the value places
  // something. Only an input that speaks of that place takes it without
  // words of its own ("40 m away" is a distance from the well).
  const auto places_elsewhere = [&](std::size_t r, const InputSpec& own) {
    const StatedNumber& number = numbers[r];
    const std::size_t next = number.token + 1 + (number.unit && !number.borrowed ? number.unit->count : 0);
    if (next >= n || tokens[next].kind != TokenKind::Word) return false;
    constexpr std::string_view PLACES[] = {"below",    "above",      "beneath", "under",  "underneath", "upstream",
                                           "downstream", "behind",   "beyond",  "away",   "over",       "across"};
    const Token& t = tokens[next];
    if (std::find(std::begin(PLACES), std::end(PLACES), t.lower) == std::end(PLACES)) return false;
    const WordSet own_words = input_words(own);
    return !own_words.contains(t.word.normal) &&
           std::none_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return own_words.contains(w); });
  };
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    if (numbers[r].unitless()) continue;
    std::size_t fitting = 0;
    std::size_t only = 0;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (dims[c] != nullptr && *dims[c] == numbers[r].unit->parsed.dim && compatible(r, c)) {
        ++fitting;
        only = c;
      }
    }
    if (fitting != 1) continue;
    const Window next = next_words(tokens, numbers[r].token, numbers[r].unit->count);
    const InputSpec* own = inputs[only];
    bool other = false;
    for (std::size_t k = 0; k < other_words.size() && !other; ++k) {
      if (k < procedure.inputs.size() && &procedure.inputs[k] == own) continue;
      other = window_score(next, other_words[k], index.idf) > 0.0f;
    }
    other = other || names_quantity(next, numbers[r].unit->parsed.dim, *own) || places_elsewhere(r, *own) ||
            names_quantity(stated_as(numbers[r].token), numbers[r].unit->parsed.dim, *own);
    if (!other) matrix[r][only] += 1.0f;
  }

  std::vector<bool> in_run(numbers.size(), false);
  place_ordered_runs(tokens, numbers, inputs, words, compatible, index, matrix, in_run);
  place_paired_values(tokens, numbers, inputs, compatible, matrix);

  // A value written right next to an input's own phrase goes to that input:
  // its row keeps only that input, and the input keeps only the values its
  // phrase names.
  std::vector<std::vector<std::string>> phrases;
  std::size_t longest = 0;
  for (const InputSpec* input : inputs) {
    phrases.push_back(piece_forms(input->phrase));
    longest = std::max(longest, phrases.back().size());
  }
  std::vector<std::optional<std::size_t>> named(numbers.size());
  for (std::size_t r = 0; r < numbers.size() && longest > 0; ++r) {
    const StatedNumber& number = numbers[r];
    const std::size_t extra = number.percent ? 1 : number.unit ? number.unit->count : 0;
    const std::optional<std::size_t> c =
        phrase_named_input(phrases, pieces_before(tokens, number.token, longest),
                           pieces_after(tokens, number.token + extra + 1, longest));
    // "water table 4 m deep": a one-word phrase ("depth") that another
    // input's meaning holds too names neither when the words say more of that one.
    const auto outnamed = [&](std::size_t c) {
      if (phrases[c].size() != 1) return false;
      const float own = window_score(number.window, words[c], index.idf);
      for (std::size_t other = 0; other < inputs.size(); ++other) {
        if (other != c && compatible(r, other) && words[other].contains(phrases[c].front()) &&
            window_score(number.window, words[other], index.idf) > own) {
          return true;
        }
      }
      return false;
    };
    if (c && compatible(r, *c) && !outnamed(*c)) {
      named[r] = c;
      matrix[r][*c] = std::max(matrix[r][*c], 1.0f);
    }
  }
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    if (!named[r]) continue;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (c != *named[r]) matrix[r][c] = 0.0f;
    }
    for (std::size_t other = 0; other < numbers.size(); ++other) {
      if (named[other] != named[r]) matrix[other][*named[r]] = 0.0f;
    }
  }

  Assignment assignment = assign_best(matrix, 1.5f);

  // "nearer observation well 25 m away, saturated thickness 14.2 m": a value
  // whose words name a family alike ("saturated thickness at r1", "at r2")
  // goes with the member linked to the value placed right before it in the
  // same statement.
  const std::vector<std::vector<std::size_t>> families =
      assignment.free_rows.empty() ? std::vector<std::vector<std::size_t>>() : ordered_families(inputs);
  for (const std::vector<std::size_t>& a : families) {
    for (const std::vector<std::size_t>& b : families) {
      if (a == b || a.size() != b.size()) continue;
      bool linked = true;
      for (std::size_t i = 0; i < a.size() && linked; ++i) {
        const std::vector<Token> meaning = tokenize_question(inputs[a[i]]->meaning);
        linked = std::any_of(meaning.begin(), meaning.end(),
                             [&](const Token& t) { return t.text == inputs[b[i]]->symbol; });
      }
      if (!linked) continue;
      std::vector<std::size_t> still_free;
      for (std::size_t r : assignment.free_rows) {
        const float first = matrix[r][a.front()];
        const bool alike = first > 0.0f && std::all_of(a.begin(), a.end(), [&](std::size_t c) {
          return matrix[r][c] == first;
        });
        // The pair placed for the number right before, if that one is placed.
        const std::pair<std::size_t, std::size_t>* before = nullptr;
        if (r > 0) {
          const auto pair = std::find_if(assignment.pairs.begin(), assignment.pairs.end(),
                                         [&](const auto& p) { return p.first == r - 1; });
          if (pair != assignment.pairs.end()) before = &*pair;
        }
        std::optional<std::size_t> member;
        if (alike && before) {
          bool same_statement = true;
          for (std::size_t k = numbers[before->first].token; k < numbers[r].token && same_statement; ++k) {
            const std::string& t = tokens[k].text;
            same_statement = t != "." && t != ";" && t != "?" && t != "!" && t != ")";
          }
          for (std::size_t i = 0; i < b.size() && same_statement; ++i) {
            if (b[i] == before->second) member = a[i];
          }
        }
        const bool free_member =
            member && std::none_of(assignment.pairs.begin(), assignment.pairs.end(),
                                   [&](const auto& p) { return p.second == *member; });
        if (free_member && compatible(r, *member)) {
          assignment.pairs.emplace_back(r, *member);
          std::erase(assignment.free_columns, *member);
        } else {
          still_free.push_back(r);
        }
      }
      assignment.free_rows = std::move(still_free);
    }
  }

  // One number and one required input left over, the number scoring nowhere:
  // they belong together when the input's meaning names nothing and the
  // number's words speak of no result.
  std::size_t required_free = 0;
  std::size_t lone_input = 0;
  for (std::size_t c : assignment.free_columns) {
    if (inputs[c]->required) {
      ++required_free;
      lone_input = c;
    }
  }
  if (assignment.free_rows.size() == 1 && required_free == 1) {
    const std::size_t r = assignment.free_rows.front();
    bool all_zero = true;
    for (float s : matrix[r]) all_zero = all_zero && s == 0.0f;
    const StatedNumber& number = numbers[r];
    const InputSpec& input = *inputs[lone_input];
    const double x = tokens[number.token].number;
    bool possible = all_zero && !number.after_result && dims[lone_input] == nullptr && (input.type != "integer" || whole(x)) &&
                    number.unitless() && number.unknown_unit.empty() && meaning_names_nothing(input.meaning);
    if (possible) {
      for (const OutputSpec& output : procedure.outputs) {
        if (window_score(number.window, word_set_from_list(search_words(output.meaning)), index.idf) > 0.0f) {
          possible = false;
          break;
        }
      }
    }
    if (possible) {
      assignment.pairs.emplace_back(r, lone_input);
      assignment.free_rows.clear();
    }
  }

  // What is left pairs up when a number with a unit and the one free input
  // of its kind have no rival left and the words next to the number name no
  // other quantity ("Pipe 600 m long, 300 mm diameter" once the length is
  // placed).
  {
    std::vector<bool> taken(inputs.size(), false);
    for (const auto& [r, c] : assignment.pairs) taken[c] = true;
    // "(years)": a pure number its meaning counts in a unit takes it as well.
    const auto fits = [&](std::size_t r, std::size_t c) {
      if (taken[c] || numbers[r].unitless() || !compatible(r, c)) return false;
      return dims[c] != nullptr ? *dims[c] == numbers[r].unit->parsed.dim : counts_in[c].has_value();
    };
    std::vector<std::size_t> still_free;
    for (std::size_t r : assignment.free_rows) {
      std::size_t count = 0;
      std::size_t only = 0;
      for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (fits(r, c)) {
          ++count;
          only = c;
        }
      }
      std::size_t rivals = 0;
      for (std::size_t other : assignment.free_rows) rivals += other != r && count == 1 && fits(other, only) ? 1 : 0;
      bool other_named = count != 1 || rivals != 0;
      if (!other_named) {
        const Window next = next_words(tokens, numbers[r].token, numbers[r].unit->count);
        for (std::size_t k = 0; k < other_words.size() && !other_named; ++k) {
          if (k < procedure.inputs.size() && &procedure.inputs[k] == inputs[only]) continue;
          other_named = window_score(next, other_words[k], index.idf) > 0.0f;
        }
        // "the measured head is 21 cm" is no flow depth by elimination.
        other_named = other_named || names_quantity(next, numbers[r].unit->parsed.dim, *inputs[only]) ||
                      places_elsewhere(r, *inputs[only]) ||
                      names_quantity(stated_as(numbers[r].token), numbers[r].unit->parsed.dim, *inputs[only]);
      }
      // A value of the same kind placed by words that would fit here as
      // well as this one fits there: the words do not tell the two apart.
      const auto words_for = [&](std::size_t row, std::size_t c) {
        return compatible(row, c) ? window_score(numbers[row].window, words[c], index.idf) : 0.0f;
      };
      for (std::size_t p = 0; p < assignment.pairs.size() && !other_named; ++p) {
        const auto [placed, c] = assignment.pairs[p];
        if (named[placed] == c || !compatible(r, c) || !compatible(placed, only)) continue;
        const float keep = words_for(placed, c) + words_for(r, only);
        const float swap = words_for(placed, only) + words_for(r, c);
        other_named = !(keep > 1.5f * swap);
      }
      if (other_named) {
        still_free.push_back(r);
        continue;
      }
      assignment.pairs.emplace_back(r, only);
      taken[only] = true;
    }
    assignment.free_rows = std::move(still_free);
  }

  // Words that an input of the capability also holds ("4 m wide" beside a
  // result "discharge per unit width") do not make a value a result.
  WordSet any_input;
  for (const InputSpec& input : assignment.pairs.empty() ? std::span<const InputSpec>() : procedure.inputs) {
    for (const std::string& w : input_words(input)) any_input.insert(w);
  }
  // Nor do the words a question asks with: "What is the critical depth for
  // 5 m^3/s?" does not give the critical depth.
  std::span<const Token> asking;
  if (!assignment.pairs.empty() && state.question.asks) {
    for (const Token* t : state.question.asked.head_tokens) any_input.insert(t->word.normal);
    // "how much head do I lose pumping 90 m^3/h": the asking words before
    // the first value ask; they do not describe it.
    // Not the words that state the value ("what flow gives a head loss of 5 m").
    const std::size_t start = state.question.clause_start;
    const std::size_t end = state.question.clause_end;
    std::size_t first = start;
    while (first < end && first < n && tokens[first].kind != TokenKind::Number) ++first;
    std::size_t stop = first;
    if (stop > start && (tokens[stop - 1].lower == "of" || tokens[stop - 1].lower == "is" ||
                         tokens[stop - 1].text == "=" || tokens[stop - 1].text == ":")) {
      stop = stop > start + 4 ? stop - 4 : start;
    }
    if (start < n && is_asking_verb(tokens[start])) asking = tokens.subspan(start, std::min(stop, n) - start);
  }
  const auto asks_with = [&](const std::string& w) {
    return std::any_of(asking.begin(), asking.end(), [&](const Token& t) {
      return t.kind == TokenKind::Word &&
             (t.word.normal == w || std::find(t.also.begin(), t.also.end(), w) != t.also.end());
    });
  };
  // Nor do the words of the capability's name that place a result rather
  // than name it ("sequent depth after the jump": the depth before the jump
  // is no sequent depth).
  const WordSet subject = assignment.pairs.empty() ? WordSet() : name_words(procedure.name);
  std::vector<WordSet> result_words;
  for (const OutputSpec& output : assignment.pairs.empty() ? std::span<const OutputSpec>() : procedure.outputs) {
    // Without the unit in brackets or in its symbol: "in mm/h" names no
    // result, not even f_mm_h.
    WordSet set = output_words_without_asides(output);
    WordSet head;
    if (!assignment.pairs.empty() &&
        std::any_of(set.begin(), set.end(), [&](const std::string& w) { return subject.contains(w); })) {
      const std::vector<Token> meaning = tokenize_question(output.meaning);
      for (const std::string& w : relevant_words(meaning, meaning.size(), 0, meaning.size()).head) {
        head.insert(normalize_word(w));
      }
    }
    std::erase_if(set, [&](const std::string& w) {
      if (any_input.contains(w) || asks_with(w) || (subject.contains(w) && !head.contains(w))) return true;
      if (!symbol_pieces_hold(output.symbol, w)) return false;
      // The piece as the symbol writes it: "kPa" of sigma_eff_kPa.
      for (const std::string& piece : split_pieces(output.symbol, '_')) {
        if (lower_text(piece) != w) continue;
        const auto unit = parse_unit(piece);
        if (unit.ok() && !dimensionless(unit.value().dim)) return true;
      }
      const auto unit = parse_unit(w);
      return unit.ok() && !dimensionless(unit.value().dim);
    });
    result_words.push_back(std::move(set));
  }
  for (const auto& [r, c] : assignment.pairs) {
    if (named[r] == c) continue;  // its own phrase says what it is
    if (in_run[r]) continue;       // the run's words and order say it
    // "thrust on a 6.3 m wall": after an article the value measures the
    // noun that follows it; the words before the article speak of another.
    const std::size_t at = numbers[r].token;
    const bool article = at > 0 && (tokens[at - 1].lower == "a" || tokens[at - 1].lower == "an");
    const std::size_t extra = numbers[r].percent ? 1 : numbers[r].unit ? numbers[r].unit->count : 0;
    const Window window = article ? words_after(tokens, at, extra) : numbers[r].window;
    const float s = window_score(window, words[c], index.idf);
    for (const WordSet& set : result_words) {
      if (s < window_score(window, set, index.idf)) {
        state.doubts.push_back(fill_doubt(doubt::RESULT_WORDS, {tokens[numbers[r].token].text, inputs[c]->symbol}));
        break;
      }
    }
  }

  // A zero that no input's words name ("wall batter 0°") states a quantity
  // the capability leaves out, as it assumes it absent: no value is left
  // over.
  std::erase_if(assignment.free_rows, [&](std::size_t r) {
    if (tokens[numbers[r].token].number != 0.0 || !numbers[r].unknown_unit.empty()) return false;
    return std::all_of(matrix[r].begin(), matrix[r].end(), [](float x) { return !(x > 0.0f); });
  });

  // While a stated number is left over, a value it could stand in for is not
  // sure either: it stays out of the form.
  if (!assignment.free_rows.empty()) {
    std::vector<std::pair<std::size_t, std::size_t>> sure;
    for (const auto& pair : assignment.pairs) {
      const bool rival = std::any_of(assignment.free_rows.begin(), assignment.free_rows.end(),
                                     [&](std::size_t free) { return compatible(free, pair.second); });
      if (rival) {
        assignment.free_rows.push_back(pair.first);
      } else {
        sure.push_back(pair);
      }
    }
    assignment.pairs = std::move(sure);
    std::sort(assignment.free_rows.begin(), assignment.free_rows.end());
  }

  // "ponded from t = 0 ... after 2.5 h": a zero without a unit is an
  // instant or a place the question counts from when a value of the
  // input's kind is left over.
  for (const std::string& symbol : state.unitless_zeros) {
    const InputSpec* input = nullptr;
    for (const InputSpec& i : procedure.inputs) input = i.symbol == symbol ? &i : input;
    const Dimension* dim = input != nullptr ? dimensioned_kind(kinds, input->kind) : nullptr;
    if (dim == nullptr) continue;
    const bool rival = std::any_of(assignment.free_rows.begin(), assignment.free_rows.end(), [&](std::size_t r) {
      return !numbers[r].unsure && numbers[r].unit && numbers[r].unit->parsed.dim == *dim;
    });
    if (rival && input_map_remove(state.inputs, symbol)) {
      ++state.unread;
      state.unplaced.push_back(symbol + " = 0");
    }
  }

  for (const auto& [r, c] : assignment.pairs) {
    const StatedNumber& number = numbers[r];
    const Token& t = tokens[number.token];
    const InputSpec& input = *inputs[c];
    InputValue value = InputValue::real(t.number);
    if (const std::optional<double> own = own_unit_value(r, c)) {
      value = input.type == "integer" ? InputValue::integer(saturating_int(*own)) : InputValue::real(*own);
    } else if (dims[c] != nullptr && number.unit) {
      value = InputValue::text(t.text + " " + number.unit->unit_text);
    } else if (dims[c] != nullptr && bare_in[c]) {
      value = InputValue::text(t.text + " " + bare_in[c]->text);
    } else if (number.percent && !meaning_takes_percent(input.meaning)) {
      value = InputValue::real(t.number / 100.0);
    } else if (input.type == "integer") {
      value = InputValue::integer(saturating_int(t.number));
    }
    input_map_insert(state.inputs, input.symbol, std::move(value));
  }

  // Once every required input has its value, a value left over that only
  // describes ("a 20 mm thick specimen" beside its drainage path, "the
  // channel is 500 m long", "a 24-h rainfall", "3-h intervals") leaves
  // nothing unread: it names a quantity no input of the capability is.
  const bool all_required = !assignment.free_rows.empty() &&
                            std::all_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) {
                              return !i.required || i.type == "choice" || state.inputs.contains(i.symbol);
                            });
  if (all_required) {
    std::erase_if(assignment.free_rows, [&](std::size_t r) {
      const StatedNumber& number = numbers[r];
      if (number.unsure || number.borrowed || !number.unknown_unit.empty() || !number.unit) return false;
      const std::size_t at = number.token;
      const bool compound = number.unit->count == 2 && tokens[at + 1].text == "-" && at + 3 < n &&
                            tokens[at + 3].kind == TokenKind::Word && !tokens[at + 3].unit;
      if (!compound && measured[r].empty()) return false;
      const std::string& noun = compound ? tokens[at + 3].word.normal : measured[r];
      // No input of the value's kind is named by the noun.
      return std::none_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& input) {
        const Dimension* dim = dimensioned_kind(kinds, input.kind);
        const std::optional<MeaningUnit> own = dim == nullptr ? meaning_unit(input.meaning) : std::nullopt;
        const bool kind = dim != nullptr ? *dim == number.unit->parsed.dim
                                         : own && own->parsed.dim == number.unit->parsed.dim;
        return kind && input_words(input).contains(noun);
      });
    });
  }
  state.unread += assignment.free_rows.size();
  // A value left over that no input of the capability could take by its
  // kind tells of another capability.
  const auto any_input_takes = [&](const StatedNumber& number) {
    if (!number.unknown_unit.empty()) return true;  // unknown: no sign either way
    return std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& input) {
      if (!is_numeric_type(input.type) || is_list_type(input.type)) return false;
      const Dimension* dim = dimensioned_kind(kinds, input.kind);
      if (dim != nullptr) {
        return (number.unit && number.unit->parsed.dim == *dim) ||
               (!number.unit && bracket_unit(input.meaning, *dim).has_value());
      }
      if (number.unitless()) return true;
      const std::optional<MeaningUnit> own = meaning_unit(input.meaning);
      return own && number.unit && own->parsed.dim == number.unit->parsed.dim;
    });
  };
  for (std::size_t r : assignment.free_rows) {
    if (!any_input_takes(numbers[r])) ++state.unfit;
  }
  for (std::size_t r : assignment.free_rows) {
    const StatedNumber& number = numbers[r];
    const std::size_t at = number.token;
    if (number.unsure) {
      std::string written = tokens[at].text;
      if (at + 1 < n && tokens[at + 1].kind == TokenKind::Word && !tokens[at + 1].after_space) {
        written += tokens[at + 1].text;
      }
      state.doubts.push_back(fill_doubt(doubt::UNSURE_NUMBER, {written}));
    } else if (number.borrowed) {
      const std::string range = tokens[at].text + (tokens[at + 1].after_space ? " " : "") + tokens[at + 1].text +
                                (tokens[at + 2].after_space ? " " : "") + tokens[at + 2].text + " " +
                                number.unit->unit_text;
      state.doubts.push_back(fill_doubt(doubt::RANGE, {range}));
    }
  }
  for (std::size_t r : assignment.free_rows) {
    const StatedNumber& number = numbers[r];
    std::string text = tokens[number.token].text;
    if (number.borrowed) {
      // Its unit is quoted with the other end of the range.
    } else if (number.percent) {
      text += " %";
    } else if (number.unit) {
      text += " " + number.unit->unit_text;
    } else if (!number.unknown_unit.empty()) {
      text += " " + number.unknown_unit;
      state.unknown_units.push_back(number.unknown_unit);
    }
    state.unplaced.push_back(std::move(text));
  }
}

}  // namespace qv
