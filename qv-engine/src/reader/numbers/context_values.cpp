#include "context_values.hpp"

#include <algorithm>
#include <cmath>

#include "number_assignment.hpp"
#include "number_values.hpp"
#include "number_words.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

namespace {

// "45 million m³": a word of scale between a number and its unit.
constexpr std::string_view SCALES[] = {"thousand", "million", "billion"};

// The kind of a value written with a word of scale before its unit, which
// the unit reading does not take.
std::optional<Dimension> scaled_kind(std::span<const Token> tokens, const StatedNumber& number) {
  const std::size_t at = number.token;
  if (number.unit || !number.unknown_unit.empty() || at + 2 >= tokens.size() || !is_one_of(tokens[at + 1].lower, SCALES)) {
    return std::nullopt;
  }
  const std::optional<UnitReading> unit = unit_after_number(tokens, at + 1);
  if (!unit || dimensionless(unit->parsed.dim)) return std::nullopt;
  return unit->parsed.dim;
}

// A kind no input nor result of the capability is of ("12 MW", "25 t",
// "640 ha" where nothing is an area): the value tells of the story.
bool context_kind(const NumberReading& s, const Dimension& dim) {
  return std::none_of(s.procedure().inputs.begin(), s.procedure().inputs.end(),
                      [&](const InputSpec& i) { return of_kind(s, i.kind, i.meaning, dim); }) &&
         !of_result_kind(s, dim);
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
         !is_stop_word(tokens[next].word.normal) && !is_one_of(tokens[next].lower, WHEN);
}

// "the road bridge 1.2 km upstream", "a school 300 m away": how far along
// the ground a thing of the story stands (not "4 m below", which may be a
// head).
bool places_along(const NumberReading& s, const StatedNumber& number) {
  constexpr std::string_view ALONG[] = {"upstream", "downstream", "away"};
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + (number.unit ? number.unit->count : 0);
  return number.unit && next < tokens.size() && is_one_of(tokens[next].lower, ALONG);
}

// "60 m of wall" where the retained height is placed by its own words: a
// value sizing a thing of the story, of a kind whose every input holds a
// value its own words placed, beside each of which it is no rival.
bool beside_own_values(const NumberReading& s, std::size_t r, const Dimension& dim) {
  const ProcedureSpec& procedure = s.procedure();
  const bool all_own = std::all_of(procedure.inputs.begin(), procedure.inputs.end(), [&](const InputSpec& i) {
    if (!of_kind(s, i.kind, i.meaning, dim)) return true;
    return s.reading.inputs.contains(i.symbol) &&
           std::none_of(s.reading.wordless.begin(), s.reading.wordless.end(),
                        [&](const auto& w) { return w.first == i.symbol; });
  });
  if (!all_own) return false;
  bool any = false;
  bool named = false;
  for (const auto& [placed, c] : s.assignment.pairs) {
    if (s.inputs[c].dim == nullptr || !(*s.inputs[c].dim == dim)) continue;
    // A value its measuring word keeps from an input is no rival there.
    if (measured_beside_named(s, r, placed, c) || (!s.numbers[r].fits[c] && !s.numbers[r].measured.empty())) {
      named = named || s.numbers[r].fits[c];
      continue;
    }
    if (!beside_an_own_value(s, r, placed, c)) return false;
    any = true;
  }
  return any || named;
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
    return of_kind(s, i.kind, i.meaning, dim) && !s.reading.inputs.contains(i.symbol);
  });
}

// "Applied pressure from the wall is 210 kPa", "Bank height is 2.2 m": a
// value of a result's kind once every input of its kind and every required
// input has its value, which a check note states to compare the result with.
bool result_kind_left_over(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  // Its own statement: no other value in its sentence ("the diameter and
  // the depth are 1.2 m and 0.5 m" states the data, not a check).
  const std::span<const Token> tokens = s.tokens();
  const auto [from, to] = sentence_of(tokens, number.token);
  for (std::size_t k = from; k < to; ++k) {
    if (k != number.token && tokens[k].kind == TokenKind::Number && !(k < s.reading.question.labels.size() && s.reading.question.labels[k])) {
      return false;
    }
  }
  return all_required_placed(s) && of_result_kind(s, dim) && !empty_input_of(s, dim);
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
  // "Design bearing pressure under F4 = 450 kPa": after a thing's code (a
  // footing's, a pipe's) that names no input, the words tell what it is.
  const auto names_a_thing = [&](const Token& t) {
    return thing_code(t) && input_named_by(s.procedure(), t.text, s.words()) == nullptr;
  };
  const bool labelled = number.token > 0 && (tokens[number.token - 1].text == "=" || tokens[number.token - 1].text == ":");
  if (labelled && !(number.token >= 2 && names_a_thing(tokens[number.token - 2]))) return true;
  return std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
    return (dim == nullptr || of_kind(s, input.kind, input.meaning, *dim)) &&
           window_score(number.window, s.reading.input_words_of(input), s.index().idf) > 0.0f;
  });
}

