#include <algorithm>
#include <cmath>

#include "qv/question/matching.hpp"
#include "qv/question/reader_word_sets.hpp"
#include "qv/question/value_placement.hpp"
#include "text_chars.hpp"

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

// The ways a written symbol ("σ'0", "Nγ", "e_p") may spell an input's
// symbol: lower case, without primes and "_", each Greek letter by its
// name or its initial; at most 16 forms.
std::vector<std::string> symbol_forms(std::string_view written) {
  std::vector<std::string> forms{""};
  bool after_sigma = false;
  for (char32_t c : decode_chars(written, 40)) {
    if (c == U'\'' || c == U'\u2032' || c == U'_') continue;
    // "σ'v0", "Δσz": the vertical stress's subscript, which symbols leave out.
    if (after_sigma && (c == U'v' || c == U'z')) {
      after_sigma = false;
      continue;
    }
    after_sigma = c == U'\u03c3' || c == U'\u03a3';
    const GreekName* greek = nullptr;
    for (const GreekName& g : GREEK) {
      if (c == g.lower || c == g.upper) greek = &g;
    }
    std::vector<std::string> next;
    for (const std::string& f : forms) {
      if (greek == nullptr) {
        next.push_back(f + lower_text(encode_chars(std::u32string(1, c))));
      } else {
        next.push_back(f + std::string(greek->name));
        if (next.size() < 16) next.push_back(f + std::string(greek->name.substr(0, 1)));
      }
      if (next.size() >= 16) break;
    }
    forms = std::move(next);
  }
  return forms;
}

}  // namespace

const InputSpec* input_named_by(const ProcedureSpec& procedure, std::string_view written) {
  const std::vector<std::string> forms = symbol_forms(written);
  const auto plain = [](const std::string& symbol) {
    std::string out = lower_text(symbol);
    std::erase(out, '_');
    return out;
  };
  for (const bool exact : {true, false}) {
    const InputSpec* found = nullptr;
    std::size_t count = 0;
    for (const InputSpec& input : procedure.inputs) {
      const std::string symbol = plain(input.symbol);
      const bool named = std::any_of(forms.begin(), forms.end(), [&](const std::string& f) {
        return exact ? f == symbol : symbol.size() >= 3 && f.size() > symbol.size() && f.starts_with(symbol);
      });
      if (named) {
        found = &input;
        ++count;
      }
    }
    if (count == 1) return found;
    if (count > 1) return nullptr;
  }
  // "S0 = 3.5e-4" for the bed slope S: a subscript 0 on a symbol the
  // capability takes without it.
  if (written.size() >= 2 && written.back() == '0') {
    const std::string_view stem = written.substr(0, written.size() - 1);
    const InputSpec* found = nullptr;
    for (const InputSpec& input : procedure.inputs) {
      if (input.symbol == stem) found = &input;
    }
    return found;
  }
  return nullptr;
}

