#include "qv/reader/comparison_values.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/stations.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// Far enough back for "compare with the oedometer preconsolidation pressure of".
constexpr std::size_t WORDS_BEFORE = 8;

// A phrase of `phrases` starts at `at`, and no word before it makes it the
// name of a quantity ("liquid limit", "speed limit").
bool phrase_at(std::span<const Token> tokens, std::size_t at, const std::vector<std::string>& phrases,
               const ModelWords& words) {
  if (at > 0 && ModelWords::holds(words.comparison_names, tokens[at - 1].lower)) return false;
  return std::ranges::any_of(phrases, [&](const std::string& p) { return phrase_end(tokens, at, p) > at; });
}

// "at least", "must not exceed": the first token of a bound of the model's
// words that ends right before `at`, or `at`.
std::size_t bound_ending(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  for (const std::string& p : words.comparison_bounds) {
    const std::size_t length = static_cast<std::size_t>(std::count(p.begin(), p.end(), ' ')) + 1;
    if (at >= length && phrase_end(tokens, at - length, p) == at) return at - length;
  }
  return at;
}

// "at least 70%", "must not exceed a 25 mm": the first token of a bound
// right before the number, or `at`.
std::size_t bound_start(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  std::size_t k = at;
  if (k > 0 && (tokens[k - 1].lower == "a" || tokens[k - 1].lower == "an" || tokens[k - 1].lower == "the")) --k;
  const std::size_t start = bound_ending(tokens, k, words);
  return start < k ? start : at;
}

// "must be at least", "should not be less than", "must not exceed": a
// bound a modal word makes a requirement.
bool required_bound(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  constexpr std::string_view MODALS[] = {"must", "should", "shall", "required"};
  const std::size_t start = bound_start(tokens, at, words);
  const auto modal = [&](const Token& t) { return is_one_of(t.lower, MODALS); };
  return std::any_of(tokens.begin() + (start >= 3 ? start - 3 : 0), tokens.begin() + at, modal);
}

// "the time required for the layer to reach 90%", "the depth required to
// pass 6 m³/s": a word that may lead a limit, followed by what the asked
// result is for, describes the result; "required to be 1.5" is a limit.
bool describes_asked(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  if (!ModelWords::holds(words.comparison_after, tokens[at].lower) || at + 1 >= tokens.size()) return false;
  const std::string& next = tokens[at + 1].lower;
  return next == "for" || (next == "to" && !(at + 2 < tokens.size() && tokens[at + 2].lower == "be"));
}

// "Required: transmissivity T (m²/day) The skelver shows 96 m": a capitalised
// small word after a closing bracket starts a sentence its writer left unstopped.
// So does a bracket of its own after another ("(Mg/m³) (2.41 supersedes the
// 2.68.)") or one that opens with such a word ("(The Nq has been revised to 14.6.)").
bool opens_unstopped_sentence(std::span<const Token> tokens, std::size_t k) {
  const auto capital = [](const Token& t) {
    return t.kind == TokenKind::Word && !t.text.empty() && t.text[0] >= 'A' && t.text[0] <= 'Z' && is_stop_word(t.word.normal);
  };
  const bool closed_before = k > 0 && (tokens[k - 1].text == ")" || tokens[k - 1].text == "]");
  if (tokens[k].text == "(") return closed_before || (k + 1 < tokens.size() && capital(tokens[k + 1]));
  return closed_before && capital(tokens[k]);
}

