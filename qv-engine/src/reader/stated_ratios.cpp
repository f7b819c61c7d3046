#include "qv/reader/stated_ratios.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/value_windows.hpp"

namespace qv {

namespace {

// "1 in 2500" and "1:2500" are rises over runs ("12 in 1998" is none); "2:1"
// and "2H:1V" side slopes, a part carrying H or V, or the word ("1.5 horizontal").
struct Ratio {
  std::size_t first = 0;  // token of the first number
  std::size_t last = 0;   // last token of the ratio
  double a = 0.0;
  double b = 0.0;
  char a_side = 0;  // 'h', 'v' or 0 when unmarked
  char b_side = 0;
  bool written_in = false;  // "a in b"
  bool worded_sides = false;  // "2 across for every 1 up", "2 horizontal to 1 vertical"
  bool unsure = false;      // a part of no sure value ("1 in 4 000"): placed nowhere
  std::string text;
};

// "1.5 H : 1 V": a letter apart from its number names a side only where the
// whole ratio is written so.
char side_letter(std::span<const Token> tokens, std::size_t at, bool spaced = false) {
  if (at >= tokens.size()) return 0;
  const Token& t = tokens[at];
  if (t.kind != TokenKind::Word) return 0;
  // "1.5 horizontal to 1 vertical" names its sides in words.
  if (t.lower == "horizontal") return 'h';
  if (t.lower == "vertical") return 'v';
  // "2 across for every 1 up", as a bank is described in plain words.
  if (t.lower == "across" || t.lower == "out") return 'h';
  if (t.lower == "up") return 'v';
  if ((t.after_space && !spaced) || (t.lower != "h" && t.lower != "v")) return 0;
  return t.lower[0];
}

// "1 in 100 year flood" is a return period, not a slope.
bool years_after(std::span<const Token> tokens, std::size_t at) {
  if (at < tokens.size() && tokens[at].text == "-") ++at;
  if (at >= tokens.size()) return false;
  const std::string& w = tokens[at].lower;
  return w == "year" || w == "years" || w == "yr" || w == "yrs";
}

// "S0 = 1/2000": one over a run, written as a fraction.
std::optional<Ratio> fraction_at(std::span<const Token> tokens, std::size_t i) {
  const std::string& text = tokens[i].text;
  const auto halves = slashed_digits(text);
  if (std::isfinite(tokens[i].number) || !halves || halves->first != "1") return std::nullopt;
  Ratio r;
  r.first = r.last = i;
  r.a = 1.0;
  r.b = parse_double(halves->second).value_or(0.0);
  r.written_in = true;
  r.text = text;
  if (!(r.b >= 10.0)) return std::nullopt;
  // "1/10 000": a run whose groups a plain space parts is no sure number.
  if (i + 1 < tokens.size() && tokens[i + 1].after_space && !tokens[i + 1].after_line &&
      tokens[i + 1].kind == TokenKind::Number && tokens[i + 1].text.size() == 3 &&
      tokens[i + 1].text.find_first_not_of("0123456789") == std::string::npos) {
    r.unsure = true;
    r.last = i + 1;
    r.text += " " + tokens[i + 1].text;
  }
  return r;
}

// "(V:H)" or "[H:V]" from token k on: the sides it names, in its order.
std::optional<std::pair<char, char>> bracket_sides_after(std::span<const Token> tokens, std::size_t k) {
  const std::size_t n = tokens.size();
  if (k < n && tokens[k].kind == TokenKind::List) return bracket_sides(tokens[k].text);
  if (k + 4 < n && tokens[k].text == "(" && tokens[k + 2].text == ":" && tokens[k + 4].text == ")") {
    return bracket_sides(tokens[k + 1].lower + ":" + tokens[k + 3].lower);
  }
  return std::nullopt;
}

// The sides a heading names right before token i, "(H:V):" or "[V:H]:", in
// its order; none when it names none.
std::optional<std::pair<char, char>> heading_sides(std::span<const Token> tokens, std::size_t i) {
  if (i < 2 || tokens[i - 1].text != ":") return std::nullopt;
  if (tokens[i - 2].kind == TokenKind::List) return bracket_sides_after(tokens, i - 2);
  return i >= 6 ? bracket_sides_after(tokens, i - 6) : std::nullopt;
}

// "Side slope (H:V): 1.5": a heading that names the sides makes the one
// number after it a ratio to 1, the sides in the heading's order.
std::optional<Ratio> headed_ratio_at(std::span<const Token> tokens, std::size_t i) {
  if (!std::isfinite(tokens[i].number) || unit_after_number(tokens, i)) return std::nullopt;
  const std::optional<std::pair<char, char>> sides = heading_sides(tokens, i);
  if (!sides) return std::nullopt;
  // "(H:V): 1.5:1" writes the whole ratio: read as one.
  if (i + 1 < tokens.size() && (tokens[i + 1].text == ":" || tokens[i + 1].lower == "to")) return std::nullopt;
  Ratio r;
  r.first = r.last = i;
  r.a = tokens[i].number;
  r.b = 1.0;
  r.a_side = sides->first;
  r.b_side = sides->second;
  r.text = tokens[i].text;
  return r;
}

// "a 1 in 50 chance", "2 in 100 odds": a probability, no slope.
bool chance_after(std::span<const Token> tokens, std::size_t at) {
  if (at >= tokens.size()) return false;
  const Token& t = tokens[at];
  return t.lower == "odds" || t.word.normal == "risk" || std::find(t.also.begin(), t.also.end(), "risk") != t.also.end();
}

std::optional<Ratio> ratio_at(std::span<const Token> tokens, const std::vector<bool>& claimed, std::size_t i) {
  const std::size_t n = tokens.size();
  if (tokens[i].kind != TokenKind::Number || claimed[i] || (i > 0 && tokens[i - 1].text == "^")) return std::nullopt;
  if (std::optional<Ratio> fraction = fraction_at(tokens, i)) return fraction;
  if (std::optional<Ratio> headed = headed_ratio_at(tokens, i)) return headed;
  Ratio r;
  r.first = i;
  r.a = tokens[i].number;
  std::size_t k = i + 1;
  r.a_side = side_letter(tokens, k, k + 1 < n && tokens[k + 1].text == ":");
  r.worded_sides = r.a_side != 0 && tokens[k].lower.size() > 1;
  if (r.a_side != 0) ++k;
  // "2:1" and "2 : 1" join a ratio; "MH 23: 375 mm" heads what follows.
  const bool colon = k + 1 < n && tokens[k].text == ":" && tokens[k].after_space == tokens[k + 1].after_space;
  // "2.5 to 1": a side slope run per rise; "from 2 to 1 m", "2 to 3" are no ratio.
  const bool to_one = r.a_side == 0 && k + 1 < n && tokens[k].lower == "to" && tokens[k + 1].text == "1" &&
                      !(i > 0 && (tokens[i - 1].lower == "from" || tokens[i - 1].lower == "between"));
  // "2 across for every 1 up", "2 horizontal per 1 vertical".
  if (r.a_side != 0 && k + 2 < n && tokens[k].lower == "for" &&
      (tokens[k + 1].lower == "every" || tokens[k + 1].lower == "each")) {
    ++k;
  }
  const bool joined = colon || to_one ||
                      (r.a_side != 0 && k < n && (tokens[k].lower == "to" || tokens[k].lower == "every" ||
                                                  tokens[k].lower == "each" || tokens[k].lower == "per"));
  if (k + 1 < n && joined && tokens[k + 1].kind == TokenKind::Number && !claimed[k + 1]) {
    r.b = tokens[k + 1].number;
    r.last = k + 1;
    r.b_side = side_letter(tokens, k + 2, r.a_side != 0);
    if (r.b_side != 0) ++r.last;
    if ((r.a_side == 0) != (r.b_side == 0) || (r.a_side != 0 && r.a_side == r.b_side)) return std::nullopt;
    if (r.b_side == 0 && unit_after_number(tokens, k + 1)) return std::nullopt;
    // "for 1998-2007: 312, 488, ...": a colon that opens a list joins no ratio.
    if (r.last + 2 < n && tokens[r.last + 1].text == "," && tokens[r.last + 2].kind == TokenKind::Number) {
      return std::nullopt;
    }
  } else if (r.a_side == 0 && r.a > 0.0 && k + 1 < n && tokens[k].lower == "in" &&
             tokens[k + 1].kind == TokenKind::Number && (r.a == 1.0 || r.a < tokens[k + 1].number) &&
             !claimed[k + 1] && !unit_after_number(tokens, k + 1) && !years_after(tokens, k + 2) &&
             !chance_after(tokens, k + 2)) {
    // "1 in 250", and "falls 2 in 100": a rise over a run.
    r.b = tokens[k + 1].number;
    r.last = k + 1;
    r.written_in = true;
  } else {
    return std::nullopt;
  }
  // "Side slope [V:H]: 1:2", "side slope 1:1.5 (V:H)": a heading before or
  // a bracket right after names the sides of the whole ratio.
  if (colon && r.a_side == 0 && r.b_side == 0) {
    std::optional<std::pair<char, char>> sides = heading_sides(tokens, i);
    if (!sides) sides = bracket_sides_after(tokens, r.last + 1);
    if (sides) {
      r.a_side = sides->first;
      r.b_side = sides->second;
    }
  }
  r.unsure = std::isnan(r.a) || std::isnan(r.b);
  if (!r.unsure && (!std::isfinite(r.a) || !std::isfinite(r.b) || r.a <= 0.0 || r.b <= 0.0)) return std::nullopt;
  for (std::size_t t = r.first; t <= r.last; ++t) {
    if (t > r.first && (tokens[t].after_space || r.written_in)) r.text += ' ';
    r.text += tokens[t].text;
  }
  return r;
}

bool says_any(const std::string& lower, const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return lower.find(t) != std::string::npos; });
}

