#include "qv/reader/symbol_values.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "question/text_chars.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_lists.hpp"

namespace qv {

namespace {

bool ends_word_value(const Token& t) {
  return t.text == "!" || t.text == "," || t.text == "." || t.text == ";" || t.text == "?" || t.lower == "and";
}

// A Greek letter as symbols spell it: its name, and its Latin initial
// ("Δσ" is ds as well as deltasigma).
struct GreekName {
  char32_t lower;
  char32_t upper;
  std::string_view name;
};
constexpr GreekName GREEK[] = {
    {U'\u03b1', U'\u0391', "alpha"}, {U'\u03b2', U'\u0392', "beta"},   {U'\u03b3', U'\u0393', "gamma"},
    {U'\u03b4', U'\u0394', "delta"}, {U'\u03b5', U'\u0395', "epsilon"}, {U'\u03b8', U'\u0398', "theta"},
    {U'\u03bb', U'\u039b', "lambda"}, {U'\u03bc', U'\u039c', "mu"},     {U'\u03bd', U'\u039d', "nu"},
    {U'\u03c1', U'\u03a1', "rho"},   {U'\u03c3', U'\u03a3', "sigma"},  {U'\u03c4', U'\u03a4', "tau"},
    {U'\u03c6', U'\u03a6', "phi"},   {U'\u03d5', U'\u03a6', "phi"},    {U'\u03c8', U'\u03a8', "psi"},
    {U'\u03c9', U'\u03a9', "omega"}};

// The subscripts that the model's symbols leave out after the letter `c`.
const DroppedSubscript* dropped_after(const std::string& c, const ModelWords& words) {
  for (const DroppedSubscript& d : words.dropped_subscripts) {
    if (ModelWords::holds(d.after, c)) return &d;
  }
  return nullptr;
}

// "sigma'v0", "gamma'": a Greek letter spelled by its name before a prime
// is the letter, so that its subscripts read as after the letter itself.
std::u32string spelled_greek(std::u32string chars) {
  for (const GreekName& g : GREEK) {
    const std::size_t n = g.name.size();
    if (chars.size() <= n || (chars[n] != U'\'' && chars[n] != U'\u2032')) continue;
    const auto same = [](char a, char32_t b) { return static_cast<char32_t>(a) == b; };
    if (std::equal(g.name.begin(), g.name.end(), chars.begin(), same)) return std::u32string(1, g.lower) + chars.substr(n);
  }
  return chars;
}

// The ways a written symbol ("σ'0", "Nγ", "e_p") may spell an input's
// symbol: lower case, without primes and "_", without a subscript that the
// model's symbols leave out ("σ'v0" as s0), each Greek letter by its name
// or its initial; at most 16 forms.
std::vector<std::string> spelled_forms(std::string_view written, const ModelWords& words) {
  std::vector<std::string> forms{""};
  const DroppedSubscript* after = nullptr;
  for (char32_t c : spelled_greek(decode_chars(written, 40))) {
    if (c == U'\'' || c == U'\u2032' || c == U'_') continue;
    // "r₁", "f₀": a subscript digit is the digit.
    if (c >= U'\u2080' && c <= U'\u2089') c = U'0' + (c - U'\u2080');
    const std::string letter = encode_chars(std::u32string_view(&c, 1));
    if (!words.dropped_subscripts.empty()) {
      if (after != nullptr && ModelWords::holds(after->letters, letter)) {
        after = nullptr;
        continue;
      }
      after = dropped_after(letter, words);
    }
    const GreekName* greek = std::ranges::find_if(GREEK, [&](const GreekName& g) { return c == g.lower || c == g.upper; });
    // Any other letter adds to each form in place: the count stays.
    if (greek == std::end(GREEK)) {
      const std::string lower = lower_text(letter);
      for (std::string& f : forms) f += lower;
      continue;
    }
    std::vector<std::string> next;
    for (const std::string& f : forms) {
      next.push_back(f + std::string(greek->name));
      if (next.size() < 16) next.push_back(f + std::string(greek->name.substr(0, 1)));
      if (next.size() >= 16) break;
    }
    forms = std::move(next);
  }
  return forms;
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The readers ask for the forms of the same few written symbols for every
// capability they weigh: each thread keeps those it made, a bounded number,
// with the model's subscripts they were made for.
std::vector<std::string> symbol_forms(std::string_view written, const ModelWords& words) {
  constexpr std::size_t KEPT = 1024;
  thread_local std::vector<DroppedSubscript> made_for;
  thread_local std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>> made;
  const auto same = [](const DroppedSubscript& a, const DroppedSubscript& b) {
    return a.after == b.after && a.letters == b.letters;
  };
  const std::vector<DroppedSubscript>& dropped = words.dropped_subscripts;
  if (!std::equal(made_for.begin(), made_for.end(), dropped.begin(), dropped.end(), same)) {
    made.clear();
    made_for = dropped;
  }
  if (const auto it = made.find(written); it != made.end()) return it->second;
  std::vector<std::string> forms = spelled_forms(written, words);
  if (made.size() >= KEPT) made.clear();
  made.emplace(std::string(written), forms);
  return forms;
}

// The input whose symbol is `symbol` as declared.
const InputSpec* input_with_symbol(const ProcedureSpec& procedure, std::string_view symbol) {
  const auto found = std::ranges::find(procedure.inputs, symbol, &InputSpec::symbol);
  return found == procedure.inputs.end() ? nullptr : &*found;
}

// A symbol written with its value ("Q = 6 m^3/s", "phi' = 30", "σ'0: 96"):
// the symbol at `at`, its last token `last` (past a prime and a subscript),
// the "=" or ":" after it and the value token after that.
struct WrittenValue {
  std::size_t at = 0;
  std::size_t last = 0;
  bool subscript = false;
  std::optional<UnitReading> unit;  // of a number value

  std::size_t value() const { return last + 2; }
};

// Where an expression that starts at `from` ends in "= value" ("2/3 φ =
// 20°", "0.67 * phi = 20"): the token before that "=", or none.
std::optional<std::size_t> chain_end(std::span<const Token> tokens, std::size_t from) {
  const std::size_t n = tokens.size();
  if (from + 1 >= n || tokens[from].kind != TokenKind::Number) return std::nullopt;
  // A factor of what follows: a fraction, a number glued to a symbol or
  // before a sign; "z=2 y=1.2" are two values.
  const Token& next = tokens[from + 1];
  const bool factor = !std::isfinite(tokens[from].number) || next.text == "*" || next.text == "/" ||
                      (next.kind == TokenKind::Word && !next.after_space);
  if (!factor) return std::nullopt;
  for (std::size_t eq = from + 1; eq < n && eq <= from + 3; ++eq) {
    const Token& t = tokens[eq];
    if (t.text == "=") {
      if (eq == from + 1 || eq + 1 >= n || tokens[eq + 1].kind != TokenKind::Number) return std::nullopt;
      return eq - 1;
    }
    const bool part = (t.kind == TokenKind::Word && !t.unit && t.lower != "and") || t.text == "*" || t.text == "/";
    if (!part) return std::nullopt;
  }
  return std::nullopt;
}

// The symbol written at `at` with a value no earlier pass took, unless it
// is a unit or the first number of a list.
std::optional<WrittenValue> written_value(const ReadingState& state, std::size_t at) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const Token& name = tokens[at];
  if (name.kind != TokenKind::Word) return std::nullopt;
  WrittenValue w;
  w.at = at;
  // A prime after the symbol ("phi' = 30", "c′: 5 kPa") marks an effective value, the same input.
  const bool primed = at + 3 < n && (tokens[at + 1].text == "'" || tokens[at + 1].text == "\u2032") &&
                      !tokens[at + 1].after_space;
  // "σ'0 = 96": a subscript written right after the prime.
  w.subscript = primed && at + 4 < n && !tokens[at + 2].after_space &&
                (tokens[at + 2].kind == TokenKind::Number || tokens[at + 2].kind == TokenKind::Word) &&
                (tokens[at + 3].text == "=" || tokens[at + 3].text == ":");
  w.last = w.subscript ? at + 2 : primed ? at + 1 : at;
  const std::size_t i = w.last;
  if (name.kind != TokenKind::Word || (tokens[i + 1].text != "=" && tokens[i + 1].text != ":")) return std::nullopt;
  if (lettered_record_label(tokens, at)) return std::nullopt;
  // "raft pad R1: 6 m x 9 m": letters and digits after a noun that labels
  // things, before a colon, name the thing.
  const bool coded = std::any_of(name.text.begin(), name.text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (tokens[i + 1].text == ":" && coded && at > 0 && tokens[at - 1].kind == TokenKind::Word &&
      ModelWords::holds(state.words().label_nouns, tokens[at - 1].word.normal)) {
    return std::nullopt;
  }
  // "2/3 φ = 20°": a symbol inside another's expression is not given a value.
  if (at > 0 && (tokens[at - 1].text == "*" || (tokens[at - 1].kind == TokenKind::Number &&
                                                 !std::isfinite(tokens[at - 1].number)))) {
    return std::nullopt;
  }
  // "δ = 2/3 φ = 20°": the value at the end of a chain is the first symbol's.
  if (const std::optional<std::size_t> chained = chain_end(tokens, i + 2)) w.last = *chained;
  if (state.claimed[w.last + 2]) return std::nullopt;
  // "every 15 m: 0, 3.4, ..." and "peaks m3/s = 385, ...": a unit is no symbol.
  if (name.unit) return std::nullopt;
  // The unit of a number value, read once.
  if (tokens[i + 2].kind == TokenKind::Number) w.unit = stated_unit(tokens, i + 2);
  // "t = 5, 10, 20 min": the first number of a list, which the lists read.
  if (i + 4 < n && tokens[i + 2].kind == TokenKind::Number) {
    const std::size_t next = i + 3 + (w.unit ? w.unit->count : 0);
    if (next + 1 < n && tokens[next].text == "," && tokens[next + 1].kind == TokenKind::Number) return std::nullopt;
  }
  return w;
}

// Whether a letter, matched to `input` only in another case, is also the
// initial of a word of another input of its kind: "d" in a part-full pipe
// is as likely the flow depth as the diameter D.
bool letter_of_another(const ProcedureSpec& procedure, const InputSpec& input, const std::string& letter) {
  if (letter.size() != 1) return false;
  return std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& other) {
    if (&other == &input || other.kind != input.kind) return false;
    const std::string meaning = lower_text(other.meaning);
    for (std::size_t at = 0; at < meaning.size(); ++at) {
      const bool starts = at == 0 || meaning[at - 1] == ' ' || meaning[at - 1] == '(';
      if (starts && meaning[at] == letter[0]) return true;
    }
    return false;
  });
}

// The input the symbol names; one written as declared wins over one that
// matches only in lower case ("T = ..." is T though the capability takes t).
const InputSpec* input_written(const ProcedureSpec& procedure, std::span<const Token> tokens, const WrittenValue& w,
                               const ModelWords& words) {
  const Token& name = tokens[w.at];
  const InputSpec* input = input_with_symbol(procedure, name.text);
  for (const InputSpec& candidate : procedure.inputs) {
    if (input != nullptr) break;
    if (lower_text(candidate.symbol) == name.lower) input = &candidate;
  }
  if (input != nullptr && input->symbol != name.text && letter_of_another(procedure, *input, name.lower)) return nullptr;
  // A Greek letter names the input spelled as its name, or cut to three letters ("γ" is gam).
  for (const InputSpec& candidate : procedure.inputs) {
    if (input != nullptr || name.word.normal == name.lower) break;
    const std::string symbol = lower_text(candidate.symbol);
    if (symbol == name.word.normal || (symbol.size() >= 3 && name.word.normal.starts_with(symbol))) input = &candidate;
  }
  // "Nγ", "Δσ", "σ'0", "e_p": the symbol spelled in Latin letters.
  if (input == nullptr && (w.subscript || name.kind == TokenKind::Word)) {
    std::string written = name.text;
    if (w.subscript) written += tokens[w.at + 2].text;
    input = input_named_by(procedure, written, words);
  }
  return input;
}

// "r2" of the family "r": the stem, then its number.
bool family_member(const InputSpec& input, const std::string& stem) {
  const std::string symbol = lower_text(input.symbol);
  return symbol.size() > stem.size() && symbol.starts_with(stem) &&
         symbol.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

// How many numbered inputs a letter names ("r" of r1 and r2).
std::size_t family_size(const ProcedureSpec& procedure, const std::string& stem) {
  return static_cast<std::size_t>(std::count_if(procedure.inputs.begin(), procedure.inputs.end(),
                                                [&](const InputSpec& input) { return family_member(input, stem); }));
}

void claim_unit(ReadingState& state, const WrittenValue& w) {
  const std::size_t i = w.last;
  for (std::size_t k = i + 3; k <= i + 2 + w.unit->count && k < state.tokens.size(); ++k) state.claimed[k] = true;
}

bool read_for(const ReadingState& state, const Token& name) {
  return std::any_of(state.words().read_for.begin(), state.words().read_for.end(), [&](const MethodWords& row) {
    return ModelWords::holds(row.capabilities, state.procedure.key) &&
           (ModelWords::holds(row.names, name.lower) || ModelWords::holds(row.names, name.word.normal));
  });
}

void note_other_symbol(ReadingState& state, const WrittenValue& w) {
  const Token& name = state.tokens[w.at];
  const Token& value = state.tokens[w.value()];
  // "r = 12 m and 95 m" for r1 and r2: the values are left to the passes
  // that place values in the order of the inputs.
  if (family_size(state.procedure, name.lower) >= 2) return;
  const bool context = read_for(state, name) && value.kind == TokenKind::Number;
  if ((!state.index.symbols.contains(name.lower) && !context) ||
      (value.kind != TokenKind::Number && value.kind != TokenKind::List)) {
    return;
  }
  state.claimed[w.value()] = true;
  std::string written = name.text + " = " + value.text;
  if (w.unit) written += " " + w.unit->unit_text;
  // "dry, c = 0" for a capability without a cohesion: a zero of a quantity
  // it does not take is what it assumes, said aside; so is the quantity its
  // stated values were read for ("for φ = 25° take Nc = 25.1").
  if (context) {
    if (w.unit) claim_unit(state, w);
    state.read_aside.push_back(std::move(written));
    return;
  }
  if (value.kind == TokenKind::Number && value.number == 0.0) {
    state.aside.push_back({std::move(written), AsideGround::OtherQuantity});
    return;
  }
  ++state.unread;
  ++state.unfit;
  state.unplaced.push_back(std::move(written));
}

// "0,4" and "2/3" have no sure value; "0.67phi" and "2 φ" are expressions;
// "0.3 ‰" is in a unit the table lacks; "0.0005 to 0.0008" is a range. The
// number stays for the single numbers, which leave it out.
bool left_to_single_numbers(ReadingState& state, const InputSpec& input, const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const std::size_t i = w.last;
  const std::optional<UnitReading>& unit = w.unit;
  const std::size_t after = i + 3 + (unit ? unit->count : 0);
  if (!std::isfinite(tokens[i + 2].number)) return true;
  if (!unit && i + 3 < n && !tokens[i + 3].after_space && tokens[i + 3].kind == TokenKind::Word) {
    const Token& glued = tokens[i + 3];
    if (state.index.symbols.contains(glued.lower) || state.index.idf.contains(glued.word.normal)) {
      state.doubts.push_back({.kind = DoubtKind::Expression, .input = input.symbol});
    }
    return true;
  }
  if (!unit && i + 3 < n && (tokens[i + 3].text == "\u2030" || tokens[i + 3].text == "\u2031")) return true;
  return after + 1 < n && tokens[after + 1].kind == TokenKind::Number &&
         (tokens[after].lower == "to" || tokens[after].lower == "or" || tokens[after].text == "\u2013" ||
          (tokens[after].text == "-" && tokens[after].after_space == tokens[after + 1].after_space));
}

// "σ3=150kPa, c'=12": a bare value of a kind every other value of which
// the question writes in one unit is in that unit. Not for lengths, which
// one question gives in mm, m and km by what they measure.
std::optional<std::string> siblings_unit(std::span<const Token> tokens, const InputSpec& input,
                                         const Dimension& kind_dim, std::size_t own) {
  if (input.kind == "length") return std::nullopt;
  std::optional<std::string> shared;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    // Only values given to other symbols ("σ3=150kPa"), not a part of this one's.
    if (k == own || tokens[k].kind != TokenKind::Number || k < 2 || tokens[k - 1].text != "=" ||
        tokens[k - 2].kind != TokenKind::Word) {
      continue;
    }
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (!unit || !(unit->parsed.dim == kind_dim)) continue;
    if (shared && *shared != unit->unit_text) return std::nullopt;
    shared = unit->unit_text;
  }
  return shared;
}

// The value of an input of a dimensioned kind: with a unit of its kind, a
// zero in every unit, or in the unit its meaning gives a bare number.
std::optional<InputValue> dimensioned_value(ReadingState& state, const InputSpec& input, const Dimension& kind_dim,
                                            const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t i = w.last;
  const Token& value = tokens[w.value()];
  const std::optional<UnitReading>& unit = w.unit;
  if (unit && unit->parsed.dim == kind_dim) {
    claim_unit(state, w);
    return InputValue::text(value.text + " " + unit->unit_text);
  }
  if (!unit && value.number == 0.0 && !(i + 3 < tokens.size() && tokens[i + 3].text == "%")) {
    state.unitless_zeros.push_back(input.symbol);
    return InputValue::real(0.0);  // "c = 0": zero in every unit
  }
  if (const auto own = bracket_unit(input.meaning, kind_dim); own && !unit) {
    return InputValue::text(value.text + " " + own->text);
  }
  if (!unit) {
    if (const std::optional<std::string> shared = siblings_unit(tokens, input, kind_dim, w.value())) {
      return InputValue::text(value.text + " " + *shared);
    }
  }
  state.doubts.push_back({.kind = DoubtKind::NeedsUnit, .input = input.symbol});
  return std::nullopt;
}

// The value of a pure-number input: as written, a percentage as a fraction
// unless the meaning counts in percent, or a value in the unit its meaning
// counts in ("phi = 32°" for a friction angle in degrees).
std::optional<InputValue> pure_value(ReadingState& state, const InputSpec& input, const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t i = w.last;
  const Token& value = tokens[w.value()];
  const std::optional<UnitReading>& unit = w.unit;
  if (!unit || dimensionless(unit->parsed.dim)) {
    double x = value.number;
    if (i + 3 < tokens.size() && tokens[i + 3].text == "%") {
      // "beta = 35 %" is no angle: a percentage goes to no input counted in a unit.
      if (meaning_unit(input.meaning)) {
        state.doubts.push_back({.kind = DoubtKind::PureNumberWithUnit, .input = input.symbol});
        return std::nullopt;
      }
      state.claimed[i + 3] = true;
      if (!meaning_takes_percent(input.meaning)) x = x / 100.0;
    }
    return InputValue::real(x);
  }
  if (const std::optional<MeaningUnit> own = meaning_unit(input.meaning);
      own && in_meaning_unit(*own, value.number, unit->unit_text, unit->parsed)) {
    claim_unit(state, w);
    return InputValue::real(*in_meaning_unit(*own, value.number, unit->unit_text, unit->parsed));
  }
  state.doubts.push_back({.kind = DoubtKind::PureNumberWithUnit, .input = input.symbol});
  return std::nullopt;
}

// "C = 120 each" of a list is left to the reader of values said of each item.
std::optional<InputValue> number_value(ReadingState& state, const InputSpec& input, const WrittenValue& w) {
  if (!is_numeric_type(input.type) || left_to_single_numbers(state, input, w)) return std::nullopt;
  if (const Dimension* kind_dim = dimensioned_kind(state.kinds, input.kind)) {
    return dimensioned_value(state, input, *kind_dim, w);
  }
  return pure_value(state, input, w);
}

std::optional<InputValue> value_written(ReadingState& state, const InputSpec& input, const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const Token& value = tokens[w.value()];
  switch (value.kind) {
    case TokenKind::Number:
      return number_value(state, input, w);
    case TokenKind::List:
      if (is_numeric_type(input.type)) return std::nullopt;
      if (std::optional<Json> list = read_list_literal(value.text)) return InputValue::json(std::move(*list));
      return std::nullopt;
    case TokenKind::Punct:
      return std::nullopt;
    case TokenKind::Word:
      if (input.type != "choice" && input.type != "text") return std::nullopt;
      if (w.last + 3 >= tokens.size() || ends_word_value(tokens[w.last + 3])) return InputValue::text(value.text);
      state.doubts.push_back({.kind = DoubtKind::Expression, .input = input.symbol});
      return std::nullopt;
  }
  return std::nullopt;
}

// The free ratio input named after a result ("initial-abstraction ratio"
// after "initial abstraction"), or none.
const InputSpec* ratio_input_of(const ReadingState& state, const OutputSpec& result) {
  // The words of a meaning, a hyphened word by its pieces alone, in order.
  const auto plain_words = [](std::string_view meaning) {
    std::vector<std::string> words = search_words(without_asides(meaning));
    std::erase_if(words, [](const std::string& w) { return w.find('-') != std::string::npos; });
    std::sort(words.begin(), words.end());
    return words;
  };
  const std::vector<std::string> wanted = plain_words(without_asides(result.meaning) + " ratio");
  const InputSpec* input = nullptr;
  for (const InputSpec& i : state.procedure.inputs) {
    if (is_numeric_type(i.type) && !is_list_type(i.type) && dimensioned_kind(state.kinds, i.kind) == nullptr &&
        plain_words(i.meaning) == wanted) {
      input = &i;
    }
  }
  if (input == nullptr || state.inputs.contains(input->symbol)) return nullptr;
  return input;
}

// `any_case`: "ia = 0.2s" typed all in lower case names "Ia" and "S".
const OutputSpec* output_symbolled(const ProcedureSpec& procedure, const std::string& text, bool any_case = false) {
  const auto found = std::find_if(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
    return o.symbol == text || (any_case && lower_text(o.symbol) == text);
  });
  return found == procedure.outputs.end() ? nullptr : &*found;
}