// A phrase before the number in its sentence, with no other value between.
bool said_before(std::span<const Token> tokens, std::size_t at, const ModelWords& words,
                 const std::vector<bool>& labels) {
  // "the allowable bearing pressure with FS = 3": a value given its symbol
  // is stated for it.
  const bool bound = at > 1 && (tokens[at - 2].text == ">" || tokens[at - 2].text == "<");  // "FS >= 1.3"
  // "Tailwater depth available = 2.10 m": the phrase itself before the "=".
  const bool named = at > 1 && tokens[at - 2].kind == TokenKind::Word &&
                     (phrase_at(tokens, at - 2, words.comparison_before, words) ||
                      phrase_at(tokens, at - 2, words.comparison_after, words));
  if (at > 0 && tokens[at - 1].text == "=" && !bound && !named) return false;
  const auto value = [&](std::size_t k) { return tokens[k].kind == TokenKind::Number && !(k < labels.size() && labels[k]); };
  bool joined = false;
  for (std::size_t k = at, counted = 0; k-- > 0; ++counted) {
    if (closes_sentence(tokens[k]) || value(k) || opens_unstopped_sentence(tokens, k)) return false;
    joined = joined || tokens[k].lower == "and" || tokens[k].lower == "or";
    // "Designer's schedule gives the tangent point (end of curve) at ...":
    // farther back, only a phrase that opens the sentence or the line.
    const bool opens = k == 0 || closes_sentence(tokens[k - 1]) || tokens[k].after_line;
    if (tokens[k].kind == TokenKind::Word && (counted < WORDS_BEFORE || opens) &&
        phrase_at(tokens, k, words.comparison_before, words) && !describes_asked(tokens, k, words)) {
      // "0.45 m at low tailwater and 0.55 m": the phrase told of the value
      // before the "and", not of this one.
      if (joined) {
        for (std::size_t j = k; j-- > 0 && !closes_sentence(tokens[j]) && !tokens[j + 1].after_line;) {
          if (value(j)) return false;
        }
      }
      return true;
    }
    if (tokens[k].after_line) return false;
  }
  return false;
}

// "the 75 mm limit", "the 1.3 required": a phrase right after the number and its unit.
bool said_after(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  std::size_t k = at + 1;
  if (const std::optional<UnitReading> unit = unit_after_number(tokens, at)) k += unit->count;
  if (k < tokens.size() && tokens[k].text == "%") ++k;
  // "Design flow is 180 L/s - OK?": the verdict asked after a dash.
  if (k + 1 < tokens.size() && (tokens[k].text == "-" || tokens[k].text == "\u2013" || tokens[k].text == "\u2014")) {
    return tokens[k + 1].lower == "ok" || tokens[k + 1].lower == "okay";
  }
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word) return false;
  // "Required:" heads the next line's request.
  const bool heading = k + 1 < tokens.size() && tokens[k + 1].text == ":";
  return !heading && std::any_of(words.comparison_after.begin(), words.comparison_after.end(),
                                 [&](const std::string& p) { return phrase_end(tokens, k, p) > k; });
}

struct StatedUnit {
  std::optional<UnitReading> unit;  // none for a percent
  bool percent = false;
  std::string text;  // the value as written
};

StatedUnit stated_unit_of(std::span<const Token> tokens, std::size_t at) {
  StatedUnit out;
  // "ch 2+484.100": a station as written.
  if (const std::size_t end = station_end(tokens, at); end != 0) {
    for (std::size_t k = at; k < end; ++k) out.text += tokens[k].text;
    return out;
  }
  out.unit = unit_after_number(tokens, at);
  out.percent = (at + 1 < tokens.size() && tokens[at + 1].text == "%") || (out.unit && out.unit->unit_text == "%");
  if (out.percent) out.unit.reset();
  out.text = tokens[at].text + (out.percent ? " %" : out.unit ? " " + out.unit->unit_text : std::string());
  return out;
}

// A value in the number's unit could be one of the kind of `spec`: a result
// of that kind is what the value is compared with, an input of it could take it.
template <class Spec>
bool of_kind(const KindMap& kinds, const Spec& spec, const StatedUnit& stated) {
  const std::optional<UnitReading>& unit = stated.unit;
  if (const Dimension* dim = dimensioned_kind(kinds, spec.kind)) {
    return (unit && unit->parsed.dim == *dim) || (!unit && !stated.percent && bracket_unit(spec.meaning, *dim).has_value());
  }
  if (!unit || stated.percent) return true;
  const std::optional<MeaningUnit> own = meaning_unit(spec.meaning);
  return own && own->parsed.dim == unit->parsed.dim;
}

// "no more than a 10% chance" where the capability takes the acceptable
// risk: a bound said of an input that is itself a limit is that input's
// value. The input opens its meaning with a word of acceptance.
bool bound_of_limit_input(const ReadingState& state, std::size_t at, const StatedUnit& stated) {
  constexpr std::string_view ACCEPTED[] = {"acceptable", "allowable", "permissible", "tolerable"};
  if (bound_start(state.tokens, at, state.words()) == at) return false;
  return std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(), [&](const InputSpec& i) {
    const std::vector<std::string> words = search_words(i.meaning);
    return is_numeric_type(i.type) && !is_list_type(i.type) && !state.inputs.contains(i.symbol) && !words.empty() &&
           is_one_of(words.front(), ACCEPTED) && of_kind(state.kinds, i, stated);
  });
}

