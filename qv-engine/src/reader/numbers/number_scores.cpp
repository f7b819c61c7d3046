#include "number_scores.hpp"

#include <algorithm>
#include <map>

#include "context_values.hpp"
#include "number_words.hpp"
#include "question/text_chars.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_ratios.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

namespace {

// "successive 30-min periods", "a 5-hour time step": the time step of an interval input.
bool step_noun(std::span<const Token> tokens, const StatedNumber& number, const TimeStepWords& steps) {
  const std::size_t n = tokens.size();
  const std::size_t at = number.token;
  if (!number.unit || number.unit->count != 2 || tokens[at + 1].text != "-" || at + 3 >= n) return false;
  const auto is_step = [&](const Token& t) {
    return t.kind == TokenKind::Word && ModelWords::holds(steps.nouns, t.word.normal);
  };
  return is_step(tokens[at + 3]) ||
         (ModelWords::holds(steps.qualifiers, tokens[at + 3].word.normal) && at + 4 < n && is_step(tokens[at + 4]));
}

bool takes_steps(const FreeInput& input, const TimeStepWords& steps) {
  return std::any_of(steps.inputs.begin(), steps.inputs.end(), [&](const std::string& w) { return input.words.contains(w); });
}

// A sort of a quantity that the words say ("side slope") goes only to an
// input of that sort; the other sort ("bed slope") only to another.
bool sort_fits(const StatedNumber& number, const WordSet& words, const std::vector<QualifiedQuantity>& quantities) {
  for (std::size_t q = 0; q < quantities.size(); ++q) {
    const QualifierSaid& said = number.qualifiers_said[q];
    const bool told = quantities[q].one_way ? said.other && !said.qualifier : said.qualifier || said.other;
    if (words.contains(quantities[q].quantity) && said.qualifier != words.contains(quantities[q].qualifier) && told) {
      return false;
    }
  }
  return true;
}

// The places of a layer a set of words says, one bit each.
unsigned places_said(const ModelWords& model, const auto& says) {
  unsigned said = 0;
  for (std::size_t p = 0; p < model.layer_places.size() && p < 32; ++p) {
    for (const std::string& w : model.layer_places[p]) {
      if (says(w)) said |= 1u << p;
    }
  }
  return said;
}

// "σ'v0 at top: 45 kPa" is no stress at mid-depth: a value and an input
// that both say a place in the layer say the same one.
bool at_another_place(const StatedNumber& number, const FreeInput& input, const ModelWords& model) {
  const unsigned own = places_said(model, [&](const std::string& w) { return input.own_words.contains(w); });
  if (own == 0) return false;
  const unsigned said = places_said(model, [&](const std::string& w) {
    return std::any_of(number.window.begin(), number.window.end(), [&](const WindowWord& x) { return x.word == w; });
  });
  return said != 0 && (said & own) == 0;
}

// A number whose unit is unknown fits no input.
bool fits(std::span<const Token> tokens, const StatedNumber& number, const FreeInput& input, const ModelWords& model) {
  const std::size_t n = tokens.size();
  const WordSet& words = input.words;
  if (!number.unknown_unit.empty() || number.unsure) return false;
  if (!number.station.empty() && !names_station(input.spec->meaning)) return false;
  if (at_another_place(number, input, model)) return false;
  // "35 %" is no angle, no number of years: a percentage is a fraction.
  if (number.percent && input.counts_in) return false;
  // "laid at 0.40 %" rises per run: no side slope, which runs per rise.
  if (number.percent && side_slope(*input.spec, model.ratios)) return false;
  if (!sort_fits(number, words, model.qualified_quantities)) return false;
  // A side of a plan is a width or a length, never a radius or a diameter.
  const auto owns = [&](const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& w) { return input.own_words.contains(w); });
  };
  if (number.unit && number.written_side && !owns(model.area_sides) && owns(model.measured_nouns)) return false;
  if (!number.measured.empty() && !input.own_words.contains(number.measured) &&
      std::none_of(number.measured_also.begin(), number.measured_also.end(),
                   [&](const std::string& w) { return input.own_words.contains(w); })) {
    return false;
  }
  if (!number.reference.empty() && !input.own_words.contains(number.reference)) return false;
  if (!number.length_of.empty() && !input.own_words.contains(number.length_of)) return false;
  if (number.of_named && std::none_of(number.of_nouns.begin(), number.of_nouns.end(),
                                      [&](const WindowWord& w) { return words.contains(w.word); })) {
    return false;
  }
  // "a 6-hour storm" is the storm's; "a 40-year life" the life's.
  if (number.unit && number.unit->count == 2 && tokens[number.token + 1].text == "-" && number.token + 3 < n &&
      tokens[number.token + 2].pieces.empty() && tokens[number.token + 3].kind == TokenKind::Word) {
    const auto names = [&](const Token& noun) {
      const std::span<const WordForm> pieces = word_pieces(noun);
      return said_in(noun, words) ||
             std::any_of(pieces.begin(), pieces.end(), [&](const WordForm& p) { return words.contains(p.normal); });
    };
    // "a 90-degree V notch": one word may describe the noun.
    const Token& first = tokens[number.token + 3];
    const std::size_t head = number.token + 4;
    const bool described = head < n && tokens[head].kind == TokenKind::Word && !tokens[head].unit &&
                           !first.unit && !is_stop_word(first.lower) && !is_stop_word(tokens[head].lower);
    // "a 12-year period" is a span of time, a step at most: no "return
    // period", though the words share "period".
    const bool step_said = step_noun(tokens, number, model.time_steps);
    const bool step = step_said && takes_steps(input, model.time_steps);
    const bool named = step || (!step_said && (names(first) || (described && names(tokens[head]))));
    if (!named) return false;
  }
  if (input.dim == nullptr && !number.unitless()) {
    const std::optional<double> value = own_unit_value(number, input);
    return value && (input.spec->type != "integer" || is_whole(*value));
  }
  const bool kind = input.dim != nullptr
                        ? (number.unit && number.unit->parsed.dim == *input.dim) ||
                              (!number.unit && !number.percent && input.bare_in)
                        : number.unitless();
  if (input.spec->type != "integer") return kind;
  return kind && is_whole(number.value) && !number.percent;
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