// Whether no letter of the question is a capital.
bool typed_lower(std::span<const Token> tokens) {
  return std::none_of(tokens.begin(), tokens.end(), [](const Token& t) {
    return t.kind == TokenKind::Word && std::any_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
  });
}

// "Ia = 0.2S": a result written as a multiple of another states the ratio
// input named after the first ("initial-abstraction ratio"), the factor its value.
bool place_result_ratio(ReadingState& state, const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const std::size_t at = w.value();
  if (w.last != w.at || tokens[at].kind != TokenKind::Number || !std::isfinite(tokens[at].number)) return false;
  // The other result: the "unit" glued to the number, or the word after it.
  const bool glued = w.unit && w.unit->count == 1;
  const std::size_t other = at + 1;
  if (other >= n || tokens[other].kind != TokenKind::Word || (w.unit && !glued)) return false;
  if (other + 1 < n && (tokens[other + 1].kind == TokenKind::Word || tokens[other + 1].kind == TokenKind::Number)) {
    return false;
  }
  const ProcedureSpec& procedure = state.procedure;
  const OutputSpec* first = output_symbolled(procedure, tokens[w.at].text);
  const OutputSpec* second = output_symbolled(procedure, tokens[other].text);
  // Only where the symbols as written name none, the question typed in lower case is looked at.
  if ((first == nullptr || second == nullptr) && typed_lower(tokens)) {
    first = output_symbolled(procedure, tokens[w.at].text, true);
    second = output_symbolled(procedure, tokens[other].text, true);
  }
  if (first == nullptr || second == nullptr || first == second) return false;
  const InputSpec* input = ratio_input_of(state, *first);
  if (input == nullptr) return false;
  input_map_insert(state.inputs, input->symbol, InputValue::real(tokens[at].number));
  for (std::size_t k = w.at; k <= other; ++k) state.claimed[k] = true;
  return true;
}

