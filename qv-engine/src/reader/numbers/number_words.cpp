#include "number_words.hpp"

#include <algorithm>

#include "number_scores.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

namespace {

// The words up to `end` are number r's own: the next value's words begin
// after them when it is of the same kind ("750 mm sewer at 0.35 %" speaks
// of the sewer's slope too).
void own_words_until(NumberReading& s, std::size_t r, std::size_t end) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<StatedNumber>& numbers = s.numbers;
  const auto later = std::find_if(numbers.begin() + static_cast<std::ptrdiff_t>(r) + 1, numbers.end(),
                                  [&](const StatedNumber& n) { return n.token >= end; });
  if (later == numbers.end() || !numbers[r].unit || !later->unit || !(numbers[r].unit->parsed.dim == later->unit->parsed.dim)) return;
  later->window = window_words(tokens.subspan(end), tokens.size() - end, later->token - end, later->extra(), s.words());
}

// A value in a unit of length.
bool of_length(const StatedNumber& number) {
  static const Dimension length = parse_unit("m").value().dim;
  return number.unit && number.unit->parsed.dim == length;
}

// "42 m along the street": a word a length is laid along a thing by.
bool along_word(const Token& t) {
  constexpr std::string_view ALONG[] = {"along", "across", "around", "round", "through"};
  return is_one_of(t.lower, ALONG);
}

bool greek_word(const Token& t) {
  return std::any_of(t.text.begin(), t.text.end(), [](char c) { return (c & 0x80) != 0; });
}

// A quantity the model's words measure: a measured noun, or the noun of a
// measuring adjective.
bool measured_quantity(const ModelWords& words, std::string_view word) {
  if (ModelWords::holds(words.measured_nouns, word)) return true;
  return std::any_of(words.measures.begin(), words.measures.end(), [&](const auto& m) { return m.second == word; });
}

// "60 mm in diameter", "4 mm internal diameter": a value's measured noun
// one word after it.
void read_noun_after_word(NumberReading& s, std::size_t r, std::size_t next) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  StatedNumber& number = s.numbers[r];
  const auto measure = [&](std::size_t k) {
    return k < n && tokens[k].kind == TokenKind::Word && measured_quantity(s.words(), tokens[k].word.normal);
  };
  const bool in_noun = tokens[next].lower == "in" && measure(next + 1);
  const bool qualified = number.measured.empty() && measure(next + 1) &&
                         ModelWords::holds(s.words().measured_nouns, tokens[next + 1].word.normal) &&
                         !is_stop_word(tokens[next].word.normal);
  if (in_noun || qualified) {
    number.measured = tokens[next + 1].word.normal;
    own_words_until(s, r, next + 2);
  }
}

// "a 900 mm pipe", "a 600 mm sewer", "150 mm PVC pipe": a thing sized in
// these units (a pipe in mm) is its measure (its diameter).
void read_sized_noun(NumberReading& s, std::size_t r, std::size_t next, const SizedNouns& sized) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  StatedNumber& number = s.numbers[r];
  const std::string_view unit = number.unit ? std::string_view(number.unit->unit_text) : "";
  if (!ModelWords::holds(sized.units, unit)) return;
  const auto noun = [&](std::size_t k) {
    return k < n && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
           ModelWords::holds(sized.nouns, tokens[k].word.normal);
  };
  // "a drain pipe, 600 mm across", "the pipe is about 600 mm across": the
  // thing named just before a value said across it.
  if (!sized.after_of && next < n && tokens[next].lower == "across") {
    for (std::size_t k = number.token, steps = 0; k-- > 0 && steps < 4; ++steps) {
      if (noun(k)) {
        number.measured = sized.measure;
        number.measured_also.clear();
        number.window.push_back({sized.measure, 1.5f});
        own_words_until(s, r, next + 1);
        return;
      }
      if (tokens[k].kind != TokenKind::Word && tokens[k].text != ",") break;
    }
  }
  // "850 m of 600 mm concrete pipe": the thing named after "of", past a size of its own.
  std::size_t from = next;
  if (sized.after_of && (from >= n || tokens[from].lower != "of")) return;
  if (sized.after_of) {
    ++from;
    // "a 450 mm concrete pipe, about 1,400 ft of it": the thing named
    // before in the sentence.
    if (from < n && (tokens[from].lower == "it" || tokens[from].lower == "them")) {
      for (std::size_t k = number.token; k-- > 0;) {
        if (tokens[k].text == "." || tokens[k].text == "?" || tokens[k].text == ";" || tokens[k].after_line) break;
        if (!noun(k)) continue;
        number.measured = sized.measure;
        number.window.push_back({sized.measure, 1.5f});
        return;
      }
      return;
    }
    while (from < n && (tokens[from].kind == TokenKind::Number || tokens[from].unit)) ++from;
  }
  const std::size_t noun_at = [&] {
    for (std::size_t k = from; k < from + 2; ++k) {
      if (noun(k)) return k;
      if (k >= n || tokens[k].kind != TokenKind::Word || tokens[k].unit || is_stop_word(tokens[k].word.normal)) {
        return n;
      }
    }
    return noun(from + 2) ? from + 2 : n;
  }();
  if (noun_at < n) {
    number.measured = sized.measure;
    // "a 25 mm round hole": the measure is its word however far the noun.
    number.window.push_back({sized.measure, 1.5f});
    own_words_until(s, r, noun_at + 1);
  }
}