// Steps back from token i over the words that link a name to its value,
// longest first.
std::size_t before_linking(std::span<const Token> tokens, std::size_t i) {
  static const std::vector<std::vector<std::string_view>> LINKS = {
      {"may", "be", "taken", "as"}, {"can", "be", "taken", "as"}, {"is", "assumed", "to", "be"},
      {"assumed", "to", "be"},      {"is", "taken", "as"},        {"be", "taken", "as"},
      {"is", "assumed", "as"},      {"is", "equal", "to"},        {"taken", "as"},
      {"assumed", "as"},            {"equal", "to"},              {"equals"},
      {"="},                        {":"},                        {"of"},
      {"is"},                       {"was"},                      {"are"},
      {"were"}};
  for (bool stepped = true; stepped;) {
    stepped = false;
    for (const std::vector<std::string_view>& link : LINKS) {
      if (link.size() > i) continue;
      const std::size_t from = i - link.size();
      const auto same = [](std::string_view word, const Token& t) { return t.lower == word; };
      if (!std::equal(link.begin(), link.end(), tokens.begin() + static_cast<std::ptrdiff_t>(from), same)) continue;
      i = from;
      stepped = true;
      break;
    }
  }
  return i;
}

// The word pieces right before a value, nearest last, stepping back over the
// words that link them ("wall friction angle may be taken as 20°").
std::vector<std::string> pieces_before(std::span<const Token> tokens, std::size_t at, std::size_t most) {
  std::size_t i = before_linking(tokens, at);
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

// The word pieces right after a value and its unit ("300 mm diameter").
std::vector<std::string> pieces_after(std::span<const Token> tokens, std::size_t from, std::size_t most,
                                      const ModelWords& words) {
  std::vector<std::string> out;
  std::size_t i = from;
  for (; i < tokens.size() && out.size() < most; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word || t.unit) break;
    for (const WordForm& piece : word_pieces(t)) {
      if (out.size() == most) break;
      out.emplace_back(out.empty() ? words.measured_noun(piece.normal) : std::string_view(piece.normal));
    }
  }
  // "len 2.5 m head 0.32 m": words right before the next value name it.
  if (i < tokens.size() && tokens[i].kind == TokenKind::Number) out.clear();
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

// "water table 4 m deep": a one-word phrase ("depth") that another input's
// meaning holds too names neither when the words say more of that one.
bool outnamed(const NumberReading& s, const std::vector<std::string>& phrase, std::size_t r, std::size_t c) {
  if (phrase.size() != 1) return false;
  const float own = s.window_score_of(r, c);
  for (std::size_t other = 0; other < s.inputs.size(); ++other) {
    if (other != c && s.numbers[r].fits[other] && s.inputs[other].words.contains(phrase.front()) &&
        s.window_score_of(r, other) > own) {
      return true;
    }
  }
  return false;
}

// "soil-wall interface friction angle 20°": the words before a matched
// phrase say the rest of another input's longer phrase ending in it ("wall
// friction angle"); the value is not surely the shorter one's.
bool outnamed_by_longer(const std::vector<std::vector<std::string>>& phrases, std::size_t c,
                        const std::vector<std::string>& before) {
  const std::vector<std::string>& own = phrases[c];
  for (std::size_t o = 0; o < phrases.size(); ++o) {
    const std::vector<std::string>& other = phrases[o];
    if (o == c || other.size() <= own.size() || !std::equal(own.rbegin(), own.rend(), other.rbegin())) continue;
    const auto rest_end = other.end() - static_cast<std::ptrdiff_t>(own.size());
    if (std::all_of(other.begin(), rest_end,
                    [&](const std::string& w) { return std::find(before.begin(), before.end(), w) != before.end(); })) {
      return true;
    }
  }
  return false;
}

// "σ'v0 at mid-depth: 85 kPa": a label line that opens with a symbol names
// that input where every other word of the label is a word of its meaning.
std::optional<std::size_t> label_symbol(const NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t at = s.numbers[r].token;
  if (at < 3 || tokens[at - 1].text != ":") return std::nullopt;
  std::size_t from = at - 1;
  while (from > 0 && !tokens[from].after_line && tokens[from - 1].text != "." && tokens[from - 1].text != ";") --from;
  if (tokens[from].kind != TokenKind::Word || tokens[from].unit) return std::nullopt;
  // The symbol with its prime and subscript, written without a blank.
  std::string symbol = tokens[from].text;
  std::size_t k = from + 1;
  for (; k < at - 1 && !tokens[k].after_space && tokens[k].text != "(" && tokens[k].text != "-"; ++k) {
    symbol += tokens[k].text;
  }
  const InputSpec* input = input_named_by(s.procedure(), symbol, s.words());
  // "σ'vo": a letter o for the nought of a primed or Greek symbol.
  const bool marked = std::any_of(symbol.begin(), symbol.end(), [](char c) { return c == '\'' || (c & 0x80) != 0; });
  if (input == nullptr && marked && symbol.back() == 'o') {
    input = input_named_by(s.procedure(), symbol.substr(0, symbol.size() - 1) + "0", s.words());
  }
  const std::optional<std::size_t> found = s.column_of(input);
  if (!found) return std::nullopt;
  for (; k < at - 1; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Number) return std::nullopt;
    if (t.kind != TokenKind::Word || t.unit) continue;
    for (const WordForm& piece : word_pieces(t)) {
      if (!is_stop_word(piece.normal) && !s.inputs[*found].words.contains(piece.normal)) return std::nullopt;
    }
  }
  return found;
}