// "Initial abstraction I take like normal, 0.2 S": the same multiple after
// the first result named in words earlier in the sentence, the only result
// whose every meaning word it says.
void place_worded_result_ratio(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const std::size_t n = tokens.size();
  for (std::size_t at = 1; at + 1 < n; ++at) {
    const Token& number = tokens[at];
    if (number.kind != TokenKind::Number || state.claimed[at] || state.claimed[at + 1] ||
        !std::isfinite(number.number) || !(number.number > 0.0)) {
      continue;
    }
    const OutputSpec* second = output_symbolled(procedure, tokens[at + 1].text);
    if (second == nullptr || (at + 2 < n && (tokens[at + 2].kind == TokenKind::Word ||
                                             tokens[at + 2].kind == TokenKind::Number))) {
      continue;
    }
    WordSet said;
    for (std::size_t k = at; k-- > 0;) {
      if (closes_sentence(tokens[k]) || tokens[k].kind == TokenKind::Number) break;
      if (tokens[k].kind == TokenKind::Word) word_set_insert(said, tokens[k].word.normal);
    }
    const OutputSpec* first = nullptr;
    for (const OutputSpec& o : procedure.outputs) {
      if (&o == second) continue;
      const std::vector<std::string> words = search_words(without_asides(o.meaning));
      const bool named = !words.empty() && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
        return w.find('-') != std::string::npos || said.contains(w);
      });
      if (!named) continue;
      if (first != nullptr) return;
      first = &o;
    }
    const InputSpec* input = first != nullptr ? ratio_input_of(state, *first) : nullptr;
    if (input == nullptr) continue;
    input_map_insert(state.inputs, input->symbol, InputValue::real(number.number));
    state.claimed[at] = true;
    state.claimed[at + 1] = true;
    return;
  }
}