// Whether the capability takes a share of a thickness (a drainage path): there
// "6 m of clay" is the layer's thickness, elsewhere maybe the height a wall retains.
bool takes_shared_measure(const NumberReading& s, std::string_view measure) {
  return std::any_of(s.words().shared_values.begin(), s.words().shared_values.end(), [&](const SharedValueWords& row) {
    if (row.measure != measure) return false;
    const std::vector<std::string> wanted = search_words(row.input);
    return std::any_of(s.inputs.begin(), s.inputs.end(), [&](const FreeInput& input) {
      return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return input.words.contains(w); });
    });
  });
}

// "Clay 5 m, 2-way drainage": a layer opening a clause with its value and no
// other word is the layer's measure.
void read_layer_heading(NumberReading& s, std::size_t r, const LayerNouns& layers) {
  const std::span<const Token> tokens = s.tokens();
  StatedNumber& number = s.numbers[r];
  const std::size_t at = number.token;
  if (!number.measured.empty() || !number.unit || number.borrowed || at == 0) return;
  const auto unit = parse_unit(layers.unit);
  if (!unit || !(number.unit->parsed.dim == unit.value().dim)) return;
  const Token& noun = tokens[at - 1];
  if (noun.kind != TokenKind::Word || noun.unit || !ModelWords::holds(layers.nouns, noun.word.normal)) return;
  const auto mark = [](const Token& t, std::string_view marks) {
    return t.kind == TokenKind::Punct && t.text.size() == 1 && marks.find(t.text) != std::string_view::npos;
  };
  const bool opens = at == 1 || noun.after_line || mark(tokens[at - 2], ".,;:");
  const std::size_t next = at + number.extra() + 1;
  const bool closes = next >= tokens.size() || mark(tokens[next], ".,;");
  if (opens && closes) number.measured = layers.measure;
}

void read_layer_noun(NumberReading& s, std::size_t r, std::size_t next, const LayerNouns& layers) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  StatedNumber& number = s.numbers[r];
  if (!number.measured.empty() || !number.unit || number.borrowed) return;
  const auto unit = parse_unit(layers.unit);
  if (!unit || !(number.unit->parsed.dim == unit.value().dim)) return;
  const auto layer = [&](std::size_t k) {
    return k < n && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
           ModelWords::holds(layers.nouns, tokens[k].word.normal);
  };
  const auto word = [&](std::size_t k) {
    return k < n && tokens[k].kind == TokenKind::Word && !tokens[k].unit && !is_stop_word(tokens[k].word.normal);
  };
  std::size_t at = n;
  if (tokens[next].lower == "of" && takes_shared_measure(s, layers.measure)) {
    // Up to two words may describe the material ("of soft grey clay").
    for (std::size_t k = next + 1; k < next + 4 && at == n; ++k) {
      if (layer(k)) at = k;
      else if (!word(k)) break;
    }
  } else if (number.token > 0 && (tokens[number.token - 1].lower == "a" || tokens[number.token - 1].lower == "an" ||
                                     tokens[number.token - 1].lower == "the")) {
    at = layer(next) ? next : layer(next + 1) && word(next) ? next + 1 : n;
  }
  if (at < n) {
    number.measured = layers.measure;
    own_words_until(s, r, at + 1);
  }
}

// The words with which any capability names a quantity of a dimension
// ("diameter", "thickness" for a length), as the index keeps them; a
// reading without the model's procedures knows of no other capability.
bool names_quantity(const NumberReading& s, const Window& next, const Dimension& dim, const InputSpec& own) {
  if (s.reading.procedures == nullptr || next.empty()) return false;
  const WordSet own_words = input_words(own);
  for (const auto& [kind, words] : s.index().kind_words) {
    const Dimension* d = dimensioned_kind(s.kinds(), kind);
    if (d == nullptr || !(*d == dim)) continue;
    for (const WindowWord& w : next) {
      if (words.contains(w.word) && !own_words.contains(w.word) && !is_generic_asked_word(w.word)) return true;
    }
  }
  return false;
}