// "Design calc assumed Pa = 50 kN/m": a value in its unit given to a result's
// symbol, which names no input, is a figure the result is checked against.
const OutputSpec* result_symbol_value(const ReadingState& state, std::size_t at) {
  const std::span<const Token> tokens = state.tokens;
  if (at < 2 || tokens[at - 1].text != "=" || tokens[at - 2].kind != TokenKind::Word || tokens[at - 2].after_line) {
    return nullptr;
  }
  const std::string& symbol = tokens[at - 2].text;
  const OutputSpec* output = output_named_by(state.procedure, symbol, state.words());
  if (output == nullptr || input_named_by(state.procedure, symbol, state.words()) != nullptr) return nullptr;
  const Dimension* dim = dimensioned_kind(state.kinds, output->kind);
  const std::optional<UnitReading> unit = unit_after_number(tokens, at);
  return dim != nullptr && !dimensionless(*dim) && unit && unit->parsed.dim == *dim ? output : nullptr;
}

// "Available head for friction is 8.0 m": a figure said to be available,
// with no other value between, in its sentence and line, and said to be
// compared by no other word ("tailwater available").
bool only_available(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  bool available = false;
  for (std::size_t k = at; k-- > 0;) {
    if (closes_sentence(tokens[k]) || tokens[k].kind == TokenKind::Number) break;
    if (tokens[k].lower == "available") {
      available = true;
    } else if (tokens[k].kind == TokenKind::Word && phrase_at(tokens, k, words.comparison_before, words)) {
      return false;
    }
    if (tokens[k].after_line) break;
  }
  return available && bound_start(tokens, at, words) == at && !said_after(tokens, at, words);
}

// How many words of `meaning`, its asides left out, the sentence of the
// token at `at` says.
std::size_t sentence_says(std::span<const Token> tokens, std::size_t at, std::string_view meaning) {
  const auto [from, to] = sentence_of(tokens, at);
  std::size_t said = 0;
  for (const std::string& w : search_words(without_asides(meaning))) {
    said += std::any_of(tokens.begin() + from, tokens.begin() + to,
                        [&](const Token& t) { return t.kind == TokenKind::Word && t.word.normal == w; });
  }
  return said;
}

// The output a limit at token `at` is stated for: the one of its kind, or
// of those the one its sentence names most words of; none when unsure.
const OutputSpec* limited_output(const ProcedureSpec& procedure, const KindMap& kinds, std::span<const Token> tokens,
                                 std::size_t at, std::size_t* words_said) {
  const StatedUnit stated = stated_unit_of(tokens, at);
  const OutputSpec* best = nullptr;
  std::size_t best_said = 0;
  std::size_t of_the_kind = 0;
  bool tie = false;
  for (const OutputSpec& o : procedure.outputs) {
    if (!of_kind(kinds, o, stated)) continue;
    ++of_the_kind;
    const std::size_t said = sentence_says(tokens, at, o.meaning);
    if (best == nullptr || said > best_said) {
      best = &o;
      best_said = said;
      tie = false;
    } else if (said == best_said) {
      tie = true;
    }
  }
  if (words_said != nullptr) *words_said = tie ? 0 : best_said;
  if (of_the_kind == 1) return best;
  return tie || best_said == 0 ? nullptr : best;
}