// A pure-number input whose meaning names a slope, not an angle.
bool takes_ratio(const InputSpec& input, const KindMap& kinds, const RatioWords& words) {
  if (!is_numeric_type(input.type) || input.type == "integer" || dimensioned_kind(kinds, input.kind)) return false;
  const std::string lower = lower_text(input.meaning);
  return !says_any(lower, words.not_inputs) && says_any(lower, words.inputs);
}

// The value the ratio gives the input, or none when its meaning for that
// input is not certain.
std::optional<double> ratio_value(const Ratio& r, const InputSpec& input, const RatioWords& words) {
  if (side_slope(input, words)) {
    if (r.written_in) return std::nullopt;
    // "2:1" and "1.5:1" put the horizontal first, as side slopes are
    // written; "1:2" is as often 1 vertical to 2 horizontal: unsure.
    if (r.a_side == 0) return r.a >= r.b ? std::optional<double>(r.a / r.b) : std::nullopt;
    return r.a_side == 'h' ? r.a / r.b : r.b / r.a;
  }
  // "1.5H:1V" puts the run first, as only side slopes are written; a bed
  // slope is "1V:50H".
  if (r.a_side != 0) return r.a_side == 'v' ? std::optional<double>(r.a / r.b) : std::nullopt;
  if (r.a > r.b) return std::nullopt;
  return r.a / r.b;
}

