#include "context_values.hpp"

#include <algorithm>
#include <cmath>

#include "number_assignment.hpp"
#include "number_values.hpp"
#include "qv/base/number_text.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// "45 million m³": the kind of a value written with a word of scale before
// its unit, which the unit reading does not take.
std::optional<Dimension> scaled_kind(std::span<const Token> tokens, const StatedNumber& number) {
  constexpr std::string_view SCALES[] = {"thousand", "million", "billion"};
  const std::size_t at = number.token;
  if (number.unit || !number.unknown_unit.empty() || at + 2 >= tokens.size() ||
      std::find(std::begin(SCALES), std::end(SCALES), tokens[at + 1].lower) == std::end(SCALES)) {
    return std::nullopt;
  }
  const std::optional<UnitReading> unit = unit_after_number(tokens, at + 1);
  if (!unit || dimensionless(unit->parsed.dim)) return std::nullopt;
  return unit->parsed.dim;
}

// The kind of an input or a result, a pure number's by the unit its meaning counts in.
std::optional<Dimension> kind_of(const KindMap& kinds, const std::string& kind, std::string_view meaning) {
  if (const Dimension* dim = dimensioned_kind(kinds, kind)) return *dim;
  if (const std::optional<MeaningUnit> own = meaning_unit(meaning)) return own->parsed.dim;
  return std::nullopt;
}

// A kind no input nor result of the capability is of ("12 MW", "25 t",
// "640 ha" where nothing is an area): the value tells of the story.
bool context_kind(const NumberReading& s, const Dimension& dim) {
  const ProcedureSpec& procedure = s.procedure();
  const auto same = [&](const std::string& kind, std::string_view meaning) {
    const std::optional<Dimension> own = kind_of(s.kinds(), kind, meaning);
    return own && *own == dim;
  };
  return std::none_of(procedure.inputs.begin(), procedure.inputs.end(),
                      [&](const InputSpec& i) { return same(i.kind, i.meaning); }) &&
         std::none_of(procedure.outputs.begin(), procedure.outputs.end(),
                      [&](const OutputSpec& o) { return same(o.kind, o.meaning); });
}

// A kind the model's words give for context ("4,800 ha", "45 million m³"),
// set aside however it is said.
bool listed_context_kind(const NumberReading& s, const Dimension& dim) {
  return std::any_of(s.words().context_kinds.begin(), s.words().context_kinds.end(), [&](const std::string& unit) {
    const auto parsed = parse_unit(unit);
    return parsed.ok() && parsed.value().dim == dim;
  });
}

// "a 60 m footbridge", "25 t dump trucks", "640 ha of lucerne", "(12 MW,
// ...)": a value that sizes a thing of the story. Not one stated for a
// quantity ("its coefficient is 3.5 cm²/s"), which tells of another
// capability rather than of the story.
bool sizes_a_thing(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t at = number.token;
  if (!number.of_nouns.empty() || (at > 0 && tokens[at - 1].text == "(")) return true;
  if (!number.unit) return false;
  // "applied 2 years ago" dates an event, which may be what is asked.
  constexpr std::string_view WHEN[] = {"ago", "later", "earlier", "before", "after", "old", "long", "since"};
  const std::size_t next = at + 1 + number.unit->count;
  return next < tokens.size() && tokens[next].kind == TokenKind::Word && !tokens[next].unit &&
         !is_stop_word(tokens[next].word.normal) &&
         std::find(std::begin(WHEN), std::end(WHEN), tokens[next].lower) == std::end(WHEN);
}

// "the road bridge 1.2 km upstream", "a school 300 m away": how far along
// the ground a thing of the story stands (not "4 m below", which may be a
// head).
bool places_along(const NumberReading& s, const StatedNumber& number) {
  constexpr std::string_view ALONG[] = {"upstream", "downstream", "away"};
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + (number.unit ? number.unit->count : 0);
  return number.unit && next < tokens.size() &&
         std::find(std::begin(ALONG), std::end(ALONG), tokens[next].lower) != std::end(ALONG);
}