// Number r goes to the input it is named for alone, and that input takes no
// number but those named for it.
void keep_named(NumberReading& s, std::size_t r) {
  const std::optional<std::size_t> c = s.numbers[r].named;
  for (std::size_t k = 0; k < s.inputs.size(); ++k) {
    if (k != *c) s.numbers[r].scores[k] = 0.0f;
  }
  for (StatedNumber& other : s.numbers) {
    if (other.named != c) other.scores[*c] = 0.0f;
  }
}

// Give number r to input c alone.
void name_for(NumberReading& s, std::size_t r, std::size_t c) {
  StatedNumber& number = s.numbers[r];
  number.named = c;
  number.scores[c] = std::max(number.scores[c], 1.0f);
  for (std::size_t k = 0; k < s.inputs.size(); ++k) {
    if (k != c) number.scores[k] = 0.0f;
  }
  for (std::size_t other = 0; other < s.numbers.size(); ++other) {
    if (other != r) s.numbers[other].scores[c] = 0.0f;
  }
}

bool prefers(const StatedNumber& number, std::size_t c) {
  return number.fits[c] && std::all_of(number.scores.begin(), number.scores.end(),
                                       [&](float score) { return score <= number.scores[c]; });
}

}  // namespace

bool number_fits(const NumberReading& s, std::size_t r, std::size_t c) {
  return fits(s.tokens(), s.numbers[r], s.inputs[c], s.words());
}

