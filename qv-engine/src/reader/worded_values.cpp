#include "qv/reader/worded_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_set>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

std::vector<std::string_view> blank_parts(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    if (blank != 0) out.push_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return out;
}

bool negation_word(std::string_view word) { return word == "no" || word == "without" || word == "not"; }

// Whether the phrase's words are the words from token i on; the model's
// phrases are many and seldom said, so they are not split first. A word
// after the first may be said in the other number ("two end contraction").
bool words_at(std::span<const Token> tokens, std::size_t i, std::string_view phrase) {
  bool any = false;
  while (!phrase.empty()) {
    const std::size_t blank = phrase.find(' ');
    if (blank != 0) {
      const std::string_view word = phrase.substr(0, blank);
      if (i >= tokens.size() || tokens[i].kind != TokenKind::Word ||
          (tokens[i].lower != word &&
           !(any && !tokens[i].word.normal.empty() && tokens[i].word.normal == normalize_word(std::string(word))))) {
        return false;
      }
      ++i;
      any = true;
    }
    if (blank == std::string_view::npos) break;
    phrase.remove_prefix(blank + 1);
  }
  return any;
}

// Where the phrase stands in the question, word by word.
std::optional<std::size_t> phrase_at(std::span<const Token> tokens, std::string_view phrase) {
  const std::size_t from = phrase.find_first_not_of(' ');
  if (from == std::string_view::npos) return std::nullopt;
  const std::string_view first = phrase.substr(from, phrase.find(' ', from) - from);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].lower == first && words_at(tokens, i, phrase)) return i;
  }
  return std::nullopt;
}

// The normal forms of a phrase's words, made once for the many sets they are looked up in.
std::vector<std::string> normal_words(std::string_view phrase) {
  std::vector<std::string> out;
  for (std::string_view w : blank_parts(phrase)) out.push_back(normalize_word(w));
  return out;
}

bool holds_all(const WordSet& own, const std::vector<std::string>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return own.contains(w); });
}

// The one free numeric input whose meaning holds every one of the words, and how many do.
std::pair<const InputSpec*, std::size_t> input_holding(const ReadingState& state, const std::vector<std::string>& words) {
  const InputSpec* target = nullptr;
  std::size_t found = 0;
  for (const InputSpec* input : free_numeric_inputs(state.procedure, state.inputs)) {
    if (!holds_all(state.input_words_of(*input), words)) continue;
    target = input;
    ++found;
  }
  return {found == 1 ? target : nullptr, found};
}

bool phrase_said(std::span<const Token> tokens, const SharedValueWords& entry) {
  return std::any_of(entry.phrases.begin(), entry.phrases.end(),
                     [&](const std::string& p) { return phrase_at(tokens, p).has_value(); });
}

// Another phrase said gives the input of `row` another share.
bool shared_otherwise(std::span<const Token> tokens, const ModelWords& words, const SharedValueWords& row) {
  return std::any_of(words.shared_values.begin(), words.shared_values.end(), [&](const SharedValueWords& other) {
    return other.input == row.input && other.share != row.share && phrase_said(tokens, other);
  });
}

// The negating words of a phrase at `at` are read.
void read_negations(ReadingState& state, const std::vector<std::string_view>& words, std::size_t at) {
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (negation_word(words[k])) state.negations_read.push_back(at + k);
  }
}

// Whether the number at i, with its unit, states the measure: "20 mm thick",
// "a 6 m clay stratum", "thickness of 6 m".
bool states_measure(std::span<const Token> tokens, std::size_t i, std::size_t unit_count, std::string_view measure,
                    const ModelWords& words) {
  const std::size_t n = tokens.size();
  const auto names = [&](const Token& t, bool noun_only) {
    if (t.kind != TokenKind::Word) return false;
    const std::string& w = t.word.normal;
    if (w == measure || (!noun_only && words.measured_noun(w) == measure)) return true;
    return std::any_of(words.layer_nouns.begin(), words.layer_nouns.end(), [&](const LayerNouns& row) {
      return row.measure == measure && ModelWords::holds(row.nouns, w);
    });
  };
  // One word may stand between the unit and the noun ("6 m clay stratum").
  const std::size_t after = i + 1 + unit_count;
  if (after < n && names(tokens[after], false)) return true;
  // A place word before a layer ("sand 3 m over clay") relates another thing to it.
  const auto layer = [&](const Token& t) {
    return std::any_of(words.layer_nouns.begin(), words.layer_nouns.end(),
                       [&](const LayerNouns& row) { return ModelWords::holds(row.nouns, t.word.normal); });
  };
  if (after + 1 < n && tokens[after].kind == TokenKind::Word && names(tokens[after + 1], true) &&
      !(layer(tokens[after + 1]) && ModelWords::holds(words.place_words, tokens[after].word.normal))) {
    return true;
  }
  // "6 m of soft grey clay".
  if (after < n && tokens[after].lower == "of") {
    for (std::size_t k = after + 1; k < n && k < after + 4 && tokens[k].kind == TokenKind::Word; ++k) {
      if (names(tokens[k], true)) return true;
    }
  }
  std::size_t k = i;
  while (k > 0 && (tokens[k - 1].text == ":" || tokens[k - 1].text == "=" || tokens[k - 1].lower == "of" ||
                   tokens[k - 1].lower == "is")) {
    --k;
  }
  // "of diameter 12 m": the noun itself right before the value names it too.
  return k > 0 && (k < i || tokens[k - 1].word.normal == measure) && names(tokens[k - 1], true);
}