// "the measured head is 21 cm": the word a value is stated as, right before "is", "of" or "=".
Window stated_as(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  std::size_t i = at;
  bool linked = false;
  while (i > 0 && (tokens[i - 1].lower == "is" || tokens[i - 1].lower == "was" || tokens[i - 1].lower == "of" ||
                   tokens[i - 1].lower == "are" || tokens[i - 1].text == "=")) {
    --i;
    linked = true;
  }
  return linked && i > 0 ? next_words_of(tokens, i, 0, true, true, words) : Window();
}

// "1.5 m above datum": the value places something. Only an input that speaks
// of that place takes it without words of its own ("40 m away" is a distance).
bool places_elsewhere(const NumberReading& s, const StatedNumber& number, const InputSpec& own) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  const std::size_t next = number.token + 1 + (number.unit && !number.borrowed ? number.unit->count : 0);
  if (next >= n) return false;
  if (tokens[next].kind != TokenKind::Word) {
    // "clay at 6 m:", "the sample at 3 m.": a place with no words of its own.
    const WordSet own_words = input_words(own);
    const bool takes_place = std::any_of(s.words().place_inputs.begin(), s.words().place_inputs.end(),
                                         [&](const std::string& w) { return own_words.contains(w); });
    return number.token > 0 && tokens[number.token - 1].lower == "at" && of_length(number) && !takes_place;
  }
  const Token& t = tokens[next];
  if (!ModelWords::holds(s.words().place_words, t.lower)) return false;
  const WordSet own_words = input_words(own);
  return !said_in(t, own_words);
}

// "runs 120 m": a verb of extent says the value at `at` is how far a thing goes.
bool extent_verb_before(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view EXTENDS[] = {"runs", "run", "running", "extends", "extending", "stretches", "stretching"};
  return at > 0 && is_one_of(tokens[at - 1].lower, EXTENDS);
}

// "the footings go down 1.2 m", "it goes down about 85 m": a measuring word
// right after a verb and before the value says what the value measures.
void read_measure_before(NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  StatedNumber& number = s.numbers[r];
  std::size_t k = number.token;
  if (number.unitless() || k < 2) return;
  const Token& word = tokens[k - 1];
  const Token& verb = tokens[k - 2];
  if (word.kind != TokenKind::Word || word.unit || verb.kind != TokenKind::Word || verb.unit ||
      is_stop_word(verb.word.normal)) {
    return;
  }
  // The measuring words measure lengths: "gone down 300 days after" is no depth.
  if (!of_length(number)) return;
  const std::string_view noun = s.words().measured_noun(word.word.normal);
  if (noun != word.word.normal && number.measured.empty()) number.measured = noun;
}

// "the cut there runs 120 m": a length said after a verb of extent is how long
// the thing is; a measuring word after it ("runs 0.4 m deep") says otherwise,
// later, and one laid along another thing ("along the street") may be its.
void read_extent_before(NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  StatedNumber& number = s.numbers[r];
  const std::size_t next = number.token + 1 + number.extra();
  if (!of_length(number) || number.borrowed || (next < tokens.size() && along_word(tokens[next]))) return;
  if (extent_verb_before(tokens, number.token)) number.measured = "length";
}

// "Bank height is 2.2 m", "wall height 1.5 m", "diameter: 300 mm": a
// measured noun naming the value is what it measures.
void read_noun_named_before(NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  StatedNumber& number = s.numbers[r];
  if (!number.measured.empty() || number.unitless() || number.borrowed) return;
  constexpr std::string_view LINKS[] = {":", "=", "is", "was", "of"};
  std::size_t k = number.token;
  if (k > 0 && is_one_of(tokens[k - 1].lower, LINKS)) --k;
  if (k == 0) return;
  const Token& word = tokens[k - 1];
  if (word.kind == TokenKind::Word && !word.unit && ModelWords::holds(s.words().measured_nouns, word.word.normal)) {
    number.measured = word.word.normal;
  }
}

// "140 mm in a day": the amount is said over a time written after it.
bool amount_over_time(std::span<const Token> tokens, const StatedNumber& number) {
  constexpr std::string_view OVER[] = {"in", "per", "a", "an", "each", "every"};
  static const Dimension time = parse_unit("s").value().dim;
  if (number.unitless() || number.borrowed || number.unit->parsed.dim == time) return false;
  std::size_t k = number.token + number.extra() + 1;
  if (k >= tokens.size() || !is_one_of(tokens[k].lower, OVER)) return false;
  ++k;
  if (k < tokens.size() && (tokens[k].lower == "a" || tokens[k].lower == "an" || tokens[k].lower == "one" ||
                            tokens[k].kind == TokenKind::Number)) {
    ++k;
  }
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word) return false;
  // "in a second observation well" counts wells: no amount is said over seconds.
  constexpr std::string_view TIMES[] = {"minute", "minutes", "hour", "hours", "day", "days",
                                        "week", "weeks", "month", "months", "year", "years"};
  if (is_one_of(tokens[k].lower, TIMES)) return true;
  if (tokens[k].lower == "second" || tokens[k].lower == "seconds") return false;
  const std::optional<UnitReading> unit = unit_after_number(tokens, k);
  return unit && unit->parsed.dim == time;
}