// The input named by "symbol =" or "symbol:" right before the ratio.
const InputSpec* assigned_input(std::span<const Token> tokens, std::size_t first, const ProcedureSpec& procedure,
                                const ModelWords& words) {
  if (first < 2 || (tokens[first - 1].text != "=" && tokens[first - 1].text != ":")) return nullptr;
  const Token& name = tokens[first - 2];
  if (name.kind != TokenKind::Word) return nullptr;
  for (const InputSpec& input : procedure.inputs) {
    if (input.symbol == name.text) return &input;
  }
  for (const InputSpec& input : procedure.inputs) {
    if (lower_text(input.symbol) == name.lower) return &input;
  }
  // "S0 = 1:1000" for a bed slope S: the symbols the values pass reads.
  return input_named_by(procedure, name.text, words);
}

struct LengthOverLength {
  double value = 0.0;
  std::size_t last = 0;
};

// "drops 1 m for every 500 m", "0.5 m in 200 m": a fall over the length it
// falls in, each with its own length unit, the fall the shorter.
std::optional<LengthOverLength> length_over_length(std::span<const Token> tokens, const std::vector<bool>& claimed,
                                                   std::size_t i) {
  static const Dimension length = parse_unit("m").value().dim;
  const auto length_at = [&](std::size_t k) -> std::optional<UnitReading> {
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Number || claimed[k]) return std::nullopt;
    std::optional<UnitReading> u = unit_after_number(tokens, k);
    if (!u || !(u->parsed.dim == length) || u->parsed.offset != 0.0) return std::nullopt;
    return u;
  };
  const std::optional<UnitReading> fall = length_at(i);
  if (!fall) return std::nullopt;
  std::size_t k = i + 1 + fall->count;
  const auto word = [&](std::string_view w) { return k < tokens.size() && tokens[k].lower == w; };
  if (word("for")) {
    ++k;
    if (!word("every") && !word("each")) return std::nullopt;
    ++k;
  } else if (word("in")) {
    ++k;
    if (word("every") || word("each")) ++k;
  } else if (word("per") || word("every")) {
    ++k;
  } else {
    return std::nullopt;
  }
  const std::optional<UnitReading> run = length_at(k);
  if (!run) return std::nullopt;
  const double a = tokens[i].number * fall->parsed.factor;
  const double b = tokens[k].number * run->parsed.factor;
  if (!(a > 0.0) || !(b > a) || !std::isfinite(b)) return std::nullopt;
  return LengthOverLength{a / b, k + run->count};
}