// "Required freeboard 0.2 m": the noun right before a limit or right after
// its unit, when it is a word of no meaning of the capability, says the limit
// is of a quantity the capability does not work out.
bool limit_of_other(const ProcedureSpec& procedure, std::span<const Token> tokens, std::size_t at,
                    const ModelWords& words) {
  const auto noun = [&](std::size_t k) {
    const Token& t = tokens[k];
    return t.kind == TokenKind::Word && !t.unit && !is_stop_word(t.word.normal) &&
           t.text.find_first_of("0123456789") == std::string::npos &&
           !phrase_at(tokens, k, words.comparison_before, words) && !phrase_at(tokens, k, words.comparison_after, words);
  };
  std::optional<std::size_t> named;
  std::size_t after = at + 1;
  if (const std::optional<UnitReading> unit = unit_after_number(tokens, at)) after += unit->count;
  if (after < tokens.size() && !tokens[after].after_line && noun(after)) named = after;
  // Before a bound ("Freeboard must be at least 0.2 m", "Head loss J4 to
  // J5 must not exceed") the nearest noun in its sentence.
  const std::size_t bound = bound_start(tokens, at, words);
  std::size_t before = at;
  if (bound < at) {
    named.reset();
    for (std::size_t k = bound; !named && k > 0 && !closes_sentence(tokens[k - 1]) && tokens[k - 1].kind != TokenKind::Number; --k) {
      if (noun(k - 1)) named = k - 1;
    }
    before = 0;
  }
  while (before > 0 && (tokens[before - 1].lower == "of" || tokens[before - 1].text == "=" || tokens[before - 1].text == ":")) {
    --before;
  }
  if (!named && before > 0 && noun(before - 1)) named = before - 1;
  if (!named) return false;
  const Token& t = tokens[*named];
  const auto holds = [&](std::string_view meaning) {
    const std::vector<std::string> said = search_words(meaning);
    const auto has = [&](const std::string& w) { return std::find(said.begin(), said.end(), w) != said.end(); };
    return has(t.word.normal) || std::any_of(t.also.begin(), t.also.end(), [&](const std::string& phrase) {
             const std::vector<std::string> parts = search_words(phrase);
             return std::any_of(parts.begin(), parts.end(), has);
           });
  };
  return std::none_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) { return holds(i.meaning); }) &&
         std::none_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) { return holds(o.meaning); }) &&
         !holds(procedure.name);
}

// The "not" or "no" of the bound before the value at `at`, read with it.
void read_bound_negations(ReadingState& state, std::size_t at) {
  for (std::size_t k = bound_start(state.tokens, at, state.words()); k < at; ++k) {
    if (state.tokens[k].lower == "not" || state.tokens[k].lower == "no") state.negations_read.push_back(k);
  }
}

// A figure set aside as compared counts as unread instead.
void unread_compared(Reading& reading, const std::string& text) {
  const auto aside = std::find(reading.compared_aside.begin(), reading.compared_aside.end(), text);
  if (aside == reading.compared_aside.end()) return;
  reading.compared_aside.erase(aside);
  ++reading.unread;
  reading.unplaced.push_back(text);
}

}  // namespace

bool bound_right_before(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  return bound_ending(tokens, at, words) < at;
}

std::vector<std::size_t> comparison_numbers(std::span<const Token> tokens, const ModelWords& words,
                                            const std::vector<bool>& labels) {
  std::vector<std::size_t> found;
  if (words.comparison_before.empty() && words.comparison_bounds.empty() && words.comparison_after.empty()) {
    return found;
  }
  // "obs 14.2, 27.5 vs sim 12.9, 31.0": an entry of a list is no figure.
  const auto listed = [&](std::size_t at) {
    std::size_t next = at + 1;
    if (const std::optional<UnitReading> unit = unit_after_number(tokens, at)) next += unit->count;
    const bool more = next + 1 < tokens.size() && tokens[next].text == "," && tokens[next + 1].kind == TokenKind::Number;
    const bool after = at >= 2 && tokens[at - 1].text == "," && tokens[at - 2].kind == TokenKind::Number;
    return more || after;
  };
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (tokens[at].kind != TokenKind::Number || (at < labels.size() && labels[at]) || listed(at)) continue;
    if (bound_start(tokens, at, words) < at || said_before(tokens, at, words, labels) || said_after(tokens, at, words)) {
      found.push_back(at);
      // "Spec is 1 in 5000", "better than 1 in 10 000": the ratio's second
      // number, and the part of it a blank may have split, are the bound too.
      const std::size_t second = at + 2;
      if (tokens[at].number == 1.0 && second < tokens.size() && tokens[at + 1].lower == "in" &&
          tokens[second].kind == TokenKind::Number) {
        found.push_back(second);
        at = second;
        if (at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Number && tokens[at + 1].after_space &&
            tokens[at + 1].text.size() == 3 && tokens[at + 1].text.find_first_not_of("0123456789") == std::string::npos) {
          found.push_back(++at);
        }
      }
    }
  }
  // "assumes 75 kN/m ... is 75 kN/m on the safe side?": the figure said
  // again, in its unit, is the same figure.
  const std::size_t said = found.size();
  for (std::size_t at = 0; at < tokens.size() && said > 0; ++at) {
    if (tokens[at].kind != TokenKind::Number || (at < labels.size() && labels[at]) ||
        std::find(found.begin(), found.end(), at) != found.end()) {
      continue;
    }
    const std::optional<UnitReading> unit = unit_after_number(tokens, at);
    if (!unit) continue;
    const bool again = std::any_of(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(said), [&](std::size_t k) {
      const std::optional<UnitReading> first = unit_after_number(tokens, k);
      return first && tokens[k].text == tokens[at].text && first->unit_text == unit->unit_text;
    });
    if (again) found.push_back(at);
  }
  std::sort(found.begin(), found.end());
  return found;
}