// "ponded from t=0 ... F at t = 1.5 h": the zero a span of time is counted
// from, where the same symbol is given a value elsewhere or names no input
// ("inflow every 6 h from t = 0"), is no value.
bool origin_zero(std::span<const Token> tokens, const WrittenValue& w, bool names_input) {
  const std::size_t n = tokens.size();
  const std::size_t at = w.at;
  if (w.last != at || at == 0 || tokens[w.value()].text != "0" ||
      (tokens[at - 1].lower != "from" && tokens[at - 1].lower != "since")) {
    return false;
  }
  if (!names_input) return true;
  for (std::size_t k = 0; k + 2 < n; ++k) {
    if (k != at && tokens[k].text == tokens[at].text && tokens[k + 1].text == "=" &&
        tokens[k + 2].kind == TokenKind::Number && tokens[k + 2].number != 0.0) {
      return true;
    }
  }
  return false;
}

// "water table 60% of that depth above the plane (m = 0.6)": a bracket
// that gives a symbol the pure number stated just before it restates that
// number, which is read with it.
void claim_restated(ReadingState& state, std::size_t at, const InputValue& value) {
  const std::span<const Token> tokens = state.tokens;
  if (at == 0 || tokens[at - 1].text != "(" || !(value.is_float() || value.is_int())) return;
  const double v = value.is_float() ? value.as_float() : static_cast<double>(value.as_int());
  for (std::size_t k = at - 1; k-- > 0;) {
    const Token& t = tokens[k];
    if (t.text == "." || t.text == ";" || t.text == "?" || t.text == "!" || t.text == "(" || t.text == ")") return;
    if (t.kind != TokenKind::Number) continue;
    if (state.claimed[k] || !std::isfinite(t.number)) return;
    const bool percent = k + 1 < tokens.size() && tokens[k + 1].text == "%";
    if (!percent && unit_after_number(tokens, k)) return;
    const double x = percent ? t.number / 100.0 : t.number;
    if (std::abs(x - v) > 1e-12 * std::max(std::abs(v), 1.0)) return;
    state.claimed[k] = true;
    if (percent) state.claimed[k + 1] = true;
    return;
  }
}