// "After two days of pumping the levels had steadied": the time it took to
// reach a steady state its sentence names, where nothing of the capability
// is a time.
bool time_to_steady(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  const auto second = parse_unit("s");
  if (!second.ok() || !(second.value().dim == dim) || !context_kind(s, dim)) return false;
  const std::span<const Token> tokens = s.tokens();
  const auto [from, to] = sentence_of(tokens, number.token);
  return std::any_of(tokens.begin() + from, tokens.begin() + to,
                     [&](const Token& t) { return ModelWords::holds(s.words().steady_words, t.lower); });
}

// What a bare number of the story is: a date, a sum of money, or a count of
// the noun written after it.
struct StoryFigure {
  bool dated_or_priced = false;
  std::string counted;
  std::size_t end = 0;  // the token after the counted noun
  bool any() const { return dated_or_priced || !counted.empty(); }
};

// "the old 1931 arch", "opening late 2026", "a $14.6 million contract",
// "180 trailer bays", "14 two-storey houses": a bare number that dates,
// prices or counts a thing of the story.
StoryFigure story_figure(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t at = number.token;
  const Token& t = tokens[at];
  StoryFigure figure;
  if (number.unit || !number.unknown_unit.empty() || number.percent || number.unsure || number.borrowed) return figure;
  if (at > 0 && !t.after_space &&
      (tokens[at - 1].text == "$" || tokens[at - 1].text == "\u00A3" || tokens[at - 1].text == "\u20AC")) {
    figure.dated_or_priced = true;
    return figure;
  }
  if (number.value < 2.0 || number.value != std::floor(number.value) || t.text.find_first_of(".eE+-") != std::string::npos ||
      (at > 0 && (tokens[at - 1].text == "=" || tokens[at - 1].text == ":"))) {
    return figure;
  }
  const std::size_t next = at + 1;
  // "the 2000-year flood", "2050 years": a span of years, not a date.
  const bool years_after = next < tokens.size() && (tokens[next].text == "-" || tokens[next].lower == "year" ||
                                                    tokens[next].lower == "years" || tokens[next].lower == "yr");
  if (t.text.size() == 4 && number.value >= 1800.0 && number.value <= 2100.0 && !years_after) {
    figure.dated_or_priced = true;
    return figure;
  }
  // Many of a thing are said in the plural ("use 7 here" counts nothing),
  // after up to three words that describe it ("two-storey terraced").
  std::size_t words = 0;
  for (std::size_t k = next; k < tokens.size() && words < 4; ++k) {
    const Token& w = tokens[k];
    const bool glued = k > next && !w.after_space;
    if (glued && w.text == "-") continue;
    if (w.kind != TokenKind::Word || w.unit || (!glued && !w.after_space) || is_stop_word(w.word.normal)) break;
    ++words;
    const bool plural =
        w.word.normal != w.lower && !w.lower.empty() && (w.lower.back() == 's' || ModelWords::holds(s.words().counted_nouns, w.lower));
    if (plural) {
      figure.counted = w.word.normal;
      figure.end = k + 1;
      break;
    }
  }
  return figure;
}

// "about 28,000 panels", "serving 650 properties", "40 spaces": a whole
// number before a noun of the story counts that thing. No input takes it
// where no input's words hold the noun and no input of a whole number is
// still empty. The count as written with its noun, or nothing.
std::optional<std::string> count_of_the_story(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t at = number.token;
  const StoryFigure figure = story_figure(s, number);
  if (figure.counted.empty()) return std::nullopt;
  const ProcedureSpec& procedure = s.procedure();
  for (const InputSpec& input : procedure.inputs) {
    // An empty input of a pure number could take it.
    const bool pure = is_numeric_type(input.type) && !is_list_type(input.type) &&
                      !dimensioned_kind(s.kinds(), input.kind) && !meaning_unit(input.meaning);
    if ((input.type == "integer" || pure) && !s.reading.inputs.contains(input.symbol)) return std::nullopt;
    const WordSet& words = s.reading.input_words_of(input);
    for (std::size_t k = at + 1; k < figure.end; ++k) {
      if (said_in(tokens[k], words)) return std::nullopt;
    }
  }
  return written_span(tokens, at, figure.end);
}

// "$14.6 million", "1931": a date or a sum as written.
std::string written_figure(std::span<const Token> tokens, const StatedNumber& number) {
  const std::size_t at = number.token;
  std::string text = tokens[at].text;
  if (at > 0 && !tokens[at].after_space && tokens[at - 1].kind != TokenKind::Word) text = tokens[at - 1].text + text;
  constexpr std::string_view SHORT_SCALES[] = {"k", "m", "bn"};
  if (at + 1 < tokens.size() && (is_one_of(tokens[at + 1].lower, SCALES) || is_one_of(tokens[at + 1].lower, SHORT_SCALES))) {
    text += (tokens[at + 1].after_space ? " " : "") + tokens[at + 1].text;
  }
  return text;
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

// A word of an input or a result of the capability, or of its name.
bool capability_word(const NumberReading& s, const std::string& word) {
  return std::any_of(s.capability_words.begin(), s.capability_words.end(),
                     [&](const WordSet* words) { return words->contains(word); }) ||
         s.reading.own_words->name_search.contains(word);
}

// A token whose word, or a word it may also be, is the capability's.
bool capability_token(const NumberReading& s, const Token& t) {
  return capability_word(s, t.word.normal) ||
         std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return capability_word(s, w); });
}