// "a 6 m clay stratum sandwiched between gravels": the drainage path is a
// share of the thickness; phrases that share it otherwise, a thickness stated
// twice or the input's own words in the question leave the input free.
void place_shared_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ModelWords& words = state.words();
  for (std::size_t r = 0; r < words.shared_values.size(); ++r) {
    const SharedValueWords& row = words.shared_values[r];
    if (!phrase_said(tokens, row)) continue;
    const std::vector<std::string> own = normal_words(row.input);
    const InputSpec* target = input_holding(state, own).first;
    if (target == nullptr) continue;
    const bool other_share = shared_otherwise(tokens, words, row);
    const bool named = holds_all(state.question.words, own);
    const Dimension* dim = dimensioned_kind(state.kinds, target->kind);
    if (other_share || named || dim == nullptr) continue;
    std::optional<std::size_t> at;
    std::optional<UnitReading> unit;
    std::size_t found = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != TokenKind::Number || state.claimed[i] || !std::isfinite(tokens[i].number)) continue;
      std::optional<UnitReading> written = stated_unit(tokens, i);
      if (!written || !(written->parsed.dim == *dim) ||
          !states_measure(tokens, i, written->count, row.measure, words)) {
        continue;
      }
      ++found;
      at = i;
      unit = std::move(written);
    }
    if (found != 1) continue;
    state.claimed[*at] = true;
    input_map_insert(state.inputs, target->symbol,
                     InputValue::text(plain_decimal(tokens[*at].number * row.share) + " " + unit->unit_text));
  }
}

// The SI value of an input placed as "3 m" or as a bare number.
std::optional<double> placed_si(const InputValue& value) {
  if (value.is_float()) return value.as_float();
  if (!value.is_text()) return std::nullopt;
  const std::string& text = value.as_text();
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const std::string number = text.substr(0, blank);
  const double x = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return std::nullopt;
  const auto unit = parse_unit(std::string_view(text).substr(blank + 1));
  if (!unit || unit.value().offset != 0.0) return std::nullopt;
  return x * unit.value().factor;
}

bool same_value(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(b), 1e-300); }

// Whether a number the shared-value pass claimed states the measure whose
// share is `value`.
bool measure_shared_into(const ReadingState& state, const SharedValueWords& row, double value) {
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number || !state.claimed[i] || !std::isfinite(tokens[i].number)) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, i);
    if (unit && states_measure(tokens, i, unit->count, row.measure, state.words()) &&
        same_value(value, tokens[i].number * unit->parsed.factor * row.share)) {
      return true;
    }
  }
  return false;
}