// "z = 2 (2H:1V)", "2H:1V (z = 2)": a bracket right beside the statement
// holds a value an earlier pass read.
bool restated_beside(const ReadingState& state, std::size_t at, const WrittenValue& w) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t after = w.value() + 1 + (w.unit ? w.unit->count : 0);
  const bool bracket_after = after + 1 < tokens.size() && tokens[after].text == "(" && state.claimed[after + 1];
  const bool inside = at >= 2 && tokens[at - 1].text == "(" && state.claimed[at - 2];
  return bracket_after || inside;
}

// The number of the item a symbol at `at` is written under: "OW2" or
// "well 2" before it in its clause, nearest first; 0 for none.
int item_number(const ReadingState& state, std::size_t at) {
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t k = at; k-- > 0;) {
    const Token& t = tokens[k];
    if (t.text == ";" || t.text == "." || t.text == "?" || t.text == "|") return 0;
    if (t.kind == TokenKind::Word && !t.unit) {
      // "OW2", "P1": a tag whose last characters are its number.
      const std::size_t digits = t.text.find_last_not_of("0123456789");
      if (digits != std::string::npos && digits + 1 < t.text.size() && t.text.size() - digits - 1 <= 2) {
        return std::stoi(t.text.substr(digits + 1));
      }
    }
    if (t.kind == TokenKind::Number && state.question.labels[k] && t.number == std::trunc(t.number) && t.number >= 1.0 &&
        t.number <= 99.0) {
      return static_cast<int>(t.number);
    }
    if (tokens[k + 1].after_line) return 0;
  }
  return 0;
}