// "freeboard", "load", "deck": a noun of the story, neither a unit nor a
// word that says what a value measures, which no word of the capability names.
bool noun_of_the_story(const NumberReading& s, const Token& noun) {
  return noun.kind == TokenKind::Word && !noun.unit && !is_stop_word(noun.word.normal) &&
         !measuring_word(s.words(), noun) && !capability_token(s, noun);
}

// A word around the value is the capability's.
bool capability_word_around(const NumberReading& s, const StatedNumber& number) {
  return std::any_of(number.window.begin(), number.window.end(),
                     [&](const WindowWord& w) { return capability_word(s, w.word); });
}

// "we need 0.3 m freeboard.", "to keep 0.4 m freeboard": a value whose
// phrase ends with a noun right after it that no word of the capability
// names measures that other quantity, not one the capability takes or gives.
bool measures_another_quantity(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + number.extra();
  if (!number.unit || next >= tokens.size() || tokens[next].after_line) return false;
  const bool closes = next + 1 >= tokens.size() || tokens[next + 1].kind == TokenKind::Punct;
  const Token& noun = tokens[next];
  // "2 years ago", "1.2 m and 0.5 m respectively": a word that tells when or
  // how, not what.
  constexpr std::string_view TELLS_HOW[] = {"ago", "apart", "away", "later", "earlier", "each", "total", "overall"};
  const bool how = noun.lower.ends_with("ly") || is_one_of(noun.lower, TELLS_HOW);
  return closes && !how && noun.text.find_first_of("0123456789") == std::string::npos && noun_of_the_story(s, noun);
}

// "roughly 11 m³ a load", "6 t per trip": an amount for each of a thing
// of the story, which no word of the capability names.
bool per_thing_of_the_story(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + 1 + number.extra();
  if (!number.unit || next + 1 >= tokens.size() || tokens[next].after_line ||
      (tokens[next].lower != "a" && tokens[next].lower != "an" && tokens[next].lower != "per")) {
    return false;
  }
  return noun_of_the_story(s, tokens[next + 1]) && !parse_unit(tokens[next + 1].lower).ok();
}

// "wet well: excavation 30 m x 20 m, 9 m deep": the plan of a thing the
// words right before it in its phrase name, none of them the capability's
// (a wider window may hold its words, "well" of the wet well).
bool plan_named_before(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  if (!number.written_side || number.area_side) return false;
  std::size_t k = number.token;
  const auto side_part = [&](const Token& t) {
    return t.kind == TokenKind::Number || t.unit || t.lower == "x" || t.lower == "by" || t.text == "×" || t.text == "*";
  };
  while (k > 0 && side_part(tokens[k - 1]) && !tokens[k].after_line) --k;
  std::size_t said = 0;
  for (; k > 0 && said < 3 && !tokens[k].after_line; --k) {
    const Token& t = tokens[k - 1];
    if (t.kind != TokenKind::Word || t.unit) break;
    if (is_stop_word(t.word.normal)) continue;
    if (capability_token(s, t)) return false;
    ++said;
  }
  return said > 0;
}

// "14 km of earth channel", "a 28 m deck", "38 m x 16 m footprint": a
// value whose own words name a thing no word of the capability names: it
// sizes that thing, not a quantity the capability takes. Stuff is another
// thing only beside an input `c` of other stuff: "2 m of sand" is no layer
// of clay, but "4.2 m of soil" behind a wall may be its height.
bool sizes_another_thing(const NumberReading& s, std::size_t r, std::size_t c) {
  const std::span<const Token> tokens = s.tokens();
  const StatedNumber& number = s.numbers[r];
  if (!number.of_nouns.empty()) {
    if (std::any_of(number.of_nouns.begin(), number.of_nouns.end(),
                    [&](const WindowWord& w) { return capability_word(s, w.word); })) {
      return false;
    }
    // The noun the words after "of" end with ("earth channel", "loose soil").
    std::size_t k = number.token + 1 + number.extra() + 1;
    while (k < tokens.size() && (tokens[k].lower == "a" || tokens[k].lower == "an" || tokens[k].lower == "the")) ++k;
    std::size_t head = k;
    for (std::size_t end = k; end < tokens.size() && end < k + 2 && tokens[end].kind == TokenKind::Word &&
                              !tokens[end].unit && !is_stop_word(tokens[end].word.normal);
         ++end) {
      head = end;
    }
    const auto stuff = [&](const std::string& w) { return ModelWords::holds(s.words().materials, w); };
    if (head >= tokens.size() || !stuff(tokens[head].word.normal)) return true;
    const WordSet& own = s.inputs[c].words;
    return std::any_of(own.begin(), own.end(), stuff);
  }
  // "the warehouse is 60 m by 24 m on plan" where no input is a side of an
  // area: the plan size of a thing, where no word around it is the
  // capability's ("a footing 2 m x 2 m" is the footing's).
  if (number.written_side && !number.area_side) return !capability_word_around(s, number);
  // "a 28 m deck", "the 4.8 km bypass", "38 m x 16 m footprint": the value
  // written before the noun of the thing, after a word that opens its
  // name, or as a side of its plan.
  constexpr std::string_view OPENS[] = {"a", "an", "the", "one", "this", "that", "our", "its", "their"};
  const std::size_t before = number.token;
  const bool opened = before > 0 && is_one_of(tokens[before - 1].lower, OPENS);
  std::size_t next = number.token + 1 + number.extra();
  const bool side = number.written_side && r + 1 < s.numbers.size() && next + 1 == s.numbers[r + 1].token;
  if (side) next = s.numbers[r + 1].token + 1 + s.numbers[r + 1].extra();
  // "we need 0.3 m freeboard, so": with no word opening it, a noun that
  // ends the phrase right after the value is still what the value sizes.
  if ((!opened && !number.written_side && !measures_another_quantity(s, number)) || next >= tokens.size()) {
    return false;
  }
  return noun_of_the_story(s, tokens[next]);
}