// "the sewer runs 1.3 km down to the pump station": after a verb of
// extent, "down" or "up" is the way a length runs, not a depth.
bool along_route(std::span<const Token> tokens, std::size_t at, const Token& after) {
  return (after.lower == "down" || after.lower == "up") && extent_verb_before(tokens, at);
}

// "a 300 m long embankment": a length said long of a thing the model lists as
// sized is that thing's, not any length an input measures; not a pipe's.
std::string_view long_thing(const NumberReading& s, const StatedNumber& number, std::size_t next) {
  const std::span<const Token> tokens = s.tokens();
  const ModelWords& words = s.words();
  if (next >= tokens.size() || words.measured_noun(tokens[next].word.normal) != words.measured_noun("long")) return {};
  const auto piped = [&](std::string_view noun) {
    return std::any_of(words.sized_nouns.begin(), words.sized_nouns.end(),
                       [&](const SizedNouns& sized) { return ModelWords::holds(sized.nouns, noun); });
  };
  // "a clay layer 300 m long": a layer's length, which no thickness of it is.
  const auto layer = [&](const Token& t) {
    return t.kind == TokenKind::Word && !t.unit &&
           std::any_of(words.layer_nouns.begin(), words.layer_nouns.end(),
                       [&](const LayerNouns& l) { return ModelWords::holds(l.nouns, t.word.normal); });
  };
  std::size_t before = number.token;
  if (before > 0 && (tokens[before - 1].lower == "is" || tokens[before - 1].lower == "was")) --before;
  if (before > 0 && layer(tokens[before - 1])) return tokens[before - 1].word.normal;
  if (next + 1 < tokens.size() && layer(tokens[next + 1])) return tokens[next + 1].word.normal;
  // "the embankment is 300 m long": the thing said before, unless a pipe
  // describes it ("the 250 mm ductile iron section is 1.2 km long").
  if (ModelWords::holds(words.sized_things, number.measured)) {
    for (std::size_t k = number.token, steps = 0; k-- > 0 && steps < 8; ++steps) {
      if (tokens[k].word.normal != number.measured) continue;
      for (std::size_t b = k, back = 0; b-- > 0 && back < 3; ++back) {
        if (piped(tokens[b].word.normal) || tokens[b].kind == TokenKind::Number) return {};
      }
      return piped(number.measured) ? std::string_view() : std::string_view(number.measured);
    }
    return {};
  }
  // "a weir 3.4 m long spans the canal": after a noun the value is that
  // noun's, and what follows says more of it.
  const std::size_t at = number.token;
  if (at > 0 && tokens[at - 1].kind == TokenKind::Word && !is_stop_word(tokens[at - 1].word.normal)) return {};
  // Up to two words may describe the thing ("earth embankment", "new access road").
  for (std::size_t k = next + 1; k < std::min(tokens.size(), next + 4); ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit) return {};
    const std::string& word = t.word.normal;
    if (ModelWords::holds(words.sized_things, word)) return piped(word) ? std::string_view() : std::string_view(word);
    if (is_stop_word(word) || piped(word) || measured_quantity(words, word) || words.measured_noun(word) != word) {
      return {};
    }
  }
  return {};
}

// "The face in contact with the soil is 2.4 m deep": how deep a thing
// stands whose height an input takes ("wall height" of a face) is that
// height, where no input takes a depth.
bool deep_of_a_height(const NumberReading& s, const StatedNumber& number, std::size_t next) {
  const std::span<const Token> tokens = s.tokens();
  const ModelWords& words = s.words();
  const std::string depth(words.measured_noun("deep"));
  const std::string height(words.measured_noun("high"));
  if (tokens[next].word.normal != "deep" || depth == "deep" || height == "high") return false;
  // "4 m deep into the sand" says how far it goes in, not how high it stands.
  const std::size_t after = next + 1;
  if (after < tokens.size() && tokens[after].kind != TokenKind::Punct && tokens[after].lower != "and" &&
      !tokens[after].after_line) {
    return false;
  }
  constexpr std::string_view VERBS[] = {"is", "are", "was", "were"};
  const std::size_t k = number.token;
  if (k < 2 || !is_one_of(tokens[k - 1].lower, VERBS)) return false;
  if (std::any_of(s.inputs.begin(), s.inputs.end(), [&](const FreeInput& i) { return i.own_words.contains(depth); })) {
    return false;
  }
  // The thing, said in the clause before the verb, is a word of the height input.
  const auto thing_of = [&](const FreeInput& input, const Token& t) {
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) return false;
    const auto holds = [&](const std::string& w) { return w != height && input.own_words.contains(w); };
    return holds(t.word.normal) || std::any_of(t.also.begin(), t.also.end(), holds);
  };
  // "the water behind the wall is 2 m deep" is the water's: a thing after a
  // place word or a preposition says where the subject is, not what it is.
  const auto placed_by = [&](std::size_t b) {
    constexpr std::string_view ARTICLES[] = {"the", "a", "an", "this", "that", "its", "our"};
    constexpr std::string_view PREPOSITIONS[] = {"of", "to", "from", "at", "on", "into", "in", "by", "for", "with", "against"};
    if (b > 0 && is_one_of(tokens[b - 1].lower, ARTICLES)) --b;
    return b > 0 && (ModelWords::holds(words.place_words, tokens[b - 1].lower) || is_one_of(tokens[b - 1].lower, PREPOSITIONS));
  };
  for (std::size_t b = k - 1, steps = 0; b-- > 0 && steps < 8; ++steps) {
    const Token& t = tokens[b];
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Punct || t.after_line) return false;
    const bool found = std::any_of(s.inputs.begin(), s.inputs.end(), [&](const FreeInput& i) {
      return i.own_words.contains(height) && thing_of(i, t);
    });
    if (found && !placed_by(b)) return true;
  }
  return false;
}

}  // namespace