void judge_fits(NumberReading& s) {
  for (StatedNumber& number : s.numbers) {
    number.fits.assign(s.inputs.size(), false);
    for (std::size_t c = 0; c < s.inputs.size(); ++c) number.fits[c] = fits(s.tokens(), number, s.inputs[c], s.words());
  }
  // "It rained 60 mm in an hour" is no flow depth, "a 14 m formation width" no
  // spacing of sections: an amount over a time, or a value a noun says is a
  // quantity the input is not, goes only to an input its words name.
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& number = s.numbers[r];
    const std::string quantity = number.per_time ? std::string() : said_quantity(s, number);
    if (!number.per_time && quantity.empty()) continue;
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      if (!number.per_time && s.inputs[c].own_words.contains(quantity)) continue;
      number.fits[c] = number.fits[c] && s.window_score_of(r, c) > 0.0f;
    }
  }
}

void score_windows(NumberReading& s) {
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& number = s.numbers[r];
    number.scores.assign(s.inputs.size(), 0.0f);
    const TimeStepWords& steps = s.words().time_steps;
    const bool step = step_noun(s.tokens(), number, steps);
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      if (!number.fits[c]) continue;
      float& score = number.scores[c];
      score = s.window_score_of(r, c);
      if (number.greek_named == s.inputs[c].spec) score += 1.0f;
      if (step && takes_steps(s.inputs[c], steps)) score = std::max(score, 1.0f);
    }
  }
}