// "14 m formation width" beside "sections every 25 m": a value a noun
// says is a quantity no free input is, once every input of its kind has
// its value.
bool other_quantity_said(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  return !said_quantity(s, number).empty() && !number.fits_any() &&
         !empty_input_of(s, dim);
}

// "Δt = 6 h ... inflow every 6 h": a value said again as written, once an
// input holds it and none of its kind is empty.
bool said_again_as_placed(const NumberReading& s, const StatedNumber& number) {
  if (!number.unit || !number.unknown_unit.empty() || dimensionless(number.unit->parsed.dim) ||
      empty_input_of(s, number.unit->parsed.dim)) {
    return false;
  }
  return std::any_of(s.reading.inputs.begin(), s.reading.inputs.end(), [&](const auto& input) {
    return input.second.is_text() && same_quantity(input.second.as_text(), number);
  });
}

// A quantity with its unit placed in the sentence of `token`: a value said
// beside a run of records ("then clay (1e-8 m/s)") may be one they lack.
bool beside_placed_quantity(const NumberReading& s, std::size_t token) {
  const std::span<const Token> tokens = s.tokens();
  const auto ends = [&](std::size_t k) { return tokens[k].after_line || closes_sentence(tokens[k]); };
  std::size_t from = token;
  while (from > 0 && !ends(from)) --from;
  for (std::size_t k = from; k < tokens.size() && (k <= token || !ends(k)); ++k) {
    if (k != token && tokens[k].kind == TokenKind::Number && s.reading.claimed[k] && k + 1 < tokens.size() &&
        tokens[k + 1].unit) {
      return true;
    }
  }
  return false;
}

// "fed off the existing 300 mm trunk main" beside a table of the pipes'
// diameters: only list inputs take the kind, and each holds its list.
bool only_filled_lists_take(const NumberReading& s, const StatedNumber& number, const Dimension& dim) {
  if (beside_placed_quantity(s, number.token)) return false;
  bool any = false;
  for (const InputSpec& input : s.procedure().inputs) {
    if (!of_kind(s, input.kind, input.meaning, dim)) continue;
    const auto placed = s.reading.inputs.find(input.symbol);
    if (input.type != "vector" || placed == s.reading.inputs.end() || !placed->second.is_json() ||
        !placed->second.as_json().is_array()) {
      return false;
    }
    any = true;
  }
  return any;
}

// "licence asked for 2.6 ML/day ... Pumped at 30 L/s": beside a value the
// input's own words name, one of its kind whose words name nothing of the
// capability is the story's, where no other input is of that kind. Lengths
// are told apart by the things they size, not here.
bool wordless_beside_named(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c) {
  static const Dimension length = parse_unit("m").value().dim;
  const StatedNumber& number = s.numbers[free];
  const StatedNumber& own = s.numbers[placed];
  const Dimension& dim = number.unit->parsed.dim;
  if (dim == length) return false;
  const bool another = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& i) {
    return &i != s.inputs[c].spec && of_kind(s, i.kind, i.meaning, dim);
  });
  if (another) return false;
  const bool named = own.named == c || own.greek_named == s.inputs[c].spec || s.window_score_of(placed, c) > 0.0f;
  if (!named || s.window_score_of(free, c) > 0.0f || number.window.empty()) return false;
  // "the pump gives 2.6 ML/day": a word of the input's stem ("pumping") names it too.
  const auto stem_of_input = [&](const std::string& word) {
    return std::any_of(s.inputs[c].words.begin(), s.inputs[c].words.end(), [&](const std::string& own) {
      const std::size_t shorter = std::min(word.size(), own.size());
      return shorter >= 4 && word.compare(0, shorter, own, 0, shorter) == 0;
    });
  };
  return std::none_of(number.window.begin(), number.window.end(),
                      [&](const WindowWord& w) { return capability_word(s, w.word) || stem_of_input(w.word); });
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