void own_compound_nouns(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    const StatedNumber& number = s.numbers[r];
    const std::size_t at = number.token;
    if (number.unit && number.unit->count == 2 && tokens[at + 1].text == "-" && at + 3 < n && tokens[at + 2].pieces.empty() &&
        tokens[at + 3].kind == TokenKind::Word && !tokens[at + 3].unit) {
      own_words_until(s, r, at + 4);
    }
  }
}

// A word that says what a value measures: "diameter", "dia", "wide".
bool measuring_word(const ModelWords& words, const Token& t) {
  if (t.kind != TokenKind::Word || t.unit) return false;
  const auto measures = [&](const std::string& w) { return measure_word(w, words); };
  return measures(t.word.normal) || std::any_of(t.also.begin(), t.also.end(), measures);
}

void read_of_nouns(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& number = s.numbers[r];
    if (number.unitless() || number.borrowed) continue;
    std::size_t j = number.token + 1 + number.unit->count;
    if (j >= n || tokens[j].lower != "of") continue;
    ++j;
    while (j < n && (tokens[j].lower == "a" || tokens[j].lower == "an" || tokens[j].lower == "the")) ++j;
    if (j < n && tokens[j].kind == TokenKind::Number) {
      const std::optional<UnitReading> unit = stated_unit(tokens, j);
      j += 1 + (unit ? unit->count : 0);
      // "1,850 m of 0.3 m dia pipe": the word that measures the inner value
      // is its own; the outer value is of the pipe.
      while (j + 1 < n && measuring_word(s.words(), tokens[j]) && tokens[j + 1].kind == TokenKind::Word) ++j;
    }
    // Up to the first word an input holds ("of PVC pipe"), two words at most.
    std::size_t end = j;
    bool held = false;
    while (!held && end < n && end < j + 2 && tokens[end].kind == TokenKind::Word && !tokens[end].unit &&
           !is_stop_word(tokens[end].word.normal)) {
      number.of_nouns.push_back({tokens[end].word.normal, 1.5f});
      for (const std::string& w : tokens[end].also) number.of_nouns.push_back({w, 1.5f});
      held = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
        return s.reading.input_words_of(input).contains(tokens[end].word.normal);
      });
      ++end;
    }
    if (number.of_nouns.empty()) continue;
    number.window.insert(number.window.begin(), number.of_nouns.begin(), number.of_nouns.end());
    own_words_until(s, r, end);
  }
}

void read_greek_symbols(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const bool any_greek =
      std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == TokenKind::Word && greek_word(t); });
  if (!any_greek) return;
  for (StatedNumber& number : s.numbers) {
    std::size_t counted = 0;
    // "Δσ at mid-depth from the pad = 55 kPa": farther back, a symbol that
    // opens the line or the sentence still names the value it ends with.
    for (std::size_t k = number.token; k-- > 0 && counted < 10;) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.lower == "and" ||
          (t.kind == TokenKind::Punct && std::string_view(".,;:?!").find(t.text) != std::string_view::npos)) {
        break;
      }
      if (t.kind != TokenKind::Word) continue;
      ++counted;
      const bool opens = k == 0 || t.after_line || std::string_view(".;?!").find(tokens[k - 1].text) != std::string_view::npos;
      if (!greek_word(t) || (counted > 5 && !opens)) {
        if (t.after_line) break;
        continue;
      }
      std::string written = t.text;
      if (k + 2 < number.token && (tokens[k + 1].text == "'" || tokens[k + 1].text == "\u2032") &&
          !tokens[k + 1].after_space && !tokens[k + 2].after_space && tokens[k + 2].kind == TokenKind::Word) {
        written += tokens[k + 1].text + tokens[k + 2].text;
      }
      if (const InputSpec* input = input_named_by(s.procedure(), written, s.words())) {
        number.greek_named = input;
        break;
      }
    }
  }
}