void claim_comparison_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  for (const std::size_t at : state.question.compared) {
    if (state.claimed[at]) continue;
    const StatedUnit stated = stated_unit_of(tokens, at);
    // "the designer gives the PT at ch 2+484.100": a station compared with a
    // result that is one, where no input still waits for a station.
    if (const std::size_t end = station_end(tokens, at); end != 0) {
      const auto result_station = [](const OutputSpec& o) { return names_station(o.meaning); };
      if (std::ranges::none_of(state.procedure.outputs, result_station)) continue;
      for (std::size_t k = at; k < end; ++k) state.claimed[k] = true;
      state.compared.push_back(at);
      continue;
    }
    const auto result_of_kind = [&](const OutputSpec& o) { return of_kind(state.kinds, o, stated); };
    // "Velocity not to exceed 1.5 m/s" asking for a network's flows: a
    // bound on a quantity the capability neither takes nor gives is a limit
    // the user checks against.
    const bool bound = bound_start(tokens, at, state.words()) < at;
    const auto input_of_kind = [&](const InputSpec& i) { return is_numeric_type(i.type) && of_kind(state.kinds, i, stated); };
    const bool foreign_limit = bound && (stated.unit || stated.percent) &&
                               std::none_of(state.procedure.inputs.begin(), state.procedure.inputs.end(), input_of_kind);
    // "The hydraulic radius must be at least 0.1 m" of a capability that
    // takes a radius: a bound said as a requirement, in a unit, is checked
    // against, never taken ("has to travel at most 2.5 m" states a path).
    const bool measured_bound = bound && stated.unit.has_value() && required_bound(tokens, at, state.words());
    if (!foreign_limit && !measured_bound &&
        std::none_of(state.procedure.outputs.begin(), state.procedure.outputs.end(), result_of_kind)) {
      continue;
    }
    // What is available is what a capability that takes one works from
    // ("the available head loss" of a pipe's flow): compared only where no
    // input takes one value of its kind.
    const bool takes_one = std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(),
                                       [&](const InputSpec& i) { return !is_list_type(i.type) && input_of_kind(i); });
    if (takes_one && only_available(tokens, at, state.words())) continue;
    if (bound_of_limit_input(state, at, stated)) {
      read_bound_negations(state, at);  // the "no" of "no more than" is read with the value
      continue;
    }
    // "The sheet limits flow depth to 315 mm": a limit its sentence says of
    // an input, every word of it, more than of any result, is that input's.
    std::size_t result_words = 0;
    limited_output(state.procedure, state.kinds, tokens, at, &result_words);
    const bool of_input = std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(), [&](const InputSpec& i) {
      const std::size_t words = search_words(without_asides(i.meaning)).size();
      const std::size_t said = sentence_says(tokens, at, i.meaning);
      return !measured_bound && !is_list_type(i.type) && input_of_kind(i) && words > 0 && said == words && said > result_words;
    });
    if (of_input) continue;
    state.claimed[at] = true;
    state.compared.push_back(at);
  }
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (tokens[at].kind != TokenKind::Number || state.claimed[at]) continue;
    const OutputSpec* figured = result_symbol_value(state, at);
    if (figured == nullptr) continue;
    state.claimed[at] = true;
    state.compared.push_back(at);
    state.figured_results.emplace_back(figured->symbol, stated_unit_of(tokens, at).text);
  }
}