// "a wet well 14 m across": the size of a thing the story stands on, said
// by its breadth alone (not "800 m across the fields", a length laid over one).
bool sized_across(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + (number.unit ? number.unit->count : 0);
  if (!number.unit || next >= tokens.size() || tokens[next].lower != "across") return false;
  if (next + 1 >= tokens.size() || tokens[next + 1].kind == TokenKind::Punct) return true;
  const Token& after = tokens[next + 1];
  return after.kind == TokenKind::Word && is_stop_word(after.word.normal) && after.lower != "the" && after.lower != "a" &&
         after.lower != "an" && after.lower != "it" && after.lower != "its" && after.lower != "this";
}

// "60 m of wall" where the retained height is placed by its own words: a
// value sizing a thing of the story, of a kind whose every input holds a
// value its own words placed, beside each of which it is no rival.
bool beside_own_values(const NumberReading& s, std::size_t r, const Dimension& dim) {
  const ProcedureSpec& procedure = s.procedure();
  const bool all_own = std::all_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) {
    const std::optional<Dimension> own = kind_of(s.kinds(), i.kind, i.meaning);
    if (!own || !(*own == dim)) return true;
    return s.reading.inputs.contains(i.symbol) &&
           std::none_of(s.reading.wordless.begin(), s.reading.wordless.end(),
                        [&](const auto& w) { return w.first == i.symbol; });
  });
  if (!all_own) return false;
  bool any = false;
  for (const auto& [placed, c] : s.assignment.pairs) {
    if (s.inputs[c].dim == nullptr || !(*s.inputs[c].dim == dim)) continue;
    if (!beside_an_own_value(s, r, placed, c)) return false;
    any = true;
  }
  return any;
}

// "height", "long": a word that says what quantity a value is, not the
// thing it belongs to ("wall").
bool measures_a_quantity(const NumberReading& s, std::string_view word) {
  const ModelWords& words = s.words();
  return ModelWords::holds(words.measured_nouns, word) ||
         std::any_of(words.measures.begin(), words.measures.end(),
                     [&](const auto& m) { return m.first == word || m.second == word; });
}

// "Retained height 3.8 m" names the quantity the wall height is, where
// "60 m of wall" names only the thing: a word of the value's own that
// says what it measures ("height", "long", "deep"), held by input `c`.
bool names_quantity_of(const NumberReading& s, std::size_t r, std::size_t c) {
  const ModelWords& words = s.words();
  const WordSet& own = s.inputs[c].own_words;
  return std::any_of(s.numbers[r].window.begin(), s.numbers[r].window.end(), [&](const WindowWord& w) {
    if (ModelWords::holds(words.measured_nouns, w.word) && own.contains(w.word)) return true;
    return std::any_of(words.measures.begin(), words.measures.end(), [&](const auto& m) {
      return (m.first == w.word || m.second == w.word) && own.contains(m.second);
    });
  });
}

// An input of the kind still without a value: the value may be meant for it.
bool empty_input_of(const NumberReading& s, const Dimension& dim) {
  return std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& i) {
    const std::optional<Dimension> own = kind_of(s.kinds(), i.kind, i.meaning);
    return own && *own == dim && !s.reading.inputs.contains(i.symbol);
  });
}

// "Applied pressure from the wall is 210 kPa", "Bank height is 2.2 m": a
// value of a result's kind once every input of its kind and every required
// input has its value, which a check note states to compare the result with.
bool result_kind_left_over(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  // Its own statement: no other value in its sentence ("the diameter and
  // the depth are 1.2 m and 0.5 m" states the data, not a check).
  const std::span<const Token> tokens = s.tokens();
  const auto ends = [](const Token& t) { return t.text == "." || t.text == ";" || t.text == "?" || t.text == "!"; };
  std::size_t from = number.token;
  while (from > 0 && !ends(tokens[from - 1])) --from;
  for (std::size_t k = from; k < tokens.size() && !ends(tokens[k]); ++k) {
    if (k != number.token && tokens[k].kind == TokenKind::Number && !(k < s.reading.question.labels.size() && s.reading.question.labels[k])) {
      return false;
    }
  }
  const ProcedureSpec& procedure = s.procedure();
  const bool all_required = std::all_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) {
    return !i.required || i.type == "choice" || s.reading.inputs.contains(i.symbol);
  });
  const bool result_kind = std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) {
    const std::optional<Dimension> own = kind_of(s.kinds(), o.kind, o.meaning);
    return own && *own == dim;
  });
  return all_required && result_kind && !empty_input_of(s, dim);
}