// "dropping 1 m per kilometre": a length over a length is the slope the one
// free input in m/m takes; with two of either, the numbers pass decides.
void place_length_ratios(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const InputSpec* slope = nullptr;
  for (const InputSpec* input : free_numeric_inputs(state.procedure, state.inputs)) {
    if (input->type == "integer" || lower_text(input->meaning).find("m/m") == std::string::npos) continue;
    if (slope != nullptr) return;
    slope = input;
  }
  if (slope == nullptr) return;
  std::optional<std::size_t> at;
  std::optional<UnitReading> unit;
  std::optional<LengthOverLength> spelled;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number || state.claimed[i] || !std::isfinite(tokens[i].number)) continue;
    if (std::optional<LengthOverLength> over = length_over_length(tokens, state.claimed, i)) {
      if (at) return;
      at = i;
      spelled = over;
      continue;
    }
    std::optional<UnitReading> u = stated_unit(tokens, i);
    if (!u || !dimensionless(u->parsed.dim) || u->parsed.offset != 0.0 || u->parsed.factor == 1.0 ||
        (u->unit_text.find('/') == std::string::npos && u->unit_text.find(" per ") == std::string::npos)) {
      continue;
    }
    if (at) return;
    at = i;
    unit = std::move(u);
  }
  if (!at || !(tokens[*at].number > 0.0)) return;
  const double value = spelled ? spelled->value : tokens[*at].number * unit->parsed.factor;
  const std::size_t last = spelled ? spelled->last : *at + unit->count;
  input_map_insert(state.inputs, slope->symbol, InputValue::real(value));
  for (std::size_t t = *at; t <= last && t < tokens.size(); ++t) state.claimed[t] = true;
}

}  // namespace