// "Pumps sized for 12 m3/day - what is the inflow?": a statement a dash
// parts from the question after it states, as a sentence of its own would.
bool before_asking_dash(const NumberReading& s, std::size_t token) {
  const Question& question = s.reading.question;
  const std::size_t start = question.clause_start;
  if (!question.asks || start < 2 || start > s.tokens().size() || token + 1 >= start) return false;
  const std::string& mark = s.tokens()[start - 1].text;
  return mark == "-" || mark == "\u2013" || mark == "\u2014";
}

// A word naming a quantity or a thing the model knows: a word of a
// capability's inputs or results, or of the model's lists of things.
bool names_a_quantity(const NumberReading& s, const std::string& word) {
  const ModelWords& words = s.words();
  return ModelWords::holds(words.sized_things, word) || ModelWords::holds(words.materials, word) ||
         ModelWords::holds(words.watercourses, word) || ModelWords::holds(words.label_nouns, word) ||
         s.index().capability_words.said.contains(word);
}

std::string joined_words(std::span<const std::string> words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// "footprint 42 m by 18 m": the thing a plan size is of, named before its first side.
std::string plan_of(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  std::size_t k = number.token;
  while (k > 0 && (tokens[k - 1].kind == TokenKind::Number || tokens[k - 1].unit || tokens[k - 1].lower == "by" ||
                   tokens[k - 1].lower == "x" || tokens[k - 1].text == "*" || tokens[k - 1].lower == "about")) {
    --k;
  }
  std::vector<std::string> words;
  for (; k > 0 && words.size() < 2 && tokens[k - 1].kind == TokenKind::Word && !tokens[k - 1].unit &&
         !is_stop_word(tokens[k - 1].word.normal);
       --k) {
    words.insert(words.begin(), tokens[k - 1].word.bare);
  }
  return words.empty() ? "plan" : joined_words(words);
}

// The words right before the value that it is said for ("applied pressure
// 250 kPa", "capacity is 180 m³/s"), when one of them names a quantity or a thing.
std::string said_for(const NumberReading& s, const StatedNumber& number) {
  static constexpr std::string_view LINKS[] = {"is", "was", "are", "were", "=", ":", "of", "about", "approx", "around", "at"};
  const std::span<const Token> tokens = s.tokens();
  std::size_t k = number.token;
  while (k > 0 && is_one_of(tokens[k - 1].lower, LINKS)) --k;
  // "under F4 = 450 kPa": the code of the thing it is said for.
  if (k > 0 && thing_code(tokens[k - 1])) return tokens[k - 1].word.bare;
  std::vector<std::string> words;
  bool named = false;
  for (; k > 0 && words.size() < 3 && tokens[k - 1].kind == TokenKind::Word && !tokens[k - 1].unit &&
         !is_stop_word(tokens[k - 1].word.normal);
       --k) {
    words.insert(words.begin(), tokens[k - 1].word.bare);
    named = named || names_a_quantity(s, tokens[k - 1].word.normal);
  }
  if (named) return joined_words(words);
  // "Applied bearing pressure from the frame is 260 kPa": a word around it
  // that names a result of the capability and none of its inputs.
  for (const WindowWord& w : number.window) {
    const bool input = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(),
                                   [&](const InputSpec& i) { return s.reading.input_words_of(i).contains(w.word); });
    const bool result = std::any_of(s.procedure().outputs.begin(), s.procedure().outputs.end(),
                                    [&](const OutputSpec& o) { return s.reading.output_words_of(o).contains(w.word); });
    if (result && !input) return w.word;
  }
  return std::string();
}

// "the old culvert", "the other site", "the previous pipe's": the noun at
// `k` is said of another one of its kind than the question's, by a word
// right before it in its phrase; or `k` is that word.
bool another_instance(std::span<const Token> tokens, std::size_t from, std::size_t k) {
  static constexpr std::string_view OTHER[] = {"other",  "another",     "old",        "previous", "former",
                                               "nearby", "neighbouring", "neighboring", "adjacent"};
  // "last year's figure": of another time.
  static constexpr std::string_view TIMES[] = {"year", "month", "week", "season", "time"};
  if (tokens[k].kind != TokenKind::Word) return false;
  const auto last_time = [&](std::size_t at) {
    return at + 1 < tokens.size() && tokens[at].lower == "last" && is_one_of(tokens[at + 1].word.normal, TIMES);
  };
  // The word that says so, and the noun it says it of.
  if (last_time(k) || (k > from && last_time(k - 1))) return true;
  if (is_one_of(tokens[k].lower, OTHER) && k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Word) return true;
  if (tokens[k].unit) return false;
  for (std::size_t b = k; b-- > from && k - b <= 2;) {
    if (tokens[b].kind != TokenKind::Word) return false;
    if (is_one_of(tokens[b].lower, OTHER)) return true;
  }
  return false;
}