// "the gauge 2 km upstream", "a school 300 m away": where a thing of the
// story stands, when no input of the capability is of the value's kind.
bool place_of_no_input(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + (number.unit ? number.unit->count : 0);
  return number.unit && next < tokens.size() && tokens[next].kind == TokenKind::Word &&
         ModelWords::holds(s.words().place_words, tokens[next].lower) && !any_input_takes(s, number);
}

// "serves 2,300 ha of reclaimed land", "180,000 m³ of fill": a quantity of
// a thing no word of the capability names, of a kind no input takes.
bool of_a_thing_of_the_story(const NumberReading& s, const StatedNumber& number) {
  if (number.of_nouns.empty() || any_input_takes(s, number)) return false;
  const ProcedureSpec& procedure = s.procedure();
  return std::none_of(number.of_nouns.begin(), number.of_nouns.end(), [&](const WindowWord& w) {
    const auto in = [&](std::string_view meaning) {
      const std::vector<std::string> words = search_words(meaning);
      return std::find(words.begin(), words.end(), w.word) != words.end();
    };
    return std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) { return in(i.meaning); }) ||
           std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) { return in(o.meaning); }) ||
           in(procedure.name);
  });
}

// "Ia = 0.05S", "width 3 kg": a value said for a symbol, or beside words
// of an input, is meant for the capability, whatever its unit says.
// With `dim`, only the words of an input of that kind count.
bool said_for_an_input(const NumberReading& s, const StatedNumber& number, const Dimension* dim = nullptr) {
  const std::span<const Token> tokens = s.tokens();
  if (number.token > 0 && (tokens[number.token - 1].text == "=" || tokens[number.token - 1].text == ":")) return true;
  return std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
    const std::optional<Dimension> own = dim != nullptr ? kind_of(s.kinds(), input.kind, input.meaning) : std::nullopt;
    return (dim == nullptr || (own && *own == *dim)) && window_score(number.window, input_words(input), s.index().idf) > 0.0f;
  });
}

// "After two days of pumping the levels had steadied": the time it took to
// reach a steady state its sentence names, where nothing of the capability
// is a time.
bool time_to_steady(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  constexpr std::string_view STEADY[] = {"steady", "steadied", "stabilised", "stabilized", "equilibrium", "stabilise",
                                         "stabilize", "stable"};
  const auto second = parse_unit("s");
  if (!second.ok() || !(second.value().dim == dim)) return false;
  const ProcedureSpec& procedure = s.procedure();
  const auto timed = [&](const std::string& kind, std::string_view meaning) {
    const std::optional<Dimension> own = kind_of(s.kinds(), kind, meaning);
    return own && *own == dim;
  };
  if (std::any_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) { return timed(i.kind, i.meaning); }) ||
      std::any_of(procedure.outputs.begin(), procedure.outputs.end(), [&](const OutputSpec& o) { return timed(o.kind, o.meaning); })) {
    return false;
  }
  const std::span<const Token> tokens = s.tokens();
  const auto ends = [](const Token& t) { return t.text == "." || t.text == ";" || t.text == "?" || t.text == "!"; };
  std::size_t from = number.token;
  while (from > 0 && !ends(tokens[from - 1])) --from;
  for (std::size_t k = from; k < tokens.size() && !ends(tokens[k]); ++k) {
    if (std::find(std::begin(STEADY), std::end(STEADY), tokens[k].lower) != std::end(STEADY)) return true;
  }
  return false;
}