// "drawdown = 3.12 m" under a numbered item: the stem of the one family
// whose every member's words hold the word ("drawdown at r1", "drawdown at
// r2") and no other input's do; empty for none.
std::string worded_stem(const ReadingState& state, const Token& word) {
  if (word.kind != TokenKind::Word || word.unit || is_stop_word(word.word.normal)) return {};
  const ProcedureSpec& procedure = state.procedure;
  std::string found;
  for (const InputSpec& input : procedure.inputs) {
    if (!state.input_words_of(input).contains(word.word.normal)) continue;
    const std::string symbol = lower_text(input.symbol);
    const std::size_t cut = symbol.find_last_not_of("0123456789") + 1;
    if (cut == 0 || cut == symbol.size()) return {};  // an input of no family holds it
    const std::string stem = symbol.substr(0, cut);
    if (!found.empty() && found != stem) return {};
    found = stem;
  }
  if (found.empty() || family_size(procedure, found) < 2) return {};
  for (const InputSpec& input : procedure.inputs) {
    if (family_member(input, found) && !state.input_words_of(input).contains(word.word.normal)) return {};
  }
  return found;
}

}  // namespace

const InputSpec* input_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words) {
  const std::vector<std::string> forms = symbol_forms(written, words);
  const auto plain = [](const std::string& symbol) {
    std::string out = lower_text(symbol);
    std::erase(out, '_');
    return out;
  };
  for (const bool exact : {true, false}) {
    std::vector<const InputSpec*> named;
    for (const InputSpec& input : procedure.inputs) {
      const std::string symbol = plain(input.symbol);
      const bool names = std::any_of(forms.begin(), forms.end(), [&](const std::string& f) {
        return exact ? f == symbol : symbol.size() >= 3 && f.size() > symbol.size() && f.starts_with(symbol);
      });
      if (names) named.push_back(&input);
    }
    if (named.size() == 1) return named.front();
    if (named.size() > 1) return nullptr;
  }
  // "C_HW = 130", "U_avg = 60 %", "w_n": a subscript in words on a
  // symbol the capability takes without it.
  if (const std::size_t cut = written.find('_'); cut != std::string_view::npos && cut > 0) {
    const std::string_view stem = written.substr(0, cut);
    const std::string_view sub = written.substr(cut + 1);
    const bool words_sub = !sub.empty() && std::all_of(sub.begin(), sub.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    });
    const InputSpec* found = input_with_symbol(procedure, stem);
    if (words_sub && found != nullptr) return found;
  }
  // "Ks = 1.09 cm/h" for K, the saturated conductivity: a one-letter
  // subscript that is the initial of a word of the input's meaning.
  if (written.size() == 2 && written[1] >= 'a' && written[1] <= 'z') {
    std::vector<const InputSpec*> named;
    for (const InputSpec& input : procedure.inputs) {
      if (input.symbol != written.substr(0, 1)) continue;
      const std::vector<std::string> meaning = search_words(input.meaning);
      if (std::any_of(meaning.begin(), meaning.end(), [&](const std::string& m) { return !m.empty() && m.front() == written[1]; })) {
        named.push_back(&input);
      }
    }
    if (named.size() == 1) return named.front();
  }
  // "Δu0 = 80 kPa" for u0, the initial excess pore pressure: a delta on a
  // symbol whose meaning is itself a change.
  if (written.starts_with("\u0394") && written.size() > 2) {
    const InputSpec* rest = input_named_by(procedure, written.substr(2), words);
    constexpr std::string_view CHANGES[] = {"excess", "increase", "added", "change", "rise", "drop"};
    if (rest != nullptr) {
      const std::vector<std::string> meaning = search_words(rest->meaning);
      const bool change = std::any_of(meaning.begin(), meaning.end(), [&](const std::string& m) {
        return is_one_of(m, CHANGES);
      });
      if (change) return rest;
    }
  }
  // "S0 = 3.5e-4" for the bed slope S: a subscript 0 on a symbol the
  // capability takes without it.
  if (written.size() >= 2 && written.back() == '0') {
    return input_with_symbol(procedure, written.substr(0, written.size() - 1));
  }
  return nullptr;
}