const OutputSpec* output_named_by(const ProcedureSpec& procedure, std::string_view written) {
  // A prime marks an effective stress ("σ'v"), which a symbol without it is not.
  if (written.find('\'') != std::string_view::npos || written.find("\u2032") != std::string_view::npos) return nullptr;
  const std::vector<std::string> forms = symbol_forms(written);
  const OutputSpec* found = nullptr;
  std::size_t count = 0;
  for (const OutputSpec& output : procedure.outputs) {
    std::string symbol = lower_text(output.symbol);
    std::erase(symbol, '_');
    if (std::find(forms.begin(), forms.end(), symbol) != forms.end()) {
      found = &output;
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

void assign_symbol_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const CapabilityIndex& index = state.index;
  const KindMap& kinds = state.kinds;
  const std::size_t n = tokens.size();
  if (n <= 2) return;
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  for (std::size_t at = 0; at + 2 < n; ++at) {
    const Token& name = tokens[at];
    // A prime after the symbol ("phi' = 30", "c′: 5 kPa") marks an effective value, the same input.
    const bool primed = at + 3 < n && (tokens[at + 1].text == "'" || tokens[at + 1].text == "\u2032") &&
                        !tokens[at + 1].after_space;
    // "σ'0 = 96": a subscript written right after the prime.
    const bool subscript = primed && at + 4 < n && !tokens[at + 2].after_space &&
                           (tokens[at + 2].kind == TokenKind::Number || tokens[at + 2].kind == TokenKind::Word) &&
                           (tokens[at + 3].text == "=" || tokens[at + 3].text == ":");
    const std::size_t i = subscript ? at + 2 : primed ? at + 1 : at;
    if (name.kind != TokenKind::Word || (tokens[i + 1].text != "=" && tokens[i + 1].text != ":")) continue;
    if (state.claimed[i + 2]) continue;
    // "every 15 m: 0, 3.4, ..." and "peaks m3/s = 385, ...": a unit is no symbol.
    if (name.unit) continue;
    // The unit of a number value, read once.
    const std::optional<UnitReading> value_unit =
        tokens[i + 2].kind == TokenKind::Number ? stated_unit(tokens, i + 2) : std::nullopt;
    // "t = 5, 10, 20 min": the first number of a list, which the lists read.
    if (i + 4 < n && tokens[i + 2].kind == TokenKind::Number) {
      const std::size_t next = i + 3 + (value_unit ? value_unit->count : 0);
      if (next + 1 < n && tokens[next].text == "," && tokens[next + 1].kind == TokenKind::Number) continue;
    }
    // A symbol written as declared wins over one that matches only in lower
    // case: "T = ..." is T even when the capability also takes t.
    const InputSpec* input = nullptr;
    for (const InputSpec& candidate : procedure.inputs) {
      if (candidate.symbol == name.text) {
        input = &candidate;
        break;
      }
    }
    for (const InputSpec& candidate : procedure.inputs) {
      if (input != nullptr) break;
      if (lower_text(candidate.symbol) == name.lower) input = &candidate;
    }
    // A Greek letter names the input spelled as its name, or cut to three letters ("γ" is gam).
    for (const InputSpec& candidate : procedure.inputs) {
      if (input != nullptr || name.word.normal == name.lower) break;
      const std::string symbol = lower_text(candidate.symbol);
      if (symbol == name.word.normal || (symbol.size() >= 3 && name.word.normal.starts_with(symbol))) input = &candidate;
    }
    // "Nγ", "Δσ", "σ'0", "e_p": the symbol spelled in Latin letters.
    if (input == nullptr && (subscript || name.kind == TokenKind::Word)) {
      std::string written = name.text;
      if (subscript) written += tokens[at + 2].text;
      input = input_named_by(procedure, written);
    }
    const Token& value_token = tokens[i + 2];
    // "x = [2, 12, 14, 6]", "s = [1.53, 1.91, ...]": a list named by another
    // capability's symbol may be a list this one takes; the lists decide.
    if (input == nullptr && value_token.kind == TokenKind::List &&
        std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                    [&](const InputSpec& in) { return is_list_type(in.type); })) {
      continue;
    }
    if (input == nullptr) {
      if (index.symbols.contains(name.lower) &&
          (value_token.kind == TokenKind::Number || value_token.kind == TokenKind::List)) {
        // A value named by another capability's symbol is a sign of that capability.
        state.claimed[i + 2] = true;
        ++state.unread;
        ++state.unfit;
        std::string written = name.text + " = " + value_token.text;
        if (value_unit) written += " " + value_unit->unit_text;
        state.unplaced.push_back(std::move(written));
      }
      continue;
    }
    const Dimension* kind_dim = dimensioned_kind(kinds, input->kind);
    std::optional<InputValue> value;
    switch (value_token.kind) {
      case TokenKind::Number: {
        // "all C = 120", "C = 120 each": the value of every item of a list.
        // "all with Hazen-Williams C = 120", "all three have C = 120", "C =
        // 110 for all" alike: "all" a few words before, with only words between.
        bool all_before = false;
        for (std::size_t k = at; k > 0 && at - k < 4 && tokens[k - 1].kind == TokenKind::Word && !all_before; --k) {
          all_before = tokens[k - 1].lower == "all";
        }
        const bool all = all_before || (at > 0 && tokens[at - 1].lower == "each") ||
                         (i + 3 < n && tokens[i + 3].lower == "each") ||
                         (i + 4 < n && tokens[i + 3].lower == "for" && tokens[i + 4].lower == "all");
        if (input->type == "vector" && all && std::isfinite(value_token.number) && !value_unit) {
          state.each.emplace_back(input->symbol, value_token.number);
          for (std::size_t k = at; k <= i + 2; ++k) state.claimed[k] = true;
          break;
        }
        if (!is_numeric_type(input->type)) break;
        const std::optional<UnitReading>& unit = value_unit;
        // "0,4" and "2/3" have no sure value; "0.67phi" and "2 φ" are
        // expressions; "0.3 ‰" is in a unit the table lacks; "0.0005 to
        // 0.0008" is a range. The number stays for the single numbers,
        // which leave it out.
        const std::size_t after = i + 3 + (unit ? unit->count : 0);
        if (!std::isfinite(value_token.number)) break;
        if (!unit && i + 3 < n && !tokens[i + 3].after_space && tokens[i + 3].kind == TokenKind::Word) {
          const Token& glued = tokens[i + 3];
          if (index.symbols.contains(glued.lower) || index.idf.contains(glued.word.normal)) {
            state.doubts.push_back(fill_doubt(doubt::EXPRESSION, {input->symbol}));
          }
          break;
        }
        if (!unit && i + 3 < n && (tokens[i + 3].text == "\u2030" || tokens[i + 3].text == "\u2031")) break;
        if (after + 1 < n && tokens[after + 1].kind == TokenKind::Number &&
            (tokens[after].lower == "to" || tokens[after].lower == "or" || tokens[after].text == "\u2013" ||
             (tokens[after].text == "-" && tokens[after].after_space == tokens[after + 1].after_space))) {
          break;
        }
        if (kind_dim != nullptr) {
          if (unit && unit->parsed.dim == *kind_dim) {
            for (std::size_t k = i + 3; k <= i + 2 + unit->count && k < n; ++k) state.claimed[k] = true;
            value = InputValue::text(value_token.text + " " + unit->unit_text);
          } else if (!unit && value_token.number == 0.0 && !(i + 3 < n && tokens[i + 3].text == "%")) {
            value = InputValue::real(0.0);  // "c = 0": zero in every unit
            state.unitless_zeros.push_back(input->symbol);
          } else if (const auto own = bracket_unit(input->meaning, *kind_dim); own && !unit) {
            value = InputValue::text(value_token.text + " " + own->text);
          } else {
            state.doubts.push_back(fill_doubt(doubt::NEEDS_UNIT, {input->symbol}));
          }
        } else if (!unit || dimensionless(unit->parsed.dim)) {
          double x = value_token.number;
          if (i + 3 < n && tokens[i + 3].text == "%") {
            // "beta = 35 %" is no angle: a percentage goes to no input counted in a unit.
            if (meaning_unit(input->meaning)) {
              state.doubts.push_back(fill_doubt(doubt::PURE_NUMBER_WITH_UNIT, {input->symbol}));
              break;
            }
            state.claimed[i + 3] = true;
            if (!meaning_takes_percent(input->meaning)) x = x / 100.0;
          }
          value = InputValue::real(x);
        } else if (const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
                   own && in_meaning_unit(*own, value_token.number, unit->unit_text, unit->parsed)) {
          // "phi = 32°" for a friction angle counted in degrees.
          for (std::size_t k = i + 3; k <= i + 2 + unit->count && k < n; ++k) state.claimed[k] = true;
          value = InputValue::real(*in_meaning_unit(*own, value_token.number, unit->unit_text, unit->parsed));
        } else {
          state.doubts.push_back(fill_doubt(doubt::PURE_NUMBER_WITH_UNIT, {input->symbol}));
        }
        break;
      }
      case TokenKind::List: {
        if (is_numeric_type(input->type)) break;
        if (std::optional<Json> list = read_list_literal(value_token.text)) value = InputValue::json(std::move(*list));
        break;
      }
      case TokenKind::Punct:
        break;
      case TokenKind::Word: {
        if (input->type != "choice" && input->type != "text") break;
        if (i + 3 >= n || ends_word_value(tokens[i + 3])) {
          value = InputValue::text(value_token.text);
        } else {
          state.doubts.push_back(fill_doubt(doubt::EXPRESSION, {input->symbol}));
        }
        break;
      }
    }
    if (!value) continue;
    if (state.inputs.contains(input->symbol)) {
      state.doubts.push_back(fill_doubt(doubt::GIVEN_TWICE, {input->symbol}));
    }
    input_map_insert(state.inputs, input->symbol, std::move(*value));
    for (std::size_t k = at; k <= i + 2; ++k) state.claimed[k] = true;
  }
}

}  // namespace qv