// "about 28,000 panels", "serving 650 properties", "40 spaces": a whole
// number before a noun of the story counts that thing. No input takes it
// where no input's words hold the noun and no input of a whole number is
// still empty. The count as written with its noun, or nothing.
std::optional<std::string> count_of_the_story(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t at = number.token;
  const std::string& text = tokens[at].text;
  if (number.unit || !number.unknown_unit.empty() || number.value < 0.0 || number.value != std::floor(number.value) ||
      text.find_first_of("./eE") != std::string::npos ||
      (at > 0 && (tokens[at - 1].text == "=" || tokens[at - 1].text == ":"))) {
    return std::nullopt;
  }
  const auto story_word = [](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit && t.after_space && !is_stop_word(t.word.normal);
  };
  std::size_t end = at + 1;
  while (end < tokens.size() && end < at + 3 && story_word(tokens[end])) ++end;
  // Many of a thing are said in the plural ("use 7 here" counts nothing).
  const Token& noun = tokens[end - 1];
  if (end == at + 1 || number.value < 2.0 || noun.word.normal == noun.lower) return std::nullopt;
  const ProcedureSpec& procedure = s.procedure();
  for (const InputSpec& input : procedure.inputs) {
    // An empty input of a pure number could take it.
    const bool pure = is_numeric_type(input.type) && !is_list_type(input.type) &&
                      !dimensioned_kind(s.kinds(), input.kind) && !meaning_unit(input.meaning);
    if ((input.type == "integer" || pure) && !s.reading.inputs.contains(input.symbol)) return std::nullopt;
    const WordSet words = input_words(input);
    for (std::size_t k = at + 1; k < end; ++k) {
      if (words.contains(tokens[k].word.normal) ||
          std::any_of(tokens[k].also.begin(), tokens[k].also.end(), [&](const std::string& w) { return words.contains(w); })) {
        return std::nullopt;
      }
    }
  }
  std::string written = text;
  for (std::size_t k = at + 1; k < end; ++k) written += " " + tokens[k].text;
  return written;
}

std::string written_with_unit(std::span<const Token> tokens, const StatedNumber& number) {
  std::string text = tokens[number.token].text;
  if (number.unit) {
    text += " " + number.unit->unit_text;
  } else if (const std::optional<UnitReading> unit = unit_after_number(tokens, number.token + 1)) {
    text += " " + tokens[number.token + 1].text + " " + unit->unit_text;
  }
  return text;
}

// "6.0 h" placed, "6 h" said: the same quantity, in SI.
bool same_quantity(const std::string& placed, const StatedNumber& number) {
  const std::size_t blank = placed.find(' ');
  if (blank == std::string::npos || !number.unit) return false;
  const std::optional<double> value = parse_double(placed.substr(0, blank));
  if (!value) return false;
  const auto unit = parse_unit(placed.substr(blank + 1));
  if (!unit.ok() || !(unit.value().dim == number.unit->parsed.dim) || unit.value().offset != 0.0 ||
      number.unit->parsed.offset != 0.0) {
    return false;
  }
  const double a = *value * unit.value().factor;
  const double b = number.value * number.unit->parsed.factor;
  return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

}  // namespace

bool beside_an_own_value(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c) {
  const StatedNumber& number = s.numbers[free];
  if (number.unsure || number.borrowed || number.percent || !number.split.empty() || number.split_tail ||
      !number.station.empty() || !number.unit || number.unitless() || number.named == c ||
      number.greek_named == s.inputs[c].spec || number.in_run || number.area_side ||
      (measures_a_quantity(s, number.measured) && s.inputs[c].own_words.contains(number.measured)) ||
      !(ModelWords::holds(s.words().sized_things, number.measured) || places_along(s, number)) ||
      in_asking_sentence(s, number.token)) {
    return false;
  }
  return tied_by_words(s, placed, c) && (s.window_score_of(free, c) < s.window_score_of(placed, c) ||
                                          (names_quantity_of(s, placed, c) && !names_quantity_of(s, free, c)));
}

// "A storm of 6 hours ... rain in each hour 6, 14, 28, 20, 9, 3 mm": a time
// as long as a placed series (its entries times a placed step) spans it.
bool spans_a_series(const NumberReading& s, const StatedNumber& number) {
  const auto second = parse_unit("s");
  if (!number.unit || !second.ok() || !(number.unit->parsed.dim == second.value().dim)) return false;
  const double span = number.value * number.unit->parsed.factor;
  std::vector<std::size_t> counts;
  std::vector<double> steps;
  for (const auto& [symbol, value] : s.reading.inputs) {
    if (value.is_json() && value.as_json().is_array()) {
      counts.push_back(value.as_json().size());
    } else if (value.is_text()) {
      const std::string& text = value.as_text();
      const std::size_t blank = text.find(' ');
      if (blank == std::string::npos) continue;
      const std::optional<double> v = parse_double(text.substr(0, blank));
      const auto unit = parse_unit(text.substr(blank + 1));
      if (v && unit.ok() && unit.value().dim == second.value().dim) steps.push_back(*v * unit.value().factor);
    }
  }
  for (const std::size_t count : counts) {
    for (const double step : steps) {
      if (std::abs(static_cast<double>(count) * step - span) <= 1e-9 * span) return true;
    }
  }
  return false;
}