void read_qualifier_words(NumberReading& s) {
  const std::vector<QualifiedQuantity>& quantities = s.words().qualified_quantities;
  for (StatedNumber& number : s.numbers) {
    number.qualifiers_said.assign(quantities.size(), QualifierSaid{});
    for (std::size_t q = 0; q < quantities.size(); ++q) {
      QualifierSaid& said = number.qualifiers_said[q];
      for (const WindowWord& w : number.window) {
        said.qualifier = said.qualifier || w.word == quantities[q].qualifier;
        said.other = said.other || w.word == quantities[q].other;
      }
    }
  }
}

// "42 m along the street": the thing a length is laid along, named after it.
template <typename Thing>
std::string_view thing_along(std::span<const Token> tokens, std::size_t k, const Thing& thing) {
  if (k >= tokens.size() || !along_word(tokens[k])) return {};
  ++k;
  if (k < tokens.size() && (tokens[k].lower == "the" || tokens[k].lower == "a")) ++k;
  // One word may describe it ("the old fields").
  if (const std::string_view noun = thing(k); !noun.empty()) return noun;
  return k + 1 < tokens.size() && tokens[k].kind == TokenKind::Word && !tokens[k].unit ? thing(k + 1) : std::string_view();
}

// "the building is 60 m", "the embankment runs some 800 m": a thing named
// as the subject right before its size, with a verb and a hedge between.
template <typename Thing>
std::string_view thing_said_of(std::span<const Token> tokens, std::size_t at, const Thing& thing) {
  constexpr std::string_view VERBS[] = {"is", "are", "was", "were", "runs", "run", "measures", "measure",
                                        "covers", "cover", "stretches", "extends", "spans", "draws", "holds", "stores"};
  // The model's hedges are gone from the tokens; these stay.
  constexpr std::string_view HEDGES[] = {"over", "just", "only"};
  constexpr std::string_view ARTICLES[] = {"a", "an", "the", "this", "that", "each", "every"};
  constexpr std::string_view PREPOSITIONS[] = {"for", "of",   "in",   "on",     "at",      "with", "to",
                                               "from", "through", "into", "across", "between", "past", "along"};
  std::size_t k = at;
  while (k > 0 && is_one_of(tokens[k - 1].lower, HEDGES)) --k;
  if (k < 2 || !is_one_of(tokens[k - 1].lower, VERBS)) return {};
  // "the Chezy C for a channel is 48 m^0.5/s": a thing after a preposition
  // is not what the sentence sizes.
  std::size_t before = k - 2;
  if (before > 0 && is_one_of(tokens[before - 1].lower, ARTICLES)) --before;
  if (before > 0 && is_one_of(tokens[before - 1].lower, PREPOSITIONS)) return {};
  return thing(k - 2);
}

// "relining 3.8 km of the main feeder canal": a length of a watercourse, where
// no input measures a length, is the story's size of it.
std::string_view length_of_unmeasured(const NumberReading& s, const StatedNumber& number, std::size_t next) {
  const std::span<const Token> tokens = s.tokens();
  if (!of_length(number) || next + 1 >= tokens.size() || tokens[next].lower != "of") return {};
  const std::string measure(s.words().measured_noun("long"));
  const bool measured = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& i) {
    return s.reading.input_words_of(i).contains(measure);
  });
  if (measured) return {};
  constexpr std::string_view OPENS[] = {"the", "a", "an", "our", "this", "that", "its", "their"};
  std::size_t k = next + 1;
  if (is_one_of(tokens[k].lower, OPENS)) ++k;
  // Up to two words describe it ("main feeder", "meandering").
  for (const std::size_t end = std::min(tokens.size(), k + 3); k < end; ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) return {};
    if (ModelWords::holds(s.words().watercourses, t.word.normal)) return t.word.normal;
  }
  return {};
}