// "the initial outflow equal to the initial inflow": the first value of the
// one placed list whose input holds the entry's words, in that list's unit.
void place_first_of(ReadingState& state, const StatedValueWords& entry, const InputSpec& target, std::size_t after) {
  const InputSpec* list = nullptr;
  std::size_t found = 0;
  const std::vector<std::string> first_of = normal_words(entry.first_of);
  for (const InputSpec& input : state.procedure.inputs) {
    if (!is_list_type(input.type) || !holds_all(state.input_words_of(input), first_of)) continue;
    list = &input;
    ++found;
  }
  if (found != 1) return;
  const auto placed = state.inputs.find(list->symbol);
  if (placed == state.inputs.end() || !placed->second.is_json() || !placed->second.as_json().is_array() ||
      placed->second.as_json().items().empty() || !placed->second.as_json().items().front().is_number()) {
    return;
  }
  const std::optional<double> first = parse_double(placed->second.as_json().items().front().number_text());
  const Dimension* dim = dimensioned_kind(state.kinds, target.kind);
  const std::optional<MeaningUnit> unit = meaning_unit(list->meaning);
  if (!first || dim == nullptr || !unit || !(unit->parsed.dim == *dim)) return;
  // "equal to the inflow, 40 m³/s" where the first inflow is 35: the words
  // and the value they give disagree, and neither is taken.
  const std::span<const Token> tokens = state.tokens;
  if (after + 1 < tokens.size() && (tokens[after].text == "," || tokens[after].text == "(") &&
      tokens[after + 1].kind == TokenKind::Number) {
    const std::optional<UnitReading> said = stated_unit(tokens, after + 1);
    if (said && said->parsed.dim == *dim &&
        !same_value(tokens[after + 1].number * said->parsed.factor, *first * unit->parsed.factor)) {
      return;
    }
  }
  input_map_insert(state.inputs, target.symbol, InputValue::text(plain_decimal(*first) + " " + unit->text));
}

// "ground level in front of the wall is 45.2 m": the words name a quantity
// whose value the question states, not the value; only "of the wall", "the
// wall" or "it" may stand between the words and their value.
bool names_stated_quantity(std::span<const Token> tokens, std::size_t at, std::size_t words,
                           const ModelWords& model_words) {
  if (at > 0 && ModelWords::holds(model_words.place_words, tokens[at - 1].lower)) return true;
  const auto word = [&](std::size_t k, std::initializer_list<std::string_view> among) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
           (among.size() == 0 || std::find(among.begin(), among.end(), tokens[k].lower) != among.end());
  };
  std::size_t k = at + words;
  if (word(k, {"it"})) {
    ++k;
  } else {
    if (word(k, {"of"})) ++k;
    if (word(k, {"the", "a", "its", "this", "that"}) && word(k + 1, {})) k += 2;
  }
  if (k + 1 >= tokens.size() || tokens[k + 1].kind != TokenKind::Number) return false;
  const Token& link = tokens[k];
  return link.lower == "is" || link.lower == "was" || link.lower == "at" || link.text == "=" || link.text == ":";
}

// The capability assumes none of the quantity: an assumption "no <it> ...".
bool assumed_none(const ProcedureSpec& procedure, std::string_view quantity) {
  const std::string said = "no " + std::string(quantity);
  return std::any_of(procedure.assumptions.begin(), procedure.assumptions.end(), [&](const std::string& a) {
    return a == said || a.starts_with(said + " ");
  });
}

// "daily inflows", "6-hourly": a value the words give in the unit the
// entry names, where no number of the question states it.
void place_worded_step(ReadingState& state, const StatedValueWords& entry, const InputSpec& target, const Dimension& dim,
                       std::size_t at) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const auto unit = parse_unit(entry.unit);
  if (!unit || !(unit.value().dim == dim)) return;
  // "routing at 1-day intervals, for daily inflows": the number says it.
  const WordSet& own = state.input_words_of(target);
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind != TokenKind::Number) continue;
    const std::optional<UnitReading> written = stated_unit(tokens, i);
    if (!written || !(written->parsed.dim == dim)) continue;
    const std::size_t after = i + 1 + written->count;
    if ((i > 0 && tokens[i - 1].lower == "every") ||
        (after < n && tokens[after].kind == TokenKind::Word && own.contains(tokens[after].word.normal))) {
      return;
    }
  }
  // "6-hourly", "6 hourly": the number before the word counts the steps.
  double steps = 1.0;
  std::size_t before = at;
  if (before > 0 && tokens[before - 1].text == "-" && !tokens[before].after_space) --before;
  if (before > 0 && tokens[before - 1].kind == TokenKind::Number) {
    if (state.claimed[before - 1] || !(tokens[before - 1].number > 0.0)) return;
    steps = tokens[before - 1].number;
    state.claimed[before - 1] = true;
  }
  input_map_insert(state.inputs, target.symbol, InputValue::text(float_repr(steps * entry.value) + " " + entry.unit));
}

}  // namespace