bool in_asking_sentence(const NumberReading& s, std::size_t token) {
  const std::span<const Token> tokens = s.tokens();
  const auto ends = [](const Token& t) { return t.text == "." || t.text == ";" || t.text == "?" || t.text == "!"; };
  std::size_t from = token;
  while (from > 0 && !ends(tokens[from - 1])) --from;
  std::size_t to = token;
  while (to < tokens.size() && !ends(tokens[to])) ++to;
  const Question& question = s.reading.question;
  return (to < tokens.size() && tokens[to].text == "?") ||
         (question.asks && question.clause_start < to && from < question.clause_end);
}

bool of_result_kind(const NumberReading& s, const Dimension& dim, bool primary) {
  return std::any_of(s.procedure().outputs.begin(), s.procedure().outputs.end(), [&](const OutputSpec& o) {
    if (primary && o.symbol != s.procedure().primary) return false;
    const std::optional<Dimension> own = kind_of(s.kinds(), o.kind, o.meaning);
    return own && *own == dim;
  });
}

void set_aside_context_values(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const StatedNumber& number = s.numbers[r];
    if (number.unsure || number.borrowed || number.percent || !number.split.empty() || number.split_tail ||
        !number.station.empty() || in_asking_sentence(s, number.token)) {
      return false;
    }
    std::optional<Dimension> kind = scaled_kind(tokens, number);
    if (!kind && number.unit && number.unknown_unit.empty() && !dimensionless(number.unit->parsed.dim)) {
      kind = number.unit->parsed.dim;
    }
    if (!kind) {
      const std::optional<std::string> count = count_of_the_story(s, number);
      if (count) s.reading.aside.push_back(*count);
      return count.has_value();
    }
    // Its unit says it is of a kind of context nothing of the capability
    // is of; or its words name a quantity no input of its kind is, while
    // every input of its kind has its value; or it is of a result's kind
    // and said for no input of that kind.
    const bool words_free = !said_for_an_input(s, number);
    // A kind of context no input is of stays aside beside an input's words
    // too ("after two days of pumping" where no input is a time).
    // A thing sized by its breadth stays aside beside an input's words too
    // ("a wet well 14 m across" by the wells), once its kind is all placed.
    const bool describes =
        ((words_free && only_describes(s, number)) || sized_across(s, number)) && !empty_input_of(s, *kind);
    const bool context = (context_kind(s, *kind) && (listed_context_kind(s, *kind) || sizes_a_thing(s, number)) &&
                          !said_for_an_input(s, number, &*kind)) ||
                         place_of_no_input(s, number) || of_a_thing_of_the_story(s, number) ||
                         (number.per_time && !said_for_an_input(s, number, &*kind) && !empty_input_of(s, *kind)) ||
                         (!said_for_an_input(s, number, &*kind) && time_to_steady(s, number, *kind));
    // "Δt = 6 h ... inflow every 6 h": a value said again as written, once
    // an input holds it and none of its kind is empty.
    const std::string text = written_with_unit(tokens, number);
    const bool again = number.unit && !empty_input_of(s, *kind) &&
                       std::any_of(s.reading.inputs.begin(), s.reading.inputs.end(), [&](const auto& input) {
                         return input.second.is_text() && same_quantity(input.second.as_text(), number);
                       });
    if (again || (!empty_input_of(s, *kind) && spans_a_series(s, number))) {
      s.reading.aside.push_back(text);
      return true;
    }
    const bool figure = !said_for_an_input(s, number, &*kind) && result_kind_left_over(s, number, *kind);
    // Of a kind inputs take, beside the values their own words placed.
    const bool beside = !context && !figure && beside_own_values(s, r, *kind);
    const bool aside = context || describes || figure || beside;
    if (aside) s.reading.aside.push_back(written_with_unit(tokens, number));
    // Of a result's kind, it may be a figure stated for that result.
    if (!context && !beside && (figure || (describes && of_result_kind(s, *kind, true)))) {
      s.reading.result_figures.emplace_back(written_with_unit(tokens, number), *kind);
    }
    return aside;
  });
}

}  // namespace qv