std::optional<std::pair<char, char>> bracket_sides(std::string_view text) {
  std::string letters;
  for (char c : text) {
    if (c != '[' && c != ']' && c != '(' && c != ')' && c != ' ') {
      letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (letters == "h:v") return std::make_pair('h', 'v');
  if (letters == "v:h") return std::make_pair('v', 'h');
  return std::nullopt;
}

bool side_slope(const InputSpec& input, const RatioWords& words) {
  return !words.run_first_meaning.empty() &&
         lower_text(input.meaning).find(words.run_first_meaning) != std::string::npos;
}

void place_stated_ratios(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const CapabilityIndex& index = state.index;
  const KindMap& kinds = state.kinds;
  const std::size_t n = tokens.size();
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  std::vector<Ratio> ratios;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::optional<Ratio> r = ratio_at(tokens, state.claimed, i)) {
      for (std::size_t t = r->first; t <= r->last; ++t) state.claimed[t] = true;
      i = r->last;
      ratios.push_back(std::move(*r));
    }
  }
  place_length_ratios(state);
  if (ratios.empty()) return;

  std::vector<const InputSpec*> inputs;
  for (const InputSpec* input : free_numeric_inputs(procedure, state.inputs)) {
    if (takes_ratio(*input, kinds, state.words().ratios)) inputs.push_back(input);
  }
  const auto unsure = std::stable_partition(ratios.begin(), ratios.end(), [](const Ratio& r) { return !r.unsure; });
  for (auto r = unsure; r != ratios.end(); ++r) {
    ++state.unread;
    state.unplaced.push_back(r->text);
  }
  ratios.erase(unsure, ratios.end());
  ScoreMatrix matrix(ratios.size(), std::vector<float>(inputs.size(), 0.0f));
  std::vector<Window> windows;
  std::vector<bool> run_first_of;
  for (const Ratio& ratio : ratios) {
    const std::size_t first = ratio.first;
    const std::size_t extra = ratio.last - first;
    // "Side slopes: 2H:1V" on a line of its own, or "side slopes: 2:1," in
    // running text: the words before the colon name it.
    Window window = window_words(tokens, n, first, extra, state.words());
    Window label = label_words(tokens, first, extra, state.words());
    if (label.empty() && first > 1 && tokens[first - 1].text == ":") {
      label = window_words(tokens, n, first - 1, extra + 1, state.words());
    }
    window.insert(window.end(), label.begin(), label.end());
    // "side slopes 1:2" speak of the sides: no bed slope takes it.
    // "banks sloping 1 in 2" alike: a bank is a side.
    const std::vector<std::string>& side = state.words().ratios.run_first_words;
    const bool sides = std::any_of(window.begin(), window.end(), [&](const WindowWord& w) {
      return std::find(side.begin(), side.end(), w.word) != side.end();
    });
    // "2 across for every 1 up" says the run is first: only a side slope takes
    // it, the one there is without more words ("side" may speak of another).
    run_first_of.push_back(sides || ratio.a_side == 'h');
    windows.push_back(std::move(window));
  }
  for (std::size_t r = 0; r < ratios.size(); ++r) {
    const InputSpec* named = assigned_input(tokens, ratios[r].first, procedure, state.words());
    const Window& window = windows[r];
    const bool run_first = run_first_of[r];
    const std::size_t side_inputs = static_cast<std::size_t>(std::count_if(
        inputs.begin(), inputs.end(), [&](const InputSpec* in) { return side_slope(*in, state.words().ratios); }));
    std::vector<bool> may_take(inputs.size(), true);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      const bool side_input = side_slope(*inputs[c], state.words().ratios);
      // "grade 1 in 500" is a rise over a run, never a side slope: a bare
      // "grade" beside a side slope still names the other slope.
      may_take[c] = named != nullptr || !((run_first && !side_input) || (ratios[r].written_in && side_input));
    }
    // "side slopes 2 horizontal to 1 vertical, fall of 1 in 800": beside the
    // sides, the one other slope a ratio can be takes it without more words.
    bool other_sides = false;
    for (std::size_t o = 0; o < ratios.size(); ++o) other_sides = other_sides || (o != r && run_first_of[o]);
    const bool only_one = other_sides && !run_first && std::count(may_take.begin(), may_take.end(), true) == 1;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (!may_take[c]) continue;
      if (named != nullptr) {
        matrix[r][c] = named == inputs[c] ? 1.0f : 0.0f;
      } else if (inputs.size() == 1 || only_one) {
        matrix[r][c] = 1.0f;
      } else {
        matrix[r][c] = window_score(window, input_words(*inputs[c]), index.idf);
        if (ratios[r].worded_sides && ratios[r].a_side == 'h' && side_inputs == 1) matrix[r][c] += 1.5f;
      }
    }
  }
  const Assignment assignment = assign_values(matrix, 1.5f);
  std::vector<bool> placed(ratios.size(), false);
  for (const auto& [r, c] : assignment.pairs) {
    const std::optional<double> value = ratio_value(ratios[r], *inputs[c], state.words().ratios);
    if (!value) continue;
    input_map_insert(state.inputs, inputs[c]->symbol, InputValue::real(*value));
    placed[r] = true;
  }
  for (const auto& [r, c] : assignment.pairs) {
    if (!placed[r] && side_slope(*inputs[c], state.words().ratios) && ratios[r].a_side == 0) {
      state.doubts.push_back({.kind = DoubtKind::SidesUnsaid, .words = ratios[r].text});
    }
  }
  for (std::size_t r = 0; r < ratios.size(); ++r) {
    if (placed[r]) continue;
    ++state.unread;
    state.unplaced.push_back(ratios[r].text);
  }
}

}  // namespace qv