const OutputSpec* output_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words) {
  // A prime marks an effective stress ("σ'v"), which a symbol without it is not.
  if (written.find('\'') != std::string_view::npos || written.find("\u2032") != std::string_view::npos) return nullptr;
  const std::vector<std::string> forms = symbol_forms(written, words);
  std::vector<const OutputSpec*> named;
  for (const OutputSpec& output : procedure.outputs) {
    std::string symbol = lower_text(output.symbol);
    std::erase(symbol, '_');
    if (std::find(forms.begin(), forms.end(), symbol) != forms.end()) named.push_back(&output);
  }
  if (named.empty()) {
    if (const std::optional<SubscriptValue> sub = output_with_subscript_value(procedure, written)) return sub->output;
  }
  return named.size() == 1 ? named.front() : nullptr;
}

const OutputSpec* output_with_word_subscript(const ProcedureSpec& procedure, std::string_view written,
                                             const std::vector<std::vector<std::string>>* searches) {
  // "Uavg" for U, the average degree of consolidation: the letters after
  // the symbol, in order, spell a word of its meaning from its first letter.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const OutputSpec* found = nullptr;
  for (std::size_t o = 0; o < procedure.outputs.size(); ++o) {
    const OutputSpec& output = procedure.outputs[o];
    const std::string& symbol = output.symbol;
    if (written.size() < symbol.size() + 2 || symbol.find('_') != std::string::npos) continue;
    const auto same = [&](char a, char b) { return lower(a) == lower(b); };
    if (!std::equal(symbol.begin(), symbol.end(), written.begin(), same)) continue;
    std::string sub(written.substr(symbol.size()));
    for (char& c : sub) c = lower(c);
    if (!std::all_of(sub.begin(), sub.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    const std::vector<std::string> made =
        searches != nullptr && o < searches->size() ? std::vector<std::string>() : search_words(output.meaning);
    const std::vector<std::string>& meaning = searches != nullptr && o < searches->size() ? (*searches)[o] : made;
    const bool spelled = std::any_of(meaning.begin(), meaning.end(), [&](const std::string& w) {
      if (w.empty() || w.front() != sub.front()) return false;
      std::size_t k = 0;
      for (char c : w) {
        if (k < sub.size() && c == sub[k]) ++k;
      }
      return k == sub.size();
    });
    if (!spelled) continue;
    if (found != nullptr) return nullptr;
    found = &output;
  }
  return found;
}

std::optional<SubscriptValue> output_with_subscript_value(const ProcedureSpec& procedure, std::string_view written) {
  std::string text(written);
  std::erase(text, '_');
  std::size_t cut = text.size();
  while (cut > 0 && text[cut - 1] >= '0' && text[cut - 1] <= '9') --cut;
  if (cut == 0 || cut == text.size() || text.size() - cut > 6 || text[cut] == '0') return std::nullopt;
  const std::string stem = lower_text(text.substr(0, cut));
  std::optional<SubscriptValue> found;
  for (const OutputSpec& output : procedure.outputs) {
    const std::size_t bar = output.symbol.find('_');
    if (bar == std::string::npos || lower_text(output.symbol.substr(0, bar)) != stem) continue;
    const std::string sub = output.symbol.substr(bar + 1);
    const bool input = std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                                   [&](const InputSpec& i) { return i.symbol == sub && is_numeric_type(i.type); });
    if (!input) continue;
    if (found) return std::nullopt;  // two such outputs: the written symbol names neither
    found = SubscriptValue{&output, sub, std::stod(text.substr(cut))};
  }
  return found;
}

bool lettered_record_label(std::span<const Token> tokens, std::size_t at) {
  const auto letter_at = [&](std::size_t k) -> char {
    const std::string& t = tokens[k].text;
    const bool labelled = k + 1 < tokens.size() && tokens[k + 1].text == ":" && tokens[k].kind == TokenKind::Word;
    return labelled && t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z' ? t[0] : '\0';
  };
  const char own = letter_at(at);
  if (own == '\0') return false;
  // The series from A to the letter after this one, or to this one from A
  // past B, each label once and in order.
  char next = 'A';
  bool seen = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const char c = letter_at(k);
    if (c == '\0') continue;
    if (c != next) return false;
    seen = seen || k == at;
    ++next;
  }
  return seen && next > 'B';
}