void favour_label_ordinals(NumberReading& s) {
  constexpr std::string_view ORDINALS[] = {"first", "second", "third", "fourth", "fifth",
                                           "sixth", "seventh", "eighth", "ninth"};
  const auto ordinal_of = [&](const InputSpec& input) {
    std::size_t said = 0;
    for (const std::string& w : phrase_words(input.meaning)) {
      for (std::size_t k = 0; k < std::size(ORDINALS); ++k) {
        if (w != ORDINALS[k]) continue;
        if (said != 0 && said != k + 1) return std::size_t{0};
        said = k + 1;
      }
    }
    return said;
  };
  // "Saturated thickness at well 1: 18.2 m": members of a family told apart
  // by a last digit (h1, h2) take the values of the things numbered alike,
  // where the labels of the values that fit the family are its digits.
  const auto stem_of = [](const std::string& symbol) {
    const bool digit = symbol.size() >= 2 && symbol.back() >= '1' && symbol.back() <= '9' &&
                       !(symbol[symbol.size() - 2] >= '0' && symbol[symbol.size() - 2] <= '9');
    return digit ? symbol.substr(0, symbol.size() - 1) : std::string();
  };
  // A family whose members' meanings differ beyond the digit ("nearer",
  // "farther") takes its values in rising order only; else no family is
  // numbered by the labels, the members of one meaning another's (h1 "at r1").
  const auto without_digits = [](std::string text) {
    std::erase_if(text, [](char ch) { return ch >= '0' && ch <= '9'; });
    return text;
  };
  bool ordered = true;
  const auto member_of = [&](std::size_t c) -> std::size_t {
    const std::string stem = stem_of(s.inputs[c].spec->symbol);
    if (stem.empty()) return 0;
    std::vector<std::size_t> digits;
    std::vector<std::size_t> members;
    for (std::size_t m = 0; m < s.inputs.size(); ++m) {
      if (stem_of(s.inputs[m].spec->symbol) != stem) continue;
      digits.push_back(static_cast<std::size_t>(s.inputs[m].spec->symbol.back() - '0'));
      members.push_back(m);
    }
    if (members.size() < 2) return 0;
    const bool alike = std::all_of(members.begin(), members.end(), [&](std::size_t m) {
      return without_digits(s.inputs[m].spec->meaning) == without_digits(s.inputs[members.front()].spec->meaning);
    });
    // For each label, the value whose words fit the family best.
    std::map<std::size_t, std::pair<float, double>> best;
    for (const StatedNumber& number : s.numbers) {
      const bool fits = std::any_of(members.begin(), members.end(), [&](std::size_t m) { return number.fits[m]; });
      if (!fits || number.label_index == 0) continue;
      float score = 0.0f;
      for (std::size_t m : members) score = std::max(score, number.scores[m]);
      const double value = number.value * (number.unit ? number.unit->parsed.factor : 1.0);
      const auto [at, fresh] = best.try_emplace(number.label_index, score, value);
      if (!fresh && score > at->second.first) at->second = {score, value};
    }
    std::vector<std::size_t> labels;
    for (const auto& entry : best) labels.push_back(entry.first);
    std::sort(digits.begin(), digits.end());
    if (labels != digits) return 0;
    // Members told apart by a comparison ("nearer", "later") rise with the
    // label; others ("head at x = 0", "head at x = L") go by the label alone.
    constexpr std::string_view COMPARING[] = {"nearer", "farther", "smaller", "larger", "lower",
                                              "upper",  "minimum", "maximum", "later",  "earlier"};
    const bool compared = std::any_of(members.begin(), members.end(), [&](std::size_t m) {
      const std::vector<std::string> said = phrase_words(s.inputs[m].spec->meaning);
      return std::any_of(said.begin(), said.end(), [&](const std::string& w) { return is_one_of(w, COMPARING); });
    });
    for (auto k = best.begin(), prev = k++; !alike && compared && k != best.end(); prev = k++) {
      if (!(k->second.second > prev->second.second)) ordered = false;
    }
    return static_cast<std::size_t>(s.inputs[c].spec->symbol.back() - '0');
  };
  std::vector<std::size_t> members(s.inputs.size());
  for (std::size_t c = 0; c < s.inputs.size(); ++c) members[c] = member_of(c);
  if (!ordered) std::fill(members.begin(), members.end(), 0);
  for (StatedNumber& number : s.numbers) {
    if (number.label_index == 0) continue;
    // "in the second canal 11 m above the base": words a member's meaning
    // alone holds speak for the family; the label says which member.
    const auto family_best = [&](std::size_t c) {
      float best = 0.0f;
      const std::string stem = stem_of(s.inputs[c].spec->symbol);
      for (std::size_t m = 0; m < s.inputs.size(); ++m) {
        if (members[m] != 0 && stem_of(s.inputs[m].spec->symbol) == stem) best = std::max(best, number.scores[m]);
      }
      return best;
    };
    std::vector<float> best(s.inputs.size(), 0.0f);
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      if (members[c] != 0) best[c] = family_best(c);
    }
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      std::size_t said = ordinal_of(*s.inputs[c].spec);
      if (said == 0) said = members[c];
      if (said == 0 || !number.fits[c]) continue;
      if (said != number.label_index) {
        number.scores[c] = 0.0f;
      } else if (std::max(number.scores[c], best[c]) > 0.0f) {
        number.scores[c] = std::max(number.scores[c], best[c]) + 0.5f;
      }
    }
  }
}