// The words of a sentence of the story, from `from` to `to`, when it asks
// nothing and says no word of the capability; none otherwise.
std::optional<std::string> story_words(const NumberReading& s, std::size_t from, std::size_t to) {
  const std::span<const Token> tokens = s.tokens();
  // A sentence that asks ("... 12 m below the tank base?", "find the head")
  // or tells what to use ("Use 80° instead of 64°") is no story.
  static constexpr std::string_view TELLING[] = {"use", "using", "take", "taking", "adopt", "assume", "assuming",
                                                 "instead", "rather", "not", "set", "make", "read"};
  if (to < tokens.size() && tokens[to].text == "?") return std::nullopt;
  const auto asks = [](const Token& t) { return is_asking_verb(t) || is_one_of(t.lower, TELLING); };
  if (std::ranges::any_of(tokens.subspan(from, to - from), asks)) return std::nullopt;
  const WordSet& own = s.reading.own_words->all;
  std::vector<std::string> words;
  for (std::size_t k = from; k < to; ++k) {
    const Token& t = tokens[k];
    if (t.text == "=") return std::nullopt;
    if (t.kind != TokenKind::Word || t.unit) continue;
    if (input_named_by(s.procedure(), t.text, s.words()) != nullptr) return std::nullopt;
    for (const WordForm& piece : word_pieces(t)) {
      if (own.contains(piece.normal) || own.contains(std::string(s.words().measured_noun(piece.normal)))) {
        return std::nullopt;
      }
    }
    if (said_in(t, own)) return std::nullopt;
    // "the head is 0.4 m": a word of another capability names a quantity of
    // the model's; "the old culvert", "the other site" name another thing.
    const std::vector<bool>& said = s.reading.question.model_said;
    if ((!t.also.empty() || (k < said.size() && said[k])) && !another_instance(tokens, from, k)) return std::nullopt;
    if (!is_stop_word(t.word.normal)) words.push_back(t.word.bare);
  }
  if (words.empty()) return std::nullopt;
  // The sentence as written, its first words when long.
  return written_span(tokens, from, std::min(to, from + 10));
}

}  // namespace

bool of_kind(const NumberReading& s, const std::string& kind, std::string_view meaning, const Dimension& dim) {
  if (const Dimension* own = dimensioned_kind(s.kinds(), kind)) return *own == dim;
  const std::optional<MeaningUnit> own = meaning_unit(meaning);
  return own && own->parsed.dim == dim;
}

bool all_required_placed(const NumberReading& s) {
  const std::vector<InputSpec>& inputs = s.procedure().inputs;
  return std::all_of(inputs.begin(), inputs.end(), [&](const InputSpec& i) {
    return !i.required || i.type == "choice" || s.reading.inputs.contains(i.symbol);
  });
}

bool story_figure_beside(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c) {
  const StoryFigure figure = story_figure(s, s.numbers[free]);
  if (!figure.any() || s.window_score_of(free, c) > 0.0f || in_asking_sentence(s, s.numbers[free].token)) return false;
  // A count of what the input counts is its value.
  if (!figure.counted.empty() && s.inputs[c].words.contains(figure.counted)) return false;
  const StatedNumber& own = s.numbers[placed];
  return own.named == c || own.greek_named == s.inputs[c].spec || s.window_score_of(placed, c) > 0.0f;
}

bool beside_an_own_value(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c) {
  const StatedNumber& number = s.numbers[free];
  if (number.unsure || number.borrowed || number.percent || !number.split.empty() || number.split_tail ||
      !number.station.empty() || !number.unit || number.unitless() || number.named == c ||
      number.greek_named == s.inputs[c].spec || number.in_run || number.area_side ||
      (measure_word(number.measured, s.words()) && s.inputs[c].own_words.contains(number.measured)) ||
      in_asking_sentence(s, number.token)) {
    return false;
  }
  // A thing the model lists as sized is no rival to words that fit better;
  // any other thing only to words that fit far better.
  const bool listed = ModelWords::holds(s.words().sized_things, number.measured) || places_along(s, number);
  if (!listed && !sizes_another_thing(s, free, c)) return wordless_beside_named(s, free, placed, c);
  const float own = s.window_score_of(placed, c);
  const float other = s.window_score_of(free, c);
  // A value an ordered pass placed by its place in the words holds against
  // a listed thing whose words name the input no more than its own.
  const bool ordered = s.numbers[placed].in_run && other == 0.0f;
  return tied_by_words(s, placed, c) && ((listed ? other < own || ordered : 2.0f * other <= own && own > 0.0f) ||
                                          (names_quantity_of(s, placed, c) && !names_quantity_of(s, free, c)));
}

bool measured_beside_named(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c) {
  const StatedNumber& number = s.numbers[free];
  const WordSet& own = s.inputs[c].own_words;
  const bool other_words = std::any_of(number.window.begin(), number.window.end(), [&](const WindowWord& w) {
    return w.word != number.measured && own.contains(w.word);
  });
  return s.numbers[placed].named == c && number.named != c && !number.measured.empty() &&
         measure_word(number.measured, s.words()) && !other_words && !number.in_run &&
         !in_asking_sentence(s, number.token);
}