void assign_symbol_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const std::size_t n = tokens.size();
  if (n <= 2) return;
  for (std::size_t at = 0; at + 2 < n; ++at) {
    const std::optional<WrittenValue> w = written_value(state, at);
    if (!w) continue;
    // "γw = 9.81 kN/m^3" names a constant, not the unit weight γ.
    const bool constant = std::any_of(state.words().constants.begin(), state.words().constants.end(),
                                      [&](const StatedConstant& c) { return ModelWords::holds(c.words, tokens[at].lower); });
    const InputSpec* input = constant ? nullptr : input_written(procedure, tokens, *w, state.words());
    if (origin_zero(tokens, *w, input != nullptr)) {
      for (std::size_t k = at; k <= w->value(); ++k) state.claimed[k] = true;
      continue;
    }
    // "x = [2, 12, 14, 6]", "s = [1.53, 1.91, ...]": a list named by another
    // capability's symbol may be a list this one takes; the lists decide.
    if (input == nullptr && tokens[w->value()].kind == TokenKind::List &&
        std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                    [&](const InputSpec& in) { return is_list_type(in.type); })) {
      continue;
    }
    if (input == nullptr && place_result_ratio(state, *w)) continue;
    if (input == nullptr) {
      note_other_symbol(state, *w);
      continue;
    }
    std::optional<InputValue> value = value_written(state, *input, *w);
    if (!value) continue;
    // Given twice, the form keeps neither value unless they agree; nor does
    // a third value bring one back ("C = 120 ... C = 110 ... C = 100").
    const bool differed = std::any_of(state.doubts.begin(), state.doubts.end(), [&](const Doubt& d) {
      return d.kind == DoubtKind::GivenTwice && d.input == input->symbol && !state.inputs.contains(input->symbol);
    });
    if (differed) {
      for (std::size_t k = at; k <= w->value(); ++k) state.claimed[k] = true;
      continue;
    }
    // The same value said again beside it in brackets ("z = 2 (2H:1V)") is one value.
    const auto earlier = state.inputs.find(input->symbol);
    if (earlier != state.inputs.end() && !(earlier->second == *value && restated_beside(state, at, *w))) {
      state.doubts.push_back({.kind = DoubtKind::GivenTwice, .input = input->symbol});
      if (!(earlier->second == *value)) {
        state.inputs.erase(earlier);
        for (std::size_t k = at; k <= w->value(); ++k) state.claimed[k] = true;
        continue;
      }
    }
    claim_restated(state, at, *value);
    input_map_insert(state.inputs, input->symbol, std::move(*value));
    for (std::size_t k = at; k <= w->value(); ++k) state.claimed[k] = true;
  }
  place_worded_result_ratio(state);
}

void assign_item_symbol_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  struct Found {
    const InputSpec* input;
    WrittenValue written;
    std::string letter;  // the family's stem
  };
  std::vector<Found> found;
  std::vector<std::string> letters;
  for (std::size_t at = 0; at + 2 < tokens.size(); ++at) {
    const std::optional<WrittenValue> w = written_value(state, at);
    if (!w || w->last != at || tokens[w->value()].kind != TokenKind::Number) continue;
    if (input_written(procedure, tokens, *w, state.words()) != nullptr) continue;
    const std::string letter =
        family_size(procedure, tokens[at].lower) >= 2 ? tokens[at].lower : worded_stem(state, tokens[at]);
    if (letter.empty()) continue;
    const int number = item_number(state, at);
    const InputSpec* member = nullptr;
    for (const InputSpec& input : procedure.inputs) {
      if (number > 0 && lower_text(input.symbol) == letter + std::to_string(number)) member = &input;
    }
    // A letter once written under no numbered item places none of its values.
    found.push_back({member, *w, letter});
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
  }
  for (const std::string& letter : letters) {
    std::vector<const Found*> of_letter;
    for (const Found& f : found) {
      if (f.letter == letter) of_letter.push_back(&f);
    }
    // Every member once: "OW2" and "OW3" do not say which of r1 and r2 each is.
    bool whole_family = of_letter.size() == family_size(procedure, letter);
    for (std::size_t i = 0; i < of_letter.size() && whole_family; ++i) {
      const InputSpec* input = of_letter[i]->input;
      whole_family = input != nullptr && !state.inputs.contains(input->symbol);
      for (std::size_t j = 0; j < i && whole_family; ++j) whole_family = of_letter[j]->input != input;
    }
    if (!whole_family) continue;
    for (const Found* f : of_letter) {
      std::optional<InputValue> value = value_written(state, *f->input, f->written);
      if (!value) continue;
      input_map_insert(state.inputs, f->input->symbol, std::move(*value));
      for (std::size_t k = f->written.at; k <= f->written.value(); ++k) state.claimed[k] = true;
    }
  }
}

void assign_slashed_symbol_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  for (std::size_t at = 2; at < tokens.size(); ++at) {
    if (state.claimed[at] || (tokens[at - 1].text != "=" && tokens[at - 1].text != ":")) continue;
    const std::vector<std::string> parts = slash_entries(tokens[at]);
    // A unit after the entries would be the unit of every one: left to the lists.
    if (parts.size() < 2 || (at + 1 < tokens.size() && tokens[at + 1].unit)) continue;
    // The symbols before the sign, last first: "Nc / Nq / Nγ".
    std::vector<const InputSpec*> named;
    std::size_t first = at - 1;
    for (std::size_t k = at - 1; k-- > 0;) {
      if (tokens[k].kind != TokenKind::Word || tokens[k].unit) break;
      named.push_back(input_named_by(procedure, tokens[k].text, state.words()));
      first = k;
      if (k == 0 || tokens[k - 1].text != "/" || named.size() == parts.size()) break;
      --k;
    }
    std::reverse(named.begin(), named.end());
    const bool all = named.size() == parts.size() && std::all_of(named.begin(), named.end(), [&](const InputSpec* i) {
      return i != nullptr && is_numeric_type(i->type) && !state.inputs.contains(i->symbol) &&
             dimensioned_kind(state.kinds, i->kind) == nullptr &&
             std::count(named.begin(), named.end(), i) == 1;
    });
    if (!all || (first > 0 && tokens[first - 1].text == "/")) continue;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      input_map_insert(state.inputs, named[i]->symbol, InputValue::real(std::stod(parts[i])));
    }
    for (std::size_t k = first; k <= at; ++k) state.claimed[k] = true;
  }
}

}  // namespace qv