// "a single 18 m span", "the 350 m reach", "three spans of 24 m": the size
// of a thing the model's words list, which only an input holding the noun takes.
void read_sized_thing(NumberReading& s, std::size_t r) {
  const std::span<const Token> tokens = s.tokens();
  StatedNumber& number = s.numbers[r];
  if (!number.measured.empty() || !number.unit || number.borrowed || dimensionless(number.unit->parsed.dim)) return;
  const auto thing = [&](std::size_t k) -> std::string_view {
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || tokens[k].unit) return {};
    const std::string& noun = tokens[k].word.normal;
    return ModelWords::holds(s.words().sized_things, noun) ? std::string_view(noun) : std::string_view();
  };
  // "a 1.2 km access road", "14 km of earth channel": up to two words that
  // measure nothing may describe the thing.
  const auto described = [&](std::size_t from) -> std::string_view {
    std::string_view found = thing(from);
    for (std::size_t k = from; found.empty() && k < from + 2 && k < tokens.size() &&
                               tokens[k].kind == TokenKind::Word && !tokens[k].unit;
         ++k) {
      const std::string& word = tokens[k].word.normal;
      const bool measures = s.words().measured_noun(word) != word || ModelWords::holds(s.words().measured_nouns, word);
      if (measures || is_stop_word(word)) break;
      found = thing(k + 1);
    }
    return found;
  };
  const std::size_t at = number.token;
  const std::size_t next = at + number.extra() + 1;
  std::string_view noun = at > 0 && (tokens[at - 1].kind == TokenKind::Word) ? described(next) : std::string_view();
  if (noun.empty() && at >= 2 && tokens[at - 1].lower == "of") noun = thing(at - 2);
  // "about 42 m of frontage": the thing named after "of".
  if (noun.empty() && next + 1 < tokens.size() && tokens[next].lower == "of") noun = described(next + 1);
  // "cutting the access road into the hillside, 120 m of it": the thing
  // named before in the sentence.
  if (noun.empty() && next + 1 < tokens.size() && tokens[next].lower == "of" && tokens[next + 1].lower == "it") {
    for (std::size_t k = at; noun.empty() && k-- > 0;) {
      if (tokens[k].text == "." || tokens[k].text == "?" || tokens[k].text == ";") break;
      noun = thing(k);
    }
  }
  // "sections every 20 m along the road": a spacing along it, not its size.
  const bool spacing = at > 0 && (tokens[at - 1].lower == "every" || tokens[at - 1].lower == "each");
  if (noun.empty() && !spacing) noun = thing_along(tokens, next, thing);
  // "the canals are 800 m apart": a distance between the things, not a size.
  const bool between = next < tokens.size() && tokens[next].lower == "apart";
  if (noun.empty() && !between) noun = thing_said_of(tokens, at, thing);
  if (noun.empty()) noun = length_of_unmeasured(s, number, next);
  if (!noun.empty()) number.measured = noun;
}

void read_measured_nouns(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  static const Dimension time = parse_unit("s").value().dim;
  const bool takes_time = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& i) {
    const Dimension* dim = dimensioned_kind(s.kinds(), i.kind);
    return dim != nullptr && *dim == time;
  });
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    StatedNumber& number = s.numbers[r];
    // Where the capability takes a time, "from 950 mm to 560 mm in 8 min"
    // may state it.
    number.per_time = amount_over_time(tokens, number) && !takes_time;
    // "a 2.5-m-long weir": the measuring word hyphened to the unit.
    if (number.extra() > 0 && number.token + number.extra() < n) {
      const Token& unit = tokens[number.token + number.extra()];
      const std::string_view noun = unit.pieces.size() > 1 ? s.words().measured_noun(unit.pieces.back().normal) : "";
      if (!noun.empty() && noun != unit.pieces.back().normal) {
        number.measured = noun;
        number.window.push_back({std::string(noun), 1.5f});
        continue;
      }
    }
    read_sized_thing(s, r);
    read_measure_before(s, r);
    read_extent_before(s, r);
    read_noun_named_before(s, r);
    for (const LayerNouns& layers : s.words().layer_nouns) read_layer_heading(s, r, layers);
    const std::size_t next = number.token + number.extra() + 1;
    if (next >= n || tokens[next].kind != TokenKind::Word || tokens[next].unit) continue;
    // "n 0.025 hyd radius 1.6 m": a bare value its symbol names measures
    // nothing the words after it name.
    if (!number.unit && symbol_before(s, r)) continue;
    // "every 20 m along the fill": a plain ratio or a spacing along something
    // says where it holds, not that it is a length of it.
    const bool every = number.token > 0 && tokens[number.token - 1].lower == "every";
    if ((!number.unit || dimensionless(number.unit->parsed.dim) || every) && tokens[next].lower == "along") continue;
    const std::string_view noun = s.words().measured_noun(tokens[next].word.normal);
    // "from 800 mm down to 400 mm": a change from one value to another.
    const bool to_value = next + 2 < n && tokens[next + 1].lower == "to" && tokens[next + 2].kind == TokenKind::Number;
    // "sends 2.8 m³/s down it": the words measure lengths, not flows.
    const bool other_kind = number.unit && !dimensionless(number.unit->parsed.dim) && !of_length(number);
    if (!to_value && !other_kind && along_route(tokens, number.token, tokens[next])) {
      number.measured = "length";
    } else if (!to_value && !other_kind &&
               (noun != tokens[next].word.normal || ModelWords::holds(s.words().measured_nouns, noun))) {
      number.length_of = long_thing(s, number, next);
      number.measured = noun;
      number.measured_also = tokens[next].also;
      if (deep_of_a_height(s, number, next)) number.measured_also.emplace_back(s.words().measured_noun("high"));
      own_words_until(s, r, next + 1);
    }
    read_noun_after_word(s, r, next);
    for (const SizedNouns& sized : s.words().sized_nouns) read_sized_noun(s, r, next, sized);
    for (const LayerNouns& layers : s.words().layer_nouns) read_layer_noun(s, r, next, layers);
  }
}