bool measures_another_thing(const NumberReading& s, std::size_t free, std::size_t placed) {
  const auto of_another = [&](std::size_t r) {
    return std::ranges::any_of(s.reading.question.values, [&](const StatedValue& v) {
      return v.at == s.numbers[r].token && v.thing != StatedValue::NONE && v.measure != StatedValue::NONE &&
             v.measure > v.at && noun_of_the_story(s, s.tokens()[v.thing]);
    });
  };
  return of_another(free) && !of_another(placed);
}

bool in_asking_sentence(const NumberReading& s, std::size_t token) {
  const std::span<const Token> tokens = s.tokens();
  const auto [from, to] = sentence_of(tokens, token);
  const Question& question = s.reading.question;
  return (to < tokens.size() && tokens[to].text == "?") ||
         (question.asks && question.clause_start < to && from < question.clause_end);
}

bool of_result_kind(const NumberReading& s, const Dimension& dim, bool primary) {
  return std::any_of(s.procedure().outputs.begin(), s.procedure().outputs.end(), [&](const OutputSpec& o) {
    return (!primary || o.symbol == s.procedure().primary) && of_kind(s, o.kind, o.meaning, dim);
  });
}

std::string said_of(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t next = number.token + number.extra() + 1;
  const bool thing = !number.measured.empty() && ModelWords::holds(s.words().sized_things, number.measured);
  // "the 350 m reach", "a 300 m long embankment", "60 m of wall": a thing
  // and, for a length, what of it the value measures.
  const auto metre = parse_unit("m");
  const std::string extent = number.unit && metre.ok() && number.unit->parsed.dim == metre.value().dim ? " length" : "";
  if (!number.length_of.empty()) return number.length_of + extent;
  if (thing) return number.measured + extent;
  std::vector<std::string> words;
  for (const WindowWord& w : number.of_nouns) {
    if (words.size() < 2 && std::find(words.begin(), words.end(), w.word) == words.end()) words.push_back(w.word);
  }
  if (!words.empty()) return joined_words(words) + extent;
  // "excavation 30 m x 20 m": the plan of a thing.
  if (number.written_side) return plan_of(s, number);
  std::string what;
  // "a 6-hour storm", "the existing 375 mm trunk", "the 45 degree bend", "a
  // 7 m thick clay layer": the noun the value qualifies, past the word that
  // says what of it it measures; "1.2 km upstream": where it places a thing.
  std::size_t noun = next;
  if (noun < tokens.size() && s.words().measured_noun(tokens[noun].word.normal) != tokens[noun].word.normal) ++noun;
  // "30 million m³": a word of the number's own, no noun.
  if (noun < tokens.size() && is_one_of(tokens[noun].lower, SCALES)) noun = tokens.size();
  if (noun < tokens.size() && tokens[noun].kind == TokenKind::Word && !tokens[noun].unit &&
      !is_stop_word(tokens[noun].word.normal) && !tokens[noun].after_line) {
    what = tokens[noun].word.bare;
  }
  // "TP3, 1.2 m": the code of the thing it is of, just before it.
  std::size_t k = number.token;
  while (k > 0 && (tokens[k - 1].text == "," || tokens[k - 1].text == "/" || tokens[k - 1].text == "@")) --k;
  if (what.empty() && k < number.token && k > 0 && thing_code(tokens[k - 1])) what = tokens[k - 1].word.bare;
  if (what.empty() && number.per_time) what = "rate";
  if (what.empty()) what = said_for(s, number);
  if (!number.measured.empty() && !what.empty()) return what + " " + number.measured;
  return what.empty() ? number.measured : what;
}

namespace {

// "... adds 70 kPa at mid-layer For comparison, the old culvert was ...": a
// capitalised word of the grammar right after a word in lower case or a
// value starts a sentence no mark ended.
bool runs_on(std::span<const Token> tokens, std::size_t k) {
  const auto capital = [](const Token& t) {
    return t.kind == TokenKind::Word && t.text.size() >= 2 && t.text[0] >= 'A' && t.text[0] <= 'Z' &&
           t.text.substr(1) == t.lower.substr(1);
  };
  if (k == 0 || tokens[k].after_line || !capital(tokens[k]) || !is_stop_word(tokens[k].lower)) return false;
  const Token& before = tokens[k - 1];
  return (before.kind == TokenKind::Word && !capital(before) && before.text == before.lower) || before.kind == TokenKind::Number;
}

}  // namespace

void hold_story_sentences(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  for (StatedNumber& number : s.numbers) {
    std::size_t from = number.token;
    while (from > 0 && !closes_sentence(tokens[from - 1]) && !tokens[from].after_line && !runs_on(tokens, from)) --from;
    std::size_t to = number.token;
    while (to < tokens.size() && !closes_sentence(tokens[to]) &&
           (to == number.token || (!tokens[to].after_line && !runs_on(tokens, to)))) {
      ++to;
    }
    if (std::optional<std::string> words = story_words(s, from, to)) {
      // Its words are the story's: they tie it to no input.
      number.story = std::move(*words);
      number.scores.assign(number.scores.size(), 0.0f);
    }
  }
}