void favour_only_taker(NumberReading& s) {
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& number = s.numbers[r];
    if (number.unitless()) continue;
    std::vector<std::size_t> takers;
    for (std::size_t c = 0; c < s.inputs.size(); ++c) {
      const Dimension* dim = s.inputs[c].dim;
      if (dim != nullptr && *dim == number.unit->parsed.dim && number.fits[c]) takers.push_back(c);
    }
    if (takers.size() != 1) continue;
    const std::size_t only = takers.front();
    // A value of the story is no rival to one the question says for it.
    const bool said_otherwise = !number.story.empty() && std::any_of(s.numbers.begin(), s.numbers.end(), [&](const StatedNumber& n) {
      return n.story.empty() && n.fits[only];
    });
    if (!said_otherwise && !named_as_another(s, r, *s.inputs[only].spec)) number.scores[only] += 1.0f;
  }
}

std::optional<std::size_t> symbol_before(const NumberReading& s, std::size_t r) {
  if (const std::optional<std::size_t> labelled = label_symbol(s, r)) return labelled;
  const std::span<const Token> tokens = s.tokens();
  std::size_t at = s.numbers[r].token;
  // "c' 4 kPa", "phi′ 33 degrees": a prime marks the effective value.
  if (at >= 2 && (tokens[at - 1].text == "'" || tokens[at - 1].text == "\u2032") && !tokens[at - 1].after_space) --at;
  if (at == 0) return std::nullopt;
  const Token& word = tokens[at - 1];
  if (word.kind != TokenKind::Word || word.unit || is_stop_word(word.lower)) return std::nullopt;
  const bool times = word.lower == "x" || word.lower == "by";
  if (times && at >= 2 && (tokens[at - 2].kind == TokenKind::Number || tokens[at - 2].unit)) return std::nullopt;
  // "elev PVI 212.35 m": two words that spell one symbol (elev_PVI).
  const InputSpec* joined = at >= 2 && tokens[at - 2].kind == TokenKind::Word
                                ? input_named_by(s.procedure(), tokens[at - 2].text + "_" + word.text, s.words())
                                : nullptr;
  // "PVI elevation 112.40 m" is no "PVI" with a dropped subscript: the symbol
  // qualifies the noun after it.
  if (joined != nullptr && lower_text(joined->symbol) == tokens[at - 2].lower) return std::nullopt;
  return s.column_of(joined != nullptr ? joined : input_named_by(s.procedure(), word.text, s.words()));
}

void favour_symbols_before(NumberReading& s) {
  std::vector<std::optional<std::size_t>> named(s.numbers.size());
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (s.numbers[r].named) continue;
    const std::optional<std::size_t> c = symbol_before(s, r);
    if (c && s.numbers[r].fits[*c]) named[r] = c;
  }
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (!named[r]) continue;
    const std::size_t c = *named[r];
    // Two values after the one symbol name it alike: neither is sure.
    if (std::count(named.begin(), named.end(), named[r]) > 1) continue;
    s.numbers[r].named = c;
    s.numbers[r].scores[c] = std::max(s.numbers[r].scores[c], 1.0f);
    keep_named(s, r);
  }
}