// "14 m formation width": the quantity a noun right after a value says it is
// (one word may describe the noun).
std::string said_quantity(const NumberReading& s, const StatedNumber& number) {
  const std::span<const Token> tokens = s.tokens();
  const ModelWords& words = s.words();
  const auto quantity = [&](std::size_t k) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && !tokens[k].unit &&
           measured_quantity(words, tokens[k].word.normal);
  };
  const std::size_t next = number.token + 1 + number.extra();
  if (quantity(next)) return tokens[next].word.normal;
  if (next < tokens.size() && tokens[next].kind == TokenKind::Word && !tokens[next].unit &&
      !is_stop_word(tokens[next].word.normal) && !measuring_word(words, tokens[next]) && quantity(next + 1)) {
    return tokens[next + 1].word.normal;
  }
  return {};
}

void read_reference_lines(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  constexpr std::string_view FROM[] = {"to", "from", "above", "below", "with", "off"};
  for (StatedNumber& number : s.numbers) {
    std::size_t k = number.token + number.extra() + 1;
    if (k >= tokens.size() || !is_one_of(tokens[k].lower, FROM)) continue;
    ++k;
    if (k < tokens.size() && tokens[k].lower == "the") ++k;
    // "above the horizontal clay base" qualifies a noun; it measures nothing.
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Word ||
        !ModelWords::holds(s.words().reference_lines, tokens[k].word.normal) ||
        (k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Word)) {
      continue;
    }
    // Only where an input is measured from that line does the line choose.
    const std::string& line = tokens[k].word.normal;
    if (std::any_of(s.inputs.begin(), s.inputs.end(), [&](const FreeInput& i) { return i.own_words.contains(line); })) {
      number.reference = line;
    }
  }
}

void read_of_named(NumberReading& s) {
  for (StatedNumber& number : s.numbers) {
    if (number.of_nouns.empty()) continue;
    number.of_named = std::any_of(s.procedure().inputs.begin(), s.procedure().inputs.end(), [&](const InputSpec& input) {
      const Dimension* dim = dimensioned_kind(s.kinds(), input.kind);
      if (dim == nullptr || !(*dim == number.unit->parsed.dim)) return false;
      const WordSet& held = s.reading.input_words_of(input);
      return std::any_of(number.of_nouns.begin(), number.of_nouns.end(),
                         [&](const WindowWord& w) { return held.contains(w.word); });
    });
  }
}

// Between two values with no mark between them ("3m wide 4.5 cumecs slope
// 0.2%"), a measure word right after a value's unit is that value's, and a
// word right before a value is that value's name.
bool word_of_neighbour(std::span<const Token> tokens, std::size_t word, bool before, const ModelWords& words) {
  if (word >= tokens.size() || tokens[word].kind != TokenKind::Word || tokens[word].unit) return false;
  if (!before) return word + 1 < tokens.size() && tokens[word + 1].kind == TokenKind::Number;
  if (word == 0 || !(tokens[word - 1].unit || tokens[word - 1].kind == TokenKind::Number)) return false;
  return std::any_of(words.measures.begin(), words.measures.end(),
                     [&](const auto& m) { return m.first == tokens[word].lower; });
}

bool named_as_another(const NumberReading& s, std::size_t r, const InputSpec& own) {
  const std::span<const Token> tokens = s.tokens();
  const StatedNumber& number = s.numbers[r];
  const std::size_t after = number.token + 1 + number.unit->count;
  const Window next = next_words_of(tokens, number.token, number.unit->count,
                                    !(number.token > 0 && word_of_neighbour(tokens, number.token - 1, true, s.words())),
                                    !word_of_neighbour(tokens, after, false, s.words()), s.words());
  const ProcedureSpec& procedure = s.procedure();
  bool other = false;
  for (std::size_t k = 0; k < s.capability_words.size() && !other; ++k) {
    if (k < procedure.inputs.size() && &procedure.inputs[k] == &own) continue;
    other = window_score(next, *s.capability_words[k], s.index().idf) > 0.0f;
  }
  const Dimension& dim = number.unit->parsed.dim;
  return other || names_quantity(s, next, dim, own) || places_elsewhere(s, number, own) ||
         names_quantity(s, stated_as(tokens, number.token, s.words()), dim, own);
}

}  // namespace qv