void set_aside_story_values(NumberReading& s) {
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const StatedNumber& number = s.numbers[r];
    if (number.story.empty()) return false;
    s.reading.aside.push_back({written_value(s, number), AsideGround::Story, number.story});
    return true;
  });
}

void set_aside_context_values(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    const StatedNumber& number = s.numbers[r];
    if (number.unsure || number.borrowed || number.percent || !number.split.empty() || number.split_tail ||
        !number.station.empty()) {
      return false;
    }
    // "Taking the initial outflow equal to the initial inflow, 20 m³/s":
    // the value an input holds said again, wherever it is said.
    if (said_again_as_placed(s, number)) {
      s.reading.aside.push_back({written_with_unit(tokens, number), AsideGround::SaidAgain});
      return true;
    }
    if (in_asking_sentence(s, number.token) && !before_asking_dash(s, number.token)) return false;
    std::optional<Dimension> kind = scaled_kind(tokens, number);
    if (!kind && number.unit && number.unknown_unit.empty() && !dimensionless(number.unit->parsed.dim)) {
      kind = number.unit->parsed.dim;
    }
    if (!kind) {
      if (std::optional<std::string> count = count_of_the_story(s, number)) {
        s.reading.aside.push_back({std::move(*count), AsideGround::Count});
        return true;
      }
      // A date or a sum of money said for no input tells of the story.
      if (story_figure(s, number).dated_or_priced && !said_for_an_input(s, number)) {
        s.reading.aside.push_back({written_figure(tokens, number), AsideGround::DateOrSum});
        return true;
      }
      // "(population equivalent 28,000)": a bare whole number no input
      // still empty can take, once the reading is whole, where its words
      // name something and nothing of the capability ("carries 650" may be
      // a flow, "some use 3" a rival value).
      const std::string& text = tokens[number.token].text;
      const bool lone = !number.unit && number.unknown_unit.empty() && !number.percent &&
                        text.find_first_not_of("0123456789,") == std::string::npos &&
                        !number.fits_any() &&
                        !number.window.empty() && all_required_placed(s) && !capability_word_around(s, number);
      if (lone) s.reading.aside.push_back({written_figure(tokens, number), AsideGround::SaidOf, said_of(s, number)});
      return lone;
    }
    // Its unit says it is of a kind of context nothing of the capability
    // is of; or its words name a quantity no input of its kind is, while
    // every input of its kind has its value; or it is of a result's kind
    // and said for no input of that kind.
    const bool words_free = !said_for_an_input(s, number);
    const auto unsaid = [&] { return !said_for_an_input(s, number, &*kind); };
    // Every input of its kind holds a value.
    const bool kind_placed = !empty_input_of(s, *kind);
    // A kind of context no input is of stays aside beside an input's words
    // too ("after two days of pumping" where no input is a time).
    const bool describes = words_free && only_describes(s, number) && kind_placed;
    // "a 300 m long embankment" once every length is placed: the size of a
    // thing no input holds. "excavation 40 m × 24 m" once every input of its
    // kind holds a value: the plan of a thing of the story, where no word
    // around it is the capability's.
    const bool plan = number.written_side && !number.area_side && kind_placed &&
                      (!capability_word_around(s, number) || plan_named_before(s, number));
    const bool context =
        plan || (context_kind(s, *kind) && (listed_context_kind(s, *kind) || sizes_a_thing(s, number)) && unsaid()) ||
        place_of_no_input(s, number) || of_a_thing_of_the_story(s, number) ||
        (kind_placed && (per_thing_of_the_story(s, number) || number.per_time) && unsaid()) ||
        (kind_placed && words_free && measures_another_quantity(s, number)) ||
        (unsaid() && time_to_steady(s, number, *kind)) || other_quantity_said(s, number, *kind) ||
        only_filled_lists_take(s, number, *kind) ||
        (kind_placed && !number.length_of.empty() && !number.fits_any());
    if (kind_placed && spans_a_series(s, number)) {
      s.reading.aside.push_back({written_with_unit(tokens, number), AsideGround::SpansSeries});
      return true;
    }
    const bool figure = unsaid() && result_kind_left_over(s, number, *kind);
    // Of a kind inputs take, beside the values their own words placed.
    const bool beside = !context && !figure && beside_own_values(s, r, *kind);
    // A sentence of the story says better what else a value left over is of.
    if (!context && !number.story.empty()) return false;
    const bool aside = context || describes || figure || beside;
    const AsideGround ground = context     ? AsideGround::SaidOf
                               : describes ? AsideGround::Describes
                               : figure    ? AsideGround::ResultFigure
                                           : AsideGround::Beside;
    if (aside) s.reading.aside.push_back({written_with_unit(tokens, number), ground, said_of(s, number)});
    // Of a result's kind, it may be a figure stated for that result.
    if (!context && !beside && (figure || (describes && of_result_kind(s, *kind, true)))) {
      s.reading.result_figures.emplace_back(written_with_unit(tokens, number), *kind);
    }
    return aside;
  });
}

}  // namespace qv