void favour_named_phrases(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<std::vector<std::string>> phrases;
  std::size_t longest = 0;
  for (const FreeInput& input : s.inputs) {
    phrases.push_back(piece_forms(input.spec->phrase));
    longest = std::max(longest, phrases.back().size());
  }
  for (std::size_t r = 0; r < s.numbers.size() && longest > 0; ++r) {
    StatedNumber& number = s.numbers[r];
    if (number.named) continue;  // its symbol names it
    const std::optional<std::size_t> c =
        phrase_named_input(phrases, pieces_before(tokens, number.token, longest),
                           pieces_after(tokens, number.token + number.extra() + 1, longest, s.words()));
    if (c && number.fits[*c] && !outnamed(s, phrases[*c], r, *c) &&
        !outnamed_by_longer(phrases, *c, pieces_before(tokens, number.token, longest + 3))) {
      number.named = c;
      number.scores[*c] = std::max(number.scores[*c], 1.0f);
    }
  }
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (s.numbers[r].named) keep_named(s, r);
  }
}

// "What is the level at chainage 1+260?": where the result asked is the one
// at the place it is wanted at, the one station the asking sentence states is
// that place; of two stations, the one whose words name no other station is.
void favour_asked_station(NumberReading& s) {
  std::optional<std::size_t> place;
  std::optional<std::size_t> other_station;
  for (std::size_t c = 0; c < s.inputs.size(); ++c) {
    if (!names_station(s.inputs[c].spec->meaning)) continue;
    if (!s.inputs[c].words.contains(normalize_word("wanted"))) {
      other_station = other_station ? s.inputs.size() : c;
    } else if (place) {
      return;
    } else {
      place = c;
    }
  }
  if (!place) return;
  const std::optional<std::string> asked = asked_result(s.procedure(), s.reading.question);
  const auto at_place = [&](const OutputSpec& o) {
    return asked && o.symbol == *asked && o.meaning.find("at the " + s.inputs[*place].spec->phrase) != std::string::npos;
  };
  const bool asked_at_place = std::any_of(s.procedure().outputs.begin(), s.procedure().outputs.end(), at_place);
  std::vector<std::size_t> stations;
  std::vector<std::size_t> asking;
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (s.numbers[r].station.empty() || s.numbers[r].named) continue;
    stations.push_back(r);
    if (in_asking_sentence(s, s.numbers[r].token)) asking.push_back(r);
  }
  if (asked_at_place && asking.size() == 1 && prefers(s.numbers[asking.front()], *place)) {
    name_for(s, asking.front(), *place);
    // The same station said elsewhere ("the level at ch 1+290 ... compute
    // it at ch 1+290") is that place again.
    for (const std::size_t r : stations) {
      StatedNumber& again = s.numbers[r];
      if (r == asking.front() || again.station != s.numbers[asking.front()].station) continue;
      again.repeats = asking.front();
      again.fits.assign(again.fits.size(), false);
      again.scores.assign(again.scores.size(), 0.0f);
    }
    return;
  }
  if (stations.size() != 2 || !other_station || *other_station == s.inputs.size()) return;
  // "50 m past the BVC": a value of the place's kind beyond one for each input
  // of that kind may say the place another way.
  const Dimension* dim = s.inputs[*place].dim;
  if (dim == nullptr) return;
  const std::size_t inputs_of_kind = static_cast<std::size_t>(std::count_if(
      s.inputs.begin(), s.inputs.end(), [&](const FreeInput& input) { return input.dim != nullptr && *input.dim == *dim; }));
  const std::size_t values_of_kind = static_cast<std::size_t>(std::count_if(
      s.numbers.begin(), s.numbers.end(), [&](const StatedNumber& number) {
        return !number.unitless() && number.unit->parsed.dim == *dim && !number.repeats && number.fits_any();
      }));
  if (values_of_kind != inputs_of_kind) return;
  for (const std::size_t named : {0, 1}) {
    const StatedNumber& a = s.numbers[stations[named]];
    const StatedNumber& b = s.numbers[stations[1 - named]];
    if (a.fits[*other_station] && a.scores[*other_station] > a.scores[*place] && prefers(a, *other_station) &&
        prefers(b, *place)) {
      name_for(s, stations[named], *other_station);
      name_for(s, stations[1 - named], *place);
      return;
    }
  }
}

}  // namespace qv