void block_comparison_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::vector<InputSpec>& inputs = state.procedure.inputs;
  // A reading that lacks an input is no reading of a check: what it left
  // over counts against it, as it would be shown for the user to fill.
  const bool lacks = std::any_of(inputs.begin(), inputs.end(), [&](const InputSpec& i) {
    return i.required && i.type != "choice" && !state.inputs.contains(i.symbol);
  });
  for (const std::size_t at : state.compared) {
    const StatedUnit stated = stated_unit_of(tokens, at);
    // "Linear misclosure must not exceed 0.035 m": a limit whose sentence
    // names its result by more words than an optional input left empty (a
    // start's easting) is that result's.
    std::size_t result_words = 0;
    limited_output(state.procedure, state.kinds, tokens, at, &result_words);
    const auto optional_left = [&](const InputSpec& i) {
      return !i.required && sentence_says(tokens, at, i.meaning) < result_words;
    };
    const bool station = station_end(tokens, at) != 0;
    const bool empty_input_takes = station ? takes_station(state) : std::any_of(inputs.begin(), inputs.end(), [&](const InputSpec& i) {
      // "in dry soil": an input the words leave at its default is not empty.
      const bool absent = std::find(state.absent_inputs.begin(), state.absent_inputs.end(), i.symbol) !=
                          state.absent_inputs.end();
      return is_numeric_type(i.type) && !is_list_type(i.type) && !state.inputs.contains(i.symbol) && !absent &&
             !optional_left(i) && of_kind(state.kinds, i, stated);
    });
    if (lacks || empty_input_takes) {
      ++state.unread;
      state.unplaced.push_back(stated.text);
      // A value given to a result's symbol in a reading that cannot check
      // it is one no input of this capability takes, as any other symbol's.
      if (const OutputSpec* figured = result_symbol_value(state, at)) {
        ++state.unfit;
        std::erase_if(state.figured_results, [&](const auto& f) { return f.first == figured->symbol; });
      }
    } else {
      state.compared_aside.push_back(stated.text);
      read_bound_negations(state, at);  // the "not" of "must not exceed" is read with the bound
    }
  }
}

void ask_compared_result(const Question& question, const ProcedureSpec& procedure, const KindMap& kinds,
                         const AskedResult& asked, Reading& reading) {
  if ((question.compared.empty() && reading.figured_results.empty()) || asked.by_symbol || asked.by_name ||
      asked.by_kind || !asked.not_given.empty()) {
    return;
  }
  // "Is it OK?", "does it pass?": the asking clause names no result itself.
  const std::size_t end = std::min(question.clause_end, question.tokens.size());
  const std::size_t start = std::min(question.clause_start, end);
  const std::span<const Token> clause = question.tokens.subspan(start, end - start);
  for (const OutputSpec& o : procedure.outputs) {
    const std::vector<std::string> words = search_words(without_asides(o.meaning));
    const bool named = std::any_of(clause.begin(), clause.end(), [&](const Token& t) {
      return t.text == o.symbol ||
             (t.kind == TokenKind::Word && std::find(words.begin(), words.end(), t.word.normal) != words.end());
    });
    if (named) return;
  }
  const OutputSpec* compared = nullptr;
  for (const std::size_t at : question.compared) {
    const OutputSpec* o = limited_output(procedure, kinds, question.tokens, at, nullptr);
    if (o == nullptr || (compared != nullptr && compared != o)) return;
    // A limit of another quantity asks for nothing this capability gives:
    // the figure counts as unread, and the reading refuses.
    if (limit_of_other(procedure, question.tokens, at, *question.model_words)) {
      unread_compared(reading, stated_unit_of(question.tokens, at).text);
      return;
    }
    compared = o;
  }
  for (const auto& figured : reading.figured_results) {
    const std::string& symbol = figured.first;
    if (compared != nullptr && compared->symbol != symbol) return;
    const auto o = std::ranges::find(procedure.outputs, symbol, &OutputSpec::symbol);
    if (o == procedure.outputs.end()) return;
    compared = &*o;
  }
  reading.target = compared->symbol;
}

// A value given to a result other than the one asked ("Q = 8 m3/s" beside an
// asked velocity) may be one the answer follows from: it counts as unread.
void keep_figures_of_asked_result(Reading& reading) {
  for (const auto& [symbol, text] : reading.figured_results) {
    if (!reading.target || *reading.target != symbol) unread_compared(reading, text);
  }
}

}  // namespace qv