bool agrees_with_shared_value(const ReadingState& state, std::size_t at) {
  const std::span<const Token> tokens = state.tokens;
  const ModelWords& words = state.words();
  if (at >= tokens.size() || tokens[at].kind != TokenKind::Number || !std::isfinite(tokens[at].number)) return false;
  const std::optional<UnitReading> unit = stated_unit(tokens, at);
  if (!unit) return false;
  for (const SharedValueWords& row : words.shared_values) {
    if (!phrase_said(tokens, row) || shared_otherwise(tokens, words, row)) continue;
    const std::vector<std::string> own = normal_words(row.input);
    for (const InputSpec& input : state.procedure.inputs) {
      const auto placed = state.inputs.find(input.symbol);
      const Dimension* dim = placed == state.inputs.end() ? nullptr : dimensioned_kind(state.kinds, input.kind);
      if (dim == nullptr || !(unit->parsed.dim == *dim) || !holds_all(state.input_words_of(input), own)) continue;
      const std::optional<double> value = placed_si(placed->second);
      if (!value) continue;
      const double x = tokens[at].number * unit->parsed.factor;
      if (same_value(*value, x * row.share) && states_measure(tokens, at, unit->count, row.measure, words)) return true;
      // "a 6 m layer between sands, so the water travels 3 m": the share
      // the words gave, stated again.
      if (same_value(*value, x) && measure_shared_into(state, row, *value)) return true;
    }
  }
  return false;
}

void place_worded_values(ReadingState& state) {
  place_shared_values(state);
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const KindMap& kinds = state.kinds;
  // The question's words once, so that a phrase whose first word it lacks costs one look.
  std::unordered_set<std::string_view> said;
  for (const Token& t : tokens) said.insert(t.lower);
  // What each input took from words here: two phrases giving one input two
  // values ("no water table" and "the water table at the ground surface")
  // leave it for the user to say which.
  struct WordedInput {
    std::string_view input;  // as the model's words name it
    std::string symbol;
    double value;
  };
  std::vector<WordedInput> worded;
  std::vector<std::string> torn;
  for (const StatedValueWords& entry : state.words().stated_values) {
    // The phrase, word by word, in the question; one of no words stands at its start.
    const std::size_t from = entry.phrase.find_first_not_of(' ');
    const bool wordless = from == std::string::npos;
    if (!wordless && !said.contains(std::string_view(entry.phrase).substr(from, entry.phrase.find(' ', from) - from))) {
      continue;
    }
    const std::optional<std::size_t> at = wordless ? std::optional<std::size_t>(0) : phrase_at(tokens, entry.phrase);
    if (!at) continue;
    const std::vector<std::string_view> words = blank_parts(entry.phrase);
    if (!wordless && entry.unit.empty() && names_stated_quantity(tokens, *at, words.size(), state.words())) continue;
    if (!wordless && entry.unit.empty() && entry.first_of.empty() && !entry.absent) {
      const auto earlier = std::find_if(worded.begin(), worded.end(), [&](const WordedInput& w) { return w.input == entry.input; });
      if (earlier != worded.end()) {
        if (earlier->value != entry.value && std::find(torn.begin(), torn.end(), earlier->symbol) == torn.end()) {
          torn.push_back(earlier->symbol);
          state.unplaced.push_back(entry.phrase);
          ++state.unread;
        }
        continue;
      }
    }
    const auto [target, found] = input_holding(state, normal_words(entry.input));
    if (found == 0 && entry.value == 0.0 && entry.unit.empty() && assumed_none(procedure, entry.input)) {
      // "no draw-off at J" where the capability assumes "no demand at the
      // junction": the words agree with it and deny nothing it reads.
      read_negations(state, words, *at);
      continue;
    }
    if (found != 1) continue;
    if (!entry.first_of.empty()) {
      place_first_of(state, entry, *target, *at + words.size());
      continue;
    }
    if (entry.absent) {
      if (target->required) continue;
      read_negations(state, words, *at);
      state.absent_inputs.push_back(target->symbol);
      continue;
    }
    const double x = entry.value;
    // Zero is zero in every unit; any other worded value is a pure number
    // or one in the unit the entry names, of the input's kind.
    const Dimension* dim = dimensioned_kind(kinds, target->kind);
    if (!entry.unit.empty()) {
      if (dim != nullptr) place_worded_step(state, entry, *target, *dim, *at);
      continue;
    }
    if (x != 0.0 && dim != nullptr) continue;
    worded.push_back({entry.input, target->symbol, x});
    read_negations(state, words, *at);
    if (target->type == "integer") {
      input_map_insert(state.inputs, target->symbol, InputValue::integer(static_cast<std::int64_t>(x)));
    } else {
      input_map_insert(state.inputs, target->symbol, InputValue::real(x));
    }
  }
  for (const std::string& symbol : torn) {
    std::erase_if(state.inputs, [&](const auto& placed) { return placed.first == symbol; });
  }
}

}  // namespace qv
